// Values as the sheet holds them, both ways: workbooks written by openpyxl
// and LibreOffice are imported, checked, exported and read back by
// openpyxl, so that a value changes nowhere on the way round.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iterator>
#include <map>
#include <string>

#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "tests/import/ImportedState.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

// Runs Script under python3 with Args: its "key<TAB>value" lines (empty
// when it failed, which the test is told).
std::map<std::string, std::string> PythonFacts(const char* Script, const QStringList& Args) {
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", Script} + Args);
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << p.readAllStandardError().toStdString();
  std::map<std::string, std::string> facts;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab > 0) facts[line.left(tab).toStdString()] = line.mid(tab + 1).toStdString();
  }
  return facts;
}

// Writes a workbook with openpyxl: Script sees "ws" (the active sheet)
// and is saved to Out.
bool OpenpyxlMade(const QString& Out, const std::string& Script) {
  const std::string all = "import sys, datetime, openpyxl\nwb = openpyxl.Workbook(); ws = wb.active\n" + Script +
                          "\nwb.save(sys.argv[1])\n";
  QProcess p;
  p.start("/usr/bin/python3", {"-c", QString::fromStdString(all), Out});
  const bool ok = p.waitForFinished(120000) && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << p.readAllStandardError().toStdString();
  return ok;
}

// openpyxl's reading of the first sheet's cells: "<ref>" its value as
// Python prints it, "<ref>.type" its data type; with Computed the values
// the file stored for formulas.
const char* ReadCells =
    "import sys, openpyxl\n"
    "ws = openpyxl.load_workbook(sys.argv[1], data_only=len(sys.argv) > 2).worksheets[0]\n"
    "for row in ws.iter_rows():\n"
    "  for c in row:\n"
    "    if c.value is not None:\n"
    "      print(f'{c.coordinate}\\t{c.value!r}'); print(f'{c.coordinate}.type\\t{c.data_type}')\n";

// LibreOffice's conversion of File into Kind beside it ("" or why not).
std::string LibreOfficeConverted(const QTemporaryDir& Dir, const QString& File, const QString& Kind) {
  if (!HaveSofficeForImport()) return "skip: LibreOffice (soffice) is missing";
  const QString out = Dir.filePath("lo");
  const QString profile = "-env:UserInstallation=file://" + Dir.filePath("lo-profile");
  return RunImportTool("/usr/bin/soffice",
                       {"--headless", "--norestore", profile, "--convert-to", Kind, "--outdir", out, File});
}

std::string Text(TKelGrid& G, Integer Row, Integer Col) { return StringToUtf8(G.Cells(Row, Col)->GetText()); }
std::string Shown(TKelGrid& G, Integer Row, Integer Col) { return StringToUtf8(G.CellDisplayText(Row, Col)); }

// A number whose format shows fewer decimals keeps all of them: the format
// decides what the cell shows, formulas compute with the whole value and
// the export writes it.
TEST(ImportSheetValues, NumbersKeepTheirWholeValueWhateverTheirFormatShows) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("digits.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "for r, (v, f) in enumerate([(1234.5678, '0.000'), (2.71828, '0.0'), (2.71828, '0'),\n"
                           "                           (0.123456, '0.00%'), (1234.567, '\"$\"#,##0.00'),\n"
                           "                           (1234567, '#,##0')], 1):\n"
                           "  ws.cell(r, 1, v).number_format = f\n"
                           "ws['B1'] = '=A1*2'"));
  const std::string converted = LibreOfficeConverted(dir, made, "xlsx");
  const QStringList files{made, dir.filePath("lo/digits.xlsx")};
  struct Case {
    int Row;
    const char* Whole;
    const char* Shown;
  };
  const Case cases[] = {{0, "1234.5678", "1234.568"}, {1, "2.71828", "2.7"},    {2, "2.71828", "3"},
                        {3, "0.123456", "12.35%"},    {4, "1234.567", nullptr}, {5, "1234567", "1,234,567"}};
  for (const QString& file : files) {
    if (file != made && converted.starts_with("skip: ")) continue;
    SCOPED_TRACE(file.toStdString());
    ASSERT_EQ(file == made ? std::string() : converted, "");
    TKelGrid g;
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    for (const Case& c : cases) {
      EXPECT_EQ(Text(g, c.Row, 0), c.Whole) << c.Row;
      if (c.Shown) {
        EXPECT_EQ(Shown(g, c.Row, 0), c.Shown) << c.Row;
      }
    }
    EXPECT_DOUBLE_EQ(g.Cells(0, 1)->GetFormulaValue().AsDouble(), 2469.1356);

    const QString out = dir.filePath("out.xlsx");
    ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
    const auto back = PythonFacts(ReadCells, {out});
    for (const Case& c : cases) EXPECT_EQ(back.at("A" + std::to_string(c.Row + 1)), c.Whole);
  }
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
}

