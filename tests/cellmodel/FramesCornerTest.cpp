// Shared border resolution: side queries over merged blocks and overrides,
// the corner decision and the line-end offsets built on it.
#include <gtest/gtest.h>

#include <string>

#include "grid/core/KelGridCorners.h"
#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

struct Arm {
  bool line, frame;
  int width;
};
struct CornerCase {
  const char* what;
  Arm w, n, e, s;
  int left, top, right, bottom;
};

TEST(FramesCorner, HeaviestArmRunsThroughTheOthersStopAgainstIt) {
  const Arm grid{true, false, 1}, none{false, true, 3}, out{false, false, -2};
  const Arm f2{true, true, 2}, f3{true, true, 3};
  const CornerCase cases[] = {
      // Equal weights: the west arm wins and runs through.
      {"four grid lines", grid, grid, grid, grid, 0, -1, 1, 1},
      // A wide vertical frame (north and south) between grid lines.
      {"vertical frame of 3", grid, f3, grid, f3, -2, 0, 2, 1},
      {"north frame of 3 only", grid, f3, grid, grid, -2, 0, 2, 1},
      {"north frame of 2", grid, f2, grid, grid, -2, 0, 1, 1},
      // A line switched off weighs -1 even with its frame flag on.
      {"west line off", none, grid, grid, grid, -1, 0, 1, 1},
      // The grid's edge never dominates.
      {"outer corner", out, out, grid, grid, -1, -1, 0, 1},
      {"west frame of 3 over a north of 3", f3, f3, grid, grid, 1, -2, 2, 2},
  };
  for (const CornerCase& k : cases) {
    auto call = [&](auto fn) {
      return fn(k.w.line, k.w.frame, k.w.width, k.n.line, k.n.frame, k.n.width, k.e.line, k.e.frame, k.e.width,
                k.s.line, k.s.frame, k.s.width);
    };
    EXPECT_EQ(call(TCustomKelGrid::Cross_LeftOff), k.left) << k.what;
    EXPECT_EQ(call(TCustomKelGrid::Cross_TopOff), k.top) << k.what;
    EXPECT_EQ(call(TCustomKelGrid::Cross_RightOff), k.right) << k.what;
    EXPECT_EQ(call(TCustomKelGrid::Cross_BottomOff), k.bottom) << k.what;
  }
}

class FramesSides : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(5);
    g.SetCols(5);
  }
  TKelGrid g;
};

TEST_F(FramesSides, InnerEdgesOfAMergedBlockHaveNoLine) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRows(2);
  c->SetCols(2);
  EXPECT_TRUE(g.CellTopLine(1, 1));
  EXPECT_TRUE(g.CellLeftLine(1, 1));
  EXPECT_FALSE(g.CellRightLine(1, 1));
  EXPECT_FALSE(g.CellBottomLine(1, 1));
  EXPECT_FALSE(g.CellTopLine(2, 2)) << "a covered cell inside the block";
  EXPECT_FALSE(g.CellLeftLine(2, 2));
  EXPECT_TRUE(g.CellRightLine(2, 2));
  EXPECT_TRUE(g.CellBottomLine(2, 2));
  EXPECT_TRUE(g.CellTopLine(3, 3)) << "a position without a cell object";
  EXPECT_FALSE(g.CellTopFrame(3, 3));
  EXPECT_EQ(g.CellTopFrameWidth(3, 3), 1);
}

TEST_F(FramesSides, APassedRecordCountsOnlyWithTheEventAssigned) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRightFrame(true);
  c->SetRightFrameWidth(3);
  TCellData given;
  given.SetRightFrame(false);
  given.SetRightFrameWidth(2);
  EXPECT_TRUE(g.CellRightFrame(1, 1, &given));
  EXPECT_EQ(g.CellRightFrameWidth(1, 1, &given), 3);

  int fired = 0;
  g.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* d) {
    ++fired;
    if (Row == 2 && Col == 2) d->SetLeftFrameWidth(3);
  });
  EXPECT_FALSE(g.CellRightFrame(1, 1, &given));
  EXPECT_EQ(g.CellRightFrameWidth(1, 1, &given), 2);
  EXPECT_EQ(fired, 0) << "a given record stands in for the event";
  EXPECT_EQ(g.CellLeftFrameWidth(2, 2), 3);
  EXPECT_FALSE(g.CellLeftFrame(2, 2)) << "not assigned: the constant of a cell without an object";
  EXPECT_EQ(fired, 2);
}

