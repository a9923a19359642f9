// A number, the date of a date cell, a text cell's number or time, or a value
// shown through a number format code shows whole or as a row of '#' in
// every layout of its cell (wrapped, turned, stacked), never in pieces that
// read as other values ("2024-02-29" as "4-02-29", "18:00:00" as "8:00:00");
// a text that is no value is cut as texts are;
// and the screen, the preview and paper decide alike whether it fits, also
// near the width limit. The screen is compared with the same cells holding
// '#' texts, paper is read back with poppler (pdftotext, pdftoppm) and the
// preview's page is laid over the printed one.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"
#include "tests/cellmodel/ScrollSheet.h"
#include "tests/print/PageLikeness.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

struct Case {
  std::string Name;
  Integer Width;
  TValueType Type;
  double Value;
  bool MustOverflow;  // else only the three must agree
  std::function<void(TCellInfo*)> Look;
  String Text = {};  // a text cell's text in place of Value
};

// A date cell shows Value as its date; a case with a text holds it as the
// text typed or imported.
void ShowNumber(TCellInfo* Cell, TValueType Type, double Value, const String& Text = {}) {
  Cell->SetValueType(Type);
  Cell->SetDigits(Type == vtFloat ? 0 : 2);
  Cell->SetThousandSeparators(true);
  if (!Text.empty()) Cell->SetText(Text);
  else if (Cell->GetCellType() == ctDate) Cell->SetText(FormatDateTime(u"yyyy-mm-dd", Value));
  else Cell->SetAsFloat(Value);
}

// How wide the number shows on the screen in the grid's font.
Integer ShownWidth(TValueType Type, double Value) {
  TKelGrid grid;
  grid.SetRows(1);
  grid.SetCols(1);
  ShowNumber(grid.Cells(0, 0), Type, Value);
  TBitmap scratch;
  scratch.GetCanvas()->GetFont()->Assign(*grid.GetFont());
  return scratch.GetCanvas()->TextWidth(grid.CellDisplayText(0, 0));
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> all = {
        {"wrapped", 40, vtFloat, 123456789012.0, true, [](TCellInfo* C) { C->SetWordWrap(true); }},
        {"turned 90", 40, vtFloat, 123456789012.0, true, [](TCellInfo* C) { C->SetFontAngle(90); }},
        {"turned 45", 60, vtFloat, 123456789012.0, true, [](TCellInfo* C) { C->SetFontAngle(45); }},
        {"stacked", 40, vtFloat, 123456789012.0, true, [](TCellInfo* C) { C->SetVerticalText(true); }},
    };
    // Near the width limit: columns a pixel or two either side of where the
    // number stops fitting.
    for (const auto& [type, value] : {std::pair{vtFloat, 12345678.0}, std::pair{vtPercent, 123.4567}}) {
      const Integer width = ShownWidth(type, value);
      for (Integer d = 0; d <= 7; ++d)
        all.push_back({"near the width +" + std::to_string(d), width + d, type, value, false, [](TCellInfo*) {}});
    }
    all.push_back(
        {"date cell", 40, vtString, EncodeDate(2024, 2, 29), true, [](TCellInfo* C) { C->SetCellType(ctDate); }});
    const auto plain = [](TCellInfo*) {};
    for (const char16_t* text : {u"123456789", u"0.3333333", u"1,234,567,890", u"18:00:00", u"36:00:00"})
      all.push_back({"text " + StringToUtf8(text), 40, vtString, 0, true, plain, text});
    all.push_back(
        {"through a code", 40, vtString, 0, true, [](TCellInfo* C) { C->SetNumberFormat(u"#,##0.00"); }, u"1234567.5"});
    all.push_back({"a text that is no value", 40, vtString, 0, false, plain, u"Room 12, east wing"});
    return all;
  }();
  return cases;
}

// Row 0 of Grid: one column per case, every cell laid out as its case says.
void LayOut(TCustomKelGrid& Grid) {
  Grid.SetRowHeight(0, 40);
  for (size_t i = 0; i < Cases().size(); ++i) {
    const Case& k = Cases()[i];
    const auto c = static_cast<Integer>(i);
    Grid.SetColWidth(c, k.Width);
    TCellInfo* cell = Grid.Cells(0, c);
    cell->SetAlignment(taRightJustify);
    k.Look(cell);
  }
}

