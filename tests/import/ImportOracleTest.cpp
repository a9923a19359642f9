// Workbooks made by LibreOffice (.xlsx, .ods, .csv from one document) and
// by hand, imported and compared with what openpyxl reads of them; a grid
// exported and imported back; and hostile packages that must be refused or
// cost no more than the cells they hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

const QString Workbooks = QStringLiteral(KELBOX_TEST_DATA "/import/workbooks.py");

// Runs python3 with Args; its output, or Ok false.
QByteArray Python(const QStringList& Args, bool& Ok, int Seconds = 120) {
  QProcess p;
  p.start("/usr/bin/python3", Args);
  Ok = p.waitForFinished(Seconds * 1000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!Ok) ADD_FAILURE() << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

bool HaveOpenpyxl() {
  QProcess p;
  p.start("/usr/bin/python3", {"-c", "import openpyxl"});
  return p.waitForFinished(30000) && p.exitCode() == 0;
}

// openpyxl's reading of the first sheet of File (workbooks.py facts).
std::map<std::string, std::string> Facts(const QString& File) {
  bool ok = false;
  const QByteArray out = Python({Workbooks, "facts", File}, ok);
  std::map<std::string, std::string> facts;
  for (const QByteArray& line : out.split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab < 0) continue;
    QString value = QString::fromUtf8(line.mid(tab + 1));
    value.replace("\\n", "\n");
    facts[line.left(tab).toStdString()] = value.toStdString();
  }
  return facts;
}

std::string Utf8(const String& S) { return StringToUtf8(S); }

// A1 as 0-based row and column.
void Cell(const std::string& Ref, Integer& Row, Integer& Col) {
  Col = Ref[0] - 'A';
  Row = std::stoi(Ref.substr(1)) - 1;
}

bool AsNumber(const std::string& Text, double& Value) {
  try {
    size_t used = 0;
    Value = std::stod(Text, &used);
    return used == Text.size();
  } catch (const std::exception&) {
    return false;
  }
}

// The value a grid cell holds: a check box's state, a formula's result,
// else its text.
std::string GridValue(TKelGrid& G, Integer Row, Integer Col) {
  TCellInfo* cell = G.Cells(Row, Col);
  if (cell->GetCellType() == ctCheckBox) return cell->GetChecked() ? "TRUE" : "FALSE";
  const String text = cell->GetText();
  return Utf8(text.size() > 1 && text[0] == u'=' ? G.CellDisplayText(Row, Col) : text);
}

