// The in-cell buttons as pictures: the drop-down, ellipsis and spin buttons
// released and pressed, where they lie in the cell, and that the cell's own
// painting around them is left alone.
#include <gtest/gtest.h>

#include <QImage>

#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using GridAccess = TKelGridTestAccess;

enum class TKind { DropDown, Ellipsis, Spin };

class CellButtonPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    GridAccess::ButtonWidth(g) = 17;
    bmp.SetSize(Cell.Right, Cell.Bottom);
  }
  // A 100 x 22 cell at the origin with the button painted in it.
  QImage Paint(TKind Kind, Boolean UpPressed, Boolean DownPressed = false) {
    TCanvas* c = bmp.GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Cell);
    switch (Kind) {
      case TKind::DropDown: g.PaintButton(c, Cell, esPickList, UpPressed); break;
      case TKind::Ellipsis: g.PaintButton(c, Cell, esEllipsis, UpPressed); break;
      case TKind::Spin: g.PaintSpinButton(c, Cell, UpPressed, DownPressed); break;
    }
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
  }
  static QRgb Rgb(TColor C) {
    const COLORREF v = ColorToRGB(C);
    return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
  }
  static QRgb Px(const QImage& I, Integer X, Integer Y) { return I.pixel(X, Y) | 0xFF000000; }
  // The black pixels inside R.
  static std::vector<TPoint> Ink(const QImage& I, const TRect& R) {
    std::vector<TPoint> out;
    for (Integer y = R.Top; y < R.Bottom; ++y)
      for (Integer x = R.Left; x < R.Right; ++x)
        if (Px(I, x, y) == Rgb(clBlack)) out.push_back(TPoint{x, y});
    return out;
  }
  static std::vector<TPoint> Shifted(std::vector<TPoint> P) {
    for (TPoint& p : P) p = TPoint{p.X + 1, p.Y + 1};
    return P;
  }
  // Every pixel left of X and on the top row is still the cell's white.
  static void ExpectUntouchedOutside(const QImage& I, Integer X) {
    for (Integer y = 0; y < I.height(); ++y)
      for (Integer x = 0; x < X; ++x) ASSERT_EQ(Px(I, x, y), Rgb(clWhite)) << x << "," << y;
    for (Integer x = 0; x < I.width(); ++x) ASSERT_EQ(Px(I, x, 0), Rgb(clWhite)) << x;
  }

  const TRect Cell{0, 0, 100, 22};
  TKelGrid g;
  TBitmap bmp;
};

TEST_F(CellButtonPicture, DropDownAndEllipsisReleasedAndPressed) {
  // The button covers x 84..99 and y 1..21; its face is inset by one pixel
  // and one more at the bottom.
  const TRect face{85, 2, 99, 20};
  for (const TKind kind : {TKind::DropDown, TKind::Ellipsis}) {
    SCOPED_TRACE(kind == TKind::DropDown ? "drop-down" : "ellipsis");
    const QImage up = Paint(kind, false), down = Paint(kind, true);
    ExpectUntouchedOutside(up, 84);
    ExpectUntouchedOutside(down, 84);
    // Raised: light left and top edges, dark right and bottom; pressed swaps them.
    EXPECT_EQ(Px(up, face.Left, 10), Rgb(clSilver));
    EXPECT_EQ(Px(up, 90, face.Top), Rgb(clSilver));
    EXPECT_EQ(Px(up, face.Right - 1, 10), Rgb(clBtnShadow));
    EXPECT_EQ(Px(up, 90, face.Bottom - 1), Rgb(clBtnShadow));
    EXPECT_EQ(Px(down, face.Left, 10), Rgb(clBtnShadow));
    EXPECT_EQ(Px(down, face.Right - 1, 10), Rgb(clSilver));
    EXPECT_EQ(Px(up, face.Left + 1, face.Top + 1), Rgb(clBtnFace));
    // The glyph sits in the face and moves one pixel right and down when pressed.
    const std::vector<TPoint> glyph = Ink(up, Cell);
    ASSERT_FALSE(glyph.empty());
    for (const TPoint& p : glyph) {
      EXPECT_GT(p.X, face.Left);
      EXPECT_LT(p.X, face.Right - 1);
      EXPECT_GT(p.Y, face.Top);
      EXPECT_LT(p.Y, face.Bottom - 1);
    }
    EXPECT_EQ(Ink(down, Cell), Shifted(glyph));
  }
  // The arrow is 7 pixels wide on its top row and comes to a single pixel;
  // the ellipsis is three squares of a side of one eighth of the button width.
  const std::vector<TPoint> arrow = Ink(Paint(TKind::DropDown, false), Cell);
  EXPECT_EQ(arrow.size(), 7u + 5u + 3u + 1u);
  EXPECT_EQ(arrow.front().X, 89);
  EXPECT_EQ(arrow.front().Y, 10);
  EXPECT_EQ(arrow.back().X, 92);
  EXPECT_EQ(arrow.back().Y, 13);
  const std::vector<TPoint> dots = Ink(Paint(TKind::Ellipsis, false), Cell);
  EXPECT_EQ(dots.size(), 3u * 2u * 2u);
  EXPECT_EQ(dots.front().X, 87);
  EXPECT_EQ(dots.back().X, 96);
}

