// A grid exported into a workbook the user already has: a workbook of three
// sheets written by openpyxl and the same one saved by LibreOffice take the
// grid's sheet in place of their first and second sheet and as a new last
// one. openpyxl and LibreOffice read the sheets left alone as before and
// the grid's sheet (with a hint and a picture of its own) as the grid's own
// workbook holds it; every part of the
// package that the new sheet does not need changed is the same bytes; and
// an export that fails leaves the workbook as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/data/ZipPackage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Each part of a package: its checksum and the sheet that owns it ("-":
// the workbook's).
struct PackagePart {
  std::string Sum, Owner;
};
std::map<std::string, PackagePart> PackageParts(const QString& File) {
  bool ok = false;
  const QByteArray out = RunTool(Python(), {QString(KELBOX_EXPORT_TOOLS) + "/package_parts.py", File}, ok);
  std::map<std::string, PackagePart> parts;
  for (const QByteArray& line : out.split('\n')) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() == 3) parts[f[0].toStdString()] = {f[1].toStdString(), f[2].toStdString()};
  }
  return parts;
}

// The keys two views of a sheet disagree on.
std::vector<std::string> Differences(const std::map<std::string, std::string>& A,
                                     const std::map<std::string, std::string>& B) {
  std::vector<std::string> out;
  for (const auto& [key, value] : A)
    if (!B.count(key) || B.at(key) != value)
      out.push_back(key + ": " + value + " / " + (B.count(key) ? B.at(key) : "-"));
  for (const auto& [key, value] : B)
    if (!A.count(key)) out.push_back(key + ": - / " + value);
  return out;
}

class ExistingWorkbook : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    if (!HavePython("openpyxl") || !HavePython("PIL")) return;
    bool ok = false;
    RunTool(
        Python(),
        {QString(KELBOX_EXPORT_TOOLS) + "/make_workbook.py", Dir->filePath("openpyxl.xlsx"), Dir->filePath("p.png")},
        ok);
    HaveBooks = ok;
  }
  static void TearDownTestSuite() { delete Dir; }
  static inline QTemporaryDir* Dir = nullptr;
  static inline bool HaveBooks = false;
};

