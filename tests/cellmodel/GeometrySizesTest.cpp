// Row heights, column widths, margins and units, and update batches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// At 96 pixels to the inch, 25.4 mm is 96 pixels and 1.5 inches is 144. Whole pixel counts must
// survive the trip to a physical unit and back, or sizes would drift with each conversion.
TEST(GeometrySizesTest, UnitConversionsRoundTrip) {
  EXPECT_EQ(XmmToPixel(25.4), 96);
  EXPECT_DOUBLE_EQ(PixelToXmm(96), 25.4);
  EXPECT_EQ(YInchToPixel(1.5), 144);
  EXPECT_DOUBLE_EQ(PixelToYInch(48), 0.5);
  for (Integer px : {0, 1, 17, 60, 96, 1000}) {
    EXPECT_EQ(XmmToPixel(PixelToXmm(px)), px);
    EXPECT_EQ(YInchToPixel(PixelToYInch(px)), px);
  }
  TKelGrid g;
  struct Case { double v; Integer px; };
  // A new grid measures in pixels, so this conversion is rounding alone: the tie 2.5 goes down to
  // 2 and 3.5 goes up to 4. A value beyond the Integer range stops at its limit, and NaN becomes
  // 0.
  for (const Case& k : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{1e12, INT32_MAX}, Case{NAN, 0}})
    EXPECT_EQ(g.PhyToPixelX(k.v), k.px) << "pixel unit: halves to even, " << k.v;
  EXPECT_EQ(RoundPixels(-1e300), INT32_MIN);
}

// A size is held twice, as whole pixels and as a physical value in the current unit. Changing the
// unit derives the physical value from the pixels again, while setting a physical value keeps it
// exact and rounds only the pixels.
TEST(GeometrySizesTest, UnitSwitchRewritesEveryPhysicalSize) {
  TKelGrid g;
  g.SetUnitType(utMillimeter);
  EXPECT_DOUBLE_EQ(g.GetPhyColWidth(0), PixelToXmm(60));
  EXPECT_DOUBLE_EQ(g.GetPhyRowHeight(3), PixelToYmm(18));
  EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), PixelToXmm(30));

  g.SetPhyColWidth(1, 25.4);
  EXPECT_EQ(g.GetColWidth(1), 96) << "a 25.4 mm column is 96 pixels";
  EXPECT_EQ(g.GetColsW(3), 60 + 96 + 60 + 60);
  g.SetPhyRowHeight(2, 10);
  EXPECT_DOUBLE_EQ(g.GetPhyRowHeight(2), 10.0);
  // 10 mm is about 37.8 pixels, rounded to 38. The physical height stays 10.0 rather than the
  // 10.05 mm that 38 pixels would convert back to.
  EXPECT_EQ(g.GetRowHeight(2), 38);
  EXPECT_EQ(g.GetRowsH(3), 18 + 18 + 38 + 18);
  EXPECT_EQ(g.GetGridHeight(), 92 + 60);

  g.SetPhyTopMargin(5);
  EXPECT_EQ(g.GetTopMargin(), 19);
  EXPECT_DOUBLE_EQ(g.GetPhyTopMargin(), 5.0);

  g.SetUnitType(utPixel);
  EXPECT_DOUBLE_EQ(g.GetPhyRowHeight(2), 38.0);
  EXPECT_DOUBLE_EQ(g.GetPhyColWidth(1), 96.0);
  EXPECT_DOUBLE_EQ(g.GetPhyTopMargin(), 19.0);
  // The planted 1.25 disagrees with the 30 pixels of the margin, so a conversion run by mistake
  // would show up as 30.0.
  GridAccess::Margins(g).SetPhyLeft(1.25);  // the same unit again changes nothing
  g.SetUnitType(utPixel);
  EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), 1.25);
}

