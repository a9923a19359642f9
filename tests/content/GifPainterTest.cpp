// The animation painter: frame timing, loops, events, disposal through the
// buffers, and a painter thread whose drawing runs on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "GifTestUtil.h"
#include "content/gif/GIFPainter.h"

namespace kelbox {
namespace {

using namespace giftest;
using Clock = std::chrono::steady_clock;

const std::vector<TGIFColor> RGBPal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Three frames: a red screen, a green square that disposes to the previous
// picture, a blue pixel; loop count as given (-1: no loop block).
void Build(TGIFImage& img, int loops, std::array<uint16_t, 3> delays = {1, 0, 2}) {
  img.GetColorMap()->ImportColorMap(RGBPal.data(), 4);
  auto* f0 = AddFrame(img, 0, 0, 8, 8, std::vector<Byte>(64, 0));
  if (loops >= 0) {
    auto* l = new TGIFAppExtNSLoop(f0);
    l->SetLoops(static_cast<uint16_t>(loops));
    f0->GetExtensions()->Add(l);
  }
  AddGCE(f0, delays[0], dmNoDisposal);
  AddGCE(AddFrame(img, 2, 2, 3, 3, std::vector<Byte>(9, 1)), delays[1], dmPrevious);
  AddGCE(AddFrame(img, 6, 6, 1, 1, {2}), delays[2], dmNone);
}

std::unique_ptr<TBitmap> Target() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(8, 8);
  b->GetCanvas()->GetBrush()->SetColor(clWhite);
  b->GetCanvas()->FillRect(TRect{0, 0, 8, 8});
  return b;
}

QRgb At(TBitmap* b, int x, int y) { return b->GetImage().pixel(x, y) & 0xFFFFFF; }

const TGIFDrawOptions Sync = GIFOption(goAnimate) | GIFOption(goLoop);
const TGIFDrawOptions Async = Sync | GIFOption(goAsync);

TEST(GifPainter, SynchronousPlaybackOfAnEndlessLoopPlaysOnceWithItsDelays) {
  TGIFImage img;
  Build(img, 0);
  auto target = Target();
  int paints = 0, ends = 0;
  img.SetOnPaint([&](TObject*) { ++paints; });
  img.SetOnEndPaint([&](TObject*) { ++ends; });
  const auto start = Clock::now();
  EXPECT_EQ(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Sync), nullptr);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(paints, 3);
  EXPECT_EQ(ends, 1);
  // waits: 1 unit before the first frame, delay 1 raised to 3, delay 0 as 10
  EXPECT_GE(ms, 12 + 36 + 120 - 10);
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(img.PainterCount(), 0);
  // red screen, the green square gone again, the blue pixel
  EXPECT_EQ(At(target.get(), 0, 0), 0xFF0000u);
  EXPECT_EQ(At(target.get(), 3, 3), 0xFF0000u);
  EXPECT_EQ(At(target.get(), 6, 6), 0x0000FFu);
}

TEST(GifPainter, WaitsFollowTheSpeed) {
  for (int speed : {100, 200, 50}) {
    TGIFImage img;
    Build(img, -1);
    img.SetAnimationSpeed(speed);
    auto target = Target();
    TGIFPainter p(&img, target->GetCanvas(), TRect{0, 0, 8, 8}, GIFOption(goAnimate));
    p.Execute();
    const auto& w = p.GetWaits();
    ASSERT_EQ(w.size(), 3u);
    // a late wake-up is made up for by half in the next wait: allow for a
    // busy machine
    const int expect1 = 36 * 100 / speed, expect2 = 120 * 100 / speed;
    EXPECT_NEAR(w[1], expect1, std::max(8, expect1 / 4)) << speed;
    EXPECT_NEAR(w[2], expect2, std::max(8, expect2 / 4)) << speed;
  }
}

TEST(GifPainter, LoopCountAndJumpsFromAfterPaint) {
  TGIFImage img;
  Build(img, 3, {0, 0, 0});
  img.SetAnimationSpeed(1000);
  auto target = Target();
  std::vector<int> shown;
  img.SetOnAfterPaint([&](TObject* s) { shown.push_back(static_cast<TGIFPainter*>(s)->GetActiveImage()); });
  img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Sync);
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
  shown.clear();
  bool jumped = false;
  img.SetOnAfterPaint([&](TObject* s) {
    auto* p = static_cast<TGIFPainter*>(s);
    shown.push_back(p->GetActiveImage());
    if (!jumped && p->GetActiveImage() == 0) {
      jumped = true;
      p->SetActiveImage(2);
    }
  });
  img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Sync & ~GIFOption(goLoop));
  EXPECT_EQ(shown, (std::vector<int>{0, 2}));
}

