// The animation painter: frame timing, loops, events, disposal through the
// buffers, and a painter thread whose drawing runs on the GUI thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "GifTestUtil.h"
#include "content/gif/GIFPainter.h"
#include "content/gif/GIFReduce.h"
#include "platform/windows/MessageQueue.h"

#include <sys/resource.h>

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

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

// Runs the GUI thread's queue (where a painter thread draws) until Done or
// a generous time is up; answers Done.
template <class TDone>
bool PumpUntil(TDone Done, int Seconds = 10) {
  const auto until = Clock::now() + std::chrono::seconds(Seconds);
  while (!Done() && Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return Done();
}

void PumpFor(int Milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(Milliseconds);
  while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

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
    const auto& lag = p.GetLags();
    ASSERT_EQ(w.size(), 3u);
    ASSERT_EQ(lag.size(), 3u);
    // a late wake-up is made up for by half in the next wait, however busy
    // the machine: the delay less that lag, at the speed, to the millisecond
    for (auto [i, delay] : {std::pair{1, 36}, {2, 120}}) {
      EXPECT_NEAR(w[i], (delay - lag[i]) * 100.0 / speed, 1) << speed << " wait " << i;
    }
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

// Painter threads are stopped or destroyed at every point of their work:
// before they drew, while a drawing or an event waits for the GUI thread,
// and in their delays; each ends, is joined and leaves nothing behind.
TEST(GifPainter, ThreadsStoppedOrDestroyedAtAnyPointEndCleanly) {
  for (int cycle = 0; cycle < 24; ++cycle) {
    auto img = std::make_unique<TGIFImage>();
    Build(*img, 0, {1, 0, 1});
    img->SetAnimationSpeed(1000);
    auto target = Target();
    std::atomic<int> paints{0};
    img->SetOnPaint([&](TObject*) { ++paints; });
    // Two painters of one image, one drawing through buffers (dmPrevious
    // frames) and one straight onto the canvas.
    ASSERT_NE(img->Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
    ASSERT_NE(img->Paint(target->GetCanvas(), TRect{0, 0, 4, 4}, Async | GIFOption(goTransparent)), nullptr);
    ASSERT_EQ(img->PainterCount(), 2);
    // 0: at once; then after a few frames, partly while calls are queued
    const int wanted = cycle % 4 == 0 ? 0 : cycle % 7;
    if (wanted > 0) {
      ASSERT_TRUE(PumpUntil([&] { return paints >= wanted; }));
    }
    const auto start = Clock::now();
    if (cycle % 2 == 0) {
      img->PaintStop();
      EXPECT_EQ(img->PainterCount(), 0);
      const int after = paints;
      PumpFor(20);
      EXPECT_EQ(paints.load(), after) << "a stopped painter went on";
    }
    img.reset();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 2000);
    // calls that were queued for the GUI thread and dropped run to nothing
    QCoreApplication::processEvents();
  }
}

// A painter of one's own: Start runs its thread, the destructor joins it,
// also in a wait that would last a minute.
TEST(GifPainter, APaintersDestructorJoinsItsThread) {
  TGIFImage img;
  Build(img, 0, {6000, 6000, 6000});
  auto target = Target();
  std::atomic<int> paints{0};
  std::atomic<int> ends{0};
  const auto start = Clock::now();
  {
    TGIFPainter p(&img, target->GetCanvas(), TRect{0, 0, 8, 8}, Async);
    p.SetOnPaint([&](TObject*) { ++paints; });
    p.SetOnEndPaint([&](TObject*) { ++ends; });
    p.Start();
    p.Start();  // once only
    ASSERT_TRUE(PumpUntil([&] { return paints >= 1; }));
    EXPECT_FALSE(p.GetFinished());
  }
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 3000);
  EXPECT_EQ(paints.load(), 1);
  // Join drops the end event: nothing was left to deliver it to
  PumpFor(20);
  EXPECT_EQ(ends.load(), 0);
  EXPECT_EQ(img.PainterCount(), 0);
}

// The owner's variable names a painter only while it plays: it is cleared
// as the playback ends (after the end event), not when the painter is
// freed, and left alone when the owner has put another painter there.
TEST(GifPainter, TheOwnersReferenceIsClearedWhenThePlaybackEnds) {
  for (const bool async : {false, true}) {
    for (const bool stopped : {false, true}) {
      for (const bool replaced : {false, true}) {
        SCOPED_TRACE(testing::Message() << "async " << async << " stopped " << stopped << " replaced " << replaced);
        TGIFImage img;
        Build(img, -1, stopped ? std::array<uint16_t, 3>{600, 600, 600} : std::array<uint16_t, 3>{1, 1, 1});
        auto target = Target();
        TGIFPainter* ref = nullptr;
        TGIFPainter* other = reinterpret_cast<TGIFPainter*>(&img);  // any other value
        std::atomic<int> paints{0}, ends{0};
        std::atomic<bool> namedAtEnd{false};
        auto p =
            std::make_unique<TGIFPainter>(&img, target->GetCanvas(), TRect{0, 0, 8, 8}, async ? Async : Sync, &ref);
        ASSERT_EQ(ref, p.get());
        p->SetOnPaint([&](TObject*) {
          ++paints;
          if (stopped) p->Stop();
        });
        p->SetOnEndPaint([&](TObject*) {
          ++ends;
          namedAtEnd = ref == p.get();
        });
        if (replaced) ref = other;
        if (async) {
          p->Start();
          ASSERT_TRUE(PumpUntil([&] { return ends >= 1 && p->GetFinished(); }));
        } else {
          p->Execute();
        }
        EXPECT_EQ(paints.load(), stopped ? 1 : 3);
        EXPECT_EQ(ends.load(), 1);
        EXPECT_EQ(ref, replaced ? other : nullptr) << "before the painter is freed";
        EXPECT_EQ(namedAtEnd.load(), !replaced) << "the end event still finds it";
        p.reset();
        EXPECT_EQ(ref, replaced ? other : nullptr);
      }
    }
  }
}

// A stop asked for from any thread ends the playback, and its end event
// still comes on the GUI thread; the ended thread is joined by the image.
TEST(GifPainter, APlainCallRaisesWhatItsBodyRaisedAfterTheEndEvent) {
  TGIFImage img;
  Build(img, -1);
  auto target = Target();
  TGIFPainter p(&img, target->GetCanvas(), TRect{0, 0, 8, 8}, GIFOption(goAnimate));
  int ends = 0;
  p.SetOnPaint([](TObject*) { throw EInvalidOperation(u"the handler failed"); });
  p.SetOnEndPaint([&](TObject*) { ++ends; });
  try {
    p.Execute();
    FAIL() << "the failure was lost";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), u"the handler failed");
  }
  EXPECT_EQ(ends, 1);
  // The image's own paint raises it too, and keeps no painter.
  img.SetOnPaint([](TObject*) { throw EInvalidOperation(u"again"); });
  EXPECT_THROW(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, GIFOption(goAnimate)), EInvalidOperation);
  EXPECT_EQ(img.PainterCount(), 0);
}

