// Coordinates at the ends of the int range through the DC transforms and the
// drawing routines. Run under UndefinedBehaviorSanitizer these show that no
// sum overflows; the pixels show that what lies beyond the int range or the
// device space is cut off there and never wraps to the other side.
#include <climits>
#include <functional>
#include <utility>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

namespace {
namespace KELBOX_UNITY_ID {

constexpr int kMax = INT_MAX, kMin = INT_MIN;
// Region coordinates are kept within the 27-bit device space.
constexpr int kLimit = (1 << 27) - 1;

// The defaults describe the identity mapping. The case tables fill the fields by position, so
// their order matters; the extents count only for MM_ANISOTROPIC.
struct Mapping {
  int Mode = MM_TEXT;
  TPoint WinOrg, VpOrg;
  TSize WinExt{1, 1}, VpExt{1, 1};
};

// The mode is set first because extents can be changed only in a scalable mode. Both origins are
// set every time, so no case inherits them from the one before.
void Apply(HDC dc, const Mapping& m) {
  SetMapMode(dc, m.Mode);
  if (m.Mode == MM_ANISOTROPIC) {
    SetWindowExtEx(dc, m.WinExt.cx, m.WinExt.cy, nullptr);
    SetViewportExtEx(dc, m.VpExt.cx, m.VpExt.cy, nullptr);
  }
  SetWindowOrgEx(dc, m.WinOrg.X, m.WinOrg.Y, nullptr);
  SetViewportOrgEx(dc, m.VpOrg.X, m.VpOrg.Y, nullptr);
}

HBRUSH BlackBrush() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }

using CoordinateLimits = GdiImage;

// Device is (logical - window origin) * viewport extent / window extent + viewport origin, and
// only the final result may be cut to the int range. In the first case 3 - INT_MIN does not fit an
// int, yet adding INT_MIN + 5 gives exactly 8.
TEST_F(CoordinateLimits, TransformsSaturateAtTheIntRange) {
  struct Case {
    const char* Name;
    Mapping Map;
    TPoint Logical, Device;
  } cases[] = {
      {"exact when the sum fits", {MM_TEXT, {kMin, 0}, {kMin + 5, 0}}, {3, 4}, {8, 4}},
      {"origin pushes past INT_MAX", {MM_TEXT, {}, {100, 100}}, {kMax - 10, kMin + 10}, {kMax, kMin + 110}},
      {"both origins at the ends", {MM_TEXT, {kMin, kMax}, {kMax, kMin}}, {0, 0}, {kMax, kMin}},
      {"INT_MAX brought back into range", {MM_TEXT, {}, {40 - kMax, kMin}}, {kMax, -1}, {40, kMin}},
      {"scaled beyond the range", {MM_ANISOTROPIC, {}, {}, {1, 1}, {kMax, kMin}}, {2, 2}, {kMax, kMin}},
      {"scaled down from the ends", {MM_ANISOTROPIC, {}, {}, {kMax, kMax}, {1, 1}}, {kMax, kMin}, {1, -1}},
      {"scaled with huge origins",
       {MM_ANISOTROPIC, {kMin, kMin}, {kMax, kMin}, {1, 1}, {3, 3}},
       {kMax, kMax},
       {kMax, kMax}},
      {"a fixed mode with the viewport origin at the end",
       {MM_LOMETRIC, {}, {kMax, kMin}},
       {kMin, kMax},
       {kMax - 811647363, kMin}},
  };
  // In the fixed mode a unit is a tenth of a millimetre, 96/254 of a pixel at 96 dpi, so INT_MIN
  // scales to -811647363 before the origin is added. Its y axis points up, so INT_MAX turns
  // negative and ends at INT_MIN.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Apply(dc, c.Map);
    TPoint p = c.Logical;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p, c.Device);
  }
}

