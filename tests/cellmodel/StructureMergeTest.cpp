// Spans of merge origins, merging blocks and the merged-cell list.
#include <gtest/gtest.h>

#include "tests/cellmodel/StructureSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

const Sheet kBlank4x4 = {". . . .", ". . . .", ". . . .", ". . . ."};

TEST(StructureMergeTest, SpanValuesBelowOneChangeNothing) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  TCellInfo* cell = CellAt(g, 1, 1);
  cell->SetRows(0);
  cell->SetCols(-3);
  EXPECT_EQ(GridAccess::Record(cell), nullptr);  // no record was created
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);
}

TEST(StructureMergeTest, SpanIsClampedToTheSheet) {
  TKelGrid g;
  g.SetRows(10);
  TCellInfo* cell = CellAt(g, 8, 0);
  cell->SetRows(5);
  EXPECT_EQ(cell->GetRows(), 2);
  cell->SetCols(1000);
  EXPECT_EQ(cell->GetCols(), 4);
  CheckConsistent(g);
}

// Spans given cell by cell: rows of (row, col, SetRows value or 0, SetCols
// value or 0), applied in order.
struct SpanStep {
  Integer Row, Col, Rows, Cols;
};
struct SpanCase {
  const char* Name;
  std::vector<SpanStep> Steps;
  Sheet After;
  Integer Listed;  // entries of the merge list afterwards
};

void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.Name; }

class SpanTable : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTable, Blocks) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  for (const SpanStep& s : GetParam().Steps) {
    TCellInfo* cell = CellAt(g, s.Row, s.Col);
    if (s.Rows) cell->SetRows(s.Rows);
    if (s.Cols) cell->SetCols(s.Cols);
  }
  EXPECT_EQ(ReadSheet(g), GetParam().After);
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), GetParam().Listed);
  CheckConsistent(g);
}

const SpanCase kSpans[] = {
    {"Simple", {{0, 0, 2, 3}}, {".@2x3 # # .", "# # # .", ". . . .", ". . . ."}, 1},
    // The block 3 rows high at column 2 is swallowed: the former origin is
    // covered with span 1x1 and stays in the list.
    {"SwallowsBlockToTheRight", {{0, 2, 3, 0}, {0, 0, 0, 3}},
     {".@3x3 # # .", "# # # .", "# # # .", ". . . ."}, 2},
    // Spanning from a covered cell turns the covering block into the
    // enlarged one.
    {"FromCoveredCellGrowsOriginBlock", {{0, 0, 2, 0}, {1, 0, 0, 3}},
     {".@2x3 # # .", "# # # .", ". . . .", ". . . ."}, 2},
    {"ShrinkReleasesCells", {{0, 0, 3, 2}, {0, 0, 1, 0}},
     {".@1x2 # . .", ". . . .", ". . . .", ". . . ."}, 1},
    {"BackToOneCellLeavesList", {{0, 0, 2, 0}, {0, 0, 1, 0}},
     {". . . .", ". . . .", ". . . .", ". . . ."}, 0},
    // (0,0)-(1,2) touches the block at column 2, which reaches row 2 and
    // so touches the block at column 1, which reaches row 3.
    {"TouchingBlocksJoinTransitively", {{2, 1, 2, 0}, {1, 2, 2, 0}, {0, 0, 2, 3}},
     {".@4x3 # # .", "# # # .", "# # # .", "# # # ."}, 3},
};

INSTANTIATE_TEST_SUITE_P(Spans, SpanTable, ::testing::ValuesIn(kSpans),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StructureMergeTest, ReleasedCellsKeepTheirObjects) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  TCellInfo* origin = CellAt(g, 0, 0);
  origin->SetRows(2);
  TCellInfo* below = g.GetCellList()->Get(4);
  ASSERT_NE(below, nullptr);
  EXPECT_FALSE(below->GetNeedDraw());
  origin->SetRows(1);
  EXPECT_EQ(g.GetCellList()->Get(4), below);
  EXPECT_TRUE(below->GetNeedDraw());
  EXPECT_EQ(below->GetMergeRow(), -1);
  EXPECT_EQ(below->GetMergeCol(), -1);
  EXPECT_EQ(GridAccess::MergeCells(g)->IndexOf(origin), -1);
}

struct BadMerge {
  Integer R1, C1, R2, C2;
};

TEST(StructureMergeTest, InvalidBlocksAreIgnored) {
  const BadMerge bad[] = {{1, 1, 1, 1}, {2, 1, 1, 3}, {0, 2, 1, 1}, {0, 0, 4, 1},
                          {0, 0, 1, 4}, {-1, 0, 1, 1}, {0, -1, 1, 1}};
  for (const BadMerge& m : bad) {
    TKelGrid g;
    LoadSheet(g, kBlank4x4);
    g.MergeCells(m.R1, m.C1, m.R2, m.C2);
    EXPECT_EQ(ReadSheet(g), kBlank4x4) << m.R1 << "," << m.C1 << "," << m.R2 << "," << m.C2;
    EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);
  }
  TKelGrid empty;
  empty.SetRows(0);
  empty.MergeCells(0, 0, 1, 1);
  EXPECT_EQ(GridAccess::MergeCells(empty)->GetCount(), 0);
}

TEST(StructureMergeTest, MergeCreatesTheOriginObject) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  ASSERT_EQ(g.GetCellList()->Get(5), nullptr);
  g.MergeCells(1, 1, 2, 2);
  ASSERT_NE(g.GetCellList()->Get(5), nullptr);
  EXPECT_EQ(g.GetCellList()->Get(5)->GetRows(), 2);
  EXPECT_EQ(g.GetCellList()->Get(5)->GetCols(), 2);
}