TEST_F(FramesSides, WideRightFrameShortensTheHorizontalLinesMeetingIt) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRightFrame(true);
  c->SetRightFrameWidth(3);
  // At the right end of the frame's cell the horizontal lines stop short...
  EXPECT_EQ(g.BottomLine_RightOff(1, 1), -2);
  EXPECT_EQ(g.TopLine_RightOff(1, 1), -2);
  // ...and start late on the other side.
  EXPECT_EQ(g.BottomLine_LeftOff(1, 2), 2);
  EXPECT_EQ(g.TopLine_LeftOff(1, 2), 2);
  // The frame itself is not lengthened: no perpendicular arm weighs 3.
  EXPECT_EQ(g.RightLine_BottomOff(1, 1), 0);
  EXPECT_EQ(g.RightLine_TopOff(1, 1), 0);
  EXPECT_EQ(g.LeftLine_BottomOff(1, 2), 0);
  // Plain corners: the horizontal line runs through.
  EXPECT_EQ(g.BottomLine_RightOff(3, 3), 0);
  EXPECT_EQ(g.RightLine_BottomOff(3, 3), -1);
  EXPECT_EQ(g.LeftLine_TopOff(3, 3), 1);
}

TEST_F(FramesSides, CellsOnTheGridsEdgeWeighMissingArmsAsAbsent) {
  // Top-left corner of the sheet: west and north arms are outside.
  EXPECT_EQ(g.TopLine_LeftOff(0, 0), 0) << "the top line dominates";
  EXPECT_EQ(g.LeftLine_TopOff(0, 0), 1);
  // Bottom-right corner of the sheet.
  EXPECT_EQ(g.BottomLine_RightOff(4, 4), 0);
  EXPECT_EQ(g.RightLine_BottomOff(4, 4), -1);
}

TEST_F(FramesSides, AllFourSidesAtOnceAgreeWithTheSingleQueries) {
  g.SetRows(6);
  g.SetCols(6);
  CellAt(g, 1, 1)->SetRightFrame(true);
  CellAt(g, 1, 1)->SetRightFrameWidth(3);
  CellAt(g, 2, 3)->SetTopFrame(true);
  CellAt(g, 2, 3)->SetTopFrameWidth(2);
  CellAt(g, 2, 3)->SetLeftFrame(true);
  CellAt(g, 2, 3)->SetLeftFrameWidth(3);
  CellAt(g, 3, 1)->SetRows(2);
  CellAt(g, 3, 1)->SetCols(2);
  CellAt(g, 4, 4)->SetBottomLine(false);
  int fired = 0;
  g.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* d) {
    ++fired;
    if ((Row + Col) % 3 == 0) {
      d->SetLeftFrame(true);
      d->SetLeftFrameWidth(2);
    }
    if (Row == 0) {
      d->SetBottomFrame(true);
      d->SetBottomFrameWidth(3);
    }
    if (Col == 5) d->SetTopLine(false);
  });
  for (Integer r = 0; r < 6; ++r) {
    for (Integer c = 0; c < 6; ++c) {
      const std::string at = std::to_string(r) + "," + std::to_string(c);
      const paint::TSideOffsets o = paint::SideOffsets(&g, r, c, nullptr);
      EXPECT_EQ(o.First[1], g.LeftLine_TopOff(r, c)) << at;
      EXPECT_EQ(o.Last[1], g.LeftLine_BottomOff(r, c)) << at;
      EXPECT_EQ(o.First[2], g.TopLine_LeftOff(r, c)) << at;
      EXPECT_EQ(o.Last[2], g.TopLine_RightOff(r, c)) << at;
      EXPECT_EQ(o.First[3], g.RightLine_TopOff(r, c)) << at;
      EXPECT_EQ(o.Last[3], g.RightLine_BottomOff(r, c)) << at;
      EXPECT_EQ(o.First[4], g.BottomLine_LeftOff(r, c)) << at;
      EXPECT_EQ(o.Last[4], g.BottomLine_RightOff(r, c)) << at;
    }
  }
  // With the cell's own record given, each of the eight line ends asks the
  // host for the six side queries of its two neighbour arms.
  TCellData own;
  own.Init();
  fired = 0;
  paint::SideOffsets(&g, 1, 3, &own);
  EXPECT_EQ(fired, 8 * 6);
  // A neighbour's line inside a merged block is answered without the host.
  fired = 0;
  paint::SideOffsets(&g, 2, 2, &own);
  EXPECT_EQ(fired, 8 * 6 - 2);
}

