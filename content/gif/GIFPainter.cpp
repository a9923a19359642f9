#include "content/gif/GIFPainter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "platform/graphics/Colors.h"
#include "platform/windows/GuiThread.h"
#include "platform/windows/MessageQueue.h"

#if defined(__SANITIZE_THREAD__)
#define KELBOX_TSAN_HANDOFF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELBOX_TSAN_HANDOFF 1
#endif
#endif
#if defined(KELBOX_TSAN_HANDOFF)
extern "C" void __tsan_acquire(void* Addr);
extern "C" void __tsan_release(void* Addr);
#endif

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

// The painters whose handed-over calls this thread is running now,
// innermost first: such a painter waits for this thread, which therefore
// must not wait for it.
struct TCallScope;
thread_local TCallScope* tCalls = nullptr;
struct TCallScope {
  const TGIFPainter* Painter;
  TCallScope* Outer;
  explicit TCallScope(const TGIFPainter* P) : Painter(P), Outer(tCalls) { tCalls = this; }
  ~TCallScope() { tCalls = Outer; }
  TCallScope(const TCallScope&) = delete;
  TCallScope& operator=(const TCallScope&) = delete;
};

bool InCallOf(const TGIFPainter* Painter) {
  for (const TCallScope* s = tCalls; s; s = s->Outer)
    if (s->Painter == Painter) return true;
  return false;
}

// Qt's event queue orders what a thread writes into an event before posting
// it before what the receiving thread reads of it, but through locks that
// ThreadSanitizer cannot see inside an uninstrumented Qt: the event tells it.
void Published([[maybe_unused]] void* Event) {
#if defined(KELBOX_TSAN_HANDOFF)
  __tsan_release(Event);
#endif
}
void Received([[maybe_unused]] void* Event) {
#if defined(KELBOX_TSAN_HANDOFF)
  __tsan_acquire(Event);
#endif
}

// Work handed to the GUI thread, run there when it arrives (or only freed,
// when the queue is dropped first).
const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TCallEvent : public QEvent {
 public:
  explicit TCallEvent(std::function<void()> Work) : QEvent(kCallEvent), FWork(std::move(Work)) { Published(this); }
  ~TCallEvent() override { Received(this); }
  void Run() { FWork(); }

 private:
  std::function<void()> FWork;
};

class TCallReceiver : public QObject {
 public:
  bool event(QEvent* E) override {
    Received(E);  // before its type is read
    if (E->type() != kCallEvent) return QObject::event(E);
    static_cast<TCallEvent*>(E)->Run();
    return true;
  }
};

void PostToGuiThread(std::function<void()> Work) {
  // Lives as long as the process, on the GUI thread.
  static TCallReceiver* receiver = [] {
    auto* made = new TCallReceiver();
    wnd::MoveToGuiThread(made);
    return made;
  }();
  QCoreApplication::postEvent(receiver, new TCallEvent(std::move(Work)));
}

}  // namespace

// One call handed to the GUI thread; the painter waits for it, or drops it
// while it has not begun (the call then never runs and touches nothing of
// the painter's).
struct TGIFPainter::TCall {
  std::mutex Lock;
  std::condition_variable Done;
  bool Running = false;
  bool Finished = false;
  bool Cancelled = false;
  bool Final = false;
  const std::function<void()>* Method = nullptr;  // the waiting painter's
  const TGIFPainter* Painter = nullptr;
  std::exception_ptr Error;
};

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

TGIFPainter::~TGIFPainter() {
  // The buffers go with the members, on this (the owner's) thread, once the
  // thread that drew into them through the GUI thread has ended.
  Join();
  if (PainterRef && *PainterRef == this) *PainterRef = nullptr;
}

void TGIFPainter::Detach() {
  FImage = nullptr;
  if (PainterRef && *PainterRef == this) *PainterRef = nullptr;
  PainterRef = nullptr;
  RequestStop(false);
}

void TGIFPainter::Start() {
  if (!GetAsync() || FThread.joinable()) return;
  FThread = std::thread([this] {
    FThreadId = CurrentThreadId();
    if (FPriority != tpNormal) SetThreadPriority(FThreadId, FPriority);
    Execute();
    std::lock_guard<std::mutex> lock(FLock);
    FFinished = true;
  });
}

void TGIFPainter::Stop() {
  RequestStop(false);
  // A slow thread told to stop ends as soon as a normal one would, where
  // the process may raise it back. Under the lock the thread has not
  // finished, so its id is still its own.
  if (FPriority >= tpNormal) return;
  std::lock_guard<std::mutex> lock(FLock);
  if (const int64_t id = FThreadId; id != 0 && !FFinished) SetThreadPriority(id, tpNormal);
}

