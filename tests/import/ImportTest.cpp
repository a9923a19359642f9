// Spreadsheet import: workbooks written by other programs (openpyxl,
// LibreOffice) and by hand, read into a grid; damaged and oversized files
// raise and leave the grid as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

const char* const Python = "/usr/bin/python3";
const QString Script = QStringLiteral(KELBOX_TEST_DATA "/import/workbooks.py");

String Path(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdU16String(); }

// Runs a program to its end; the empty string when it succeeded, else what
// went wrong.
std::string RunProgram(const QString& program, const QStringList& args, int seconds = 60) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(10000)) return "cannot start " + program.toStdString();
  if (!p.waitForFinished(seconds * 1000)) {
    p.kill();
    p.waitForFinished();
    return program.toStdString() + " did not finish";
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return program.toStdString() + " failed: " + p.readAllStandardError().toStdString();
  return {};
}

bool HasOpenpyxl() { return RunProgram(Python, {"-c", "import openpyxl"}).empty(); }

std::string Workbook(const QStringList& args) {
  QStringList all{Script};
  all += args;
  return RunProgram(Python, all);
}

std::vector<uint8_t> Image(TCustomKelGrid& g) {
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// A small sheet of our own, so that a failed import shows whether anything
// changed.
void Known(TKelGrid& g) {
  g.SetRows(3);
  g.SetCols(3);
  g.Cells(1, 1)->SetText(u"kept");
  g.SetColWidth(2, 77);
}

String Text(TKelGrid& g, Integer r, Integer c) { return g.Cells(r, c)->GetText(); }

TEST(Import, OpenpyxlWorkbookGivesValuesFormatsFontsFillsBordersMergesAndSizes) {
  if (!HasOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const String file = Path(dir, "styled.xlsx");
  ASSERT_EQ(Workbook({"styled", QString::fromStdU16String(file)}), "");
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, file);
  EXPECT_EQ(report.Rows, 7);
  EXPECT_EQ(report.Cols, 4);
  ASSERT_EQ(g.GetRows(), 7);
  ASSERT_EQ(g.GetCols(), 4);

  // Values: texts, numbers, a formula kept as the grid's own and computed.
  EXPECT_EQ(Text(g, 0, 0), u"Item");
  EXPECT_EQ(Text(g, 1, 1), u"3");
  EXPECT_EQ(Text(g, 1, 3), u"=B2*C2");
  EXPECT_EQ(g.CellDisplayText(1, 3), u"3703.5");
  EXPECT_FALSE(g.FormulaHasError(1, 3));

  // Number formats become value types that show the same.
  struct Shown {
    Integer Row, Col;
    const char16_t* Display;
  };
  for (const Shown& s :
       {Shown{1, 2, u"1,234.50"}, Shown{2, 1, u"12.5%"}, Shown{3, 1, u"2024-03-01"}, Shown{3, 2, u"2.500"}})
    EXPECT_EQ(g.CellDisplayText(s.Row, s.Col), s.Display) << s.Row << "," << s.Col;
  EXPECT_EQ(Text(g, 1, 2), u"1234.5");  // the value itself is kept

  // Font of A1, fill of B1, borders of C1, alignment of D1.
  TFont* font = g.Cells(0, 0)->FontIfAny();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetName(), u"DejaVu Sans");
  EXPECT_EQ(font->GetSize(), 14);
  EXPECT_EQ(font->GetColor(), TColor(0x0000FF));
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline}) EXPECT_TRUE(font->GetStyle().Contains(s));
  EXPECT_EQ(g.Cells(0, 1)->GetBackColor(), TColor(0x00FF00));
  TCellInfo* c1 = g.Cells(0, 2);
  EXPECT_TRUE(c1->GetLeftFrame() && c1->GetTopFrame() && c1->GetRightFrame() && c1->GetBottomFrame());
  EXPECT_EQ(c1->GetLeftFrameColor(), TColor(0xFF0000));
  EXPECT_EQ(c1->GetLeftFrameWidth(), 1);
  EXPECT_EQ(c1->GetTopFrameWidth(), 2);
  EXPECT_EQ(c1->GetRightFrameStyle(), psDash);
  EXPECT_EQ(c1->GetBottomFrameWidth(), 3);
  EXPECT_FALSE(g.Cells(0, 3)->GetTopFrame());
  EXPECT_EQ(g.Cells(0, 3)->GetAlignment(), taCenter);
  EXPECT_EQ(g.Cells(0, 3)->GetVerAlignment(), vtaTop);

  // The merged area A6:C7 is one cell of two rows and three columns.
  EXPECT_EQ(Text(g, 5, 0), u"Merged");
  EXPECT_EQ(g.Cells(5, 0)->GetRows(), 2);
  EXPECT_EQ(g.Cells(5, 0)->GetCols(), 3);

  // Sizes: a row of 30 points is 40 pixels; a column of 20 characters of
  // seven pixels is 140.
  EXPECT_EQ(g.GetRowHeight(1), 40);
  EXPECT_EQ(g.GetColWidth(0), 140);
  EXPECT_EQ(g.GetColWidth(1), 64);  // the sheet's default: 8 digits, padding, in steps of 8
}

