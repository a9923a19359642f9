// A text with line breaks in a cell without word wrap, as workbooks and CSV
// files bring it: its lines stand one under another as one block placed by
// the cell's vertical alignment and clipped to the cell, on the screen and
// on paper. The wrapped layout of the same text, whose lines are short
// enough not to wrap, is the picture it must give; a centred block taller
// than its cell starts at the cell's top, as a top-aligned one does.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "grid/cellmodel/TextDraw.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "tests/cellmodel/ScrollSheet.h"
#include "tests/print/PageLikeness.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

const TVerAlignment kAlignments[] = {vtaTop, vtaCenter, vtaBottom};
// Row 0 is as low as a default row (two lines do not fit), row 1 holds
// both lines with room to spare.
const Integer kRowHeights[] = {20, 60};

String LinesOf(Integer Row, Integer Col) {
  const String tag = IntToStr(Row * 3 + Col);
  return u"line" + tag + u"a\nline" + tag + u"b";
}

// Columns 0..2 top, centre and bottom aligned; Wrapped gives the cells
// word wrap, and Reference also makes the low centred cell top-aligned.
void Fill(TCustomKelGrid& G, bool Wrapped, bool Reference) {
  for (Integer r = 0; r < 2; ++r) {
    G.SetRowHeight(r, kRowHeights[r]);
    for (Integer c = 0; c < 3; ++c) {
      G.SetColWidth(c, 90);
      TCellInfo* cell = G.Cells(r, c);
      cell->SetText(LinesOf(r, c));
      cell->SetWordWrap(Wrapped);
      cell->SetVerAlignment(Reference && r == 0 && c == 1 ? vtaTop : kAlignments[c]);
    }
  }
}

QImage CellImage(ScrollSheet& S, Integer Row, Integer Col) {
  const QImage shown = S.Painted();
  const TRect r = S.G->GetCellRect(Row, Col);
  return shown.copy(r.Left + 1, r.Top + 1, r.Right - r.Left - 2, r.Bottom - r.Top - 2);
}

bool Dark(QRgb C) { return qRed(C) < 110 && qGreen(C) < 110 && qBlue(C) < 110; }

int DarkCount(const QImage& I) {
  int n = 0;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) n += Dark(I.pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(LineBreakText, EveryLineThatFitsShowsOnTheScreenPlacedAsAWrappedBlock) {
  ScrollSheet lines(gtGrid, 3, 4, 600, 200), wrapped(gtGrid, 3, 4, 600, 200);
  Fill(*lines.G, false, false);
  Fill(*wrapped.G, true, true);
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 3; ++c) {
      SCOPED_TRACE("row " + std::to_string(kRowHeights[r]) + " px, alignment " + std::to_string(c));
      const QImage shown = CellImage(lines, r, c);
      EXPECT_GT(DarkCount(shown), 20) << "the cell shows nothing";
      EXPECT_EQ(shown, CellImage(wrapped, r, c));
    }
  // A cell without a cell object whose text the host gives lays its lines
  // out alike.
  lines.G->SetColWidth(3, 90);
  lines.G->Columns(3)->SetVerAlignment(vtaBottom);
  lines.G->SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Row == 1 && Col == 3) Text = LinesOf(1, 2);
  });
  ASSERT_EQ(lines.G->GetCellList()->Get(1 * lines.G->GetCols() + 3), nullptr);
  lines.G->Invalidate();
  EXPECT_EQ(CellImage(lines, 1, 3), CellImage(lines, 1, 2));
  lines.G->SetOnGetText(nullptr);
  // The low bottom-aligned cell shows the second line whole, as the same
  // line alone there does.
  lines.G->Cells(2, 2)->SetVerAlignment(vtaBottom);
  lines.G->SetRowHeight(2, 20);
  lines.G->Cells(2, 2)->SetText(u"line2b");
  const QImage low = CellImage(lines, 0, 2), alone = CellImage(lines, 2, 2);
  TCanvas* measure = lines.G->MeasureCanvas();
  measure->SetFont(*lines.G->GetFont());
  const int h = CanvasTextHeight(measure, u"line2b");
  ASSERT_LT(h, low.height());
  EXPECT_EQ(low.copy(0, low.height() - h, low.width(), h), alone.copy(0, alone.height() - h, alone.width(), h));
}

// The grid printed to a PDF file; its first page as poppler renders it and
// its text as pdftotext reads it.
struct Printed {
  QImage Page;
  QString Text;
};

Printed PrintToPdf(TKelGrid* G, const QTemporaryDir& Dir, const QString& Name) {
  const QString pdf = Dir.path() + "/" + Name + ".pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(G);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  delete SetPrinter(nullptr);
  Printed out;
  QProcess text;
  text.start(QStandardPaths::findExecutable("pdftotext"), {"-raw", pdf, "-"});
  EXPECT_TRUE(text.waitForFinished(60000));
  out.Text = QString::fromUtf8(text.readAllStandardOutput());
  out.Page = test::RenderedPdfPage(pdf, Dir.path());
  return out;
}

TEST(LineBreakText, EveryLineThatFitsIsPrintedPlacedAsAWrappedBlock) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed to read the printed page back";
  SetScreenPixelsPerInch(96, 96);
  ScrollSheet lines(gtGrid, 2, 3, 600, 200), wrapped(gtGrid, 2, 3, 600, 200);
  Fill(*lines.G, false, false);
  Fill(*wrapped.G, true, true);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const Printed got = PrintToPdf(lines.G, dir, "lines"), want = PrintToPdf(wrapped.G, dir, "wrapped");
  SetScreenPixelsPerInch(0, 0);
  ASSERT_FALSE(got.Page.isNull());
  ASSERT_FALSE(want.Page.isNull());
  // Each line goes out as a line of its own, never joined to the next.
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 3; ++c) {
      const QString tag = QString::number(r * 3 + c);
      EXPECT_FALSE(got.Text.contains("line" + tag + "aline")) << got.Text.toStdString();
      if (r == 1) {
        EXPECT_TRUE(got.Text.contains("line" + tag + "a")) << got.Text.toStdString();
        EXPECT_TRUE(got.Text.contains("line" + tag + "b")) << got.Text.toStdString();
      }
    }
  EXPECT_GT(DarkCount(got.Page), 200);
  test::ExpectAlike(got.Page, want.Page, Dark);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
