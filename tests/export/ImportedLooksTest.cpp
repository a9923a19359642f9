// How a workbook another program wrote looks once imported: on the grid's
// picture, on paper (a PDF read back with pdftoppm) and in the workbook the
// grid exports again, read by openpyxl. A merged block's frames as the grid
// shows them and as they go out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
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

// The workbook as LibreOffice saves it again, as Kind ("xlsx", "ods"):
// "" when it could not.
QString ResavedByLibreOffice(const QTemporaryDir& Dir, const QString& Book, const QString& Kind = "xlsx") {
  const QString out = Dir.filePath("lo");
  QDir().mkpath(out);
  if (!SofficeConvert({Book}, Kind, out)) return {};
  const QString made = QDir(out).filePath(QFileInfo(Book).completeBaseName() + "." + Kind);
  return QFile::exists(made) ? made : QString();
}

// A frame around a merged area of every size, as openpyxl and LibreOffice
// write it, is closed on the screen and on paper, after the import and
// after the grid's own file is read back, and goes out again as it came.
void ExpectMergedFramesClosed(bool Resaved) {
  struct TCase {
    const char* Area;
    const char* Style;
  } cases[] = {{"B2:C3", "medium"}, {"B3:D5", "thick"}, {"B2:D2", "thick"}, {"C2:C5", "medium"}};
  for (const TCase& k : cases) {
    const bool resaved = Resaved;
    SCOPED_TRACE(std::string(k.Area) + (resaved ? " saved by LibreOffice" : " written by openpyxl"));
    QTemporaryDir dir;
    // Each cell holds the edges of the frame on the area's outline.
    QString book = Workbook(dir, "merged.xlsx",
                            QString("from openpyxl.utils import range_boundaries\n"
                                    "m = Side(style='%1', color='FFFF0000')\n"
                                    "c1, r1, c2, r2 = range_boundaries('%2')\n"
                                    "ws.cell(r1, c1).value = 'framed'\n"
                                    "for r in range(r1, r2 + 1):\n"
                                    "  for c in range(c1, c2 + 1):\n"
                                    "    ws.cell(r, c).border = Border(left=m if c == c1 else None,"
                                    " top=m if r == r1 else None, right=m if c == c2 else None,"
                                    " bottom=m if r == r2 else None)\n"
                                    "ws.merge_cells('%2')\n"
                                    "for col in 'BCD': ws.column_dimensions[col].width = 12\n"
                                    "for r in range(2, 6): ws.row_dimensions[r].height = 24\n")
                                .arg(k.Style, k.Area));
    ASSERT_FALSE(book.isEmpty());
    if (resaved) book = ResavedByLibreOffice(dir, book);
    ASSERT_FALSE(book.isEmpty());
    TKelGrid g;
    ImportWorkbook(g, book.toStdU16String());
    ExpectClosedFrame(Screen(g, dir), "screen");
    ExpectClosedFrame(Paper(g, dir), "paper");

    const QString kld = dir.filePath("merged.kld");
    g.SaveToFile(kld.toStdU16String());
    TKelGrid reread;
    reread.LoadFromFile(kld.toStdU16String());
    ExpectClosedFrame(Screen(reread, dir), "screen after the grid file is read back");
    ExpectClosedFrame(Paper(reread, dir), "paper after the grid file is read back");

    const QString out = dir.filePath("out.xlsx");
    ASSERT_TRUE(reread.ExportToExcel(out.toStdU16String())) << StringToUtf8(reread.GetExportError());
    const QString outline = QString(
                                "from openpyxl.utils import range_boundaries\n"
                                "c1, r1, c2, r2 = range_boundaries('%1')\n"
                                "for r in range(r1, r2 + 1):\n"
                                "  for c in range(c1, c2 + 1):\n"
                                "    b = ws.cell(r, c).border\n"
                                "    sides = [(s.style or '-') + ('' if not s.style else ':' + str(s.color.rgb)[-6:])"
                                " for s, on in ((b.left, c == c1), (b.top, r == r1), (b.right, c == c2),"
                                " (b.bottom, r == r2)) if on]\n"
                                "    if sides: print(ws.cell(r, c).coordinate, *sides)\n"
                                "print(sorted(str(m) for m in ws.merged_cells.ranges))\n")
                                .arg(k.Area);
    EXPECT_EQ(Read(out, outline), Read(book, outline));
  }
}