TEST(Import, SheetAreaAndTheCellEventChooseWhatIsRead) {
  if (!HasOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const String file = Path(dir, "styled.xlsx");
  ASSERT_EQ(Workbook({"styled", QString::fromStdU16String(file)}), "");

  // From sheet row 2 (0-based 1) to the last: the formula's references
  // move with the rows, and row 2's height goes to grid row 0.
  TKelGrid g;
  ASSERT_TRUE(g.ImportFromExcel(file, 1, 0, -1, -1, 0));
  EXPECT_EQ(g.GetRows(), 6);
  EXPECT_EQ(Text(g, 0, 3), u"=B1*C1");
  EXPECT_EQ(g.CellDisplayText(0, 3), u"3703.5");
  EXPECT_EQ(g.GetRowHeight(0), 40);

  // A formula whose references leave the area keeps its value instead.
  ASSERT_TRUE(g.ImportFromExcel(file, 1, 2, -1, -1, 0));
  EXPECT_EQ(Text(g, 0, 1), u"");  // openpyxl stores no results

  // The second sheet.
  ASSERT_TRUE(g.ImportFromExcel(file, 0, 0, -1, -1, 1));
  EXPECT_EQ(g.GetRows(), 2);
  EXPECT_EQ(Text(g, 1, 1), u"second sheet");
  // A sheet the workbook lacks fails and changes nothing.
  EXPECT_FALSE(g.ImportFromExcel(file, 0, 0, -1, -1, 5));
  EXPECT_EQ(Text(g, 1, 1), u"second sheet");

  // The event sees sheet positions and the formula; Handled keeps its text
  // and the format is still read.
  std::vector<std::u16string> seen;
  g.SetOnImportCell([&](TObject*, Integer Row, Integer Col, WideString& Value, Boolean& Handled) {
    if (Row == 1 && Col == 3) seen.push_back(Value);
    if (Row == 0 && Col == 1) {
      Value = u"Quantity";
      Handled = true;
    }
  });
  int last = -1, count = -1;
  g.SetOnImportExportProgress([&](TObject*, Integer Count, Integer Pos) {
    EXPECT_GE(Pos, last);
    last = Pos;
    count = Count;
  });
  ASSERT_TRUE(g.ImportFromExcel(file));
  EXPECT_EQ(seen, std::vector<std::u16string>{u"=B2*C2"});
  EXPECT_EQ(Text(g, 0, 1), u"Quantity");
  EXPECT_EQ(g.Cells(0, 1)->GetBackColor(), TColor(0x00FF00));
  EXPECT_EQ(count, 7 + 4 + 7 * 4);
  EXPECT_EQ(last, count);
}

// An area starting right of or below the sheet's corner: formula
// references move with the columns as with the rows, and a merged block
// the area cuts is clipped to it rather than covering cells past it.
TEST(Import, AnAreaInsideTheSheetMovesFormulasAndClipsMergedBlocks) {
  if (!HasOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const String file = Path(dir, "styled.xlsx");
  ASSERT_EQ(Workbook({"styled", QString::fromStdU16String(file)}), "");
  TKelGrid g;
  // From column B: D2's =B2*C2 lands in C2 and reads A2 and B2.
  ASSERT_TRUE(g.ImportFromExcel(file, 0, 1, -1, -1, 0));
  EXPECT_EQ(Text(g, 1, 2), u"=A2*B2");
  EXPECT_EQ(g.CellDisplayText(1, 2), u"3703.5");
  // The merged A6:C7 without its first column.
  EXPECT_EQ(g.Cells(5, 0)->GetRows(), 2);
  EXPECT_EQ(g.Cells(5, 0)->GetCols(), 2);
  // From sheet row 7, the block's second row: one row of three columns.
  ASSERT_TRUE(g.ImportFromExcel(file, 6, 0, -1, -1, 0));
  EXPECT_EQ(g.GetRows(), 1);
  EXPECT_EQ(g.Cells(0, 0)->GetRows(), 1);
  EXPECT_EQ(g.Cells(0, 0)->GetCols(), 3);
}

// A flat OpenDocument sheet that LibreOffice turns into the workbooks the
// tests read: numbers, a formula the grid has, one it has not, a merge.
const char* const FlatSheet = R"FODS(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="Data">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="5"><text:p>5</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell table:formula="of:=SUM([.B1:.C1])" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell>
 <table:table-cell table:formula="of:=AVERAGE([.B1:.C1])" office:value-type="float" office:value="3.5"><text:p>3.5</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell table:number-columns-spanned="2" table:number-rows-spanned="1" office:value-type="string"><text:p>Wide</text:p></table:table-cell>
 <table:covered-table-cell/>
</table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
)FODS";

class LibreOfficeImport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    const QString soffice = QStringLiteral("/usr/bin/soffice");
    if (!QFileInfo::exists(soffice)) {
      Missing = "LibreOffice (soffice) is missing";
      return;
    }
    QFile f(Dir->filePath("data.fods"));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(FlatSheet);
    f.close();
    const QString profile = "-env:UserInstallation=file://" + Dir->filePath("profile");
    // One run per target format: LibreOffice writes one kind per call.
    for (const char* kind : {"xlsx", "ods"}) {
      const std::string err = RunProgram(soffice,
                                         {"--headless", "--norestore", profile, "--convert-to", kind, "--outdir",
                                          Dir->path(), Dir->filePath("data.fods")},
                                         180);
      if (!err.empty()) Failure = err;
    }
  }
  static void TearDownTestSuite() {
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    if (!Missing.empty()) GTEST_SKIP() << Missing;
    ASSERT_EQ(Failure, "");
  }
  static inline QTemporaryDir* Dir = nullptr;
  static inline std::string Missing, Failure;
};

