// How a workbook another program wrote looks once imported: on the grid's
// picture, on paper (a PDF read back with pdftoppm) and in the workbook the
// grid exports again, read by openpyxl.
#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "tests/import/ImportedState.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Writes a workbook with openpyxl: Body runs with wb and ws (the active
// sheet) made and saves nothing; "" when it failed.
QString Workbook(const QTemporaryDir& Dir, const QString& Name, const QString& Body) {
  const QString path = Dir.filePath(Name);
  bool ok = false;
  RunTool(Python(),
          {"-c",
           "import sys, openpyxl\n"
           "from openpyxl.styles import Alignment, Border, Side\n"
           "wb = openpyxl.Workbook(); ws = wb.active\n" +
               Body + "\nwb.save(sys.argv[1])\n",
           path},
          ok);
  return ok ? path : QString();
}

// What Script (run with ws, the first sheet of File) prints.
std::string Read(const QString& File, const QString& Script) {
  bool ok = false;
  const QByteArray out = RunTool(Python(),
                                 {"-c",
                                  "import sys, openpyxl\n"
                                  "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n" +
                                      Script,
                                  File},
                                 ok);
  return ok ? out.trimmed().toStdString() : "openpyxl failed";
}

// The grid's picture as the screen shows it.
QImage Screen(TKelGrid& G, const QTemporaryDir& Dir) {
  const QString png = Dir.filePath("screen.png");
  G.SaveToImageFile(png.toStdU16String());
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// The grid printed to a PDF, its first page at 96 dots per inch.
QImage Paper(TKelGrid& G, const QTemporaryDir& Dir) {
  const QString pdf = Dir.filePath("paper.pdf");
  QFile::remove(pdf);
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(&G);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  bool ok = false;
  RunTool(QStandardPaths::findExecutable("pdftoppm"),
          {"-r", "96", "-f", "1", "-l", "1", "-png", pdf, Dir.filePath("paper")}, ok);
  QImage img(Dir.filePath("paper-1.png"));
  return img.convertToFormat(QImage::Format_RGB32);
}

using TPixelKind = std::function<bool(QRgb)>;

// The pixels of a kind: their bounding box (none when there are none).
std::optional<QRect> Box(const QImage& Img, const TPixelKind& Is) {
  QRect box;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x)
      if (Is(Img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  if (box.isNull()) return std::nullopt;
  return box;
}

// How many pixels of a kind lie in the rectangle.
int Count(const QImage& Img, const QRect& R, const TPixelKind& Is) {
  int n = 0;
  for (int y = std::max(R.top(), 0); y <= std::min(R.bottom(), Img.height() - 1); ++y)
    for (int x = std::max(R.left(), 0); x <= std::min(R.right(), Img.width() - 1); ++x) n += Is(Img.pixel(x, y));
  return n;
}

TPixelKind Near(int R, int G, int B) {
  return
      [=](QRgb C) { return std::abs(qRed(C) - R) < 60 && std::abs(qGreen(C) - G) < 60 && std::abs(qBlue(C) - B) < 60; };
}

bool ToolsMissing(std::string& Why) {
  if (!HavePython("openpyxl")) Why = "python3 with openpyxl (python3-openpyxl) is not installed";
  else if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) Why = "pdftoppm (poppler-utils) is not installed";
  return !Why.empty();
}

// Each side of a red frame: the frame's box has red along its whole edge.
void ExpectClosedFrame(const QImage& Img, const char* Where) {
  const auto red = Near(255, 0, 0);
  const std::optional<QRect> box = Box(Img, red);
  ASSERT_TRUE(box.has_value()) << Where << ": no frame at all";
  ASSERT_GT(box->width(), 40) << Where;
  ASSERT_GT(box->height(), 20) << Where;
  const QRect sides[4] = {
      QRect(box->left(), box->top(), 2, box->height()), QRect(box->left(), box->top(), box->width(), 2),
      QRect(box->right() - 1, box->top(), 2, box->height()), QRect(box->left(), box->bottom() - 1, box->width(), 2)};
  const char* names[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) {
    const int along = i % 2 == 0 ? box->height() : box->width();
    EXPECT_GT(Count(Img, sides[i], red), along * 8 / 10) << Where << ": the " << names[i] << " edge";
  }
}

TEST(ImportedLooks, MergedAreaKeepsTheFrameItsCellsGive) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  QTemporaryDir dir;
  // As a spreadsheet stores a frame around a merged area: each cell holds
  // the edges of it that lie on the area's outline.
  const QString book = Workbook(dir, "merged.xlsx",
                                "m = Side(style='medium', color='FFFF0000')\n"
                                "ws['B2'] = 'framed'\n"
                                "ws.merge_cells('B2:C3')\n"
                                "ws['B2'].border = Border(left=m, top=m)\n"
                                "ws['C2'].border = Border(top=m, right=m)\n"
                                "ws['B3'].border = Border(left=m, bottom=m)\n"
                                "ws['C3'].border = Border(right=m, bottom=m)\n"
                                "ws.column_dimensions['B'].width = 14\n"
                                "ws.column_dimensions['C'].width = 14\n"
                                "ws.row_dimensions[2].height = 30\n"
                                "ws.row_dimensions[3].height = 30\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  TCellInfo* origin = g.Cells(1, 1);
  ASSERT_EQ(origin->GetRows(), 2);
  ASSERT_EQ(origin->GetCols(), 2);
  EXPECT_TRUE(origin->GetRightFrame());
  EXPECT_TRUE(origin->GetBottomFrame());
  EXPECT_EQ(origin->GetRightFrameWidth(), 2);
  EXPECT_EQ(origin->GetBottomFrameColor(), clRed);
  ExpectClosedFrame(Screen(g, dir), "screen");
  ExpectClosedFrame(Paper(g, dir), "paper");

  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const QString edges =
      "for a in ('B2', 'C2', 'B3', 'C3'):\n"
      "  b = ws[a].border\n"
      "  print(a, *[(s.style or '-') + ('' if not s.style else ':' + str(s.color.rgb)[-6:])"
      " for s in (b.left, b.top, b.right, b.bottom)])\n"
      "print(sorted(str(m) for m in ws.merged_cells.ranges))\n";
  EXPECT_EQ(Read(out, edges), Read(book, edges));
}

TEST(ImportedLooks, CellsWithoutAnAlignmentSitAtTheBottom) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  QTemporaryDir dir;
  const QString book = Workbook(dir, "align.xlsx",
                                "ws['A1'] = 'x'; ws['A2'] = 'x'\n"
                                "ws['B1'] = 7\n"
                                "ws['C1'] = 'top'; ws['C1'].alignment = Alignment(vertical='top')\n"
                                "ws['D1'] = 'mid'; ws['D1'].alignment = Alignment(vertical='center')\n"
                                "ws['E1'] = 'left'; ws['E1'].alignment = Alignment(horizontal='left')\n"
                                "ws.row_dimensions[2].height = 60\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(g.Cells(0, 0)->GetVerAlignment(), vtaBottom);
  EXPECT_EQ(g.Cells(0, 1)->GetVerAlignment(), vtaBottom);
  EXPECT_EQ(g.Cells(0, 2)->GetVerAlignment(), vtaTop);
  EXPECT_EQ(g.Cells(0, 3)->GetVerAlignment(), vtaCenter);
  EXPECT_EQ(g.Cells(0, 4)->GetVerAlignment(), vtaBottom);
  // The grid's own cells keep the grid's default.
  TKelGrid fresh;
  EXPECT_EQ(fresh.Cells(0, 0)->GetVerAlignment(), vtaCenter);

  // The text is drawn in the row's lower half.
  EXPECT_EQ(g.Cells(1, 0)->GetVerAlignment(), vtaBottom);
  const QImage screen = Screen(g, dir);
  const TRect cell = g.GetCellRect(1, 0);
  const auto ink = Near(0, 0, 0);
  const std::optional<QRect> text =
      Box(screen.copy(cell.Left + 2, cell.Top + 2, cell.Width() - 4, cell.Height() - 4), ink);
  ASSERT_TRUE(text.has_value());
  EXPECT_GT(text->top(), (cell.Height() - 4) / 2);

  const QString out = dir.filePath("out.xlsx");
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(Read(out,
                 "print(*[ws[a].alignment.vertical or 'bottom' for a in ('A1', 'B1', 'C1', 'D1', 'E1')],"
                 " ws['E1'].alignment.horizontal)"),
            "bottom bottom top center bottom left");
}

TEST(ImportedLooks, ComputedNumbersGoRightAsStoredOnesDo) {
  std::string why;
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  // openpyxl stores no results: the grid computes them.
  const QString book = Workbook(dir, "formulas.xlsx",
                                "ws['B1'] = 21\n"
                                "ws['A1'] = '=B1*2'\n"
                                "ws['A2'] = '=B1&\"x\"'\n"
                                "ws['A3'] = '=B1*3'; ws['A3'].alignment = Alignment(horizontal='left')\n"
                                "ws['A4'] = '=B1/2'; ws['A4'].alignment = Alignment(horizontal='center')\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(StringToUtf8(g.CellDisplayText(0, 0)), "42");
  EXPECT_EQ(g.Cells(0, 0)->GetAlignment(), taRightJustify);
  EXPECT_EQ(g.Cells(1, 0)->GetAlignment(), taLeftJustify);
  EXPECT_EQ(g.Cells(2, 0)->GetAlignment(), taLeftJustify);
  EXPECT_EQ(g.Cells(3, 0)->GetAlignment(), taCenter);
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(Read(out, "print(*[ws[a].alignment.horizontal for a in ('A1', 'A3', 'A4')])"), "right left center");
}

TEST(ImportedLooks, TextsShowThroughTheirSection) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  const QString book = Workbook(dir, "texts.xlsx",
                                "for i, (v, f) in enumerate([('abc', '\"Text: \"@'), ('abc', '@\" (txt)\"'),\n"
                                "    ('abc', '0.00;-0.00;0;\"<\"@\">\"'), ('0.5', '\"T: \"@'), ('007', '@')]):\n"
                                "  c = ws.cell(i + 1, 1, v); c.number_format = f\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(StringToUtf8(g.CellDisplayText(0, 0)), "Text: abc");
  EXPECT_EQ(StringToUtf8(g.CellDisplayText(1, 0)), "abc (txt)");
  EXPECT_EQ(StringToUtf8(g.CellDisplayText(2, 0)), "<abc>");
  EXPECT_EQ(StringToUtf8(g.CellDisplayText(4, 0)), "007");
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const QString cells =
      "for r in range(1, 6):\n  c = ws.cell(r, 1); print(repr(c.value), c.data_type, c.number_format)\n";
  const std::string back = Read(out, cells);
  // A text that reads as a number stays a text, held as one.
  EXPECT_EQ(back, "'abc' s \"Text: \"@\n'abc' s @\" (txt)\"\n'abc' s 0.00;-0.00;0;\"<\"@\">\"\n'0.5' s @\n'007' s @");
}

TEST(ImportedLooks, SectionColoursColourTheValue) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  QTemporaryDir dir;
  // One value per row, each in a colour of its own, from the top down:
  // red, blue, green, then the legacy palette's dark green (Color10).
  const QString book = Workbook(dir, "colours.xlsx",
                                "rows = [(-1.5, '0.00;[Red]-0.00'), (12345, '[Blue]0;[Red]-0;[Green]0;@'),\n"
                                "    (0, '[Blue]0;[Red]-0;[Green]0;@'), (8, '[Color10]0'), (3, '#,##0;[Red]-#,##0')]\n"
                                "for i, (v, f) in enumerate(rows):\n"
                                "  c = ws.cell(i + 1, 1, v); c.number_format = f\n"
                                "  ws.row_dimensions[i + 1].height = 24\n"
                                "ws.column_dimensions['A'].width = 20\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  g.SetLineColor(clWhite);
  const TPixelKind kinds[4] = {Near(255, 0, 0), Near(0, 0, 255), Near(0, 255, 0), Near(0, 128, 0)};
  const char* names[4] = {"red", "blue", "green", "dark green"};
  for (const auto& [where, img] : {std::pair{"screen", Screen(g, dir)}, std::pair{"paper", Paper(g, dir)}}) {
    int lastTop = -1;
    for (int i = 0; i < 4; ++i) {
      const std::optional<QRect> box = Box(img, kinds[i]);
      ASSERT_TRUE(box.has_value()) << where << ": nothing " << names[i];
      EXPECT_GT(box->top(), lastTop) << where << ": " << names[i] << " is not in its row";
      lastTop = box->bottom();
    }
  }
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(Read(out, "print(*[ws.cell(r, 1).number_format for r in range(1, 6)], sep='|')"),
            "0.00;[Red]-0.00|[Blue]0;[Red]-0;[Green]0;@|[Blue]0;[Red]-0;[Green]0;@|[Color10]0|#,##0;[Red]-#,##0");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