TEST(ImportedLooks, MergedAreaFrameIsClosedOnEverySide) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  ExpectMergedFramesClosed(false);
}

TEST(ImportedLooks, MergedAreaFrameIsClosedOnEverySideAsLibreOfficeWritesIt) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  ExpectMergedFramesClosed(true);
}

// The cells around a merged area without a frame of its own keep the
// borders they give the edge they share with it, on their column or row
// alone.
TEST(ImportedLooks, NeighboursOfAMergedAreaKeepTheirFrames) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  QTemporaryDir dir;
  const QString book = Workbook(dir, "around.xlsx",
                                "def s(c): return Side(style='medium', color=c)\n"
                                "ws['B3'] = 'm'\n"
                                "ws.merge_cells('B3:D4')\n"
                                "ws['B5'].border = Border(top=s('FFFF0000'))\n"
                                "ws['E4'].border = Border(left=s('FF0000FF'))\n"
                                "ws['A3'].border = Border(right=s('FF00FF00'))\n"
                                "ws['D2'].border = Border(bottom=s('FFFF00FF'))\n"
                                "ws['F6'] = 'end'\n");
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ASSERT_EQ(g.Cells(2, 1)->GetRows(), 2);
  struct TEdge {
    Integer Row, Col;
    const char* Side;
    Boolean (TCellInfo::*Frame)() const;
    TColor (TCellInfo::*Color)() const;
    Integer (TCellInfo::*Width)() const;
    TColor Expected;
  } edges[] = {
      {4, 1, "B5 top", &TCellInfo::GetTopFrame, &TCellInfo::GetTopFrameColor, &TCellInfo::GetTopFrameWidth, clRed},
      {3, 4, "E4 left", &TCellInfo::GetLeftFrame, &TCellInfo::GetLeftFrameColor, &TCellInfo::GetLeftFrameWidth, clBlue},
      {2, 0, "A3 right", &TCellInfo::GetRightFrame, &TCellInfo::GetRightFrameColor, &TCellInfo::GetRightFrameWidth,
       clLime},
      {1, 3, "D2 bottom", &TCellInfo::GetBottomFrame, &TCellInfo::GetBottomFrameColor, &TCellInfo::GetBottomFrameWidth,
       clFuchsia},
  };
  for (const TEdge& e : edges) {
    TCellInfo* cell = g.Cells(e.Row, e.Col);
    EXPECT_TRUE((cell->*e.Frame)()) << e.Side;
    EXPECT_EQ((cell->*e.Color)(), e.Expected) << e.Side;
    EXPECT_EQ((cell->*e.Width)(), 2) << e.Side;
  }
  // Only the cell that gives a border has it: its neighbours along the
  // area's side stay plain.
  EXPECT_FALSE(g.Cells(4, 2)->GetTopFrame());
  EXPECT_FALSE(g.Cells(4, 3)->GetTopFrame());
  EXPECT_FALSE(g.Cells(2, 4)->GetLeftFrame());
  EXPECT_FALSE(g.Cells(3, 0)->GetRightFrame());
  EXPECT_FALSE(g.Cells(1, 1)->GetBottomFrame());
}