void TGIFPainter::Join() {
  RequestStop(true);
  if (FThread.joinable()) FThread.join();
}

void TGIFPainter::RequestStop(bool Abandon) {
  std::shared_ptr<TCall> call;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FTerminated = true;
    FSuspended = false;
    if (Abandon) FAbandon = true;
    call = FPendingCall;
    FWake.notify_all();
  }
  if (!call) return;
  std::lock_guard<std::mutex> lock(call->Lock);
  if (!call->Running && !call->Finished && (Abandon || !call->Final)) {
    call->Cancelled = true;
    call->Done.notify_all();
  }
}

void TGIFPainter::Restart() {
  DoRestart = true;
  std::lock_guard<std::mutex> lock(FLock);
  FSuspended = false;
  FSignalled = true;
  FWake.notify_all();
}

void TGIFPainter::Suspend() {
  std::lock_guard<std::mutex> lock(FLock);
  FSuspended = true;
}

void TGIFPainter::Resume() {
  std::lock_guard<std::mutex> lock(FLock);
  FSuspended = false;
  FSignalled = true;
  FWake.notify_all();
}

void TGIFPainter::SetAnimationSpeed(int32_t Value) {
  Value = std::clamp(Value, 0, 1000);
  if (FAnimationSpeed.exchange(Value) == Value) return;
  if (FHasEvent) Signal();
  else DoRestart = true;
}

void TGIFPainter::SetActiveImage(int32_t Value) {
  TGIFImage* img = FImage;
  if (img && Value >= 0 && Value < img->GetImages()->Count()) FActiveImage = Value;
}

void TGIFPainter::Signal() {
  std::lock_guard<std::mutex> lock(FLock);
  FSignalled = true;
  FWake.notify_all();
}

bool TGIFPainter::WaitEvent(int32_t Milliseconds) {
  std::unique_lock<std::mutex> lock(FLock);
  auto ready = [&] { return FSignalled || FTerminated.load(); };
  bool got = true;
  if (Milliseconds < 0) FWake.wait(lock, ready);
  else got = FWake.wait_for(lock, std::chrono::milliseconds(Milliseconds), ready);
  FSignalled = false;  // auto-reset
  return got;
}

bool TGIFPainter::DoSynchronize(const std::function<void()>& Method, bool Final) {
  if (FTerminated && !Final) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (!GetAsync() || !app || OnGuiThread()) {
    Method();
    return true;
  }
  auto call = std::make_shared<TCall>();
  call->Method = &Method;
  call->Painter = this;
  call->Final = Final;
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (FAbandon || (FTerminated && !Final)) return false;
    FPendingCall = call;
  }
  // Posted with the call's lock held: the GUI thread takes it before it
  // reads the call, so it sees the call as written here.
  std::unique_lock<std::mutex> lock(call->Lock);
  PostToGuiThread([call] {
    {
      std::lock_guard<std::mutex> guard(call->Lock);
      if (call->Cancelled) return;
      call->Running = true;
    }
    // Unlocked while it runs: the event may stop this very painter.
    std::exception_ptr error;
    {
      TCallScope scope(call->Painter);
      try {
        (*call->Method)();
      } catch (...) {
        error = std::current_exception();
      }
    }
    std::lock_guard<std::mutex> guard(call->Lock);
    call->Error = error;
    call->Finished = true;
    call->Done.notify_all();
  });
  call->Done.wait(lock, [&] { return call->Finished || call->Cancelled; });
  const bool ran = call->Finished;
  lock.unlock();
  {
    std::lock_guard<std::mutex> guard(FLock);
    FPendingCall.reset();
  }
  if (call->Error) std::rethrow_exception(call->Error);
  return ran;
}

void TGIFPainter::FireEvent(const TNotifyEvent& Event, bool Final) {
  if (!Event) return;
  DoSynchronize([&] { Event(this); }, Final);
}

bool TGIFPainter::CanvasValid() {
  if (!(FDrawOptions & GIFOption(goValidateCanvas))) return true;
  // Every live device context answers its driver version; a freed one 0.
  if (ValidateDC && GetDeviceCaps(ValidateDC, DRIVERVERSION) != 0) return true;
  RequestStop(false);
  return false;
}

TGIFSubImage* TGIFPainter::ActiveFrame(TGIFImage*& Image) {
  // A stopped painter's target may be gone already (the image frees its
  // bitmap right after stopping the painter that draws into it).
  Image = FImage;
  if (!Image || !FCanvas || FTerminated || !CanvasValid()) return nullptr;
  const int32_t i = FActiveImage;
  if (i < 0 || i >= Image->GetImages()->Count()) return nullptr;
  return Image->GetImages()->Images(i);
}

