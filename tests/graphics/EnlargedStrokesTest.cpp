// Enlarged strokes: under a 4x mapping the strokes of a drawing are the
// unscaled drawing enlarged, each pixel a 4 x 4 square; without them a
// one-pixel pen stays a device hairline as before.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

#include "platform/graphics/EnlargedStrokes.h"
#include "platform/graphics/GDI.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr int kSize = 32, kScale = 4;

// Draw on a white kSize image with a black pen from MakePen (and a grey
// brush), at 1x or at kScale with enlarged strokes on or off.
QImage Drawn(const std::function<HPEN()>& MakePen, const std::function<void(HDC)>& Draw, int Scale, bool Enlarged) {
  QImage img(kSize * Scale, kSize * Scale, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  if (Scale != 1) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 1, 1, nullptr);
    SetViewportExtEx(dc, Scale, Scale, nullptr);
  }
  SetEnlargedStrokes(dc, Enlarged);
  HPEN pen = MakePen();
  HBRUSH brush = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  Draw(dc);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  DeleteDC(dc);
  return img;
}

void Line(HDC Dc, int X1, int Y1, int X2, int Y2) {
  MoveToEx(Dc, X1, Y1, nullptr);
  LineTo(Dc, X2, Y2);
}

HPEN Geometric(int Width) {
  LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_MITER, Width, &lb, 0, nullptr);
}

struct TCase {
  std::string Name;
  std::function<HPEN()> Pen;
  std::function<void(HDC)> Draw;
};

TEST(EnlargedStrokes, StrokesAreTheUnscaledPictureEnlarged) {
  const std::vector<TCase> cases{
      {"one-pixel pen, horizontal and vertical", [] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); },
       [](HDC d) {
         Line(d, 2, 5, 20, 5);
         Line(d, 7, 1, 7, 30);
       }},
      {"pen of no width", [] { return CreatePen(PS_SOLID, 0, RGB(0, 0, 0)); }, [](HDC d) { Line(d, 3, 9, 3, 25); }},
      {"dashed one-pixel pen", [] { return CreatePen(PS_DASH, 1, RGB(0, 0, 0)); }, [](HDC d) { Line(d, 1, 4, 31, 4); }},
      {"geometric pen of 3 pixels", [] { return Geometric(3); },
       [](HDC d) {
         Line(d, 4, 4, 4, 20);
         Line(d, 10, 12, 26, 12);
       }},
      {"geometric pen of 2 pixels", [] { return Geometric(2); },
       [](HDC d) {
         Line(d, 4, 4, 4, 20);
         Line(d, 10, 12, 26, 12);
       }},
      {"filled rectangle without a pen", [] { return CreatePen(PS_NULL, 0, 0); },
       [](HDC d) { Rectangle(d, 3, 3, 20, 14); }},
      {"rectangle with a one-pixel outline", [] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); },
       [](HDC d) { Rectangle(d, 5, 6, 25, 28); }},
  };
  for (const TCase& c : cases) {
    const QImage small = Drawn(c.Pen, c.Draw, 1, false);
    const QImage big = Drawn(c.Pen, c.Draw, kScale, true);
    int differ = 0;
    std::string first;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        for (int dy = 0; dy < kScale; ++dy)
          for (int dx = 0; dx < kScale; ++dx)
            if (big.pixel(x * kScale + dx, y * kScale + dy) != small.pixel(x, y) && differ++ == 0)
              first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(differ, 0) << c.Name << ", first at pixel " << first;
  }
}

TEST(EnlargedStrokes, OffByDefaultAndOnlyUnderAScalingMapping) {
  auto pen = [] { return CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); };
  auto draw = [](HDC d) { Line(d, 2, 5, 20, 5); };
  // Without them a one-pixel pen is one device pixel at any scale.
  const QImage plain = Drawn(pen, draw, kScale, false);
  int dark = 0;
  for (int y = 0; y < plain.height(); ++y) dark += qGray(plain.pixel(10 * kScale, y)) < 128;
  EXPECT_EQ(dark, 1);
  // Without a scaling mapping they change nothing.
  EXPECT_EQ(Drawn(pen, draw, 1, true), Drawn(pen, draw, 1, false));
  // The setting belongs to the device context and is kept by SaveDC.
  QImage img(8, 8, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  EXPECT_FALSE(GetEnlargedStrokes(dc));
  const int level = SaveDC(dc);
  EXPECT_TRUE(SetEnlargedStrokes(dc, true));
  EXPECT_TRUE(GetEnlargedStrokes(dc));
  RestoreDC(dc, level);
  EXPECT_FALSE(GetEnlargedStrokes(dc));
  DeleteDC(dc);
  EXPECT_FALSE(SetEnlargedStrokes(nullptr, true));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