// A merged block framed in the grid, in its last row and column, where two
// cells under it were given frames of their own on its outline afterwards:
// the grid draws those, and the workbook gets each cell's own frames.
TEST(ImportedLooks, CellsUnderAMergedBlockGoOutWithTheirOwnFrames) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  for (Integer c = 0; c < 4; ++c) g.SetColWidth(c, 80);
  for (Integer r = 0; r < 4; ++r) g.SetRowHeight(r, 30);
  g.MergeCells(2, 2, 3, 3);
  TCellInfo* origin = g.Cells(2, 2);
  origin->SetText(u"framed");
  origin->SetLeftFrame(true);
  origin->SetTopFrame(true);
  origin->SetRightFrame(true);
  origin->SetBottomFrame(true);
  origin->SetLeftFrameWidth(2);
  origin->SetTopFrameWidth(2);
  origin->SetRightFrameWidth(2);
  origin->SetBottomFrameWidth(2);
  origin->SetLeftFrameColor(clRed);
  origin->SetTopFrameColor(clRed);
  origin->SetRightFrameColor(clRed);
  origin->SetBottomFrameColor(clRed);
  // The block's frames reach every cell along its outline. Two cells under
  // it, with no neighbour beyond to share the edge, then change theirs:
  // blue on the right of the upper right one, none below the lower left.
  TCellInfo* upperRight = g.Cells(2, 3);
  ASSERT_FALSE(upperRight->GetNeedDraw());
  upperRight->SetRightFrameColor(clBlue);
  g.Cells(3, 2)->SetBottomFrame(false);

  for (const auto& [where, img] : {std::make_pair("screen", Screen(g, dir)), std::make_pair("paper", Paper(g, dir))}) {
    const std::optional<QRect> red = Box(img, Near(255, 0, 0));
    const std::optional<QRect> blue = Box(img, Near(0, 0, 255));
    ASSERT_TRUE(red.has_value()) << where;
    ASSERT_TRUE(blue.has_value()) << where << ": the upper right cell's blue edge";
    EXPECT_GE(blue->left(), red->right() - 3) << where << ": on the right edge";
    EXPECT_LT(blue->bottom(), red->center().y() + 3) << where << ": of the upper row";
    const int half = red->width() / 2 - 2;
    EXPECT_EQ(Count(img, QRect(red->left() + 4, red->bottom() - 1, half - 2, 2), Near(255, 0, 0)), 0)
        << where << ": no edge below the lower left cell";
    EXPECT_GT(Count(img, QRect(red->right() - half, red->bottom() - 1, half, 2), Near(255, 0, 0)), half)
        << where << ": the edge below the lower right cell";
  }

  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  // The edges as the workbook stores them: openpyxl gives the cells along
  // a merged range the first cell's edges when it loads them.
  bool ok = false;
  const QByteArray edges = RunTool(
      Python(),
      {"-c",
       "import sys, zipfile, xml.etree.ElementTree as ET\n"
       "z = zipfile.ZipFile(sys.argv[1]); n = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}\n"
       "st = ET.fromstring(z.read('xl/styles.xml'))\n"
       "borders = st.findall('m:borders/m:border', n); xfs = st.findall('m:cellXfs/m:xf', n)\n"
       "cells = {c.get('r'): int(c.get('s', 0)) for c in "
       "ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter('{%s}c' % n['m'])}\n"
       "for a, sides in (('C3', 'left top'), ('D3', 'top right'), ('C4', 'left bottom'), ('D4', 'right bottom')):\n"
       "  b = borders[int(xfs[cells[a]].get('borderId', 0))]\n"
       "  out = []\n"
       "  for s in sides.split():\n"
       "    e = b.find('m:' + s, n); c = e.find('m:color', n)\n"
       "    out.append((e.get('style') or '-') + ':' + (c.get('rgb')[-6:] if c is not None else ''))\n"
       "  print(a, *out)\n",
       out},
      ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(edges.trimmed().toStdString(),
            "C3 medium:FF0000 medium:FF0000\n"
            "D3 medium:FF0000 medium:0000FF\n"
            "C4 medium:FF0000 -:\n"
            "D4 medium:FF0000 medium:FF0000");
}

// The note sentence that starts with Start ("" when there is none).
std::string NoteStarting(const TImportReport& R, const char* Start) {
  for (const String& n : R.Notes)
    if (StringToUtf8(n).rfind(Start, 0) == 0) return StringToUtf8(n);
  return {};
}

