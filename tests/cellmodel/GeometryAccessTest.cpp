// Cell access, the current cell, read-only rules, clearing the selection and
// emptying the sheet.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// PeekCell only reports whether an object exists, while Cells makes it on first use and returns
// the same one afterwards.
TEST(GeometryAccessTest, CellsAreMadeOnceAndOnlyForPositionsOfTheSheet) {
  TKelGrid g;
  EXPECT_FALSE(g.PeekCell(2, 3));
  TCellInfo* c = g.Cells(2, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetRow(), 2);
  EXPECT_EQ(c->GetCol(), 3);
  EXPECT_EQ(g.Cells(2, 3), c);
  EXPECT_TRUE(g.PeekCell(2, 3));
  // The column needs a check of its own: (0, 4) would compute slot 4, which belongs to (1, 0). The
  // largest integers would overflow the index, so the range has to be tested before the
  // multiplication.
  for (auto [row, col] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {INT32_MAX, INT32_MAX}}) {
    EXPECT_EQ(g.Cells(row, col), nullptr);
    EXPECT_FALSE(g.PeekCell(row, col));
  }
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);
}

// Three tests with different reach are compared here. GetCellReadOnly looks at the cell's flags,
// the row type and the bounds, InternalCellReadOnly also reads the column's flag, and CellReadOnly
// leaves the fixed-cell flag out.
TEST(GeometryAccessTest, ReadOnlyRulesAndTheirEvent) {
  TKelGrid g;
  ASSERT_TRUE(GridAccess::Options(g).Contains(kgoEditing));
  TCellInfo* locked = CellAt(g, 0, 0);
  locked->SetReadOnly(true);
  TCellInfo* fixed = CellAt(g, 0, 1);
  fixed->SetFixCell(true);
  g.Columns(2)->SetReadOnly(true);
  GridAccess::RowHeights(g)[3].RowType = 1;  // a group header

  struct Case { Integer row, col; bool readOnly; };
  const Case cases[] = {{0, 0, true}, {0, 1, true}, {1, 1, false},
                        {1, 2, false},  // the column's flag is not read without a cell object
                        {3, 1, true},   {-1, 0, true}, {0, 9, true}};
  for (const Case& k : cases) EXPECT_EQ(g.GetCellReadOnly(k.row, k.col), k.readOnly) << k.row << "," << k.col;
  EXPECT_TRUE(g.InternalCellReadOnly(1, 2)) << "but it is by the position rule";
  EXPECT_FALSE(g.CellReadOnly(fixed)) << "the fixed-cell flag belongs to the public test";

  // The event has the last word, also over a cell's own flag.
  std::vector<std::pair<Integer, Integer>> asked;
  // Records each question, so the size shows when the event is asked. It lifts the flag for (0, 0)
  // and leaves (0, 1) as it was passed in, and both calls are counted.
  g.SetOnGetReadOnly([&](TObject*, Integer Row, Integer Col, Boolean& ReadOnly) {
    asked.emplace_back(Row, Col);
    if (Row == 0 && Col == 0) ReadOnly = false;
  });
  EXPECT_FALSE(g.GetCellReadOnly(0, 0));
  EXPECT_TRUE(g.GetCellReadOnly(0, 1)) << "a fixed cell stays read-only";
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(g.GetCellReadOnly(-1, 0));
  EXPECT_EQ(asked.size(), 2u) << "bad positions do not ask";

  // Without editing the answer starts as read-only, but the event is still asked and can open a
  // cell, as it does for row 2.
  GridAccess::Options(g).Exclude(kgoEditing);
  g.SetOnGetReadOnly([](TObject*, Integer Row, Integer, Boolean& ReadOnly) {
    if (Row == 2) ReadOnly = false;
  });
  EXPECT_TRUE(g.GetCellReadOnly(1, 1)) << "without editing every cell is read-only";
  EXPECT_FALSE(g.GetCellReadOnly(2, 1));
}