bool TGIFPainter::FramePlayable(int32_t Index) {
  TGIFImage* img = FImage;
  return img && Index >= 0 && Index < img->GetImages()->Count() && !img->GetImages()->Images(Index)->GetEmpty();
}

TGIFPainter::TFrameStep TGIFPainter::ShowFrame(int32_t Index) {
  TFrameStep step;
  TGIFImage* img = FImage;
  if (!img || Index < 0 || Index >= img->GetImages()->Count()) return step;
  TGIFSubImage* frame = img->GetImages()->Images(Index);
  Disposal = dmNoDisposal;
  for (int32_t e = 0; e < frame->GetExtensions()->Count(); ++e) {
    TGIFExtension* ext = frame->GetExtensions()->Items(e);
    if (auto* nl = dynamic_cast<TGIFAppExtNSLoop*>(ext)) {
      if (step.HasLoop) continue;
      step.HasLoop = true;
      step.Loops = nl->GetLoops();
    } else if (auto* g = dynamic_cast<TGIFGraphicControlExtension*>(ext)) {
      Disposal = g->GetDisposal();
      step.Delay = g->GetDelay();
    }
  }
  if (BackupBuffer) DoPaintFrame();
  else DoPaint();
  OldDisposal = Disposal;
  step.Shown = true;
  return step;
}

void TGIFPainter::DoPaint() {
  TGIFImage* img;
  TGIFSubImage* frame = ActiveFrame(img);
  if (!frame) return;
  frame->Draw(FCanvas, FRect, FDrawOptions & GIFOption(goTransparent), FDrawOptions & GIFOption(goTile));
  FStarted = true;
}

void TGIFPainter::RestoreBackground(TGIFImage* Image, TGIFSubImage* Frame, TBitmap* Buffer) {
  const TRect full{0, 0, Buffer->GetWidth(), Buffer->GetHeight()};
  const TRect area = Frame->ScaleRect(full);
  TCanvas* c = Buffer->GetCanvas();
  if ((FDrawOptions & GIFOption(goTransparent)) && Background) {
    if (!(FDrawOptions & GIFOption(goTile))) {
      c->CopyRect(area, Background->GetCanvas(), area);
      return;
    }
    const int32_t iw = std::max(1, Image->GetWidth()), ih = std::max(1, Image->GetHeight());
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
  const bool smaller = Frame->GetWidth() < Image->GetWidth() || Frame->GetHeight() < Image->GetHeight();
  if (!(FDrawOptions & GIFOption(goTile)) || !smaller) {
    c->FillRect(area);
    return;
  }
  // Tiled, the frame was drawn in every tile: it goes from every tile.
  const int32_t iw = std::max(1, Image->GetWidth()), ih = std::max(1, Image->GetHeight());
  for (int32_t y = 0; y < full.Bottom; y += ih)
    for (int32_t x = 0; x < full.Right; x += iw)
      c->FillRect(TRect{x + Frame->GetLeft(), y + Frame->GetTop(), x + Frame->GetLeft() + Frame->GetWidth(),
                        y + Frame->GetTop() + Frame->GetHeight()});
}

void TGIFPainter::DoPaintFrame() {
  TGIFImage* img;
  TGIFSubImage* frame = ActiveFrame(img);
  if (!frame) return;
  const bool transparent = FDrawOptions & GIFOption(goTransparent), tile = FDrawOptions & GIFOption(goTile);
  const TRect full{0, 0, BackupBuffer->GetWidth(), BackupBuffer->GetHeight()};
  if ((FDrawOptions & GIFOption(goClearOnLoop)) && FActiveImage == 0) {
    if (Background) BackupBuffer->GetCanvas()->CopyRect(full, Background->GetCanvas(), full);
    else RestoreBackground(img, frame, BackupBuffer.get());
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
      if (Disposal == dmBackground) RestoreBackground(img, frame, BackupBuffer.get());
      break;
  }
  FStarted = true;
}

void TGIFPainter::WaitDelay(int32_t Delay) {
  if (!GetAsync()) {
    // Renders the next frame's bitmap before the time is measured.
    if (TGIFImage* img = FImage) {
      const int32_t i = FActiveImage;
      if (i >= 0 && i < img->GetImages()->Count()) img->GetImages()->Images(i)->GetBitmap();
    }
  }
  const int32_t speed = FAnimationSpeed;
  int64_t wait, lag = 0;
  if (speed == 0) {
    wait = GetAsync() ? -1 : int64_t(1000) * GIFDelayExp;
  } else {
    lag = (MilliSince(FTimeMark) - FPreviousWait) / 2;
    wait = MulDivRound(int64_t(Delay) * GIFDelayExp - lag, 100, speed);
    FPreviousWait = wait;
  }
  FTimeMark = Clock::now();
  FWaits.push_back(static_cast<int32_t>(wait));
  FLags.push_back(static_cast<int32_t>(lag));
  if (GetAsync()) {
    if (wait < 1 && speed != 0) return;
    if (WaitEvent(static_cast<int32_t>(std::min<int64_t>(wait, INT32_MAX)))) {
      FPreviousWait = 0;
      FTimeMark = Clock::now();
    }
    // Paused by Suspend: hold here until resumed or stopped.
    std::unique_lock<std::mutex> lock(FLock);
    if (FSuspended) {
      FWake.wait(lock, [&] { return !FSuspended || FTerminated.load(); });
      FSignalled = false;  // the wake-up was the resume
    }
    return;
  }
  wait = std::max<int64_t>(wait, 1);
  const auto until = Clock::now() + std::chrono::milliseconds(wait);
  while (!FTerminated && !DoRestart) {
    const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 100)));
    if (!PumpMessages()) break;
    PumpGuiThread();
  }
}

