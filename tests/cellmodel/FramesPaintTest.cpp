// Cell frames drawn on a bitmap: line widths and caps, frame styles, the
// text-only and selected looks, and the colour of edges without a line.
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// Each test starts with a white 60 by 60 bitmap, a silver pen of width 1 and a freshly initialised
// scratch record. The tests write frames into that record and draw, so settings left in it would
// show in the next drawing.
class FramesPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(4);
    g.SetCols(4);
    bmp.SetSize(60, 60);
    Fill(clWhite);
    C()->GetPen()->SetColor(clSilver);
    C()->GetPen()->SetWidth(1);
    C()->GetBrush()->SetColor(clWhite);
    GridAccess::CellData(g)->Init();
  }
  // Leaves the brush on the fill colour, so a test that needs another brush has to set it after
  // this call.
  void Fill(TColor Color) {
    C()->GetBrush()->SetColor(Color);
    C()->FillRect(Rect(0, 0, 60, 60));
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  TColor Px(int X, int Y) { return C()->GetPixel(X, Y); }
  // The pixel checks depend on this rectangle: the left edge is at x = 10, the top at y = 10, the
  // right at x = 40 and the bottom at y = 30. Changing it means moving every probe of an edge.
  void DrawEmpty(Boolean OnlyDrawText = false, Boolean Selected = false) {
    g.RectangleEmptyCell(C(), Rect(10, 10, 40, 30), 1, 1, true, true, 0, 0, false, OnlyDrawText, Selected, false, 0);
  }
  TKelGrid g;
  TBitmap bmp;
};

// A line of width 3 at x = 10 covers 9 to 11. The probes at y = 3 and y = 42 stand two pixels past
// the ends, where the line must not reach, and the second line is checked the same way at x = 18
// and x = 52.
TEST_F(FramesPaint, WideLinesKeepTheirLengthWithSquareCaps) {
  C()->GetPen()->SetColor(clBlue);
  C()->GetPen()->SetWidth(3);
  g.LineTo(C(), {10, 5}, {10, 40}, 1);
  EXPECT_EQ(Px(9, 20), clBlue);
  EXPECT_EQ(Px(11, 20), clBlue);
  EXPECT_NE(Px(12, 20), clBlue);
  EXPECT_NE(Px(8, 20), clBlue);
  EXPECT_EQ(Px(10, 5), clBlue) << "the cap reaches the first point";
  EXPECT_NE(Px(10, 3), clBlue);
  EXPECT_NE(Px(10, 42), clBlue);
  EXPECT_EQ(C()->GetPen()->GetColor(), clBlue) << "a solid line leaves the pen alone";

  C()->GetPen()->SetColor(clRed);
  C()->GetPen()->SetWidth(2);
  g.LineTo(C(), {20, 50}, {50, 50}, 4);
  EXPECT_EQ(Px(20, 50), clRed);
  EXPECT_NE(Px(18, 50), clRed);
  EXPECT_NE(Px(52, 50), clRed);
}

TEST_F(FramesPaint, DashedLineShowsWhiteInItsGaps) {
  // With a yellow ground and a yellow brush, white pixels in the gaps can come only from the line
  // drawing itself.
  Fill(clYellow);
  C()->GetPen()->SetColor(clBlue);
  C()->GetPen()->SetStyle(psDash);
  g.LineTo(C(), {5, 20}, {55, 20}, 2);
  int blue = 0, white = 0, other = 0;
  // Leaves out the ends of the line and sorts each pixel in between. A gap that was not painted
  // would show yellow and be counted in other.
  for (int x = 6; x < 54; ++x) {
    const TColor p = Px(x, 20);
    (p == clBlue ? blue : p == clWhite ? white : other)++;
  }
  EXPECT_GT(blue, 0);
  EXPECT_GT(white, 0);
  EXPECT_EQ(other, 0);
  // Unlike a solid line, a dashed one leaves the pen white, so a caller has to set the colour
  // again before drawing on.
  EXPECT_EQ(C()->GetPen()->GetColor(), clWhite);
}

// Left and top have no frame and fall back to grid lines, while right and bottom take their look
// from the scratch record. The pen must come back as it was, since drawing the frames changes its
// colour and width.
TEST_F(FramesPaint, EmptyCellFramesFromTheCellDataAndThePenAfterwards) {
  g.SetLineColor(clGreen);
  GridAccess::CellData(g)->SetRightFrame(true);
  GridAccess::CellData(g)->SetRightFrameStyle(psClear);
  GridAccess::CellData(g)->SetBottomFrame(true);
  GridAccess::CellData(g)->SetBottomFrameColor(clRed);
  GridAccess::CellData(g)->SetBottomFrameWidth(2);
  C()->GetPen()->SetStyle(psSolid);
  DrawEmpty();
  EXPECT_EQ(Px(10, 20), clSilver) << "a grid line in the pen's colour";
  EXPECT_EQ(Px(25, 10), clSilver);
  EXPECT_EQ(Px(40, 20), clGreen) << "a clear frame is drawn solid in the line colour";
  EXPECT_EQ(Px(25, 30), clRed);
  EXPECT_EQ(C()->GetPen()->GetColor(), clSilver);
  EXPECT_EQ(C()->GetPen()->GetWidth(), 1);
  EXPECT_EQ(C()->GetPen()->GetStyle(), psSolid);
}