// Hidden rows and columns come in hidden however the file spells its
// truth values: LibreOffice writes "true", openpyxl "1".
TEST(ImportSheetValues, HiddenRowsAndColumnsStayHiddenInEitherSpelling) {
  QTemporaryDir dir;
  const QString spelled = dir.filePath("spelled.xlsx");
  ASSERT_EQ(HandMade("minimal", spelled,
                     {"<cols><col min=\"2\" max=\"2\" width=\"9\" hidden=\"true\" customWidth=\"true\"/>"
                      "<col min=\"3\" max=\"3\" width=\"20\" hidden=\"false\" customWidth=\"true\"/></cols>"
                      "<sheetData><row r=\"1\" hidden=\"false\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c></row>"
                      "<row r=\"2\" hidden=\"true\"><c r=\"A2\"><v>2</v></c></row>"
                      "<row r=\"3\" ht=\"30\" customHeight=\"true\"><c r=\"A3\"><v>3</v></c></row></sheetData>"}),
            "");
  TKelGrid g;
  ImportWorkbook(g, spelled.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_TRUE(g.GetRowVisible(0));
  EXPECT_FALSE(g.GetRowVisible(1));
  EXPECT_EQ(g.GetRowHeight(2), 40);
  EXPECT_TRUE(g.GetColVisible(0));
  EXPECT_FALSE(g.GetColVisible(1));
  EXPECT_TRUE(g.GetColVisible(2));

  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  const QString made = dir.filePath("hidden.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "for r in range(1, 5):\n"
                           "  for c in range(1, 4): ws.cell(r, c, r * 10 + c)\n"
                           "ws.row_dimensions[3].hidden = True\n"
                           "ws.column_dimensions['B'].hidden = True"));
  const std::string converted = LibreOfficeConverted(dir, made, "xlsx");
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
  ASSERT_EQ(converted, "");
  for (const QString& file : {made, dir.filePath("lo/hidden.xlsx")}) {
    SCOPED_TRACE(file.toStdString());
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    for (Integer r = 0; r < 4; ++r) EXPECT_EQ(g.GetRowVisible(r), r != 2) << r;
    for (Integer c = 0; c < 3; ++c) EXPECT_EQ(g.GetColVisible(c), c != 1) << c;
    EXPECT_EQ(Text(g, 2, 1), "32");
  }
}

// Error values and truth values stay what they are from a workbook to the
// grid and back: LibreOffice stores the results of openpyxl's formulas,
// the grid shows them, and its export read by LibreOffice holds the same
// errors and truth values again.
TEST(ImportSheetValues, ErrorAndTruthValuesStayWhatTheyAreBothWays) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("errors.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "for r, f in enumerate(['=1/0', '=NA()', '=FOO(1)', '=TRUE()', '=AND(1>0,2>1)',\n"
                           "                       '=1>2', True], 1):\n"
                           "  ws.cell(r, 1, f)"));
  const std::string converted = LibreOfficeConverted(dir, made, "xlsx");
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
  ASSERT_EQ(converted, "");
  ASSERT_EQ(LibreOfficeConverted(dir, made, "ods"), "");
  struct Case {
    const char* Shown;  // nil: a check box
    bool Checked;
    const char* Back;  // LibreOffice's value and type of the exported cell
  };
  const Case cases[] = {{"#DIV/0!", false, "'#DIV/0!' e"}, {"#N/A", false, "'#N/A' e"}, {"#NAME?", false, "'#NAME?' e"},
                        {nullptr, true, "True b"},         {nullptr, true, "True b"},   {nullptr, false, "False b"},
                        {nullptr, true, "True b"}};
  TKelGrid g;
  for (const char* kind : {"lo/errors.ods", "lo/errors.xlsx"}) {
    SCOPED_TRACE(kind);
    ImportWorkbook(g, dir.filePath(kind).toStdU16String());
    ExpectGridFileKeeps(g);
    for (Integer r = 0; r < 7; ++r) {
      const Case& c = cases[r];
      if (c.Shown) {
        EXPECT_EQ(Shown(g, r, 0), c.Shown) << r;
      } else {
        EXPECT_EQ(g.Cells(r, 0)->GetCellType(), ctCheckBox) << r;
        EXPECT_EQ(g.Cells(r, 0)->GetChecked(), c.Checked) << r;
      }
    }
  }
  QDir().mkpath(dir.filePath("again"));
  ASSERT_TRUE(g.ExportToExcel(dir.filePath("again/back.xlsx").toStdU16String())) << StringToUtf8(g.GetExportError());
  // A formula typed into a grid that fails goes out as its error.
  TKelGrid typed;
  typed.SetRows(1);
  typed.SetCols(1);
  typed.Cells(0, 0)->SetText(u"=1/0");
  ASSERT_TRUE(typed.ExportToExcel(dir.filePath("again/typed.xlsx").toStdU16String()));
  ASSERT_EQ(LibreOfficeConverted(dir, dir.filePath("again/back.xlsx"), "xlsx"), "");
  ASSERT_EQ(LibreOfficeConverted(dir, dir.filePath("again/typed.xlsx"), "xlsx"), "");
  const auto back = PythonFacts(ReadCells, {dir.filePath("lo/back.xlsx"), "computed"});
  for (Integer r = 0; r < 7; ++r) {
    const std::string ref = "A" + std::to_string(r + 1);
    ASSERT_TRUE(back.count(ref)) << ref;
    EXPECT_EQ(back.at(ref) + " " + back.at(ref + ".type"), cases[r].Back) << ref;
  }
  const auto again = PythonFacts(ReadCells, {dir.filePath("lo/typed.xlsx"), "computed"});
  ASSERT_TRUE(again.count("A1"));
  EXPECT_EQ(again.at("A1") + " " + again.at("A1.type"), "'#DIV/0!' e");
}

