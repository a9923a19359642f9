// Solid one-pixel lines along an axis are written as runs cut by the clip
// region's rectangles; they must land exactly where the pixel-by-pixel rule
// puts them: every visible pixel from the start up to the end, left out.
#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

using LineRuns = GdiImage;

// The image's own pixel, clipped or not (GetPixel answers only visible ones).
COLORREF Raw(const QImage& Image, int X, int Y) {
  const QRgb p = Image.pixel(X, Y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST_F(LineRuns, ClipRegionWithHolesAndRasterOperations) {
  // A clip region of several rectangles: a frame with two holes.
  IntersectClipRect(dc, 4, 4, 60, 60);
  ExcludeClipRect(dc, 10, 10, 20, 50);
  ExcludeClipRect(dc, 30, 0, 34, 64);
  struct TCase {
    int X1, Y1, X2, Y2;
  };
  const TCase cases[] = {{0, 12, 63, 12}, {63, 40, 0, 40}, {15, 0, 15, 63}, {32, 63, 32, 0}, {2, 2, 2, 2}};
  for (int rop : {R2_COPYPEN, R2_NOT}) {
    img.fill(Qt::white);
    SetROP2(dc, rop);
    for (const TCase& c : cases) {
      MoveToEx(dc, c.X1, c.Y1, nullptr);
      LineTo(dc, c.X2, c.Y2);
    }
    for (const TCase& c : cases) {
      const bool horizontal = c.Y1 == c.Y2;
      const int from = horizontal ? c.X1 : c.Y1, to = horizontal ? c.X2 : c.Y2, step = from < to ? 1 : -1;
      for (int i = from; i != to; i += step) {
        const int x = horizontal ? i : c.X1, y = horizontal ? c.Y1 : i;
        // Pixels where two lines cross were written twice: inverted twice they
        // come back white.
        const bool crossing = (x == 15 || x == 32) && (y == 12 || y == 40);
        const bool painted = PtVisible(dc, x, y) && !(rop == R2_NOT && crossing);
        EXPECT_EQ(Raw(img, x, y), painted ? RGB(0, 0, 0) : RGB(255, 255, 255))
            << "rop " << rop << " at " << x << "," << y;
      }
      EXPECT_EQ(Raw(img, c.X2, c.Y2), RGB(255, 255, 255)) << "the end point is left out";
    }
  }
}

}  // namespace kelbox::test
