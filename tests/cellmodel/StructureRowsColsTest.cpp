// Index checks, hiding and showing, walkers, frozen counts, titles, default
// sizes, the grid type switch and emptying the grid.
#include <gtest/gtest.h>

#include "platform/graphics/Colors.h"
#include "tests/cellmodel/StructureSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Valid indexes run from 0 to 3, so -1 and 4 are the nearest bad ones on either side. Without
// columns even row 0 counts as an error, although the rows have not been removed.
TEST(StructureRowsColsTest, IndexChecks) {
  TKelGrid g;  // 4 x 4
  EXPECT_TRUE(g.ErrorRow(-1));
  EXPECT_TRUE(g.ErrorRow(4));
  EXPECT_FALSE(g.ErrorRow(3));
  EXPECT_TRUE(g.ErrorCol(4));
  EXPECT_FALSE(g.ErrorCol(0));
  g.SetCols(0);  // rows without columns have no valid row
  EXPECT_TRUE(g.ErrorRow(0));
  EXPECT_TRUE(g.GetRowVisible(-1));
  EXPECT_TRUE(g.GetColVisible(0));
}

// Reads answer true for an index outside the sheet, and writes to such an index must leave the
// grid consistent. Row 4 is the first one past the end.
TEST(StructureRowsColsTest, VisibilityOfBadIndexesReadsTrue) {
  TKelGrid g;
  EXPECT_TRUE(g.GetRowVisible(-1));
  EXPECT_TRUE(g.GetColVisible(g.GetCols()));
  g.SetRowVisible(-1, false);
  g.SetRowVisible(4, false);
  g.SetColVisible(9, false);
  CheckConsistent(g);
}

TEST(StructureRowsColsTest, HideAndShowRowInPixels) {
  TKelGrid g;
  // Writing the record directly bypasses the running totals, so CalTotalWH has to follow before
  // the totals are compared.
  GridAccess::RowHeights(g)[1].Height = GridAccess::RowHeights(g)[1].CloneHeight = 25;
  g.CalTotalWH(1, 0);
  std::vector<Integer> events;
  g.SetOnRowVisibleChanged([&](TObject*, Integer r) { events.push_back(r); });
  g.SetRowVisible(1, false);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].Height, 0);
  // The record's height is 0 while the row is hidden, but the getter answers the remembered 25, so
  // it cannot be used to tell whether a row takes up room.
  EXPECT_EQ(g.GetRowHeight(1), 25);
  // The total of row 3 covers rows 0 to 3, and the hidden row adds nothing: 54 pixels.
  EXPECT_EQ(GridAccess::RowHeights(g)[3].TotalHeight, 18 + 0 + 18 + 18);
  g.SetRowVisible(1, false);  // unchanged: nothing
  g.SetRowVisible(1, true);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].Height, 25);
  // Three calls give two events, because hiding a row that is already hidden is no change.
  EXPECT_EQ(events, (std::vector<Integer>{1, 1}));
  CheckConsistent(g);
}

TEST(StructureRowsColsTest, HideAndShowRowInMillimetres) {
  TKelGrid g;
  g.SetUnitType(utMillimeter);
  g.SetPhyRowHeight(2, 10.0);
  // Taken before hiding, as the record's own pixel and millimetre heights both drop to 0
  // afterwards.
  const Integer pixels = GridAccess::RowHeights(g)[2].Height;
  g.SetRowVisible(2, false);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].Height, 0);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].PhyHeight, 0.0);
  // Hidden, the row still answers the height it comes back with.
  EXPECT_EQ(g.GetRowHeight(2), pixels);
  g.SetRowVisible(2, true);
  EXPECT_DOUBLE_EQ(GridAccess::RowHeights(g)[2].PhyHeight, 10.0);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].Height, YmmToPixel(10.0));
  EXPECT_EQ(GridAccess::RowHeights(g)[2].CloneHeight, GridAccess::RowHeights(g)[2].Height);
  CheckConsistent(g);
}

