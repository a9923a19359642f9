// The view's invariant: each fault planted in a sound view is named, the
// frozen rules apply only where the grid shows a frozen part, and frozen
// counts may reach past the sheet.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/core/view/KelView.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A sound view of a 6 x 4 sheet: 2 rows and 1 column frozen, the current
// cell at (3, 2), a block selected and the scrolling part from (2, 1).
struct SoundView {
  TKelGrid g;
  TKelView v{g.Sheet()};
  SoundView() {
    g.SetCols(4);
    g.SetRows(6);
    v.SetFixRowCount(2);
    v.SetFixColCount(1);
    v.MoveTo(3, 2);
    v.SetSaveIndex(0);
    v.Select(TRowCol{2, 1}, TRowCol{4, 3});
    v.SetLeftTop(TRowCol{2, 1});
  }
};

struct FaultCase {
  const char* Name;
  std::function<void(TKelView&)> Plant;
  const char* Named;  // a part of the description
};

const FaultCase kFaults[] = {
    {"row past the sheet", [](TKelView& v) { v.SetRow(6); }, "current row 6"},
    {"row below -1", [](TKelView& v) { v.SetRow(-2); }, "current row -2"},
    {"column past the sheet", [](TKelView& v) { v.SetCol(4); }, "current column 4"},
    {"focused slot past the sheet", [](TKelView& v) { v.SetFocusIndex(24); }, "focused slot 24"},
    {"focused slot of another cell", [](TKelView& v) { v.SetFocusIndex(0); }, "is not the current cell"},
    {"saved slot past the sheet", [](TKelView& v) { v.SetSaveIndex(24); }, "saved slot 24"},
    {"selection corner outside",
     [](TKelView& v) {
       v.Select(v.MultiSelBegin(), TRowCol{6, 0});
     },
     "selection corner outside"},
    {"half-cleared selection corner",
     [](TKelView& v) {
       v.Select(TRowCol{-1, 2}, v.MultiSelEnd());
     },
     "selection corner outside"},
    {"selection backwards",
     [](TKelView& v) {
       v.Select(TRowCol{4, 3}, TRowCol{2, 1});
     },
     "selection runs backwards"},
    {"first position past the sheet",
     [](TKelView& v) {
       v.SetLeftTop(TRowCol{2, 4});
     },
     "outside the sheet"},
    {"first position in the frozen rows",
     [](TKelView& v) {
       v.SetLeftTop(TRowCol{1, 1});
     },
     "frozen rows"},
    {"first position in the frozen columns",
     [](TKelView& v) {
       v.SetLeftTop(TRowCol{2, 0});
     },
     "frozen columns"},
    {"negative frozen count", [](TKelView& v) { v.SetFixColCount(-1); }, "negative frozen count"},
};

TEST(ViewTest, EachPlantedFaultIsNamed) {
  EXPECT_EQ(SoundView().v.CheckInvariants(true), "");
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.Name);
    SoundView s;
    c.Plant(s.v);
    const std::string broken = s.v.CheckInvariants(true);
    EXPECT_NE(broken.find(c.Named), std::string::npos) << broken;
  }
}

TEST(ViewTest, FrozenRulesApplyOnlyWhereTheyShowAndCountsMayPassTheSheet) {
  SoundView s;
  s.v.SetLeftTop(TRowCol{0, 0});
  EXPECT_NE(s.v.CheckInvariants(true), "");
  EXPECT_EQ(s.v.CheckInvariants(false), "") << "a grid type without a frozen part scrolls from the origin";
  s.v.SetFixRowCount(10);
  s.v.SetFixColCount(9);
  EXPECT_EQ(s.v.CheckInvariants(true), "") << "the whole sheet frozen: the first position anywhere in it";
}

TEST(ViewTest, TheFirstPositionMayStandOnFrozenLinesThatDoNotShow) {
  SoundView s;
  s.g.SetColVisible(0, false);
  s.g.SetRowVisible(1, false);
  s.v.SetLeftTop(TRowCol{1, 0});
  EXPECT_EQ(s.v.CheckInvariants(true), "") << "hidden frozen lines right before the scrolling part";
  s.v.SetLeftTop(TRowCol{0, 0});
  EXPECT_NE(s.v.CheckInvariants(true).find("frozen rows"), std::string::npos) << "row 0 shows";
}

// The grid's own view, through the grid: its check reports the view's, and
// its setters keep frozen counts that reach past the sheet.
TEST(ViewTest, TheGridChecksItsViewAndKeepsFrozenCountsPastItsSheet) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  g.SetCols(4);
  g.SetRows(6);
  g.SetFixRowCount(2);
  g.SetFocusCell(3, 2);
  EXPECT_EQ(g.CheckInvariants(), "");
  EXPECT_EQ(g.GetCurrentRow(), g.View().Row());
  EXPECT_EQ(g.GetFocusIndex(), 3 * 4 + 2);
  EXPECT_GE(g.GetLeftTop().Row, 2);
  g.View().SetCol(7);
  EXPECT_EQ(g.CheckInvariants(), g.View().CheckInvariants(true));
  EXPECT_NE(g.CheckInvariants(), "");
  g.View().SetCol(2);

  g.SetFixRowCount(10);
  g.DeleteRow(5);
  EXPECT_EQ(g.GetFixRowCount(), 10) << "the count stays when the sheet shrinks";
  g.AppendRow(6, false);
  EXPECT_EQ(g.GetFixRowCount(), 10);
  EXPECT_EQ(g.CheckInvariants(), "");
}

// The fields that go together change together: the focused slot with the
// current cell, the offsets back after a trial however it ends, the focus
// cell's frame with its outline.
TEST(ViewTest, VerbsChangeTheFieldsThatGoTogether) {
  SoundView s;
  TKelView& v = s.v;
  EXPECT_EQ(v.FocusIndex(), 3 * 4 + 2);
  v.MoveTo(5, 3);
  EXPECT_EQ(v.FocusIndex(), 5 * 4 + 3);
  v.MoveTo(2, -1);
  EXPECT_EQ(v.FocusIndex(), -1) << "a row without a column focuses no slot";
  EXPECT_EQ(v.CheckInvariants(true), "");

  v.SetOffsets(7, 9);
  try {
    const TKelView::TOffsetTrial trial(v);
    v.SetOffset(true, -500);
    v.SetOffset(false, -300);
    throw 1;
  } catch (int) {}
  EXPECT_EQ(v.LeftOff(), 7);
  EXPECT_EQ(v.TopOff(), 9);

  v.SetFocusOutline(TRect{0, 0, 10, 10}, TRect{2, 2, 5, 5});
  EXPECT_TRUE(v.FocusOutlineShown());
  v.SetFocusOutline(TRect{}, TRect{2, 2, 5, 5});
  EXPECT_TRUE(v.FocusCellFrame().IsEmpty()) << "no frame without its outline";
  EXPECT_EQ(v.CheckInvariants(true), "");
}

TEST(ViewTest, AnEmptySheetHasNoCurrentCellAndAnyRegion) {
  TKelGrid g;
  g.SetRows(0);
  TKelView v(g.Sheet());
  v.SetLeftTop(TRowCol{-1, 5});
  EXPECT_EQ(v.CheckInvariants(true), "");
  v.SetRow(0);
  EXPECT_NE(v.CheckInvariants(true), "") << "no row to be current in";
  v.SetRow(-1);
  v.SetFocusIndex(0);
  EXPECT_NE(v.CheckInvariants(true), "") << "no slot to be focused";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
