// Formulas exported to a workbook and computed again by LibreOffice: each
// one that keeps its form is written in the spreadsheet's syntax and gives
// there what it gives in the grid; the others go out as the grid's value,
// so that no cell turns into an error or another value.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct FormulaCase {
  const char16_t* Grid;
  const char* Sheet;  // the formula openpyxl reads; nullptr: the value goes out
};

// A sum of more terms than formulas nest deep: a run of one operator is one
// level, in the grid and on its way out.
std::string FlatSum(int Terms) {
  std::string s = "=A1";
  for (int i = 1; i < Terms; ++i) s += "+A1";
  return s;
}
const std::string kFlatSum = FlatSum(1500);
const std::u16string kFlatSumGrid = Utf8ToString(kFlatSum);

// Row 1 holds the cells the formulas read: 2, 4, 6, the text "ab", an
// empty cell, 2.5 and the text "abc def".
const FormulaCase kFormulaCases[] = {
    // The grid's names and operators in the spreadsheet's spelling.
    {u"=AVG(A1:C1)", "=AVERAGE(A1:C1)"},
    {u"=POS(\"b\",D1)", "=FIND(\"b\",D1)"},
    {u"=5!", "=FACT(5)"},
    {u"=\"n=\"+A1", "=\"n=\"&A1"},
    {u"=A1+D1", "=A1&D1"},
    {u"=\"a\"+\"b\"+A1*2", "=\"a\"&\"b\"&A1*2"},
    {u"=CONCATENATE(\"x\",F1)", "=CONCATENATE(\"x\",F1)"},
    {u"=PI", "=PI()"},
    {u"=CEILING(F1)", "=-INT(-F1)"},
    {u"=CEILING(-F1)", "=-INT(-(-F1))"},
    {u"=FLOOR(F1)", "=INT(F1)"},
    {u"=INT(-F1)", "=TRUNC(-F1)"},
    {u"=ROUND(F1)", "=ROUND(F1,0)"},
    {u"=SQR(A1+1)", "=(A1+1)^2"},
    {u"=ATAN2(1,2)", "=ATAN2(2,1)"},
    {u"=A1%", "=A1/100"},
    // The grid's order of operations, with the parentheses the
    // spreadsheet's own needs: a leading minus binds looser in the grid.
    {u"=-2^2", "=-(2^2)"},
    {u"=2-3-4", "=2-3-4"},
    {u"=2^3^2", "=2^3^2"},
    {u"=A1/B1*C1", "=A1/B1*C1"},
    {u"=A1-(B1-C1)", "=A1-(B1-C1)"},
    {u"=E1+1", "=E1+1"},
    {kFlatSumGrid.c_str(), kFlatSum.c_str()},
    // Functions that compute alike, on arguments where they do.
    {u"=SUM(A1:E1)/3", "=SUM(A1:E1)/3"},
    {u"=SUM(B1:C99999)", "=SUM(B1:C99999)"},
    {u"=MAX(A1:C1,10)-MIN(A1:C1)", "=MAX(A1:C1,10)-MIN(A1:C1)"},
    {u"=MOD(7,3)", "=MOD(7,3)"},
    {u"=LOG(8,2)+LOG10(100)+LN(1)", "=LOG(8,2)+LOG10(100)+LN(1)"},
    {u"=COMBIN(5,2)+GCD(12,18)+LCM(4,6)+FACTDOUBLE(6)", "=COMBIN(5,2)+GCD(12,18)+LCM(4,6)+FACTDOUBLE(6)"},
    {u"=SQRT(B1)*EXP(1)+SIN(1)*COS(1)", "=SQRT(B1)*EXP(1)+SIN(1)*COS(1)"},
    {u"=POWER(2,10)", "=POWER(2,10)"},
    {u"=UPPER(D1)+LOWER(\"Q\")", "=UPPER(D1)&LOWER(\"Q\")"},
    {u"=D1&\" - \"&D1&\"-\"", "=D1&\" - \"&D1&\"-\""},
    {u"=MID(G1,2,3)+LEFT(G1,1)+RIGHT(G1,2)", "=MID(G1,2,3)&LEFT(G1,1)&RIGHT(G1,2)"},
    {u"=LEN(G1)+SEARCH(\"D\",G1)", "=LEN(G1)+SEARCH(\"D\",G1)"},
    {u"=VALUE(\"12.5\")*2", "=VALUE(\"12.5\")*2"},
    {u"=TRIM(\"  ab \")", "=TRIM(\"  ab \")"},
    // No counterpart, or another result there: the value.
    {u"=FRAC(F1)", nullptr},
    {u"=MOD(-7,3)", nullptr},
    {u"=SQRT(-4)", nullptr},
    {u"=FIND(\"z\",G1)", nullptr},
    {u"=FACT(-3)", nullptr},
    {u"=LEN(\"h\u00e9\")", nullptr},
    {u"=TRIM(\"a  b\")", nullptr},
    {u"=MIN(A1:C1,E1)", nullptr},
    {u"=AVG(A1:E1)", nullptr},
    {u"=E1+\"x\"", nullptr},
    {u"=D1+\" \"+D1", nullptr},
    {u"=2.5!", nullptr},
    {u"=TEXT(F1)", nullptr},
};