TEST_F(FramesPaint, TextOnlyLooksAllBlackAndSelectionTintsFrames) {
  GridAccess::CellData(g)->SetLeftFrame(true);
  GridAccess::CellData(g)->SetLeftFrameColor(clRed);
  DrawEmpty(true);
  EXPECT_EQ(Px(10, 20), clBlack);
  EXPECT_EQ(Px(25, 10), clBlack);
  EXPECT_EQ(Px(40, 20), clBlack);

  // The mix takes two fifths of the frame colour and three fifths of the selection colour. Red
  // gives 255 * 0.4 = 102 and the blue part 200 * 0.6 = 120. For clBtnFace the low byte is the
  // index 15, which gives 6.
  GridAccess::RValue(g) = 0;
  GridAccess::GValue(g) = 0;
  GridAccess::BValue(g) = 200;
  EXPECT_EQ(g.GetTransColor(clRed), static_cast<TColor>(RGB(102, 0, 120)));
  EXPECT_EQ(g.GetTransColor(clBtnFace), static_cast<TColor>(RGB(6, 0, 120 + 0)))
      << "a system colour mixes its index bytes";
  Fill(clWhite);
  C()->GetBrush()->SetColor(clAqua);
  DrawEmpty(false, true);
  EXPECT_EQ(Px(10, 20), static_cast<TColor>(RGB(102, 0, 120)));
}

// With the right line off, the edge takes the colour of what lies beside it: first that of column
// 2, as (1, 2) has no object, then the draw colour of the cell made there.
TEST_F(FramesPaint, EdgeWithoutALineTakesTheNeighboursColour) {
  g.Columns(2)->SetBackColor(clYellow);
  // The bottom line with a right grid line, for comparison.
  DrawEmpty();
  int before = 0;
  // Counts the silver pixels on the bottom edge. The range includes x = 40, the corner shared with
  // the right edge, so a line that stops one pixel earlier lowers the count by one.
  for (int x = 0; x <= 40; ++x) before += Px(x, 30) == clSilver;
  Fill(clWhite);
  GridAccess::CellData(g)->SetRightLine(false);
  DrawEmpty();
  EXPECT_EQ(Px(40, 20), clYellow);
  int after = 0;
  for (int x = 0; x <= 40; ++x) after += Px(x, 30) == clSilver;
  EXPECT_EQ(after, before - 1) << "the bottom line stops a pixel earlier";

  // A cell object on the right gives its draw colour, with the event's say.
  CellAt(g, 1, 2)->SetBackColor(clLime);
  g.SetOnDrawCellColor([](TObject*, Integer, Integer Col, TColor& c) {
    if (Col == 2) c = clNavy;
  });
  Fill(clWhite);
  GridAccess::CellData(g)->Init();  // the cell's own repaint used the scratch record
  GridAccess::CellData(g)->SetRightLine(false);
  DrawEmpty();
  EXPECT_EQ(Px(40, 20), clNavy);
  // The event changes the drawn colour only; the stored one stays lime. A row of -1 gives the
  // grid's colour, and a position without an object gives its column's.
  EXPECT_EQ(g.GetCellBackColor(1, 2), clLime);
  EXPECT_EQ(g.GetCellBackColor(-1, 2), g.GetColor());
  EXPECT_EQ(g.GetCellBackColor(2, 2), clYellow);
}

// Asking for a draw colour runs the event, which writes into a record. If that were the one a cell
// paint is using, the red override would turn teal in the middle of the paint.
TEST_F(FramesPaint, CellDrawColourUsesTheSecondScratchRecord) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetBackColor(clLime);
  GridAccess::CellData(g)->SetBackColor(clRed);  // a cell paint's own override
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* d) { d->SetBackColor(clTeal); });
  EXPECT_EQ(g.GetCellDrawColor(c), clTeal);
  EXPECT_EQ(GridAccess::CellData(g)->GetBackColor(), clRed);
  EXPECT_TRUE(GridAccess::CellData(g)->TestSet(cdBackColor));
  // Without a cell the colour comes from the brush of the grid's own canvas.
  g.GetCanvas()->GetBrush()->SetColor(clMaroon);
  EXPECT_EQ(g.GetCellDrawColor(nullptr), clMaroon);
}

TEST_F(FramesPaint, CellObjectBlockDrawsOnlyItsOutline) {
  g.SetLeftMargin(0);
  g.SetTopMargin(0);
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRows(2);
  c->SetCols(2);
  c->SetRightFrame(true);
  c->SetRightFrameWidth(3);
  c->SetRightFrameColor(clBlue);
  const TRect r1 = g.GetCellRect(1, 1), r2 = g.GetCellRect(2, 2);
  // Spans from the top left of the origin to the bottom right of (2, 2), the last cell of the
  // block.
  const TRect block{r1.Left, r1.Top, r2.Right, r2.Bottom};
  TBitmap big;
  big.SetSize(block.Right + 10, block.Bottom + 10);
  TCanvas* cv = big.GetCanvas();
  cv->GetBrush()->SetColor(clWhite);
  cv->FillRect(Rect(0, 0, block.Right + 10, block.Bottom + 10));
  cv->GetPen()->SetColor(clSilver);
  GridAccess::CellData(g)->Init();
  g.Rectangle(cv, block, 1 * g.GetCols() + 1, 0, 0, false, false, false, false, 0);
  // Half way down the first row, which keeps the probes clear of the border between the two rows.
  const int midY = (block.Top + r1.Bottom) / 2;
  EXPECT_EQ(cv->GetPixel(block.Right, midY), clBlue) << "the origin's right frame on the block's outline";
  EXPECT_EQ(cv->GetPixel(block.Right - 1, midY), clBlue);
  EXPECT_NE(cv->GetPixel(r1.Right, midY), clSilver) << "no inner line";
  EXPECT_EQ(cv->GetPixel(block.Left, midY), clSilver);
  EXPECT_EQ(cv->GetPen()->GetColor(), clSilver);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
