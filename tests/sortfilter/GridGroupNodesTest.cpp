// Opening and closing groups on a hand-built outline: sub-groups keep their
// own state, footers follow their group, the header glyph and the group
// lines follow what is shown, and a click toggles the current row's group.
#include <gtest/gtest.h>

#include <string>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

// H = header, F = footer, r = record; the digit is the level.
//   0 H1  1 H2  2 r  3 r  4 F2  5 H2  6 r  7 F2  8 F1  9 H1  10 r  11 F1
// Collapsed to the outermost groups, as grouping leaves it.
struct Outline : ::testing::Test {
  TKelGrid g;
  void SetUp() override {
    const char* kinds[] = {"H1", "H2", "r", "r", "F2", "H2", "r", "F2", "F1", "H1", "r", "F1"};
    g.SetRows(12);
    g.SetCols(3);
    auto& rows = A::RowHeights(g);
    for (Integer i = 0; i < 12; ++i) {
      const std::string k = kinds[i];
      TRowInfo& r = rows[i];
      r.RowType = k[0] == 'H' ? 1 : k[0] == 'F' ? 2 : 0;
      r.GroupedCol = r.RowType ? k[1] - '0' : 0;
      r.CloneHeight = 20;
      r.PhyCloneHeight = 5.0;
      const bool shown = k == "H1";
      r.Height = shown ? 20 : 0;
      r.Visible = shown;
    }
    A::Grouped(g) = true;
    A::GroupHeaderRow(g) = 0;
    A::GroupFooterRow(g) = 11;
    g.CalTotalWH(1, 0);
  }
  std::string Shown() {
    std::string s;
    for (Integer r = 0; r < g.GetRows(); ++r) s += A::RowHeights(g)[r].Height > 0 ? '1' : '0';
    return s;
  }
  Integer GlyphWidth(Integer Row, Integer Col) {
    TCellInfo* c = g.Cells(Row, Col);
    return c->GetGraphic()->GetBitmap()->GetWidth();
  }
};

TEST_F(Outline, SubGroupsKeepTheirOwnState) {
  struct Step {
    const char* What;
    void (TCustomKelGrid::*Op)(Integer);
    Integer Row;
    std::string Want;
  } steps[] = {
      {"open the first group", &TCustomKelGrid::ExpandNode, 0, "110001001100"},
      {"open its first sub-group", &TCustomKelGrid::ExpandNode, 1, "111111001100"},
      {"open again: nothing", &TCustomKelGrid::ExpandNode, 1, "111111001100"},
      {"close the first group, footer included", &TCustomKelGrid::CloseNode, 0, "100000000100"},
      {"reopen: the open sub-group shows again", &TCustomKelGrid::ExpandNode, 0, "111111001100"},
      {"close the sub-group", &TCustomKelGrid::CloseNode, 1, "110001001100"},
      {"a record row is no header", &TCustomKelGrid::ExpandNode, 2, "110001001100"},
      {"open the second group", &TCustomKelGrid::ExpandNode, 9, "110001001111"},
  };
  for (const Step& s : steps) {
    (g.*s.Op)(s.Row);
    EXPECT_EQ(Shown(), s.Want) << s.What;
  }
  EXPECT_TRUE(g.Expanded(0));
  EXPECT_FALSE(g.Expanded(1));
  // The totals follow the heights.
  EXPECT_EQ(A::RowHeights(g)[11].TotalHeight - A::RowHeights(g)[0].TotalHeight, 6 * 20);
}

TEST_F(Outline, GlyphAndGroupLinesFollowTheState) {
  g.ExpandNode(0);
  EXPECT_EQ(GlyphWidth(0, 0), 9);
  // The first group's footer closes it on screen.
  EXPECT_EQ(A::RowHeights(g)[8].Reserved, 1);
  g.ExpandNode(1);
  EXPECT_EQ(GlyphWidth(1, 1), 9);
  EXPECT_EQ(A::RowHeights(g)[4].Reserved, 2);
  g.CloseNode(1);
  EXPECT_EQ(A::RowHeights(g)[4].Reserved, 2);  // the mark stays with the hidden footer
  EXPECT_FALSE(g.Expanded(1));
}

TEST_F(Outline, ClickTogglesTheCurrentRowsGroupAndUngroupedGridsIgnoreIt) {
  A::Row(g) = 9;
  g.ClickGroupHeader();
  EXPECT_EQ(Shown(), "100000000111");
  g.ClickGroupHeader();
  EXPECT_EQ(Shown(), "100000000100");
  A::Row(g) = 10;
  g.ClickGroupHeader();
  EXPECT_EQ(Shown(), "100000000100");

  A::Grouped(g) = false;
  A::Row(g) = 0;
  g.ClickGroupHeader();
  g.ExpandNode(0);
  EXPECT_EQ(Shown(), "100000000100");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
