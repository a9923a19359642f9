#include "content/gif/GIFPainter.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>

#include "platform/graphics/Colors.h"

namespace kelbox {

namespace {

using Clock = std::chrono::steady_clock;

int64_t MilliSince(Clock::time_point T) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - T).count();
}

int64_t MulDivRound(int64_t A, int64_t B, int64_t C) {
  if (C == 0) return -1;
  const int64_t p = A * B;
  return (p >= 0 ? p + C / 2 : p - C / 2) / C;
}

// Runs queued GUI-thread work (the painters' drawing among it).
void PumpGuiThread() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || app->thread() == QThread::currentThread();
}

// One call handed to the GUI thread; the painter waits for it, or gives it
// up when it is stopped first (the call then never runs).
struct TSyncCall {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  bool Cancelled = false;
  std::function<void()> Method;
  std::exception_ptr Error;
};

}  // namespace

TGIFPainter::TGIFPainter(TGIFImage* Image, TCanvas* Canvas, const TRect& Rect, TGIFDrawOptions Options,
                         TGIFPainter** APainterRef)
    : FImage(Image),
      FCanvas(Canvas),
      FRect(Rect),
      FDrawOptions(Options),
      FAnimationSpeed(Image->GetAnimationSpeed()),
      PainterRef(APainterRef) {
  if (PainterRef) *PainterRef = this;
  FHasEvent = (Options & GIFOption(goAsync)) && (Options & GIFOption(goAnimate)) && Image->GetImages()->Count() > 1 &&
              FAnimationSpeed >= 0;
  if (Image->GetDrawBackgroundColor() != clNone) FBackgroundColor = Image->GetDrawBackgroundColor();
  else if (Image->GetColorMap()->GetCount() == 0) FBackgroundColor = clWindow;
  else FBackgroundColor = Image->GetBackgroundColor();
  bool background = Options & GIFOption(goClearOnLoop), previous = false;
  for (int32_t i = 0; i < Image->GetImages()->Count(); ++i) {
    auto* gce = Image->GetImages()->Images(i)->GetGraphicControlExtension();
    if (!gce) continue;
    background = background || gce->GetDisposal() == dmBackground;
    previous = previous || gce->GetDisposal() == dmPrevious;
  }
  const int32_t w = std::max(1, Rect.Width()), h = std::max(1, Rect.Height());
  auto copyOfTarget = [&] {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    if (Canvas) b->GetCanvas()->CopyRect(TRect{0, 0, w, h}, Canvas, Rect);
    return b;
  };
  if ((Options & GIFOption(goValidateCanvas)) && Canvas) ValidateDC = Canvas->GetHandle();
  if (background && (Options & GIFOption(goTransparent))) Background = copyOfTarget();
  if (background || previous) {
    BackupBuffer = copyOfTarget();
    FrameBuffer = std::make_unique<TBitmap>();
    FrameBuffer->SetPixelFormat(pf24bit);
    FrameBuffer->SetSize(w, h);
  }
}

TGIFPainter::~TGIFPainter() = default;

void TGIFPainter::Detach() {
  // Called under the image's painter lock.
  FImage = nullptr;
  FTerminated = true;
  Signal();
}

void TGIFPainter::Start() {
  if (!GetAsync()) return;
  FThread = std::thread([this] {
    Execute();
    ReleaseBuffers();
    DoOnTerminate();
    delete this;
  });
  FThread.detach();
}

void TGIFPainter::Stop() {
  FTerminated = true;
  FSuspended = false;
  Signal();
}

void TGIFPainter::Restart() {
  DoRestart = true;
  FSuspended = false;
  Signal();
}

void TGIFPainter::Suspend() { FSuspended = true; }

void TGIFPainter::Resume() {
  FSuspended = false;
  Signal();
}

void TGIFPainter::SetAnimationSpeed(int32_t Value) {
  Value = std::clamp(Value, 0, 1000);
  if (Value == FAnimationSpeed) return;
  FAnimationSpeed = Value;
  if (FHasEvent) Signal();
  else DoRestart = true;
}

