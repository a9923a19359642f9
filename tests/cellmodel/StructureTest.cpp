// Inserting, appending and deleting rows and columns: cells, merges, row
// records, column objects and the current cell stay consistent.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Exceptions.h"
#include "tests/cellmodel/StructureSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Both corners are inclusive, and the order is the one MergeCells takes: {1, 0, 2, 1} covers rows
// 1 to 2 and columns 0 to 1, which a sheet shows as a "@2x2" origin.
struct Merge {
  Integer R1, C1, R2, C2;
};

// One line of the table. A Sheet holds one string per row with the cells split by blanks: "." is
// an empty cell, "a@4x1" the origin of a block 4 rows high and 1 column wide, and "#" a cell
// covered by a block. Before is written without blocks, since Merges adds them after loading.
struct StructureCase {
  const char* Name;
  Sheet Before;
  std::vector<Merge> Merges;
  std::function<void(TKelGrid&)> Op;
  Sheet After;
};

// googletest finds this overload through the namespace of its argument. Without it a failing case
// would be printed as the raw bytes of the struct instead of its name.
void PrintTo(const StructureCase& c, std::ostream* os) { *os << c.Name; }

class StructureTable : public ::testing::TestWithParam<StructureCase> {};

// The blocks are merged after loading and before the operation, so Op meets a finished sheet. The
// checks do not abort, so a sheet that differs is still examined by CheckConsistent, which may
// show where the structure broke.
TEST_P(StructureTable, SheetAfterOperation) {
  const StructureCase& tc = GetParam();
  TKelGrid g;
  LoadSheet(g, tc.Before);
  for (const Merge& m : tc.Merges) g.MergeCells(m.R1, m.C1, m.R2, m.C2);
  tc.Op(g);
  EXPECT_EQ(ReadSheet(g), tc.After);
  CheckConsistent(g);
}

