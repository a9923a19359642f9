/*
 * Checks that a canvas carries its pen, brush and font over to a device context and that its
 * drawing calls produce the right pixels. Property changes are made on the canvas objects first
 * and take effect on the device at the next drawing call or GetHandle, so the tests call one of
 * these before they look at the device. Part of the tests attach the canvas to the fixture's image
 * and query the device context directly; the others draw through the canvases that bitmaps own.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "tests/graphics/GdiFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class CanvasOnImage : public test::GdiImage {
 protected:
  void SetUp() override {
    GdiImage::SetUp();
    canvas.SetHandle(dc);
  }
  void TearDown() override {
    // The canvas lets go of the device context before the base fixture tears down, so it does not
    // hold on to a handle past that point.
    canvas.SetHandle(nullptr);
    GdiImage::TearDown();
  }
  TCanvas canvas;
};

TEST_F(CanvasOnImage, PenBrushAndFontChangesReachTheDevice) {
  canvas.GetPen()->SetColor(clRed);
  canvas.MoveTo(0, 5);
  canvas.LineTo(20, 5);
  EXPECT_EQ(At(10, 5), RGB(255, 0, 0));
  HGDIOBJ first = GetCurrentObject(dc, OBJ_PEN);
  canvas.GetPen()->SetColor(clBlue);
  canvas.GetPen()->SetWidth(3);
  canvas.MoveTo(0, 20);
  canvas.LineTo(20, 20);
  // A pen 3 wide centred on row 20 covers rows 19 to 21, so row 21 is coloured only if the new
  // width arrived along with the new colour.
  EXPECT_EQ(At(10, 21), RGB(0, 0, 255));
  EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), first);

  canvas.GetPen()->SetMode(pmNotXor);
  // Nothing is drawn here; GetHandle alone has to bring the changed pen mode to the device.
  canvas.GetHandle();
  EXPECT_EQ(GetROP2(dc), R2_NOTXORPEN);

  canvas.GetBrush()->SetColor(clLime);
  canvas.FillRect(Rect(30, 30, 40, 40));
  EXPECT_EQ(At(35, 35), RGB(0, 255, 0));
  // The right edge of a filled rectangle is exclusive, so column 40 keeps the white background.
  EXPECT_EQ(At(40, 35), RGB(255, 255, 255));
  canvas.GetBrush()->SetStyle(bsClear);
  canvas.GetHandle();
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

  canvas.GetFont()->SetHeight(-20);
  canvas.GetFont()->SetColor(clRed);
  canvas.GetHandle();
  LOGFONT lf;
  ASSERT_GT(GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf), 0);
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
  const Integer tall = canvas.TextHeight(u"Xg");
  // Measuring must pick up the new font without a GetHandle call in between.
  canvas.GetFont()->SetHeight(-10);
  EXPECT_LT(canvas.TextHeight(u"Xg"), tall);
}

TEST_F(CanvasOnImage, DrawingCallsFireChangingAndChangedOnce) {
  int changing = 0, changed = 0;
  canvas.SetOnChanging([&](TObject*) { ++changing; });
  canvas.SetOnChange([&](TObject*) { ++changed; });
  canvas.Rectangle(1, 1, 10, 10);
  canvas.TextOut(2, 2, u"ab");
  // Two drawing calls give two of each event, so neither call reports itself twice.
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  // TextOut leaves the pen position at the end of the text on the same line: X grows from 2 while
  // Y stays.
  EXPECT_EQ(canvas.GetPenPos().Y, 2);
  EXPECT_GT(canvas.GetPenPos().X, 2);
}

TEST_F(CanvasOnImage, RefreshAndSetHandleGiveTheDcItsObjectsBack) {
  HGDIOBJ stockPen = GetCurrentObject(dc, OBJ_PEN);
  canvas.GetHandle();
  // GetHandle has put the canvas's own pen in place of the stock one; without this check the
  // comparisons below would hold even if nothing had been selected.
  EXPECT_NE(GetCurrentObject(dc, OBJ_PEN), stockPen);
  canvas.Refresh();
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), stockPen);
  // Selects the canvas objects again, so that detaching the handle is tested on its own and not
  // after Refresh has done the work.
  canvas.GetHandle();
  canvas.SetHandle(nullptr);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), stockPen);
}

TEST(Canvas, WithoutAWayToMakeAHandleRefusesToDraw) {
  TCanvas canvas;
  // A plain TCanvas has neither a handle nor a means to create one, so drawing throws, and the
  // failed attempt leaves no handle behind.
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  EXPECT_FALSE(canvas.HandleAllocated());
}

TEST(Canvas, CopyRectAndDrawBetweenBitmaps) {
  TBitmap src, dst;
  src.SetSize(8, 8);
  src.GetCanvas()->GetBrush()->SetColor(clRed);
  src.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  dst.SetSize(20, 20);
  dst.GetCanvas()->GetBrush()->SetColor(clWhite);
  dst.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
  dst.GetCanvas()->CopyRect(Rect(0, 0, 4, 4), src.GetCanvas(), Rect(0, 0, 4, 4));
  dst.GetCanvas()->Draw(10, 10, &src);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(3, 3), clRed);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(4, 4), clWhite);
  // The 8x8 bitmap drawn at 10 covers 10 to 17, so this is its last pixel.
  EXPECT_EQ(dst.GetCanvas()->GetPixel(17, 17), clRed);
  dst.GetCanvas()->StretchDraw(Rect(0, 10, 2, 12), &src);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(1, 11), clRed);
  // The whole bitmap is squeezed into columns 0 and 1; column 2 is the exclusive right edge.
  EXPECT_EQ(dst.GetCanvas()->GetPixel(2, 11), clWhite);
}

// A canvas switches its brush to clear for text and back to solid for the
// next fill, cell after cell: the solid brush comes back without a new one
// being made, and only when its colour is still the one asked for.
TEST_F(CanvasOnImage, ABrushSwitchedToClearAndBackFillsWithItsOwnColour) {
  TBrush* brush = canvas.GetBrush();
  brush->SetColor(clLime);
  canvas.FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(At(5, 5), RGB(0, 255, 0));
  // Kept to compare handles later: equal colour would not show whether the same brush object came
  // back.
  HGDIOBJ lime = GetCurrentObject(dc, OBJ_BRUSH);
  brush->SetStyle(bsClear);
  canvas.GetHandle();
  brush->SetStyle(bsSolid);
  canvas.FillRect(Rect(10, 0, 20, 10));
  EXPECT_EQ(At(15, 5), RGB(0, 255, 0));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), lime);

  brush->SetStyle(bsClear);
  canvas.GetHandle();
  brush->SetColor(clBlue);  // solid again, in another colour
  canvas.FillRect(Rect(20, 0, 30, 10));
  EXPECT_EQ(At(25, 5), RGB(0, 0, 255));
  // Returning to lime after blue must not reuse the blue brush.
  brush->SetColor(clLime);
  canvas.FillRect(Rect(30, 0, 40, 10));
  EXPECT_EQ(At(35, 5), RGB(0, 255, 0));
  // The same check after a hatched brush: solid has to come back as a plain fill.
  brush->SetStyle(bsCross);
  canvas.FillRect(Rect(0, 20, 20, 40));
  brush->SetStyle(bsSolid);
  canvas.FillRect(Rect(40, 0, 50, 10));
  EXPECT_EQ(At(45, 5), RGB(0, 255, 0));
}

TEST(Canvas, BrushCopyPutsTheBrushColourInPlaceOfTheKey) {
  TBitmap src, dst;
  src.SetSize(4, 4);
  src.GetCanvas()->GetBrush()->SetColor(clBlue);
  src.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
  src.GetCanvas()->SetPixel(1, 1, clRed);
  dst.SetSize(4, 4);
  dst.GetCanvas()->GetBrush()->SetColor(clLime);
  // Blue is the key, so every blue source pixel turns into the lime of the destination brush,
  // while the single red pixel is copied as it is.
  dst.GetCanvas()->BrushCopy(Rect(0, 0, 4, 4), &src, Rect(0, 0, 4, 4), clBlue);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(0, 0), clLime);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(1, 1), clRed);
}

TEST(Canvas, BrushBitmapFillsWithThePattern) {
  TBitmap pattern, dst;
  pattern.SetSize(2, 2);
  pattern.GetCanvas()->GetBrush()->SetColor(clRed);
  pattern.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
  pattern.GetCanvas()->SetPixel(0, 0, clBlue);
  dst.SetSize(8, 8);
  dst.GetCanvas()->GetBrush()->SetBitmap(&pattern);
  dst.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  // The 2x2 pattern repeats from the origin: (4, 4) falls on pattern pixel (0, 0), the blue one,
  // and (5, 4) on (1, 0), which is red.
  EXPECT_EQ(dst.GetCanvas()->GetPixel(4, 4), clBlue);
  EXPECT_EQ(dst.GetCanvas()->GetPixel(5, 4), clRed);
  // The pattern is taken away first, and the plain colour must then fill the same area.
  dst.GetCanvas()->GetBrush()->SetBitmap(nullptr);
  dst.GetCanvas()->GetBrush()->SetColor(clLime);
  dst.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
  EXPECT_EQ(dst.GetCanvas()->GetPixel(4, 4), clLime);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
