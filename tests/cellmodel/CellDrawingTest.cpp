/*
 * Checks the drawing helpers by painting on a small bitmap and reading pixels back. The fixture
 * fills its bitmap with a gradient, so that both erasing and painting outside the target can be
 * noticed. Tests that need a plain ground fill it first, and the expected positions follow from
 * the rectangles passed in. The title cell tests also go through a global painter hook, which has
 * to be reset after use.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "grid/cellmodel/CellDrawing.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A 60x60 bitmap with a pattern, so erasing frames can be checked exactly.
class CellDrawingCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(60, 60);
    // With coordinates up to 59 the largest channel value is 59 * 4 = 236, so no channel overflows
    // its byte.
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) bmp.GetCanvas()->SetPixel(x, y, static_cast<TColor>(RGB(x * 4, y * 4, (x + y) * 2)));
  }
  // The deep copy keeps the snapshot unchanged while drawing on the bitmap goes on.
  QImage Snapshot() { return bmp.GetImage().copy(); }
  TCanvas* C() { return bmp.GetCanvas(); }
  TBitmap bmp;
};

TEST_F(CellDrawingCanvas, BothSelectionFramesDrawnTwiceLeaveTheImage) {
  const QImage before = Snapshot();
  DrawSelectionFocusFrame(C(), Rect(10, 10, 40, 35));
  const QImage once = Snapshot();
  // Without this check a frame that draws nothing would pass the comparison below.
  EXPECT_NE(once, before);
  DrawSelectionFocusFrame(C(), Rect(10, 10, 40, 35));
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(C()->GetPen()->GetMode(), pmNotXor);

  DrawSelectionHotFrame(C(), Rect(8, 8, 45, 50));
  EXPECT_NE(Snapshot(), before);
  DrawSelectionHotFrame(C(), Rect(8, 8, 45, 50));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CellDrawingCanvas, HintSymbolAndButtonFace) {
  DrawHintSymbol(C(), Rect(0, 0, 30, 20));
  EXPECT_EQ(C()->GetPixel(28, 2), clRed);
  EXPECT_NE(C()->GetPixel(25, 6), clRed);
  // A colour that the button face does not use, so that the check further down proves the pen was
  // put back.
  C()->GetPen()->SetColor(clLime);
  DrawButtonFace(C(), Rect(0, 30, 20, 50), clSilver);
  EXPECT_EQ(C()->GetPixel(10, 40), clSilver);
  EXPECT_EQ(C()->GetPixel(0, 40), clWhite);
  // The shadow line lies on x = 20, the rectangle's Right itself, not one pixel inside it.
  EXPECT_EQ(C()->GetPixel(20, 40), static_cast<TColor>(0x808080));
  EXPECT_EQ(C()->GetPen()->GetColor(), clLime);  // restored
  EXPECT_EQ(PaletteColor(clBtnFace), static_cast<TColor>(ColorToRGB(clBtnFace) | 0x02000000));
}

TEST_F(CellDrawingCanvas, DashedExtPenLineLeavesTheCanvasPenWhite) {
  C()->GetPen()->SetColor(clBlue);
  C()->GetPen()->SetStyle(psDash);
  C()->GetPen()->SetWidth(2);
  DrawExtPenLine(C(), {0, 20}, {60, 20});
  EXPECT_EQ(C()->GetPen()->GetColor(), clWhite);
  EXPECT_EQ(C()->GetPixel(1, 20), clBlue);  // the first dash
}

// A 4x4 picture: red except a blue top-left pixel.
TBitmap* Tile(TBitmap& b) {
  // The caller's bitmap is set up in place and its address returned, so ownership stays with the
  // caller.
  b.SetSize(4, 4);
  b.GetCanvas()->GetBrush()->SetColor(clRed);
  b.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  b.GetCanvas()->SetPixel(0, 0, clBlue);
  return &b;
}

TEST_F(CellDrawingCanvas, TiledGraphicRepeatsAndIsClippedToDest) {
  TBitmap t;
  C()->GetBrush()->SetColor(clWhite);
  C()->FillRect(Rect(0, 0, 60, 60));
  // Picture point (1, 1) is placed at (10, 10), an offset of 9, so tile corners fall on 9, 13, 17
  // and 21 in both directions.
  DrawTiledGraphic(true, C(), Tile(t), 4, 4, Rect(1, 1, 13, 13), Rect(10, 10, 22, 22));
  // picture point (4, 4) -> (13, 13) is a tile corner
  EXPECT_EQ(C()->GetPixel(13, 13), clBlue);
  EXPECT_EQ(C()->GetPixel(17, 17), clBlue);
  EXPECT_EQ(C()->GetPixel(14, 13), clRed);
  EXPECT_EQ(C()->GetPixel(9, 9), clWhite);  // the tile at (9, 9) is clipped away
  EXPECT_EQ(C()->GetPixel(22, 12), clWhite);
  EXPECT_EQ(C()->GetPixel(21, 21), clBlue);
  // the clip region is put back
  C()->SetPixel(5, 5, clLime);
  EXPECT_EQ(C()->GetPixel(5, 5), clLime);
}

TEST_F(CellDrawingCanvas, UntiledGraphicOutsideThePictureOnlyFills) {
  TBitmap t;
  C()->GetBrush()->SetColor(clYellow);
  // The source rectangle starts at (10, 10), wholly outside the 4 x 4 picture, so the brush colour
  // is all that reaches the target.
  DrawTiledGraphic(false, C(), Tile(t), 4, 4, Rect(10, 10, 20, 20), Rect(0, 0, 10, 10));
  EXPECT_EQ(C()->GetPixel(0, 0), clYellow);
  EXPECT_EQ(C()->GetPixel(9, 9), clYellow);
  // The first pixel past the target still holds the fixture's gradient.
  EXPECT_NE(C()->GetPixel(10, 10), clYellow);
  // partly outside: filled, then the picture on top
  C()->GetBrush()->SetColor(clWhite);
  DrawTiledGraphic(false, C(), &t, 4, 4, Rect(0, 0, 8, 8), Rect(30, 30, 38, 38));
  EXPECT_EQ(C()->GetPixel(30, 30), clBlue);
  // Point (32, 32) shows picture pixel (2, 2); (36, 36) would be pixel (6, 6), beyond the picture,
  // and keeps the fill.
  EXPECT_EQ(C()->GetPixel(32, 32), clRed);
  EXPECT_EQ(C()->GetPixel(36, 36), clWhite);
}

TEST_F(CellDrawingCanvas, TransparentBlitsFollowTheColourRules) {
  TBitmap t;
  Tile(t);
  // The corner gets a colour of its own, so that keying by the bottom-left pixel and keying by red
  // give different results.
  t.GetCanvas()->SetPixel(0, 3, clLime);  // bottom-left
  struct Case {
    TColor key;
    TColor atTopLeft, atMiddle, atBottomLeft;
  };
  const TColor bg = clWhite;
  const Case cases[] = {
      {clNone, clBlue, clRed, clLime},     // opaque copy
      {clDefault, clBlue, clRed, bg},      // bottom-left pixel is transparent
      {clRed, clBlue, bg, clLime},         // the given colour is transparent
  };
  for (const Case& c : cases) {
    C()->GetBrush()->SetColor(bg);
    C()->FillRect(Rect(0, 0, 60, 60));
    DrawBitmapTransparent(C(), 20, 20, &t, c.key);
    EXPECT_EQ(C()->GetPixel(20, 20), c.atTopLeft) << c.key;
    EXPECT_EQ(C()->GetPixel(22, 21), c.atMiddle) << c.key;
    EXPECT_EQ(C()->GetPixel(20, 23), c.atBottomLeft) << c.key;
    // The picture is four pixels wide, so x = 24 is the first column to its right.
    EXPECT_EQ(C()->GetPixel(24, 20), bg) << c.key;
  }
  // stretched part of the source
  C()->FillRect(Rect(0, 0, 60, 60));
  // Two source pixels are stretched over eight, a factor of 4: (3, 3) comes from the blue pixel
  // (0, 0), and (6, 6) from the red pixel (1, 1), which is the key.
  BlitBitmapTransparent(C(), &t, clRed, Rect(0, 0, 2, 2), {0, 0}, {8, 8});
  EXPECT_EQ(C()->GetPixel(3, 3), clBlue);
  EXPECT_EQ(C()->GetPixel(6, 6), bg);
}

TEST(CellDrawing, BitmapToRegionOfAShape) {
  TBitmap b;
  b.SetSize(10, 8);
  b.GetCanvas()->GetBrush()->SetColor(clWhite);
  b.GetCanvas()->FillRect(Rect(0, 0, 10, 8));
  b.GetCanvas()->GetBrush()->SetColor(clBlack);
  // A run that touches the bottom edge has no background row after it to end it, so it needs its
  // own check at (4, 7).
  b.GetCanvas()->FillRect(Rect(2, 1, 5, 8));  // reaches the last row
  b.GetCanvas()->SetPixel(8, 3, clBlack);
  HRGN rgn = BitmapToRegion(&b, clWhite);
  ASSERT_NE(rgn, nullptr);
  TRect box;
  GetRgnBox(rgn, &box);
  // The box joins the block, 2 to 5 by 1 to 8, with the single pixel at (8, 3), whose right edge
  // is 9.
  EXPECT_EQ(box, Rect(2, 1, 9, 8));
  EXPECT_TRUE(PtInRegion(rgn, 2, 1));
  EXPECT_TRUE(PtInRegion(rgn, 4, 7));
  EXPECT_TRUE(PtInRegion(rgn, 8, 3));
  EXPECT_FALSE(PtInRegion(rgn, 5, 1));
  EXPECT_FALSE(PtInRegion(rgn, 8, 4));
  EXPECT_FALSE(PtInRegion(rgn, 2, 0));
  // The region handle belongs to the caller, who has to delete it.
  DeleteObject(rgn);
}

TEST(CellDrawing, ShrinkFontToFit) {
  TBitmap b;
  b.SetSize(300, 40);
  TCanvas* c = b.GetCanvas();
  c->GetFont()->SetHeight(-16);
  const Integer w = c->TextWidth(u"Shrink me");
  ShrinkFontToFit(c, u"Shrink me", Rect(0, 0, w + 2, 20));
  EXPECT_EQ(c->GetFont()->GetHeight(), -16);  // fits: untouched
  ShrinkFontToFit(c, u"Shrink me", Rect(0, 0, w / 2, 20));
  EXPECT_LT(c->GetFont()->GetHeight(), 0);
  // Negative heights give the character height, so a value between -16 and 0 means a smaller font.
  EXPECT_GT(c->GetFont()->GetHeight(), -16);
  EXPECT_LE(c->TextWidth(u"Shrink me"), w / 2);
}

TEST_F(CellDrawingCanvas, TitleCellFillsBordersAndUsesTheHook) {
  int hooked = 0;
  TitleBackgroundPainter = [&](TObject*, TObject*, TCanvas*, const TRect&) { ++hooked; return true; };
  DrawTitleCell(nullptr, nullptr, C(), -1, false, false, nullptr, clSilver, nullptr, nullptr, taCenter, clGray,
                false, u"", Rect(0, 0, 30, 20));
  // The hook is global and its lambda refers to the local counter, so leaving it set would let
  // later title cells write to a variable that is gone.
  TitleBackgroundPainter = nullptr;
  EXPECT_EQ(hooked, 1);
  EXPECT_EQ(C()->GetPixel(10, 10), clSilver);
  // Borders are drawn on Right and Bottom themselves, at x = 30 and y = 20.
  EXPECT_EQ(C()->GetPixel(30, 10), clGray);
  EXPECT_EQ(C()->GetPixel(10, 20), clGray);
  DrawTitleCell(nullptr, nullptr, C(), -1, false, true, nullptr, clSilver, nullptr, nullptr, taCenter, clGray, false,
                u"", Rect(0, 25, 30, 45));
  EXPECT_EQ(C()->GetPixel(10, 30), static_cast<TColor>(0x2D4249));
  EXPECT_EQ(C()->GetPixel(30, 30), clBlack);
  EXPECT_EQ(C()->GetPixel(10, 45), clWhite);  // the white edge of a flat selected cell
}

// The sort mark comes first and takes the corner, keyed by its (2, 2); the
// filter button comes second, keyed by its corner pixel because its face
// fills its (2, 2), at the left edge beside a sort mark and at the right
// edge alone.
TEST_F(CellDrawingCanvas, TitleGlyphsSitAndTakeTheirKeyAsTheirRoleSays) {
  const TColor key = static_cast<TColor>(0xFF00FF), face = static_cast<TColor>(0x808080);
  TBitmap filter, sort;
  filter.SetSize(6, 6);
  sort.SetSize(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      filter.GetCanvas()->SetPixel(x, y, face);
      sort.GetCanvas()->SetPixel(x, y, key);
    }
  filter.GetCanvas()->SetPixel(0, 0, key);
  // Lime in the corner and the key colour at (2, 2) tell the two rules apart: keyed by its corner,
  // the mark would lose the lime pixel and show the key colour.
  sort.GetCanvas()->SetPixel(0, 0, clLime);
  sort.GetCanvas()->SetPixel(4, 4, clBlue);
  DrawTitleCell(nullptr, nullptr, C(), -1, false, false, &sort, clSilver, &filter, nullptr, taCenter, clGray, false,
                u"", Rect(0, 0, 40, 30));
  // Sort at (40 - 3 - 6, 30 - 3 - 6); filter at (3, 30 - 12).
  EXPECT_EQ(C()->GetPixel(31, 21), clLime);
  // This is the sort mark's (2, 2), at 31 + 2 and 21 + 2; it is transparent, so the title colour
  // shows.
  EXPECT_EQ(C()->GetPixel(33, 23), clSilver);
  EXPECT_EQ(C()->GetPixel(35, 25), clBlue);
  EXPECT_EQ(C()->GetPixel(3, 18), clSilver);
  // This is the filter's (2, 2). Were the sort mark's rule used, the whole face would be
  // transparent and silver would show here.
  EXPECT_EQ(C()->GetPixel(5, 20), face);
  EXPECT_EQ(C()->GetPixel(8, 23), face);
  // Alone, the filter button sits at (40 - 13, 60 - 12) with the same key.
  DrawTitleCell(nullptr, nullptr, C(), -1, false, false, nullptr, clSilver, &filter, nullptr, taCenter, clGray, false,
                u"", Rect(0, 30, 40, 60));
  EXPECT_EQ(C()->GetPixel(27, 48), clSilver);
  EXPECT_EQ(C()->GetPixel(29, 50), face);
  // Column 24 lies left of the button's first column, 27, so it keeps the title colour.
  EXPECT_EQ(C()->GetPixel(24, 50), clSilver);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
