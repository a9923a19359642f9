// The grouping marks of rows: header, footer and grand-total rows, the
// expanded flag of header rows, and the reset of the grouped state.
#include <gtest/gtest.h>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

TEST(GridGroupState, RowTypeAndExpandedFlag) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(2);
  auto& rows = A::RowHeights(g);
  rows[0].RowType = 1;  // header of level 1
  rows[0].GroupedCol = 1;
  rows[0].State = 4;    // other flags are kept apart from the expanded flag
  rows[2].RowType = 2;  // its footer
  rows[2].GroupedCol = 1;
  rows[2].State = 1;  // a footer's State is not reported

  struct Case {
    Integer Row;
    bool Grouped;
    Integer Type, State, Group;
  } cases[] = {
      {0, true, 1, 4, 0}, {0, false, 1, 4, -1}, {1, true, 0, 0, -1},
      {2, true, 2, 0, 0}, {-1, true, 0, 0, -1}, {4, true, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    A::Grouped(g) = c.Grouped;
    Integer state = 99, group = 99;
    EXPECT_EQ(g.RowType(c.Row, state, group), c.Type);
    EXPECT_EQ(state, c.State);
    EXPECT_EQ(group, c.Group);
  }

  EXPECT_FALSE(g.Expanded(0));
  g.SetRowState(0, true);
  EXPECT_TRUE(g.Expanded(0));
  EXPECT_EQ(rows[0].State, 5);
  g.SetRowState(0, false);
  EXPECT_FALSE(g.Expanded(0));
  EXPECT_EQ(rows[0].State, 4);
  // Rows outside the grid are neither expanded nor changed.
  g.SetRowState(-1, true);
  g.SetRowState(4, true);
  EXPECT_FALSE(g.Expanded(-1));
  EXPECT_FALSE(g.Expanded(4));
}

TEST(GridGroupState, SetGroupedFalseClearsEveryColumnsMarks) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  A::Grouped(g) = true;
  for (Integer c = 0; c < 2; ++c) {
    A::SetColGrouped(g.Columns(c), true);
    A::SetOriGroupCol(g.Columns(c), 2 - c);
  }
  g.SetGroupedFalse();
  EXPECT_FALSE(g.GetGrouped());
  for (Integer c = 0; c < 3; ++c) {
    EXPECT_FALSE(g.Columns(c)->GetColGrouped()) << c;
    EXPECT_EQ(g.Columns(c)->GetOriGroupCol(), -1) << c;
  }
}
