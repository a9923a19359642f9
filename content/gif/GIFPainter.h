// TGIFPainter: plays a GIF image on a canvas: frames in order with their
// delays and disposal methods, the loop block, the image's paint events,
// and restart, speed changes, pause and stop. With goAsync it is a thread
// of its own whose every drawing and event call runs on the GUI thread
// (posted through the Qt event loop, the painter waiting for it); without,
// the same body runs in the caller and pumps messages during delays.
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
  // Stores itself in *PainterRef (when given) and clears it when it ends.
  TGIFPainter(TGIFImage* Image, TCanvas* Canvas, const TRect& Rect, TGIFDrawOptions Options,
              TGIFPainter** PainterRef = nullptr);
  ~TGIFPainter() override;

  // goAsync: starts the thread, which frees the painter when it ends.
  void Start();
  void Stop();
  void Restart();
  void Suspend();
  void Resume();
  // The body: the thread's with goAsync, a plain call without.
  void Execute();

  int32_t GetAnimationSpeed() const { return FAnimationSpeed; }
  void SetAnimationSpeed(int32_t Value);
  int32_t GetActiveImage() const { return FActiveImage; }
  void SetActiveImage(int32_t Value);
  bool GetStarted() const { return FStarted; }
  bool GetTerminated() const { return FTerminated; }
  bool GetAsync() const { return FDrawOptions & GIFOption(goAsync); }
  TCanvas* GetCanvas() const { return FCanvas; }
  const TRect& GetRect() const { return FRect; }
  TGIFDrawOptions GetDrawOptions() const { return FDrawOptions; }
  bool HasEventHandle() const { return FHasEvent; }
  TBitmap* GetBackupBuffer() const { return BackupBuffer.get(); }
  // The image is going away: the painter must not reach it any more.
  void Detach();

  void SetOnStartPaint(TNotifyEvent V) { FOnStartPaint = std::move(V); }
  void SetOnPaint(TNotifyEvent V) { FOnPaint = std::move(V); }
  void SetOnAfterPaint(TNotifyEvent V) { FOnAfterPaint = std::move(V); }
  void SetOnLoop(TNotifyEvent V) { FOnLoop = std::move(V); }
  void SetOnEndPaint(TNotifyEvent V) { FOnEndPaint = std::move(V); }

  // Waits of the last playback in milliseconds (for tests of the timing).
  const std::vector<int32_t>& GetWaits() const { return FWaits; }

 private:
  friend class TGIFImage;
  void DoSynchronize(const std::function<void()>& Method);
  void FireEvent(const TNotifyEvent& Event);
  void DoPaint();
  void DoPaintFrame();
  void RestoreBackground(TGIFSubImage* Frame, TBitmap* Buffer);
  void WaitDelay(int32_t Delay);
  bool WaitEvent(int32_t Milliseconds);  // true when signalled
  void Signal();
  void DoOnTerminate();
  // Frees the frame buffers on the GUI thread and waits for it.
  void ReleaseBuffers();
  // False (and the painter stops) once a checked canvas has lost its DC.
  bool CanvasValid();

  TGIFImage* FImage;  // not owned; nullptr once detached
  TCanvas* FCanvas;
  TRect FRect;
  TGIFDrawOptions FDrawOptions;
  std::atomic<int32_t> FAnimationSpeed;
  std::atomic<int32_t> FActiveImage{-1};
  TDisposalMethod Disposal = dmNone, OldDisposal = dmNone;
  std::unique_ptr<TBitmap> BackupBuffer, FrameBuffer, Background;
  HDC ValidateDC = nullptr;  // the canvas's DC, with goValidateCanvas
  TColor FBackgroundColor = clBlack;
  std::atomic<bool> DoRestart{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FSuspended{false};
  TGIFPainter** PainterRef;
  // The wake-up event (auto-reset) of an asynchronous animation.
  bool FHasEvent = false;
  std::mutex FEventLock;
  std::condition_variable FEventCond;
  bool FEventSignalled = false;
  std::thread FThread;
  std::exception_ptr FException;
  TNotifyEvent FOnStartPaint, FOnPaint, FOnAfterPaint, FOnLoop, FOnEndPaint;
  std::vector<int32_t> FWaits;
  std::chrono::steady_clock::time_point FTimeMark;
  int64_t FPreviousWait = 0;
};

}  // namespace kelbox