// Pattern fills and hair and double borders, as openpyxl and LibreOffice
// write them: what the grid can show comes in as the sheet shows it and
// goes out again; what it cannot is named in the note.
void ExpectFillsAndBorders(const char* Writer) {
  const char* writer = Writer;
  SCOPED_TRACE(std::string("written by ") + writer);
  const bool resaved = writer != std::string("openpyxl"), ods = writer == std::string("ods");
  QTemporaryDir dir;
  QString book = Workbook(dir, "looks.xlsx",
                          "from openpyxl.styles import PatternFill, Font\n"
                          "ws['B2'].fill = PatternFill('lightDown', fgColor='FFFF0000', bgColor='FFFFFFFF')\n"
                          "ws['B4'].fill = PatternFill('darkGrid', fgColor='FF0000FF', bgColor='FFFFFF00')\n"
                          "ws['B6'].fill = PatternFill('gray125')\n"
                          "ws['D2'].border = Border(bottom=Side(style='hair', color='FF00B000'))\n"
                          "ws['D4'].border = Border(bottom=Side(style='double', color='FF000000'))\n"
                          "ws['D6'] = 'x2'; ws['D6'].font = Font(vertAlign='superscript')\n"
                          "ws['A8'] = 'WWW'; ws['A8'].font = Font(color='FF800080', size=14)\n"
                          "ws['A8'].alignment = Alignment(horizontal='left', indent=2)\n"
                          "ws['A9'] = 'WWW'; ws['A9'].font = Font(color='FF008080', size=14)\n"
                          "ws['A9'].alignment = Alignment(horizontal='left')\n"
                          "for col in 'ABD': ws.column_dimensions[col].width = 16\n"
                          "for r in (2, 4, 6): ws.row_dimensions[r].height = 30\n");
  ASSERT_FALSE(book.isEmpty());
  if (resaved) book = ResavedByLibreOffice(dir, book, writer);
  ASSERT_FALSE(book.isEmpty());
  // What the file says of each cell, as openpyxl reads it (an .ods
  // holds every fill as a plain one).
  const QString looks =
      "for a in ('B2', 'B4', 'B6'):\n"
      "  f = ws[a].fill\n"
      "  print(a, f.patternType, str(f.fgColor.rgb)[-6:] if f.fgColor.type == 'rgb' else '-',"
      " str(f.bgColor.rgb)[-6:] if f.bgColor.type == 'rgb' else '-')\n"
      "for a in ('D2', 'D4'): print(a, ws[a].border.bottom.style)\n"
      "print('A8', ws['A8'].alignment.horizontal, ws['A8'].alignment.indent)\n";
  const std::string source = ods ? std::string() : Read(book, looks);
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, book.toStdU16String());

  // A light hatch is the grid's hatch in the pattern's colour.
  const bool hatched = source.find("B2 lightDown FF0000") != std::string::npos;
  if (hatched) {
    EXPECT_EQ(g.Cells(1, 1)->GetBrushStyle(), bsFDiagonal);
    EXPECT_EQ(g.Cells(1, 1)->GetBiasColor(), clRed);
    EXPECT_EQ(g.Cells(1, 1)->GetBackColor(), clWhite);
  }
  const bool darkGrid = source.find("B4 darkGrid") != std::string::npos;
  if (darkGrid) {
    EXPECT_EQ(g.Cells(3, 1)->GetBrushStyle(), bsCross);
    EXPECT_EQ(g.Cells(3, 1)->GetBiasColor(), clBlue);
    EXPECT_EQ(g.Cells(3, 1)->GetBackColor(), clYellow);
    EXPECT_NE(NoteStarting(report, "Heavy pattern fills").find(": B4."), std::string::npos);
  }
  // Dots of an eighth of black over white: the shade they give.
  if (source.find("B6 gray125") != std::string::npos) {
    EXPECT_EQ(g.Cells(5, 1)->GetBackColor(), static_cast<TColor>(0xDFDFDF));
    EXPECT_NE(NoteStarting(report, "Dotted grey pattern fills").find(": B6."), std::string::npos);
  } else {
    EXPECT_NE(g.Cells(5, 1)->GetBackColor(), clWhite) << "the grey fill is lost";
  }
  // An .ods holds a hair line as a thin solid one, and LibreOffice
  // shows it so.
  EXPECT_EQ(g.Cells(1, 3)->GetBottomFrameStyle(), ods ? psSolid : psAlternate);
  EXPECT_EQ(g.Cells(1, 3)->GetBottomFrameWidth(), 1);
  EXPECT_TRUE(g.Cells(3, 3)->GetBottomFrame());
  EXPECT_EQ(g.Cells(3, 3)->GetBottomFrameWidth(), 3);
  EXPECT_NE(NoteStarting(report, "Double borders").find(": D4."), std::string::npos);
  // LibreOffice leaves a cell's superscript out of an .ods.
  if (!ods) {
    EXPECT_NE(NoteStarting(report, "Superscript and subscript").find(": D6."), std::string::npos);
  }

  // The picture: the hatch shows both colours, the hair line every
  // other pixel.
  for (const bool paper : {false, true}) {
    SCOPED_TRACE(paper ? "paper" : "screen");
    const QImage img = paper ? Paper(g, dir) : Screen(g, dir);
    if (hatched) {
      const std::optional<QRect> red = Box(img, Near(255, 0, 0));
      ASSERT_TRUE(red.has_value());
      EXPECT_GT(red->width(), 40);
      EXPECT_GT(Count(img, *red, Near(255, 255, 255)), red->width() * red->height() / 3);
    }
    if (darkGrid) {
      const std::optional<QRect> yellow = Box(img, Near(255, 255, 0));
      ASSERT_TRUE(yellow.has_value());
      EXPECT_GT(yellow->width(), 40);
      EXPECT_GT(Count(img, *yellow, Near(0, 0, 255)), yellow->width() + yellow->height());
    }
    const auto green = [](QRgb C) { return qGreen(C) > 120 && qRed(C) < 90 && qBlue(C) < 90; };
    const std::optional<QRect> hair = Box(img, green);
    ASSERT_TRUE(hair.has_value());
    EXPECT_GT(hair->width(), 40);
    EXPECT_LE(hair->height(), 3);
    int on = 0;
    for (int x = hair->left(); x <= hair->right(); ++x) on += green(img.pixel(x, hair->top()));
    if (!ods) {
      EXPECT_LT(on, hair->width() * 3 / 4) << "the hair line is solid";
      EXPECT_GT(on, hair->width() / 4);
    }
    // Two indent levels move the text by about their room.
    const std::optional<QRect> indented = Box(img, Near(128, 0, 128)), plain = Box(img, Near(0, 128, 128));
    ASSERT_TRUE(indented.has_value() && plain.has_value());
    EXPECT_NEAR(indented->left() - plain->left(), 2 * 14, 5);
  }

  // Out again: the hatch and the hair line as they came, the heavy grid
  // as the light one the grid shows.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const std::string back = Read(out, looks);
  if (hatched) {
    EXPECT_NE(back.find("B2 lightDown FF0000 FFFFFF"), std::string::npos) << back;
  }
  if (darkGrid) {
    EXPECT_NE(back.find("B4 lightGrid 0000FF FFFF00"), std::string::npos) << back;
  }
  EXPECT_NE(back.find(ods ? "D2 thin" : "D2 hair"), std::string::npos) << back;
  EXPECT_NE(back.find("D4 thick"), std::string::npos) << back;
  EXPECT_NE(back.find("A8 left 2.0"), std::string::npos) << back;
}