// openpyxl stores no results for formulas: the grid computes those it can
// compute as the sheet does, and the import's note names each cell whose
// formula it cannot, which stays empty rather than showing another value
// (a date plus one joined as texts).
TEST(ImportSheetValues, FormulasWithoutStoredResultsAreComputedOrNamed) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("unstored.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "ws['A1'] = 2; ws['A2'] = 3; ws['A3'] = 'apple'\n"
                           "ws['A4'] = datetime.datetime(2024, 2, 29); ws['A4'].number_format = 'yyyy-mm-dd'\n"
                           "ws['B1'] = '=A1*A2'; ws['B2'] = '=SUM(A1:A2)'; ws['B3'] = '=A3&\"-\"&A1'\n"
                           "ws['C1'] = '=IF(A1>1,\"big\",\"small\")'; ws['C2'] = '=VLOOKUP(2,A1:B2,2,FALSE)'\n"
                           "ws['C3'] = '=A4+1'\n"
                           "ws['A5'] = datetime.time(18, 0); ws['A5'].number_format = 'h:mm'\n"
                           "ws['A6'] = datetime.timedelta(hours=36); ws['A6'].number_format = '[h]:mm'\n"
                           "ws['A7'] = 0.3333333; ws['A8'] = 123456789\n"
                           "ws['B5'] = '=A5*24'; ws['B6'] = '=A6*24'; ws['B7'] = '=SUM(A5:A6)*24'"));
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, made.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(Shown(g, 0, 1), "6");
  EXPECT_EQ(Shown(g, 1, 1), "5");
  EXPECT_EQ(Shown(g, 2, 1), "apple-2");
  // Times and durations are their days to a formula, as to the sheet.
  EXPECT_EQ(Shown(g, 4, 1), "18");
  EXPECT_EQ(Shown(g, 5, 1), "36");
  EXPECT_EQ(Shown(g, 6, 1), "54");
  // ... and go back out as the formulas they are.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto back = PythonFacts(ReadCells, {out});
  EXPECT_EQ(back.at("B5"), "'=A5*24'");
  EXPECT_EQ(back.at("B6"), "'=A6*24'");
  // Times and plain numbers are values the cell shows whole or as '#',
  // never cut into another value.
  for (Integer r = 4; r < 8; ++r) {
    TCellInfo* cell = g.Cells(r, 0);
    EXPECT_TRUE(IsNumberText(cell->GetValueType(), cell->GetDisplayText(), cell->GetCellType(),
                             CellShowsValueThroughCode(*cell)))
        << r << " " << Shown(g, r, 0);
  }
  for (Integer r = 0; r < 3; ++r) EXPECT_EQ(Shown(g, r, 2), "") << r;
  ASSERT_EQ(report.Notes.size(), 1u);
  const std::string note = StringToUtf8(report.Notes[0]);
  EXPECT_NE(note.find("stored no results"), std::string::npos) << note;
  EXPECT_TRUE(note.ends_with(": C1, C2, C3.")) << note;
}

