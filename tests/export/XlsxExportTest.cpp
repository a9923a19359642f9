// A grid exported as a workbook, read back by openpyxl and LibreOffice, and
// the export's failures, options and events.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridExportXlsxStyle.h"
#include "platform/controls/Application.h"
#include "platform/controls/ProgressBar.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicSave.h"
#include "tests/export/ExportOracles.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

String Path(const QTemporaryDir& Dir, const char* Name) { return Dir.filePath(Name).toStdU16String(); }

// The one workbook of the formatted sheet that the reader tests share.
class ExportedSheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    Grid = new TKelGrid;
    FormattedSheet(*Grid);
    Ok = Grid->ExportToExcel(Path(*Dir, "sheet.xlsx"));
  }
  static void TearDownTestSuite() {
    delete Grid;
    delete Dir;
  }
  static QString File() { return Dir->filePath("sheet.xlsx"); }
  static inline QTemporaryDir* Dir = nullptr;
  static inline TKelGrid* Grid = nullptr;
  static inline bool Ok = false;
};

TEST_F(ExportedSheet, OpenpyxlSeesTheSheetsValuesFormatsAndLook) {
  ASSERT_TRUE(Ok) << StringToUtf8(Grid->GetExportError());
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  const auto got = Probe(File());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"freeze", "A2"},
      {"merges", "A1:C1"},
      {"col.A.width", "10.7109"},
      {"row.2.height", "22"},
      {"row.5.hidden", "True"},
      {"A1.value", "Orders"},
      {"A1.font", "DejaVu Sans|14|b|"},
      {"A1.fill", "FFFF00"},
      {"A1.align", "center|center||0"},
      {"A2.type", "s"},
      {"B2.value", "1234.5"},
      {"B2.type", "n"},
      {"B2.format", "#,##0.00_ "},
      {"C2.value", "0.125"},
      {"C2.format", "#,##0.0%"},
      {"D2.value", "=B2*2"},
      {"D2.format", "0_ "},
      {"A3.value", "12345678901234567"},
      {"A3.type", "s"},
      {"A3.format", "@"},
      {"B3.value", "123456789012345"},
      {"B3.type", "n"},
      {"C3.format", "[$$]#,##0.00;[$$]-#,##0.00"},
      {"D3.value", "2026-12-13 00:00:00"},
      {"D3.format", "yyyy\\-mm\\-dd"},
      {"A4.left", "medium|FF0000"},
      {"A4.top", "dashed|0000FF"},
      {"A4.bottom", "thick|008000"},
      // Edges are shared: the frame above the framed cell is the bottom of
      // the cell over it.
      {"A3.bottom", "dashed|0000FF"},
      {"A4.right", "|"},
      {"A4.align", "left|center|wrap|0"},
      {"B4.align", "left|center||255"},
      {"B4.font", "Tahoma|8|iu|FF0000"},
      {"C4.comment", "a hint"},
      {"D4.value", "col\\nrow"},
      {"D4.diagdir", "down"},
      {"A5.value", "hidden row"},
      {"B6.value", "=SUM(B2:B3)"},
      {"B6.format", "0.00_ "},
  };
  for (const auto& [key, value] : expected) {
    const auto it = got.find(key);
    if (it == got.end()) {
      ADD_FAILURE() << key << " missing";
      continue;
    }
    EXPECT_EQ(it->second, value) << key;
  }
}