TEST(XlsxFormulaExport, FormulasKeepTheirFormWhereLibreOfficeComputesTheSameElseTheirValue) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  const Integer n = static_cast<Integer>(std::size(kFormulaCases));
  TKelGrid g;
  g.SetRows(n + 1);
  g.SetCols(7);
  const char16_t* inputs[] = {u"2", u"4", u"6", u"ab", u"", u"2.5", u"abc def"};
  for (Integer c = 0; c < 7; ++c) g.Cells(0, c)->SetText(inputs[c]);
  for (Integer i = 0; i < n; ++i) g.Cells(i + 1, 0)->SetText(kFormulaCases[i].Grid);
  QTemporaryDir dir;
  const QString file = dir.filePath("formulas.xlsx");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto written = Probe(file);
  for (Integer i = 0; i < n; ++i) {
    const std::string ref = "A" + std::to_string(i + 2) + ".value";
    ASSERT_TRUE(written.count(ref)) << ref;
    const FormulaCase& c = kFormulaCases[i];
    const Variant value = g.Cells(i + 1, 0)->GetFormulaValue();
    if (c.Sheet) EXPECT_EQ(written.at(ref), c.Sheet) << StringToUtf8(c.Grid);
    else EXPECT_EQ(written.at(ref), StringToUtf8(value.AsString())) << StringToUtf8(c.Grid);
  }

  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const QString out = dir.filePath("computed");
  QDir().mkpath(out);
  ASSERT_TRUE(SofficeConvert({file}, "xlsx", out, true));
  const auto computed = Probe(out + "/formulas.xlsx", -1, true);
  for (Integer i = 0; i < n; ++i) {
    const std::string ref = "A" + std::to_string(i + 2) + ".value";
    ASSERT_TRUE(computed.count(ref)) << ref;
    const std::string got = computed.at(ref);
    const Variant value = g.Cells(i + 1, 0)->GetFormulaValue();
    if (value.IsString()) {
      EXPECT_EQ(got, StringToUtf8(value.AsString())) << StringToUtf8(kFormulaCases[i].Grid);
      continue;
    }
    const double expected = value.AsDouble();
    const double actual = std::strtod(got.c_str(), nullptr);
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
        << StringToUtf8(kFormulaCases[i].Grid) << " gives " << got;
  }
}

// The workbook the export writes, imported again: every formula that went
// out in the spreadsheet's form comes back a formula of the grid that
// gives the same value, and every other one as that value.
TEST(XlsxFormulaExport, FormulasTheExportWritesComeBackAsFormulas) {
  const Integer n = static_cast<Integer>(std::size(kFormulaCases));
  TKelGrid g;
  g.SetRows(n + 1);
  g.SetCols(7);
  const char16_t* inputs[] = {u"2", u"4", u"6", u"ab", u"", u"2.5", u"abc def"};
  for (Integer c = 0; c < 7; ++c) g.Cells(0, c)->SetText(inputs[c]);
  for (Integer i = 0; i < n; ++i) g.Cells(i + 1, 0)->SetText(kFormulaCases[i].Grid);
  QTemporaryDir dir;
  const QString file = dir.filePath("formulas.xlsx");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  TKelGrid back;
  const TImportReport report = ImportWorkbook(back, file.toStdU16String());
  EXPECT_TRUE(report.Notes.empty());
  for (Integer i = 0; i < n; ++i) {
    const FormulaCase& c = kFormulaCases[i];
    SCOPED_TRACE(StringToUtf8(c.Grid));
    const String text = back.Cells(i + 1, 0)->GetText();
    EXPECT_EQ(IsFormulaText(text), c.Sheet != nullptr) << StringToUtf8(text);
    EXPECT_FALSE(back.FormulaHasError(i + 1, 0));
    const Variant want = g.Cells(i + 1, 0)->GetFormulaValue();
    const Variant got = IsFormulaText(text) ? back.Cells(i + 1, 0)->GetFormulaValue() : Variant(text);
    if (want.IsString()) {
      EXPECT_EQ(StringToUtf8(got.AsString()), StringToUtf8(want.AsString()));
    } else {
      const double expected = want.AsDouble();
      EXPECT_NEAR(std::strtod(StringToUtf8(got.AsString()).c_str(), nullptr), expected,
                  1e-9 * std::max(1.0, std::fabs(expected)))
          << StringToUtf8(text);
    }
  }
}

