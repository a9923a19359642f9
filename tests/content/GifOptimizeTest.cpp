// Making images smaller without changing what they show: the colour-map
// optimiser, the colour-map sort, Optimize (clean-up, merge, crop) and Pack.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "GifTestUtil.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace giftest;

const TGIFColor Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255};

std::vector<TGIFColor> Shown(TGIFSubImage* f) {
  std::vector<TGIFColor> out;
  auto* gce = f->GetGraphicControlExtension();
  for (int64_t i = 0; i < f->GetDataSize(); ++i) {
    const Byte p = f->GetData()[i];
    out.push_back(gce && gce->GetTransparent() && p == gce->GetTransparentColorIndex()
                      ? TGIFColor{1, 2, 3}
                      : f->GetActiveColorMap()->Entry(p));
  }
  return out;
}

TEST(GifColorMapOptimizer, MergesLocalMapsIntoOneByUse) {
  TGIFImage img;
  const std::vector<TGIFColor> m1 = {Red, Green}, m2 = {Green, Blue};
  auto* a = AddFrame(img, 0, 0, 4, 1, {0, 0, 1, 1}, &m1);
  auto* b = AddFrame(img, 0, 0, 4, 1, {0, 0, 1, 0}, &m2);
  const auto sa = Shown(a), sb = Shown(b);
  img.OptimizeColorMap();
  ASSERT_EQ(img.GetColorMap()->GetCount(), 3);
  EXPECT_EQ(img.GetColorMap()->Entry(0), Green);
  EXPECT_EQ(img.GetColorMap()->Entry(1), Red);
  EXPECT_EQ(img.GetColorMap()->Entry(2), Blue);
  EXPECT_EQ(a->GetColorMap()->GetCount(), 0);
  EXPECT_EQ(b->GetColorMap()->GetCount(), 0);
  EXPECT_EQ(Shown(a), sa);
  EXPECT_EQ(Shown(b), sb);
  EXPECT_TRUE(img.GetColorMap()->GetOptimized());
}

TEST(GifColorMapOptimizer, KeepsTheMostUsedColoursAndMapsTheRestNearby) {
  for (bool transparency : {false, true}) {
    SCOPED_TRACE(transparency);
    TGIFImage img;
    std::vector<TGIFColor> m1(150), m2(150);
    for (int i = 0; i < 150; ++i) {
      m1[size_t(i)] = {Byte(i), 0, 0};
      m2[size_t(i)] = {0, Byte(i + 1), 0};
    }
    // colour i of each map is used 1 + i times, so the low ones are dropped
    std::vector<Byte> p1, p2;
    for (int i = 0; i < 150; ++i) {
      p1.insert(p1.end(), size_t(1 + i), Byte(i));
      p2.insert(p2.end(), size_t(1 + i), Byte(i));
    }
    if (transparency) p1.push_back(0);
    auto* a = AddFrame(img, 0, 0, int(p1.size()), 1, p1, &m1);
    auto* b = AddFrame(img, 0, 0, int(p2.size()), 1, p2, &m2);
    if (transparency) AddGCE(a, 0, dmNone, 0);
    img.OptimizeColorMap();
    const int kept = transparency ? 255 : 256;
    ASSERT_EQ(img.GetColorMap()->GetCount(), transparency ? 256 : 256);
    if (transparency) {
      EXPECT_EQ(img.GetColorMap()->Entry(255), (TGIFColor{0, 0, 0}));
      EXPECT_EQ(a->GetGraphicControlExtension()->GetTransparentColorIndex(), 255);
      EXPECT_EQ(a->GetData()[a->GetDataSize() - 1], 255);
    }
    // a dropped colour shows its nearest kept colour by channel sum
    const TGIFColor dropped = b->GetActiveColorMap()->Entry(b->GetData()[0]);
    EXPECT_EQ(dropped.Red, 0);
    EXPECT_LE(std::abs(int(dropped.Green) - 1), 1 + 150 - kept / 2);
    // the most used colours survive exactly
    EXPECT_EQ(b->GetActiveColorMap()->Entry(b->GetData()[b->GetDataSize() - 1]), (TGIFColor{0, 150, 0}));
  }
}

TEST(GifColorMapOptimizer, UnusedTransparencyIsDropped) {
  TGIFImage img;
  const std::vector<TGIFColor> m = {Red, Green, Blue};
  auto* f = AddFrame(img, 0, 0, 3, 1, {0, 1, 0}, &m);
  AddGCE(f, 0, dmNone, 2);
  img.OptimizeColorMap();
  EXPECT_FALSE(f->GetTransparent());
  EXPECT_EQ(img.GetColorMap()->GetCount(), 2);
  TGIFImage bare;
  AddFrame(bare, 0, 0, 2, 1, {0, 0});
  bare.OptimizeColorMap();
  EXPECT_EQ(bare.GetColorMap()->GetCount(), 0);
}