TEST(GeometrySizesTest, RowHeightSetterKeepsTotalsAndReportsTheRow) {
  TKelGrid g;
  std::vector<Integer> changed;
  g.SetOnRowHeightChanged([&](TObject*, Integer Row) { changed.push_back(Row); });
  // Caled is set by hand so that the setter has something to clear; a row left marked would keep a
  // measurement older than its new height.
  GridAccess::RowHeights(g)[1].Caled = true;
  g.SetRowHeight(1, 30);
  EXPECT_EQ(g.GetRowsH(3), 18 + 30 + 18 + 18);
  EXPECT_EQ(GridAccess::GridHeight(g), 84 + 60);
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled);

  // A negative height is stored as 0 and still counts as a change, which is why row 2 appears
  // twice in the reported list.
  g.SetRowHeight(2, -5);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].Height, 0);
  EXPECT_DOUBLE_EQ(GridAccess::RowHeights(g)[2].PhyHeight, 0.0);
  EXPECT_TRUE(GridAccess::RowHeights(g)[2].Visible) << "a zero height keeps the visible flag";
  EXPECT_EQ(g.GetRowsH(2), g.GetRowsH(1));
  g.SetRowHeight(2, 20);
  EXPECT_EQ(changed, (std::vector<Integer>{1, 2, 2}));

  // A hidden row that kept a height: not a state the operations leave.
  const GridAccess::TIgnoreInvariants plantedOnPurpose;
  GridAccess::RowHeights(g)[3].Visible = false;
  GridAccess::RowHeights(g)[3].CloneHeight = 44;
  EXPECT_EQ(g.GetRowHeight(3), 44) << "a hidden row answers the height it comes back with";

  // Bad rows and columns: ignored by setters, 0 from getters, nothing moved.
  const std::vector<TRowInfo> rows = GridAccess::RowHeights(g);
  // The sheet has four rows and four columns, so 4 is the first index past the end; the two
  // extremes catch index arithmetic done before the range check.
  for (Integer bad : {-1, 4, INT32_MAX, INT32_MIN}) {
    g.SetRowHeight(bad, 50);
    g.SetPhyRowHeight(bad, 50);
    g.SetColWidth(bad, 50);
    g.SetPhyColWidth(bad, 50);
    EXPECT_EQ(g.GetRowHeight(bad), 0);
    EXPECT_EQ(g.GetColWidth(bad), 0);
    EXPECT_EQ(g.GetPhyRowHeight(bad), 0.0);
    EXPECT_EQ(g.GetRowsH(bad), 0);
    EXPECT_EQ(g.GetColsW(bad), 0);
  }
  ASSERT_EQ(GridAccess::RowHeights(g).size(), rows.size());
  // Comparing whole records covers totals, flags and physical heights too, not just the heights
  // the getters return.
  EXPECT_EQ(std::memcmp(GridAccess::RowHeights(g).data(), rows.data(), rows.size() * sizeof(TRowInfo)), 0);
  EXPECT_EQ(GridAccess::Columns(g)->GetCount(), 4);
  EXPECT_EQ(changed.size(), 3u);
}

TEST(GeometrySizesTest, HugeSizesSaturateInsteadOfWrapping) {
  TKelGrid g;
  // Two rows of INT32_MAX make the second running total overflow, and column 2 does the same on
  // top of the 120 pixels before it. Totals must stay at the limit, because hit tests rely on them
  // never decreasing.
  g.SetRowHeight(0, INT32_MAX);
  g.SetRowHeight(1, INT32_MAX);
  g.SetColWidth(2, INT32_MAX);
  EXPECT_EQ(g.GetRowsH(0), INT32_MAX);
  EXPECT_EQ(g.GetRowsH(3), INT32_MAX);
  EXPECT_EQ(g.GetColsW(3), INT32_MAX);
  EXPECT_EQ(g.GetGridHeight(), INT32_MAX);
  EXPECT_EQ(GridAccess::GridWidth(g), INT32_MAX);
  EXPECT_EQ(g.GetCellRect(3, 3).Bottom, INT32_MAX);
  Integer row, col;
  // Cells start at 40 (space 10 plus margin 30), so 45 lies in row 0 and column 0 even though row
  // 0 reaches the limit.
  g.RealCellFromPoint(Point(45, 45), row, col);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(col, 0);
}

TEST(GeometrySizesTest, MarginsExistOnPageLikeSheetsOnly) {
  TKelGrid g;
  g.SetUnitType(utInch);
  g.SetLeftMargin(48);
  EXPECT_EQ(g.GetLeftMargin(), 48);
  EXPECT_DOUBLE_EQ(g.GetPhyLeftMargin(), 0.5);
  EXPECT_EQ(g.GetCellRect(0, 0).Left, 48 + 10);
  // Four columns of 60, the new left margin of 48 and the untouched right margin of 30 give 318.
  EXPECT_EQ(GridAccess::GridWidth(g), 240 + 48 + 30);
  // Negative and NaN margins are refused outright, not clamped to 0 as a negative row height is.
  g.SetLeftMargin(-1);
  g.SetPhyRightMargin(-0.5);
  g.SetPhyRightMargin(NAN);
  EXPECT_EQ(g.GetLeftMargin(), 48);
  EXPECT_EQ(g.GetRightMargin(), 30);

  g.SetGridType(gtExcel);
  g.SetTopMargin(20);
  g.SetPhyBottomMargin(1);
  // The internal setter obeys the sheet type as well, and the 48 set earlier no longer shows once
  // the type is gtExcel.
  GridAccess::InternalSetLeftMargin(g, 5);
  EXPECT_EQ(g.GetTopMargin(), 0);
  EXPECT_EQ(g.GetBottomMargin(), 0);
  EXPECT_EQ(g.GetLeftMargin(), 0);
}