TEST(ImportedLooks, PatternFillsAndFineBordersComeInAsTheSheetShowsThem) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  ExpectFillsAndBorders("openpyxl");
}

TEST(ImportedLooks, PatternFillsAndFineBordersComeInAsLibreOfficeWritesThem) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  ExpectFillsAndBorders("xlsx");
  ExpectFillsAndBorders("ods");
}

// Links as openpyxl and LibreOffice write them: one to an address comes in
// as a hyperlink cell, whose text is what it opens, and goes out as a
// link again, which openpyxl and LibreOffice read; what such a cell cannot
// hold is named in the note.
void ExpectLinks(const char* Writer) {
  const std::string site = "https://example.com/a?b=1&c=2";
  const char* writer = Writer;
  SCOPED_TRACE(std::string("written by ") + writer);
  const bool resaved = writer != std::string("openpyxl");
  QTemporaryDir dir;
  QString book = Workbook(dir, "links.xlsx",
                          QString("from openpyxl.worksheet.hyperlink import Hyperlink\n"
                                  "wb.create_sheet('Sheet2')\n"
                                  "ws['A1'] = '%1'; ws['A1'].hyperlink = '%1'\n"
                                  "ws['A2'] = 'Our site'; ws['A2'].hyperlink = 'https://example.org/'\n"
                                  "ws['A2'].hyperlink.tooltip = 'Go there'\n"
                                  "ws['A3'] = 'write'; ws['A3'].hyperlink = 'mailto:someone@example.com'\n"
                                  "ws['A4'] = 'the other sheet'\n"
                                  "ws['A4'].hyperlink = Hyperlink(ref='A4', location='Sheet2!A1')\n"
                                  "ws['A5'] = 42; ws['A5'].hyperlink = 'https://example.net/'\n"
                                  "ws['A6'] = 'local'; ws['A6'].hyperlink = 'file:///etc/hostname'\n"
                                  "ws.column_dimensions['A'].width = 40\n")
                              .arg(QString::fromStdString(site)));
  ASSERT_FALSE(book.isEmpty());
  if (resaved) book = ResavedByLibreOffice(dir, book, writer);
  ASSERT_FALSE(book.isEmpty());
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, book.toStdU16String());
  const struct {
    Integer Row;
    std::string Text;
  } links[] = {{0, site}, {1, "https://example.org/"}, {2, "mailto:someone@example.com"}};
  for (const auto& l : links) {
    EXPECT_EQ(g.Cells(l.Row, 0)->GetCellType(), ctHyperLink) << l.Row;
    EXPECT_EQ(StringToUtf8(g.Cells(l.Row, 0)->GetText()), l.Text);
  }
  if (!resaved) {
    EXPECT_EQ(StringToUtf8(g.Cells(1, 0)->GetHint()), "Go there");
  }
  EXPECT_EQ(NoteStarting(report, "Links show their address"),
            "Links show their address in place of their text, as a hyperlink cell opens the text it shows: A2, A3.");
  EXPECT_EQ(g.Cells(3, 0)->GetCellType(), ctEdit);
  EXPECT_EQ(StringToUtf8(g.Cells(3, 0)->GetText()), "the other sheet");
  EXPECT_NE(NoteStarting(report, "Links to places in the workbook").find(": A4."), std::string::npos);
  EXPECT_EQ(StringToUtf8(g.Cells(4, 0)->GetText()), "42");
  EXPECT_NE(NoteStarting(report, "Links on numbers and formulas").find(": A5."), std::string::npos);
  // A click would open a file without asking: it stays text.
  EXPECT_EQ(g.Cells(5, 0)->GetCellType(), ctEdit);
  EXPECT_EQ(StringToUtf8(g.Cells(5, 0)->GetText()), "local");
  EXPECT_NE(NoteStarting(report, "Links to files").find(": A6."), std::string::npos);

  // The links show in blue, on the screen and on paper.
  for (const bool paper : {false, true}) {
    const QImage img = paper ? Paper(g, dir) : Screen(g, dir);
    const std::optional<QRect> blue = Box(img, Near(0, 0, 255));
    ASSERT_TRUE(blue.has_value()) << (paper ? "paper" : "screen");
    EXPECT_GT(blue->width(), 100) << (paper ? "paper" : "screen");
  }

  // Out into a new workbook and in place of the first sheet of one that
  // exists.
  const QString out = dir.filePath("out.xlsx"), into = dir.filePath("into.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const std::string expected =
      site + " " + site + "\nhttps://example.org/ https://example.org/\n" +
      "mailto:someone@example.com mailto:someone@example.com\nthe other sheet -\n42 -\nlocal -";
  const QString targets =
      "for r in range(1, 7):\n"
      "  c = ws.cell(r, 1)\n"
      "  print(c.value, c.hyperlink.target if c.hyperlink else '-')\n";
  EXPECT_EQ(Read(out, targets), expected);
  if (writer != std::string("ods")) {
    ASSERT_TRUE(QFile::copy(book, into));
    ASSERT_TRUE(g.ExportToExcel(into.toStdU16String(), u"", nullptr, false, nullptr, true, 0, u""))
        << StringToUtf8(g.GetExportError());
    EXPECT_EQ(Read(into, targets), expected);
  }
  // LibreOffice reads the links too.
  if (!resaved) return;
  const QString lo = dir.filePath("back");
  QDir().mkpath(lo);
  ASSERT_TRUE(SofficeConvert({out}, "fods", lo));
  QFile fods(QDir(lo).filePath("out.fods"));
  ASSERT_TRUE(fods.open(QIODevice::ReadOnly));
  const QByteArray flat = fods.readAll();
  EXPECT_TRUE(flat.contains("xlink:href=\"https://example.com/a?b=1&amp;c=2\""));
  EXPECT_TRUE(flat.contains("xlink:href=\"mailto:someone@example.com\""));
}

