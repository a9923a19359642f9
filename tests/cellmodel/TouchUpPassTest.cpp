// The corner touch-ups of a paint pass: the pixel inside a corner takes the
// corner's colour as the pass leaves it, unless a later cell painted that
// pixel, whatever the colours that lay there before the pass.
#include <gtest/gtest.h>

#include "grid/core/KelGridTouchUps.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using paint::TTouchUpPass;

TEST(TouchUpPass, LaterPaintWinsWhateverLayThereBefore) {
  const TPoint corner{4, 4}, inside{5, 5};
  struct TCase {
    const char* What;
    TColor Stale;         // the corner before the pass
    Boolean PaintedOver;  // a later cell paints the inside pixel blue
    TColor CornerAfter;   // what a later cell leaves at the corner
    TColor Expected;      // the inside pixel when the pass ends
  };
  const TCase cases[] = {
      // The stale corner is the very colour the later cell paints, as after
      // a scroll, where the stale picture is the same sheet moved.
      {"painted over, stale corner of the later colour", clBlue, true, clWhite, clBlue},
      {"painted over, stale corner of another colour", clRed, true, clWhite, clBlue},
      {"left alone, stale corner", clBlue, false, clWhite, clWhite},
      {"left alone, corner kept", clGreen, false, clGreen, clGreen},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    TCanvas* canvas = bmp.GetCanvas();
    canvas->GetBrush()->SetColor(clYellow);
    canvas->FillRect(TRect{0, 0, 10, 10});
    canvas->SetPixel(corner.X, corner.Y, c.Stale);
    {
      TTouchUpPass pass(canvas);
      TTouchUpPass::TouchUp(canvas, corner, inside);
      if (c.PaintedOver) canvas->SetPixel(inside.X, inside.Y, clBlue);
      canvas->SetPixel(corner.X, corner.Y, c.CornerAfter);
    }
    EXPECT_EQ(canvas->GetPixel(inside.X, inside.Y), c.Expected);
  }
}

// Without a pass the touch-up is made at once, from the corner as it is.
TEST(TouchUpPass, WithoutAPassTheCornerColourIsTakenAtOnce) {
  TBitmap bmp;
  bmp.SetSize(10, 10);
  TCanvas* canvas = bmp.GetCanvas();
  canvas->SetPixel(4, 4, clRed);
  TTouchUpPass::TouchUp(canvas, TPoint{4, 4}, TPoint{5, 5});
  EXPECT_EQ(canvas->GetPixel(5, 5), clRed);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