// Nothing is kept between the side queries of a line end: each one that is
// not given a record asks the host, so a host whose answer changes between
// calls is asked again for every line, frame and width.
TEST_F(FramesSides, EachSideQueryOfALineEndAsksTheHost) {
  int fired = 0;
  g.SetOnGetCellData([&](TObject*, Integer, Integer, TCellData*) { ++fired; });
  struct Case {
    const char* what;
    Integer (TCustomKelGrid::*end)(Integer, Integer, TCellData*);
    Integer row, col;
    bool given;
    int asked;
  };
  const Case cases[] = {
      {"inner corner", &TCustomKelGrid::TopLine_LeftOff, 2, 2, false, 12},
      {"inner corner, own record given", &TCustomKelGrid::TopLine_LeftOff, 2, 2, true, 6},
      {"bottom-right end", &TCustomKelGrid::BottomLine_RightOff, 2, 2, false, 12},
      {"sheet's top-left corner", &TCustomKelGrid::LeftLine_TopOff, 0, 0, false, 6},
      {"sheet's top-left corner, own record given", &TCustomKelGrid::LeftLine_TopOff, 0, 0, true, 0},
  };
  for (const Case& k : cases) {
    TCellData own;
    own.Init();
    fired = 0;
    (g.*k.end)(k.row, k.col, k.given ? &own : nullptr);
    EXPECT_EQ(fired, k.asked) << k.what;
  }
}

// A host that answers every side of every cell as another grid's cell
// objects have them is asked again for each query, and the window shows the
// same frames, joints and all, as the grid that holds them in its cells.
TEST(FramesShown, HostGivenSidesDrawAsCellSides) {
  test::ScrollSheet own(gtGrid, 8, 6), hosted(gtGrid, 8, 6);
  test::FrameAround(CellAt(*own.G, 2, 1), 3, clRed);
  test::FrameAround(CellAt(*own.G, 3, 2), 2, clBlue, psDot);
  CellAt(*own.G, 5, 3)->SetRightFrame(true);
  CellAt(*own.G, 5, 3)->SetRightFrameWidth(3);
  CellAt(*own.G, 5, 3)->SetBottomLine(false);
  CellAt(*own.G, 1, 4)->SetLeftLine(false);
  int asked = 0;
  TKelGrid* from = own.G;
  hosted.G->SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* d) {
    ++asked;
    const TCellInfo* c = from->ErrorRowCol(Row, Col) ? nullptr : from->GetCellList()->Get(Row * from->GetCols() + Col);
    if (c == nullptr) return;
#define KELBOX_SIDE(S)                            \
  d->Set##S##Line(c->Get##S##Line());             \
  d->Set##S##Frame(c->Get##S##Frame());           \
  d->Set##S##FrameWidth(c->Get##S##FrameWidth()); \
  d->Set##S##FrameColor(c->Get##S##FrameColor()); \
  d->Set##S##FrameStyle(c->Get##S##FrameStyle());
    KELBOX_SIDE(Left) KELBOX_SIDE(Top) KELBOX_SIDE(Right) KELBOX_SIDE(Bottom)
#undef KELBOX_SIDE
  });
  const QImage want = own.Painted();
  hosted.G->Invalidate();
  const QImage got = hosted.Painted();
  ASSERT_EQ(want.size(), got.size());
  int differ = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) differ += (want.pixel(x, y) & 0xFFFFFF) != (got.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(asked, 0);
}

TEST_F(FramesSides, TwoWideFramesAtATopLeftCornerBothGiveWay) {
  CellAt(g, 1, 0)->SetTopFrame(true);
  CellAt(g, 1, 0)->SetTopFrameWidth(3);
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetTopFrame(true);
  c->SetTopFrameWidth(3);
  c->SetLeftFrame(true);
  c->SetLeftFrameWidth(3);
  // The west arm (the neighbour's top frame) runs through.
  EXPECT_EQ(g.TopLine_LeftOff(1, 1), 2);
  EXPECT_EQ(g.LeftLine_TopOff(1, 1), 2);
}

