// Printed cell edges, piece by piece: one segment with its scaled
// square-capped pen, the offsets where four edges meet, the neighbour
// lookups and whether the cell before a position is raised.
#include <vector>

#include "tests/print/PrintFramesFixture.h"

namespace kelbox {
namespace frames_test {
namespace {
namespace KELBOX_UNITY_ID {

// ---- one segment

TEST_F(PrintFrames, ASegmentCoversBothEndsWhateverItsPenWidth) {
  // Square caps reach half the pen beyond each end; the ends are moved in
  // so that every width covers exactly the run from P1 to P2.
  const struct {
    Integer Width;
    double Scale;
    TRect Horizontal, Vertical;  // what a run from 10 to 20 covers
  } cases[] = {
      {1, 0.4, {10, 10, 21, 11}, {10, 10, 11, 21}},  // scaled to 0: one pixel
      {1, 1.0, {10, 10, 21, 11}, {10, 10, 11, 21}}, {2, 1.0, {10, 9, 21, 11}, {9, 10, 11, 21}},
      {3, 1.0, {10, 9, 21, 12}, {9, 10, 12, 21}},   {4, 1.0, {10, 8, 21, 12}, {8, 10, 12, 21}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.Width << " scale " << c.Scale);
    canvas.GetPen()->SetWidth(c.Width);
    const TPoint from{static_cast<Integer>(10 / c.Scale), static_cast<Integer>(10 / c.Scale)};
    const TPoint across{static_cast<Integer>(20 / c.Scale), from.Y};
    const TPoint down{from.X, static_cast<Integer>(20 / c.Scale)};
    image.fill(Qt::white);
    print.LineTo(&canvas, from, across, 2, 0, 0, c.Scale, c.Scale, 0, 0, 0, 0);
    EXPECT_EQ(Painted(), c.Horizontal);
    image.fill(Qt::white);
    print.LineTo(&canvas, from, down, 1, 0, 0, c.Scale, c.Scale, 0, 0, 0, 0);
    EXPECT_EQ(Painted(), c.Vertical);
  }
}

TEST_F(PrintFrames, ASegmentLandsScaledTruncatedAndMovedByItsOffsets) {
  // 3 x 2.5 + 5 = 12.5 and 4 x 2.5 + 5 = 15 truncate to 12 and 15; the
  // offsets move each end in device pixels. The width comes from the scale
  // across the line: 2 x 1.5 = 3 rows for a horizontal one.
  canvas.GetPen()->SetWidth(2);
  canvas.GetPen()->SetColor(clRed);
  print.LineTo(&canvas, TPoint{3, 10}, TPoint{12, 10}, 4, 5, 7, 2.5, 1.5, -2, 0, 3, 0);
  EXPECT_EQ(Painted(), (TRect{10, 21, 39, 24}));  // 12.5-2 .. 35+3, y 22 +- 1
  EXPECT_EQ(At(20, 22), clRed);
  image.fill(Qt::white);
  // A vertical line takes its width from the horizontal scale: 2 x 2.5 = 5.
  print.LineTo(&canvas, TPoint{4, 2}, TPoint{4, 8}, 3, 0, 0, 2.5, 1.5, 0, 1, 0, -1);
  EXPECT_EQ(Painted(), (TRect{8, 4, 13, 12}));
}

TEST_F(PrintFrames, ASegmentTrimmedAwayDrawsNothingAndTheCanvasPenStays) {
  TPen* pen = canvas.GetPen();
  pen->SetWidth(3);
  pen->SetColor(clBlue);
  pen->SetStyle(psDot);
  // Offsets that pull the ends past each other leave nothing to draw.
  print.LineTo(&canvas, TPoint{10, 10}, TPoint{10, 11}, 1, 0, 0, 1, 1, 0, 1, 0, -1);
  EXPECT_EQ(Painted(), TRect{});
  // A dotted frame is dotted; a user style without dashes prints solid.
  print.LineTo(&canvas, TPoint{10, 10}, TPoint{60, 10}, 2, 0, 0, 1, 1, 0, 0, 0, 0);
  Integer gaps = 0;
  for (int x = 10; x <= 60; ++x) gaps += At(x, 10) == clWhite;
  EXPECT_GT(gaps, 0);
  pen->SetStyle(psUserStyle);
  print.LineTo(&canvas, TPoint{10, 30}, TPoint{60, 30}, 2, 0, 0, 1, 1, 0, 0, 0, 0);
  for (int x = 10; x <= 60; ++x) ASSERT_EQ(At(x, 30), clBlue) << x;
  EXPECT_EQ(pen->GetWidth(), 3);
  EXPECT_EQ(pen->GetColor(), clBlue);
  EXPECT_EQ(pen->GetStyle(), psUserStyle);
  // Nothing on a canvas that is not there, and no pen wider than a device
  // takes for a frame of absurd width.
  print.LineTo(nullptr, TPoint{}, TPoint{1, 1}, 1, 0, 0, 1, 1, 0, 0, 0, 0);
  pen->SetStyle(psSolid);
  pen->SetWidth(1'000'000);
  image.fill(Qt::white);
  print.LineTo(&canvas, TPoint{10, 10}, TPoint{60, 10}, 2, 0, 0, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(At(30, 10), clBlue);
}

// ---- raised neighbours

TEST_F(PrintFrames, PrecedingRaisedCellsComeFromTheObjectItsBlockOrTheHandler) {
  EXPECT_FALSE(print.PrecedingRow3D(0, 1));  // nothing above the first row
  EXPECT_FALSE(print.PrecedingCol3D(1, 0));
  EXPECT_FALSE(print.PrecedingRow3D(1, 1));  // no object, no handler
  grid.Cells(0, 1)->SetCtl3D(true);
  EXPECT_TRUE(print.PrecedingRow3D(1, 1));
  EXPECT_FALSE(print.PrecedingCol3D(0, 1));
  EXPECT_TRUE(print.PrecedingCol3D(0, 2));
  // A covered cell answers for its block.
  grid.Cells(1, 0)->SetCtl3D(true);
  grid.MergeCells(1, 0, 2, 1);
  EXPECT_TRUE(print.PrecedingCol3D(2, 2));
  EXPECT_TRUE(print.PrecedingRow3D(2, 0));  // (1, 0) is the block's origin
  // Positions off the grid have no neighbour.
  EXPECT_FALSE(print.PrecedingRow3D(4, 1));
  EXPECT_FALSE(print.PrecedingCol3D(1, 4));
  EXPECT_FALSE(print.PrecedingRow3D(-5, 0));
  // The handler has the last word, asked for the block's origin; where it
  // assigns nothing the object's flag stays, and a position without an
  // object is the handler's alone.
  std::vector<std::pair<Integer, Integer>> asked;
  grid.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* Data) {
    asked.emplace_back(Row, Col);
    if (Row == 1 && Col == 0) Data->SetCtl3D(false);
    if (Row == 0 && Col == 0) Data->SetCtl3D(true);
  });
  EXPECT_FALSE(print.PrecedingCol3D(2, 2));
  EXPECT_EQ(asked.back(), (std::pair<Integer, Integer>{1, 0}));
  EXPECT_TRUE(print.PrecedingRow3D(1, 1));
  EXPECT_TRUE(print.PrecedingCol3D(0, 1));
  EXPECT_FALSE(print.PrecedingCol3D(1, 1));
}

// ---- corners

TEST_F(PrintFrames, TheWidestArmRunsThroughACornerAndTheOthersStopAtItsSide) {
  using TArm = Access::TArm;
  const TArm grid1{true, false, 1}, frame3{true, true, 3}, none{false, false, 1}, outside{};
  const struct {
    const char* Name;
    TArm Arms[4];
    double Scale;
    std::array<Integer, 4> Offsets;
  } cases[] = {
      // Equal arms: the left one wins the tie and keeps its end; the
      // others stop one pixel short of the one-pixel crossing line.
      {"four grid lines", {grid1, grid1, grid1, grid1}, 1.0, {0, -1, 1, 1}},
      {"a width-3 frame across grid lines", {frame3, grid1, frame3, grid1}, 1.0, {0, -2, 1, 2}},
      {"a width-3 frame down grid lines", {grid1, frame3, grid1, frame3}, 1.0, {-2, 0, 2, 1}},
      // At a printer's scale a grid line is 6 pixels: [-3, +2] around it.
      {"four grid lines at 6.25", {grid1, grid1, grid1, grid1}, 6.25, {2, -4, 3, 3}},
      {"a frame at 6.25", {grid1, frame3, grid1, grid1}, 6.25, {-10, 2, 9, 3}},
      // Arms without a line do not count as crossing lines.
      {"a lone vertical line", {none, grid1, outside, grid1}, 1.0, {-1, 0, 1, 1}},
      {"nothing at all", {outside, outside, outside, outside}, 1.0, {0, -1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Access::Cross(print, c.Arms, c.Scale), c.Offsets);
  }
}

TEST_F(PrintFrames, ArmsBeyondThePrintedBlockAreMissing) {
  // A wide frame on the top of (0, 2) wins the corner at the top right of
  // (0, 1) while (0, 2) is printed; on a page that ends at column 1 it is
  // no arm and (0, 1)'s own top line runs to the corner.
  grid.Cells(0, 2)->SetTopFrame(true);
  grid.Cells(0, 2)->SetTopFrameWidth(3);
  EXPECT_EQ(Access::TopLineRightOff(print, 0, 1), -1);
  Access::SetBlock(print, 0, 0, 2, 1);
  EXPECT_EQ(Access::TopLineRightOff(print, 0, 1), 0);
  // A block reaching past the grid reads nothing outside it.
  Access::SetBlock(print, -4, -4, 9, 9);
  EXPECT_EQ(Access::TopLineRightOff(print, 0, 2), 0);
}

// ---- neighbours

TEST_F(PrintFrames, NeighbourLookupsStopAtTheGridsEdges) {
  for (Integer r = 0; r < 3; ++r)
    for (Integer c = 0; c < 3; ++c) grid.Cells(r, c);
  const struct {
    Integer Row, Col;
    std::array<Integer, 4> Indexes;  // left, top, right, bottom
  } cases[] = {
      {0, 0, {-1, -1, 1, 3}}, {1, 1, {3, 1, 5, 7}},     {2, 2, {7, 5, -1, -1}},  {0, 2, {1, -1, -1, 5}},
      {2, 0, {-1, 3, 7, -1}}, {-1, 0, {-1, -1, -1, 0}}, {3, 1, {-1, 7, -1, -1}}, {1, 3, {5, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << "," << c.Col);
    EXPECT_EQ(Access::NeighbourIndexes(print, c.Row, c.Col), c.Indexes);
    const auto cells = Access::Neighbours(print, c.Row, c.Col);
    for (size_t i = 0; i < 4; ++i) {
      const auto [row, col] = Access::Position(print, c.Indexes[i]);
      EXPECT_EQ(cells[i], c.Indexes[i] < 0 ? nullptr : grid.Cells(row, col)) << i;
    }
  }
  // Beyond a block: right of and below its span, nothing past the edge.
  grid.MergeCells(0, 0, 1, 1);
  EXPECT_EQ(Access::Beyond(print, grid.Cells(0, 0)), (std::array<TCellInfo*, 2>{grid.Cells(0, 2), grid.Cells(2, 0)}));
  EXPECT_EQ(Access::Beyond(print, grid.Cells(2, 2)), (std::array<TCellInfo*, 2>{}));
  // Positions by index, and none without columns (no division by zero).
  EXPECT_EQ(Access::Position(print, 5), (std::pair<Integer, Integer>{1, 2}));
  EXPECT_EQ(Access::Position(print, -1), (std::pair<Integer, Integer>{-1, -1}));
  grid.SetCols(0);
  EXPECT_EQ(Access::Position(print, 5), (std::pair<Integer, Integer>{-1, -1}));
  EXPECT_EQ(Access::Neighbours(print, 0, 0), (std::array<TCellInfo*, 4>{}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace frames_test
}  // namespace kelbox
