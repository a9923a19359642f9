// The block selection: widening over merged blocks, whole rows, the pixel
// rectangle, the focus inside the block, and what a change repaints.
#include "grid/interaction/InnerPanel.h"
#include "platform/data/DataSource.h"
#include "tests/dataaccess/MemDataSet.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(SelTest, ABlockWidensUntilNoMergedBlockCrossesItsBorder) {
  NavSheet s;
  s.G->MergeCells(2, 1, 5, 1);
  s.G->SelectCells(1, 1, 2, 2);
  EXPECT_TRUE(SameArea(s.Sel(), {1, 1, 5, 2}));
  // A block reached only by the first widening widens it again.
  s.G->SelectCells(0, 0, 0, 0);
  s.G->MergeCells(5, 2, 5, 3);
  s.G->SelectCells(1, 1, 2, 2);
  EXPECT_TRUE(SameArea(s.Sel(), {1, 1, 5, 3}));
  // Corners in either order.
  s.G->SelectCells(2, 2, 1, 1);
  EXPECT_TRUE(SameArea(s.Sel(), {1, 1, 5, 3}));
}

TEST(SelTest, RowSelectSpansAllColumns) {
  NavSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoRowSelect);
  s.G->SetOptions(o);
  s.G->SelectCells(3, 2, 4, 3);
  EXPECT_TRUE(SameArea(s.Sel(), {3, 0, 4, 5}));
  // Only the merged blocks the requested columns meet widen the rows: one
  // in another column leaves them as they are, one under the request
  // takes its rows in.
  s.G->MergeCells(4, 5, 7, 5);
  s.G->SelectCells(2, 1, 4, 2);
  EXPECT_TRUE(SameArea(s.Sel(), {2, 0, 4, 5}));
  s.G->MergeCells(1, 2, 2, 3);
  s.G->SelectCells(2, 1, 4, 2);
  EXPECT_TRUE(SameArea(s.Sel(), {1, 0, 4, 5}));
}

TEST(SelTest, WithoutABlockTheRectangleIsTheFocusCells) {
  NavSheet s;
  s.Focus(2, 3);
  EXPECT_TRUE(SameArea(s.Sel(), {-1, -1, -1, -1}));
  EXPECT_EQ(s.G->GetSelRect(), s.G->GetCellRect(2, 3));
  s.G->MergeCells(2, 3, 3, 4);
  EXPECT_EQ(s.G->GetSelRect(), s.G->RegionRect(2, 3, 3, 4));
  EXPECT_EQ(s.G->GetSelRect().Bottom, s.G->GetCellRect(3, 4).Bottom);
}

TEST(SelTest, RegionRectIsEmptyForAnInvertedOrUndefinedBlock) {
  NavSheet s;
  EXPECT_TRUE(s.G->RegionRect(3, 1, 2, 1).IsEmpty());
  EXPECT_TRUE(s.G->RegionRect(1, 3, 1, 2).IsEmpty());
  EXPECT_TRUE(s.G->RegionRect(-1, 0, 2, 2).IsEmpty());
  EXPECT_TRUE(s.G->RegionRect(0, 0, 99, 2).IsEmpty());
  const TRect a = s.G->GetCellRect(1, 1), b = s.G->GetCellRect(3, 2);
  EXPECT_EQ(s.G->RegionRect(1, 1, 3, 2), (TRect{a.Left, a.Top, b.Right, b.Bottom}));
}

TEST(SelTest, SelectingMovesAnOutsideFocusToTheBlocksCornerWithoutEvents) {
  NavSheet s;
  s.Focus(0, 0);
  s.G->SelectCells(3, 2, 5, 4);
  s.Flush();
  EXPECT_EQ(s.At(), std::make_pair(3, 2));
  EXPECT_TRUE(s.Log.empty());
  s.G->SelectCells(4, 3, 2, 2);
  EXPECT_EQ(s.At(), std::make_pair(3, 2)) << "a focus inside the block stays";
  // Out-of-range corners change nothing.
  s.G->SelectCells(0, 0, 12, 0);
  EXPECT_TRUE(SameArea(s.Sel(), {2, 2, 4, 3}));
}

TEST(SelTest, SelectingTheSameBlockAgainRepaintsNothing) {
  NavSheet s;
  s.G->SelectCells(1, 1, 3, 3);
  s.Flush();
  const Integer before = GridAccess::InvalidateCount(*s.G);
  s.G->SelectCells(3, 3, 1, 1);
  EXPECT_EQ(GridAccess::InvalidateCount(*s.G), before);
  EXPECT_TRUE(s.Pending().IsEmpty());
}

TEST(SelTest, AFrozenPartKeepsTheBlockRectangleOfAScrolledBlock) {
  NavSheet s(60, 6, gtExcel);
  s.G->SetFixRowCount(2);
  s.Flush();
  s.G->SelectCells(5, 1, 30, 2);
  s.G->ShowCell(40, 1);
  s.Flush();
  const Integer firstShown = GridAccess::LeftTop(*s.G).Row;
  ASSERT_GT(firstShown, 5);
  const TRect r = s.G->GetSelRect();
  EXPECT_EQ(r.Top, s.G->GetCellRect(firstShown, 1).Top);
  EXPECT_GE(r.Top, s.G->GetCellRect(1, 1).Bottom) << "the rectangle stays out of the frozen rows";
}

// Clicking a column title from a record row selects the column and moves the
// focus to its first row; the dataset's current record follows the focus.
TEST(SelTest, AColumnSelectedFromTheStripTakesTheDataSetToTheFirstRowsRecord) {
  auto data = Numbers(6);
  TDataSource src;
  src.SetDataSet(data.get());
  data->Open();
  NavSheet s(12, 6, gtExcel);
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAutoSelectCol);
  o.Include(kgoMultiSelect);
  o.Exclude(kgoColMoving);
  o.Exclude(kgoSorting);
  s.G->SetOptions(o);
  s.G->SetDataSource(&src);
  ASSERT_EQ(s.G->GetRowByActiveRecord(0), 0) << "the first record's row is the grid's first";
  s.Focus(3, 1);
  ASSERT_EQ(data->GetRecNo(), 4);
  const TRect title = s.G->GetTopPanel()->TopCellRect(0);
  QTest::mouseClick(GetWindowWidget(s.G->GetTopPanel()->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                    QPoint((title.Left + title.Right) / 2, (title.Top + title.Bottom) / 2));
  s.Flush();
  ASSERT_EQ(s.At(), std::make_pair(0, 0));
  EXPECT_EQ(data->GetRecNo(), 1);
  s.G->SetDataSource(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
