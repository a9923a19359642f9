// Controls that paint themselves through a canvas: TCustomControl (with a
// window of its own) and TGraphicControl (drawn on its parent's window).
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/WinControl.h"
#include "platform/graphics/Canvas.h"

namespace kelbox {

// A canvas bound to a control. Outside painting it draws straight onto the
// control's window (or its parent's, at the control's place), and what it
// draws is shown at the next turn of the event loop.
class KELBOX_API TControlCanvas : public TCanvas {
 public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* GetControl() const { return FControl; }
  void SetControl(TControl* AControl);
  // Gives the window's DC back (the next drawing call takes a new one).
  void FreeHandle();
  void Changed() override;
  // While held (the holds nest), drawing queues no showing of its own; the
  // last release shows what was drawn at once, so a burst of drawing (one
  // cell's fill, frame and text) costs the window one update request, as a
  // widget's own update() does, instead of a queued turn that asks for it.
  void HoldPresenting() { ++FHold; }
  void ReleasePresenting();

 protected:
  void CreateHandle() override;

 private:
  TControl* FControl = nullptr;
  HWND FDCWindow = nullptr;
  HDC FDC = nullptr;
  int FHold = 0;  // >= 0: the holds not yet released
};

// Holds a control canvas's presenting for a scope (see HoldPresenting).
class TPresentOnce {
 public:
  explicit TPresentOnce(TControlCanvas* Canvas) : FCanvas(Canvas) {
    if (FCanvas) FCanvas->HoldPresenting();
  }
  ~TPresentOnce() {
    if (FCanvas) FCanvas->ReleasePresenting();
  }
  TPresentOnce(const TPresentOnce&) = delete;
  TPresentOnce& operator=(const TPresentOnce&) = delete;

 private:
  TControlCanvas* FCanvas;
};

class KELBOX_API TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* GetCanvas() { return FCanvas.get(); }
  String ClassName() const override { return u"TCustomControl"; }

 protected:
  // Draws the control on Canvas; during WM_PAINT the canvas is clipped to
  // the part that needs painting.
  virtual void Paint() {}
  void WMPaint(TWMPaint& Message) override;
  void Dispatch(TMessage& Message) override;
  // Paints with Canvas on DC.
  void PaintWindow(HDC DC);

  std::unique_ptr<TControlCanvas> FCanvas;
};

class KELBOX_API TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() { return FCanvas.get(); }
  String ClassName() const override { return u"TGraphicControl"; }

 protected:
  virtual void Paint() {}
  void Dispatch(TMessage& Message) override;

  std::unique_ptr<TControlCanvas> FCanvas;
};

}  // namespace kelbox