TEST(GifPainter, SingleFrameNeverStartsAThread) {
  TGIFImage img;
  img.GetColorMap()->ImportColorMap(RGBPal.data(), 4);
  AddFrame(img, 0, 0, 8, 8, std::vector<Byte>(64, 2));
  auto target = Target();
  EXPECT_EQ(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
  EXPECT_EQ(At(target.get(), 4, 4), 0x0000FFu);
  TGIFPainter p(&img, target->GetCanvas(), TRect{0, 0, 8, 8}, Async);
  EXPECT_FALSE(p.HasEventHandle());
}

TEST(GifPainter, ThreadDrawsOnTheGuiThreadUntilStopped) {
  TGIFImage img;
  Build(img, 0, {3, 3, 3});
  auto target = Target();
  std::atomic<int> paints{0};
  std::atomic<bool> offThread{false};
  const auto gui = std::this_thread::get_id();
  img.SetOnPaint([&](TObject*) {
    ++paints;
    if (std::this_thread::get_id() != gui) offThread = true;
  });
  TGIFPainter* p = img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasEventHandle());
  EXPECT_EQ(img.PainterCount(), 1);
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (paints < 7 && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_GE(paints.load(), 7);  // it loops past the end
  EXPECT_FALSE(offThread);
  img.PaintStop();
  EXPECT_EQ(img.PainterCount(), 0);
}

TEST(GifPainter, StopEndsALongWaitAtOnce) {
  TGIFImage img;
  Build(img, 0, {60000, 60000, 60000});
  auto target = Target();
  std::atomic<int> paints{0};
  img.SetOnPaint([&](TObject*) { ++paints; });
  ASSERT_NE(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (paints < 1 && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const auto start = Clock::now();
  img.PaintStop();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 1000);
  EXPECT_EQ(paints.load(), 1);
  // paused at speed 0 it holds its frame until stopped
  img.SetAnimationSpeed(0);
  paints = 0;
  ASSERT_NE(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
  const auto hold = Clock::now() + std::chrono::milliseconds(300);
  while (Clock::now() < hold) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_LE(paints.load(), 1);
  img.PaintStop();
}

TEST(GifPainter, DrawingAnAnimationPlaysIntoItsBitmap) {
  TGIFImage img;
  Build(img, 0, {2, 2, 2});
  auto target = Target();
  img.Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
  EXPECT_NE(img.GetDrawPainter(), nullptr);
  EXPECT_EQ(At(target.get(), 0, 0), 0xFF0000u);
  // drawing again onto the same place does not restart it
  TGIFPainter* first = img.GetDrawPainter();
  img.Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
  EXPECT_EQ(img.GetDrawPainter(), first);
  // drawing elsewhere stops the running painter and starts another
  auto other = Target();
  img.Draw(other->GetCanvas(), TRect{0, 0, 8, 8});
  EXPECT_NE(img.GetDrawPainter(), nullptr);
  EXPECT_EQ(At(other.get(), 0, 0), 0xFF0000u);
  img.PaintStop();
  EXPECT_EQ(img.GetDrawPainter(), nullptr);
}

TEST(GifPainter, ACanvasThatLostItsDeviceContextEndsThePlayback) {
  TGIFImage img;
  Build(img, 0, {0, 0, 0});
  img.SetAnimationSpeed(1000);
  auto target = Target();
  int paints = 0;
  img.SetOnPaint([&](TObject*) {
    // the canvas drops its device context before the second frame
    if (++paints == 2) static_cast<TBitmapCanvas*>(target->GetCanvas())->FreeContext();
  });
  img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Sync | GIFOption(goValidateCanvas));
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(At(target.get(), 6, 6), 0xFF0000u);  // the blue pixel never came
}

TEST(GifPainter, DestroyingTheImageStopsItsPainters) {
  auto img = std::make_unique<TGIFImage>();
  Build(*img, 0, {1, 1, 1});
  auto target = Target();
  ASSERT_NE(img->Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
  QCoreApplication::processEvents();
  img.reset();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace
}  // namespace kelbox