// Inserting at index i puts the new rows before the old row i. A block grows only when i lies
// inside it past its first row: with a block on rows 0 to 1, two rows at 1 make it 4 rows high,
// while one row at 2 leaves it at 2. An insert at or before the first row moves the block whole.
// Deleting takes one row or column off a block it passes through, and a block reduced to a single
// cell is no longer a block.
const StructureCase kCases[] = {
    {"InsertRowMiddle",
     {"a b", "c d", "e f"},
     {},
     [](TKelGrid& g) { g.InsertRow(1, 2, false); },
     {"a b", ". .", ". .", "c d", "e f"}},
    // A row index outside the grid is taken as the nearest row.
    {"InsertRowNegativeGoesToTheTop",
     {"a b", "c d"},
     {},
     [](TKelGrid& g) { g.InsertRow(-4, 1, false); },
     {". .", "a b", "c d"}},
    {"InsertRowBeyondEndGoesBeforeTheLastRow",
     {"a b", "c d"},
     {},
     [](TKelGrid& g) { g.InsertRow(9, 1, false); },
     {"a b", ". .", "c d"}},
    {"InsertRowAtTheCountGoesBeforeTheLastRow",
     {"a b", "c d"},
     {},
     [](TKelGrid& g) { g.InsertRow(2, 1, false); },
     {"a b", ". .", "c d"}},
    {"InsertRowBelowBlockMovesIt",
     {"a b c", "d e f", "g h i"},
     {{1, 0, 2, 1}},
     [](TKelGrid& g) { g.InsertRow(0, 1, false); },
     {". . .", "a b c", "d@2x2 # f", "# # i"}},
    {"InsertRowInsideBlockGrows",
     {"a b", "c d", "e f"},
     {{0, 0, 1, 0}},
     [](TKelGrid& g) { g.InsertRow(1, 2, false); },
     {"a@4x1 b", "# .", "# .", "# d", "e f"}},
    {"InsertRowInsideBlockWithFormatGrows",
     {"a b", "c d", "e f"},
     {{0, 0, 1, 0}},
     [](TKelGrid& g) { g.InsertRow(1, 2, true); },
     {"a@4x1 b", "# .", "# .", "# d", "e f"}},
    {"InsertRowBelowBlockEndLeavesIt",
     {"a b", "c d", "e f"},
     {{0, 0, 1, 0}},
     [](TKelGrid& g) { g.InsertRow(2, 1, false); },
     {"a@2x1 b", "# d", ". .", "e f"}},
    {"DeleteRowMiddle", {"a b", "c d", "e f"}, {}, [](TKelGrid& g) { g.DeleteRow(1); }, {"a b", "e f"}},
    {"DeleteRowNegativeIsRefused",
     {"a b", "c d", "e f"},
     {},
     [](TKelGrid& g) { EXPECT_THROW(g.DeleteRow(-5), EListError); },
     {"a b", "c d", "e f"}},
    {"DeleteRowBeyondIsRefused",
     {"a b", "c d", "e f"},
     {},
     [](TKelGrid& g) { EXPECT_THROW(g.DeleteRow(3), EListError); },
     {"a b", "c d", "e f"}},
    {"DeleteOnlyRowClearsIt", {"a b"}, {}, [](TKelGrid& g) { g.DeleteRow(0); }, {}},
    {"DeleteRowThroughBlockShrinksIt",
     {"a b", "c d", "e f", "g h"},
     {{0, 0, 2, 0}},
     [](TKelGrid& g) { g.DeleteRow(1); },
     {"a@2x1 b", "# f", "g h"}},
    {"DeleteOriginRowHandsBlockOn",
     {"a b", "c d", "e f", "g h"},
     {{0, 0, 2, 0}},
     [](TKelGrid& g) { g.DeleteRow(0); },
     {"c@2x1 d", "# f", "g h"}},
    {"DeleteRowOfTwoRowBlockDissolvesIt",
     {"a b", "c d", "e f"},
     {{0, 0, 1, 1}},
     [](TKelGrid& g) { g.DeleteRow(1); },
     {"a@1x2 #", "e f"}},
    {"DeleteRowBelowBlockMovesIt",
     {"a b", "c d", "e f"},
     {{1, 0, 2, 1}},
     [](TKelGrid& g) { g.DeleteRow(0); },
     {"c@2x2 #", "# #"}},
    {"InsertColMiddle", {"a b c"}, {}, [](TKelGrid& g) { g.InsertCol(1, 2); }, {"a . . b c"}},
    {"InsertColInsideBlockGrows",
     {"a b c", "d e f"},
     {{0, 0, 0, 1}},
     [](TKelGrid& g) { g.InsertCol(1, 1); },
     {"a@1x3 # # c", "d . e f"}},
    {"InsertColLeftOfBlockMovesIt",
     {"a b c", "d e f"},
     {{0, 1, 1, 2}},
     [](TKelGrid& g) { g.InsertCol(0, 1); },
     {". a b@2x2 #", ". d # #"}},
    {"DeleteColMiddle", {"a b c", "d e f"}, {}, [](TKelGrid& g) { g.DeleteCol(1); }, {"a c", "d f"}},
    {"DeleteColNegativeIsRefused",
     {"a b c"},
     {},
     [](TKelGrid& g) { EXPECT_THROW(g.DeleteCol(-1), EListError); },
     {"a b c"}},
    {"InsertColAtTheCountGoesBeforeTheLastColumn", {"a b c"}, {}, [](TKelGrid& g) { g.InsertCol(3, 1); }, {"a b . c"}},
    {"InsertColNegativeGoesToTheLeft", {"a b c"}, {}, [](TKelGrid& g) { g.InsertCol(-1, 2); }, {". . a b c"}},
    {"InsertColBeyondEndGoesBeforeTheLastColumn", {"a b c"}, {}, [](TKelGrid& g) { g.InsertCol(77, 1); }, {"a b . c"}},
    // The first column of a block at columns 2-4 goes: the former column 3
    // becomes the origin with its own content.
    {"DeleteFirstColOfBlock",
     {"a b c d e"},
     {{0, 2, 0, 4}},
     [](TKelGrid& g) {
       // The text is put straight into the covered cell at column 3. When column 2 goes, that cell
       // becomes the origin, so "x" must appear and not the "c" of the deleted origin; the block
       // shrinks from 3 columns to 2.
       GridAccess::SetStoredText(CellAt(g, 0, 3), u"x");
       g.DeleteCol(2);
     },
     {"a b x@1x2 #"}},
    {"DeleteMiddleColOfBlock", {"a b c d e"}, {{0, 2, 0, 4}}, [](TKelGrid& g) { g.DeleteCol(3); }, {"a b c@1x2 #"}},
    {"DeleteColRightOfBlockLeavesIt", {"a b c d"}, {{0, 0, 0, 1}}, [](TKelGrid& g) { g.DeleteCol(3); }, {"a@1x2 # c"}},
    {"DeleteLastColOfTwoColBlock", {"a b c"}, {{0, 0, 0, 1}}, [](TKelGrid& g) { g.DeleteCol(1); }, {"a c"}},
    {"AppendRowWithFormatCopiesSpans",
     {"a b c"},
     {{0, 0, 0, 1}},
     [](TKelGrid& g) { g.AppendRow(2, true); },
     {"a@1x2 # c", ".@1x2 # .", ".@1x2 # ."}},
    {"AppendColWithFormatWidensBlockOfLastCol",
     {"a b", "c d"},
     {{0, 1, 1, 1}},
     [](TKelGrid& g) { g.AppendCol(1, true); },
     {"a b@2x2 #", "c # #"}},
    {"AppendColWithoutFormat",
     {"a b", "c d"},
     {{0, 0, 1, 0}},
     [](TKelGrid& g) { g.AppendCol(2, false); },
     {"a@2x1 b . .", "# d . ."}},
};

