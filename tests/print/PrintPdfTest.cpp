// A formatted sheet printed to a PDF, read back with independent tools
// (poppler-utils): its page count (pdfinfo), the text of each page
// (pdftotext -layout), the picture of a page (pdftoppm) beside the grid's
// own painting of the same cells at the same scale, and the fonts it
// embeds (pdffonts).
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kRows = 31, kCols = 6;
constexpr Integer kColW = 110, kRowH = 26;
constexpr TColor kFill = static_cast<TColor>(0x80E0FF);  // a light orange
const char* const kTitle = "Quarterly orders";

// Runs a poppler tool; empty when it failed.
QString RunTool(const QString& Tool, const QStringList& Args) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(Tool), Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool Dark(QRgb C) { return qRed(C) < 150 && qGreen(C) < 150 && qBlue(C) < 150; }
bool NearFill(QRgb C) {
  const auto f = static_cast<COLORREF>(kFill);
  return std::abs(qRed(C) - int(GetRValue(f))) < 12 && std::abs(qGreen(C) - int(GetGValue(f))) < 12 &&
         std::abs(qBlue(C) - int(GetBValue(f))) < 12;
}

class PrintPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_SKIP() << tool << " (poppler-utils) is not installed: the printed PDF cannot be read back";
    ASSERT_TRUE(dir.isValid());
    pdf = dir.path() + "/sheet.pdf";
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(pdf.toStdU16String());
    delete SetPrinter(printer);
    SetScreenPixelsPerInch(96, 96);
    BuildSheet();
    print.SetKelGrid(&grid);
    print.SetShowProgress(false);
    print.GetReportTitle()->SetText(Utf8ToString(kTitle));
    print.GetPageHeader()->SetLeftText(u"Kelbox");
    print.GetPageFooter()->SetMiddleText(u"Page [PAGE#] of [TOTALPAGES]");
    print.Init();
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    ProcessMessages();
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }

  // A title merged across the sheet; item names, numbers with thousands
  // separators and money; a column of vertical text; a rich text, a
  // barcode and a picture; a filled cell every third row; every cell
  // framed. A page break is asked before rows 11 and 21.
  void BuildSheet() {
    // On a window the size of the sheet: a barcode is as long as its cell
    // shows it there.
    grid.SetBounds(0, 0, kCols * kColW + 40, 1000);
    grid.SetCols(kCols);
    grid.SetRows(kRows);
    for (Integer c = 0; c < kCols; ++c) grid.SetColWidth(c, kColW);
    for (Integer r = 0; r < kRows; ++r) grid.SetRowHeight(r, kRowH);
    grid.SetRowHeight(3, 60);
    grid.MergeCells(0, 0, 0, kCols - 1);
    grid.Cells(0, 0)->SetText(u"Orders, March");
    grid.Cells(0, 0)->SetAlignment(taCenter);
    grid.SetCurrencySymbol(u"$");
    for (Integer r = 1; r < kRows; ++r) {
      grid.Cells(r, 0)->SetText(Format(u"Item %.2d", {r}));
      TCellInfo* number = grid.Cells(r, 1);
      number->SetValueType(vtFloat);
      number->SetDigits(2);
      number->SetThousandSeparators(true);
      number->SetAsFloat(1234567.5 + r);
      TCellInfo* money = grid.Cells(r, 2);
      money->SetValueType(vtCurrency);
      money->SetShowCurrencyLine(false);
      money->SetText(IntToStr(r * 10));
      TCellInfo* vertical = grid.Cells(r, 3);
      vertical->SetVerticalText(true);
      vertical->SetText(u"VT");
      if (r % 3 == 0) grid.Cells(r, 5)->SetBackColor(kFill);
    }
    TCellInfo* rich = grid.Cells(1, 4);
    rich->SetCellType(ctRichEdit);
    const std::string rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}{\\cf1 Rich red}\\par}";
    TMemoryStream m;
    m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
    rich->LoadRichTextFromStream(&m);
    TCellInfo* bars = grid.Cells(2, 4);
    bars->SetValueType(vtBarCode);
    bars->SetBarCode_Typ(bcCode128B);
    bars->SetText(u"KELBOX1");
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(40, 40);
    picture.GetCanvas()->GetBrush()->SetColor(clBlue);
    picture.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
    grid.Cells(3, 4)->GetGraphic()->SetBitmap(&picture);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) {
        TCellInfo* cell = grid.Cells(r, c);
        cell->SetLeftFrame(true);
        cell->SetTopFrame(true);
        cell->SetRightFrame(true);
        cell->SetBottomFrame(true);
      }
    grid.SetOnGetPageBreak([](TObject*, Integer Row, Boolean& ToBreak) { ToBreak = Row == 11 || Row == 21; });
  }

  QString PageText(Integer Page) {
    return RunTool("pdftotext", {"-layout", "-f", QString::number(Page), "-l", QString::number(Page), pdf, "-"});
  }
  QImage PageImage(Integer Page, Integer Dpi) {
    const QString out = dir.path() + "/page" + QString::number(Page);
    RunTool("pdftoppm", {"-r", QString::number(Dpi), "-f", QString::number(Page), "-l", QString::number(Page), "-png",
                         "-singlefile", pdf, out});
    return QImage(out + ".png").convertToFormat(QImage::Format_RGB32);
  }
  // The grid's own painting of rows Row1..Row2 at scale 1.
  QImage ScreenCells(Integer Row1, Integer Row2) {
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    TCellRenderer renderer(grid, bmp.GetCanvas(), 1.0);
    const TSize size = renderer.BlockSize(Row1, 0, Row2, kCols - 1);
    bmp.SetSize(size.cx, size.cy);
    bmp.GetCanvas()->GetBrush()->SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect{0, 0, size.cx, size.cy});
    TCellRenderer(grid, bmp.GetCanvas(), 1.0).DrawBlock(Row1, 0, Row2, kCols - 1);
    QImage img(size.cx, size.cy, QImage::Format_RGB32);
    for (Integer y = 0; y < size.cy; ++y)
      for (Integer x = 0; x < size.cx; ++x) {
        const auto c = static_cast<COLORREF>(bmp.GetCanvas()->GetPixel(x, y));
        img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
      }
    return img;
  }

  QTemporaryDir dir;
  QString pdf;
  TKelGrid grid;
  TKelPrint print{nullptr};
};