void TGIFPainter::SetActiveImage(int32_t Value) {
  if (FImage && Value >= 0 && Value < FImage->GetImages()->Count()) FActiveImage = Value;
}

void TGIFPainter::Signal() {
  std::lock_guard<std::mutex> lock(FEventLock);
  FEventSignalled = true;
  FEventCond.notify_all();
}

bool TGIFPainter::WaitEvent(int32_t Milliseconds) {
  std::unique_lock<std::mutex> lock(FEventLock);
  auto ready = [&] { return FEventSignalled || FTerminated.load(); };
  bool got;
  if (Milliseconds < 0) FEventCond.wait(lock, ready), got = true;
  else got = FEventCond.wait_for(lock, std::chrono::milliseconds(Milliseconds), ready);
  FEventSignalled = false;  // auto-reset
  return got;
}

void TGIFPainter::DoSynchronize(const std::function<void()>& Method) {
  if (FTerminated) return;
  if (!GetAsync() || OnGuiThread()) {
    Method();
    return;
  }
  auto call = std::make_shared<TSyncCall>();
  call->Method = Method;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [call] {
        std::lock_guard<std::mutex> lock(call->Lock);
        if (call->Cancelled) return;
        try {
          call->Method();
        } catch (...) {
          call->Error = std::current_exception();
        }
        call->Finished = true;
        call->Done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(call->Lock);
  while (!call->Finished) {
    if (FTerminated) {
      call->Cancelled = true;  // the lock is ours: the call is not running
      return;
    }
    call->Done.wait_for(lock, std::chrono::milliseconds(5));
  }
  if (call->Error) std::rethrow_exception(call->Error);
}

void TGIFPainter::FireEvent(const TNotifyEvent& Event) {
  if (!Event) return;
  DoSynchronize([&] { Event(this); });
}

bool TGIFPainter::CanvasValid() {
  if (!(FDrawOptions & GIFOption(goValidateCanvas))) return true;
  // Every live device context answers its driver version; a freed one 0.
  if (ValidateDC && GetDeviceCaps(ValidateDC, DRIVERVERSION) != 0) return true;
  FTerminated = true;
  return false;
}

void TGIFPainter::DoPaint() {
  // A stopped painter's target may be gone already (the image frees its
  // bitmap right after stopping the painter that draws into it).
  TGIFImage* img = FImage;
  if (!img || !FCanvas || FTerminated || !CanvasValid()) return;
  img->GetImages()
      ->Images(FActiveImage)
      ->Draw(FCanvas, FRect, FDrawOptions & GIFOption(goTransparent), FDrawOptions & GIFOption(goTile));
  FStarted = true;
}

void TGIFPainter::RestoreBackground(TGIFSubImage* Frame, TBitmap* Buffer) {
  const TRect full{0, 0, Buffer->GetWidth(), Buffer->GetHeight()};
  const TRect area = Frame->ScaleRect(full);
  TCanvas* c = Buffer->GetCanvas();
  if ((FDrawOptions & GIFOption(goTransparent)) && Background) {
    if (!(FDrawOptions & GIFOption(goTile))) {
      c->CopyRect(area, Background->GetCanvas(), area);
      return;
    }
    const int32_t iw = std::max(1, FImage->GetWidth()), ih = std::max(1, FImage->GetHeight());
    for (int32_t y = 0; y < full.Bottom; y += ih)
      for (int32_t x = 0; x < full.Right; x += iw) {
        const TRect r{x + Frame->GetLeft(), y + Frame->GetTop(), x + Frame->GetLeft() + Frame->GetWidth(),
                      y + Frame->GetTop() + Frame->GetHeight()};
        c->CopyRect(r, Background->GetCanvas(), r);
      }
    return;
  }
  // Without a picture underneath, the background colour of the image.
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(FBackgroundColor);
  c->FillRect(area);
}

void TGIFPainter::DoPaintFrame() {
  TGIFImage* img = FImage;
  if (!img || !FCanvas || FTerminated || !CanvasValid()) return;
  TGIFSubImage* frame = img->GetImages()->Images(FActiveImage);
  const bool transparent = FDrawOptions & GIFOption(goTransparent), tile = FDrawOptions & GIFOption(goTile);
  const TRect full{0, 0, BackupBuffer->GetWidth(), BackupBuffer->GetHeight()};
  if ((FDrawOptions & GIFOption(goClearOnLoop)) && FActiveImage == 0) {
    if (Background) BackupBuffer->GetCanvas()->CopyRect(full, Background->GetCanvas(), full);
    else RestoreBackground(frame, BackupBuffer.get());
  }
  switch (Disposal) {
    case dmPrevious:
      if (OldDisposal == dmNone || OldDisposal == dmNoDisposal) {
        frame->Draw(FCanvas, FRect, transparent, tile);
      } else {
        FrameBuffer->GetCanvas()->CopyRect(full, BackupBuffer->GetCanvas(), full);
        frame->Draw(FrameBuffer->GetCanvas(), full, transparent, tile);
        FCanvas->CopyRect(FRect, FrameBuffer->GetCanvas(), full);
      }
      break;
    default:
      frame->Draw(BackupBuffer->GetCanvas(), full, transparent, tile);
      FCanvas->CopyRect(FRect, BackupBuffer->GetCanvas(), full);
      if (Disposal == dmBackground) RestoreBackground(frame, BackupBuffer.get());
      break;
  }
  FStarted = true;
}

void TGIFPainter::WaitDelay(int32_t Delay) {
  if (TGIFImage* img = FImage) {
    const int32_t i = FActiveImage;
    if (i >= 0 && i < img->GetImages()->Count() && !GetAsync()) img->GetImages()->Images(i)->GetBitmap();
  }
  const int32_t speed = FAnimationSpeed;
  int64_t wait;
  if (speed == 0) {
    wait = GetAsync() ? -1 : int64_t(1000) * GIFDelayExp;
  } else {
    const int64_t lag = (MilliSince(FTimeMark) - FPreviousWait) / 2;
    wait = MulDivRound(int64_t(Delay) * GIFDelayExp - lag, 100, speed);
    FPreviousWait = wait;
  }
  FTimeMark = Clock::now();
  FWaits.push_back(static_cast<int32_t>(wait));
  if (GetAsync()) {
    if (wait < 1 && speed != 0) return;
    if (WaitEvent(static_cast<int32_t>(std::min<int64_t>(wait, INT32_MAX)))) {
      FPreviousWait = 0;
      FTimeMark = Clock::now();
    }
    // Paused by Suspend: hold here until resumed or stopped.
    while (FSuspended && !FTerminated) WaitEvent(50);
    return;
  }
  wait = std::max<int64_t>(wait, 1);
  const auto until = Clock::now() + std::chrono::milliseconds(wait);
  while (!FTerminated && !DoRestart) {
    const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 100)));
    PumpGuiThread();
  }
}