// The Name becomes part of the googletest test name, so it must be unique within the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sheets, StructureTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Deleting at an index outside the grid changes nothing at all: not the
// cells, the merged blocks, the current cell or the sizes. Taking the nearest
// row or column would delete one the caller never named, so the delete
// raises the list's index error naming the index; moves answer false.
TEST(StructureTest, IndexesOutsideTheGridChangeNothing) {
  struct Case {
    const char* Name;
    std::function<void(TKelGrid&)> Op;
  };
  // The sheet below has 10 rows and 4 columns, so DeleteCol(4) tests the first index past the end,
  // and DeleteRow(-1) the last one before the start.
  const std::vector<Case> cases = {
      {"DeleteCol(50)", [](TKelGrid& g) { g.DeleteCol(50); }},
      {"DeleteCol(4)", [](TKelGrid& g) { g.DeleteCol(4); }},
      {"DeleteRow(77)", [](TKelGrid& g) { g.DeleteRow(77); }},
      {"DeleteRow(-1)", [](TKelGrid& g) { g.DeleteRow(-1); }},
  };
  const Sheet sheet = {"a b c d", "e f g h", "i j k l", "m n o p", "q r s t",
                       "u v w x", "y z 1 2", "3 4 5 6", "7 8 9 0", "A B C D"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKelGrid g;
    LoadSheet(g, sheet);
    // The block on rows 1 to 2 and columns 1 to 2 and the current cell at (5, 3) give a wrongly
    // accepted delete something to disturb besides the cell texts.
    g.MergeCells(1, 1, 2, 2);
    g.SetRow(5);
    g.SetCol(3);
    const Sheet before = ReadSheet(g);
    // The exception is caught by hand because its message is checked too, which EXPECT_THROW alone
    // would not allow.
    try {
      c.Op(g);
      ADD_FAILURE() << "not refused";
    } catch (const EListError& e) {
      // A find result of 0 means that the message starts with this text. What follows the bracket
      // is left open here.
      EXPECT_EQ(e.Message().find(u"List index out of bounds ("), 0u) << StringToUtf8(e.Message());
    }
    EXPECT_EQ(ReadSheet(g), before);
    EXPECT_EQ(g.GetRows(), 10);
    EXPECT_EQ(g.GetCols(), 4);
    EXPECT_EQ(g.GetCurrentRow(), 5);
    EXPECT_EQ(g.GetCurrentCol(), 3);
    CheckConsistent(g);
  }
  TKelGrid g;
  LoadSheet(g, sheet);
  const Sheet before = ReadSheet(g);
  // Each call leaves the 10 x 4 sheet in one way: a target row 10, a source row -1, three rows
  // from 8 that would need row 10, a target column 4, and two columns from 3 that would need
  // column 4.
  EXPECT_FALSE(g.MoveRow(9, 1, 10));
  EXPECT_FALSE(g.MoveRow(-1, 1, 3));
  EXPECT_FALSE(g.MoveRow(8, 3, 0));
  EXPECT_FALSE(g.MoveCol(0, 1, 4));
  EXPECT_FALSE(g.MoveCol(3, 2, 0));
  EXPECT_EQ(ReadSheet(g), before);
  // An empty grid has no row to delete; rows inserted anywhere become its
  // first rows.
  TKelGrid empty;
  empty.SetRows(0);
  EXPECT_THROW(empty.DeleteRow(0), EListError);
  // With no last row to go before, index 5 cannot be brought to an existing row. The two new rows
  // simply become rows 0 and 1.
  empty.InsertRow(5, 2, false);
  EXPECT_EQ(empty.GetRows(), 2);
}

