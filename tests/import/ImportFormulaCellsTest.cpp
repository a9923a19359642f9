// Formula cells of workbooks other programs wrote: what the grid cannot
// compute as the spreadsheet does comes in as the value the file stored,
// and what it can stays a formula.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

std::string Shown(TKelGrid& G, Integer Row, Integer Col) { return StringToUtf8(G.CellDisplayText(Row, Col)); }

// An array formula over one cell and over a block, as LibreOffice writes
// them and by hand: every cell of the block shows its stored result.
TEST(ImportFormulaCells, ArrayFormulasComeInAsTheirStoredResults) {
  QTemporaryDir dir;
  const QString single = dir.filePath("single.xlsx"), block = dir.filePath("block.xlsx");
  ASSERT_EQ(HandMade("minimal", single,
                     {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>4</v></c></row>"
                      "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>5</v></c></row>"
                      "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"B3\"><v>6</v></c></row>"
                      "<row r=\"4\"><c r=\"B4\"><f t=\"array\" ref=\"B4:B4\">SUM(A1:A3*B1:B3)</f><v>32</v></c>"
                      "</row></sheetData>"}),
            "");
  ASSERT_EQ(HandMade("minimal", block,
                     {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>4</v></c></row>"
                      "<row r=\"2\"><c r=\"D2\"><f t=\"array\" ref=\"D2:E3\">A1:B2*2</f><v>2</v></c>"
                      "<c r=\"E2\"><v>8</v></c></row><row r=\"3\"><c r=\"D3\"><v>4</v></c><c r=\"E3\"><v>0</v></c>"
                      "</row></sheetData>"}),
            "");
  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, single.toStdU16String());
  EXPECT_EQ(Shown(g, 3, 1), "32");
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find(u"results the file stored"), String::npos);

  // The cell handler sees the block's formula at its first cell.
  String seen;
  g.SetOnImportCell([&](TObject*, Integer Row, Integer Col, WideString& Value, Boolean&) {
    if (Row == 1 && Col == 3) seen = Value;
  });
  ImportWorkbook(g, block.toStdU16String());
  EXPECT_EQ(seen, u"=A1:B2*2");
  for (const auto& [row, col, value] : {std::tuple{1, 3, "2"}, {1, 4, "8"}, {2, 3, "4"}, {2, 4, "0"}})
    EXPECT_EQ(Shown(g, row, col), value) << row << "," << col;

  const std::string made = LibreOfficeMade(dir, {"matrix"}, {"xlsx", "ods"});
  if (made.starts_with("skip: ")) GTEST_SKIP() << made.substr(6);
  ASSERT_EQ(made, "");
  for (const char* kind : {"matrix.xlsx", "matrix.ods"}) {
    SCOPED_TRACE(kind);
    TKelGrid lo;
    ImportWorkbook(lo, dir.filePath(kind).toStdU16String());
    EXPECT_EQ(Shown(lo, 3, 1), "32");
    EXPECT_FALSE(lo.FormulaHasError(3, 1));
    EXPECT_EQ(Shown(lo, 4, 0), "10");
    EXPECT_EQ(Shown(lo, 5, 0), "20");
  }
}

// The functions the export writes, in a workbook LibreOffice computed: each
// stays a formula where the grid gives the same value (AVERAGE, MAX and
// MIN over ranges of numbers, ROUND to a whole number, MOD), and keeps
// the stored value where it would not (a blank in the range, a negative
// dividend, ROUND to a decimal the grid's ROUND has not).
TEST(ImportFormulaCells, FunctionsTheExportWritesAreReadBackWhereTheyComputeAlike) {
  QTemporaryDir dir;
  const std::string made = LibreOfficeMade(dir, {"functions"}, {"xlsx", "ods"});
  if (made.starts_with("skip: ")) GTEST_SKIP() << made.substr(6);
  ASSERT_EQ(made, "");
  struct Cell {
    Integer Row, Col;
    const char16_t* Text;
    const char* Shown;
  };
  const Cell cells[] = {
      {1, 0, u"=AVG(A1:B1)", "3.25"},
      {1, 1, u"=MAX(A1:B1)-MIN(A1:B1)", "2.5"},
      {1, 2, u"=ROUND(B1)", "5"},
      {1, 3, u"=MOD(D1,3)", "1"},
      {2, 0, u"3.25", "3.25"},
      {2, 1, u"2", "2"},
      {2, 2, u"2", "2"},
      {2, 3, u"4.5", "4.5"},
  };
  for (const char* kind : {"functions.xlsx", "functions.ods"}) {
    SCOPED_TRACE(kind);
    TKelGrid g;
    const TImportReport report = ImportWorkbook(g, dir.filePath(kind).toStdU16String());
    for (const Cell& c : cells) {
      EXPECT_EQ(g.Cells(c.Row, c.Col)->GetText(), c.Text) << c.Row << "," << c.Col;
      EXPECT_EQ(Shown(g, c.Row, c.Col), c.Shown) << c.Row << "," << c.Col;
    }
    ASSERT_EQ(report.Notes.size(), 1u);
    EXPECT_NE(report.Notes[0].find(u"compute otherwise"), String::npos);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