// With rows 3 to 5 hidden, the visible-row walkers return the start row if it is shown itself, and
// also if the search finds nothing. The no-height walkers return the far end of the hidden run
// that holds or adjoins the start row.
TEST(StructureRowsColsTest, WalkersSkipHiddenAndZeroSize) {
  TKelGrid g;
  g.SetRows(8);
  for (Integer r : {3, 4, 5}) g.SetRowVisible(r, false);
  EXPECT_EQ(g.GetPriorVisibleRow(5), 2);
  EXPECT_EQ(g.GetPriorVisibleRow(6), 6);  // shown itself
  // Row 6 is shown, yet the run directly above it counts: 5, 4 and 3 have no height and row 2 has,
  // so the answer is 3.
  EXPECT_EQ(g.GetFirstNoHeightRow(6), 3);
  EXPECT_EQ(g.GetFirstNoHeightRow(3), 3);
  EXPECT_EQ(g.GetLastNoHeightRow(2), 5);
  EXPECT_EQ(g.GetLastNoHeightRow(6), 6);
  // A hidden row remembers its height, yet is never the next visible one.
  EXPECT_EQ(g.GetNextVisibleRow(3), 6);
  EXPECT_EQ(g.GetNextVisibleRow(2), 2);
  for (Integer r : {0, 1, 2}) g.SetRowVisible(r, false);
  EXPECT_EQ(g.GetPriorVisibleRow(5), 5);  // nothing shown above
  // A shown row of height 0 counts as no room as well.
  GridAccess::RowHeights(g)[6].Height = 0;
  // The height was set directly, so the totals are brought up to date before walking on.
  g.CalTotalWH(1, 0);
  EXPECT_EQ(g.GetNextVisibleRow(4), 7);
  // Rows 0 to 5 are hidden and row 6 has height 0, so the run above row 7 reaches the top of the
  // sheet.
  EXPECT_EQ(g.GetFirstNoHeightRow(7), 0);
}

TEST(StructureRowsColsTest, ColumnWalkers) {
  TKelGrid g;  // 4 columns
  g.SetColVisible(3, false);
  EXPECT_EQ(g.GetNextVisibleCol(3), 3);  // the last column, hidden
  g.SetColVisible(1, false);
  EXPECT_EQ(g.GetNextVisibleCol(1), 2);
  EXPECT_EQ(g.GetPriorVisibleCol(1), 0);
  EXPECT_EQ(g.GetFirstNoWidthCol(2), 1);
  // Column 2 is shown, but column 3 after it is hidden and also the last one, so the run ends
  // there.
  EXPECT_EQ(g.GetLastNoWidthCol(2), 3);
  g.SetColVisible(2, false);
  // Columns 1 to 3 are all hidden by now, so the start column comes back even though it is not
  // visible. A caller has to check the result before treating it as shown.
  EXPECT_EQ(g.GetNextVisibleCol(1), 1);  // none after it
  EXPECT_EQ(g.GetPriorVisibleCol(0), 0);
}

TEST(StructureRowsColsTest, ShowHiddenAndRealRows) {
  TKelGrid g;
  EXPECT_TRUE(g.CanShowHidden());
  GridAccess::SetFilterType(g.Columns(2), static_cast<TFilterType>(1));
  EXPECT_FALSE(g.CanShowHidden());
  // The filter is taken back first, so that the next refusal can come only from grouping.
  GridAccess::SetFilterType(g.Columns(2), ftAll);
  GridAccess::Grouped(g) = true;
  EXPECT_FALSE(g.CanShowHidden());
  GridAccess::RowHeights(g)[1].DBRecNo = 4;
  GridAccess::RowHeights(g)[3].DBRecNo = 9;
  // While grouped, the count is 2, matching the two rows just given a DBRecNo; ungrouped, all four
  // rows count.
  EXPECT_EQ(g.RealRows(), 2);
  GridAccess::Grouped(g) = false;
  EXPECT_EQ(g.RealRows(), 4);
}

// A frozen count is stored for either grid type, with a negative one becoming 0, but it affects
// cell positions only under gtExcel here. Moving TopOff by hand stands for scrolling.
TEST(StructureRowsColsTest, FixedCountsTakeEffectOnlyWithHeaderStrips) {
  TKelGrid g;  // gtInvoice
  g.SetFixRowCount(2);
  g.SetFixColCount(-1);
  EXPECT_EQ(g.GetFixRowCount(), 2);
  EXPECT_EQ(g.GetFixColCount(), 0);
  const TRect before = g.GetCellRect(0, 0);
  GridAccess::TopOff(g) -= 50;                          // scrolled
  EXPECT_EQ(g.GetCellRect(0, 0).Top, before.Top - 50);  // frozen rows need header strips
  g.SetGridType(gtExcel);
  GridAccess::TopOff(g) -= 50;
  // TopOff has moved 50 pixels further, yet row 0 stays directly below the title.
  EXPECT_EQ(g.GetCellRect(0, 0).Top, g.GetTitleHeight());  // now frozen
  g.SetFixColCount(1);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());  // setting a count scrolls back home
}