TEST_F(ExistingWorkbook, TakesTheGridsSheetInPlaceOfOneOrAfterTheLastAsOpenpyxlAndLibreOfficeReadIt) {
  if (!HaveBooks) GTEST_SKIP() << "python3 with openpyxl and Pillow (python3-openpyxl, python3-pil) is not installed";
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  // The same workbook as LibreOffice writes it.
  QDir().mkpath(Dir->filePath("lo"));
  ASSERT_TRUE(SofficeConvert({Dir->filePath("openpyxl.xlsx")}, "xlsx", Dir->filePath("lo")));
  ASSERT_TRUE(QFile::rename(Dir->filePath("lo/openpyxl.xlsx"), Dir->filePath("libreoffice.xlsx")));
  TKelGrid g;
  FormattedSheet(g);
  TBitmap picture;
  picture.SetSize(20, 16);
  picture.GetCanvas()->GetBrush()->SetColor(clRed);
  picture.GetCanvas()->FillRect(TRect{0, 0, 20, 16});
  g.Cells(5, 2)->GetGraphic()->SetGraphic(&picture);
  // The grid's sheet as a workbook of its own holds it.
  const QString alone = Dir->filePath("alone.xlsx");
  ASSERT_TRUE(g.ExportToExcel(alone.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto gridSheet = SheetOf(ProbeAll(alone), 0);
  ASSERT_FALSE(gridSheet.empty());

  struct Case {
    const char* Book;
    Integer Index;
    const char16_t* Name;
    const char* Sheets;  // the sheets afterwards
  };
  std::vector<Case> cases;
  for (const char* book : {"openpyxl", "libreoffice"}) {
    cases.push_back({book, 0, u"", "Values,Formulas,Pics"});
    cases.push_back({book, 1, u"Grid", "Values,Grid,Pics"});
    cases.push_back({book, 3, u"", "Values,Formulas,Pics,Sheet4"});
  }
  QStringList results;
  for (const Case& c : cases) {
    const QString original = Dir->filePath(QString(c.Book) + ".xlsx");
    const QString result = Dir->filePath(QString("%1-%2.xlsx").arg(c.Book).arg(c.Index));
    ASSERT_TRUE(QFile::copy(original, result));
    ASSERT_TRUE(g.ExportToExcel(result.toStdU16String(), u"", nullptr, false, nullptr, true, c.Index, c.Name))
        << c.Book << " " << c.Index << ": " << StringToUtf8(g.GetExportError());
    results << result;
    const std::string label = std::string(c.Book) + " into " + std::to_string(c.Index);

    const auto before = ProbeAll(original), after = ProbeAll(result);
    EXPECT_EQ(after.at("sheets"), c.Sheets) << label;
    for (int sheet = 0; sheet < 4; ++sheet) {
      const auto now = SheetOf(after, sheet);
      const auto expected = sheet == c.Index ? gridSheet : sheet < 3 ? SheetOf(before, sheet) : now;
      EXPECT_EQ(Differences(expected, now), std::vector<std::string>()) << label << " sheet " << sheet;
    }

    // The other sheets' parts and the rest of the workbook's are the same
    // bytes; only the parts that list sheets, styles, strings and types
    // change, and the replaced sheet's own go. The sheet whose formulas
    // read the replaced one ("Formulas" reads "Values") loses the results
    // LibreOffice stored for them, its formulas staying as they were.
    const auto was = PackageParts(original), is = PackageParts(result);
    ASSERT_FALSE(was.empty());
    for (const auto& [name, part] : was) {
      if (c.Index == 0 && part.Owner == "1" && name.ends_with(".xml")) continue;
      const bool replacedSheets = part.Owner == std::to_string(c.Index);
      const bool listing = part.Owner == "-" && (name == "[Content_Types].xml" || name.ends_with("workbook.xml") ||
                                                 name.ends_with("workbook.xml.rels") || name.ends_with("styles.xml") ||
                                                 name.ends_with("sharedStrings.xml"));
      if (replacedSheets || listing) continue;
      ASSERT_TRUE(is.count(name)) << label << ": " << name << " is gone";
      EXPECT_EQ(is.at(name).Sum, part.Sum) << label << ": " << name << " changed";
    }
  }

  // LibreOffice opens every result (it writes it again) and reads in it
  // what it reads in the workbook and in the grid's own one.
  const QString out = Dir->filePath("read");
  QDir().mkpath(out);
  ASSERT_TRUE(SofficeConvert(results + QStringList{Dir->filePath("openpyxl.xlsx"), alone}, "xlsx", out));
  const auto values = [](const std::map<std::string, std::string>& Sheet) {
    std::map<std::string, std::string> v;
    for (const auto& [key, value] : Sheet)
      if (key.ends_with(".value") || key.ends_with(".type") || key == "merges") v[key] = value;
    return v;
  };
  const auto loGrid = values(SheetOf(ProbeAll(out + "/alone.xlsx"), 0));
  const auto loBook = ProbeAll(out + "/openpyxl.xlsx");
  for (size_t i = 0; i < cases.size(); ++i) {
    const QString file = out + "/" + QFileInfo(results[static_cast<int>(i)]).fileName();
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const auto read = ProbeAll(file);
    const std::string label = std::string(cases[i].Book) + " into " + std::to_string(cases[i].Index);
    EXPECT_EQ(read.at("sheets"), cases[i].Sheets) << label;
    for (int sheet = 0; sheet < 4; ++sheet) {
      const auto now = values(SheetOf(read, sheet));
      const auto expected = sheet == cases[i].Index ? loGrid : sheet < 3 ? values(SheetOf(loBook, sheet)) : now;
      EXPECT_EQ(Differences(expected, now), std::vector<std::string>()) << label << " sheet " << sheet;
    }
  }
}

// A sheet of megabytes (its cells' formats and shared texts renumbered as
// they are copied in pieces) comes into the workbook cell for cell as the
// grid's own workbook holds it: openpyxl reads the same value, font, fill
// and number format in every cell of both. With a merged block the texts
// are the workbook's shared strings, else the cells' own.
TEST_F(ExistingWorkbook, ALargeSheetGoesInCellForCell) {
  if (!HaveBooks) GTEST_SKIP() << "python3 with openpyxl and Pillow (python3-openpyxl, python3-pil) is not installed";
  for (const bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "shared strings" : "texts in the cells");
    TKelGrid g;
    g.SetRows(20000);
    g.SetCols(4);
    for (Integer r = 0; r < g.GetRows(); ++r) {
      g.Cells(r, 0)->SetText(u"<&\"'> " + IntToStr(r));
      g.Cells(r, 1)->SetText(IntToStr(r * 37 % 1000) + u".5");
      if (r % 7 == 0) g.Cells(r, 1)->GetFont()->SetStyle(TFontStyles{fsBold});
      if (r % 5 == 0) g.Cells(r, 2)->SetBackColor(clYellow);
      if (r % 3 == 0) g.Cells(r, 3)->SetText(u"same text");
    }
    if (merged) g.MergeCells(2, 2, 3, 2);
    const QString alone = Dir->filePath("large-alone.xlsx"), into = Dir->filePath("large-into.xlsx");
    QFile::remove(alone);
    QFile::remove(into);
    ASSERT_TRUE(g.ExportToExcel(alone.toStdU16String())) << StringToUtf8(g.GetExportError());
    ASSERT_TRUE(QFile::copy(Dir->filePath("openpyxl.xlsx"), into));
    ASSERT_TRUE(g.ExportToExcel(into.toStdU16String(), u"", nullptr, false, nullptr, true, 1, u""))
        << StringToUtf8(g.GetExportError());
    bool ok = false;
    const QByteArray out = RunTool(Python(),
                                   {"-c",
                                    "import sys, openpyxl\n"
                                    "def cells(path, sheet):\n"
                                    "  ws = openpyxl.load_workbook(path).worksheets[sheet]\n"
                                    "  return [(c.value, c.font.b, c.fill.fgColor.rgb, c.number_format)\n"
                                    "          for row in ws.iter_rows() for c in row]\n"
                                    "a, b = cells(sys.argv[1], 0), cells(sys.argv[2], 1)\n"
                                    "print(len(a), sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b)))",
                                    alone, into},
                                   ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(out.trimmed().toStdString(), "80000 0");
  }
}

TEST_F(ExistingWorkbook, AFailedExportLeavesTheWorkbookAsItWas) {
  if (!HaveBooks) GTEST_SKIP() << "python3 with openpyxl and Pillow (python3-openpyxl, python3-pil) is not installed";
  const QString file = Dir->filePath("kept.xlsx");
  ASSERT_TRUE(QFile::copy(Dir->filePath("openpyxl.xlsx"), file));
  const QByteArray old = FileBytes(file);
  TKelGrid g;
  FormattedSheet(g);
  SetAtomicSaveFault(TSaveStep::Write, ENOSPC);
  const Boolean full = g.ExportToExcel(file.toStdU16String(), u"", nullptr, false, nullptr, true, 1, u"");
  SetAtomicSaveFault(TSaveStep::Write, 0);
  EXPECT_FALSE(full);
  EXPECT_NE(g.GetExportError().find(u"No space left on device"), String::npos) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(FileBytes(file), old);
  // A name another sheet has already.
  EXPECT_FALSE(g.ExportToExcel(file.toStdU16String(), u"", nullptr, false, nullptr, true, 3, u"values"));
  EXPECT_NE(g.GetExportError().find(u"already has a sheet named"), String::npos) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(FileBytes(file), old);
}

// Workbooks of other writers' shapes take the sheet as well: one with
// neither styles nor shared strings (the library's go in with the sheet),
// and one that writes the spreadsheet's names with a prefix and its lists
// as single tags (the sheet's items come in with their namespace).
TEST(ExistingWorkbookShapes, BareAndPrefixedWorkbooksTakeTheSheet) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  const std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
      "PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  const std::string rel =
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string root = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  struct Shape {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Parts;
  };
  const Shape shapes[] = {
      {"bare",
       {{"[Content_Types].xml", types + "</Types>"},
        {"_rels/.rels", root},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rel +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main +
                                "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main +
                                         "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1.5</v></c></row></sheetData>"
                                         "</worksheet>"}}},
      {"prefixed",
       {{"[Content_Types].xml",
         types +
             "<Override PartName=\"/xl/styles.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override "
             "PartName=\"/xl/sharedStrings.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>"},
        {"_rels/.rels", root},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rel +
             "worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
             "Target=\"styles.xml\"/><Relationship Id=\"rId3\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
             "Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + main +
                                "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<x:sheets><x:sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets>"
                                "</x:workbook>"},
        {"xl/styles.xml", "<x:styleSheet xmlns:x=\"" + main +
                              "\"><x:numFmts count=\"0\"/><x:fonts count=\"1\"><x:font><x:sz val=\"10\"/>"
                              "<x:name val=\"Arial\"/></x:font></x:fonts><x:fills count=\"1\"><x:fill><x:patternFill "
                              "patternType=\"none\"/></x:fill></x:fills><x:borders count=\"1\"><x:border/></x:borders>"
                              "<x:cellXfs count=\"1\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                              "borderId=\"0\"/></x:cellXfs></x:styleSheet>"},
        {"xl/sharedStrings.xml",
         "<x:sst xmlns:x=\"" + main + "\" count=\"1\" uniqueCount=\"1\"><x:si><x:t>kept</x:t></x:si></x:sst>"},
        {"xl/worksheets/sheet1.xml", "<x:worksheet xmlns:x=\"" + main +
                                         "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
                                         "</x:row></x:sheetData></x:worksheet>"}}},
  };
  QTemporaryDir dir;
  TKelGrid g;
  FormattedSheet(g);
  const QString alone = dir.filePath("alone.xlsx");
  ASSERT_TRUE(g.ExportToExcel(alone.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto gridSheet = SheetOf(ProbeAll(alone), 0);
  for (const Shape& shape : shapes) {
    const QString file = dir.filePath(QString(shape.Name) + ".xlsx");
    {
      TZipWriter writer(file.toStdString());
      for (const auto& [name, text] : shape.Parts) writer.Add(name, text);
      writer.Close();
    }
    const auto before = ProbeAll(file);
    ASSERT_FALSE(before.empty()) << shape.Name;
    ASSERT_TRUE(g.ExportToExcel(file.toStdU16String(), u"", nullptr, false, nullptr, true, 1, u""))
        << shape.Name << ": " << StringToUtf8(g.GetExportError());
    const auto after = ProbeAll(file);
    EXPECT_EQ(after.at("sheets"), "Data,Sheet2") << shape.Name;
    EXPECT_EQ(Differences(SheetOf(before, 0), SheetOf(after, 0)), std::vector<std::string>()) << shape.Name;
    EXPECT_EQ(Differences(gridSheet, SheetOf(after, 1)), std::vector<std::string>()) << shape.Name;
  }
}

// A sheet exported over another leaves none of the replaced sheet's texts
// in the workbook's shared strings, and marks the workbook to be computed
// anew when it is opened: a formula of another sheet reading the replaced
// one then shows what the new sheet holds, not the result stored before,
// also where LibreOffice shows stored results as they are (its default),
// since those formulas keep none; a sheet that reads none keeps its own.
TEST(ExistingWorkbookOver, TheReplacedSheetLeavesNoTextsAndOtherSheetsComputeAnew) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  const QString made = dir.filePath("made.xlsx");
  bool ok = false;
  RunTool(Python(),
          {"-c",
           "import sys, openpyxl\n"
           "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
           "ws['A1'] = 'secret'; ws['A2'] = 50; ws['B2'] = 'only here'\n"
           "c = wb.create_sheet('Calc'); c['A1'] = 'label'; c['B1'] = '=Data!A2*1.5'; c['B2'] = '=Data!A1'\n"
           "o = wb.create_sheet('On'); o['A1'] = '=Calc!B1+1'; o['B1'] = '=A1*2'\n"
           "k = wb.create_sheet('Own'); k['A1'] = 4; k['A2'] = '=A1*2'\n"
           "from openpyxl.workbook.defined_name import DefinedName\n"
           "wb.defined_names.append(DefinedName('Rate', attr_text='Data!$A$2'))\n"
           "n = wb.create_sheet('Named'); n['A1'] = '=Rate*3'\n"
           "f = wb.create_sheet('Far')\n"
           "for r in range(1, 30001): f.cell(r, 1, 'a text that fills the sheet %d' % r)\n"
           "f['B30000'] = '=Data!A2*2'\n"
           "wb.save(sys.argv[1])",
           made},
          ok);
  ASSERT_TRUE(ok);
  // LibreOffice stores the formulas' results (75 and "secret").
  const QString stored = dir.filePath("stored");
  ASSERT_TRUE(SofficeConvert({made}, "xlsx", stored));
  const QString book = stored + "/made.xlsx";

  for (const bool texts : {true, false}) {
    SCOPED_TRACE(texts ? "with texts" : "numbers only");
    const QString into = dir.filePath(texts ? "texts.xlsx" : "numbers.xlsx");
    ASSERT_TRUE(QFile::copy(book, into));
    TKelGrid g;
    g.SetRows(2);
    g.SetCols(1);
    if (texts) g.Cells(0, 0)->SetText(u"new");
    g.Cells(1, 0)->SetText(u"10");
    ASSERT_TRUE(g.ExportToExcel(into.toStdU16String(), u"", nullptr, false, nullptr, true, 0, u"Data"))
        << StringToUtf8(g.GetExportError());
    const auto package = TZipPackage::OpenFile(into.toStdU16String());
    const std::string strings = package->Read(static_cast<size_t>(package->Find("xl/sharedStrings.xml")));
    EXPECT_EQ(strings.find("secret"), std::string::npos) << strings;
    EXPECT_EQ(strings.find("only here"), std::string::npos) << strings;
    EXPECT_NE(strings.find("label"), std::string::npos) << strings;
    const std::string workbook = package->Read(static_cast<size_t>(package->Find("xl/workbook.xml")));
    EXPECT_NE(workbook.find("fullCalcOnLoad=\"1\""), std::string::npos) << workbook;

    // LibreOffice reads the new sheet, computing the workbook as it loads
    // and as it opens it by default.
    for (const bool recalculate : {true, false}) {
      SCOPED_TRACE(recalculate ? "computing as it loads" : "as LibreOffice opens it");
      const QString computed =
          dir.filePath(QString(texts ? "texts" : "numbers") + (recalculate ? "-computed" : "-opened"));
      ASSERT_TRUE(SofficeConvert({into},
                                 "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1",
                                 computed, recalculate));
      const QString base = computed + "/" + QFileInfo(into).completeBaseName();
      const auto rows = ParseCsv(QString::fromUtf8(FileBytes(base + "-Calc.csv")));
      ASSERT_EQ(rows.size(), 2u) << base.toStdString();
      EXPECT_EQ(rows[0], (QStringList{"label", "15"}));
      EXPECT_EQ(rows[1].value(1), texts ? "new" : "0");  // an empty cell read is 0
      EXPECT_EQ(ParseCsv(QString::fromUtf8(FileBytes(base + "-On.csv"))).front(), (QStringList{"16", "32"}));
      EXPECT_EQ(ParseCsv(QString::fromUtf8(FileBytes(base + "-Own.csv"))).at(1).value(0), "8");
      // A formula reading the sheet through a defined name, and one past
      // the first megabyte of its sheet.
      EXPECT_EQ(ParseCsv(QString::fromUtf8(FileBytes(base + "-Named.csv"))).front().value(0), "30");
      EXPECT_EQ(ParseCsv(QString::fromUtf8(FileBytes(base + "-Far.csv"))).back().value(1), "20");
    }
    // The sheet that reads none of the others keeps the results it stored.
    const auto own = ProbeAll(into, true);
    EXPECT_EQ(own.at("3:A2.value"), "8");
    EXPECT_EQ(own.count("1:B1.value") ? own.at("1:B1.value") : "", "");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