void TGIFPainter::Execute() {
  const bool async = GetAsync();
  const bool animate = FDrawOptions & GIFOption(goAnimate);
  const bool loop = FDrawOptions & GIFOption(goLoop);
  const bool continuously = FDrawOptions & GIFOption(goLoopContinously);
  DoRestart = true;
  try {
    while (!FTerminated && DoRestart) {
      TGIFImage* img = FImage;
      if (!img) break;
      FActiveImage = 0;
      FireEvent(FOnStartPaint);
      FStarted = false;
      DoRestart = false;
      int32_t loopCount = 1, loopPoint = 0;
      bool loopSeen = false;
      int32_t pending = async ? 0 : 1;
      OldDisposal = dmNoDisposal;
      FTimeMark = Clock::now();
      FPreviousWait = 0;
      bool firstPass = true;
      do {
        if ((loopCount == 0 && (!continuously || !async)) || FTerminated || DoRestart) break;
        FActiveImage = loopPoint;
        if (!firstPass) FireEvent(FOnLoop);
        firstPass = false;
        for (;;) {
          img = FImage;
          if (!img || FTerminated || DoRestart) break;
          const int32_t index = FActiveImage;
          if (index < 0 || index >= img->GetImages()->Count()) break;
          TGIFSubImage* frame = img->GetImages()->Images(index);
          if (frame->GetEmpty()) break;
          if (pending > 0) WaitDelay(pending);
          else std::this_thread::yield();
          if (FTerminated || DoRestart || !FImage) break;
          FireEvent(FOnPaint);
          Disposal = dmNoDisposal;
          TGIFGraphicControlExtension* gce = nullptr;
          for (int32_t e = 0; e < frame->GetExtensions()->Count(); ++e) {
            TGIFExtension* ext = frame->GetExtensions()->Items(e);
            if (auto* nl = dynamic_cast<TGIFAppExtNSLoop*>(ext)) {
              if (loopSeen) continue;
              loopSeen = true;
              loopCount = nl->GetLoops();
              loopPoint = index;
              // Forever, or looping continuously: a thread plays until it
              // is stopped; a synchronous playback plays once and returns.
              if (loopCount == 0 || continuously) loopCount = async ? -1 : 0;
            } else if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(ext)) {
              gce = g;
              Disposal = g->GetDisposal();
            }
          }
          if (BackupBuffer) DoSynchronize([this] { DoPaintFrame(); });
          else DoSynchronize([this] { DoPaint(); });
          OldDisposal = Disposal;
          pending = GIFDefaultDelay;
          if (gce && gce->GetDelay() != 0) {
            pending = std::max<int32_t>(gce->GetDelay(), GIFMinimumDelay);
            if (!async) pending = std::min(pending, GIFMaximumDelay);
          }
          const int32_t before = FActiveImage;
          FireEvent(FOnAfterPaint);
          if (FActiveImage == before) FActiveImage = before + 1;
          if (!animate) break;
        }
        if (loopCount > 0) --loopCount;
      } while (animate && loop);
    }
  } catch (...) {
    FTerminated = true;
    FException = std::current_exception();
  }
  FActiveImage = -1;
  const bool wasTerminated = FTerminated;
  FTerminated = false;  // the end event is still delivered
  FireEvent(FOnEndPaint);
  FTerminated = wasTerminated;
}