// DelColOfMergeCell takes a first column and a count. It only splits the blocks at the range and
// removes no column, so the test can look at the pieces before DeleteCol runs.
TEST(StructureTest, DeleteColsBlockStraddlingStartEndingInsideRange) {
  // A block that begins before the deleted range, contains its first column
  // and ends inside it must be cut at the range, or a covered cell would be
  // left naming columns that no longer exist.
  TKelGrid g;
  LoadSheet(g, {"a b c d e f g"});
  g.MergeCells(0, 1, 0, 3);  // columns 1..3
  g.DelColOfMergeCell(2, 3);  // columns 2..4 are about to go
  // The cell list is indexed by row times column count plus column. This sheet has a single row,
  // so the index is the column itself.
  const TCellInfo* origin = g.GetCellList()->Get(1);
  EXPECT_EQ(origin->GetCols(), 1);  // keeps column 1 only
  const TCellInfo* cut = g.GetCellList()->Get(2);
  // Columns 1 to 3 are cut before column 2: column 1 stays alone, and columns 2 and 3 form a block
  // of their own with its origin at 2.
  EXPECT_EQ(cut->GetCols(), 2);  // the part inside the range
  EXPECT_TRUE(cut->GetNeedDraw());
  // The covered cell must name its new origin, column 2, and no longer column 1.
  EXPECT_EQ(g.GetCellList()->Get(3)->GetMergeCol(), 2);
  // Each delete moves the rest one place left, so asking for index 2 three times removes the
  // former columns 2, 3 and 4, the cells c, d and e.
  for (int i = 0; i < 3; ++i) g.DeleteCol(2);
  EXPECT_EQ(ReadSheet(g), Sheet({"a b f g"}));
  CheckConsistent(g);
}

// The range covers columns 0 and 1 and the block columns 3 and 4, so the block must keep its width
// and its entry in the merge list.
TEST(StructureTest, BlockWhollyRightOfRangeIsUntouched) {
  TKelGrid g;
  LoadSheet(g, {"a b c d e"});
  g.MergeCells(0, 3, 0, 4);
  g.DelColOfMergeCell(0, 2);
  EXPECT_EQ(g.GetCellList()->Get(3)->GetCols(), 2);
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 1);
}