TEST(GeometryAccessTest, DeleteSelectionClearsWritableCellsOnly) {
  TKelGrid g;
  // The set of changed cells is read right after the calls, so the events must not be put off.
  g.SetDelayFireEvent(false);
  std::set<std::pair<Integer, Integer>> changed;
  g.SetOnChange([&](TObject*, Integer Row, Integer Col) { changed.emplace(Row, Col); });
  CellAt(g, 1, 1)->SetText(u"a");
  CellAt(g, 1, 2)->SetText(u"b");
  CellAt(g, 1, 2)->SetReadOnly(true);
  CellAt(g, 3, 3)->SetText(u"outside");
  GridAccess::MultiSelBegin(g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(g) = TRowCol{2, 2};
  // Drops whatever filling the cells recorded, so that what is left comes from the deletion.
  changed.clear();
  g.DeleteSelection();
  EXPECT_EQ(CellAt(g, 1, 1)->GetText(), u"");
  EXPECT_EQ(CellAt(g, 1, 2)->GetText(), u"b");
  EXPECT_EQ(CellAt(g, 3, 3)->GetText(), u"outside");
  EXPECT_TRUE(changed.count({1, 1}));
  EXPECT_FALSE(changed.count({1, 2}));
  EXPECT_EQ(g.GetCellList()->Get(0), nullptr) << "positions without an object are left alone";
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);

  // Without a selection: the current cell, or the origin of its block.
  GridAccess::MultiSelBegin(g) = GridAccess::MultiSelEnd(g) = TRowCol{-1, -1};
  TCellInfo* origin = CellAt(g, 2, 0);
  origin->SetText(u"merged");
  // Builds a covered cell by hand: it is marked as not drawn and its merge fields name (2, 0) as
  // the origin. With the current cell on it, the deletion has to follow those fields and clear the
  // origin's text.
  TCellInfo* covered = CellAt(g, 3, 0);
  covered->CheckNil();
  GridAccess::Record(covered)->SetFlag(cfNeedDraw, false);
  GridAccess::Record(covered)->FMergeRow = 2;
  GridAccess::Record(covered)->FMergeCol = 0;
  GridAccess::Row(g) = 3;
  GridAccess::Col(g) = 0;
  g.DeleteSelection();
  EXPECT_EQ(origin->GetText(), u"");

  // A stale selection reaching past the sheet only touches the sheet.
  GridAccess::MultiSelBegin(g) = TRowCol{-5, -5};
  GridAccess::MultiSelEnd(g) = TRowCol{99, 99};
  g.DeleteSelection();
  EXPECT_EQ(CellAt(g, 3, 3)->GetText(), u"");
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);
}