bool TGIFPainter::PumpMessages() {
  if (!OnGuiThread() || !QCoreApplication::instance()) return true;
  MSG msg;
  // Bounded: a paint that does not validate its window stays in the queue.
  for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // The application is ending: the playback ends, and the request stays
      // for the loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      RequestStop(false);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

void TGIFPainter::Execute() {
  const bool async = GetAsync();
  const bool animate = FDrawOptions & GIFOption(goAnimate);
  const bool loop = FDrawOptions & GIFOption(goLoop);
  const bool continuously = FDrawOptions & GIFOption(goLoopContinously);
  DoRestart = true;
  try {
    while (!FTerminated && DoRestart) {
      if (!FImage) break;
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
          if (!FImage || FTerminated || DoRestart) break;
          const int32_t index = FActiveImage;
          // The frames are looked at on the GUI thread, where the image
          // may change between two frames.
          bool playable = false;
          DoSynchronize([&] { playable = FramePlayable(index); });
          if (!playable) break;
          if (pending > 0) WaitDelay(pending);
          else std::this_thread::yield();
          if (FTerminated || DoRestart || !FImage) break;
          FireEvent(FOnPaint);
          TFrameStep step;
          if (!DoSynchronize([&] { step = ShowFrame(index); }) || !step.Shown) break;
          if (step.HasLoop && !loopSeen) {
            loopSeen = true;
            loopCount = step.Loops;
            loopPoint = index;
            // Forever, or looping continuously: a thread plays until it
            // is stopped; a synchronous playback plays once and returns.
            if (loopCount == 0 || continuously) loopCount = async ? -1 : 0;
          }
          pending = GIFDefaultDelay;
          if (step.Delay != 0) {
            pending = std::max<int32_t>(step.Delay, GIFMinimumDelay);
            if (!async) pending = std::min(pending, GIFMaximumDelay);
          }
          int32_t before = FActiveImage;
          FireEvent(FOnAfterPaint);
          // On to the next frame, unless the event chose one.
          FActiveImage.compare_exchange_strong(before, before + 1);
          if (!animate) break;
        }
        if (loopCount > 0) --loopCount;
      } while (animate && loop);
    }
  } catch (...) {
    RequestStop(false);
    FException = std::current_exception();
  }
  FActiveImage = -1;
  // The end event is delivered after a stop too (not after Join).
  try {
    FireEvent(FOnEndPaint, true);
  } catch (...) {
    if (!FException) FException = std::current_exception();
  }
  // An ended painter is no live one for its owner, who may keep it until
  // it is freed (an image's thread is joined later).
  DoSynchronize([this] { ReleaseOwnerRef(); }, true);
  // Called as a plain call, the caller learns of a failure of the body
  // here, once the end event has run; a thread keeps it, as it cannot
  // raise to anyone (nor can a destructor).
  if (FException && !async) std::rethrow_exception(FException);
}

void TGIFPainter::ReleaseOwnerRef() {
  TGIFImage* image = FImage;
  if (!image || !PainterRef) return;
  // The image's painters write their references under its painter lock.
  std::lock_guard<std::recursive_mutex> lock(image->FPaintersLock);
  if (*PainterRef == this) *PainterRef = nullptr;
  PainterRef = nullptr;
}

