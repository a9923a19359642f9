// Printed cell edges as pictures: the frame pass of a page drawn onto an
// image at screen and at printer scale, and the pixels read where edges
// meet, along the outer edges and inside merged blocks.
#include <cmath>

#include "tests/print/PrintFramesFixture.h"

namespace kelbox {
namespace frames_test {
namespace {
namespace KELBOX_UNITY_ID {

// The device pixels a line of width W through Pos covers across itself.
std::pair<int, int> Band(int Pos, int W) {
  if (W <= 1) return {Pos, Pos};
  return {Pos - W / 2, Pos + (W + 1) / 2 - 1};
}

TEST_F(PrintFrames, GridLinesMeetWithoutGapsOrOverhangAtEveryScale) {
  Access::SetBlock(print, 0, 0, 1, 1);
  const struct { double ScaleX, ScaleY; } cases[] = {{1, 1}, {4, 4}, {6.25, 6.25}, {2, 5}, {5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ScaleX << " x " << c.ScaleY);
    image.fill(Qt::white);
    const TRect block = grid.GetCellPrintRect(0, 0);
    const TRect last = grid.GetCellPrintRect(1, 1);
    for (Integer r = 0; r <= 1; ++r)
      for (Integer col = 0; col <= 1; ++col)
        print.DrawEmptyCellFrame(&canvas, r, col, 0, 0, 3, 3, c.ScaleX, c.ScaleY, false);
    // Lines at print x 0, 6, 12 and y 0, 4, 8; a vertical line is as wide
    // as the horizontal scale makes one pixel, a horizontal one as high as
    // the vertical scale does.
    auto devX = [&](int X) { return static_cast<int>(X * c.ScaleX + 3); };
    auto devY = [&](int Y) { return static_cast<int>(Y * c.ScaleY + 3); };
    const int wv = static_cast<int>(c.ScaleX), wh = static_cast<int>(c.ScaleY);
    const int xs[] = {devX(block.Left), devX(block.Right), devX(last.Right)};
    const int ys[] = {devY(block.Top), devY(block.Bottom), devY(last.Bottom)};
    const auto left = Band(xs[0], wv), right = Band(xs[2], wv), top = Band(ys[0], wh), bottom = Band(ys[2], wh);
    Integer wrong = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        bool line = false;
        for (int v : xs) {
          const auto b = Band(v, wv);
          line |= x >= b.first && x <= b.second && y >= top.first && y <= bottom.second;
        }
        for (int h : ys) {
          const auto b = Band(h, wh);
          line |= y >= b.first && y <= b.second && x >= left.first && x <= right.second;
        }
        if (At(x, y) != (line ? kLine : clWhite) && ++wrong < 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(PrintFrames, FrameLinesGatheredIntoLongStrokesLookAsDrawnPieceByPiece) {
  // A page's frame pass joins the touching pieces of each line on one pen.
  // Pens alternate along a row here (grid line, red frame, grid line), a
  // wide frame runs through corners, a dashed frame must keep its dashes
  // and a side takes the cell's background: at every scale the gathered
  // pass puts down exactly the pixels of the pass drawn piece by piece.
  TCellInfo* red = grid.Cells(1, 1);
  red->SetLeftFrame(true);
  red->SetTopFrame(true);
  red->SetRightFrame(true);
  red->SetBottomFrame(true);
  for (auto set : {&TCellInfo::SetLeftFrameColor, &TCellInfo::SetTopFrameColor, &TCellInfo::SetRightFrameColor,
                   &TCellInfo::SetBottomFrameColor})
    (red->*set)(clRed);
  red->SetRightFrameWidth(2);
  TCellInfo* wide = grid.Cells(0, 0);
  wide->SetBottomFrame(true);
  wide->SetBottomFrameWidth(3);
  wide->SetBottomFrameColor(clBlue);
  TCellInfo* dashed = grid.Cells(0, 2);
  dashed->SetTopFrame(true);
  dashed->SetTopFrameStyle(psDash);
  dashed->SetTopFrameColor(clBlack);
  grid.Cells(2, 0)->SetBackColor(clYellow);
  for (double scale : {1.0, 2.5, 4.0, 6.25}) {
    SCOPED_TRACE(scale);
    image.fill(Qt::white);
    DrawFrames(3, 3, scale);
    const QImage pieces = GetDCImage(dc)->copy();
    image.fill(Qt::white);
    print.BeginFrameLines(&canvas);
    DrawFrames(3, 3, scale);
    print.EndFrameLines();
    const QImage gathered = GetDCImage(dc)->copy();
    int inked = 0, redInk = 0, differ = 0;
    for (int y = 0; y < pieces.height(); ++y)
      for (int x = 0; x < pieces.width(); ++x) {
        inked += pieces.pixel(x, y) != qRgb(255, 255, 255);
        redInk += pieces.pixel(x, y) == qRgb(255, 0, 0);
        if (pieces.pixel(x, y) != gathered.pixel(x, y) && ++differ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_GT(redInk, 0);
    EXPECT_GT(inked, redInk);
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(PrintFrames, FramesFromTheHandlerLookInAPassAsDrawnPieceByPiecePageAfterPage) {
  // A page's frame pass keeps each cell's edges for the corners it meets.
  // Here the edges come from the grid's cell-data handler, wide frames meet
  // narrower ones, and the handler answers differently for the next page:
  // every pass puts down exactly the pixels of the cells drawn one by one
  // outside a pass, with what the handler says at that time.
  Integer wide = 3;
  grid.SetOnGetCellData([&wide](TObject*, Integer Row, Integer Col, TCellData* Data) {
    if (Row == 0 && Col == 0) {
      Data->SetBottomFrame(true);
      Data->SetBottomFrameWidth(wide);
      Data->SetBottomFrameColor(clBlue);
    } else if (Row == 1 && Col == 1) {
      Data->SetLeftFrame(true);
      Data->SetTopFrame(true);
      Data->SetRightFrame(true);
      Data->SetBottomFrame(true);
      Data->SetRightFrameWidth(2);
      Data->SetTopFrameColor(clRed);
      Data->SetRightFrameColor(clRed);
    } else if (Row == 1 && Col == 2) {
      Data->SetLeftFrame(true);
      Data->SetLeftFrameWidth(wide + 1);
      Data->SetLeftFrameColor(clBlack);
    } else if (Row == 2 && Col == 0) {
      Data->SetBackColor(clYellow);
    }
  });
  for (Integer w : {3, 1, 5}) {
    wide = w;
    for (double scale : {1.0, 2.5, 4.0}) {
      SCOPED_TRACE(testing::Message() << "width " << w << ", scale " << scale);
      image.fill(Qt::white);
      DrawFrames(3, 3, scale);
      const QImage pieces = GetDCImage(dc)->copy();
      image.fill(Qt::white);
      print.BeginFrameLines(&canvas);
      DrawFrames(3, 3, scale);
      print.EndFrameLines();
      const QImage gathered = GetDCImage(dc)->copy();
      int blackInk = 0, differ = 0;
      for (int y = 0; y < pieces.height(); ++y)
        for (int x = 0; x < pieces.width(); ++x) {
          blackInk += pieces.pixel(x, y) == qRgb(0, 0, 0);
          if (pieces.pixel(x, y) != gathered.pixel(x, y) && ++differ < 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
      EXPECT_GT(blackInk, 0);
      EXPECT_EQ(differ, 0);
    }
  }
}

TEST_F(PrintFrames, TheWiderFrameRunsThroughTheCornerAtScreenScale) {
  Access::SetBlock(print, 0, 0, 1, 1);
  TCellInfo* a = grid.Cells(0, 0);
  a->SetRightFrame(true);
  a->SetRightFrameWidth(3);
  a->SetRightFrameColor(clRed);
  a->SetBottomFrame(true);
  a->SetBottomFrameWidth(2);
  a->SetBottomFrameColor(clBlue);
  DrawFrames(1, 1, 1.0);
  // The right frame of (0, 0) is the left frame of (0, 1) too: both cells
  // draw it, and it runs through the top edge and through the narrower
  // bottom frame, which in turn runs through the outer left edge.
  EXPECT_EQ(Picture(0, 0, 16, 11),
            "\n"
            "................\n"
            ".gggggrrrggggg..\n"
            ".g....rrr....g..\n"
            ".g....rrr....g..\n"
            ".bbbbbrrr....g..\n"
            ".bbbbbrrrggggg..\n"
            ".g.....g.....g..\n"
            ".g.....g.....g..\n"
            ".g.....g.....g..\n"
            ".ggggggggggggg..\n"
            "................\n");
}

TEST_F(PrintFrames, TheWiderFrameRunsThroughTheCornerAtPrinterScale) {
  Access::SetBlock(print, 0, 0, 1, 1);
  TCellInfo* a = grid.Cells(0, 0);
  a->SetRightFrame(true);
  a->SetRightFrameWidth(3);
  a->SetRightFrameColor(clRed);
  a->SetBottomFrame(true);
  a->SetBottomFrameWidth(2);
  a->SetBottomFrameColor(clBlue);
  DrawFrames(3, 3, 6.25);
  // Red: 18 pixels wide around x = 40 (31..48); blue: 12 high around
  // y = 28 (22..33); grid lines 6 pixels (x - 3 .. x + 2).
  for (int y = 0; y <= 33; ++y)
    for (int x = 31; x <= 48; ++x) ASSERT_EQ(At(x, y), clRed) << x << "," << y;
  for (int y = 22; y <= 33; ++y)
    for (int x = 0; x <= 30; ++x) ASSERT_EQ(At(x, y), clBlue) << x << "," << y;
  // Past the corner the red stops and the grid line below it starts.
  for (int x = 31; x <= 48; ++x) EXPECT_EQ(At(x, 34), x >= 37 && x <= 42 ? kLine : clWhite) << x;
  // The grid lines to the right stop against the red.
  for (int y : {0, 5, 25, 30}) EXPECT_EQ(At(49, y), kLine) << y;
  for (int y : {6, 24, 31}) EXPECT_EQ(At(49, y), clWhite) << y;
}

TEST_F(PrintFrames, NoGridLinePrintsInsideAMergedBlock) {
  grid.MergeCells(1, 1, 2, 2);
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Picture(0, 0, 21, 15),
            "\n"
            ".....................\n"
            ".ggggggggggggggggggg.\n"
            ".g.....g.....g.....g.\n"
            ".g.....g.....g.....g.\n"
            ".g.....g.....g.....g.\n"
            ".ggggggggggggggggggg.\n"
            ".g.....g...........g.\n"
            ".g.....g...........g.\n"
            ".g.....g...........g.\n"
            ".ggggggg...........g.\n"
            ".g.....g...........g.\n"
            ".g.....g...........g.\n"
            ".g.....g...........g.\n"
            ".ggggggggggggggggggg.\n"
            ".....................\n");
  // At printer scale, with a red frame round the block: its outline is
  // drawn piece by piece by the cells along it, and nothing inside.
  TCellInfo* origin = grid.Cells(1, 1);
  origin->SetLeftFrame(true);
  origin->SetTopFrame(true);
  origin->SetRightFrame(true);
  origin->SetBottomFrame(true);
  for (Integer r = 1; r <= 2; ++r)
    for (Integer c = 1; c <= 2; ++c) {
      TCellInfo* cell = grid.Cells(r, c);
      cell->SetLeftFrameColor(clRed);
      cell->SetTopFrameColor(clRed);
      cell->SetRightFrameColor(clRed);
      cell->SetBottomFrameColor(clRed);
    }
  image.fill(Qt::white);
  DrawFrames(3, 3, 6.25);
  // The block spans print x 6..18 and y 4..12: device lines at x 40 and
  // 115, y 28 and 78, each 6 pixels (-3 .. +2).
  for (int y = 31; y <= 74; ++y)
    for (int x = 43; x <= 111; ++x) ASSERT_EQ(At(x, y), clWhite) << x << "," << y;
  for (int y = 25; y <= 80; ++y) {
    ASSERT_EQ(At(40, y), clRed) << y;
    ASSERT_EQ(At(115, y), clRed) << y;
  }
  for (int x = 37; x <= 117; ++x) {
    ASSERT_EQ(At(x, 28), clRed) << x;
    ASSERT_EQ(At(x, 78), clRed) << x;
  }
}

TEST_F(PrintFrames, MonoPrintsLinesAndFramesBlackOnWhite) {
  Access::SetBlock(print, 0, 0, 0, 1);
  TCellInfo* a = grid.Cells(0, 0);
  a->SetBackColor(clYellow);
  a->SetLeftFrame(true);
  a->SetLeftFrameWidth(2);
  a->SetLeftFrameColor(clRed);
  a->SetRightLine(false);  // (0, 1) loses its left line too
  DrawFrames(1, 1, 1.0, true);
  // The frame keeps its width; the side without a grid line takes the
  // white of a black-and-white page, not the cell's yellow.
  EXPECT_EQ(Picture(0, 0, 15, 6),
            "\n"
            "...............\n"
            "##############.\n"
            "##...........#.\n"
            "##...........#.\n"
            "##...........#.\n"
            "##############.\n");
}

TEST_F(PrintFrames, ASideWithoutGridLinePrintsInTheBackgroundBeyondIt) {
  Access::SetBlock(print, 0, 0, 1, 1);
  grid.Cells(0, 0)->SetBackColor(clYellow);
  grid.Cells(0, 0)->SetRightLine(false);  // and (0, 1)'s left line
  grid.Cells(1, 0)->SetBackColor(clBlue);
  grid.Cells(1, 0)->SetLeftLine(false);  // on the grid's edge: its own colour
  // (1, 1) has no object: the handler takes its right line away and gives
  // (1, 2) red, the colour its right side is then erased in.
  grid.SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* Data) {
    if (Row == 1 && Col == 1) Data->SetRightLine(false);
    if (Row == 1 && Col == 2) Data->SetBackColor(clRed);
  });
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Picture(0, 0, 15, 10),
            "\n"
            "...............\n"
            ".ggggggggggggg.\n"
            ".g.....y.....g.\n"
            ".g.....y.....g.\n"
            ".g.....y.....g.\n"
            ".ggggggggggggg.\n"
            ".b.....g.....r.\n"
            ".b.....g.....r.\n"
            ".b.....g.....r.\n"
            ".ggggggggggggg.\n");
}

TEST_F(PrintFrames, NothingPrintsWithGridLinePrintingOffOrForAPrintableRaisedCell) {
  grid.Cells(1, 1)->SetLeftFrame(true);
  grid.Cells(1, 1)->SetLeftFrameColor(clRed);
  print.SetPrintGridLine(false);
  DrawFrames(1, 1, 4.0);
  EXPECT_EQ(Painted(), TRect{});
  print.SetPrintGridLine(true);
  Access::SetBlock(print, 0, 0, 0, 0);
  grid.Cells(0, 0)->SetCtl3D(true);
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Painted(), TRect{});
  // Raised but not printable, or printed in black and white: the edges
  // print.
  DrawFrames(1, 1, 1.0, true);
  EXPECT_EQ(Painted(), (TRect{1, 1, 8, 6}));
  image.fill(Qt::white);
  grid.Cells(0, 0)->SetPrintable(false);
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Painted(), (TRect{2, 2, 8, 6}));  // the raised look's top and left frames are white
  // A position without an object is raised through the handler alone.
  image.fill(Qt::white);
  Access::SetBlock(print, 2, 2, 2, 2);
  grid.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* Data) { Data->SetCtl3D(true); });
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Painted(), TRect{});
}

TEST_F(PrintFrames, AFrameWithoutStyleIsASolidGridColouredLineOfItsWidth) {
  Access::SetBlock(print, 0, 0, 0, 0);
  TCellInfo* a = grid.Cells(0, 0);
  a->SetTopFrame(true);
  a->SetTopFrameWidth(3);
  a->SetTopFrameColor(clRed);
  a->SetTopFrameStyle(psClear);
  DrawFrames(2, 2, 1.0);
  EXPECT_EQ(Picture(0, 0, 10, 7),
            "\n"
            "..........\n"
            "..ggggggg.\n"
            "..ggggggg.\n"
            "..ggggggg.\n"
            "..g.....g.\n"
            "..g.....g.\n"
            "..ggggggg.\n");
}

TEST_F(PrintFrames, AGridWithColumnTitlesPrintsNoTopLineOnItsFirstRow) {
  Access::SetBlock(print, 0, 0, 1, 0);
  grid.SetGridType(gtGrid);
  grid.SetTitleHeight(20);
  grid.Cells(1, 0);  // one with an object, one without
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Picture(0, 0, 9, 11),
            "\n"
            ".........\n"
            ".........\n"
            ".g.....g.\n"
            ".g.....g.\n"
            ".g.....g.\n"
            ".ggggggg.\n"
            ".g.....g.\n"
            ".g.....g.\n"
            ".g.....g.\n"
            ".ggggggg.\n"
            ".........\n");
}

TEST_F(PrintFrames, ACellThatTheGridShowsWithoutTopLineGetsItInItsBackground) {
  // Every cell has a red top frame 3 wide. Where the grid shows no line
  // above or below a cell without object (a grouped row), the cell printer
  // draws its edges with those two sides in the brush colour it set: the
  // frame keeps its width and loses its colour.
  grid.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* Data) {
    Data->SetTopFrame(true);
    Data->SetTopFrameWidth(3);
    Data->SetTopFrameColor(clRed);
  });
  print.DrawEmptyCellFrame(&canvas, 1, 1, 0, 0, 0, 0, 1, 1, false);
  EXPECT_EQ(At(9, 4), clRed);
  image.fill(Qt::white);
  canvas.GetBrush()->SetColor(clYellow);
  print.RectangleEmptyCell(&canvas, grid.GetCellPrintRect(1, 1), 1, 1, 0, 0, 0, 0, 1, 1, false, false, false);
  EXPECT_EQ(Picture(5, 2, 14, 10),
            "\n"
            ".........\n"
            "..yyyyyy.\n"
            "..yyyyyy.\n"
            "..yyyyyy.\n"
            ".g.....g.\n"
            ".g.....g.\n"
            "..yyyyyy.\n"
            ".........\n");
}

TEST_F(PrintFrames, PositionsOffTheGridDrawNothing) {
  // A block reaching past the grid: its positions off the grid draw
  // nothing, and the cells on it read no neighbour off it.
  Access::SetBlock(print, -3, -3, 6, 6);
  for (Integer r = -3; r <= 6; ++r)
    for (Integer c = -3; c <= 6; ++c) {
      if (r >= 0 && r <= 2 && c >= 0 && c <= 2) continue;
      print.DrawEmptyCellFrame(&canvas, r, c, 0, 0, 1, 1, 4, 4, false);
      print.Rectangle(&canvas, TRect{0, 0, 6, 4}, r, c, 0, 0, 1, 1, 4, 4, false);
    }
  print.DrawCellFrame(&canvas, nullptr, 0, 0, 0, 0, 1, 1, false);
  EXPECT_EQ(Painted(), TRect{});
  grid.Cells(2, 2)->SetRightFrame(true);
  DrawFrames(1, 1, 1.0);
  EXPECT_EQ(Painted(), (TRect{1, 1, 20, 14}));
  // Printing made no cell objects on the way.
  Integer objects = 0;
  for (Integer r = 0; r < 3; ++r)
    for (Integer c = 0; c < 3; ++c) objects += grid.PeekCell(r, c);
  EXPECT_EQ(objects, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace frames_test
}  // namespace kelbox
