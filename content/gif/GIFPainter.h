// TGIFPainter: plays a GIF image on a canvas: frames in order with their
// delays and disposal methods, the loop block, the image's paint events,
// and restart, speed changes, pause and stop. With goAsync it is a thread
// of its own whose every drawing and event call runs on the GUI thread
// (posted through the Qt event loop, the painter waiting for it); without,
// the same body runs in the caller and pumps messages during delays.
//
// Shared state of a painter with a thread, and who may touch it:
// - The image, its frames and the canvas are read and drawn only on the GUI
//   thread: every look at a frame and every drawing is a call that the
//   thread hands to the GUI thread and waits for (DoSynchronize), so the
//   image may change on the GUI thread while the thread runs. The thread
//   itself only keeps time. FImage is atomic: the owner clears it (Detach)
//   and the thread tests it; it is followed only on the GUI thread.
// - FLock guards the wake-up (FSignalled), the pause (FSuspended), the end
//   of the calls (FAbandon), the call now handed over (FPendingCall), and
//   every write of the stop (FTerminated) and of FFinished; FWake is
//   notified with each, so a wait for a frame's delay or a pause ends at
//   once. FTerminated and FFinished are atomic so that anyone may read them.
// - The frame position, speed, restart and started flags are atomics: the
//   thread and the event handlers (on the GUI thread) both write them.
// - The buffers, Disposal and OldDisposal are used inside the calls (the
//   thread resets OldDisposal between them; a call's own lock orders them
//   between the two threads); the timing
//   (FWaits, FLags, FTimeMark, FPreviousWait) and FException are the thread's,
//   read by the owner after the thread has been joined.
// - The thread is owned: Start starts it, Join (and the destructor) stops
//   it, drops the calls not yet begun and joins it. It is never detached.
//   Event handlers are set before Start.
#pragma once

#include "platform/rtl/Export.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "content/gif/GIFImage.h"

namespace kelbox {

// One GIF delay unit in milliseconds; the delay of a frame without one;
// the least delay; the most a synchronous playback waits.
constexpr int32_t GIFDelayExp = 12;
constexpr int32_t GIFDefaultDelay = 10;
constexpr int32_t GIFMinimumDelay = 3;
constexpr int32_t GIFMaximumDelay = 1000;

class KELBOX_API TGIFPainter : public TObject {
 public:
  // Stores itself in *PainterRef (when given) and clears it when its
  // playback ends, or when it is destroyed or detached before that.
  TGIFPainter(TGIFImage* Image, TCanvas* Canvas, const TRect& Rect, TGIFDrawOptions Options,
              TGIFPainter** PainterRef = nullptr);
  // Joins the thread (see Join).
  ~TGIFPainter() override;
  TGIFPainter(const TGIFPainter&) = delete;
  TGIFPainter& operator=(const TGIFPainter&) = delete;

  // goAsync: starts the thread (once).
  void Start();
  // Asks the playback to end; returns at once (event handlers call it).
  void Stop();
  // Stops the thread, drops the calls it handed to the GUI thread that have
  // not begun (the end event among them) and waits for it to end. Not from
  // inside one of this painter's own events: the thread waits for that
  // event to return.
  void Join();
  void Restart();
  void Suspend();
  void Resume();
  // The body: the thread's with goAsync, a plain call without, which
  // raises what an event handler of the body raised, after the end event.
  void Execute();

  int32_t GetAnimationSpeed() const { return FAnimationSpeed; }
  void SetAnimationSpeed(int32_t Value);
  int32_t GetActiveImage() const { return FActiveImage; }
  // On the GUI thread (an event handler): the frame to show next.
  void SetActiveImage(int32_t Value);
  bool GetStarted() const { return FStarted; }
  bool GetTerminated() const { return FTerminated; }
  // The thread has run to its end (it still needs joining).
  bool GetFinished() const { return FFinished; }
  bool GetAsync() const { return FDrawOptions & GIFOption(goAsync); }
  // goAsync: the priority its thread runs at (set before Start).
  TThreadPriority GetPriority() const { return FPriority; }
  void SetPriority(TThreadPriority Value) { FPriority = Value; }
  TCanvas* GetCanvas() const { return FCanvas; }
  const TRect& GetRect() const { return FRect; }
  TGIFDrawOptions GetDrawOptions() const { return FDrawOptions; }
  bool HasEventHandle() const { return FHasEvent; }
  TBitmap* GetBackupBuffer() const { return BackupBuffer.get(); }
  // The image is going away or lets the painter go: the painter stops and
  // must not reach the image any more. On the owner's thread.
  void Detach();