TEST(ImportedLooks, LinksComeInAsHyperlinkCellsAndGoOutAsLinks) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  ExpectLinks("openpyxl");
}

TEST(ImportedLooks, LinksLibreOfficeWritesComeInAsHyperlinkCellsAndGoOutAsLinksItReads) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  ExpectLinks("xlsx");
  ExpectLinks("ods");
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

// Numbers in a sheet's General format, constants and formulas' results
// alike (openpyxl stores no results, LibreOffice stores them), show as
// many of their digits as the column holds, rounded, on the screen and on
// paper; a grid's own formula result keeps its two decimals.
TEST(ImportedLooks, GeneralNumbersShowTheDigitsTheColumnHolds) {
  std::string why;
  if (ToolsMissing(why)) GTEST_SKIP() << why;
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  const QString book = Workbook(dir, "general.xlsx",
                                "ws['A1'] = 10; ws['A2'] = 7\n"
                                "ws['B1'] = '=A1/A2'; ws['B2'] = '=1/3'; ws['B3'] = 1.42857142857143\n"
                                "ws['C1'] = '=A1/A2'; ws['C2'] = 1.42857142857143\n"
                                "ws.column_dimensions['B'].width = 30; ws.column_dimensions['C'].width = 10\n");
  ASSERT_FALSE(book.isEmpty());
  ASSERT_TRUE(SofficeConvert({book}, "xlsx", dir.filePath("lo")));
  // The number V shown with Decimals as a plain text of the cell (Row,
  // Col) of a copy of the grid: what the cell must look like.
  const auto shownAs = [](TKelGrid& G, Integer Row, Integer Col, int Decimals) {
    String text = FloatToStrF(10.0 / 7, ffFixed, 15, Decimals);
    while (text.back() == u'0') text.pop_back();
    TCellInfo* cell = G.Cells(Row, Col);
    cell->SetText(text);
    cell->SetNumberFormat(u"@");
  };
  for (const QString& file : {book, dir.filePath("lo/general.xlsx")}) {
    SCOPED_TRACE(file.toStdString());
    TKelGrid g;
    ImportWorkbook(g, file.toStdU16String());
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(0, 1)), "1.42857142857143");
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(1, 1)), "0.333333333333333");
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(2, 1)), "1.42857142857143");
    const QImage screen = Screen(g, dir), paper = Paper(g, dir);
    ASSERT_FALSE(paper.isNull());
    // In the wide column, all fifteen digits.
    TKelGrid all;
    ImportWorkbook(all, file.toStdU16String());
    shownAs(all, 0, 1, 14);
    EXPECT_TRUE(Screen(all, dir) == screen);
    EXPECT_TRUE(Paper(all, dir) == paper);
    // In the narrow one, the formula's result and the constant as many
    // decimals as it holds (not the two a grid's own formula shows).
    int held = -1;
    for (int decimals = 14; decimals >= 0 && held < 0; --decimals) {
      TKelGrid fewer;
      ImportWorkbook(fewer, file.toStdU16String());
      shownAs(fewer, 0, 2, decimals);
      shownAs(fewer, 1, 2, decimals);
      if (Screen(fewer, dir) == screen) held = decimals;
    }
    EXPECT_GE(held, 3);
    EXPECT_LT(held, 14);
    TKelGrid fewer;
    ImportWorkbook(fewer, file.toStdU16String());
    shownAs(fewer, 0, 2, held);
    shownAs(fewer, 1, 2, held);
    EXPECT_TRUE(Paper(fewer, dir) == paper);
  }
  TKelGrid own;
  own.Cells(0, 0)->SetText(u"=10/7");
  EXPECT_EQ(StringToUtf8(own.CellDisplayText(0, 0)), "1.42");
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