// An inserted row takes its height from the row above the insertion point but not that row's
// record number, because two rows naming one record would be wrong. The rows behind keep their own
// records at their new indexes.
TEST(StructureTest, RowRecordsFollowInsertAndDelete) {
  TKelGrid g;
  LoadSheet(g, {"a", "b", "c"});
  GridAccess::RowHeights(g)[0].Height = 30;
  GridAccess::RowHeights(g)[1].Height = 40;
  GridAccess::RowHeights(g)[1].DBRecNo = 7;
  g.CalTotalWH(1, 0);
  // The former row 2, still at the default height, ends up at index 4, behind the two copies of
  // height 40.
  g.InsertRow(2, 2, false);  // template: row 1, height 40
  ASSERT_EQ(g.GetRows(), 5);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].Height, 40);
  EXPECT_EQ(GridAccess::RowHeights(g)[3].Height, 40);
  EXPECT_EQ(GridAccess::RowHeights(g)[2].DBRecNo, 0);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].DBRecNo, 7);
  EXPECT_EQ(GridAccess::RowHeights(g)[4].Height, g.GetDefaultRowHeight());
  CheckConsistent(g);
  // This removes the row that held record 7. Rows of 30, 40, 40 and the default 18 remain, and the
  // last TotalHeight is their running sum, 128.
  g.DeleteRow(1);
  EXPECT_EQ(GridAccess::RowHeights(g)[0].Height, 30);
  EXPECT_EQ(GridAccess::RowHeights(g)[1].Height, 40);
  EXPECT_EQ(GridAccess::RowHeights(g).back().TotalHeight, 30 + 40 + 40 + 18);
  CheckConsistent(g);
}

// A hidden last row must pass neither its height nor its hidden state on to rows appended after
// it, or the new rows would not be seen.
TEST(StructureTest, AppendAfterHiddenLastRowUsesDefaultHeight) {
  TKelGrid g;
  LoadSheet(g, {"a", "b"});
  g.SetRowVisible(1, false);
  g.AppendRow(2, false);
  ASSERT_EQ(g.GetRows(), 4);
  for (Integer r = 2; r < 4; ++r) {
    EXPECT_EQ(GridAccess::RowHeights(g)[r].Height, g.GetDefaultRowHeight());
    EXPECT_TRUE(GridAccess::RowHeights(g)[r].Visible);
  }
  CheckConsistent(g);
}

// Nothing lies above an insert at row 0, so the format comes from the old first row. Only the
// format is copied: the new cells have no text.
TEST(StructureTest, InsertRowsAtTopWithFormatCopiesOldFirstRow) {
  TKelGrid g;
  LoadSheet(g, {"a b", "c d"});
  CellAt(g, 0, 0)->SetBackColor(0x00FF00);
  CellAt(g, 0, 1)->SetAlignment(taRightJustify);
  g.InsertRow(0, 3, true);
  for (Integer r = 0; r < 3; ++r) {
    // With two columns, row r begins at index r * 2. This check aborts the test on an empty slot,
    // because the lines below dereference the cell.
    ASSERT_NE(g.GetCellList()->Get(r * 2), nullptr);
    EXPECT_EQ(g.GetCellList()->Get(r * 2)->GetBackColor(), 0x00FF00);
    EXPECT_EQ(g.GetCellList()->Get(r * 2 + 1)->GetAlignment(), taRightJustify);
    EXPECT_TRUE(GridAccess::StoredText(g.GetCellList()->Get(r * 2)).empty());
  }
  EXPECT_EQ(ReadSheet(g)[3], "a b");
  CheckConsistent(g);
}

// The current cell through the structure operations.
struct CurrentCase {
  const char* Name;
  // The cell that is current before Op; AfterRow and AfterCol tell where it must be afterwards,
  // with a row of -1 for no current cell.
  Integer Row, Col;
  std::function<void(TKelGrid&)> Op;
  Integer AfterRow, AfterCol;
};

void PrintTo(const CurrentCase& c, std::ostream* os) { *os << c.Name; }

class CurrentCellTable : public ::testing::TestWithParam<CurrentCase> {};