TEST(StructureRowsColsTest, TitleSizes) {
  TKelGrid g;
  g.SetGridType(gtGrid);
  g.SetTitleHeight(-4);
  EXPECT_EQ(g.GetTitleHeight(), 0);
  EXPECT_EQ(g.GetTopSpace(), 0);
  g.SetTitleWidth(55);
  EXPECT_EQ(g.GetLeftSpace(), 55);
  EXPECT_EQ(GridAccess::LeftOff(g), 55);
  EXPECT_EQ(g.GetRightSpace(), 0);
  TKelGrid invoice;
  invoice.SetTitleWidth(70);  // stored; the page-like sheet has no strips
  EXPECT_EQ(invoice.GetTitleWidth(), 70);
  EXPECT_EQ(invoice.GetLeftSpace(), 10);
}

// Title and footer rows share the sheet, and whichever is set later gets what the other leaves. Of
// 12 rows, 4 footer rows leave 8 for a requested 10 titles, and those 8 then leave 4 for a
// requested 9 footer rows.
TEST(StructureRowsColsTest, TitleAndFooterRowsAreLimited) {
  TKelGrid g;
  g.SetRows(12);
  g.SetFooterRows(4);
  g.SetTitleRows(10);
  EXPECT_EQ(g.GetTitleRows(), 8);
  EXPECT_TRUE(GridAccess::ColumnUserDefined(g));
  g.SetFooterRows(9);
  EXPECT_EQ(g.GetFooterRows(), 4);
  g.SetTitleRows(-2);
  EXPECT_EQ(g.GetTitleRows(), 0);
  EXPECT_TRUE(GridAccess::ColumnUserDefined(g));  // stays once set
}

TEST(StructureRowsColsTest, ColumnTitles) {
  TKelGrid g;
  EXPECT_EQ(g.GetColumnTitles()->GetCount(), 0);  // all captions empty
  g.Columns(1)->GetTitle()->SetCaption(u"Name");
  TKelStrings* titles = g.GetColumnTitles();
  // One caption is enough to list every column, so list positions match column indexes and the
  // other entries are empty.
  ASSERT_EQ(titles->GetCount(), 4);
  EXPECT_EQ(titles->Get(1), u"Name");
  EXPECT_EQ(titles->Get(0), u"");
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  TKelStrings given;
  given.Add(u"x");
  g.SetColumnTitles(given);
  EXPECT_EQ(GridAccess::ColumnTitles(g)->Get(0), u"x");
}

// The four columns cover the four cases: default width, own width, hidden at default, and hidden
// with an own width. A shown column keeps its own 90, but a hidden one loses it when the default
// changes.
TEST(StructureRowsColsTest, DefaultColWidthMovesDefaultColumnsOnly) {
  TKelGrid g;
  g.SetColWidth(1, 90);
  g.SetColVisible(2, false);
  g.SetColWidth(3, 90);
  g.SetColVisible(3, false);
  g.SetDefaultColWidth(80);
  EXPECT_EQ(g.Columns(0)->GetWidth(), 80);
  EXPECT_EQ(g.Columns(1)->GetWidth(), 90);
  // A hidden column keeps width 0 when the default changes; the new width takes effect only when
  // it is shown again.
  EXPECT_EQ(g.Columns(2)->GetWidth(), 0);
  g.SetColVisible(2, true);
  EXPECT_EQ(g.Columns(2)->GetWidth(), 80);
  g.SetColVisible(3, true);
  EXPECT_EQ(g.Columns(3)->GetWidth(), 80) << "every hidden column comes back at the new default";
  EXPECT_EQ(g.GetDefaultColWidth(), 80);
  // A width of 0 is ignored, so the default stays at 80.
  g.SetDefaultColWidth(0);
  EXPECT_EQ(g.GetDefaultColWidth(), 80);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  CheckConsistent(g);
}

TEST(StructureRowsColsTest, DefaultRowHeight) {
  TKelGrid g;
  g.SetRowHeight(0, 30);
  g.SetRowVisible(3, false);
  g.SetRowHeight(2, 40);
  g.SetRowVisible(2, false);
  g.SetDefaultRowHeight(24);
  EXPECT_EQ(GridAccess::RowHeights(g)[0].Height, 30);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].Height, 24);
  EXPECT_EQ(GridAccess::RowHeights(g)[3].CloneHeight, 24);
  g.SetRowVisible(2, true);
  EXPECT_EQ(g.GetRowHeight(2), 24) << "every hidden row comes back at the new default";
  EXPECT_EQ(g.GetDefaultRowHeight(), 24);
  // While assigning only rows marked as not set one by one follow.
  g.SetAssigning(true);
  g.Sheet().TrackCustomRows();
  // Rows 1 to 3 stand at 24, which is the current default, so only these marks tell them apart
  // from rows that should follow the change to 20.
  for (Integer r = 1; r < g.GetRows(); ++r) g.Sheet().MarkCustomRow(r);
  g.SetDefaultRowHeight(20);
  g.SetAssigning(false);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].Height, 24);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].Height, 24);
  EXPECT_EQ(g.GetDefaultRowHeight(), 20);
  CheckConsistent(g);
}