TEST_F(ExportedSheet, LibreOfficeReadsTheSameValuesAndTexts) {
  ASSERT_TRUE(Ok);
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  ASSERT_TRUE(SofficeConvert({File()}, "csv", Dir->path()));
  const auto rows = ParseCsv(QString::fromUtf8(FileBytes(Dir->filePath("sheet.csv"))));
  ASSERT_EQ(rows.size(), 6u);
  for (const QStringList& r : rows) ASSERT_EQ(r.size(), 4);
  // Texts as the grid holds them, the numbers' values, the formulas'
  // values as computed.
  const std::vector<QStringList> expected = {
      {"Orders", "", "", ""},
      {"Apples", "1234.5", "12.5%", "2469"},
      {"12345678901234567", "123456789012345", "19.9", "2026-12-13"},
      {"framed and wrapped", "up", "noted", "col\nrow"},
      {"hidden row", "", "", ""},
      {"last", "123456789013580", "", ""},
  };
  for (size_t r = 0; r < expected.size(); ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(rows[r][c].trimmed(), expected[r][c].trimmed()) << r << "," << c;
}

// A frame of a width other than 1, 2 or 3 (only the cell data a handler
// fills can hold one; a cell keeps its widths within 1..3) keeps its colour
// and line style and gets no weight: the sheet's thin one.
TEST(XlsxExport, AFrameOfAnotherWidthKeepsItsStyleWithoutAWeight) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  g.Cells(0, 0)->SetText(u"framed");
  g.Cells(1, 1)->SetLeftFrameWidth(4);
  EXPECT_EQ(g.Cells(1, 1)->GetLeftFrameWidth(), 3);
  g.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* D) {
    if (Row != 0 || Col != 0) return;
    D->SetLeftFrame(true);
    D->SetLeftFrameWidth(4);
    D->SetLeftFrameStyle(psDash);
    D->SetLeftFrameColor(clRed);
    D->SetTopFrame(true);
    D->SetTopFrameWidth(4);
    D->SetTopFrameStyle(psSolid);
    D->SetTopFrameColor(clBlue);
  });
  const QString out = dir.filePath("wide.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto got = Probe(out);
  EXPECT_EQ(got.at("A1.left"), "dashed|FF0000");
  EXPECT_EQ(got.at("A1.top"), "thin|0000FF");
}

