// The focus cell: setters, SetFocusCell, the searches and their bounds,
// hidden cells, Tab order and the focus events' order.
#include <map>

#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using Log = std::vector<std::string>;

TEST(NavTest, ClickAndArrowsMoveTheFocusWithTheEventsInOrder) {
  NavSheet s;
  s.Click(2, 1);
  EXPECT_EQ(s.At(), std::make_pair(2, 1));
  EXPECT_EQ(s.Log, (Log{"before 2,1", "after 2,1"}));
  s.Log.clear();
  // The search asks about the cell it finds, and the move asks again
  // after the cell left has heard of it.
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  EXPECT_EQ(s.Log, (Log{"before 3,1", "leave 2,1", "before 3,1", "after 3,1"}));
  // The search's question can refuse what the move's would let in, and the
  // other way round: the move's refusal keeps the focus.
  s.Log.clear();
  int asked = 0;
  s.G->SetOnBeforeEnterCell([&](TObject*, Integer R, Integer C, Boolean& Can) {
    s.Log.push_back("before " + std::to_string(R) + "," + std::to_string(C));
    Can = ++asked != 2;
  });
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  EXPECT_EQ(s.Log, (Log{"before 4,1", "leave 3,1", "before 4,1"}));
}

TEST(NavTest, SettersIgnoreTheCurrentValueAndMinusOneClearsBoth) {
  NavSheet s;
  s.Focus(3, 2);
  s.G->SetCol(2);
  s.G->SetRow(3);
  s.G->SetCol(99);
  s.G->SetRow(99);
  EXPECT_TRUE(s.Log.empty());
  EXPECT_EQ(s.At(), std::make_pair(3, 2));

  s.G->SetCol(4);
  s.Flush();
  EXPECT_EQ(s.Log, (Log{"leave 3,2", "before 3,4", "after 3,4"}));
  EXPECT_EQ(s.G->GetFocusIndex(), 3 * 6 + 4);
  s.Log.clear();
  s.G->SetRow(5);
  s.Flush();
  EXPECT_EQ(s.Log, (Log{"leave 3,4", "before 5,4", "after 5,4"}));
  EXPECT_EQ(s.G->GetFocusIndex(), 5 * 6 + 4);

  s.G->SetCol(-1);
  EXPECT_EQ(s.At(), std::make_pair(-1, -1));
  EXPECT_EQ(s.G->GetFocusIndex(), -1);
  s.Focus(1, 1);
  s.G->SetRow(-1);
  EXPECT_EQ(s.At(), std::make_pair(-1, -1));
}

TEST(NavTest, ARefusalKeepsTheFocusAfterLeaveHasFired) {
  NavSheet s;
  s.Focus(1, 1);
  s.Refused = {1 * 1000 + 3};
  s.G->SetCol(3);
  EXPECT_EQ(s.At(), std::make_pair(1, 1));
  EXPECT_EQ(s.Log, (Log{"leave 1,1", "before 1,3"}));
  s.Log.clear();
  s.Refused = {4 * 1000 + 4};
  s.Click(4, 4);
  EXPECT_EQ(s.At(), std::make_pair(1, 1));
  // A click ends with the focus cell's OnAfterEnterCell, refused or not.
  EXPECT_EQ(s.Log, (Log{"leave 1,1", "before 4,4", "after 1,1"}));
}

TEST(NavTest, SetFocusCellOnTheCurrentCellAsksButDoesNotEnter) {
  NavSheet s;
  s.Focus(2, 2);
  s.G->SetFocusCell(2, 2);
  EXPECT_EQ(s.Log, (Log{"leave 2,2", "before 2,2"}));
  s.Log.clear();
  s.G->SetFocusCell(40, 0);  // out of range: nothing
  s.G->SetFocusCell(0, -1);
  EXPECT_TRUE(s.Log.empty());
}

TEST(NavTest, RightOnTheLastColumnWrapsOnlyWithAutoNextRowCol) {
  NavSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Exclude(kgoAutoNextRowCol);
  s.G->SetOptions(o);
  s.Focus(2, 5);
  s.Key(Qt::Key_Right);
  EXPECT_EQ(s.At(), std::make_pair(2, 5));
  EXPECT_TRUE(s.Log.empty());

  // With the option the next row's first cell that is not part of a block
  // merged from the starting row takes the focus.
  o.Include(kgoAutoNextRowCol);
  s.G->SetOptions(o);
  s.G->MergeCells(2, 4, 3, 5);
  s.G->MergeCells(3, 0, 3, 1);
  s.Focus(2, 4);
  s.Key(Qt::Key_Right);
  EXPECT_EQ(s.At(), std::make_pair(3, 0));
  s.Key(Qt::Key_Right);
  EXPECT_EQ(s.At(), std::make_pair(3, 2)) << "the merged block (3,0)-(3,1) is one stop";
}