TEST(GifColorMapOptimizer, SortingTheGlobalMapMovesTheBackgroundIndex) {
  TGIFImage img;
  const std::vector<TGIFColor> m = {Red, Green, Blue, {9, 9, 9}};
  img.GetColorMap()->ImportColorMap(m.data(), 4);
  img.SetBackgroundColorIndex(2);
  auto* f = AddFrame(img, 0, 0, 6, 1, {2, 2, 2, 1, 1, 0});
  const auto before = Shown(f);
  ASSERT_TRUE(img.GetColorMap()->Optimize());
  EXPECT_EQ(img.GetColorMap()->GetCount(), 3);  // the unused entry is gone
  EXPECT_EQ(img.GetColorMap()->Entry(0), Blue);
  EXPECT_EQ(img.GetBackgroundColorIndex(), 0);
  EXPECT_EQ(img.GetBackgroundColor(), TGIFColorMap::RGB2Color(Blue));
  EXPECT_EQ(Shown(f), before);
  // the optimiser that merges all maps moves it as well
  TGIFImage two;
  two.GetColorMap()->ImportColorMap(m.data(), 4);
  two.SetBackgroundColorIndex(1);
  AddFrame(two, 0, 0, 6, 1, {2, 2, 2, 1, 0, 0});
  const std::vector<TGIFColor> local = {Blue, Green};
  AddFrame(two, 0, 0, 3, 1, {0, 0, 1}, &local);
  two.OptimizeColorMap();
  EXPECT_EQ(two.GetBackgroundColor(), TGIFColorMap::RGB2Color(Green));
}

// While the maps and pixels change no painter may start: another thread
// asking for the painters waits until the optimiser is done.
TEST(GifColorMapOptimizer, HoldsThePaintersWhileItRuns) {
  TGIFImage img;
  const std::vector<TGIFColor> m = {Red, Green};
  AddFrame(img, 0, 0, 3, 1, {0, 1, 5}, &m);  // 5 is no colour: a warning mid-run
  std::future<int32_t> asked;
  bool waited = false;
  img.SetOnWarning([&](TObject*, TGIFSeverity, const String&) {
    if (asked.valid()) return;
    asked = std::async(std::launch::async, [&img] { return img.PainterCount(); });
    waited = asked.wait_for(std::chrono::milliseconds(200)) == std::future_status::timeout;
  });
  img.OptimizeColorMap();
  ASSERT_TRUE(asked.valid());
  EXPECT_TRUE(waited);
  EXPECT_EQ(asked.get(), 0);
}

TEST(GifOptimize, RepeatedFrameIsMergedAwayAndItsDelayKept) {
  // first frame's delay (-1: no control block), its transparent index (-1:
  // opaque), the repeated frame's delay, the first frame's delay afterwards
  const std::tuple<int, int, uint16_t, int> cases[] = {
      {10, 7, 25, 35}, {65000, 7, 1000, 65535}, {10, -1, 25, 35}, {-1, -1, 25, 25}};
  for (auto [first, transparent, second, sum] : cases) {
    TGIFImage img;
    const auto pal = Palette(8);
    img.GetColorMap()->ImportColorMap(pal.data(), 8);
    const auto px = PicturePixels(10, 6, 7);
    auto* f = AddFrame(img, 0, 0, 10, 6, px);
    if (first >= 0) AddGCE(f, static_cast<uint16_t>(first), dmNone, transparent);
    AddGCE(AddFrame(img, 0, 0, 10, 6, px), second, dmNone);
    img.Optimize((1 << ooMerge) | (1 << ooCrop), rmNone, dmNearest, 8);
    ASSERT_EQ(img.GetImages()->Count(), 1);
    ASSERT_NE(f->GetGraphicControlExtension(), nullptr);
    EXPECT_EQ(f->GetGraphicControlExtension()->GetDelay(), sum) << first << " " << transparent;
  }
}

TEST(GifOptimize, CropKeepsAnAllTransparentFirstFrameWithItsLoopBlock) {
  TGIFImage img;
  const auto pal = Palette(4);
  img.GetColorMap()->ImportColorMap(pal.data(), 4);
  auto* lead = AddFrame(img, 0, 0, 4, 4, std::vector<Byte>(16, 3));
  auto* loop = new TGIFAppExtNSLoop(lead);
  lead->GetExtensions()->Add(loop);
  AddGCE(lead, 50, dmNone, 3);
  AddGCE(AddFrame(img, 0, 0, 4, 4, RandomPixels(16, 3, 1)), 10, dmNone, 3);
  img.Optimize((1 << ooMerge) | (1 << ooCrop), rmNone, dmNearest, 8);
  ASSERT_EQ(img.GetImages()->Count(), 2);
  EXPECT_EQ(img.GetImages()->Images(0), lead);
  EXPECT_EQ(lead->GetExtensions()->IndexOf(loop), 0);
  EXPECT_EQ(lead->GetGraphicControlExtension()->GetDelay(), 50);
}