// The inverse swaps the roles: the viewport origin is subtracted, the scale is inverted and the
// window origin is added last. Again only the result is cut: 3 - INT_MIN + (INT_MIN + 5) is 8.
TEST_F(CoordinateLimits, DeviceToLogicalSaturatesToo) {
  struct Case {
    const char* Name;
    Mapping Map;
    TPoint Device, Logical;
  } cases[] = {
      {"exact when the sum fits", {MM_TEXT, {kMin + 5, 0}, {kMin, 0}}, {3, 4}, {8, 4}},
      {"viewport origin subtracted past INT_MAX", {MM_TEXT, {}, {-100, 100}}, {kMax, kMin}, {kMax, kMin}},
      {"window origin added past INT_MIN", {MM_TEXT, {kMin, kMax}, {}}, {-1, 1}, {kMin, kMax}},
      {"scaled up beyond the range", {MM_ANISOTROPIC, {}, {}, {kMax, kMax}, {1, -1}}, {2, 2}, {kMax, kMin}},
      {"scaled with huge origins",
       {MM_ANISOTROPIC, {kMax, kMin}, {kMin, kMax}, {1, 1}, {2, 2}},
       {kMax, kMin},
       {kMax, kMin}},
  };
  // A negative viewport extent flips the sign before the cut, which is why the scaled case sends 2
  // to INT_MAX on one axis and to INT_MIN on the other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Apply(dc, c.Map);
    TPoint p = c.Device;
    ASSERT_TRUE(DPtoLP(dc, &p, 1));
    EXPECT_EQ(p, c.Logical);
  }
}

TEST_F(CoordinateLimits, OriginOffsetsSaturate) {
  TPoint prev;
  SetViewportOrgEx(dc, kMax - 1, kMin + 1, nullptr);
  // INT_MAX - 1 + 10 stops at INT_MAX and INT_MIN + 1 - 10 at INT_MIN; prev receives the origin
  // from before the move.
  ASSERT_TRUE(OffsetViewportOrgEx(dc, 10, -10, &prev));
  EXPECT_EQ(prev, (TPoint{kMax - 1, kMin + 1}));
  GetViewportOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{kMax, kMin}));
  SetWindowOrgEx(dc, kMin, kMax, nullptr);
  ASSERT_TRUE(OffsetWindowOrgEx(dc, kMin, kMax, nullptr));
  GetWindowOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{kMin, kMax}));
  // The stored origin is the saturated one, so INT_MIN + INT_MAX and INT_MAX + INT_MIN both give
  // exactly -1.
  ASSERT_TRUE(OffsetWindowOrgEx(dc, kMax, kMin, nullptr));
  GetWindowOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{-1, -1}));
}

TEST_F(CoordinateLimits, RectSizesSaturate) {
  // The true width is 2^32 - 1, which does not fit an int; the reversed rectangle below saturates
  // at the negative end.
  EXPECT_EQ((TRect{kMin, kMin, kMax, kMax}).Width(), kMax);
  EXPECT_EQ((TRect{kMax, kMax, kMin, kMin}).Height(), kMin);
  EXPECT_EQ((TRect{-5, 0, 7, 0}).Width(), 12);
  // Bounds takes a position and a size, so it is the computed right and bottom edges that saturate
  // here.
  EXPECT_EQ(Bounds(kMax - 1, kMin + 1, 10, -10), (TRect{kMax - 1, kMin + 1, kMax, kMin}));
}