// Excel's own forms: a shared string with a phonetic guide is its text,
// not the reading; _xHHHH_ escapes are the characters they stand for; a
// date cell written as an ISO text (t="d") is a date.
TEST(ImportSheetValues, PhoneticGuidesEscapesAndIsoDatesReadAsTheSheetShowsThem) {
  QTemporaryDir dir;
  const QString made = dir.filePath("forms.xlsx");
  const char* script =
      "import sys, zipfile\n"
      "sys.path.insert(0, sys.argv[2])\n"
      "import workbooks as w\n"
      "sheet = ('<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>'\n"
      "         '<c r=\"C1\" t=\"d\"><v>2024-02-29</v></c><c r=\"D1\" t=\"d\"><v>2024-02-29T18:30:00Z</v></c>'\n"
      "         '<c r=\"E1\" t=\"inlineStr\"><is><t>x_x000A_y</t></is></c></row></sheetData>')\n"
      "sst = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">'\n"
      "       '<si><t>\u6771\u4eac\u90fd</t><rPh sb=\"0\" eb=\"3\"><t>\u30c8\u30a6\u30ad\u30e7\u30a6\u30c8</t></rPh>'\n"
      "       '<phoneticPr "
      "fontId=\"0\"/></si><si><r><t>a_x000D_</t></r><r><t>b_x005F_x0041_c_x0041_</t></r></si></sst>')\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "  z.writestr('[Content_Types].xml', w.CONTENT_TYPES.replace('</Types>', '<Override "
      "PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>'))\n"
      "  z.writestr('_rels/.rels', w.RELS)\n"
      "  z.writestr('xl/workbook.xml', w.WORKBOOK)\n"
      "  z.writestr('xl/_rels/workbook.xml.rels', w.WORKBOOK_RELS.replace('</Relationships>', '<Relationship "
      "Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/></Relationships>'))\n"
      "  z.writestr('xl/styles.xml', w.STYLES)\n"
      "  z.writestr('xl/sharedStrings.xml', sst)\n"
      "  z.writestr('xl/worksheets/sheet1.xml', w.SHEET_HEAD + sheet + '</worksheet>')\n";
  ASSERT_EQ(RunImportTool("/usr/bin/python3", {"-c", script, made, ImportData}), "");
  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(g.Cells(0, 0)->GetText(), u"\u6771\u4eac\u90fd");
  EXPECT_EQ(g.Cells(0, 1)->GetText(), u"a\rb_x0041_cA");
  EXPECT_EQ(g.Cells(0, 2)->GetText(), u"2024-02-29");
  EXPECT_EQ(g.Cells(0, 2)->GetCellType(), ctDate);
  EXPECT_EQ(g.Cells(0, 3)->GetText(), u"2024-02-29 18:30:00");
  EXPECT_EQ(g.Cells(0, 4)->GetText(), u"x\ny");

  // openpyxl reads the grid's export as the sheet had it.
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto back = PythonFacts(ReadCells, {out});
  EXPECT_EQ(back.at("A1"), "'\u6771\u4eac\u90fd'");
  EXPECT_EQ(back.at("C1"), "datetime.datetime(2024, 2, 29, 0, 0)");
  EXPECT_EQ(back.at("D1"), "datetime.datetime(2024, 2, 29, 18, 30)");
  EXPECT_EQ(back.at("E1"), "'x\\ny'");
}

// Values keep their types on the way round: large numbers stay numbers,
// texts a number would show otherwise stay texts, and frozen panes stay
// frozen.
TEST(ImportSheetValues, TypesAndFrozenPanesSurviveTheWayRound) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("types.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "for r, v in enumerate([1e15, 1.5e17, 123456789012345, ' 42', '+1', '42 ', '0.5', '3.10', "
                           "'18:00:00', 6.02e23, 1e-10, 1.5e-9, '1e5', -1e308], 1):\n"
                           "  ws.cell(r, 1, v)\n"
                           "  ws.cell(r, 2, r)\n"
                           "ws['A12'].number_format = '0.00E+00'\n"
                           "ws.freeze_panes = 'B3'"));
  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_EQ(g.GetFixRowCount(), 2);
  EXPECT_EQ(g.GetFixColCount(), 1);
  EXPECT_EQ(Text(g, 0, 0), "1000000000000000");
  // A spreadsheet-like grid writes its fixed rows and columns as frozen
  // panes.
  g.SetGridType(gtExcel);
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto back = PythonFacts(ReadCells, {out});
  const std::pair<const char*, const char*> cases[] = {{"A1", "1000000000000000 n"},
                                                       {"A2", "1.5e+17 n"},
                                                       {"A3", "123456789012345 n"},
                                                       {"A4", "' 42' s"},
                                                       {"A5", "'+1' s"},
                                                       {"A6", "'42 ' s"},
                                                       {"A7", "'0.5' s"},
                                                       {"A8", "'3.10' s"},
                                                       {"A9", "'18:00:00' s"},
                                                       {"A10", "6.02e+23 n"},
                                                       {"A11", "1e-10 n"},
                                                       {"A12", "1.5e-09 n"},
                                                       {"A13", "'1e5' s"},
                                                       {"A14", "-1e+308 n"}};
  for (const auto& [ref, want] : cases)
    EXPECT_EQ(back.at(ref) + " " + back.at(std::string(ref) + ".type"), want) << ref;
  const auto panes = PythonFacts(
      "import sys, openpyxl\nprint('freeze\\t' + str(openpyxl.load_workbook(sys.argv[1]).active.freeze_panes))", {out});
  EXPECT_EQ(panes.at("freeze"), "B3");
}

// A text of a minus and zeros in a text file goes out as the text it is,
// as blanks and a plus sign around a number do: a number would show no
// minus. The file is LibreOffice's writing of a sheet openpyxl wrote.
TEST(ImportSheetValues, AMinusZeroFromATextFileGoesOutAsAText) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("zeros.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made, "for r, v in enumerate(['-0', '-0.00', '-5', '0', '-0.5'], 1): ws.cell(r, 1, v)"));
  const std::string converted = LibreOfficeConverted(dir, made, "csv");
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
  ASSERT_EQ(converted, "");
  TKelGrid g;
  ImportWorkbook(g, dir.filePath("lo/zeros.csv").toStdU16String());
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto back = PythonFacts(ReadCells, {out});
  const std::pair<const char*, const char*> cases[] = {
      {"A1", "'-0' s"}, {"A2", "'-0.00' s"}, {"A3", "-5 n"}, {"A4", "0 n"}, {"A5", "-0.5 n"}};
  for (const auto& [ref, want] : cases)
    EXPECT_EQ(back.at(ref) + " " + back.at(std::string(ref) + ".type"), want) << ref;
}

// A format that shows text around a number rounds a half away from zero,
// as the sheet shows it.
TEST(ImportSheetValues, FormatsWithTextRoundHalvesAsTheSheetDoes) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("halves.xlsx");
  ASSERT_TRUE(
      OpenpyxlMade(made,
                   "for r, (v, f) in enumerate([(1234.5, '#,##0_);(#,##0)'), (-1234.5, '#,##0_);(#,##0)'),\n"
                   "    (2.5, '0 \"pcs\"'), (0.5, '0 \"pcs\"'), (2.675, '0.00 \"kg\"'), (9.995, '0.00 \"kg\"'),\n"
                   "    (3.5, '0 \"pcs\"')], 1):\n"
                   "  ws.cell(r, 1, v).number_format = f"));
  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ExpectGridFileKeeps(g);
  const char* shown[] = {"1,235", "(1,235)", "3 pcs", "1 pcs", "2.68 kg", "10.00 kg", "4 pcs"};
  for (Integer r = 0; r < 7; ++r) {
    std::string text = Shown(g, r, 0);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, shown[r]) << r;
  }
}

