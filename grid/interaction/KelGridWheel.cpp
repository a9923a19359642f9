// The mouse wheel: one line per notch, sideways over the horizontal scroll
// bar, or the open drop-down list instead of the sheet.
#include "grid/cellmodel/Bits.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/ScrollBars.h"
#include "platform/windows/Window.h"

namespace kelbox {

// R comes out in screen coordinates, as GetWindowRect gives them. Kind 0 is the horizontal bar, 1
// the vertical bar and 3 the corner where the two meet. A null window, another kind or a bar the
// window style lacks leaves R empty.
void TCustomKelGrid::GetScrollBarRect(HWND Wnd, Integer Kind, TRect& R) {
  R = TRect{};
  if (Wnd == nullptr) return;
  const LONG style = GetWindowLong(Wnd, GWL_STYLE), ex = GetWindowLong(Wnd, GWL_EXSTYLE);
  const Boolean h = (style & WS_HSCROLL) != 0, v = (style & WS_VSCROLL) != 0;
  if ((Kind == 0 && !h) || (Kind == 1 && !v) || (Kind == 3 && !(h && v)) || (Kind != 0 && Kind != 1 && Kind != 3))
    return;
  TRect w;
  GetWindowRect(Wnd, &w);
  // The bars lie inside the window's edge, so the edge comes off every side before they are
  // measured.
  if (ex & (WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE)) {
    w.Left += GetSystemMetrics(SM_CXEDGE);
    w.Right -= GetSystemMetrics(SM_CXEDGE);
    w.Top += GetSystemMetrics(SM_CYEDGE);
    w.Bottom -= GetSystemMetrics(SM_CYEDGE);
  }
  const Boolean left = (ex & WS_EX_LEFTSCROLLBAR) != 0;
  const Integer vw = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
  if (Kind == 0) {
    R = TRect{w.Left, w.Bottom - hh, w.Right, w.Bottom};
    // The horizontal bar stops short of the corner: in a window from 0 to 200 with a vertical bar
    // 17 wide it spans 0 to 183, or 17 to 200 when that bar is on the left.
    if (v) {
      if (left) R.Left += vw;
      else R.Right -= vw;
    }
  } else if (Kind == 1) {
    R = left ? TRect{w.Left, w.Top, w.Left + vw, w.Bottom} : TRect{w.Right - vw, w.Top, w.Right, w.Bottom};
    if (h) R.Bottom -= hh;
  } else {
    R = left ? TRect{w.Left, w.Bottom - hh, w.Left + vw, w.Bottom}
             : TRect{w.Right - vw, w.Bottom - hh, w.Right, w.Bottom};
  }
}

// Handled is the inherited handler's answer. An open list scrolls whatever it says and hands it
// back unchanged; the sheet scrolls only when it is false, and the result is then true.
Boolean TCustomKelGrid::WheelNotch(Boolean Down, Boolean Handled, const TPoint& MousePos) {
  if (FEditors.ListVisible()) {
    if (HWND list = ActiveListWindow(); list != nullptr && IsWindowVisible(list))
      SendMessage(list, WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    return Handled;
  }
  // So does the text editor's open list, which a scroll of the sheet
  // would close.
  if (TInplaceEditorList* editor = FEditors.Edit();
      editor != nullptr && editor->GetListVisible() && editor->GetActiveList() != nullptr &&
      editor->GetActiveList()->HandleAllocated() && IsWindowVisible(editor->GetActiveList()->GetHandle())) {
    SendMessage(editor->GetActiveList()->GetHandle(), WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
    return Handled;
  }
  // Turning up with an editor open leaves the sheet where it is.
  if (Handled || FCounters.Painting() || (!Down && FEditors.EditorMode()) || !HandleAllocated()) return Handled;
  TRect bar;
  GetScrollBarRect(GetHandle(), 0, bar);
  // Emptiness is tested first, because an empty rectangle, once inflated, could still take in
  // points near the screen's origin.
  if (!bar.IsEmpty() && PtInInflatedRect(bar, MousePos))
    SendMessage(GetHandle(), WM_HSCROLL, Down ? SB_LINERIGHT : SB_LINELEFT, 0);
  else SendMessage(GetHandle(), WM_VSCROLL, Down ? SB_LINEDOWN : SB_LINEUP, 0);
  return true;
}

// The inherited handler runs first, while the arguments are evaluated.
bool TCustomKelGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return WheelNotch(true, TCustomControl::DoMouseWheelDown(Shift, MousePos), MousePos);
}

bool TCustomKelGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return WheelNotch(false, TCustomControl::DoMouseWheelUp(Shift, MousePos), MousePos);
}

}  // namespace kelbox