TEST(GifPainter, AStoppedPainterDeliversItsEndAndIsJoined) {
  TGIFImage img;
  Build(img, 0, {600, 600, 600});
  auto target = Target();
  std::atomic<int> paints{0}, ends{0};
  std::atomic<bool> endOffThread{false};
  const auto gui = std::this_thread::get_id();
  img.SetOnPaint([&](TObject*) { ++paints; });
  img.SetOnEndPaint([&](TObject*) {
    ++ends;
    if (std::this_thread::get_id() != gui) endOffThread = true;
  });
  TGIFPainter* p = img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return paints >= 1; }));
  std::thread([p] { p->Stop(); }).join();
  ASSERT_TRUE(PumpUntil([&] { return ends >= 1; }));
  EXPECT_TRUE(PumpUntil([&] { return img.PainterCount() == 0; }));
  EXPECT_EQ(ends.load(), 1);
  EXPECT_FALSE(endOffThread);
}

// An event handler may stop its own painter (or all of them) and free the
// bitmap drawn into: the painter cannot be waited for from there, so it
// lets the image go at once and ends on its own.
TEST(GifPainter, StoppingFromInsideAnEventNeitherHangsNorDrawsOn) {
  for (bool draw : {false, true}) {
    auto img = std::make_unique<TGIFImage>();
    Build(*img, 0, {1, 1, 1});
    auto target = Target();
    std::atomic<int> paints{0}, ends{0};
    TGIFImage* raw = img.get();
    img->SetOnPaint([&, raw](TObject*) {
      if (++paints == 2) raw->PaintStop();
    });
    img->SetOnEndPaint([&](TObject*) { ++ends; });
    if (draw) {
      img->Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
      ASSERT_NE(img->GetDrawPainter(), nullptr);
    } else {
      ASSERT_NE(img->Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
    }
    ASSERT_TRUE(PumpUntil([&] { return paints >= 2; })) << draw;
    EXPECT_EQ(img->PainterCount(), 0) << draw;
    EXPECT_EQ(img->GetDrawPainter(), nullptr) << draw;
    ASSERT_TRUE(PumpUntil([&] { return ends >= 1; })) << draw;
    PumpFor(30);
    EXPECT_EQ(paints.load(), 2) << draw;
    img.reset();  // joins the painter that was let go
  }
}

// The image changes on the GUI thread while its painters play: frames
// come and go, the speed, pause and restart change. The painter thread
// never reads the frames itself, so it neither races with these changes
// nor reaches a frame that is gone.
TEST(GifPainter, TheImageChangesWhileItsPainterPlays) {
  TGIFImage img;
  Build(img, 0, {0, 0, 0});
  img.SetAnimationSpeed(1000);
  auto target = Target();
  std::mutex lock;
  std::vector<int> shown;
  img.SetOnAfterPaint([&](TObject* s) {
    std::lock_guard<std::mutex> g(lock);
    shown.push_back(static_cast<TGIFPainter*>(s)->GetActiveImage());
  });
  auto seen = [&](int frame) {
    std::lock_guard<std::mutex> g(lock);
    return std::find(shown.begin(), shown.end(), frame) != shown.end();
  };
  auto clearShown = [&] {
    std::lock_guard<std::mutex> g(lock);
    shown.clear();
  };
  TGIFPainter* p = img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return seen(2); }));
  // a frame added while it plays is played
  AddGCE(AddFrame(img, 1, 1, 2, 2, std::vector<Byte>(4, 3)), 0, dmNone);
  ASSERT_TRUE(PumpUntil([&] { return seen(3); }));
  // frames taken away (the one it may be about to show among them)
  img.GetImages()->Delete(3);
  img.GetImages()->Delete(2);
  clearShown();
  ASSERT_TRUE(PumpUntil([&] {
    std::lock_guard<std::mutex> g(lock);
    return shown.size() >= 6;
  }));
  {
    std::lock_guard<std::mutex> g(lock);
    for (int f : shown) EXPECT_LT(f, 2);
  }
  // paused it shows nothing; resumed and restarted it plays on
  img.PaintPause();
  PumpFor(30);
  clearShown();
  PumpFor(80);
  EXPECT_FALSE(seen(0) || seen(1));
  img.PaintResume();
  ASSERT_TRUE(PumpUntil([&] { return seen(1); }));
  img.SetAnimationSpeed(500);
  p->SetAnimationSpeed(700);
  img.PaintRestart();
  clearShown();
  ASSERT_TRUE(PumpUntil([&] { return seen(0) && seen(1); }));
  img.PaintStop();
  EXPECT_EQ(img.PainterCount(), 0);
}