TEST_F(LibreOfficeImport, XlsxGivesValuesFormulasStoredResultsAndMerges) {
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, Dir->filePath("data.xlsx").toStdU16String());
  ASSERT_EQ(g.GetRows(), 3);
  ASSERT_EQ(g.GetCols(), 3);
  EXPECT_EQ(Text(g, 0, 0), u"Name");
  EXPECT_EQ(Text(g, 0, 2), u"5");
  EXPECT_EQ(Text(g, 1, 0), u"=SUM(B1:C1)");
  EXPECT_EQ(g.CellDisplayText(1, 0), u"7");
  // AVERAGE is the grid's AVG, which gives what the file stored.
  EXPECT_EQ(Text(g, 1, 1), u"=AVG(B1:C1)");
  EXPECT_EQ(g.CellDisplayText(1, 1), u"3.5");
  EXPECT_TRUE(report.Notes.empty());
  EXPECT_EQ(Text(g, 2, 0), u"Wide");
  EXPECT_EQ(g.Cells(2, 0)->GetCols(), 2);
}

TEST_F(LibreOfficeImport, OdsGivesValuesFormulasStoredResultsAndMerges) {
  TKelGrid g;
  ImportWorkbook(g, Dir->filePath("data.ods").toStdU16String());
  EXPECT_EQ(Text(g, 0, 0), u"Name");
  EXPECT_EQ(Text(g, 0, 1), u"2");
  EXPECT_EQ(Text(g, 1, 0), u"=SUM(B1:C1)");
  EXPECT_EQ(g.CellDisplayText(1, 0), u"7");
  EXPECT_EQ(Text(g, 1, 1), u"=AVG(B1:C1)");
  EXPECT_EQ(Text(g, 2, 0), u"Wide");
  EXPECT_EQ(g.Cells(2, 0)->GetCols(), 2);
}

TEST(Import, CsvIsReadAndCappedAtTheGridsColumns) {
  QTemporaryDir dir;
  const String file = Path(dir, "wide.csv");
  std::string csv = "name,\"a, quoted\",3.5\n";
  for (int c = 0; c < 150; ++c) csv += (c ? "," : "") + std::to_string(c);
  csv += "\n";
  QFile f(QString::fromStdU16String(file));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(csv.data(), static_cast<qint64>(csv.size()));
  f.close();
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, file);
  EXPECT_EQ(g.GetRows(), 2);
  EXPECT_EQ(g.GetCols(), 100);
  EXPECT_EQ(Text(g, 0, 1), u"a, quoted");
  EXPECT_EQ(Text(g, 0, 2), u"3.5");
  EXPECT_EQ(Text(g, 1, 99), u"99");
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find(u"columns"), String::npos);
}