TEST(XlsxExport, AFailedWriteKeepsTheTargetAndSaysWhy) {
  QTemporaryDir dir;
  const String target = Path(dir, "book.xlsx");
  TKelGrid g;
  FormattedSheet(g);
  ASSERT_TRUE(g.ExportToExcel(target)) << StringToUtf8(g.GetExportError());
  const QByteArray old = FileBytes(dir.filePath("book.xlsx"));
  Integer lastCount = -1, lastPos = -1;
  g.SetOnImportExportProgress([&](TObject*, Integer Count, Integer Pos) {
    lastCount = Count;
    lastPos = Pos;
  });
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  const Boolean ok = g.ExportToExcel(target);
  SetAtomicSaveFault(TSaveStep::Write, 0);
  EXPECT_FALSE(ok);
  EXPECT_NE(g.GetExportError().find(u"No space left on device"), String::npos);
  EXPECT_EQ(FileBytes(dir.filePath("book.xlsx")), old);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"book.xlsx"});
  // The end is reported after a failure too.
  EXPECT_EQ(lastPos, lastCount);
  // A file that is no workbook is not taken for one, nor replaced.
  {
    QFile f(dir.filePath("notes.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("some notes");
  }
  EXPECT_FALSE(g.ExportToExcel(Path(dir, "notes.xlsx")));
  EXPECT_NE(g.GetExportError().find(u"is not a workbook"), String::npos) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(FileBytes(dir.filePath("notes.xlsx")), QByteArray("some notes"));
  // A directory that does not exist.
  EXPECT_FALSE(g.ExportToExcel(Path(dir, "no/such/book.xlsx")));
  EXPECT_FALSE(g.GetExportError().empty());
}

// The export assembles the workbook in a working directory of its own: it
// is gone after the export, and one that a killed export left behind goes
// with the next export.
TEST(XlsxExport, WorkingDirectoriesOfKilledExportsAreRemoved) {
  QTemporaryDir tmp, dir;
  const QByteArray old = qgetenv("TMPDIR");
  qputenv("TMPDIR", tmp.path().toLocal8Bit());
  const std::string stale = tmp.filePath("kelbox-xlsx-Ab12Cd").toStdString();
  ASSERT_EQ(::mkdir(stale.c_str(), 0700), 0);
  QFile left(QString::fromStdString(stale + "/book.xlsx"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.write("half a workbook");
  left.close();
  const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), past, 0), 0);
  TKelGrid g;
  FormattedSheet(g);
  const Boolean ok = g.ExportToExcel(Path(dir, "book.xlsx"));
  const Boolean failed = g.ExportToExcel(Path(dir, "no/such/book.xlsx"));
  if (old.isEmpty()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", old);
  EXPECT_TRUE(ok) << StringToUtf8(g.GetExportError());
  EXPECT_FALSE(failed);
  EXPECT_TRUE(QDir(tmp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
      << QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(",").toStdString();
}

// The event and the progress bar both follow every column, row and cell,
// and the bar, shown while the export runs, is hidden again at the end;
// the application-starting cursor shows while it runs, and the window
// messages waiting run.
TEST(XlsxExport, ProgressCountsColumnsRowsAndCellsAndEndsAtTheTotal) {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  TProgressBar bar(nullptr);
  bar.Hide();
  std::vector<Integer> positions;
  std::vector<bool> shown;
  Integer count = 0;
  bool busy = true, waited = false;
  ASSERT_NE(Screen, nullptr);
  Screen->SetCursor(crIBeam);
  QTimer::singleShot(0, [&] { waited = true; });
  g.SetOnImportExportProgress([&](TObject*, Integer Count, Integer Pos) {
    count = Count;
    positions.push_back(Pos);
    shown.push_back(bar.GetVisible());
    EXPECT_EQ(bar.GetMax(), Count);
    EXPECT_EQ(bar.GetPosition(), Pos);
    if (Pos < Count) busy = busy && Screen->GetCursor() == crAppStart;
  });
  ASSERT_TRUE(g.ExportToExcel(Path(dir, "p.xlsx"), &bar));
  EXPECT_TRUE(busy);
  EXPECT_TRUE(waited);
  EXPECT_EQ(Screen->GetCursor(), crIBeam);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(count, 2 + 3 + 6);
  ASSERT_EQ(positions.size(), 12u);
  for (size_t i = 0; i + 1 < positions.size(); ++i) {
    EXPECT_EQ(positions[i], static_cast<Integer>(i + 1));
    EXPECT_TRUE(shown[i]);
  }
  // The last report comes once the bar is hidden again.
  EXPECT_EQ(positions.back(), count);
  EXPECT_FALSE(shown.back());
  EXPECT_FALSE(bar.GetVisible());
  EXPECT_EQ(bar.GetPosition(), count);
  // A bar that is shown stays so; after a failure it stands at its end too.
  bar.Show();
  positions.clear();
  EXPECT_FALSE(g.ExportToExcel(Path(dir, "no/such/p.xlsx"), &bar));
  EXPECT_TRUE(bar.GetVisible());
  EXPECT_EQ(bar.GetPosition(), count);
}

TEST(XlsxExport, OptionsHiddenColumnsTitleSheetIndexAndTextCells) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(3);
  g.Cells(0, 0)->SetText(u"a");
  g.Cells(0, 1)->SetText(u"b");
  g.Cells(0, 2)->SetText(u"42");
  g.Cells(1, 2)->SetText(u"=C1+1");
  g.Cells(1, 0)->SetText(u"=A1");
  g.SetColVisible(1, false);
  g.SetExportHiddenCol(false);
  g.SetOnExportCell([](TObject*, Integer Row, Integer, Boolean& IsString) { IsString = Row == 0; });
  TFont font;
  font.SetSize(16);
  ASSERT_TRUE(g.ExportToExcel(Path(dir, "o.xlsx"), u"Report", &font, true, nullptr, false, 2, u"Data"));
  const auto got = Probe(dir.filePath("o.xlsx"));
  EXPECT_EQ(got.at("sheets"), "Sheet1,Sheet2,Data");
  EXPECT_EQ(got.at("A1.value"), "Report");
  EXPECT_EQ(got.at("merges"), "A1:B1");
  // The hidden second column is left out: the third lands in B, and the
  // references move with the cells they name. The number that goes out
  // as a text is read otherwise by a spreadsheet's formula than by the
  // grid's: the value of the formula that reads it goes out instead.
  EXPECT_EQ(got.at("A3.value"), "=A2");
  EXPECT_EQ(got.at("B2.value"), "42");
  EXPECT_EQ(got.at("B2.type"), "s");
  EXPECT_EQ(got.at("B3.value"), "43");
  EXPECT_EQ(got.at("B3.type"), "n");
  EXPECT_EQ(got.count("C2.value"), 0u);
  // Every edge of every cell gets at least a thin line.
  EXPECT_EQ(got.at("A2.left"), "thin|000000");
  EXPECT_EQ(got.at("B3.bottom"), "thin|000000");

  // With nothing left out, a formula stays a formula; the title row moves
  // its references down. Above is the grid's own word: its value goes out.
  g.SetColVisible(1, true);
  g.SetOnExportCell(nullptr);
  g.Cells(0, 1)->SetText(u"7");
  g.Cells(1, 1)->SetText(u"=SUM(Above)");
  ASSERT_TRUE(g.ExportToExcel(Path(dir, "t.xlsx"), u"Report", nullptr, false, nullptr, false, 0, u""));
  const auto titled = Probe(dir.filePath("t.xlsx"));
  EXPECT_EQ(titled.at("C3.value"), "=C2+1");
  EXPECT_EQ(titled.at("B3.value"), "7");
  EXPECT_EQ(titled.at("B3.type"), "n");
}

// A formula whose result is a text or an error goes out as a formula like
// any other instead of failing the whole export.
TEST(XlsxExport, FormulasWithTextAndErrorResultsExport) {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(1);
  g.SetCols(4);
  g.Cells(0, 0)->SetText(u"2");
  g.Cells(0, 1)->SetText(u"=\"x\"&\"y\"");
  g.Cells(0, 2)->SetText(u"=1/0");
  g.Cells(0, 3)->SetText(u"=A1*3");
  ASSERT_TRUE(g.ExportToExcel(Path(dir, "f.xlsx"))) << StringToUtf8(g.GetExportError());
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  const auto got = Probe(dir.filePath("f.xlsx"));
  EXPECT_EQ(got.at("B1.value"), "=\"x\"&\"y\"");
  EXPECT_EQ(got.at("C1.value"), "=1/0");
  EXPECT_EQ(got.at("D1.value"), "=A1*3");
  EXPECT_EQ(got.at("D1.format"), "0_ ");
}

// Texts a spreadsheet would turn into other numbers (a leading zero, a
// sign before sixteen characters) go out as text cells, so they read back
// as typed; a plain number beside them stays a number.
TEST(XlsxExport, NumberLikeTextsThatWouldChangeGoOutAsText) {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(1);
  g.SetCols(3);
  g.Cells(0, 0)->SetText(u"007");
  g.Cells(0, 1)->SetText(u"+123456789012345");
  g.Cells(0, 2)->SetText(u"42");
  ASSERT_TRUE(g.ExportToExcel(Path(dir, "t.xlsx"))) << StringToUtf8(g.GetExportError());
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  const auto got = Probe(dir.filePath("t.xlsx"));
  const std::pair<const char*, const char*> texts[] = {{"A1", "007"}, {"B1", "+123456789012345"}};
  for (const auto& [cell, text] : texts) {
    const std::string at(cell);
    EXPECT_EQ(got.at(at + ".value"), text);
    EXPECT_EQ(got.at(at + ".type"), "s") << at;
    EXPECT_EQ(got.at(at + ".format"), "@") << at;
  }
  EXPECT_EQ(got.at("C1.type"), "n");
}

// Texts go out as the grid holds them (numbers that would show otherwise
// included), numbers as numbers, check boxes as
// their state; the column titles of a grid that names its columns with the
// sheet's own letters are no data.
TEST(XlsxExport, CellsGoOutAsOpenpyxlAndLibreOfficeShowThemInTheGrid) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  TKelGrid g;
  g.SetGridType(gtGrid);
  g.SetRows(3);
  g.SetCols(5);
  for (Integer c = 0; c < 5; ++c) g.Columns(c)->GetTitle()->SetCaption(String(1, static_cast<Char>(u'A' + c)));
  const char16_t* texts[] = {u"$100", u"$FF", u"0x10", u"42", u"=A3*2"};
  for (Integer c = 0; c < 5; ++c) g.Cells(0, c)->SetText(texts[c]);
  g.Cells(1, 0)->SetValueType(vtInteger);
  g.Cells(1, 0)->SetText(u"$FF");
  for (Integer c : {1, 2}) {
    g.Cells(1, c)->SetCellType(ctCheckBox);
    g.Cells(1, c)->SetChecked(c == 1);
  }
  g.Cells(2, 0)->SetText(u"21");
  // Digits a number would not keep.
  g.Cells(2, 1)->SetText(u"007");
  g.Cells(2, 2)->SetText(u"1e5");
  g.Cells(2, 3)->SetValueType(vtFloat);
  g.Cells(2, 3)->SetText(u"1e5");
  g.SetRowHeight(0, 21);
  g.SetRowHeight(1, 22);
  g.SetRowHeight(2, 600);
  const QString file = dir.filePath("cells.xlsx");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto got = Probe(file);
  // The column titles are the heading row, the sheet's letters among them,
  // and the references move below it. Row heights are whole points, halves
  // to even, at most 400.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"A1.value", "A"},
      {"E1.value", "E"},
      {"A1.format", "@"},
      {"row.2.height", "16"},
      {"row.3.height", "16"},
      {"row.4.height", "400"},
      {"A2.value", "$100"},
      {"A2.type", "s"},
      // A hexadecimal integer counts as a number: it takes a number format
      // and goes out as the text the grid shows.
      {"A2.format", "0_ "},
      {"B2.value", "$FF"},
      {"B2.type", "s"},
      {"B2.format", "0_ "},
      {"C2.value", "0x10"},
      {"C2.type", "s"},
      {"C2.format", "@"},
      {"D2.value", "42"},
      {"D2.type", "n"},
      {"E2.value", "=A4*2"},
      // A hexadecimal text in a number cell is still the text it shows.
      {"A3.value", "$FF"},
      {"A3.type", "s"},
      {"B3.value", "True"},
      {"B3.type", "b"},
      {"C3.value", "False"},
      {"C3.type", "b"},
      {"B4.value", "007"},
      {"B4.type", "s"},
      {"C4.value", "1e5"},
      {"C4.type", "s"},
      {"D4.value", "100000"},
      {"D4.type", "n"}};
  for (const auto& [key, value] : expected) {
    const auto it = got.find(key);
    if (it == got.end()) {
      ADD_FAILURE() << key << " missing";
      continue;
    }
    EXPECT_EQ(it->second, value) << key;
  }

  // Captions of their own stand in the same heading row.
  g.Columns(0)->GetTitle()->SetCaption(u"Price");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto titled = Probe(file);
  EXPECT_EQ(titled.at("A1.value"), "Price");
  EXPECT_EQ(titled.at("B1.value"), "B");
  EXPECT_EQ(titled.at("A2.value"), "$100");
  EXPECT_EQ(titled.at("E2.value"), "=A4*2");

  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  ASSERT_TRUE(SofficeConvert({file}, "csv", dir.path()));
  const auto rows = ParseCsv(QString::fromUtf8(FileBytes(dir.filePath("cells.csv"))));
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[2][1], "TRUE");
  EXPECT_EQ(rows[2][2], "FALSE");
}