TEST(GifPainter, ADrawnAnimationChangesTheImageAtEveryFrame) {
  TGIFImage img;
  Build(img, 0, {2, 2, 2});
  int changes = 0;
  img.SetOnChange([&](TObject*) { ++changes; });
  auto target = Target();
  img.Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
  ASSERT_NE(img.GetDrawPainter(), nullptr);
  // each frame drawn into the image's bitmap is a change its holder sees
  const int drawn = changes;
  EXPECT_TRUE(PumpUntil([&] { return changes >= drawn + 3; }));
  img.PaintStop();
}

TEST(GifPainter, ANewPaletteEndsTheAnimationBeforeItsBitmapGoes) {
  TGIFImage img;  // the default options: played on a thread, looping
  Build(img, 0, {2, 2, 2});
  auto target = Target();
  img.Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
  ASSERT_NE(img.GetDrawPainter(), nullptr);
  PumpFor(50);
  img.SetPalette(WebPalette());
  EXPECT_EQ(img.GetDrawPainter(), nullptr);
  EXPECT_EQ(img.PainterCount(), 0);
  // nothing draws into the bitmap that went with the old palette
  PumpFor(200);
  img.Draw(target->GetCanvas(), TRect{0, 0, 8, 8});
  EXPECT_NE(img.GetDrawPainter(), nullptr);
  EXPECT_EQ(At(target.get(), 0, 0), 0xFF0000u);
  img.PaintStop();
}