// Formulas a script wrote without results (openpyxl stores none), next to
// the same workbook as LibreOffice computed and stored it: each shows what
// LibreOffice computes, as a formula of the grid where the grid computes
// the same (a leading minus written to bind as the sheet's does), as the
// error value the sheet gives, or empty and named in the import's note;
// and goes back out in the sheet's form, as that error, or empty.
TEST(XlsxFormulaRoundTrip, FormulasWithoutStoredResultsShowWhatTheSheetComputes) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  struct Case {
    const char* Formula;
    const char* Shown;    // what LibreOffice computes; nullptr: the grid leaves the cell empty
    const char16_t* Own;  // the grid's formula, or the cell's text
    const char* Out;      // what the export writes
  };
  const Case cases[] = {
      {"=-A1^2", "100", u"=(-A1)^2", "=-A1^2"},
      {"=2*-A1", "-20", u"=2*(-A1)", "=2*-A1"},
      {"=-A2^2+A1", "59", u"=(-A2)^2+A1", "=-A2^2+A1"},
      {"=--A1^2", "100", u"=(-(-A1))^2", "=-(-A1)^2"},
      {"=-(A1)^2", "100", u"=(-(A1))^2", "=-A1^2"},
      {"=MOD(7,3)", "1", u"=MOD(7,3)", "=MOD(7,3)"},
      {"=MOD(-7,3)", nullptr, u"", nullptr},
      {"=VALUE(\"x\")", "#VALUE!", u"#VALUE!", "#VALUE!"},
      {"=SQRT(-1)", "#VALUE!", u"#VALUE!", "#VALUE!"},
      {"=ACOS(2)", "#NUM!", u"#NUM!", "#NUM!"},
      {"=1/0", "#DIV/0!", u"#DIV/0!", "#DIV/0!"},
      {"=A1/(A2-7)", "#DIV/0!", u"#DIV/0!", "#DIV/0!"},
      {"=B15+1", "#DIV/0!", u"#DIV/0!", "#DIV/0!"},  // reads a cell below
      {"=ACOS(2)+1/0", "#NUM!", u"#NUM!", "#NUM!"},
      {"=1/0+ACOS(2)", "#DIV/0!", u"#DIV/0!", "#DIV/0!"},
  };
  const int n = static_cast<int>(std::size(cases));
  QTemporaryDir dir;
  const QString script = dir.filePath("script.xlsx");
  QString formulas;
  for (const Case& c : cases) formulas += QString(formulas.isEmpty() ? "" : ",") + "'" + c.Formula + "'";
  bool ok = false;
  RunTool(Python(),
          {"-c",
           "import sys, openpyxl\n"
           "wb = openpyxl.Workbook(); ws = wb.active\n"
           "ws['A1'] = 10; ws['A2'] = 7\n"
           "for i, f in enumerate([" +
               formulas +
               "]): ws.cell(row=i + 1, column=2, value=f)\n"
               "wb.save(sys.argv[1])",
           script},
          ok);
  ASSERT_TRUE(ok);
  // LibreOffice computes and stores the results.
  const QString stored = dir.filePath("stored");
  ASSERT_TRUE(SofficeConvert({script}, "xlsx", stored, true));
  const auto sheet = Probe(stored + "/script.xlsx", 0, true);
  for (int i = 0; i < n; ++i)
    if (cases[i].Shown) {
      EXPECT_EQ(sheet.at("B" + std::to_string(i + 1) + ".value"), cases[i].Shown) << cases[i].Formula;
    }

  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, script.toStdU16String());
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find(u"these cells are empty: B7."), String::npos) << StringToUtf8(report.Notes[0]);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].Formula);
    EXPECT_EQ(g.Cells(i, 1)->GetText(), cases[i].Own);
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(i, 1)), cases[i].Shown ? cases[i].Shown : "");
  }
  // The same formulas with LibreOffice's results: each agrees now.
  TKelGrid lo;
  ImportWorkbook(lo, (stored + "/script.xlsx").toStdU16String());
  for (int i = 0; i < n; ++i)
    if (IsFormulaText(cases[i].Own)) {
      EXPECT_EQ(lo.Cells(i, 1)->GetText(), cases[i].Own) << cases[i].Formula;
    }

  // Out again: the sheet's form, which LibreOffice computes as before.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto written = Probe(out, 0);
  for (int i = 0; i < n; ++i) {
    const std::string ref = "B" + std::to_string(i + 1);
    if (!cases[i].Out) {
      EXPECT_EQ(written.count(ref + ".value") ? written.at(ref + ".value") : "", "") << cases[i].Formula;
      continue;
    }
    EXPECT_EQ(written.at(ref + ".value"), cases[i].Out) << cases[i].Formula;
    if (cases[i].Out[0] == '#') {
      EXPECT_EQ(written.at(ref + ".type"), "e") << cases[i].Formula;
    }
  }
  const QString again = dir.filePath("again");
  ASSERT_TRUE(SofficeConvert({out}, "xlsx", again, true));
  const auto computed = Probe(again + "/out.xlsx", 0, true);
  for (int i = 0; i < n; ++i)
    if (cases[i].Shown) {
      EXPECT_EQ(computed.at("B" + std::to_string(i + 1) + ".value"), cases[i].Shown) << cases[i].Formula;
    }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