// Compares the cells, formats and sizes of G with openpyxl's facts of the
// workbook G was imported from (or of a workbook of the same document).
void ExpectLikeFacts(TKelGrid& G, const std::map<std::string, std::string>& F, const char* What, int HeightSlack = 0) {
  const auto fact = [&](const std::string& Key) {
    const auto it = F.find(Key);
    return it == F.end() ? std::string() : it->second;
  };
  int cells = 0;
  for (const auto& [key, value] : F) {
    if (!key.ends_with(".cached")) continue;
    const std::string ref = key.substr(0, key.size() - 7);
    Integer r = 0, c = 0;
    Cell(ref, r, c);
    SCOPED_TRACE(std::string(What) + " " + ref);
    ASSERT_LT(r, G.GetRows());
    ASSERT_LT(c, G.GetCols());
    ++cells;
    const std::string type = fact(ref + ".type");
    const std::string got = GridValue(G, r, c);
    double expected = 0, actual = 0;
    const bool number = (type == "n" || type == "f") && AsNumber(value, expected);
    if (number) {
      ASSERT_TRUE(AsNumber(got, actual)) << got;
      EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-15);
    } else if (value == "True" || value == "False") {
      // A truth value is the grid's check box, unless a formula computes it.
      EXPECT_EQ(got, value == "True" ? "TRUE" : "FALSE");
      if (type == "b") {
        EXPECT_EQ(G.Cells(r, c)->GetCellType(), ctCheckBox);
      }
    } else {
      EXPECT_EQ(got, value);
    }
    TCellInfo* cell = G.Cells(r, c);
    // Numbers, dates and times stand right unless their format says
    // otherwise; texts left.
    if (fact(ref + ".halign") == "general" && type != "b") {
      EXPECT_EQ(cell->GetAlignment(), number || type == "d" ? taRightJustify : taLeftJustify);
    }
    if (fact(ref + ".format").find('%') != std::string::npos) {
      EXPECT_EQ(G.CellDisplayText(r, c), u"12.5%");
    }
    if (fact(ref + ".format") == "#,##0.00") {
      EXPECT_EQ(G.CellDisplayText(r, c), u"1,234,567.89");
    }
    EXPECT_EQ(cell->GetWordWrap(), fact(ref + ".wrap") == "True");
    EXPECT_EQ(cell->GetShrinkToFit(), fact(ref + ".shrink") == "True");
    const TFont* font = cell->FontIfAny();
    EXPECT_EQ(font && font->GetStyle().Contains(fsStrikeOut), fact(ref + ".strike") == "True");
    if (fact(ref + ".fill") == "FFFF00") {
      EXPECT_EQ(cell->GetBackColor(), TColor(0x00FFFF));
    }
    if (fact(ref + ".border") == "thin|thin|thin|thin") {
      // Boxed between two filled cells: its four sides stay framed.
      EXPECT_TRUE(cell->GetLeftFrame() && cell->GetTopFrame() && cell->GetRightFrame() && cell->GetBottomFrame());
      EXPECT_TRUE(cell->GetLeftLine() && cell->GetRightLine());
      EXPECT_EQ(cell->GetLeftFrameColor(), TColor(0x0000FF));
      EXPECT_EQ(cell->GetRightFrameWidth(), 1);
    }
    EXPECT_EQ(Utf8(cell->GetHint()), fact(ref + ".comment"));
  }
  EXPECT_GE(cells, 20) << What;
  // Merged areas.
  for (const std::string& area : {fact("merges")}) {
    ASSERT_EQ(area, "B5:C6");
    EXPECT_EQ(G.Cells(4, 1)->GetRows(), 2);
    EXPECT_EQ(G.Cells(4, 1)->GetCols(), 2);
  }
  // Row heights in points are pixels at 96 per inch (within HeightSlack
  // pixels for a grid that went out in whole points in between).
  for (int row = 1; row <= G.GetRows(); ++row) {
    if (const std::string h = fact("row." + std::to_string(row) + ".height"); !h.empty()) {
      EXPECT_NEAR(G.GetRowHeight(row - 1), std::lround(std::stod(h) * 96 / 72), HeightSlack) << What << " row " << row;
    }
  }
}

// The kind of value a number format shows.
std::string FormatKind(const std::string& Format) {
  if (Format == "@") return "text";
  if (Format.find('%') != std::string::npos) return "percent";
  if (Format.find("yy") != std::string::npos) return "date";
  if (Format.find("ss") != std::string::npos) return "time";
  return "number";
}

// openpyxl's facts of an exported workbook against those of the workbook
// it came from: values, types, the kind of their formats, the look the
// grid keeps, merged areas, and row heights within half a point and half a
// pixel (the grid's sizes are whole pixels, and go out in whole points). The grid keeps a formula only in its own
// syntax: other formulas go out as the values they show. (Column widths
// count digits of each workbook's own default font; the grids compare them
// in pixels.)
void ExpectSameFacts(const std::map<std::string, std::string>& Got, const std::map<std::string, std::string>& Want,
                     const char* What) {
  const auto fact = [](const std::map<std::string, std::string>& F, const std::string& Key) {
    const auto it = F.find(Key);
    return it == F.end() ? std::string("(missing)") : it->second;
  };
  const auto sameValue = [](std::string A, std::string B) {
    double a = 0, b = 0;
    if (AsNumber(A, a) && AsNumber(B, b)) return std::fabs(a - b) <= std::fabs(b) * 5e-15;
    for (std::string* s : {&A, &B})
      if (*s == "True" || *s == "False") *s = *s == "True" ? "TRUE" : "FALSE";
    return A == B;
  };
  for (const auto& [key, want] : Want) {
    SCOPED_TRACE(std::string(What) + " " + key);
    const std::string got = fact(Got, key);
    double a = 0, b = 0;
    if (key.starts_with("row.")) {
      ASSERT_TRUE(AsNumber(want, b) && AsNumber(got, a)) << got;
      EXPECT_NEAR(a, b, 0.875) << want;
    } else if (key == "merges") {
      EXPECT_EQ(got, want);
    } else if (key.ends_with(".type")) {
      const std::string ref = key.substr(0, key.size() - 5);
      EXPECT_TRUE(sameValue(fact(Got, ref + ".cached"), fact(Want, ref + ".cached")))
          << fact(Got, ref + ".cached") << " / " << fact(Want, ref + ".cached");
      if (want == "f") continue;
      EXPECT_EQ(got, want);
      EXPECT_TRUE(sameValue(fact(Got, ref + ".value"), fact(Want, ref + ".value")))
          << fact(Got, ref + ".value") << " / " << fact(Want, ref + ".value");
      if (want != "s") {
        EXPECT_EQ(FormatKind(fact(Got, ref + ".format")), FormatKind(fact(Want, ref + ".format")));
      }
    } else if (key.ends_with(".strike") || key.ends_with(".wrap") || key.ends_with(".shrink") ||
               key.ends_with(".fill") || key.ends_with(".comment")) {
      EXPECT_EQ(got, want);
    }
  }
}