// Row, column and focus index are three separate fields that must describe the same cell after
// each operation. They are set directly here, so no selection logic runs before Op.
TEST_P(CurrentCellTable, CurrentCellFollows) {
  const CurrentCase& tc = GetParam();
  TKelGrid g;
  LoadSheet(g, {". . . .", ". . . .", ". . . .", ". . . ."});
  GridAccess::Row(g) = tc.Row;
  GridAccess::Col(g) = tc.Col;
  GridAccess::FocusIndex(g) = tc.Row * g.GetCols() + tc.Col;
  tc.Op(g);
  EXPECT_EQ(GridAccess::Row(g), tc.AfterRow);
  EXPECT_EQ(GridAccess::Col(g), tc.AfterCol);
  // The column count is read again after Op, because a column insert changes the index even for an
  // unmoved row. From (1, 2) in 4 columns, index 6, three columns inserted on the left lead to (1,
  // 5) in 7 columns, index 12. A position outside the grid must give -1.
  const Integer index = g.ErrorRowCol(GridAccess::Row(g), GridAccess::Col(g))
                            ? -1
                            : GridAccess::Row(g) * g.GetCols() + GridAccess::Col(g);
  EXPECT_EQ(GridAccess::FocusIndex(g), index);
}

// Deleting the current row normally leaves the index alone, so the next row moves up into it.
// Deleting the last row has no such successor, and the index goes from 3 to 2. Row 0 is the
// exception: the current row becomes -1 while the column keeps its value.
const CurrentCase kCurrent[] = {
    {"InsertAboveMovesDown", 2, 1, [](TKelGrid& g) { g.InsertRow(1, 2, false); }, 4, 1},
    {"InsertBelowStays", 0, 1, [](TKelGrid& g) { g.InsertRow(2, 1, false); }, 0, 1},
    {"AppendStays", 3, 3, [](TKelGrid& g) { g.AppendRow(5, false); }, 3, 3},
    {"DeleteAboveMovesUp", 2, 1, [](TKelGrid& g) { g.DeleteRow(0); }, 1, 1},
    {"DeleteOwnRowStays", 2, 1, [](TKelGrid& g) { g.DeleteRow(2); }, 2, 1},
    {"DeleteOwnLastRowGoesUp", 3, 1, [](TKelGrid& g) { g.DeleteRow(3); }, 2, 1},
    {"DeleteRowZeroOnRowZeroDropsCurrent", 0, 1, [](TKelGrid& g) { g.DeleteRow(0); }, -1, 1},
    {"InsertColLeftMovesRight", 1, 2, [](TKelGrid& g) { g.InsertCol(0, 3); }, 1, 5},
    {"DeleteColLeftMovesLeft", 1, 2, [](TKelGrid& g) { g.DeleteCol(1); }, 1, 1},
    {"DeleteOwnLastColGoesLeft", 1, 3, [](TKelGrid& g) { g.DeleteCol(3); }, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Ops, CurrentCellTable, ::testing::ValuesIn(kCurrent),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(StructureTest, DeletingAboveTheCurrentRowRaisesAfterEnterCell) {
  TKelGrid g;
  LoadSheet(g, {". .", ". .", ". .", ". ."});
  // The list is read directly after each delete, so the event must be raised within the call and
  // not later.
  g.SetDelayFireEvent(false);
  std::vector<std::pair<Integer, Integer>> seen;
  // The handler records every call, so both a missing and a doubled event show up in the size of
  // the list.
  GridAccess::OnAfterEnterCell(g) = [&](TObject*, Integer r, Integer c) { seen.emplace_back(r, c); };
  GridAccess::Row(g) = 2;
  GridAccess::Col(g) = 1;
  g.DeleteRow(0);
  ASSERT_EQ(seen.size(), 1u);
  // The event reports the place after the delete: row 2 has become row 1.
  EXPECT_EQ(seen[0], std::make_pair(1, 1));
  // Writing the field raises no event, so the list still holds the one entry from above. Three
  // rows remain at this point.
  GridAccess::Row(g) = 0;
  GridAccess::FocusIndex(g) = 0 * g.GetCols() + 1;
  g.DeleteRow(2);  // below the current row: nothing to tell
  EXPECT_EQ(seen.size(), 1u);
  g.DeleteRow(0);  // row 0 under the current row 0: no current cell, no event
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(GridAccess::FocusIndex(g), -1);
  EXPECT_EQ(seen.size(), 1u);
}

// A request that would pass the limit is refused whole and not cut down to fit: 98 + 3 leaves 98
// columns, while 98 + 2 reaches exactly 100. The 4 after SetCols(101) is the column count of a new
// grid.
TEST(StructureTest, ColumnLimitIsAHundred) {
  TKelGrid g;
  g.SetCols(101);
  EXPECT_EQ(g.GetCols(), 4);
  g.SetCols(100);
  EXPECT_EQ(g.GetCols(), 100);
  g.AppendCol(1, false);
  EXPECT_EQ(g.GetCols(), 100);
  g.InsertCol(0, 1);
  EXPECT_EQ(g.GetCols(), 100);
  g.SetCols(98);
  g.AppendCol(3, false);
  EXPECT_EQ(g.GetCols(), 98);
  g.AppendCol(2, false);
  EXPECT_EQ(g.GetCols(), 100);
  CheckConsistent(g);
}

TEST(StructureTest, SetRowsAndColsDropEveryCell) {
  TKelGrid g;
  LoadSheet(g, {"a b", "c d"});
  g.MergeCells(0, 0, 1, 0);
  // Even a change that only adds a row clears the contents and the block, unlike AppendRow, which
  // keeps both.
  g.SetRows(3);
  EXPECT_EQ(ReadSheet(g), Sheet({". .", ". .", ". ."}));
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);
  // SetRows has just emptied the sheet, so a fresh text is needed to show that SetCols clears
  // cells as well.
  GridAccess::SetStoredText(CellAt(g, 1, 1), u"x");
  g.SetCols(5);
  EXPECT_EQ(ReadSheet(g), Sheet({". . . . .", ". . . . .", ". . . . ."}));
  CheckConsistent(g);
}

TEST(StructureTest, BadCountsAreRefused) {
  TKelGrid g;
  LoadSheet(g, {"a b", "c d"});
  g.SetRows(-1);
  g.SetCols(-3);
  g.AppendRow(0, false);
  g.AppendRow(-2, false);
  g.InsertRow(0, 0, false);
  g.InsertCol(0, -1);
  g.AppendCol(0, false);
  EXPECT_EQ(ReadSheet(g), Sheet({"a b", "c d"}));
  // Rows x columns beyond what the cell list can address leave the sheet.
  g.SetCols(100);
  // From here only the row count is compared, since SetCols(100) has already dropped the texts.
  // Each way of adding rows has to refuse the size by itself.
  g.SetRows(2000000);  // 200 million cells
  EXPECT_EQ(g.GetRows(), 2);
  g.InternalSetRows(2000000);
  EXPECT_EQ(g.GetRows(), 2);
  g.AppendRow(2000000, false);
  EXPECT_EQ(g.GetRows(), 2);
  // The present 2 rows plus this count exceed the largest signed 32-bit number, so a sum formed in
  // that width would turn negative and slip past a plain upper limit.
  g.InsertRow(1, 0x7FFFFFFF, false);
  EXPECT_EQ(g.GetRows(), 2);
  g.SetCols(2);
  // The product can overflow with few columns too: 2 x 0x7FFFFFFF is 4294967294, which reads as -2
  // in signed 32 bits.
  g.SetRows(0x7FFFFFFF);
  EXPECT_EQ(g.GetRows(), 2);
  CheckConsistent(g);
}

TEST(StructureTest, GroupedGridRefusesWithMessage) {
  BoundGrid g;
  LoadSheet(g, {"a b", "c d"});
  GridAccess::Grouped(g) = true;
  g.InsertRow(0, 1, false);
  g.DeleteRow(0);
  g.InsertCol(0, 1);
  g.DeleteCol(0);
  // One message for each of the four calls, in call order, so index 0 belongs to InsertRow and
  // index 3 to DeleteCol. A refusal here is a message and not an exception.
  ASSERT_EQ(g.Messages.size(), 4u);
  EXPECT_EQ(g.Messages[0], u"Can not insert row on a grouped grid");
  EXPECT_EQ(g.Messages[3], u"Can not delete column on a grouped grid");
  EXPECT_EQ(g.LastCaption, u"提示");
  EXPECT_EQ(g.LastFlags, 0x40);
  EXPECT_EQ(ReadSheet(g), Sheet({"a b", "c d"}));
}

// A grid bound to an active dataset.
class DataGrid : public TKelGrid {
 public:
  // Both overrides answer true without any dataset behind them, which is enough to put the grid on
  // its bound paths.
  Boolean DataLinkActive() const override { return true; }
  Boolean DataSetRecordCount() const override { return true; }
};

TEST(StructureTest, BoundRowCannotBeDeleted) {
  DataGrid g;
  g.SetRows(0);  // ignored: the rows follow the records
  EXPECT_EQ(g.GetRows(), 4);
  GridAccess::TitleRows(g) = 1;
  GridAccess::FooterRows(g) = 1;
  // With one title and one footer row among the four, rows 1 and 2 are the data rows. A record
  // number other than 0 ties a row to a record.
  for (Integer r = 1; r <= 2; ++r) GridAccess::RowHeights(g)[r].DBRecNo = r;
  GridAccess::Sorted(g) = true;
  // The refusal is silent: no exception is expected, and the row count stays at 4.
  g.DeleteRow(1);
  EXPECT_EQ(g.GetRows(), 4);
  GridAccess::RowHeights(g)[2].DBRecNo = 0;  // an appended row, not yet a record
  g.DeleteRow(2);
  EXPECT_EQ(g.GetRows(), 3);
  g.DeleteRow(0);  // a title row
  EXPECT_EQ(g.GetRows(), 2);
  // Deleting the title row must lower the title count too, or the next data row would be taken for
  // a title.
  EXPECT_EQ(g.GetTitleRows(), 0);
}

TEST(StructureTest, StructureWorksBeforeTheGridIsShown) {
  TKelGrid g;
  g.SetVisible(false);
  // The test means something only while this flag is set, so it stops here if hiding the grid no
  // longer leaves it set.
  ASSERT_TRUE(GridAccess::Creating(g));
  LoadSheet(g, {"a b", "c d"});
  g.InsertRow(1, 1, false);
  g.InsertCol(1, 1);
  // After the two inserts the sheet reads "a . b", ". . .", "c . d"; the delete takes the first of
  // these rows.
  g.DeleteRow(0);
  EXPECT_EQ(ReadSheet(g), Sheet({". . .", "c . d"}));
  CheckConsistent(g);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The arguments are a first index and a count. A negative start, a count of zero or less and a
// start past the end must each leave the 3 x 2 block whole.
TEST(StructureTest, SplittingWithBadRangesIsSafe) {
  TKelGrid g;
  LoadSheet(g, {"a b c", "d e f", "g h i"});
  g.MergeCells(0, 0, 2, 1);
  const Sheet before = ReadSheet(g);
  g.DelRowOfMergeCell(-1, 5);
  g.DelRowOfMergeCell(1, 0);
  g.DelColOfMergeCell(0, -2);
  g.DelColOfMergeCell(7, 1);
  EXPECT_EQ(ReadSheet(g), before);
  // A range reaching past the end is cut at the end of the sheet.
  g.DelRowOfMergeCell(1, 0x7FFFFFFF);
  // The cut at row 1 leaves a piece of one row on top. Index 3 is row 1, column 0 in three
  // columns, the origin of the lower piece with rows 1 and 2.
  EXPECT_EQ(g.GetCellList()->Get(0)->GetRows(), 1);
  EXPECT_EQ(g.GetCellList()->Get(3)->GetRows(), 2);
  // Deleting from the bottom up keeps the index of the row still to go valid. The upper piece
  // survives as one row of two columns.
  g.DeleteRow(2);
  g.DeleteRow(1);
  EXPECT_EQ(ReadSheet(g), Sheet({"a@1x2 # c"}));
  CheckConsistent(g);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