// Formats the grid's own value types do not show as the sheet does: each
// cell keeps its value and shows it as the sheet shows it, also as
// LibreOffice writes the same formats, and the export writes the format
// back, so that openpyxl reads the code and the value it started from. A
// text held as a text ("@") stays a text. A clock time of more than a day
// shows its time of day and keeps its whole value, which formulas read; an
// elapsed time shows its hours.
TEST(ImportSheetValues, FormatCodesShowAsTheSheetAndGoBackOut) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("codes.xlsx");
  ASSERT_TRUE(OpenpyxlMade(
      made,
      "from openpyxl.styles import numbers\n"
      "cases = [(datetime.datetime(2024, 2, 29), 'mm-dd-yy'), (datetime.datetime(2024, 2, 29), 'd-mmm-yy'),\n"
      "         (datetime.time(12, 30), 'h:mm'), (1.25, '# ?/?'), (12345, '0.00E+00'),\n"
      "         (-42, numbers.BUILTIN_FORMATS[44]), (0, numbers.BUILTIN_FORMATS[44]), (0, '0;-0;\"zero\"'),\n"
      "         (-5, '0;-0;\"zero\"'), ('42', '@'), (0.75, 'h:mm AM/PM'), (1.5, 'h:mm:ss'), (2.25, '[h]:mm')]\n"
      "for r, (v, f) in enumerate(cases, 1):\n"
      "  ws.cell(r, 1, v).number_format = f\n"
      "  if r > 11: ws.cell(r, 2, f'=A{r}*2')"));
  struct Case {
    const char* Kept;
    const char* Shown;
    const char* LibreShown;  // where LibreOffice writes the format otherwise
  };
  const Case cases[] = {{"2024-02-29", "2/29/2024", nullptr},
                        {"2024-02-29", "29-Feb-24", nullptr},
                        {"12:30:00", "12:30", nullptr},
                        {"1.25", "1 1/4", nullptr},
                        {"12345", "1.23E+04", nullptr},
                        {"-42", "$(42.00)", nullptr},
                        {"0", "$-", nullptr},
                        {"0", "zero", nullptr},
                        {"-5", "-5", nullptr},
                        {"42", "42", nullptr},
                        {"18:00:00", "6:00 PM", nullptr},
                        {"1.5", "12:00:00", nullptr},
                        {"54:00:00", "54:00", nullptr}};
  constexpr Integer n = static_cast<Integer>(std::size(cases));
  // A clock time of more than a day and an elapsed time, and what a formula
  // doubling them reads.
  const std::pair<Integer, double> kept[] = {{11, 3}, {12, 4.5}};
  const std::string converted = LibreOfficeConverted(dir, made, "xlsx");
  TKelGrid g;
  for (const QString& file : {dir.filePath("lo/codes.xlsx"), made}) {
    const bool libre = file != made;
    if (libre && converted.starts_with("skip: ")) continue;
    SCOPED_TRACE(file.toStdString());
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    for (Integer r = 0; r < n; ++r) {
      EXPECT_EQ(Text(g, r, 0), cases[r].Kept) << r;
      EXPECT_EQ(StringToUtf8(Trim(g.CellDisplayText(r, 0))),
                libre && cases[r].LibreShown ? cases[r].LibreShown : cases[r].Shown)
          << r;
    }
    for (const auto& [row, twice] : kept) EXPECT_DOUBLE_EQ(g.Cells(row, 1)->GetFormulaValue().AsDouble(), twice) << row;
  }
  EXPECT_EQ(g.Cells(9, 0)->GetNumberFormat(), u"@");

  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const char* formats =
      "import sys, openpyxl\n"
      "for c in openpyxl.load_workbook(sys.argv[1]).active['A']:\n"
      "  print(f'{c.coordinate}\\t{c.value!r} {c.data_type} {c.number_format!r}')";
  const auto before = PythonFacts(formats, {made});
  const auto after = PythonFacts(formats, {out});
  for (Integer r = 0; r < n; ++r) {
    const std::string ref = "A" + std::to_string(r + 1);
    ASSERT_TRUE(before.count(ref) && after.count(ref)) << ref;
    EXPECT_EQ(after.at(ref), before.at(ref)) << ref;
  }
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
  // LibreOffice's own file holds those times as durations: they keep their
  // whole value too, and show through their styles as the sheet shows them.
  ASSERT_EQ(LibreOfficeConverted(dir, made, "ods"), "");
  ImportWorkbook(g, dir.filePath("lo/codes.ods").toStdU16String());
  ExpectGridFileKeeps(g);
  for (const auto& [row, shown] : {std::pair<Integer, const char*>{11, "12:00:00"}, {12, "54:00"}})
    EXPECT_EQ(StringToUtf8(Trim(g.CellDisplayText(row, 0))), shown) << row;
  for (const auto& [row, twice] : kept) EXPECT_DOUBLE_EQ(g.Cells(row, 1)->GetFormulaValue().AsDouble(), twice) << row;
  // LibreOffice reads the export's values and formats as it read the
  // workbook they came from.
  // (The first date's built-in code LibreOffice writes as its own short
  // date, which the export does not.)
  const auto libreBefore = PythonFacts(formats, {dir.filePath("lo/codes.xlsx")});
  QDir().mkpath(dir.filePath("again"));
  ASSERT_TRUE(QFile::copy(out, dir.filePath("again/codes.xlsx")));
  ASSERT_EQ(LibreOfficeConverted(dir, dir.filePath("again/codes.xlsx"), "xlsx"), "");
  const auto libreAfter = PythonFacts(formats, {dir.filePath("lo/codes.xlsx")});
  for (Integer r = 1; r < n; ++r) {
    const std::string ref = "A" + std::to_string(r + 1);
    ASSERT_TRUE(libreBefore.count(ref) && libreAfter.count(ref)) << ref;
    EXPECT_EQ(libreAfter.at(ref), libreBefore.at(ref)) << ref;
  }
}