TEST(Import, DamagedAndOversizedFilesRaiseAndLeaveTheGridAsItWas) {
  QTemporaryDir dir;
  const QString good = dir.filePath("good.xlsx");
  ASSERT_EQ(Workbook({"minimal", good, "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"}), "");
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray whole = in.readAll();

  struct Case {
    const char* Name;
    std::string Bytes;
    const char16_t* Says;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated zip", whole.left(whole.size() / 2).toStdString(), u"damaged"});
  cases.push_back({"not a workbook", std::string("hello, this is no workbook"), u"no workbook"});
  auto sheet = [&](const char* name, const char* xml) {
    const QString path = dir.filePath(name);
    EXPECT_EQ(Workbook({"minimal", path, xml}), "");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
  };
  cases.push_back(
      {"wrong XML", sheet("xml.xlsx", "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></sheetData>"), u"damaged"});
  cases.push_back({"cell beyond the sheet",
                   sheet("far.xlsx", "<sheetData><row r=\"2000000\"><c r=\"A2000000\"><v>1</v></c></row></sheetData>"),
                   u"damaged"});
  const QString bomb = dir.filePath("bomb.xlsx");
  EXPECT_EQ(Workbook({"bomb", bomb}), "");
  QFile b(bomb);
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  cases.push_back({"parts too large", b.readAll().toStdString(), u"too large"});

  for (const Case& c : cases) {
    TKelGrid g;
    Known(g);
    const std::vector<uint8_t> before = Image(g);
    try {
      ImportWorkbookBytes(g, c.Bytes, wfDetect);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EImportError& e) {
      EXPECT_NE(e.Message().find(c.Says), String::npos) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(Image(g), before) << c.Name;
  }

  // The grid's own call answers False and keeps the grid too.
  QFile cut(dir.filePath("cut.xlsx"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write(whole.left(whole.size() - 30));
  cut.close();
  TKelGrid g;
  Known(g);
  const std::vector<uint8_t> before = Image(g);
  EXPECT_FALSE(g.ImportFromExcel(dir.filePath("cut.xlsx").toStdU16String()));
  EXPECT_FALSE(g.ImportFromExcel(dir.filePath("absent.xlsx").toStdU16String()));
  EXPECT_EQ(Image(g), before);
}

TEST(Import, FarCellsAndHugeDimensionsAllocateOnlyWhatIsRead) {
  QTemporaryDir dir;
  // A dimension that claims the whole sheet: only the cells there count.
  const QString claim = dir.filePath("claim.xlsx");
  ASSERT_EQ(Workbook({"minimal", claim,
                      "<dimension ref=\"A1:XFD1048576\"/><sheetData><row r=\"2\"><c r=\"B2\"><v>4</v></c></row>"
                      "</sheetData>"}),
            "");
  TKelGrid g;
  ImportWorkbook(g, claim.toStdU16String());
  EXPECT_EQ(g.GetRows(), 2);
  EXPECT_EQ(g.GetCols(), 2);

  // A cell in the last row and the hundredth column: the area is cut to
  // what an import reads, with a note.
  const QString far = dir.filePath("far.xlsx");
  ASSERT_EQ(Workbook({"minimal", far,
                      "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                      "<row r=\"1048576\"><c r=\"CV1048576\"><v>2</v></c></row></sheetData>"}),
            "");
  const TImportReport report = ImportWorkbook(g, far.toStdU16String());
  EXPECT_EQ(g.GetCols(), 100);
  EXPECT_EQ(int64_t{g.GetRows()} * g.GetCols(), int64_t{MaxImportCells} / 100 * 100);
  EXPECT_EQ(Text(g, 0, 0), u"1");
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find(u"rows"), String::npos);
}

TEST(Import, FormulasAreKeptOnlyWhereTheGridReadsThemAlike) {
  using gridimport::TranslateFormula;
  struct Case {
    const char* In;
    int RelRows, RelCols, FirstRow, FirstCol;
    const char* Out;  // "" when the stored result is kept
  };
  const Case cases[] = {
      {"SUM(A1:B2)*2", 0, 0, 0, 0, "=SUM(A1:B2)*2"},
      {"$A$1+B3", 0, 0, 0, 0, "=$A$1+B3"},
      {"B3+C4", 0, 0, 1, 1, "=A2+B3"},      // the area starts at B2
      {"A1+1", 0, 0, 1, 0, ""},             // A1 lies above the area
      {"A1*$B$1", 2, 1, 0, 0, "=B3*$B$1"},  // a follower of a shared formula
      {"1.5E+3+LEN(\"ab\")", 0, 0, 0, 0, "=1.5E3+LEN(\"ab\")"},
      {"50%*A1", 0, 0, 0, 0, "=50%*A1"},
      // A leading minus binds before any operator on the sheet.
      {"-A1^2", 0, 0, 0, 0, "=(-A1)^2"},
      {"-SUM(A1:A2)^2+1", 0, 0, 0, 0, "=(-SUM(A1:A2))^2+1"},
      {"2*-A1", 0, 0, 0, 0, "=2*(-A1)"},
      {"2^-(A1)", 0, 0, 0, 0, "=2^(-(A1))"},
      {"-A1*2-+3", 0, 0, 0, 0, "=-A1*2-(+3)"},
      {"Sheet2!A1", 0, 0, 0, 0, ""},
      {"A1>2", 0, 0, 0, 0, ""},
      // The export's functions in the grid's spelling and form; a range
      // of a function that counts blanks otherwise is checked on the cells.
      {"AVERAGE(A1:A3)", 0, 0, 0, 0, "=AVG(A1:A3)"},
      {"MIN(A1:A3)", 0, 0, 0, 0, "=MIN(A1:A3)"},
      {"MIN(A1,A2)", 0, 0, 0, 0, "=MIN(A1,A2)"},
      {"ROUND(A1,0)", 0, 0, 0, 0, "=ROUND(A1)"},
      {"ROUND(A1,2)", 0, 0, 0, 0, ""},
      {"MOD(A1,3)+INT(A2)-TRUNC(A3)", 0, 0, 0, 0, "=MOD(A1,3)+FLOOR(A2)-TRUNC(A3)"},
      {"-INT(-A1)", 0, 0, 0, 0, "=-FLOOR(-A1)"},
      {"ATAN2(1,A1*2)", 0, 0, 0, 0, "=ATAN2(A1*2,1)"},
      {"PI()*2", 0, 0, 0, 0, "=PI*2"},
      {"ABS(A1:A2)", 0, 0, 0, 0, ""},
      {"SUM(A1:A3*2)", 0, 0, 0, 0, ""},
      {"A1:A3", 0, 0, 0, 0, ""},
      {"LEFT(A1)", 0, 0, 0, 0, ""},
      {"TaxRate*2", 0, 0, 0, 0, ""},
      {"A:A", 0, 0, 0, 0, ""},
      {"\"say \"\"hi\"\"\"", 0, 0, 0, 0, ""},
      {"SUM(A1", 0, 0, 0, 0, ""},
      {"_xlfn.CONCAT(A1,A2)", 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateFormula(c.In, c.RelRows, c.RelCols, c.FirstRow, c.FirstCol, 10, 10), c.Out) << c.In;
}

TEST(Import, NumberFormatsMapToWhatTheGridShows) {
  using namespace gridimport;
  struct Case {
    const char* Code;
    TNumberKind Kind;
    int Decimals;
    bool Thousands;
    bool Elapsed = false;
  };
  const Case cases[] = {
      {"General", nkGeneral, 0, false},
      {"0", nkFixed, 0, false},
      {"#,##0.00_ ", nkFixed, 2, true},
      {"[$$-409]#,##0.00;[Red]-#,##0.00", nkFixed, 2, true},
      {"0.0%", nkPercent, 1, false},
      {"yyyy-mm-dd", nkDate, 0, false},
      {"h:mm:ss", nkTime, 0, false},
      {"m/d/yy h:mm", nkDateTime, 0, false},
      {"[h]:mm", nkTime, 0, false, true},
      {"[hh]:mm:ss", nkTime, 0, false, true},
      {"@", nkText, 0, false},
      {"0.00E+00", nkGeneral, 0, false},
      {"\"Total: \"0.0", nkFixed, 1, false},
      {"\"TRUE\";\"TRUE\";\"FALSE\"", nkTruth, 0, false},
      {"\"true\";\"true\";\"false\"", nkTruth, 0, false},
      {"\"TRUE\";\"FALSE\"", nkGeneral, 0, false},
  };
  for (const Case& c : cases) {
    const TNumberLook l = ClassifyNumberFormat(c.Code);
    EXPECT_EQ(l.Kind, c.Kind) << c.Code;
    EXPECT_EQ(l.Decimals, c.Decimals) << c.Code;
    EXPECT_EQ(l.Thousands, c.Thousands) << c.Code;
    EXPECT_EQ(l.Elapsed, c.Elapsed) << c.Code;
  }
}
}  // namespace KELBOX_UNITY_ID
}  // namespace