TEST(FramesPrintLines, GroupedRowsDecideThePrintedLines) {
  TKelGrid g;
  g.SetRows(6);
  g.SetCols(4);
  GridAccess::SetColGrouped(g.Columns(1), true);
  GridAccess::GroupHeaderRow(g) = 1;
  GridAccess::GroupFooterRow(g) = 4;
  GridAccess::RowHeights(g)[1].RowType = 1;  // group header, grouped on column 2 (1-based)
  GridAccess::RowHeights(g)[1].GroupedCol = 2;
  GridAccess::RowHeights(g)[2].RowType = 0;
  GridAccess::RowHeights(g)[3].RowType = 2;
  GridAccess::RowHeights(g)[3].GroupedCol = 2;
  EXPECT_TRUE(g.GetCellTopLine(-1, 0));
  EXPECT_TRUE(g.GetCellBottomLine(0, 99));
  EXPECT_FALSE(g.GetCellTopLine(2, 1));
  EXPECT_FALSE(g.GetCellBottomLine(2, 1));
  EXPECT_TRUE(g.GetCellTopLine(1, 1));
  EXPECT_TRUE(g.GetCellBottomLine(1, 1)) << "on the grouped column with State bit 0 clear";
  GridAccess::RowHeights(g)[1].State = 1;
  EXPECT_FALSE(g.GetCellBottomLine(1, 1));
  EXPECT_FALSE(g.GetCellTopLine(3, 1));
  EXPECT_TRUE(g.GetCellBottomLine(3, 1));
  EXPECT_TRUE(g.GetCellTopLine(2, 0)) << "an ungrouped column";
  g.SetOnGetCellData([](TObject*, Integer Row, Integer, TCellData* d) {
    if (Row == 5) d->SetBottomLine(false);
  });
  EXPECT_FALSE(g.GetCellBottomLine(5, 0));
  EXPECT_TRUE(g.GetCellTopLine(5, 0));
}

// Every kind of row in a grouped block, at the columns before, at and after
// its level column: the grid's lines, the cell's own lines and whether its
// text shows. A number that is no kind (a damaged file's) groups nothing.
TEST(FramesPrintLines, EachRowKindDrawsItsLinesAndTextFromItsLevelColumn) {
  struct RowCase {
    const char* what;
    int32_t type;
    const char* top;  // per column 0..2: 'T' line, '-' none
    const char* bottomClosed;
    const char* bottomOpen;
    const char* text;
  };
  const RowCase cases[] = {
      {"record", 0, "---", "---", "---", "---"},       {"group header", 1, "-TT", "-TT", "--T", "TTT"},
      {"group footer", 2, "--T", "-TT", "-TT", "--T"}, {"grand total", 3, "TTT", "TTT", "TTT", "TTT"},
      {"no kind", 7, "TTT", "TTT", "TTT", "TTT"},
  };
  for (const RowCase& k : cases) {
    for (const bool open : {false, true}) {
      TKelGrid g;
      g.SetRows(3);
      g.SetCols(4);
      for (Integer c = 0; c < 3; ++c) GridAccess::SetColGrouped(g.Columns(c), true);
      GridAccess::GroupHeaderRow(g) = 0;
      GridAccess::GroupFooterRow(g) = 2;
      TRowInfo& ri = GridAccess::RowHeights(g)[1];
      ri.RowType = k.type;
      ri.GroupedCol = 2;  // level column 1
      ri.State = open ? 1 : 0;
      for (Integer c = 0; c < 3; ++c) {
        SCOPED_TRACE(std::string(k.what) + (open ? ", open" : ", closed") + ", column " + std::to_string(c));
        const bool top = k.top[c] == 'T', bottom = (open ? k.bottomOpen : k.bottomClosed)[c] == 'T';
        EXPECT_EQ(g.GetCellTopLine(1, c), top);
        EXPECT_EQ(g.GetCellBottomLine(1, c), bottom);
        EXPECT_EQ(CellAt(g, 1, c)->GetTopLine(), top);
        EXPECT_EQ(CellAt(g, 1, c)->GetBottomLine(), bottom);
        EXPECT_EQ(g.CellTextCanDraw(1, c), k.text[c] == 'T');
      }
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