// A sheet without merged blocks is written row by row; its pictures are
// still anchored by the real heights of the rows they lie on.
TEST(XlsxExport, APictureKeepsToItsCellBesideTallRows) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  for (Integer r = 0; r < 4; ++r) g.SetRowHeight(r, 60);
  TBitmap picture;
  picture.SetSize(40, 40);
  picture.GetCanvas()->GetBrush()->SetColor(clBlue);
  picture.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
  g.Cells(2, 3)->GetGraphic()->SetGraphic(&picture);
  const QString file = dir.filePath("picture.xlsx");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto got = Probe(file);
  // Column 3, row 2 at both ends.
  for (const char* end : {"image.0.from", "image.0.to"}) {
    ASSERT_TRUE(got.count(end)) << end;
    EXPECT_EQ(got.at(end).substr(0, 4), "3,2,") << end << " " << got.at(end);
  }
}

TEST(XlsxExport, NumbersAndTheirFormats) {
  using namespace xlsxexport;
  struct Case {
    const char16_t* Text;
    bool Number;
  };
  for (const Case& c : {Case{u"12345678901234567", false},
                        Case{u"123456789012345", true},
                        Case{u"-123456789012345", true},
                        Case{u"word", false},
                        Case{u"$FFFFFFFF", false},
                        Case{u"$100", false},
                        Case{u"0x10", false},
                        Case{u"3.50", true},
                        Case{u"", false},
                        Case{u" 42", true},
                        Case{u"\t7.5", true},
                        Case{u"x1F", false},
                        Case{u".5", true},
                        Case{u"+3", true},
                        Case{u"   ", false},
                        Case{u"e5", false},
                        Case{u"1e5", true},
                        Case{u"Item 1", false},
                        Case{u"0.142857142857143", true},
                        Case{u"-0.000012345678901234", true},
                        Case{u"0.1428571428571428", false},
                        Case{u"1234567890.1234567", false},
                        Case{u"1.50000000000000000", false},
                        Case{u"0.000000000000000000000001", false},
                        Case{u"1.5 2", false}}) {
    double v = 0;
    EXPECT_EQ(TextAsNumber(c.Text, v), c.Number) << StringToUtf8(c.Text);
  }
  // Whole numbers past 64 bits (a sheet's 1E+20 comes in as its digits)
  // keep their value.
  for (const auto& [text, value] :
       {std::pair{u"100000000000000000000", 1e20}, std::pair{u"9300000000000000000", 9.3e18},
        std::pair{u"-150000000000000000000", -1.5e20}}) {
    double v = 0;
    EXPECT_TRUE(TextAsNumber(text, v)) << StringToUtf8(text);
    EXPECT_EQ(v, value) << StringToUtf8(text);
  }
  // Times in the forms an import gives them go out as times that show the
  // same text; other clock-like texts stay texts.
  struct TimeCase {
    const char16_t* Text;
    double Days;  // negative: a text
    const char* Format;
  };
  for (const TimeCase& c :
       {TimeCase{u"13:45:30", (13 * 3600 + 45 * 60 + 30) / 86400.0, "hh:mm:ss"}, TimeCase{u"00:00:00", 0, "hh:mm:ss"},
        TimeCase{u"36:00:00", 1.5, "[hh]:mm:ss"},
        TimeCase{u"2024-03-01 10:30:00", 45352.4375, "yyyy\\-mm\\-dd hh:mm:ss"}, TimeCase{u"1:30:00", -1, ""},
        TimeCase{u"12:60:00", -1, ""}, TimeCase{u"12:30", -1, ""}, TimeCase{u"-01:00:00", -1, ""},
        TimeCase{u"12:30:00 ", -1, ""}, TimeCase{u"2024-02-30 10:00:00", -1, ""},
        TimeCase{u"2024-03-01 24:00:00", -1, ""}, TimeCase{u"12345678:00:00", -1, ""}}) {
    double days = 0;
    const std::string* format = nullptr;
    const bool time = TextAsTime(c.Text, days, format);
    EXPECT_EQ(time, c.Days >= 0) << StringToUtf8(c.Text);
    if (time && c.Days >= 0) {
      EXPECT_NEAR(days, c.Days, 1e-9) << StringToUtf8(c.Text);
      EXPECT_EQ(*format, c.Format) << StringToUtf8(c.Text);
    }
  }

  // "$" and hexadecimal digits up to 32 bits count as a number for the
  // format, though they go out as their text.
  struct HexCase {
    const char16_t* Text;
    double Value;  // negative: not one
  };
  for (const HexCase& c :
       {HexCase{u"$FF", 255}, HexCase{u"$ffffffff", 4294967295.0}, HexCase{u"$0", 0}, HexCase{u"$100000000", -1},
        HexCase{u"$", -1}, HexCase{u"$1G", -1}, HexCase{u"FF", -1}, HexCase{u"0x10", -1}, HexCase{u"-$1", -1}}) {
    double v = -1;
    EXPECT_EQ(HexadecimalInteger(c.Text, v), c.Value >= 0) << StringToUtf8(c.Text);
    if (c.Value >= 0) {
      EXPECT_EQ(v, c.Value) << StringToUtf8(c.Text);
    }
  }

  // A text that starts with the decimal separator the settings name.
  const Char separator = FormatSettings().DecimalSeparator;
  FormatSettings().DecimalSeparator = u',';
  double comma = 0;
  const bool commaNumber = TextAsNumber(u",5", comma);
  FormatSettings().DecimalSeparator = separator;
  EXPECT_TRUE(commaNumber);
  EXPECT_EQ(comma, 0.5);

  auto fmt = [](TValueType Type, Integer Digits, bool Trim, bool Thousands, double Value,
                const char16_t* Symbol = u"") {
    TNumberFormatQuery q;
    q.ValueType = Type;
    q.Digits = Digits;
    q.TrimZero = Trim;
    q.ThousandSeparators = Thousands;
    q.Significant = SignificantDecimals(Type == vtPercent ? Value * 100 : Value) + (Type == vtPercent ? 2 : 0);
    q.CurrencySymbol = Symbol;
    return NumberFormat(q);
  };
  EXPECT_EQ(fmt(vtFloat, 2, true, false, 3.50), "0.0_ ");
  EXPECT_EQ(fmt(vtFloat, 2, false, true, 3.5), "#,##0.00_ ");
  // Trimmed to no decimals, a float's format is the base alone.
  EXPECT_EQ(fmt(vtFloat, 2, true, false, 3.0), "0");
  EXPECT_EQ(fmt(vtNegFloat, 3, true, true, -1200), "#,##0");
  EXPECT_EQ(fmt(vtFloat, 0, false, false, 3.25), "0_ ");
  EXPECT_EQ(fmt(vtCurrency, 2, false, true, 1, u"\u00A5"), "[$\u00A5]#,##0.00;[$\u00A5]-#,##0.00");
  EXPECT_EQ(fmt(vtPercent, 4, false, false, 0.125), "0.00%");
  EXPECT_EQ(fmt(vtPercent, 4, true, false, 0.125), "0.0%");
  EXPECT_EQ(fmt(vtInteger, 0, false, true, 7), "#,##0_ ");
  // A computed value counts the decimals a spreadsheet keeps.
  EXPECT_EQ(SignificantDecimals(12 * 1.2), 1);
  EXPECT_EQ(SignificantDecimals(1.5e-3), 4);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