TEST(GeometryAccessTest, CurrentCellQueries) {
  TKelGrid g;
  EXPECT_EQ(g.GetSelCell(), nullptr) << "no current cell";
  GridAccess::Row(g) = 1;
  GridAccess::Col(g) = 2;
  // No cell has been made yet, so this call makes the object itself and puts it in slot 6.
  TCellInfo* c = g.GetSelCell();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(g.GetCellList()->Get(1 * 4 + 2), c);

  // The focus index is split by the 4 columns: 13 is row 3, column 1. Index 28 would be row 7,
  // which does not exist, so the row reads as -1 and the stored row is reset too.
  GridAccess::FocusIndex(g) = 4 * 3 + 1;
  EXPECT_EQ(g.GetRow(), 3);
  EXPECT_EQ(g.GetCol(), 1);
  GridAccess::FocusIndex(g) = 4 * 7;
  EXPECT_EQ(g.GetRow(), -1);
  EXPECT_EQ(GridAccess::Row(g), -1) << "a row past the sheet is dropped";
  // Negative indexes need their own test, because integer division turns -1 / 4 into row 0 and -4
  // % 4 into column 0, both of which look valid.
  EXPECT_EQ(g.GetRowByIndex(-1), -1);
  EXPECT_EQ(g.GetColByIndex(-4), -1);

  GridAccess::Row(g) = 3;
  GridAccess::Col(g) = 3;
  // Changes the count alone and leaves the cell list at its old size, so it has to be put back to
  // 4 before the calls that follow.
  GridAccess::Rows(g) = 2;  // rows went away under the current row
  EXPECT_EQ(g.GetRealRow(), -1);
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(g.GetRealCol(), 3);
  GridAccess::Rows(g) = 4;

  GridAccess::Row(g) = 2;
  GridAccess::Col(g) = 1;
  // Turns the current row and column into the focus index: 2 * 4 + 1 = 9.
  g.InternalSetRow(false);
  EXPECT_EQ(GridAccess::FocusIndex(g), 9);
  EXPECT_EQ(g.GetRow(), 2);
  g.Init();
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(GridAccess::FocusIndex(g), -1);
  EXPECT_EQ(GridAccess::State(g), gsNormal);

  CellAt(g, 0, 0);
  EXPECT_TRUE(g.EqualCellRect(0, 0));
  EXPECT_FALSE(g.EqualCellRect(0, 1));
}

// Clearing a selection repaints once and returns the grid to its normal state; with nothing
// selected it must not repaint at all.
TEST(GeometryAccessTest, ClearingTheSelectionAndTheSheet) {
  TKelGrid g;
  Integer repaints = GridAccess::InvalidateCount(g);
  g.ClearSelection();
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "nothing selected, nothing repainted";
  GridAccess::MultiSelBegin(g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(g) = TRowCol{1, 1};
  GridAccess::Pointer(g).SetMode(gsSelection);
  g.ClearSelection();
  EXPECT_EQ(GridAccess::MultiSelBegin(g), (TRowCol{-1, -1}));
  EXPECT_EQ(GridAccess::State(g), gsNormal);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);

  CellAt(g, 1, 1);
  // Slot 5 is cell (1, 1). The list keeps its 16 slots, since a row and column are found by slot
  // number and a shorter list would shift each later cell.
  g.DeleteItem2(5);
  EXPECT_EQ(g.GetCellList()->Get(5), nullptr);
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);
  // Deleting an item frees its cell but keeps the slot, so the cells after
  // it stay in their positions.
  CellAt(g, 1, 1);
  TCellInfo* after = CellAt(g, 2, 3);
  g.DeleteItem(5);
  EXPECT_EQ(g.GetCellList()->Get(5), nullptr);
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);
  EXPECT_EQ(g.GetCellList()->Get(11), after);
  EXPECT_TRUE(g.CheckInvariants().empty()) << g.CheckInvariants();
  // Indexes before the first slot and past the last are ignored, including 16, which is just one
  // too far.
  g.DeleteItem(-1);
  g.DeleteItem(16);
  g.DeleteItem2(99);
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);

  GridAccess::Row(g) = GridAccess::Col(g) = 1;
  // Puts the view in a scrolled position, so the check below can tell that clearing moves it back
  // to the top space.
  GridAccess::TopOff(g) = -200;
  g.Clear();
  EXPECT_EQ(g.GetRows(), 0);
  EXPECT_EQ(g.GetCols(), 0);
  EXPECT_EQ(g.GetCellList()->GetCount(), 0);
  EXPECT_TRUE(GridAccess::RowHeights(g).empty());
  EXPECT_EQ(GridAccess::Columns(g)->GetCount(), 0);
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());
  EXPECT_EQ(GridAccess::LeftOff(g), g.GetLeftSpace());
  EXPECT_EQ(g.GetGridWidth(), 60);
  EXPECT_EQ(g.GetSelCell(), nullptr);
  // The row heights are empty by now, so asking for row 0 has to give 0 without reading the list.
  EXPECT_EQ(g.GetRowHeight(0), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