TEST(GifPainter, TiledDisposalToTheBackgroundClearsEveryTile) {
  // a red screen, a green square that goes back to the background, a blue
  // pixel; tiled twice each way onto the target, without transparency
  TGIFImage img;
  img.GetColorMap()->ImportColorMap(RGBPal.data(), 4);
  img.SetDrawBackgroundColor(clYellow);
  AddGCE(AddFrame(img, 0, 0, 4, 4, std::vector<Byte>(16, 0)), 0, dmNone);
  AddGCE(AddFrame(img, 0, 0, 2, 2, std::vector<Byte>(4, 1)), 0, dmBackground);
  AddGCE(AddFrame(img, 3, 3, 1, 1, {2}), 0, dmNone);
  img.SetAnimationSpeed(1000);
  auto target = Target();
  img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, GIFOption(goAnimate) | GIFOption(goTile));
  for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {5, 5}})
    EXPECT_EQ(At(target.get(), x, y), 0xFFFF00u) << x << "," << y;
  EXPECT_EQ(At(target.get(), 2, 2), 0xFF0000u);
  EXPECT_EQ(At(target.get(), 7, 7), 0x0000FFu);
}

TEST(GifPainter, AQuitRequestEndsASynchronousPlayback) {
  TGIFImage img;
  Build(img, 0, {50, 50, 50});  // 600 ms a frame
  auto target = Target();
  int paints = 0;
  img.SetOnAfterPaint([&](TObject*) {
    if (++paints == 1) PostQuitMessage(3);
  });
  const auto start = Clock::now();
  EXPECT_EQ(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Sync), nullptr);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(paints, 1);
  EXPECT_LT(ms, 550);
  // the request stays for the loop that owns it
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, WPARAM(3));
}

// The niceness of every thread of the process but the calling one, read
// from the system rather than from what the painter was told.
std::vector<int> OtherThreadsNiceness() {
  std::vector<int> out;
  const std::string self = std::to_string(CurrentThreadId());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream in(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // after the name in parentheses: state, then fields 4 to 19 (nice)
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19 && rest >> field; ++i) {}
    out.push_back(std::stoi(field));
  }
  return out;
}

TEST(GifPainter, ThePlayersThreadRunsAtTheImagesPriority) {
  const int lowest = ThreadNiceness(tpLowest);
  if (::getpriority(PRIO_PROCESS, 0) >= lowest)
    GTEST_SKIP() << "the test runs at a niceness of " << lowest << " already";
  TGIFImage source;
  Build(source, 0, {3, 3, 3});
  EXPECT_EQ(source.GetThreadPriority(), tpNormal);
  source.SetThreadPriority(tpLowest);
  TGIFImage img;
  img.Assign(&source);  // a copy plays alike
  ASSERT_EQ(img.GetThreadPriority(), tpLowest);
  auto target = Target();
  std::vector<int> seen;
  img.SetOnPaint([&](TObject*) {
    // the painter's thread waits for this handler, so it is there to see
    if (seen.empty()) seen = OtherThreadsNiceness();
  });
  ASSERT_NE(img.Paint(target->GetCanvas(), TRect{0, 0, 8, 8}, Async), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return !seen.empty(); }));
  img.PaintStop();
  EXPECT_NE(std::find(seen.begin(), seen.end(), lowest), seen.end()) << "no thread runs at the lowest priority";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