TEST(GifOptimize, CleanupKeepsOnlyTheFirstLoopBlock) {
  for (int frames : {1, 3}) {
    TGIFImage img;
    const auto pal = Palette(4);
    img.GetColorMap()->ImportColorMap(pal.data(), 4);
    for (int i = 0; i < frames; ++i) {
      auto* f = AddFrame(img, 0, 0, 2, 2, RandomPixels(4, 4, unsigned(i)));
      f->GetExtensions()->Add(new TGIFAppExtNSLoop(f));
      auto* c = new TGIFCommentExtension(f);
      c->Text() = {"x"};
      f->GetExtensions()->Add(c);
      AddGCE(f, 10, dmNone);
    }
    img.Optimize(1 << ooCleanup, rmNone, dmNearest, 8);
    int loops = 0, comments = 0;
    for (int32_t i = 0; i < img.GetImages()->Count(); ++i)
      for (int32_t e = 0; e < img.GetImages()->Images(i)->GetExtensions()->Count(); ++e) {
        TGIFExtension* x = img.GetImages()->Images(i)->GetExtensions()->Items(e);
        loops += dynamic_cast<TGIFAppExtNSLoop*>(x) != nullptr;
        comments += dynamic_cast<TGIFCommentExtension*>(x) != nullptr;
      }
    EXPECT_EQ(loops, frames == 1 ? 0 : 1);
    EXPECT_EQ(comments, 0);
    // a single frame's control block carries nothing and goes too
    EXPECT_EQ(img.GetImages()->Images(0)->GetGraphicControlExtension() == nullptr, frames == 1);
  }
}

TEST(GifOptimize, CleanupDropsOnlyDisposalsNoFrameCanShow) {
  // The first frame is put back to the background after it is shown; the
  // clean-up may drop that only where the next frame hides it for good.
  struct Case {
    int Left, Top, W, H;
    bool Transparent;
    TDisposalMethod NextDisposal;
    TDisposalMethod Expected;
    int Reports;  // running reports: one a frame, one an overlapping pair, one at the end
  } cases[] = {
      {0, 0, 4, 4, false, dmNone, dmNone, 4},            // covered exactly
      {0, 0, 6, 6, false, dmNoDisposal, dmNone, 4},      // covered with room to spare
      {0, 0, 4, 4, false, dmPrevious, dmBackground, 4},  // restoring the next brings it back
      {1, 1, 2, 2, false, dmNone, dmBackground, 4},      // inside: the rim shows
      {0, 0, 4, 4, true, dmNone, dmBackground, 3},       // seen through
      {4, 0, 2, 2, false, dmNone, dmBackground, 3},      // beside it
  };
  for (const Case& c : cases) {
    TGIFImage img;
    const auto pal = Palette(4);
    img.GetColorMap()->ImportColorMap(pal.data(), 4);
    auto* first = AddGCE(AddFrame(img, 0, 0, 4, 4, std::vector<Byte>(16, 1)), 10, dmBackground);
    AddGCE(AddFrame(img, c.Left, c.Top, c.W, c.H, std::vector<Byte>(size_t(c.W * c.H), 2)), 10, c.NextDisposal,
           c.Transparent ? 2 : -1);
    int running = 0;
    img.SetOnProgress([&](TObject*, TProgressStage stage, Byte, bool, const TRect&, const String&) {
      running += stage == psRunning;
    });
    img.Optimize(1 << ooCleanup, rmNone, dmNearest, 8);
    EXPECT_EQ(int(first->GetDisposal()), int(c.Expected)) << c.Left << "," << c.W << " " << int(c.NextDisposal);
    EXPECT_EQ(running, c.Reports) << c.Left << "," << c.W << " " << int(c.NextDisposal);
  }
}

TEST(GifOptimize, EmptyImageSendsNoProgressAndPackMovesTheLocalMap) {
  TGIFImage img;
  int reports = 0;
  img.SetOnProgress([&](TObject*, TProgressStage, Byte, bool, const TRect&, const String&) { ++reports; });
  img.Optimize(0x1F, rmNone, dmNearest, 8);
  EXPECT_EQ(reports, 0);
  const auto local = Palette(4);
  auto* f = AddFrame(img, 0, 0, 2, 2, {0, 1, 2, 3}, &local);
  img.Pack();
  EXPECT_EQ(img.GetColorMap()->GetCount(), 4);
  EXPECT_EQ(f->GetColorMap()->GetCount(), 0);
  EXPECT_EQ(f->GetActiveColorMap()->Entry(3), local[3]);
  EXPECT_THROW(img.Optimize((1 << ooReduceColors), rmPalette, dmNearest, 8), GIFException);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
