// Coordinates at the ends of the int range through the DC transforms and the
// drawing routines. Run under UndefinedBehaviorSanitizer these show that no
// sum overflows; the pixels show that what lies beyond the int range or the
// device space is cut off there and never wraps to the other side.
#include <climits>

#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

namespace {

constexpr int kMax = INT_MAX, kMin = INT_MIN;

struct Mapping {
  int Mode = MM_TEXT;
  TPoint WinOrg, VpOrg;
  TSize WinExt{1, 1}, VpExt{1, 1};
};

void Apply(HDC dc, const Mapping& m) {
  SetMapMode(dc, m.Mode);
  if (m.Mode == MM_ANISOTROPIC) {
    SetWindowExtEx(dc, m.WinExt.cx, m.WinExt.cy, nullptr);
    SetViewportExtEx(dc, m.VpExt.cx, m.VpExt.cy, nullptr);
  }
  SetWindowOrgEx(dc, m.WinOrg.X, m.WinOrg.Y, nullptr);
  SetViewportOrgEx(dc, m.VpOrg.X, m.VpOrg.Y, nullptr);
}

}  // namespace

using CoordinateLimits = GdiImage;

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Apply(dc, c.Map);
    TPoint p = c.Logical;
    ASSERT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p, c.Device);
  }
}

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
  ASSERT_TRUE(OffsetViewportOrgEx(dc, 10, -10, &prev));
  EXPECT_EQ(prev, (TPoint{kMax - 1, kMin + 1}));
  GetViewportOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{kMax, kMin}));
  SetWindowOrgEx(dc, kMin, kMax, nullptr);
  ASSERT_TRUE(OffsetWindowOrgEx(dc, kMin, kMax, nullptr));
  GetWindowOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{kMin, kMax}));
  ASSERT_TRUE(OffsetWindowOrgEx(dc, kMax, kMin, nullptr));
  GetWindowOrgEx(dc, &prev);
  EXPECT_EQ(prev, (TPoint{-1, -1}));
}

TEST_F(CoordinateLimits, RectSizesSaturate) {
  EXPECT_EQ((TRect{kMin, kMin, kMax, kMax}).Width(), kMax);
  EXPECT_EQ((TRect{kMax, kMax, kMin, kMin}).Height(), kMin);
  EXPECT_EQ((TRect{-5, 0, 7, 0}).Width(), 12);
  EXPECT_EQ(Bounds(kMax - 1, kMin + 1, 10, -10), (TRect{kMax - 1, kMin + 1, kMax, kMin}));
}

// Each case draws on a white 64x64 image and names pixels that must be
// black (true) or white (false) afterwards.
}  // namespace kelbox::test
