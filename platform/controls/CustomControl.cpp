// Self-painting controls and the control canvas.
#include "platform/controls/CustomControl.h"

#include "platform/windows/Paint.h"

namespace kelbox {

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* AControl) {
  if (FControl == AControl) return;
  FreeHandle();
  FControl = AControl;
}

void TControlCanvas::CreateHandle() {
  if (!FControl) return;
  HDC dc = nullptr;
  HWND wnd = nullptr;
  if (auto* wc = dynamic_cast<TWinControl*>(FControl)) {
    wnd = wc->GetHandle();
    dc = GetDC(wnd);
  } else if (TWinControl* parent = FControl->GetParent()) {
    wnd = parent->GetHandle();
    dc = GetDC(wnd);
    if (dc) {
      OffsetViewportOrgEx(dc, FControl->GetLeft(), FControl->GetTop(), nullptr);
      IntersectClipRect(dc, 0, 0, FControl->GetWidth(), FControl->GetHeight());
    }
  }
  if (!dc) return;
  FDC = dc;
  FDCWindow = wnd;
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  if (!FDC) return;
  HDC dc = FDC;
  HWND wnd = FDCWindow;
  FDC = nullptr;
  FDCWindow = nullptr;
  if (HandleAllocated()) SetHandle(nullptr);
  ReleaseDC(wnd, dc);
}

void TControlCanvas::Changed() {
  TCanvas::Changed();
  // Drawing outside painting is shown at the next turn of the loop, once
  // for all the changes made until then, and only the part drawn, so that
  // a cell drawn alone costs a cell.
  if (FDC && FDCWindow && FHold == 0) PresentDrawingLater(FDCWindow);
}

void TControlCanvas::ReleasePresenting() {
  if (FHold > 0) --FHold;
  // A DC given back while held was shown by ReleaseDC.
  if (FHold == 0 && FDC && FDCWindow) PresentDrawing(FDCWindow, FDC);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() {
  FCanvas->FreeHandle();
  DestroyHandle();
}

void TCustomControl::PaintWindow(HDC DC) {
  FCanvas->FreeHandle();
  FCanvas->Lock();
  FCanvas->SetHandle(DC);
  try {
    Paint();
  } catch (...) {
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

void TCustomControl::WMPaint(TWMPaint& Message) {
  if (!FHandle) return;
  if (Message.DC()) {
    PaintWindow(Message.DC());
    PaintControls(Message.DC());
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  if (dc) {
    PaintWindow(dc);
    PaintControls(dc);
  }
  EndPaint(FHandle, &ps);
}

void TCustomControl::Dispatch(TMessage& Message) {
  // The window's DCs die with it.
  if (Message.Msg == WM_DESTROY) FCanvas->FreeHandle();
  TWinControl::Dispatch(Message);
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PAINT && Message.WParam) {
    FCanvas->FreeHandle();
    FCanvas->Lock();
    FCanvas->SetHandle(reinterpret_cast<HDC>(Message.WParam));
    Paint();
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    return;
  }
  TControl::Dispatch(Message);
}

}  // namespace kelbox