TEST_F(CellButtonPicture, SpinHalvesPressSeparately) {
  // One pixel wider than the drop-down button: x 83..99, halves of 10 rows.
  const QImage none = Paint(TKind::Spin, false, false);
  const QImage upHeld = Paint(TKind::Spin, true, false);
  const QImage downHeld = Paint(TKind::Spin, false, true);
  for (const QImage* i : {&none, &upHeld, &downHeld}) ExpectUntouchedOutside(*i, 83);
  // Its faces start at x 84, where the drop-down button has its frame gap.
  const TRect upHalf{83, 1, 100, 11}, downHalf{83, 11, 100, 21};
  // Each half has a triangle: pointing up in the upper half, down in the lower.
  const std::vector<TPoint> upInk = Ink(none, upHalf), downInk = Ink(none, downHalf);
  ASSERT_FALSE(upInk.empty());
  ASSERT_FALSE(downInk.empty());
  EXPECT_EQ(upInk.front().Y, 5);  // the tip, one row above the half's centre
  EXPECT_EQ(upInk.front().X, 91);
  EXPECT_EQ(downInk.back().Y, 17);
  EXPECT_EQ(downInk.back().X, 91);
  EXPECT_GT(upInk.back().X - upInk.front().X, 0) << "the base is wider than the tip";
  // Pressing one half sinks only that half's face (light edge at x 84).
  EXPECT_EQ(Px(none, 84, 5), Rgb(clSilver));
  EXPECT_EQ(Px(none, 84, 15), Rgb(clSilver));
  EXPECT_EQ(Px(upHeld, 84, 5), Rgb(clBtnShadow));
  EXPECT_EQ(Px(upHeld, 84, 15), Rgb(clSilver));
  EXPECT_EQ(Px(downHeld, 84, 5), Rgb(clSilver));
  EXPECT_EQ(Px(downHeld, 84, 15), Rgb(clBtnShadow));
  EXPECT_EQ(Ink(upHeld, Cell), Ink(none, Cell));
}

TEST_F(CellButtonPicture, PaintingLeavesTheCanvasToolsAsTheyWere) {
  TCanvas* c = bmp.GetCanvas();
  c->GetBrush()->SetColor(clRed);
  c->GetPen()->SetColor(clBlue);
  g.PaintButton(c, Cell, esPickList, true);
  g.PaintSpinButton(c, Cell, false, true);
  EXPECT_EQ(c->GetBrush()->GetColor(), clRed);
  EXPECT_EQ(c->GetPen()->GetColor(), clBlue);
  // A simple edit style has no button.
  c->GetBrush()->SetColor(clWhite);
  c->FillRect(Cell);
  g.PaintButton(c, Cell, esSimple, false);
  ExpectUntouchedOutside(bmp.GetImage().convertToFormat(QImage::Format_RGB32), Cell.Right);
}

TEST(CellButtonHit, ButtonEdgesAndTheSpinMiddleRow) {
  TKelGrid g;
  GridAccess::ButtonWidth(g) = 17;
  const TRect cell{0, 0, 100, 22};
  struct Case {
    Integer X, Y;
    Boolean Button, Spin, Up;
  };
  // The spin rectangle is y 1..21 (height 21): rows up to 1 + 21 div 2 = 11 are the up half.
  for (const Case& k :
       {Case{83, 5, false, true, true}, Case{84, 5, true, true, true}, Case{99, 5, true, true, true},
        Case{100, 5, false, false, false}, Case{90, 0, false, false, false}, Case{90, 11, true, true, true},
        Case{90, 12, true, true, false}, Case{90, 21, true, true, false}, Case{90, 22, false, false, false},
        Case{82, 12, false, false, false}}) {
    SCOPED_TRACE(testing::Message() << k.X << "," << k.Y);
    EXPECT_EQ(g.OverCellButton(cell, TPoint{k.X, k.Y}), k.Button);
    Boolean down = true, up = true;
    EXPECT_EQ(g.OverCellSpinButton(cell, TPoint{k.X, k.Y}, down, up), k.Spin);
    EXPECT_EQ(up, k.Spin && k.Up);
    EXPECT_EQ(down, k.Spin && !k.Up);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
