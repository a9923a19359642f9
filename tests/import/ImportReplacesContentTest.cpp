// An import replaces the grid's content as opening a grid file does: the
// charts over the old cells, its sort mark and its column titles and
// filters go with it, and none of them reaches the next file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

TEST(ImportReplacesContent, ChartsSortMarkTitlesAndFiltersOfTheOldContentGo) {
  QTemporaryDir dir;
  const QString book = dir.filePath("book.xlsx");
  ASSERT_EQ(HandMade("minimal", book,
                     {"<sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c><c r=\"B1\"><v>6</v></c></row></sheetData>"}),
            "");

  // A grid with a column-title strip, titles, filter buttons, a filtered
  // column, a sort and a chart over its cells.
  TKelGrid g;
  g.SetGridType(gtGrid);
  g.SetRows(5);
  g.SetCols(3);
  for (Integer r = 0; r < 5; ++r) g.Cells(r, 1)->SetText(IntToStr(5 - r));
  g.Columns(0)->GetTitle()->SetCaption(u"Name");
  g.Columns(1)->GetTitle()->SetCaption(u"Qty");
  TKelGridOptions options = g.GetOptions();
  options.Include(kgoShowFilter);
  g.SetOptions(options);
  g.Columns(1)->SetFilterType(ftTop10);
  ASSERT_TRUE(g.Sort(1, true));
  ASSERT_EQ(g.GetSortCol(), 1);
  ASSERT_NE(g.InsertChart(u"Sales", 1, 1, false), nullptr);

  ASSERT_TRUE(g.ImportFromExcel(book.toStdU16String()));
  EXPECT_EQ(g.GetKelChartCount(), 0);
  EXPECT_EQ(g.GetSortCol(), -1);
  ASSERT_EQ(g.GetCols(), 2);
  // The strip names the sheet's columns, and no column keeps a filter.
  for (Integer c = 0; c < 2; ++c) {
    EXPECT_EQ(g.Columns(c)->GetTitle()->GetCaption(), ColToColText(c));
    EXPECT_EQ(g.Columns(c)->GetFilterType(), ftAll);
  }
  EXPECT_EQ(g.Cells(0, 1)->GetText(), u"6");

  // The next grid file holds the workbook's sheet and nothing of the old
  // content.
  TMemoryStream file;
  g.SaveToStream(&file);
  file.SetPosition(0);
  TKelGrid opened;
  opened.LoadFromStream(&file);
  EXPECT_EQ(opened.GetKelChartCount(), 0);
  EXPECT_EQ(opened.Columns(0)->GetTitle()->GetCaption(), u"A");

  // Exported, the column-title strip is the heading row, the sheet's own
  // letters too.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  TKelGrid back;
  ImportWorkbook(back, out.toStdU16String());
  EXPECT_EQ(back.GetRows(), 2);
  EXPECT_EQ(back.Cells(0, 0)->GetText(), u"A");
  EXPECT_EQ(back.Cells(1, 0)->GetText(), u"5");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