// Each case draws on a white 64x64 image and names pixels that must be
// black (true) or white (false) afterwards.
TEST_F(CoordinateLimits, DrawingAtTheLimitsNeverWraps) {
  struct Pixel {
    int X, Y;
    bool Black;
  };
  struct Case {
    const char* Name;
    // Draw may change origins, clip and selected objects freely, because the loop restores the
    // device context after each case.
    std::function<void(HDC)> Draw;
    std::vector<Pixel> Expect;
  };
  HPEN wide = CreatePen(PS_SOLID, 3, 0);
  HPEN huge = CreatePen(PS_SOLID, kMax, 0);
  // The blit source is a small bitmap painted wholly black, so copied pixels stand out on the
  // white image.
  HDC src = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 16, 16);
  HGDIOBJ oldBmp = SelectObject(src, bmp);
  TRect all{kMin, kMin, kMax, kMax};
  FillRect(src, &all, BlackBrush());
  HRGN plane = CreateRectRgn(kMin, kMin, kMax, kMax);
  HRGN square = CreateRectRgn(10, 10, 50, 50);

  // The lambdas capture the pens, regions and source by reference, so all cases must run before
  // the cleanup at the end.
  const Case cases[] = {
      {"FillRect over the whole plane, origin moved",
       [&](HDC h) {
         SetViewportOrgEx(h, 10, -10, nullptr);
         FillRect(h, &all, BlackBrush());
       },
       {{0, 0, true}, {63, 63, true}}},
      {"FillRect running on to INT_MAX",
       [&](HDC h) {
         // The left edge -5 lands on 25. The right edge goes past INT_MAX and must stop there;
         // wrapped round, it would be negative and the rectangle reversed.
         SetViewportOrgEx(h, 30, 0, nullptr);
         TRect r{-5, 0, kMax, 20};
         FillRect(h, &r, BlackBrush());
       },
       {{24, 5, false}, {25, 5, true}, {63, 19, true}, {63, 20, false}}},
      {"FillRect at INT_MAX shown by the viewport origin",
       [&](HDC h) {
         // This origin maps INT_MAX to device 40 and INT_MAX - 20 to 20, so a rectangle at the end
         // of the range becomes visible.
         SetViewportOrgEx(h, 40 - kMax, 0, nullptr);
         TRect r{kMax - 20, 0, kMax, 10};
         FillRect(h, &r, BlackBrush());
       },
       {{19, 5, false}, {20, 5, true}, {39, 5, true}, {40, 5, false}}},
      {"origins at both ends cancel",
       [&](HDC h) {
         // Logical 0 becomes 0 - INT_MIN + INT_MIN + 5 = 5, although the first step alone leaves
         // the int range.
         SetWindowOrgEx(h, kMin, kMin, nullptr);
         SetViewportOrgEx(h, kMin + 5, kMin + 5, nullptr);
         TRect r{0, 0, 2, 2};
         FillRect(h, &r, BlackBrush());
       },
       {{4, 4, false}, {5, 5, true}, {6, 6, true}, {7, 7, false}}},
      {"SetPixel at INT_MAX",
       [&](HDC h) {
         SetViewportOrgEx(h, 3 - kMax, 4 - kMax, nullptr);
         SetPixel(h, kMax, kMax, 0);
       },
       {{3, 4, true}, {4, 4, false}}},
      {"a thin line to INT_MAX keeps its slope",
       [&](HDC h) {
         MoveToEx(h, 0, 0, nullptr);
         // The line falls one row for every two columns. Cutting x and y separately at some limit
         // would bend it towards the diagonal, which the white pixel at (40, 40) rules out.
         LineTo(h, kMax, kMax / 2);
       },
       {{20, 10, true}, {40, 20, true}, {40, 40, false}}},
      {"a wide line to INT_MAX keeps its slope",
       [&](HDC h) {
         SelectObject(h, wide);
         MoveToEx(h, 0, 0, nullptr);
         LineTo(h, kMax, kMax / 2);
       },
       {{20, 10, true}, {40, 20, true}, {40, 40, false}}},
      {"a line from INT_MIN to INT_MAX past a far origin",
       [&](HDC h) {
         // The two x origins cancel, so x passes unchanged, while y moves to row 7.
         SetViewportOrgEx(h, kMax, 7, nullptr);
         SetWindowOrgEx(h, kMax, 0, nullptr);
         MoveToEx(h, kMin, 0, nullptr);
         LineTo(h, kMax, 0);
       },
       {{0, 7, true}, {63, 7, true}, {0, 6, false}}},
      {"a polyline through INT_MIN and INT_MAX",
       [&](HDC h) {
         // Enters from the left along row 32, turns at (32, 32) and leaves through the bottom.
         TPoint pts[] = {{kMin, 32}, {32, 32}, {32, kMax}};
         Polyline(h, pts, 3);
       },
       {{0, 32, true}, {31, 32, true}, {32, 63, true}, {33, 40, false}}},
      {"a polygon reaching INT_MAX fills its visible part",
       [&](HDC h) {
         SelectObject(h, BlackBrush());
         // The upper edge has a slope of one half: at column 40 it is at row 20, so row 30 is
         // inside and row 10 outside.
         TPoint pts[] = {{0, 0}, {kMax, kMax / 2}, {0, kMax / 2}};
         Polygon(h, pts, 3);
       },
       {{10, 40, true}, {40, 30, true}, {40, 10, false}, {60, 20, false}}},
      {"Rectangle over the whole plane",
       [&](HDC h) {
         SelectObject(h, BlackBrush());
         Rectangle(h, kMin, kMin, kMax, kMax);
       },
       {{0, 0, true}, {63, 63, true}}},
      {"Rectangle with two edges in view",
       [&](HDC h) { Rectangle(h, 10, kMin, kMax, 20); },
       {{10, 5, true}, {30, 19, true}, {9, 5, false}, {30, 10, false}, {30, 20, false}}},
      {"Rectangle with a pen INT_MAX wide",
       [&](HDC h) {
         // Half of this pen's width reaches far beyond the image on every side, so the outline
         // alone covers all pixels.
         SelectObject(h, huge);
         Rectangle(h, 10, 10, 50, 50);
       },
       {{30, 30, true}, {0, 0, true}}},
      {"Ellipse larger than the plane",
       [&](HDC h) {
         SelectObject(h, BlackBrush());
         Ellipse(h, kMin, kMin, kMax, kMax);
       },
       {{0, 0, true}, {63, 63, true}}},
      {"RoundRect with INT_MAX corners",
       [&](HDC h) {
         SelectObject(h, BlackBrush());
         RoundRect(h, kMin, kMin, kMax, kMax, kMax, kMax);
       },
       {{32, 32, true}}},
      {"FrameRect running to INT_MAX",
       [&](HDC h) {
         // Only the left and top edges are in view; the other two lie at INT_MAX, so the corner
         // pixel (63, 63) stays white.
         TRect r{10, 10, kMax, kMax};
         FrameRect(h, &r, BlackBrush());
       },
       {{10, 30, true}, {30, 10, true}, {30, 30, false}, {63, 63, false}}},
      {"DrawFocusRect to INT_MAX",
       [&](HDC h) {
         // The focus frame is dotted, with every other pixel drawn, so (0, 0) and (2, 0) are black
         // and (1, 0) is not.
         TRect r{0, 0, kMax, kMax};
         DrawFocusRect(h, &r);
       },
       {{0, 0, true}, {1, 0, false}, {2, 0, true}, {0, 2, true}, {30, 30, false}}},
      {"PatBlt whose width runs past INT_MAX",
       [&](HDC h) {
         // INT_MAX - 5 is device 35. Black at column 63 shows that the full width of 100 counts: a
         // right edge cut at logical INT_MAX would end the fill at 40.
         SetViewportOrgEx(h, 40 - kMax, 0, nullptr);
         PatBlt(h, kMax - 5, 0, 100, 10, BLACKNESS);
       },
       {{34, 5, false}, {35, 5, true}, {63, 5, true}, {63, 10, false}}},
      {"BitBlt whose width runs past INT_MAX",
       [&](HDC h) {
         // The same start with width 10 has to cover 35 to 44, past the column where logical
         // INT_MAX lies.
         SetViewportOrgEx(h, 40 - kMax, 0, nullptr);
         BitBlt(h, kMax - 5, 0, 10, 10, src, 0, 0, SRCCOPY);
       },
       {{34, 5, false}, {35, 5, true}, {44, 5, true}, {45, 5, false}}},
      // all of that rectangle lies outside the source, which reads as black
      {"StretchBlt from a source as large as the plane",
       [&](HDC h) { StretchBlt(h, 0, 0, 10, 10, src, kMin, kMin, kMax, kMax, SRCCOPY); },
       {{5, 5, true}, {10, 10, false}}},
      {"ExtTextOut's opaque box over the plane",
       [&](HDC h) {
         // The letter itself is far out of view; the black comes from the opaque box, filled with
         // the background colour.
         SetBkColor(h, 0);
         ExtTextOut(h, kMax, kMax, ETO_OPAQUE, &all, u"W", 1, nullptr);
       },
       {{0, 0, true}, {63, 63, true}}},
      {"text with INT_MAX advances",
       [&](HDC h) {
         SetBkColor(h, 0);
         SetBkMode(h, OPAQUE);
         // The first cell runs from INT_MIN to -1 and the second from there to INT_MAX - 1, so the
         // second cell's background covers the image.
         const int dx[] = {kMax, kMax, kMax};
         ExtTextOut(h, kMin, 0, 0, nullptr, u"WWW", 3, dx);
       },
       {{32, 5, true}}},
      {"DrawText centred in a box as large as the plane",
       [&](HDC h) {
         // The centre of the whole plane is close to 0, so this origin puts the letter near (32,
         // 32). Halving an overflowed width would place it elsewhere.
         SetViewportOrgEx(h, 32, 32, nullptr);
         SetBkColor(h, 0);
         SetBkMode(h, OPAQUE);
         TRect r = all;
         DrawText(h, u"W", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
       },
       {{32, 32, true}, {0, 0, false}, {63, 63, false}}},
      {"a clip rectangle over the whole plane",
       [&](HDC h) {
         SetViewportOrgEx(h, 5, 5, nullptr);
         IntersectClipRect(h, kMin, kMin, kMax, kMax);
         FillRect(h, &all, BlackBrush());
       },
       {{0, 0, true}, {63, 63, true}}},
      {"a clip rectangle excluded up to INT_MIN",
       [&](HDC h) {
         ExcludeClipRect(h, kMin, kMin, 10, kMax);
         FillRect(h, &all, BlackBrush());
       },
       {{9, 30, false}, {10, 30, true}}},
      {"a region over the device space filled from beyond its edge",
       [&](HDC h) {
         // A region's edge lies at -kLimit, so this origin brings it to device 10, the first
         // filled row and column.
         SetViewportOrgEx(h, kLimit + 10, kLimit + 10, nullptr);
         FillRgn(h, plane, BlackBrush());
       },
       {{9, 30, false}, {30, 9, false}, {10, 10, true}, {63, 63, true}}},
      {"a region moved off the device by an origin at INT_MAX",
       [&](HDC h) {
         // INT_MAX is far larger than kLimit, so even the left edge of the region ends up beyond
         // the image.
         SetViewportOrgEx(h, kMax, kMax, nullptr);
         FillRgn(h, plane, BlackBrush());
       },
       {{0, 0, false}, {63, 63, false}}},
      {"a region framed INT_MAX wide",
       [&](HDC h) { FrameRgn(h, square, BlackBrush(), kMax, kMax); },
       {{10, 10, true}, {30, 30, true}, {49, 49, true}, {9, 30, false}, {50, 30, false}}},
      {"a region over the plane inverted", [&](HDC h) { InvertRgn(h, plane); }, {{0, 0, true}, {63, 63, true}}},
      {"a clip region over the plane",
       [&](HDC h) {
         SelectClipRgn(h, plane);
         FillRect(h, &all, BlackBrush());
       },
       {{0, 0, true}, {63, 63, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a white image and a saved device state; without both, pixels, clips or
    // origins of an earlier case would decide the result.
    img.fill(Qt::white);
    const int saved = SaveDC(dc);
    c.Draw(dc);
    RestoreDC(dc, saved);
    for (const Pixel& p : c.Expect)
      EXPECT_EQ(At(p.X, p.Y), p.Black ? RGB(0, 0, 0) : RGB(255, 255, 255)) << p.X << "," << p.Y;
  }
  DeleteObject(square);
  DeleteObject(plane);
  // The bitmap is taken out of its device context before it is deleted. The pens need no such
  // step, since RestoreDC has already deselected them.
  SelectObject(src, oldBmp);
  DeleteObject(bmp);
  DeleteDC(src);
  DeleteObject(huge);
  DeleteObject(wide);
}

// A picture stretched far past the device shows its visible piece in the
// right place, however large the whole would be: black left half, white right.
TEST_F(CoordinateLimits, StretchingOntoAHugeBoxDrawsTheVisiblePiece) {
  HDC src = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 1);
  HGDIOBJ oldBmp = SelectObject(src, bmp);
  SetPixel(src, 0, 0, RGB(0, 0, 0));
  SetPixel(src, 1, 0, RGB(255, 255, 255));
  // The edge is the middle of the box: -1000 + 2064 / 2 = 32, and -(2^26) + 32 + 2^26 = 32. A
  // negative Width runs left from X and comes to the same column with the colours swapped.
  struct Case {
    const char* Name;
    int X, Width;
    int Edge;  // first white column
  } cases[] = {
      {"partly off the left edge", -1000, 2064, 32},
      {"a hundred million pixels wide", -(1 << 26) + 32, 1 << 27, 32},
      {"mirrored and as wide", (1 << 26) + 32, -(1 << 27), 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Gray is neither of the expected colours, so a pixel the stretch missed fails the check.
    img.fill(Qt::gray);
    ASSERT_TRUE(StretchBlt(dc, c.X, 0, c.Width, 64, src, 0, 0, 2, 1, SRCCOPY));
    const bool mirrored = c.Width < 0;
    EXPECT_EQ(At(0, 10), mirrored ? RGB(255, 255, 255) : RGB(0, 0, 0));
    EXPECT_EQ(At(c.Edge - 1, 63), mirrored ? RGB(255, 255, 255) : RGB(0, 0, 0));
    EXPECT_EQ(At(c.Edge, 0), mirrored ? RGB(0, 0, 0) : RGB(255, 255, 255));
    EXPECT_EQ(At(63, 40), mirrored ? RGB(0, 0, 0) : RGB(255, 255, 255));
  }
  SelectObject(src, oldBmp);
  DeleteObject(bmp);
  DeleteDC(src);
}

// A source rectangle of millions of pixels round a bitmap of two: the two
// land where they belong and everything else reads as black, at the cost
// of the pixels the source has.
TEST_F(CoordinateLimits, AHugeSourceRectangleRoundASmallBitmapSamplesWhatItHas) {
  HDC src = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateCompatibleBitmap(dc, 2, 1);
  HGDIOBJ oldBmp = SelectObject(src, bmp);
  SetPixel(src, 0, 0, RGB(255, 0, 0));
  SetPixel(src, 1, 0, RGB(255, 255, 255));
  // The gray background tells a pixel written as black from one that was left alone.
  img.fill(Qt::gray);
  // one to one: device (x, y) shows source (x - 9, y)
  ASSERT_TRUE(StretchBlt(dc, -1040, -1050, 2100, 2100, src, -1049, -1050, 2100, 2100, SRCCOPY));
  EXPECT_EQ(At(9, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(10, 0), RGB(255, 255, 255));
  // These are neighbours of the two real pixels and one far away: outside the bitmap, the source
  // must read as black.
  for (auto [x, y] : {std::pair{8, 0}, {11, 0}, {10, 1}, {0, 40}}) EXPECT_EQ(At(x, y), RGB(0, 0, 0)) << x << "," << y;
  // mirrored: device (x, y) shows source (10 - x, y)
  img.fill(Qt::gray);
  // Runs left from 1060, so device 1059 shows source -1049 and source 0 lands on 10, with source 1
  // to its left on 9.
  ASSERT_TRUE(StretchBlt(dc, 1060, -1050, -2100, 2100, src, -1049, -1050, 2100, 2100, SRCCOPY));
  EXPECT_EQ(At(10, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(9, 0), RGB(255, 255, 255));
  SelectObject(src, oldBmp);
  DeleteObject(bmp);
  DeleteDC(src);
}

TEST_F(CoordinateLimits, TextPositionsAndMeasuresSaturate) {
  // With TA_UPDATECP text starts at the current position, ignores the coordinates passed and moves
  // the position by its width, which makes the saturated sum readable afterwards.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, kMax - 1, 0, nullptr);
  ASSERT_TRUE(TextOut(dc, 0, 0, u"WWW"));
  TPoint cur;
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur, (TPoint{kMax, 0}));
  const int dx[] = {kMax, kMax};
  ASSERT_TRUE(ExtTextOut(dc, 0, 0, 0, nullptr, u"ab", 2, dx));
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur, (TPoint{kMax, 0}));
  // Right-aligned text moves the position to the left instead, so the sum runs into INT_MIN.
  SetTextAlign(dc, TA_UPDATECP | TA_RIGHT);
  MoveToEx(dc, kMin + 1, 0, nullptr);
  ASSERT_TRUE(ExtTextOut(dc, 0, 0, 0, nullptr, u"ab", 2, dx));
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur, (TPoint{kMin, 0}));
  SetTextAlign(dc, 0);

  TRect r{kMax - 1, kMax - 1, kMax, kMax};
  EXPECT_GT(DrawText(dc, u"WWW\nWWW", &r, DT_CALCRECT), 0);
  // The measured right and bottom edges would lie past INT_MAX. They stop there, so the rectangle
  // comes back as it went in.
  EXPECT_EQ(r, (TRect{kMax - 1, kMax - 1, kMax, kMax}));

  // The extra space counts for each character, so three of them exceed the int range.
  SetTextCharacterExtra(dc, kMax);
  TSize size;
  ASSERT_TRUE(GetTextExtentPoint32(dc, u"WWW", 3, &size));
  EXPECT_EQ(size.cx, kMax);
  SetTextCharacterExtra(dc, 0);
  // a scale that makes the text wider than the int range
  SetMapMode(dc, MM_ANISOTROPIC);
  // One device pixel now stands for INT_MAX logical units, so text more than one pixel wide cannot
  // be expressed.
  SetWindowExtEx(dc, kMax, kMax, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  ASSERT_TRUE(GetTextExtentPoint32(dc, u"WWW", 3, &size));
  EXPECT_EQ(size.cx, kMax);

  TCanvas canvas;
  // The canvas part needs the plain mapping again, or the huge scale set above would still apply.
  SetMapMode(dc, MM_TEXT);
  canvas.SetHandle(dc);
  canvas.TextOut(kMax - 1, 0, u"WWW");
  EXPECT_EQ(canvas.GetPenPos(), (TPoint{kMax, 0}));
  canvas.SetHandle(nullptr);
}

TEST_F(CoordinateLimits, RegionsStayInTheDeviceSpace) {
  HRGN plane = CreateRectRgn(kMin, kMin, kMax, kMax);
  TRect box;
  EXPECT_EQ(GetRgnBox(plane, &box), SIMPLEREGION);
  // Corners beyond the device space are pulled in to its limits, which keeps the region valid
  // instead of refusing it.
  EXPECT_EQ(box, (TRect{-kLimit, -kLimit, kLimit, kLimit}));
  TRect all{kMin, kMin, kMax, kMax};
  EXPECT_TRUE(RectInRegion(plane, &all));
  EXPECT_TRUE(PtInRegion(plane, 0, 0));

  // moving a region out of the device space is refused and leaves it alone
  HRGN r = CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(OffsetRgn(r, kMax, 0), ERROR);
  EXPECT_EQ(OffsetRgn(r, 0, kMin), ERROR);
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (TRect{0, 0, 10, 10}));
  // The largest move that still fits: the right edge 10 + kLimit - 10 lands exactly on the limit.
  EXPECT_EQ(OffsetRgn(r, kLimit - 10, 0), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (TRect{kLimit - 10, 0, kLimit, 10}));
  // The corners come in reversed order; they are sorted as well as limited, so the result equals
  // the whole plane.
  EXPECT_TRUE(SetRectRgn(r, kMax, kMax, kMin, kMin));
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (TRect{-kLimit, -kLimit, kLimit, kLimit}));

  HRGN square = CreateRectRgn(10, 10, 50, 50);
  SelectClipRgn(dc, square);
  EXPECT_EQ(OffsetClipRgn(dc, kMax, kMax), ERROR);
  // One axis out of range is enough to refuse the move, and the valid 5 on the other axis must not
  // be applied either.
  EXPECT_EQ(OffsetClipRgn(dc, 5, kMin), ERROR);
  EXPECT_EQ(OffsetClipRgn(dc, 5, 5), SIMPLEREGION);
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // 10 to 50 moved once by 5 gives 15 to 55, which also shows that the two refused moves left the
  // clip unchanged.
  EXPECT_EQ(box, (TRect{15, 15, 55, 55}));
  SelectClipRgn(dc, nullptr);
  DeleteObject(square);

  // shapes too tall to scan into rows are refused; a rectangle is one row band
  EXPECT_EQ(CreateEllipticRgn(kMin, kMin, kMax, kMax), nullptr);
  const TPoint tall[] = {{0, 0}, {10, kMax}, {20, 0}};
  EXPECT_EQ(CreatePolygonRgn(tall, 3, ALTERNATE), nullptr);
  const TPoint rect[] = {{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
  HRGN fromPolygon = CreatePolygonRgn(rect, 4, ALTERNATE);
  ASSERT_NE(fromPolygon, nullptr);
  // The polygon's corners are limited like those of a rectangle region, so both describe the same
  // area.
  EXPECT_TRUE(EqualRgn(fromPolygon, plane));
  DeleteObject(fromPolygon);

  SetViewportOrgEx(dc, kMax, kMax, nullptr);
  // 5 - INT_MAX plus the origin INT_MAX is device 5, inside the image; INT_MAX plus the origin
  // saturates far outside it.
  EXPECT_TRUE(PtVisible(dc, 5 - kMax, 5 - kMax));
  EXPECT_FALSE(PtVisible(dc, kMax, kMax));
  EXPECT_TRUE(RectVisible(dc, &all));
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The clip box is given in logical units, so the device box 0 to 64 is shifted back by the
  // origin.
  EXPECT_EQ(box, (TRect{-kMax, -kMax, 64 - kMax, 64 - kMax}));
  DeleteObject(r);
  DeleteObject(plane);
}

TEST_F(CoordinateLimits, EdgesAndFrameControlsOverThePlane) {
  TRect all{kMin, kMin, kMax, kMax};
  TRect r = all;
  EXPECT_TRUE(DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
  // BF_ADJUST shrinks the rectangle by the raised edge, two pixels on each side, and must do so
  // without leaving the int range.
  EXPECT_EQ(r, (TRect{kMin + 2, kMin + 2, kMax - 2, kMax - 2}));
  const UINT types[] = {DFC_BUTTON, DFC_SCROLL, DFC_CAPTION};
  const UINT states[] = {DFCS_BUTTONCHECK | DFCS_CHECKED,
                         DFCS_BUTTONRADIO | DFCS_CHECKED,
                         DFCS_BUTTONPUSH,
                         DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_FLAT,
                         DFCS_SCROLLLEFT | DFCS_PUSHED,
                         DFCS_SCROLLRIGHT,
                         0u};
  // Every type meets every state, including states that belong to another type. Only the success
  // of the call is checked, first with the whole plane and then with a small box whose far corner
  // is at INT_MAX.
  for (UINT type : types) {
    for (UINT state : states) {
      // The rectangle is set afresh for each call, so that a change made by one call cannot carry
      // over into the next.
      r = all;
      EXPECT_TRUE(DrawFrameControl(dc, &r, type, state));
      r = TRect{kMax - 20, kMax - 20, kMax, kMax};
      EXPECT_TRUE(DrawFrameControl(dc, &r, type, state));
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