// A style given to whole columns, which LibreOffice repeats to the sheet's
// last row and column, is no content: the sheet ends where its values and
// its cells' own formats end, and the import is quick and small.
TEST(ImportSheetValues, WholeColumnStylesEndWhereTheContentEnds) {
  if (!HaveSofficeForImport()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  QTemporaryDir dir;
  const QString bare = dir.filePath("columns.ods");
  const char* script =
      "import sys, zipfile\n"
      "ns = ('xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"')\n"
      "content = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ' + ns + ' "
      "office:version=\"1.2\"><office:automatic-styles>'\n"
      "  '<style:style style:name=\"ce1\" style:family=\"table-cell\"><style:text-properties "
      "fo:font-weight=\"bold\"/></style:style>'\n"
      "  '<style:style style:name=\"ce2\" style:family=\"table-cell\"><style:table-cell-properties "
      "fo:background-color=\"#ffff00\"/></style:style>'\n"
      "  '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"S\">'\n"
      "  '<table:table-column table:number-columns-repeated=\"1024\" table:default-cell-style-name=\"ce1\"/>'\n"
      "  '<table:table-row><table:table-cell office:value-type=\"string\"><text:p>one</text:p></table:table-cell>"
      "</table:table-row>'\n"
      "  '<table:table-row><table:table-cell/></table:table-row>'\n"
      "  '<table:table-row><table:table-cell table:number-columns-repeated=\"2\"/><table:table-cell "
      "table:style-name=\"ce2\"/></table:table-row>'\n"
      "  '<table:table-row table:number-rows-repeated=\"1048573\"><table:table-cell "
      "table:number-columns-repeated=\"1024\"/></table:table-row>'\n"
      "  '</table:table></office:spreadsheet></office:body></office:document-content>')\n"
      "manifest = ('<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">'\n"
      "  '<manifest:file-entry manifest:full-path=\"/\" "
      "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>'\n"
      "  '<manifest:file-entry manifest:full-path=\"content.xml\" "
      "manifest:media-type=\"text/xml\"/></manifest:manifest>')\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "  z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')\n"
      "  z.writestr('content.xml', content)\n"
      "  z.writestr('META-INF/manifest.xml', manifest)\n";
  ASSERT_EQ(RunImportTool("/usr/bin/python3", {"-c", script, bare}), "");
  ASSERT_EQ(LibreOfficeConverted(dir, bare, "ods"), "");
  const QString written = dir.filePath("lo/columns.ods");
  // LibreOffice repeats the column style down to the sheet's last row.
  const auto repeated = PythonFacts(
      "import sys, zipfile\nx = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
      "print('rows\\t' + str('number-rows-repeated=\"1048' in x))",
      {written});
  EXPECT_EQ(repeated.at("rows"), "True");

  // The sheet is what the content reaches, not a million rows of style.
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, written.toStdU16String());
  ExpectGridFileKeeps(g);
  EXPECT_TRUE(report.Notes.empty());
  EXPECT_EQ(g.GetRows(), 3);
  EXPECT_EQ(g.GetCols(), 3);
  EXPECT_EQ(Text(g, 0, 0), "one");
  EXPECT_EQ(g.Cells(2, 2)->GetBackColor(), TColor(0x00FFFF));
  EXPECT_LT(GridImage(g).size(), 100000u);
}

// A double underline (and the accounting kind of it) comes in from
// openpyxl's .xlsx and LibreOffice's .ods as two lines, and goes out as
// double again, so that openpyxl reads it back and LibreOffice keeps it; a
// single underline stays single.
TEST(ImportSheetValues, DoubleUnderlinesComeInAndGoOutDouble) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("lines.xlsx");
  ASSERT_TRUE(
      OpenpyxlMade(made,
                   "from openpyxl.styles import Font\n"
                   "for r, u in enumerate(['double', 'doubleAccounting', 'single', 'singleAccounting', None], 1):\n"
                   "  ws.cell(r, 1, f'line {r}').font = Font(name='Arial', size=11, underline=u)"));
  const char* readUnderlines =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for r in range(1, 6): print(f'A{r}\\t{ws.cell(r, 1).font.underline}')\n";
  // LibreOffice keeps no accounting lines in its own files: they are lines.
  struct Case {
    TFontStyles Style;
    const char* Back;
  };
  const Case cases[] = {{{fsUnderline, fsDoubleUnderline}, "double"},
                        {{fsUnderline, fsDoubleUnderline}, "double"},
                        {{fsUnderline}, "single"},
                        {{fsUnderline}, "single"},
                        {{}, "None"}};
  const std::string converted = LibreOfficeConverted(dir, made, "ods");
  for (const QString& file : {made, dir.filePath("lo/lines.ods")}) {
    if (file != made && converted.starts_with("skip: ")) continue;
    SCOPED_TRACE(file.toStdString());
    ASSERT_EQ(file == made ? std::string() : converted, "");
    TKelGrid g;
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    for (Integer r = 0; r < 5; ++r) {
      const TFont* f = g.Cells(r, 0)->FontIfAny();
      const TFontStyles lines = (f ? f : g.GetFont())->GetStyle() * TFontStyles{fsUnderline, fsDoubleUnderline};
      EXPECT_EQ(lines, cases[r].Style) << r;
    }
    QDir().mkpath(dir.filePath("out"));
    const QString out = dir.filePath("out/lines.xlsx");
    ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
    const auto back = PythonFacts(readUnderlines, {out});
    for (Integer r = 0; r < 5; ++r) EXPECT_EQ(back.at("A" + std::to_string(r + 1)), cases[r].Back) << r;
    if (converted.starts_with("skip: ")) continue;
    // LibreOffice reads the export and writes the lines as they were.
    ASSERT_EQ(LibreOfficeConverted(dir, out, "xlsx"), "");
    const auto kept = PythonFacts(readUnderlines, {dir.filePath("lo/lines.xlsx")});
    for (Integer r = 0; r < 5; ++r) EXPECT_EQ(kept.at("A" + std::to_string(r + 1)), cases[r].Back) << r;
  }
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
}

