// The grid's window: how it is described and made, where its messages go,
// and the grid's private messages.
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/InnerPanel.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"

namespace kelbox {

namespace {

// The grid's own windows on it: the header strips, the fill-options button,
// the in-place editors and the rich-text renderers. Each is made knowingly
// and never floats as a user control.
bool GridsOwnControl(TCustomKelGrid& Grid, TControl* Control) {
  if (dynamic_cast<TInnerPanel*>(Control) || Control == Grid.GetCustomCopyButton()) return true;
  if (dynamic_cast<TInplaceEditor*>(Control) || dynamic_cast<TInplaceMemo*>(Control) ||
      dynamic_cast<TInplaceRichEdit*>(Control))
    return true;
  auto* rich = dynamic_cast<TBaseRichEdit*>(Control);
  return rich && rich->GetSelfCreate();
}

}  // namespace

// ---- the window

void TCustomKelGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  Params.Style &= ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL);
  Params.WindowClassStyle = CS_DBLCLKS;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) {
    // Controls here are always of the new, three-dimensional style: a sunken
    // client edge rather than a flat border.
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TCustomKelGrid::CreateWnd() { TCustomControl::CreateWnd(); }

void TCustomKelGrid::CreateHandle() {
  // A grid in a Qt host widget has a parent too: a window made again for it
  // (a new frame or new bars) shows there as the one before did.
  if (FParent != nullptr || GetParentWindow() != nullptr || FHostParent != nullptr) {
    TCustomControl::CreateHandle();
    return;
  }
  // A grid on its own is no top-level window: its window is made hidden and
  // shown once a parent takes it.
  const bool visible = FVisible;
  FVisible = false;
  try {
    TCustomControl::CreateHandle();
  } catch (...) {
    FVisible = visible;
    throw;
  }
  FVisible = visible;
}

void TCustomKelGrid::EnsureWindow() {
  if (!HandleAllocated() && !HasState(csDestroying) && !FPhase.Destroying()) HandleNeeded();
}

void TCustomKelGrid::SetParent(TWinControl* AParent) {
  TCustomControl::SetParent(AParent);
  if (HasState(csDestroying) || FPhase.Destroying()) return;
  // Taking the grid off a parent (or onto one without a window yet) took
  // its window away; the grid keeps one all its life.
  EnsureWindow();
  // A window made hidden for a grid on its own shows under its parent.
  if (FParent != nullptr) UpdateShowing();
}

void TCustomKelGrid::Invalidate() {
  FCounters.CountInvalidate();
  TCustomControl::Invalidate();
}

void TCustomKelGrid::SetBorderStyle(TBorderStyle Value) {
  if (!StoredValueOk(Value) || FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The frame comes from the window parameters.
  RecreateWnd();
}

// ---- messages

// WndProc: KelGridWndProc.cpp.

void TCustomKelGrid::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_RELEASEMOUSE: WMReleaseMouse(Message); return;
    case WM_SHOWEDITOR: WMShowEditor(Message); return;
    default: TCustomControl::Dispatch(Message); return;
  }
}

void TCustomKelGrid::WMReleaseMouse(TMessage&) {}

void TCustomKelGrid::WMShowEditor(TMessage& Message) {
  InternalShowEditor();
  // WParam 1: opened for a record the keyboard just began, which the
  // arrows leave as they leave a typed-in cell.
  if (Message.WParam == 1 && FEditors.EditorMode()) FEditors.MarkDirectInput();
}

void TCustomKelGrid::CMShowingChanged(TMessage& Message) {
  TCustomControl::CMShowingChanged(Message);
  if (FPhase.Destroying()) return;
  FPhase.Created();
  BackGroundChange(this);
  if (GetShowing()) UpdateScrollRange();
}

void TCustomKelGrid::CMDesignHitTest(TMessage& Message) { TCustomControl::CMDesignHitTest(Message); }
void TCustomKelGrid::CMCancelMode(TMessage& Message) {
  // The grid's calendar goes unless a month is being picked in it, its list
  // unless the list caused the cancel, and the open editor hears of it.
  if (FEditors.PopupCalendarVisible() && !FEditors.SelMonth()) ClosePopupCalendar(false);
  FEditors.EndMonthPick();
  if (FEditors.ListVisible() && reinterpret_cast<const TControl*>(Message.LParam) != FEditors.ActiveList())
    CloseUp(false);
  if (FEditors.EditorMode()) {
    if (TWinControl* control = FEditors.KindEditor()) control->Perform(Message);
  }
  TCustomControl::CMCancelMode(Message);
  if (!FPhase.Destroying() && !HasState(csDestroying)) CancelMode();
}
void TCustomKelGrid::WMSysCommand(TMessage& Message) { TCustomControl::WMSysCommand(Message); }
void TCustomKelGrid::WMNCLButtonDown(TWMMouse& Message) { TCustomControl::WMNCLButtonDown(Message); }
void TCustomKelGrid::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  if (FPhase.Destroying() || HasState(csDestroying)) return;
  auto* control = reinterpret_cast<TControl*>(Message.WParam);
  if (Message.LParam == 0) {
    // A control taken off the grid (or being destroyed) is no longer
    // placed, and the keys it had come back to the grid.
    auto* windowed = dynamic_cast<TWinControl*>(control);
    const bool placed = FindUserControl(control) >= 0 || FindKelChart(control) >= 0 || FindOleObject(control) >= 0;
    if (placed && windowed && windowed->Focused() && HandleAllocated() && CanFocusGrid(this) && CanFocus()) SetFocus();
    ForgetPlacedControl(control);
    return;
  }
  // A windowed control the application puts on the grid floats over the
  // cells; the grid's own controls and a sheet being designed are left be.
  if (FPhase.Designing()) return;
  auto* windowed = dynamic_cast<TWinControl*>(control);
  if (windowed && !FPhase.Inserting() && !GridsOwnControl(*this, control)) AddControl(windowed);
  ControlChange();
}
// Focus, keys, characters, the left button and the drag timer: grid/interaction.
// Scrolling, sizing, painting, cancel mode, colour, font, look and hints:
// KelGridScrollInto.cpp, KelGridInvalidate.cpp, KelGridWndProc.cpp.

}  // namespace kelbox
