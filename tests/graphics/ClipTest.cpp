/*
 * Exercises the GDI style calls for clipping, regions, paths and coordinate mapping on the
 * fixture's 64x64 image. Each test changes state on the device context, asks the matching query
 * function for it, and where drawing is involved also checks pixels. Return codes matter as much
 * as the shapes, because they tell an empty, simple or complex region from an error.
 */
#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

using Clip = GdiImage;

TEST_F(Clip, IntersectSaveRestoreAndGetClipRgnAnswers) {
  // GetClipRgn writes into a region that already exists, so probe is created first and its initial
  // shape does not matter.
  HRGN probe = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetClipRgn(dc, probe), 0);         // none yet
  EXPECT_EQ(GetClipRgn(nullptr, probe), -1);   // bad DC
  EXPECT_EQ(GetClipRgn(dc, nullptr), -1);      // bad region
  const int saved = SaveDC(dc);
  EXPECT_EQ(saved, 1);
  EXPECT_NE(IntersectClipRect(dc, 10, 10, 30, 30), ERROR);
  EXPECT_NE(IntersectClipRect(dc, 20, 0, 64, 64), ERROR);
  // Clip rectangles accumulate by intersection: 10,10,30,30 with 20,0,64,64 leaves 20,10,30,30.
  // That is why (15, 25) is out although the first rectangle holds it.
  EXPECT_EQ(GetClipRgn(dc, probe), 1);
  EXPECT_TRUE(PtInRegion(probe, 25, 25));
  EXPECT_FALSE(PtInRegion(probe, 15, 25));
  EXPECT_FALSE(PtInRegion(probe, 30, 25));  // right edge is outside
  TRect box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (TRect{20, 10, 30, 30}));
  TRect all{0, 0, 64, 64};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Snapshot().pixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(Snapshot().pixel(25, 25), 0xFF000000u);
  EXPECT_EQ(GetPixel(dc, 15, 15), CLR_INVALID);  // pixels outside the clip region cannot be read
  ExcludeClipRect(dc, 22, 12, 24, 14);
  // The hole cut into the middle means the clip is no longer one rectangle.
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  // -1 means the most recent save. Restoring brings back the state without a clip, but the pixels
  // already drawn stay.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetClipRgn(dc, probe), 0);
  EXPECT_EQ(At(25, 25), RGB(0, 0, 0));
  EXPECT_TRUE(White(15, 15));
  EXPECT_FALSE(RestoreDC(dc, -1));  // nothing left to restore
  // a selected region is copied: changing it afterwards changes nothing
  HRGN r = CreateRectRgn(0, 0, 8, 8);
  EXPECT_EQ(SelectClipRgn(dc, r), SIMPLEREGION);
  OffsetRgn(r, 30, 30);
  EXPECT_TRUE(PtVisible(dc, 4, 4));
  EXPECT_FALSE(PtVisible(dc, 34, 34));
  // A null region removes the clip, so the whole image becomes visible again.
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_TRUE(PtVisible(dc, 34, 34));
  DeleteObject(r);
  DeleteObject(probe);
}

TEST_F(Clip, CombineRegionsAndPaths) {
  // CombineRgn needs an existing destination; d starts empty and is overwritten by each case.
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  struct Case { int mode; int kind; bool in3, in7, in12; };
  const Case cases[] = {
      {RGN_AND, SIMPLEREGION, false, true, false},
      {RGN_OR, COMPLEXREGION, true, true, true},
      {RGN_XOR, COMPLEXREGION, true, false, true},
      {RGN_DIFF, COMPLEXREGION, true, false, false},
      {RGN_COPY, SIMPLEREGION, true, true, false},
  };
  // The three probes tell the operands apart: 3 lies only in a, 7 in both, and 12 only in b.
  for (const Case& c : cases) {
    EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.kind) << c.mode;
    EXPECT_EQ(PtInRegion(d, 3, 3), c.in3) << c.mode;
    EXPECT_EQ(PtInRegion(d, 7, 7), c.in7) << c.mode;
    EXPECT_EQ(PtInRegion(d, 12, 12), c.in12) << c.mode;
  }
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
  // a path recorded between BeginPath and EndPath becomes a region; nothing is drawn
  BeginPath(dc);
  TPoint tri[3] = {{0, 0}, {40, 0}, {0, 40}};
  Polygon(dc, tri, 3);
  EndPath(dc);
  // Still white, since the polygon went into the path and not onto the image.
  EXPECT_TRUE(White(5, 5));
  HRGN p = PathToRegion(dc);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(PtInRegion(p, 5, 5));
  EXPECT_FALSE(PtInRegion(p, 35, 35));
  EXPECT_EQ(PathToRegion(dc), nullptr);  // the path is used up
  for (HRGN h : {a, b, d, p}) EXPECT_TRUE(DeleteObject(h));
}

TEST_F(Clip, DeviceCapsAndMapping) {
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
  SetViewportOrgEx(dc, 10, 20, nullptr);
  TPoint pt{1, 2};
  LPtoDP(dc, &pt, 1);
  EXPECT_EQ(pt, (TPoint{11, 22}));
  TRect r{0, 0, 2, 2};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // With the origin at (10, 20), logical (-10, -20) is device (0, 0), which the fill does not
  // touch.
  EXPECT_EQ(GetPixel(dc, -10, -20), RGB(255, 255, 255));
  EXPECT_TRUE(Black(1, 1));  // logical (1,1) is device (11,21)
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // With the origin back at zero, logical and device agree: the square covers 10 to 11 by 20 to
  // 21, so (12, 22) is outside.
  EXPECT_TRUE(Black(11, 21) && White(12, 22));
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  TPoint q{5, 5};
  LPtoDP(dc, &q, 1);
  // Window extent 1 against viewport extent 2 doubles every logical unit, and DPtoLP has to undo
  // it.
  EXPECT_EQ(q, (TPoint{10, 10}));
  DPtoLP(dc, &q, 1);
  EXPECT_EQ(q, (TPoint{5, 5}));
}

}  // namespace kelbox::test