// A merged block whose first row is hidden still takes the focus on its
// origin; the check that the focus cell is shown asks OnBeforeEnterCell
// about it once more.
TEST(NavTest, TheFocusOnAHiddenRowOfAShownBlockIsAskedAboutAgain) {
  NavSheet s;
  s.G->MergeCells(2, 1, 4, 1);
  s.G->SetRowHeight(2, 0);
  s.Focus(0, 0);
  s.G->SetFocusCell(2, 1);
  s.Flush();
  EXPECT_EQ(s.At(), std::make_pair(2, 1));
  EXPECT_EQ(s.Log, (Log{"leave 0,0", "before 2,1", "before 2,1", "after 2,1"}));
}

TEST(NavTest, HiddenColumnsAndRowsAreSkippedByEverySearch) {
  NavSheet s;
  s.G->SetColWidth(2, 0);
  s.G->SetColWidth(3, 1);
  s.G->SetRowHeight(4, 0);
  s.Focus(3, 1);
  s.Key(Qt::Key_Right);
  EXPECT_EQ(s.At(), std::make_pair(3, 4));
  s.Key(Qt::Key_Left);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(5, 1));
  s.Key(Qt::Key_Up);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
}

// Every search visits each position once at most and asks
// OnBeforeEnterCell once per position passed, each position of a merged
// block too (but not those of the start's own block), even when nothing can
// be entered.
TEST(NavTest, SearchesAreBoundedWhenEveryCellRefuses) {
  struct Case {
    const char* Name;
    Qt::Key Key;
    Integer Row, Col;
  };
  const Case cases[] = {{"right", Qt::Key_Right, 0, 0},
                        {"tab", Qt::Key_Tab, 0, 0},
                        {"left", Qt::Key_Left, 29, 7},
                        {"down", Qt::Key_Down, 0, 0},
                        {"up", Qt::Key_Up, 29, 7}};
  for (const Case& c : cases) {
    NavSheet s(30, 8);
    s.G->MergeCells(5, 2, 8, 4);
    s.Focus(c.Row, c.Col);
    std::map<Integer, int> asked;
    s.G->SetOnBeforeEnterCell([&](TObject*, Integer R, Integer C, Boolean& Can) {
      ++asked[R * 1000 + C];
      Can = false;
    });
    s.Key(c.Key);
    EXPECT_EQ(s.At(), std::make_pair(c.Row, c.Col)) << c.Name;
    for (const auto& [cell, n] : asked) EXPECT_EQ(n, 1) << c.Name << " asked " << cell << " " << n << " times";
    // Every cell but the start.
    EXPECT_EQ(asked.size(), size_t{30 * 8 - 1}) << c.Name;
  }
}

TEST(NavTest, TabFollowsAnExplicitSuccessorAndShiftTabIsLeft) {
  NavSheet s;
  NavCellAt(*s.G, 1, 1)->SetTabNextRow(6);
  NavCellAt(*s.G, 1, 1)->SetTabNextCol(3);
  s.Focus(1, 1);
  s.Key(Qt::Key_Tab);
  EXPECT_EQ(s.At(), std::make_pair(6, 3));
  EXPECT_EQ(s.Log, (Log{"before 6,3", "leave 1,1", "before 6,3", "after 6,3"}));
  s.Key(Qt::Key_Tab);
  EXPECT_EQ(s.At(), std::make_pair(6, 4));
  s.Log.clear();
  s.Key(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(s.At(), std::make_pair(6, 3));
  EXPECT_EQ(s.Log, (Log{"before 6,3", "leave 6,4", "before 6,3", "after 6,3"}));
}

TEST(NavTest, TabOnTheLastShownCellLeavesTheGrid) {
  NavSheet s;
  EXPECT_TRUE(s.G->IsLastTabCell(11, 5));
  EXPECT_FALSE(s.G->IsLastTabCell(11, 4));
  EXPECT_FALSE(s.G->IsLastTabCell(10, 5));
  for (Integer r = 9; r < 12; ++r) s.G->SetRowHeight(r, 0);
  EXPECT_TRUE(s.G->IsLastTabCell(8, 5)) << "only hidden rows follow";
  NavCellAt(*s.G, 8, 5)->SetTabNextRow(0);
  NavCellAt(*s.G, 8, 5)->SetTabNextCol(0);
  EXPECT_FALSE(s.G->IsLastTabCell(8, 5)) << "an explicit successor keeps Tab in the grid";
  EXPECT_FALSE(s.G->IsLastTabCell(-1, 0));

  // The dialog code asks for Tab unless Tab is down on the last cell.
  s.Focus(11, 5);
  TMessage m{WM_GETDLGCODE, 0, 0, 0};
  s.G->Perform(m);
  EXPECT_EQ(m.Result, DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
}

TEST(NavTest, DelayFireEventPostsAfterEnterCell) {
  NavSheet s;
  s.G->SetDelayFireEvent(true);
  s.Focus(1, 1);
  QTest::keyClick(s.W(), Qt::Key_Down);
  EXPECT_EQ(s.Log, (Log{"before 2,1", "leave 1,1", "before 2,1"})) << "OnAfterEnterCell waits for the key to return";
  ProcessMessages();
  EXPECT_EQ(s.Log, (Log{"before 2,1", "leave 1,1", "before 2,1", "after 2,1"}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