// ---- the image's side ------------------------------------------------------------

void TGIFImage::RemovePainter(TGIFPainter* Painter) {
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  std::erase(FPainters, Painter);
}

void TGIFImage::EndPainters(bool All) {
  std::vector<std::unique_ptr<TGIFPainter>> ending;
  {
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    for (auto it = FThreads.begin(); it != FThreads.end();) {
      TGIFPainter* p = it->get();
      if (All) p->Stop();
      if (!All && !p->GetFinished()) {
        ++it;
      } else if (InCallOf(p)) {
        // It waits for the event this thread is running: it lets the image
        // go now, and is joined once it has ended.
        std::erase(FPainters, p);
        p->Detach();
        ++it;
      } else {
        std::erase(FPainters, p);
        ending.push_back(std::move(*it));
        it = FThreads.erase(it);
      }
    }
  }
  // Joined without the lock: their last calls may still be dropped.
  ending.clear();
}

int32_t TGIFImage::PainterCount() {
  EndPainters(false);
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  return static_cast<int32_t>(FPainters.size());
}

TGIFPainter* TGIFImage::GetDrawPainter() const {
  return FDrawPainter && !FDrawPainter->GetFinished() ? FDrawPainter : nullptr;
}

TGIFPainter* TGIFImage::InternalPaint(TGIFPainter** PainterRef, TCanvas* ACanvas, const TRect& Rect,
                                      TGIFDrawOptions Options) {
  EndPainters(false);
  if (GetEmpty() || Rect.IsEmpty()) {
    if (PainterRef) *PainterRef = nullptr;
    return nullptr;
  }
  if (FImages->Count() == 1) Options &= ~(GIFOption(goAnimate) | GIFOption(goAsync));
  auto painter = std::make_unique<TGIFPainter>(this, ACanvas, Rect, Options, PainterRef);
  painter->SetOnStartPaint(FOnStartPaint);
  painter->SetOnPaint(FOnPaint);
  painter->SetOnAfterPaint(FOnAfterPaint);
  painter->SetOnLoop(FOnLoop);
  painter->SetOnEndPaint(FOnEndPaint);
  if (!(Options & GIFOption(goAsync))) {
    {
      std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
      FPainters.push_back(painter.get());
    }
    std::exception_ptr error;
    try {
      painter->Execute();
    } catch (...) {
      error = std::current_exception();
    }
    RemovePainter(painter.get());
    painter.reset();
    if (error) std::rethrow_exception(error);
    return nullptr;
  }
  painter->SetPriority(FThreadPriority);
  TGIFPainter* p = painter.get();
  std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
  FPainters.push_back(p);
  FThreads.push_back(std::move(painter));
  return p;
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
  {
    // The synchronous painters too: they run further down this thread.
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    for (auto it = FPainters.rbegin(); it != FPainters.rend(); ++it) (*it)->Stop();
  }
  EndPainters(true);
  FBitmap.reset();
}

void TGIFImage::StopDraw() {
  std::unique_ptr<TGIFPainter> ending;
  {
    std::lock_guard<std::recursive_mutex> lock(FPaintersLock);
    if (TGIFPainter* p = FDrawPainter) {
      p->Stop();
      auto it = std::find_if(FThreads.begin(), FThreads.end(), [p](const auto& t) { return t.get() == p; });
      if (it != FThreads.end()) {
        std::erase(FPainters, p);
        if (InCallOf(p)) {
          p->Detach();  // joined once it has ended, as in EndPainters
        } else {
          ending = std::move(*it);
          FThreads.erase(it);
        }
      }
    }
  }
  ending.reset();
  FBitmap.reset();
}

void TGIFImage::DrawAnimated(TCanvas* ACanvas, const TRect& Rect) {
  const bool direct = FDrawOptions & GIFOption(goDirectDraw);
  if (FBitmap && !direct) {
    DrawTiled(ACanvas, Rect);
    return;
  }
  std::unique_lock<std::recursive_mutex> lock(FPaintersLock);
  if (TGIFPainter* running = GetDrawPainter())
    if (running->GetCanvas() == ACanvas && running->GetRect() == Rect) return;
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
  lock.unlock();
  if (direct) return;
  // Wait for the first frame, so that the bitmap drawn now shows it: the
  // painter draws it through this thread's event queue.
  // A handler run meanwhile may stop and free it: the reference tells.
  while (FDrawPainter == p && !p->GetTerminated() && !p->GetStarted() && !p->GetFinished()) {
    PumpGuiThread();
    std::this_thread::yield();
  }
  DrawTiled(ACanvas, Rect);
}

}  // namespace kelbox