  void SetOnStartPaint(TNotifyEvent V) { FOnStartPaint = std::move(V); }
  void SetOnPaint(TNotifyEvent V) { FOnPaint = std::move(V); }
  void SetOnAfterPaint(TNotifyEvent V) { FOnAfterPaint = std::move(V); }
  void SetOnLoop(TNotifyEvent V) { FOnLoop = std::move(V); }
  void SetOnEndPaint(TNotifyEvent V) { FOnEndPaint = std::move(V); }

  // Waits of the last playback in milliseconds (for tests of the timing;
  // with a thread, read once it has been joined).
  const std::vector<int32_t>& GetWaits() const { return FWaits; }
  // The half of the previous wait's lateness each wait made up for.
  const std::vector<int32_t>& GetLags() const { return FLags; }

 private:
  friend class TGIFImage;
  struct TCall;
  // What a frame asks of the playback, read on the GUI thread.
  struct TFrameStep {
    bool Shown = false;
    bool HasLoop = false;
    int32_t Loops = 0;
    int32_t Delay = 0;  // 0: none given
  };
  // Runs Method on the GUI thread and waits for it; false when it did not
  // run (stopped, or dropped by Join). The end event (Final) still runs
  // after a Stop.
  bool DoSynchronize(const std::function<void()>& Method, bool Final = false);
  void FireEvent(const TNotifyEvent& Event, bool Final = false);
  // On the owner's thread, once the playback has ended: clears the owner's
  // reference when it still names this painter.
  void ReleaseOwnerRef();
  bool FramePlayable(int32_t Index);
  TFrameStep ShowFrame(int32_t Index);
  void DoPaint();
  void DoPaintFrame();
  void RestoreBackground(TGIFImage* Image, TGIFSubImage* Frame, TBitmap* Buffer);
  void WaitDelay(int32_t Delay);
  // Synchronous: dispatches the messages waiting on this (the GUI) thread;
  // false once a quit request was met (posted again, and the playback stops).
  bool PumpMessages();
  bool WaitEvent(int32_t Milliseconds);  // true when signalled
  void Signal();
  // Sets the stop and wakes the thread; with Abandon also drops every call
  // not yet begun, the final one too.
  void RequestStop(bool Abandon);
  // False (and the painter stops) once a checked canvas has lost its DC.
  bool CanvasValid();
  // The image to draw, with the frame at FActiveImage; nullptr when there is
  // none to draw (detached, stopped, or the frame is gone).
  TGIFSubImage* ActiveFrame(TGIFImage*& Image);

  std::atomic<TGIFImage*> FImage;  // not owned; nullptr once detached
  TCanvas* const FCanvas;
  const TRect FRect;
  const TGIFDrawOptions FDrawOptions;
  std::atomic<int32_t> FAnimationSpeed;
  std::atomic<int32_t> FActiveImage{-1};
  TDisposalMethod Disposal = dmNone, OldDisposal = dmNone;
  std::unique_ptr<TBitmap> BackupBuffer, FrameBuffer, Background;
  HDC ValidateDC = nullptr;  // the canvas's DC, with goValidateCanvas
  TColor FBackgroundColor = clBlack;
  std::atomic<bool> DoRestart{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFinished{false};
  TGIFPainter** PainterRef;  // the owner's; written on the owner's thread only
  bool FHasEvent = false;    // an animation with a thread: waits on FWake
  std::mutex FLock;
  std::condition_variable FWake;
  bool FSignalled = false;  // the wake-up event (auto-reset)
  bool FSuspended = false;
  bool FAbandon = false;
  std::shared_ptr<TCall> FPendingCall;
  std::thread FThread;
  TThreadPriority FPriority = tpNormal;
  std::atomic<int64_t> FThreadId{0};  // the system's id of the thread, once it runs
  std::exception_ptr FException;
  TNotifyEvent FOnStartPaint, FOnPaint, FOnAfterPaint, FOnLoop, FOnEndPaint;
  std::vector<int32_t> FWaits, FLags;
  std::chrono::steady_clock::time_point FTimeMark;
  int64_t FPreviousWait = 0;
};

}  // namespace kelbox