TEST(GeometrySizesTest, NestedBatchesRepaintOnlyAtTheOutermostEndButEveryEndTakesNewHeights) {
  TKelGrid g;
  const Integer repaints = GridAccess::InvalidateCount(g);
  g.BeginUpdate();
  g.BeginUpdate();
  EXPECT_FALSE(GridAccess::RedrawOn(g));
  g.SetRowHeight(0, 40);
  g.SetRowHeight(3, 0);
  // 72 is still the old total of four rows of 18; the stored heights are already 40, 18, 18 and 0,
  // and only the flag checked next records that the totals are behind.
  EXPECT_EQ(g.GetRowsH(3), 72) << "totals wait for the end of the batch";
  EXPECT_TRUE(GridAccess::NeedReCalHeight(g));
  g.EndUpdate();
  EXPECT_EQ(GridAccess::UpdateCount(g), 1);
  // The inner end takes the heights in: positions asked for before the
  // outer end are the new ones.
  EXPECT_EQ(g.GetRowsH(3), 40 + 18 + 18);
  // The difference between two tops cancels the space, margin and scroll offset, leaving just the
  // height of row 0.
  EXPECT_EQ(g.GetCellRect(1, 0).Top - g.GetCellRect(0, 0).Top, 40);
  EXPECT_FALSE(GridAccess::NeedReCalHeight(g));
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);
  EXPECT_FALSE(GridAccess::RedrawOn(g));
  g.EndUpdate();
  EXPECT_EQ(g.GetRowsH(3), 40 + 18 + 18);
  EXPECT_EQ(GridAccess::GridHeight(g), 76 + 60);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);
  EXPECT_TRUE(GridAccess::RedrawOn(g));
  EXPECT_FALSE(GridAccess::NeedReCalHeight(g));

  g.EndUpdate();  // unbalanced: the closing steps run again, count stays 0
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 2);
  // LeaveUpdate alone lets the count go below zero. EndUpdate has to bring it back to 0, otherwise
  // later BeginUpdate calls would only climb towards zero and never open a batch.
  for (int i = 0; i < 3; ++i) GridAccess::Counters(g).LeaveUpdate();
  ASSERT_EQ(GridAccess::UpdateCount(g), -3);
  g.EndUpdate();
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

TEST(GeometrySizesTest, BatchEndsOfHiddenGridsAndPartialRepaints) {
  TKelGrid g;
  g.SetVisible(false);
  const Integer switches = GridAccess::SetRedrawCount(g);
  const Integer repaints = GridAccess::InvalidateCount(g);
  g.BeginUpdate();
  g.EndUpdate();
  EXPECT_EQ(GridAccess::SetRedrawCount(g), switches) << "a hidden grid leaves window redraw alone";
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);

  g.SetVisible(true);
  // Read after SetVisible, so a repaint caused by showing the grid is not charged to the batches
  // below.
  const Integer shown = GridAccess::InvalidateCount(g);
  g.BeginUpdate();
  g.BeginUpdate();
  g.EndUpdate(Rect(0, 0, 10, 10));
  EXPECT_EQ(GridAccess::InvalidateCount(g), shown);
  // An empty rectangle at the outermost end still gives one repaint, while the inner end above
  // gave none despite its real rectangle.
  g.EndUpdate(TRect{});
  EXPECT_EQ(GridAccess::InvalidateCount(g), shown + 1);
  g.BeginUpdate();
  g.EndUpdate(Rect(5, 5, 10, 10));
  EXPECT_EQ(GridAccess::InvalidateCount(g), shown + 2);
  // The base was read before the hidden batch, which added nothing. Showing the grid and the six
  // begin and end calls after it add five together, so not each of those calls switches redraw.
  EXPECT_EQ(GridAccess::SetRedrawCount(g), switches + 5);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