TEST_F(PrintPdf, PagesAndTheirTextAreWhatTheSheetAndBandsSay) {
  print.PrintReport();
  ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  const Integer pages = print.GetPageCount();
  ASSERT_EQ(pages, 3) << "two page breaks asked for";
  const QString info = RunTool("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();

  for (Integer p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    const QString text = PageText(p);
    EXPECT_TRUE(text.contains(QString("Page %1 of %2").arg(p).arg(pages))) << text.toStdString();
    EXPECT_TRUE(text.contains("Kelbox")) << "the page header on every page";
    EXPECT_EQ(text.contains(kTitle), p == 1) << "the report title on the first page only";
    // The rows of the page, and none of another.
    const Integer first = p == 1 ? 1 : (p - 1) * 10 + 1, last = p * 10;
    for (Integer r = 1; r < kRows; ++r) {
      const QString item = QString("Item %1").arg(r, 2, 10, QChar('0'));
      EXPECT_EQ(text.contains(item), r >= first && r <= last) << item.toStdString();
    }
    // Numbers with their separators and money with its symbol, on their
    // item's line.
    const QRegularExpression line(
        QString("Item %1 +1,234,%2\\.50 +\\$%3").arg(first, 2, 10, QChar('0')).arg(567 + first).arg(first * 10));
    EXPECT_TRUE(text.contains(line)) << text.toStdString();
  }
  EXPECT_TRUE(PageText(1).contains("Orders, March"));
  EXPECT_TRUE(PageText(1).contains("Rich red"));
}

// Zoomed, a rich text goes through a metafile and still prints as text.
TEST_F(PrintPdf, RichTextAtAnyZoomIsTextInThePdf) {
  for (Integer zoom : {50, 150}) {
    SCOPED_TRACE(zoom);
    print.SetPrintZoom(zoom);
    print.PrintReport();
    ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    // On whichever page its column lands at that zoom.
    const QString text = RunTool("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(text.contains("Rich red")) << text.toStdString();
  }
}

TEST_F(PrintPdf, APageLooksLikeTheScreenPaintingOfItsCells) {
  print.PrintReport();
  ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  const struct { Integer Page, Row1, Row2; } pages[] = {{1, 0, 10}, {2, 11, 20}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Page);
    // Rendered at the screen's resolution, a printed grid pixel is one pixel.
    const QImage page = PageImage(p.Page, 96);
    ASSERT_FALSE(page.isNull());
    const QImage screen = ScreenCells(p.Row1, p.Row2);
    // Where a cell lies in the screen's picture.
    const TRect origin = grid.GetCellPrintRect(p.Row1, 0);
    auto box = [&](Integer Row, Integer Col) {
      const TRect r = grid.GetCellPrintRect(Row, Col);
      return QRect(QPoint(r.Left - origin.Left, r.Top - origin.Top),
                   QPoint(r.Right - origin.Left - 1, r.Bottom - origin.Top - 1));
    };
    // The fills locate the cells: the first filled pixel on each side.
    auto firstFill = [](const QImage& I) {
      for (int y = 0; y < I.height(); ++y)
        for (int x = 0; x < I.width(); ++x)
          if (NearFill(I.pixel(x, y))) return QPoint(x, y);
      return QPoint(-1, -1);
    };
    const QPoint onPage = firstFill(page), onScreen = firstFill(screen);
    ASSERT_GE(onPage.x(), 0) << "no fill printed";
    ASSERT_GE(onScreen.x(), 0);
    const QPoint shift = onPage - onScreen;
    auto pagePixel = [&](int X, int Y) {
      const QPoint at = QPoint(X, Y) + shift;
      return page.valid(at) ? page.pixel(at) : qRgb(255, 255, 255);
    };

    // Fills and the picture: what the screen fills is filled on the page,
    // but near an edge, where scaling may move it by a pixel.
    auto blue = [](QRgb C) { return qBlue(C) > 200 && qRed(C) < 60 && qGreen(C) < 60; };
    const std::pair<std::function<bool(QRgb)>, bool> shown[] = {{NearFill, true}, {blue, p.Page == 1}};
    for (const auto& [is, here] : shown) {
      if (!here) continue;
      Integer filled = 0, matched = 0;
      for (int y = 1; y + 1 < screen.height(); ++y)
        for (int x = 1; x + 1 < screen.width(); ++x) {
          if (!is(screen.pixel(x, y)) || !is(screen.pixel(x - 1, y - 1)) || !is(screen.pixel(x + 1, y + 1))) continue;
          ++filled;
          matched += is(pagePixel(x, y)) ? 1 : 0;
        }
      ASSERT_GT(filled, 0);
      EXPECT_GE(matched, filled * 95 / 100) << matched << " of " << filled;
    }

    // Frames: along the middle of each row, the cell edges lie within a
    // pixel of each other; the merged title has none inside.
    for (Integer r = p.Row1; r <= p.Row2; ++r)
      for (Integer c = 1; c < kCols; ++c) {
        const QRect b = box(r, c);
        const int y = b.center().y();
        bool screenLine = false, pageLine = false;
        for (int dx = -2; dx <= 0; ++dx) {
          screenLine = screenLine || Dark(screen.pixel(b.left() + dx, y));
          pageLine = pageLine || Dark(pagePixel(b.left() + dx, y));
        }
        EXPECT_EQ(screenLine, r != 0) << "row " << r << " column " << c;
        EXPECT_EQ(pageLine, screenLine) << "row " << r << " column " << c;
      }

    // Text, across and down: each item cell and each vertical text holds
    // about as much ink on the page as on the screen (glyphs are hinted and
    // smoothed differently).
    for (Integer r = std::max(p.Row1, 1); r <= p.Row2; ++r)
      for (Integer c : {0, 3}) {
        const QRect b = box(r, c).adjusted(2, 2, -2, -2);
        Integer onScreenInk = 0, onPageInk = 0;
        for (int y = b.top(); y <= b.bottom(); ++y)
          for (int x = b.left(); x <= b.right(); ++x) {
            onScreenInk += Dark(screen.pixel(x, y)) ? 1 : 0;
            onPageInk += Dark(pagePixel(x, y)) ? 1 : 0;
          }
        ASSERT_GT(onScreenInk, 0) << "row " << r << " column " << c;
        EXPECT_GT(onPageInk, onScreenInk / 2) << "row " << r << " column " << c;
        EXPECT_LT(onPageInk, onScreenInk * 2) << "row " << r << " column " << c;
      }

    if (p.Page != 1) continue;
    // The barcode: as many bars and gaps alternate across its top on both
    // sides (the bars start 2 pixels into the cell).
    const QRect bars = box(2, 4).adjusted(2, 2, -2, -2);
    auto changes = [&](auto&& Pixel) {
      Integer n = 0;
      for (int x = bars.left(); x < bars.right(); ++x)
        n += Dark(Pixel(x, bars.top() + 3)) != Dark(Pixel(x + 1, bars.top() + 3)) ? 1 : 0;
      return n;
    };
    const Integer screenBars = changes([&](int X, int Y) { return screen.pixel(X, Y); });
    EXPECT_GT(screenBars, 10);
    EXPECT_NEAR(changes(pagePixel), screenBars, screenBars * 3 / 10);
  }
}

TEST_F(PrintPdf, TheGridIsCentredBetweenItsMarginsOnThePaper) {
  print.PrintReport();
  ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  const QImage page = PageImage(2, 96);
  ASSERT_FALSE(page.isNull());
  // The ink's box on the page: the grid's frame, the page header and the
  // page footer.
  int left = page.width(), right = -1, top = page.height();
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      if (Dark(page.pixel(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
      }
  ASSERT_GE(right, 0);
  // 15 mm margins at 96 pixels per inch are 56.7 pixels.
  EXPECT_GE(left, 56);
  EXPECT_GE(top, 56);
  EXPECT_NEAR(left, page.width() - 1 - right, 2) << "as much paper left of the grid as right of it";
  EXPECT_NEAR(right - left + 1, kCols * kColW + 1, 2);
}

// Every font the PDF uses is embedded (pdffonts) as a subset of its face:
// each font program holds the glyphs the pages use, far less than the
// face's outlines, and its descriptor names it with a subset's tag. So the
// file of three pages stays smaller than the face's outlines alone.
// (pdffonts reads the tag from the font's base name, which Qt's writer
// leaves plain, so its "sub" column says no.)
TEST_F(PrintPdf, EmbeddedFontsAreSubsetsOfTheirFaces) {
  if (QStandardPaths::findExecutable("pdffonts").isEmpty())
    GTEST_SKIP() << "pdffonts (poppler-utils) is not installed: the PDF's fonts cannot be listed";
  print.PrintReport();
  ASSERT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
  const QString list = RunTool("pdffonts", {pdf});
  const QStringList lines = list.split('\n', Qt::SkipEmptyParts);
  ASSERT_GT(lines.size(), 2) << list.toStdString();
  int fonts = 0;
  for (const QString& line : lines.mid(2)) {
    // name, type..., encoding, emb, sub, uni, object, generation
    const QStringList field = line.split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(field.size(), 7) << line.toStdString();
    ++fonts;
    EXPECT_EQ(field[field.size() - 5], "yes") << "embedded: " << line.toStdString();
  }
  ASSERT_GT(fonts, 0) << list.toStdString();

  const QRawFont face = QRawFont::fromFont(QFont(QString::fromStdU16String(grid.GetFont()->GetName())));
  ASSERT_TRUE(face.isValid());
  const qint64 outlines = face.fontTable("glyf").size() + face.fontTable("CFF ").size();
  ASSERT_GT(outlines, 0);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString bytes = QString::fromLatin1(file.readAll());
  // The font programs' sizes before compression, and their names.
  const QRegularExpression program("/Length1 (\\d+)"), name("/FontName /([^\\s/]+)");
  int programs = 0, tagged = 0;
  for (auto it = program.globalMatch(bytes); it.hasNext(); ++programs)
    EXPECT_LT(it.next().captured(1).toLongLong(), outlines / 4) << "a font program the size of its whole face";
  for (auto it = name.globalMatch(bytes); it.hasNext();) {
    const QString n = it.next().captured(1);
    EXPECT_TRUE(QRegularExpression("^[A-Z]{6}\\+").match(n).hasMatch()) << n.toStdString();
    ++tagged;
  }
  EXPECT_EQ(programs, fonts);
  EXPECT_EQ(tagged, fonts);
  EXPECT_LT(file.size(), outlines) << "the face's outlines alone take " << outlines << " bytes";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