// Two grids alike cell by cell: texts, the values they show, kinds, look
// and sizes (a row height within a pixel: it went out in whole points).
void ExpectSameGrid(TKelGrid& Got, TKelGrid& Want, const char* What) {
  SCOPED_TRACE(What);
  ASSERT_EQ(Got.GetRows(), Want.GetRows());
  ASSERT_EQ(Got.GetCols(), Want.GetCols());
  for (Integer c = 0; c < Want.GetCols(); ++c) EXPECT_EQ(Got.GetColWidth(c), Want.GetColWidth(c)) << "column " << c;
  for (Integer r = 0; r < Want.GetRows(); ++r) EXPECT_NEAR(Got.GetRowHeight(r), Want.GetRowHeight(r), 1) << "row " << r;
  for (Integer r = 0; r < Want.GetRows(); ++r)
    for (Integer c = 0; c < Want.GetCols(); ++c) {
      TCellInfo* a = Got.Cells(r, c);
      TCellInfo* b = Want.Cells(r, c);
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      EXPECT_EQ(Utf8(a->GetText()), Utf8(b->GetText()));
      // A number may show more decimals, never another value.
      const std::string shown = Utf8(Got.CellDisplayText(r, c)), want = Utf8(Want.CellDisplayText(r, c));
      double x = 0, y = 0;
      if (AsNumber(shown, x) && AsNumber(want, y)) EXPECT_EQ(x, y) << shown << " / " << want;
      else EXPECT_EQ(shown, want);
      EXPECT_EQ(a->GetCellType(), b->GetCellType());
      EXPECT_EQ(a->GetChecked(), b->GetChecked());
      EXPECT_EQ(a->GetAlignment(), b->GetAlignment());
      EXPECT_EQ(a->GetWordWrap(), b->GetWordWrap());
      EXPECT_EQ(a->GetShrinkToFit(), b->GetShrinkToFit());
      EXPECT_EQ(a->GetBackColor(), b->GetBackColor());
      EXPECT_EQ(Utf8(a->GetHint()), Utf8(b->GetHint()));
      EXPECT_EQ(a->GetRows(), b->GetRows());
      EXPECT_EQ(a->GetCols(), b->GetCols());
      const TFont* fa = a->FontIfAny();
      const TFont* fb = b->FontIfAny();
      EXPECT_EQ(fa && fa->GetStyle().Contains(fsStrikeOut), fb && fb->GetStyle().Contains(fsStrikeOut));
      EXPECT_EQ(a->GetLeftFrame() && a->GetLeftLine(), b->GetLeftFrame() && b->GetLeftLine());
      EXPECT_EQ(a->GetRightFrame() && a->GetRightLine(), b->GetRightFrame() && b->GetRightLine());
      // A frame the cell above gives a stretch of a merged area's top is
      // its first cell's top too, and that goes out and comes back along
      // the whole side.
      const auto spreadOnTop = [&](Integer R, Integer C) {
        if (R >= Want.GetRows()) return false;
        TCellInfo* cell = Want.Cells(R, C);
        if (cell->GetNeedDraw() || cell->GetMergeRow() != R) return false;
        return Want.Cells(R, cell->GetMergeCol())->GetTopFrame();
      };
      EXPECT_EQ(a->GetTopFrame(), b->GetTopFrame() || spreadOnTop(r, c));
      EXPECT_EQ(a->GetBottomFrame(), b->GetBottomFrame() || spreadOnTop(r + 1, c));
    }
}

