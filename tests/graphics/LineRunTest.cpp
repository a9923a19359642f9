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

TEST_F(LineRuns, UnclippedLinesReachingPastTheImageStopAtItsEdges) {
  // Coloured pen, no clip region: the run is cut to the image alone, in each
  // direction, and the end point stays out where it lies inside.
  HPEN red = CreatePen(PS_SOLID, 1, RGB(200, 10, 30));
  HGDIOBJ old = SelectObject(dc, red);
  MoveToEx(dc, -20, 5, nullptr);
  LineTo(dc, 100, 5);
  MoveToEx(dc, 7, 80, nullptr);
  LineTo(dc, 7, -9);
  MoveToEx(dc, 50, 20, nullptr);
  LineTo(dc, 50, 30);
  MoveToEx(dc, 10, 70, nullptr);  // below the image: nothing
  LineTo(dc, 60, 70);
  SelectObject(dc, old);
  DeleteObject(red);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool painted = y == 5 || x == 7 || (x == 50 && y >= 20 && y < 30);
      ASSERT_EQ(Raw(img, x, y), painted ? RGB(200, 10, 30) : RGB(255, 255, 255)) << x << "," << y;
    }
  }
}

}  // namespace kelbox::test