void Numbers(TCustomKelGrid& Grid) {
  LayOut(Grid);
  for (size_t i = 0; i < Cases().size(); ++i)
    ShowNumber(Grid.Cells(0, static_cast<Integer>(i)), Cases()[i].Type, Cases()[i].Value, Cases()[i].Text);
}

QImage CellImage(ScrollSheet& S, Integer Col) {
  const QImage shown = S.Painted();
  const TRect r = S.G->GetCellRect(0, Col);
  return shown.copy(r.Left, r.Top + 1, r.Right - r.Left - 1, r.Bottom - r.Top - 2);
}

bool Dark(QRgb C) { return qRed(C) < 110 && qGreen(C) < 110 && qBlue(C) < 110; }

TEST(NumberLayoutFit, ANumberShowsWholeOrAsHashesAlikeOnScreenPreviewAndPaper) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
    GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed to read the printed page back";
  SetScreenPixelsPerInch(96, 96);
  const auto count = static_cast<Integer>(Cases().size());
  // The screen: each number cell against the same cell holding 1..40 '#'.
  ScrollSheet numbers(gtGrid, 2, count, 600, 200), marks(gtGrid, 2, count, 600, 200);
  for (ScrollSheet* s : {&numbers, &marks}) {
    s->Form.SetBounds(0, 0, 1800, 300);
    s->G->SetBounds(0, 0, 1750, 200);
  }
  Numbers(*numbers.G);
  LayOut(*marks.G);
  std::vector<QImage> shown;
  for (Integer c = 0; c < count; ++c) shown.push_back(CellImage(numbers, c));
  std::vector<bool> screenHashes(Cases().size(), false);
  for (size_t n = 1; n <= 40; ++n) {
    for (Integer c = 0; c < count; ++c) marks.G->Cells(0, c)->SetText(String(n, u'#'));
    for (Integer c = 0; c < count; ++c)
      if (CellImage(marks, c) == shown[static_cast<size_t>(c)]) screenHashes[static_cast<size_t>(c)] = true;
  }

  // Paper and the preview of the same cells.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/numbers.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  QImage preview;
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(numbers.G);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    auto* form = new TfrmKelPreview(nullptr);
    form->SetReport(&print);
    TBitmap* picture = form->PagePicture(1);
    ASSERT_NE(picture, nullptr);
    preview = picture->GetImage().convertToFormat(QImage::Format_RGB32);
    delete form;
    ProcessMessages();
    print.SetKelGrid(nullptr);
  }
  delete SetPrinter(nullptr);
  SetScreenPixelsPerInch(0, 0);
  QProcess text;
  text.start(QStandardPaths::findExecutable("pdftotext"), {"-raw", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  const QImage page = test::RenderedPdfPage(pdf, dir.path());
  ASSERT_FALSE(page.isNull());

  // Each number in as many columns whole on paper as on the screen: its
  // columns differ only in width, so these are the same columns.
  std::map<String, int> whole;
  for (size_t i = 0; i < Cases().size(); ++i) {
    const Case& k = Cases()[i];
    SCOPED_TRACE(k.Name + " in " + std::to_string(k.Width) + " px");
    if (k.MustOverflow) {
      EXPECT_TRUE(screenHashes[i]) << "the screen shows pieces of the number";
    }
    if (i + 1 < Cases().size())
      whole[numbers.G->CellDisplayText(0, static_cast<Integer>(i))] += screenHashes[i] ? 0 : 1;
  }
  for (const auto& [digits, columns] : whole)
    EXPECT_EQ(printed.count(QString::fromStdU16String(digits)), columns)
        << "the screen and paper decide apart on " << StringToUtf8(digits);
  // The columns near the limit cross it: the narrowest shows '#', the
  // widest the digits.
  EXPECT_TRUE(screenHashes[4]);
  EXPECT_FALSE(screenHashes[11]);
  EXPECT_TRUE(screenHashes[12]);
  EXPECT_FALSE(screenHashes[19]);
  EXPECT_FALSE(screenHashes.back()) << "a text that is no value is cut, not hidden";
  // No piece of a number on paper: every digit printed belongs to a number
  // printed whole.
  QString rest = printed;
  for (Integer c = 0; c < count - 1; ++c) rest.remove(QString::fromStdU16String(numbers.G->CellDisplayText(0, c)));
  EXPECT_FALSE(rest.contains(QRegularExpression("[0-9]"))) << printed.toStdString();

  // The preview is the page.
  test::ExpectAlike(preview, page, Dark);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