struct TypeCase {
  const char* Name;
  std::vector<TGridType> Path;
  Integer Margin, LeftSpace, TopSpace, RightSpace;
};

class GridTypeTable : public ::testing::TestWithParam<TypeCase> {};

// Without this, gtest would describe a failing case by the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.Name; }

TEST_P(GridTypeTable, MarginsAndSpaces) {
  TKelGrid g;
  // Set while the new grid is still page-like, so the width is only stored; it shows as a left
  // space of 40 once the path reaches a type with header strips.
  g.SetTitleWidth(40);
  for (TGridType t : GetParam().Path) g.SetGridType(t);
  EXPECT_EQ(g.GetLeftMargin(), GetParam().Margin);
  EXPECT_EQ(g.GetBottomMargin(), GetParam().Margin);
  EXPECT_EQ(g.GetLeftSpace(), GetParam().LeftSpace);
  EXPECT_EQ(g.GetTopSpace(), GetParam().TopSpace);
  EXPECT_EQ(g.GetRightSpace(), GetParam().RightSpace);
  EXPECT_EQ(GridAccess::LeftOff(g), g.GetLeftSpace());
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());
  // The margin counts on both sides, so the page-like type adds 60 pixels to the columns and the
  // shadow, and the strip types add no margin.
  EXPECT_EQ(GridAccess::GridWidth(g), g.GetColsW(g.GetCols() - 1) + 2 * GetParam().Margin + g.GetShadowWidth());
}

// The paths that go through several types must end with the same numbers as the direct ones, so a
// switch may leave nothing behind from the type before it.
const TypeCase kTypes[] = {
    {"NewGrid", {}, 30, 10, 10, 10},
    {"ToExcel", {gtExcel}, 0, 40, 20, 0},
    {"ExcelToInvoiceAndBack", {gtExcel, gtInvoice, gtExcel}, 0, 40, 20, 0},
    {"ExcelToInvoice", {gtExcel, gtInvoice}, 30, 10, 10, 10},
    {"ExcelToGrid", {gtExcel, gtGrid}, 0, 40, 20, 0},
};

// The names become part of the test names, so they must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Types, GridTypeTable, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StructureRowsColsTest, GridTypeColours) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  EXPECT_EQ(g.GetBackColor(), 0xFFFFFF);
  g.SetGridType(gtInvoice);
  EXPECT_EQ(g.GetBackColor(), clAppWorkSpace);
  g.SetUnitType(utMillimeter);
  g.SetGridType(gtGrid);
  // Coming back to the page-like type sets the margin again, this time with millimetres as the
  // unit, so the physical margin must match the 30 pixels.
  g.SetGridType(gtInvoice);
  EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), PixelToXmm(30));
}

TEST(StructureRowsColsTest, ClearColAndClearRow) {
  TKelGrid g;
  LoadSheet(g, {"a b", "c d"});
  g.MergeCells(0, 0, 1, 0);
  // The current cell, sort column and flag are given values other than their cleared ones, so the
  // checks after ClearCol can show that it resets them.
  GridAccess::Row(g) = GridAccess::Col(g) = 1;
  GridAccess::SortCol(g) = 1;
  GridAccess::ColumnUserDefined(g) = true;
  g.ClearCol();
  EXPECT_EQ(g.GetCols(), 0);
  EXPECT_EQ(GridAccess::Columns(g)->GetCount(), 0);
  EXPECT_EQ(g.GetCellList()->GetCount(), 0);
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(GridAccess::SortCol(g), -1);
  EXPECT_FALSE(GridAccess::ColumnUserDefined(g));
  EXPECT_EQ(g.GetRows(), 2);  // the rows stay
  // Set again because ClearCol has just reset it; ClearRow is expected to leave it alone.
  GridAccess::ColumnUserDefined(g) = true;
  g.ClearRow();
  EXPECT_EQ(g.GetRows(), 0);
  EXPECT_TRUE(GridAccess::RowHeights(g).empty());
  EXPECT_TRUE(GridAccess::ColumnUserDefined(g));
  // The grid can be filled again.
  g.SetCols(2);
  // The refilled sheet must read as blank, which shows that neither the old texts nor the merged
  // block survived the clearing.
  g.AppendRow(2, false);
  EXPECT_EQ(ReadSheet(g), Sheet({". .", ". ."}));
  CheckConsistent(g);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
