// The grid window gaining and losing the keyboard focus, and which keys it
// asks the dialog navigation to leave to it.
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

Boolean IsEditorWindow(TWinControl* Editor, HWND Wnd) {
  return Wnd != nullptr && Editor != nullptr && Editor->HandleAllocated() && Editor->GetHandle() == Wnd;
}

// Every grid among the controls of Container, at any depth.
template <typename F>
void ForEachChildGrid(TWinControl* Container, F&& Do) {
  for (Integer i = 0; i < Container->GetControlCount(); ++i) {
    TControl* c = Container->GetControls(i);
    if (auto* g = dynamic_cast<TCustomKelGrid*>(c)) Do(*g);
    if (auto* w = dynamic_cast<TWinControl*>(c)) ForEachChildGrid(w, Do);
  }
}

// A grid inside another closes its editor and repaints its focus cell when
// the focus goes to the other grid.
void ReleaseFocusLook(TCustomKelGrid& g) {
  if (g.GetEditorMode()) g.HideEditor();
  g.RefreshCell(g.GetCurrentRow(), g.GetCurrentCol());
}

}  // namespace

void TCustomKelGrid::WMGetDlgCode(TWMGetDlgCode& Message) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Tab on the last cell goes on to the next control of the form.
  if (!(GetKeyState(VK_TAB) < 0 && IsLastTabCell(FView.Row(), FView.Col()))) code |= DLGC_WANTTAB;
  Message.SetResult(code);
}

void TCustomKelGrid::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::WMSetFocus(Message);
  if (FPhase.Destroying() || HasState(csDestroying)) return;
  TWinControl* active = FEditors.KindEditor();
  if (FEditors.EditorMode() && !IsEditorWindow(active, Message.FocusedWnd())) ShowEditor();
  if (FView.MultiSelBegin().Row != -1) {
    Invalidate();
  } else if (!ErrorRowCol(FView.Row(), FView.Col()) && !FEditors.EditorMode() && GetKeyState(VK_LBUTTON) >= 0 &&
             GetKeyState(VK_MBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) {
    RefreshCell(FView.Row(), FView.Col());
  }
  if (auto* parent = dynamic_cast<TCustomKelGrid*>(GetParent())) ReleaseFocusLook(*parent);
  ForEachChildGrid(this, ReleaseFocusLook);
}

void TCustomKelGrid::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::WMKillFocus(Message);
  if (FPhase.Destroying() || HasState(csDestroying)) return;
  // The grid's own list and calendar go with the focus.
  if (FEditors.ListVisible()) CloseUp(false);
  if (FEditors.PopupCalendarVisible()) ClosePopupCalendar(false);
  FKilledFocus = true;
  struct TEnd {
    Boolean& F;
    ~TEnd() { F = false; }
  } end{FKilledFocus};
  if (TCustomForm* form = GetParentForm()) {
    TWinControl* activeControl = form->GetActiveControl();
    for (TWinControl* p = activeControl ? activeControl->GetParent() : nullptr; p != nullptr; p = p->GetParent())
      if (p == this) {
        RestoreFocus();
        break;
      }
  }
  TWinControl* active = FEditors.KindEditor();
  if (FEditors.EditorMode() && !IsEditorWindow(active, Message.FocusedWnd())) HideEditor();
  if (FView.MultiSelBegin().Row != -1) Invalidate();
  else if (!ErrorRowCol(FView.Row(), FView.Col()) && !FChangingCell) RefreshCell(FView.Row(), FView.Col());
}

}  // namespace kelbox