// One LibreOffice document of the cells a user exchanges, made into
// .xlsx, .ods and .csv by LibreOffice, and openpyxl's reading of the .xlsx.
class LibreOfficeTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = new QTemporaryDir;
    if (!QFileInfo::exists("/usr/bin/soffice")) {
      Missing = "LibreOffice (soffice) is missing";
      return;
    }
    if (!HaveOpenpyxl()) {
      Missing = "python3-openpyxl is missing";
      return;
    }
    QFile::copy(KELBOX_TEST_DATA "/import/table.fods", Dir->filePath("table.fods"));
    const QString profile = "-env:UserInstallation=file://" + Dir->filePath("profile");
    for (const char* kind : {"xlsx", "ods", "csv"}) {
      QProcess p;
      p.start("/usr/bin/soffice", {"--headless", "--norestore", profile, "--convert-to", kind, "--outdir", Dir->path(),
                                   Dir->filePath("table.fods")});
      if (!p.waitForFinished(180000) || !QFileInfo::exists(Dir->filePath(QString("table.") + kind)))
        Failure = std::string("LibreOffice made no .") + kind;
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
  static String File(const char* Kind) { return Dir->filePath(QString("table.") + Kind).toStdU16String(); }
  static inline QTemporaryDir* Dir = nullptr;
  static inline std::string Missing, Failure;
};

TEST_F(LibreOfficeTable, XlsxAndOdsGiveTheValuesTypesFormatsAndSizesOpenpyxlReads) {
  const auto facts = Facts(Dir->filePath("table.xlsx"));
  ASSERT_FALSE(facts.empty());
  TKelGrid xlsx, ods;
  ImportWorkbook(xlsx, File("xlsx"));
  ImportWorkbook(ods, File("ods"));
  ExpectLikeFacts(xlsx, facts, "xlsx");
  ExpectLikeFacts(ods, facts, "ods");
  // The .ods gives its widths in centimetres (3 cm is 113 pixels); the
  // .xlsx in digits of its default font, which comes within a few pixels.
  EXPECT_EQ(ods.GetColWidth(0), 113);
  for (Integer c = 0; c < 5; ++c) EXPECT_NEAR(xlsx.GetColWidth(c), ods.GetColWidth(c), 3) << c;
  // Texts that look like numbers stay texts; a number keeps the 15
  // significant digits a spreadsheet shows.
  EXPECT_EQ(xlsx.Cells(0, 3)->GetText(), u"007");
  EXPECT_EQ(ods.Cells(0, 4)->GetText(), u"1e5");
  EXPECT_EQ(xlsx.Cells(0, 1)->GetText(), u"0.142857142857143");
  EXPECT_EQ(ods.Cells(0, 1)->GetText(), u"0.142857142857143");
  // Spaces inside a paragraph.
  EXPECT_EQ(ods.Cells(4, 3)->GetText(), u"a  bc");
  // The frame of B4 lies over the merged B5:C6 below it on B4's stretch
  // alone.
  for (TKelGrid* g : {&xlsx, &ods}) {
    EXPECT_TRUE(g->Cells(3, 1)->GetBottomFrame());
    EXPECT_FALSE(g->Cells(3, 2)->GetBottomFrame());
  }

  // Each grid exported again: openpyxl reads what it read of LibreOffice's
  // workbook, and the import of the export gives the grid again.
  for (TKelGrid* g : {&xlsx, &ods}) {
    const char* what = g == &xlsx ? "xlsx again" : "ods as xlsx";
    const QString again = Dir->filePath(QString(what).replace(' ', '-') + ".xlsx");
    ASSERT_TRUE(g->ExportToExcel(again.toStdU16String())) << Utf8(g->GetExportError());
    ExpectSameFacts(Facts(again), facts, what);
    TKelGrid back;
    ImportWorkbook(back, again.toStdU16String());
    ExpectLikeFacts(back, facts, what, 1);
    ExpectSameGrid(back, *g, what);
  }
}