void TGIFPainter::ReleaseBuffers() {
  // Bitmaps live in the GUI thread's object table, which is not locked:
  // they are freed there, and before the painter leaves its image's list,
  // so that whoever waits for the painters to end (the image's destructor,
  // the end of the program) never races with their teardown.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // Nothing runs GUI work any more: leaking beats freeing from here.
    (void)BackupBuffer.release();
    (void)FrameBuffer.release();
    (void)Background.release();
    return;
  }
  if (OnGuiThread()) {
    BackupBuffer.reset();
    FrameBuffer.reset();
    Background.reset();
    return;
  }
  struct TRelease {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
  };
  auto release = std::make_shared<TRelease>();
  auto buffers = std::make_shared<std::array<std::unique_ptr<TBitmap>, 3>>();
  (*buffers)[0] = std::move(BackupBuffer);
  (*buffers)[1] = std::move(FrameBuffer);
  (*buffers)[2] = std::move(Background);
  QMetaObject::invokeMethod(
      app,
      [release, buffers] {
        for (auto& b : *buffers) b.reset();
        std::lock_guard<std::mutex> lock(release->Lock);
        release->Finished = true;
        release->Done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(release->Lock);
  release->Done.wait(lock, [&] { return release->Finished; });
}

void TGIFPainter::DoOnTerminate() {
  if (TGIFImage* img = FImage) {
    std::lock_guard<std::recursive_mutex> lock(img->FPaintersLock);
    if (FImage) {
      if (PainterRef && *PainterRef == this) *PainterRef = nullptr;
      img->RemovePainter(this);
      FImage = nullptr;
    }
  }
  BackupBuffer.reset();
  FrameBuffer.reset();
  Background.reset();
}

// ---- the image's side ------------------------------------------------------------

void TGIFImage::RemovePainter(TGIFPainter* Painter) {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  std::erase(FPainters, Painter);
}

int32_t TGIFImage::PainterCount() {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  return static_cast<int32_t>(FPainters.size());
}

TGIFPainter* TGIFImage::InternalPaint(TGIFPainter** PainterRef, TCanvas* ACanvas, const TRect& Rect,
                                      TGIFDrawOptions Options) {
  if (GetEmpty() || Rect.IsEmpty()) {
    if (PainterRef) *PainterRef = nullptr;
    return nullptr;
  }
  if (FImages->Count() == 1) Options &= ~(GIFOption(goAnimate) | GIFOption(goAsync));
  auto* painter = new TGIFPainter(this, ACanvas, Rect, Options, PainterRef);
  {
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    FPainters.push_back(painter);
  }
  painter->SetOnStartPaint(FOnStartPaint);
  painter->SetOnPaint(FOnPaint);
  painter->SetOnAfterPaint(FOnAfterPaint);
  painter->SetOnLoop(FOnLoop);
  painter->SetOnEndPaint(FOnEndPaint);
  if (!(Options & GIFOption(goAsync))) {
    std::unique_ptr<TGIFPainter> owner(painter);
    painter->Execute();
    painter->DoOnTerminate();
    if (PainterRef) *PainterRef = nullptr;
    std::exception_ptr error = painter->FException;
    owner.reset();
    if (error) std::rethrow_exception(error);
    return nullptr;
  }
  return painter;
}

TGIFPainter* TGIFImage::Paint(TCanvas* ACanvas, const TRect& Rect, TGIFDrawOptions Options) {
  TGIFPainter* p = InternalPaint(nullptr, ACanvas, Rect, Options);
  if (p) p->Start();
  return p;
}

void TGIFImage::PaintStart() {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  for (TGIFPainter* p : FPainters) p->Resume();
}

void TGIFImage::PaintPause() {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  for (TGIFPainter* p : FPainters) p->Suspend();
}

void TGIFImage::PaintResume() { PaintStart(); }

void TGIFImage::PaintRestart() {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  for (TGIFPainter* p : FPainters) p->Restart();
}

void TGIFImage::PaintStop() {
  for (;;) {
    int32_t async = 0;
    {
      std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
      for (auto it = FPainters.rbegin(); it != FPainters.rend(); ++it) {
        (*it)->Stop();
        if ((*it)->GetAsync()) ++async;
      }
    }
    if (async == 0) break;
    PumpGuiThread();
    std::this_thread::yield();
  }
  FBitmap.reset();
}

void TGIFImage::StopDraw() {
  for (;;) {
    TGIFPainter* p;
    {
      std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
      p = FDrawPainter;
      if (!p) break;
      p->Stop();
      if (!p->GetAsync()) break;
    }
    PumpGuiThread();
    std::this_thread::yield();
  }
  FBitmap.reset();
}

void TGIFImage::DrawAnimated(TCanvas* ACanvas, const TRect& Rect) {
  const bool direct = FDrawOptions & GIFOption(goDirectDraw);
  if (FBitmap && !direct) {
    DrawTiled(ACanvas, Rect);
    return;
  }
  std::unique_lock<std::recursive_mutex> lock(FPaintersLock);
  if (FDrawPainter && FDrawPainter->GetCanvas() == ACanvas && FDrawPainter->GetRect() == Rect) return;
  // A running painter takes this lock to leave: waiting for it with the
  // lock held would never end.
  lock.unlock();
  StopDraw();
  lock.lock();
  TCanvas* target = ACanvas;
  TRect rect = Rect;
  if (!direct) {
    NewBitmap();
    rect = TRect{0, 0, GetWidth(), GetHeight()};
    FBitmap->GetCanvas()->CopyRect(rect, ACanvas, Rect);
    target = FBitmap->GetCanvas();
  }
  TGIFPainter* p = InternalPaint(&FDrawPainter, target, rect, FDrawOptions);
  if (!p) {
    if (!direct && FBitmap) DrawTiled(ACanvas, Rect);
    return;
  }
  p->Start();
  lock.unlock();  // the painter takes the lock when it ends
  if (direct) return;
  // Wait for the first frame, so that the bitmap drawn now shows it.
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> again(FPaintersLock);
      if (!FDrawPainter || FDrawPainter->GetTerminated() || FDrawPainter->GetStarted()) break;
    }
    PumpGuiThread();
    std::this_thread::yield();
  }
  DrawTiled(ACanvas, Rect);
}

}  // namespace kelbox
