// A number goes out as the number the grid shows, also where the grid's
// value type shows it otherwise than its text holds it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(XlsxShownNumbers, AWordCellExportsTheWordItShows) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(4);
  struct Cell {
    Integer Row, Col;
    const char16_t* Text;
  };
  for (const Cell& c :
       {Cell{0, 0, u"1000000"}, Cell{0, 1, u"=A1*2"}, Cell{0, 2, u"500"}, Cell{0, 3, u"=C1*2"}, Cell{1, 0, u"70000"}}) {
    TCellInfo* cell = g.Cells(c.Row, c.Col);
    cell->SetText(c.Text);
    cell->SetValueType(vtWord);
    cell->SetThousandSeparators(true);
  }
  g.RefreshFormula();
  ASSERT_EQ(g.CellDisplayText(0, 0), u"16,960");
  ASSERT_EQ(g.CellDisplayText(0, 1), u"33,920");
  QTemporaryDir dir;
  const QString file = dir.filePath("words.xlsx");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto sheet = Probe(file);
  // What the grid shows; a formula whose value it shows otherwise goes out
  // as that value, one it shows as it is keeps its form.
  EXPECT_EQ(sheet.at("A1.value"), "16960");
  EXPECT_EQ(sheet.at("B1.value"), "33920");
  EXPECT_EQ(sheet.at("C1.value"), "500");
  EXPECT_EQ(sheet.at("D1.value"), "=C1*2");
  EXPECT_EQ(sheet.at("A2.value"), "4464");
  EXPECT_EQ(sheet.at("A1.format"), "#,##0_ ");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