TEST(StructureMergeTest, MergeMovesCurrentCellIntoSelection) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  GridAccess::Row(g) = 3;
  GridAccess::Col(g) = 3;
  GridAccess::MultiSelBegin(g) = TRowCol{0, 1};
  GridAccess::MultiSelEnd(g) = TRowCol{1, 2};
  g.MergeSelection();
  EXPECT_EQ(ReadSheet(g)[0], ". .@2x2 # .");
  EXPECT_EQ(GridAccess::Row(g), 0);
  EXPECT_EQ(GridAccess::Col(g), 1);
  EXPECT_EQ(GridAccess::FocusIndex(g), 1);
  EXPECT_EQ(GridAccess::State(g), gsSelection);
  EXPECT_EQ(GridAccess::OldMinMoveSelRowCol(g), (TRowCol{0, 1}));
  EXPECT_EQ(GridAccess::OldMaxMoveSelRowCol(g), (TRowCol{1, 2}));
}

TEST(StructureMergeTest, SelectionIsWidenedOverTouchedBlocks) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  g.MergeCells(1, 2, 3, 3);
  GridAccess::Row(g) = 0;
  GridAccess::Col(g) = 0;
  GridAccess::MultiSelBegin(g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(g) = TRowCol{1, 1};
  g.MergeCells(0, 0, 1, 1);
  // The selection touches nothing else; merging it leaves it as it is.
  EXPECT_EQ(GridAccess::MultiSelEnd(g), (TRowCol{1, 1}));
  EXPECT_EQ(g.InternalGetSelection(0, 1, 1, 2), (TCellArea{0, 0, 3, 3}));
  EXPECT_EQ(g.InternalGetSelection(3, 3, 2, 3), (TCellArea{1, 2, 3, 3}));
}

TEST(StructureMergeTest, MergeSelectionWithoutSelectionDoesNothing) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  GridAccess::MultiSelBegin(g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(g) = TRowCol{-1, 2};
  g.MergeSelection();
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);
  EXPECT_EQ(GridAccess::State(g), gsNormal);
}

TEST(StructureMergeTest, MergeListHoldsOriginsOnce) {
  TKelGrid g;
  LoadSheet(g, kBlank4x4);
  g.MergeCells(0, 0, 1, 1);
  TCellInfo* origin = g.GetCellList()->Get(0);
  g.AddMergeCell(origin);
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 1);
  // CalMergeCell drops origins that are back to one cell and re-marks the
  // others.
  g.MergeCells(2, 2, 3, 3);
  const GridAccess::TIgnoreInvariants damagedOnPurpose;
  GridAccess::Record(g.GetCellList()->Get(10))->FRows = 1;
  GridAccess::Record(g.GetCellList()->Get(10))->FCols = 1;
  GridAccess::Record(g.GetCellList()->Get(5))->SetFlag(cfNeedDraw, true);  // a damaged mark
  g.CalMergeCell();
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 1);
  EXPECT_FALSE(g.GetCellList()->Get(5)->GetNeedDraw());
  // RestoreDraw releases every block's marks.
  g.RestoreDraw();
  EXPECT_TRUE(g.GetCellList()->Get(1)->GetNeedDraw());
  EXPECT_EQ(g.GetCellList()->Get(1)->GetMergeRow(), -1);
}

// A block sets the frozen part's cross flag as soon as it ends below the
// frozen rows (right of the frozen columns), wherever it begins.
TEST(StructureMergeTest, CrossFlagsFollowTheBlocksLastRowAndColumn) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  g.SetRows(10);
  g.SetCols(4);
  g.SetFixRowCount(2);
  g.MergeCells(0, 0, 1, 1);  // wholly inside the frozen rows
  EXPECT_FALSE(GridAccess::CrossFixRow(g));
  EXPECT_FALSE(GridAccess::CrossFixCol(g));  // no frozen columns
  g.MergeCells(5, 0, 6, 0);                  // wholly below them
  EXPECT_TRUE(GridAccess::CrossFixRow(g));
  EXPECT_FALSE(GridAccess::CrossFixCol(g));
  g.SetFixColCount(1);
  g.UpdateCrossFlag();
  EXPECT_TRUE(GridAccess::CrossFixCol(g));  // the first block ends in column 1
  g.SetFixRowCount(7);
  g.SetFixColCount(2);
  g.UpdateCrossFlag();
  EXPECT_FALSE(GridAccess::CrossFixRow(g));
  EXPECT_FALSE(GridAccess::CrossFixCol(g));
  g.SetGridType(gtInvoice);  // a page has no frozen part
  g.SetFixRowCount(1);
  g.UpdateCrossFlag();
  EXPECT_FALSE(GridAccess::CrossFixRow(g));
  CheckConsistent(g);
}

TEST(StructureMergeTest, ABlockAcrossTheFrozenBorderStaysWhole) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  LoadSheet(g, kBlank4x4);
  g.SetFixRowCount(1);
  g.MergeCells(0, 0, 1, 0);  // from the frozen row into the scrolling rows
  EXPECT_TRUE(GridAccess::CrossFixRow(g));
  g.InsertRow(1, 1, false);
  EXPECT_EQ(g.GetCellList()->Get(0)->GetRows(), 3);
  CheckConsistent(g);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