TEST_F(LibreOfficeTable, CsvReadsAlikeWithEveryKindOfLineEnd) {
  QFile f(QString::fromStdU16String(File("csv")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray lf = f.readAll();
  ASSERT_FALSE(lf.contains('\r'));
  TKelGrid reference;
  ImportWorkbookBytes(reference, lf.toStdString(), wfCsv);
  ASSERT_EQ(reference.GetRows(), 6);
  EXPECT_EQ(reference.Cells(2, 2)->GetText(), u"#N/A");
  EXPECT_EQ(reference.Cells(3, 4)->GetText(), u"first line\nsecond line");
  for (const char* end : {"\r\n", "\r"}) {
    // Line ends inside a quoted field stay as they are.
    QByteArray other = lf;
    QByteArray quotedBreak = "first line\nsecond line";
    other.replace(quotedBreak, "first line\x01second line");
    other.replace("\n", end);
    other.replace("first line\x01second line", quotedBreak);
    TKelGrid g;
    ImportWorkbookBytes(g, other.toStdString(), wfCsv);
    ASSERT_EQ(g.GetRows(), reference.GetRows()) << end;
    ASSERT_EQ(g.GetCols(), reference.GetCols()) << end;
    for (Integer r = 0; r < g.GetRows(); ++r)
      for (Integer c = 0; c < g.GetCols(); ++c)
        EXPECT_EQ(g.Cells(r, c)->GetText(), reference.Cells(r, c)->GetText()) << r << "," << c;
  }

  // Exported, the texts of the CSV are what openpyxl reads (a number as
  // that number), and their import is the same grid.
  const QString again = Dir->filePath("csv-as-xlsx.xlsx");
  ASSERT_TRUE(reference.ExportToExcel(again.toStdU16String())) << Utf8(reference.GetExportError());
  const auto facts = Facts(again);
  for (Integer r = 0; r < reference.GetRows(); ++r)
    for (Integer c = 0; c < reference.GetCols(); ++c) {
      const std::string text = Utf8(reference.Cells(r, c)->GetText());
      const std::string ref = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
      const auto it = facts.find(ref + ".value");
      const std::string got = it == facts.end() ? std::string() : it->second;
      double a = 0, b = 0;
      if (AsNumber(text, b) && AsNumber(got, a)) EXPECT_EQ(a, b) << ref;
      else EXPECT_EQ(got, text) << ref;
    }
  TKelGrid back;
  ImportWorkbook(back, again.toStdU16String());
  ExpectSameGrid(back, reference, "csv as xlsx");
}

// Cells of hand-made workbooks the spreadsheet library skips or reads
// otherwise, against openpyxl.
TEST(ImportOracle, DateSystemsSharedFormulasErrorsAndInlineTextsAreRead) {
  if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const char* const sheet =
      "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>45352</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
      "si=\"0\">C1*2</f><v>2</v></c><c r=\"C1\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\">line &amp; more</t></r></is></c>"
      "</row><row r=\"2\"><c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c><c r=\"C2\"><v>2</v></c>"
      "<c r=\"D2\" t=\"str\"><v>plain text</v></c><c r=\"E2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
      "<row r=\"3\"><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"C3\"><v>3</v></c></row></sheetData>";
  // Format 1 of the script's workbooks shows a date.
  for (const char* kind : {"minimal", "minimal1904"}) {
    const QString path = dir.filePath(QString(kind) + ".xlsx");
    bool ok = false;
    Python({Workbooks, kind, path, sheet}, ok);
    ASSERT_TRUE(ok);
    const auto facts = Facts(path);
    TKelGrid g;
    ImportWorkbook(g, path.toStdU16String());
    SCOPED_TRACE(kind);
    // The same serial number is a date 1,462 days later in the 1904 system.
    EXPECT_EQ(facts.at("epoch"), std::string(kind) == "minimal" ? "1899" : "1904");
    EXPECT_EQ(Utf8(g.Cells(0, 0)->GetText()), facts.at("A1.value"));
    // Every cell of the shared formula is a formula of its own.
    EXPECT_EQ(Utf8(g.Cells(0, 1)->GetText()), facts.at("B1.value"));
    EXPECT_EQ(Utf8(g.Cells(1, 1)->GetText()), facts.at("B2.value"));
    EXPECT_EQ(Utf8(g.Cells(2, 1)->GetText()), facts.at("B3.value"));
    EXPECT_EQ(g.CellDisplayText(2, 1), u"6");
    // Error values show themselves; inline texts and texts without a
    // formula are read.
    EXPECT_EQ(Utf8(g.Cells(0, 3)->GetText()), facts.at("D1.value"));
    EXPECT_EQ(Utf8(g.Cells(0, 4)->GetText()), facts.at("E1.value"));
    EXPECT_EQ(Utf8(g.Cells(1, 3)->GetText()), facts.at("D2.value"));
    // A formula whose stored result is an error value shows that error.
    EXPECT_EQ(g.Cells(1, 4)->GetText(), u"#DIV/0!");
  }
}

// A grid exported as a workbook and imported back keeps its hints, wrap,
// shrink-to-fit, borders beside fills, fonts, alignment and sizes, which
// openpyxl and LibreOffice read as the grid has them.
TEST(ImportOracle, AnExportedGridComesBackWithItsLookAndSizes) {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(5);
  g.SetCols(4);
  // Widths of any whole number of pixels; heights go out in whole points
  // (halves to even) and come back as the pixels of those points.
  for (Integer c = 0; c < 4; ++c) g.SetColWidth(c, 20 + 27 * c);
  for (Integer r = 0; r < 5; ++r) g.SetRowHeight(r, 18 + 5 * r);
  const int points[] = {14, 17, 21, 25, 28};
  const Integer heights[] = {19, 23, 28, 33, 37};
  g.Cells(0, 0)->SetText(u"hinted");
  g.Cells(0, 0)->SetHint(u"a hint\nof two lines");
  g.Cells(0, 1)->SetText(u"struck");
  g.Cells(0, 1)->GetFont()->SetStyle(TFontStyles{fsStrikeOut, fsBold});
  g.Cells(0, 2)->SetText(u"3.25");
  g.Cells(0, 2)->SetAlignment(taRightJustify);
  g.Cells(0, 3)->SetText(u"0.1428571428571");
  g.Cells(0, 3)->SetAlignment(taRightJustify);
  g.Cells(1, 0)->SetText(u"wrapped words");
  g.Cells(1, 0)->SetWordWrap(true);
  g.Cells(1, 1)->SetText(u"shrunk to fit");
  g.Cells(1, 1)->SetShrinkToFit(true);
  g.Cells(1, 2)->SetText(u"centred");
  g.Cells(1, 2)->SetAlignment(taCenter);
  g.Cells(2, 0)->SetText(u"filled");
  g.Cells(2, 0)->SetBackColor(clYellow);
  g.Cells(2, 2)->SetText(u"filled");
  g.Cells(2, 2)->SetBackColor(clYellow);
  // Numbers, a percentage, a date, a formula and text of two paragraphs.
  g.Cells(3, 0)->SetText(u"-3.25");
  g.Cells(3, 1)->SetValueType(vtPercent);
  g.Cells(3, 1)->SetText(u"0.125");
  g.Cells(3, 2)->SetCellType(ctDate);
  g.Cells(3, 2)->SetText(u"2024-03-01");
  g.Cells(3, 3)->SetText(u"first\nsecond");
  g.Cells(3, 3)->SetWordWrap(true);
  g.Cells(2, 3)->SetText(u"=A4*2");
  // A check box, a time of day, a date with its time and a duration.
  g.Cells(4, 0)->SetCellType(ctCheckBox);
  g.Cells(4, 0)->SetChecked(true);
  const char16_t* times[] = {u"13:45:30", u"2024-03-01 10:30:00", u"36:00:00"};
  for (Integer c = 1; c < 4; ++c) {
    g.Cells(4, c)->SetText(times[c - 1]);
    g.Cells(4, c)->SetAlignment(taRightJustify);
  }
  TCellInfo* boxed = g.Cells(2, 1);
  boxed->SetText(u"boxed");
  boxed->SetLeftFrame(true);
  boxed->SetTopFrame(true);
  boxed->SetRightFrame(true);
  boxed->SetBottomFrame(true);
  boxed->SetLeftFrameColor(clRed);
  boxed->SetRightFrameColor(clRed);
  boxed->SetTopFrameColor(clBlue);
  boxed->SetBottomFrameColor(clBlue);
  const String file = dir.filePath("round.xlsx").toStdU16String();
  ASSERT_TRUE(g.ExportToExcel(file)) << Utf8(g.GetExportError());
  if (HaveOpenpyxl()) {
    const auto facts = Facts(dir.filePath("round.xlsx"));
    for (Integer r = 0; r < 5; ++r)
      EXPECT_EQ(facts.at("row." + std::to_string(r + 1) + ".height"), std::to_string(points[r]));
    const std::pair<const char*, const char*> kinds[] = {{"A4.type", "n"},
                                                         {"B4.type", "n"},
                                                         {"C4.type", "d"},
                                                         {"D3.value", "=A4*2"},
                                                         {"D4.value", "first\nsecond"},
                                                         {"A5.value", "True"},
                                                         {"A5.type", "b"},
                                                         {"B5.value", "13:45:30"},
                                                         {"B5.type", "d"},
                                                         {"C5.value", "2024-03-01 10:30:00"},
                                                         {"C5.type", "d"},
                                                         {"D5.value", "1 day, 12:00:00"},
                                                         {"D5.type", "d"}};
    for (const auto& [key, value] : kinds) EXPECT_EQ(facts.at(key), value) << key;
    EXPECT_EQ(FormatKind(facts.at("B4.format")), "percent");
  }
  if (QFileInfo::exists("/usr/bin/soffice")) {
    // LibreOffice reads the same heights (in its own .ods, in centimetres).
    QProcess p;
    p.start("/usr/bin/soffice", {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.filePath("lo"),
                                 "--convert-to", "ods", "--outdir", dir.path(), dir.filePath("round.xlsx")});
    ASSERT_TRUE(p.waitForFinished(180000));
    TKelGrid lo;
    ImportWorkbook(lo, dir.filePath("round.ods").toStdU16String());
    // (LibreOffice keeps the whole points in centimetres, which may read
    // back a pixel short.)
    for (Integer r = 0; r < 5; ++r) EXPECT_NEAR(lo.GetRowHeight(r), heights[r], 1) << r;
    // And the same truth value and times.
    EXPECT_EQ(lo.Cells(4, 0)->GetCellType(), ctCheckBox);
    EXPECT_TRUE(lo.Cells(4, 0)->GetChecked());
    for (Integer c = 1; c < 4; ++c) EXPECT_EQ(lo.Cells(4, c)->GetText(), times[c - 1]) << c;
  }

  // The rest of the grid comes back as it went.
  for (Integer r = 0; r < 5; ++r) g.SetRowHeight(r, heights[r]);
  for (int pass = 0; pass < 2; ++pass) {
    // Twice: what one import gives, the next export and import give too.
    TKelGrid back;
    ImportWorkbook(back, file);
    SCOPED_TRACE(pass);
    ASSERT_EQ(back.GetRows(), 5);
    ASSERT_EQ(back.GetCols(), 4);
    for (Integer c = 0; c < 4; ++c) EXPECT_EQ(back.GetColWidth(c), g.GetColWidth(c)) << c;
    for (Integer r = 0; r < 5; ++r) EXPECT_EQ(back.GetRowHeight(r), heights[r]) << r;
    for (Integer r = 0; r < 3; ++r)
      for (Integer c = 0; c < 4; ++c) {
        TCellInfo* a = g.Cells(r, c);
        TCellInfo* b = back.Cells(r, c);
        SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
        EXPECT_EQ(b->GetText(), a->GetText());
        EXPECT_EQ(b->GetHint(), a->GetHint());
        EXPECT_EQ(b->GetWordWrap(), a->GetWordWrap());
        EXPECT_EQ(b->GetShrinkToFit(), a->GetShrinkToFit());
        EXPECT_EQ(b->GetAlignment(), a->GetAlignment());
        EXPECT_EQ(b->GetBackColor(), a->GetBackColor());
        const TFont* fa = a->FontIfAny();
        const TFont* fb = b->FontIfAny();
        EXPECT_EQ(fb && fb->GetStyle().Contains(fsStrikeOut), fa && fa->GetStyle().Contains(fsStrikeOut));
      }
    TCellInfo* b = back.Cells(2, 1);
    EXPECT_TRUE(b->GetLeftFrame() && b->GetTopFrame() && b->GetRightFrame() && b->GetBottomFrame());
    EXPECT_TRUE(b->GetLeftLine() && b->GetRightLine());
    EXPECT_EQ(b->GetLeftFrameColor(), clRed);
    EXPECT_EQ(b->GetRightFrameColor(), clRed);
    EXPECT_EQ(b->GetTopFrameColor(), clBlue);
    ExpectSameGrid(back, g, "grid");
    if (pass == 0) {
      ASSERT_TRUE(back.ExportToExcel(file)) << Utf8(back.GetExportError());
    }
  }
}

// Formulas of an .ods in the workbook's own grammar: those of the sheet
// the grid reads alike become the grid's formulas; one reaching another
// sheet keeps its stored result.
TEST(ImportOracle, OdsFormulasOfTheSheetAreKept) {
  QTemporaryDir dir;
  const QString file = dir.filePath("formulas.ods");
  struct Case {
    const char* Formula;
    const char* Result;
    const char16_t* Text;
  };
  const Case cases[] = {
      {"of:=[.A1]*2", "8", u"=A1*2"},        {"of:=SUM([.A1:.A2];3)", "9", u"=SUM(A1:A2,3)"},
      {"of:=[.$A$1]+1", "5", u"=$A$1+1"},    {"of:=[$Other.A1]+1", "11", u"11"},
      {"of:=[.A1]+[Other.A1]", "14", u"14"},
  };
  std::string rows =
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"4\"/></table:table-row>"
      "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"2\"/></table:table-row>";
  for (const Case& c : cases)
    rows += std::string("<table:table-row><table:table-cell table:formula=\"") + c.Formula +
            "\" office:value-type=\"float\" office:value=\"" + c.Result + "\"/></table:table-row>";
  bool ok = false;
  Python({Workbooks, "ods", file, QString::fromStdString(rows)}, ok);
  ASSERT_TRUE(ok);
  TKelGrid g;
  ImportWorkbook(g, file.toStdU16String());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Integer row = static_cast<Integer>(i) + 2;
    EXPECT_EQ(g.Cells(row, 0)->GetText(), cases[i].Text) << cases[i].Formula;
    EXPECT_EQ(Utf8(g.CellDisplayText(row, 0)), cases[i].Result) << cases[i].Formula;
  }
}

// Packages that are damaged, that claim less than they hold or far more
// than their size allows, are refused before they cost time or memory,
// and the grid keeps what it had; a merged area over a whole sheet costs
// no more than the cells the file has.
TEST(ImportOracle, HostilePackagesAreRefusedOrBounded) {
  QTemporaryDir dir;
  struct Case {
    const char* Name;
    QStringList Args;
    const char16_t* Says;
  };
  const Case cases[] = {
      {"cut", {"cut", "1001", "502"}, u"ends before its XML does"},
      {"lying", {"lying", "64"}, u"unpacks to more than its zip directory says"},
      {"inflating", {"inflating", "200"}, u"too large"},
  };
  for (const Case& c : cases) {
    const QString path = dir.filePath(QString(c.Name) + ".xlsx");
    bool ok = false;
    Python(QStringList{Workbooks, c.Args[0], path} + c.Args.mid(1), ok);
    ASSERT_TRUE(ok) << c.Name;
    TKelGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.Cells(1, 1)->SetText(u"kept");
    try {
      ImportWorkbook(g, path.toStdU16String());
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EImportError& e) {
      EXPECT_NE(e.Message().find(c.Says), String::npos) << c.Name << ": " << e.what();
    }
    EXPECT_EQ(g.GetRows(), 3) << c.Name;
    EXPECT_EQ(g.Cells(1, 1)->GetText(), u"kept") << c.Name;
  }

  const QString merge = dir.filePath("merge.xlsx");
  bool ok = false;
  Python({Workbooks, "minimal", merge,
          "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
          "<mergeCells count=\"1\"><mergeCell ref=\"A1:XFD1048576\"/></mergeCells>"},
         ok);
  ASSERT_TRUE(ok);
  QFile f(merge);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_LT(f.size(), 5000);
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, merge.toStdU16String());
  EXPECT_LE(int64_t{g.GetRows()} * g.GetCols(), int64_t{1} << 16);
  EXPECT_EQ(int64_t{g.Cells(0, 0)->GetRows()} * g.Cells(0, 0)->GetCols(), int64_t{g.GetRows()} * g.GetCols());
  ASSERT_FALSE(report.Notes.empty());
  EXPECT_NE(report.Notes.back().find(u"merged"), String::npos);

  // A row of a hundred numbers repeated to the sheet's last row: the cells
  // stop at what a file of that size justifies.
  const QString repeated = dir.filePath("repeated.ods");
  Python({Workbooks, "ods", repeated,
          "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell office:value-type=\"float\" "
          "office:value=\"1\" table:number-columns-repeated=\"100\"/></table:table-row>"},
         ok);
  ASSERT_TRUE(ok);
  TKelGrid r;
  const TImportReport cut = ImportWorkbook(r, repeated.toStdU16String());
  EXPECT_EQ(r.GetCols(), 100);
  EXPECT_LE(int64_t{r.GetRows()} * r.GetCols(), (int64_t{1} << 20) + 100);
  EXPECT_EQ(r.Cells(r.GetRows() - 1, 99)->GetText(), u"1");
  ASSERT_FALSE(cut.Notes.empty());
  EXPECT_NE(cut.Notes.back().find(u"repeats rows"), String::npos);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