// Text turned in a cell, or stacked one character under another, comes in
// turned as the sheet shows it, from openpyxl's file and LibreOffice's
// .ods alike, and goes back out with the same turn.
TEST(ImportSheetValues, TurnedAndStackedTextsComeInAsTheSheetShowsThem) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("turned.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "from openpyxl.styles import Alignment\n"
                           "for r, t in enumerate([45, 90, 135, 255], 1):\n"
                           "  ws.cell(r, 1, 'turned').alignment = Alignment(textRotation=t)"));
  const std::pair<Integer, bool> turns[] = {{45, false}, {90, false}, {315, false}, {0, true}};
  const std::string converted = LibreOfficeConverted(dir, made, "ods");
  TKelGrid g;
  for (const QString& file : {dir.filePath("lo/turned.ods"), made}) {
    if (file != made && converted.starts_with("skip: ")) continue;
    SCOPED_TRACE(file.toStdString());
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    for (Integer r = 0; r < 4; ++r) {
      EXPECT_EQ(g.Cells(r, 0)->GetFontAngle(), turns[r].first) << r;
      EXPECT_EQ(g.Cells(r, 0)->GetVerticalText(), turns[r].second) << r;
    }
  }
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const char* rotations =
      "import sys, openpyxl\n"
      "for c in openpyxl.load_workbook(sys.argv[1]).active['A']:\n"
      "  print(f'{c.coordinate}\\t{c.alignment.textRotation}')";
  EXPECT_EQ(PythonFacts(rotations, {out}), PythonFacts(rotations, {made}));
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
}

// A formula's text result that reads as a number ("3" from TEXT, "42"
// from IF, "34" from joining 3 and 4) stays a text on the way back out,
// from LibreOffice's workbook and its .ods alike.
TEST(ImportSheetValues, FormulaTextResultsStayTexts) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("results.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "ws['A1'] = 3; ws['A2'] = 4\n"
                           "ws['B1'] = '=TEXT(A1,\"0\")'; ws['B2'] = '=IF(A1>0,\"42\",\"x\")'; ws['B3'] = '=A1&A2'"));
  for (const char* kind : {"xlsx", "ods"}) {
    SCOPED_TRACE(kind);
    const std::string converted = LibreOfficeConverted(dir, made, kind);
    if (!converted.empty()) GTEST_SKIP() << converted;
    TKelGrid g;
    ImportWorkbook(g, dir.filePath(QString("lo/results.") + kind).toStdU16String());
    ExpectGridFileKeeps(g);
    const QString out = dir.filePath("out.xlsx");
    ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
    const auto back = PythonFacts(ReadCells, {out});
    for (const char* ref : {"B1", "B2", "B3"}) {
      EXPECT_NE(back.at(std::string(ref) + ".type"), "n") << ref << " " << back.at(ref);
    }
    EXPECT_EQ(Shown(g, 1, 1), "42");
  }
}

// A date whose format hides its time of day, and a time whose format
// hides a part of a second, keep the whole value: the cell shows what the
// sheet shows and the export writes the value it started from.
TEST(ImportSheetValues, TimesAFormatHidesAreKept) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("hidden.xlsx");
  ASSERT_TRUE(OpenpyxlMade(
      made,
      "cases = [(datetime.datetime(2024, 3, 1, 10, 30), 'yyyy-mm-dd'), (datetime.datetime(2024, 3, 1, 10, 30), "
      "'m/d/yyyy'),\n"
      "         (datetime.datetime(2024, 1, 1, 10, 0, 0, 500000), 'yyyy-mm-dd hh:mm'), (0.500005787, 'hh:mm'),\n"
      "         (datetime.datetime(2024, 12, 31, 23, 59, 59, 999000), 'yyyy-mm-dd hh:mm:ss.000'),\n"
      "         (datetime.datetime(2024, 3, 1), 'yyyy-mm-dd')]\n"
      "for r, (v, f) in enumerate(cases, 1): ws.cell(r, 1, v).number_format = f\n"
      "ws.column_dimensions['A'].width = 30"));
  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ExpectGridFileKeeps(g);
  const char* shown[] = {"2024-03-01", "3/1/2024", "2024-01-01 10:00", "12:00", "2024-12-31 23:59:59.999",
                         "2024-03-01"};
  for (Integer r = 0; r < 6; ++r) EXPECT_EQ(Shown(g, r, 0), shown[r]) << r;
  EXPECT_EQ(g.Cells(5, 0)->GetCellType(), ctDate);
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto back = PythonFacts(ReadCells, {out});
  const char* kept[] = {"datetime.datetime(2024, 3, 1, 10, 30)",
                        "datetime.datetime(2024, 3, 1, 10, 30)",
                        "datetime.datetime(2024, 1, 1, 10, 0, 0, 500000)",
                        "datetime.time(12, 0, 0, 500000)",
                        "datetime.datetime(2024, 12, 31, 23, 59, 59, 999000)",
                        "datetime.datetime(2024, 3, 1, 0, 0)"};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(back.at("A" + std::to_string(r + 1)), kept[r]) << r;
}

