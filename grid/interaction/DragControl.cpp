/*
 * Builds, places and hides the arrow marker of a header strip. The strip's methods at the end
 * create the marker on first use and hand it a point in strip coordinates. ShowAt turns that point
 * into screen or parent coordinates, depending on the window kind the constructor chose, and a
 * mouse release on the marker is sent back to the strip as a message.
 */
#include "grid/interaction/DragControl.h"

#include <QGuiApplication>
#include <QWidget>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/graphics/Canvas.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

constexpr TColor MarkerBackground = static_cast<TColor>(0xFFFFFF);

}  // namespace

TDragControl::TDragControl(TInnerPanel* Owner, const String& ResName)
    : TCustomControl(Owner), FOwnerPanel(Owner), FBackBmp(std::make_unique<TBitmap>()) {
  // Settled first, because the parent chosen below, the window creation and the coordinates in
  // ShowAt all depend on it.
  FPopup = QGuiApplication::platformName() == QLatin1String("xcb");
  FBackBmp->LoadFromResourceName(ResName);
  SetVisible(false);
  if (!FPopup) {
    if (TWinControl* grid = Owner->GetParent()) SetParent(grid);
  }
  SetBounds(0, -100, FBackBmp->GetWidth(), FBackBmp->GetHeight());
}

TDragControl::~TDragControl() = default;

void TDragControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FPopup) {
    Params.Style = WS_POPUP | WS_CLIPCHILDREN;
    Params.WndParent = nullptr;
  }
}

void TDragControl::CreateWnd() {
  TCustomControl::CreateWnd();
  if (FPopup) {
    if (QWidget* w = GetWindowWidget(FHandle)) {
      QWidget* top = w->window();
      top->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
      top->setAttribute(Qt::WA_ShowWithoutActivating);
    }
  }
  // Only the arrow: the white background is left out of the shape.
  if (HRGN rgn = BitmapToRegion(FBackBmp.get(), MarkerBackground)) SetWindowRgn(FHandle, rgn, true);
}

void TDragControl::Paint() { GetCanvas()->Draw(0, 0, FBackBmp.get()); }

void TDragControl::ShowAt(const TPoint& P) {
  TPoint q = FOwnerPanel->ClientToScreen(P);
  // A child is placed in its parent's client coordinates: screen point (340, 200) with the
  // parent's client origin at (290, 180) gives (50, 20).
  if (!FPopup && GetParent() != nullptr) q = GetParent()->ScreenToClient(q);
  const HWND h = GetHandle();
  if (!IsWindowVisible(h)) {
    SetWindowPos(h, HWND_TOP(), q.X, q.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
  }
  SetWindowPos(h, HWND_TOP(), q.X, q.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TDragControl::HideMarker() {
  // Without a window there is nothing to hide, so no handle is asked for.
  if (!HandleAllocated()) return;
  SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// The marker may lie under the pointer when the button is let go.
void TDragControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FOwnerPanel->HandleAllocated()) return;
  const TPoint p = FOwnerPanel->ScreenToClient(ClientToScreen(TPoint{X, Y}));
  const UINT msg = Button == mbRight ? WM_RBUTTONUP : Button == mbMiddle ? WM_MBUTTONUP : WM_LBUTTONUP;
  // Each coordinate keeps its low 16 bits, so -5 travels as 0xFFFB and is -5 again when read as
  // signed.
  SendMessage(FOwnerPanel->GetHandle(), msg, 0, MAKELPARAM(static_cast<WORD>(p.X), static_cast<WORD>(p.Y)));
}

// ---- the strip's side

void TInnerPanel::CheckDragControl() {
  if (FDrag == nullptr) FDrag = new TDragControl(this, FType == 1 ? u"ArrowRight" : u"ArrowDown");
}

void TInnerPanel::DrawMoveLine() {
  CheckDragControl();
  // With FCurrPoint at (120, 8), type 0 puts the marker at (120, 0) and other types at (0, 8).
  FDrag->ShowAt(FType == 0 ? TPoint{FCurrPoint.X, 0} : TPoint{0, FCurrPoint.Y});
}

void TInnerPanel::HideMoveLine() {
  if (FDrag != nullptr) FDrag->HideMarker();
}

}  // namespace kelbox