// A comment on an empty cell past the cells with values widens the area
// the grid takes, as a value there would, in a workbook and in
// LibreOffice's .ods of it, and goes out again.
TEST(ImportSheetValues, CommentsOnEmptyCellsPastTheValuesComeIn) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("notes.xlsx");
  ASSERT_TRUE(OpenpyxlMade(made,
                           "from openpyxl.comments import Comment\n"
                           "ws['A1'] = 'a'; ws['C3'] = 'c'\n"
                           "ws['B2'].comment = Comment('inside', 'x'); ws['D5'].comment = Comment('outside', 'x')"));
  const std::string converted = LibreOfficeConverted(dir, made, "ods");
  QStringList files{made};
  if (converted.empty()) files << dir.filePath("lo/notes.ods");
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    TKelGrid g;
    ImportWorkbook(g, file.toStdU16String());
    ExpectGridFileKeeps(g);
    ASSERT_GE(g.GetRows(), 5);
    ASSERT_GE(g.GetCols(), 4);
    EXPECT_EQ(StringToUtf8(g.Cells(1, 1)->GetHint()), "inside");
    EXPECT_EQ(StringToUtf8(g.Cells(4, 3)->GetHint()), "outside");
    const QString out = dir.filePath("out.xlsx");
    ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
    const auto back = PythonFacts(
        "import sys, openpyxl\nc = openpyxl.load_workbook(sys.argv[1]).active['D5'].comment\n"
        "print('D5\\t' + (c.text.strip() if c else 'none'))",
        {out});
    EXPECT_EQ(back.at("D5"), "outside");
  }
  if (!converted.empty()) GTEST_SKIP() << converted;
}

// The number styles LibreOffice writes into an .ods for a workbook's format
// codes (scaling, sections, conditions, exponents, fractions, currencies,
// dates, times, colours) come back as the same codes: the grid shows each
// value as the sheet does and keeps it whole, and the export writes the
// value with its code.
TEST(ImportSheetValues, OdsNumberStylesShowAsTheSheetAndGoBackOutAsCodes) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("styles.xlsx");
  ASSERT_TRUE(
      OpenpyxlMade(made,
                   "cases = [(12345678, '#,##0,\"K\"'), (44000, '0.00,,\"M\"'), (-1, '0.00;\"neg\"'), (12, "
                   "'[>=10]\"big\";\"small\"'),\n"
                   "         (123456, '0.00E+00'), (1.75, '# ?/?'), (0, '0;-0;;@'), (0, '0;-0;\"-\"'),\n"
                   "         (1234.5, '#,##0.00 [$€-407]'), (datetime.datetime(2024, 3, 5), 'dd/mm/yyyy'),\n"
                   "         (datetime.datetime(2024, 3, 5), 'd mmmm yyyy'), (0.6, 'h:mm AM/PM'), (0.01, 'mm:ss'),\n"
                   "         (-3, '[Red]0.00;[Blue]-0.00'), (0.5, '0.0%')]\n"
                   "for r, (v, f) in enumerate(cases, 1):\n"
                   "  ws.cell(r, 1, v).number_format = f"));
  const std::string converted = LibreOfficeConverted(dir, made, "ods");
  if (converted.starts_with("skip: ")) GTEST_SKIP() << converted.substr(6);
  ASSERT_EQ(converted, "");
  struct Case {
    const char* Shown;
    const char* Code;  // what the export holds
  };
  const Case cases[] = {{"12,346K", "#,##0,\"K\""},
                        {"0.04M", "0.00,,\"M\""},
                        {"neg", "0.00;\"neg\""},
                        {"big", "[>=10]\"big\";\"small\""},
                        {"1.23E+05", "0.00E+00"},
                        {"1 3/4", "# ?/?"},
                        {"", "0;-0;;@"},
                        {"-", "0;-0;-"},
                        {"1,234.50 €", "#,##0.00 [$€]"},
                        {"05/03/2024", "dd/mm/yyyy"},
                        {"5 March 2024", "d mmmm yyyy"},
                        {"2:24 PM", "h:mm AM/PM"},
                        {"14:24", "mm:ss"},
                        {"-3.00", "[Red]0.00;[Blue]-0.00"},
                        {"50.0%", "0.0%"}};
  constexpr Integer n = static_cast<Integer>(std::size(cases));
  TKelGrid g;
  ImportWorkbook(g, dir.filePath("lo/styles.ods").toStdU16String());
  ExpectGridFileKeeps(g);
  for (Integer r = 0; r < n; ++r) EXPECT_EQ(StringToUtf8(Trim(g.CellDisplayText(r, 0))), cases[r].Shown) << r;
  // The grid's own per-cent cell shows the format as the sheet does.
  EXPECT_EQ(g.Cells(n - 1, 0)->GetValueType(), vtPercent);

  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const char* facts =
      "import sys, openpyxl\n"
      "for c in openpyxl.load_workbook(sys.argv[1]).active['A']:\n"
      "  print(f'{c.coordinate}\\t{c.value!r}'); print(f'{c.coordinate}.code\\t{c.number_format}')";
  const auto before = PythonFacts(facts, {made});
  const auto after = PythonFacts(facts, {out});
  for (Integer r = 0; r < n; ++r) {
    const std::string ref = "A" + std::to_string(r + 1);
    ASSERT_TRUE(before.count(ref) && after.count(ref + ".code")) << ref;
    EXPECT_EQ(after.at(ref), before.at(ref)) << ref;
    EXPECT_EQ(after.at(ref + ".code"), cases[r].Code) << ref;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
