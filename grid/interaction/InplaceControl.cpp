/*
 * Gives the grid's cell editors their shared behaviour. A message enters through WndProc, which
 * first makes the grid the form's focused control when the editor gains the focus, then may turn a
 * press into a double click, and only then hands the message to the edit control. Wheel turns go
 * to the grid, and whether the text may change depends on the edited cell. The template members
 * work on FGrid, FRow and FCol and cope with a null grid.
 */
#include "grid/interaction/InplaceControl.h"

#include "grid/core/KelGridCells.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

void PreviewInplaceMessage(TWinControl* Editor, TCustomKelGrid* Grid, TMessage& Message) {
  if (Message.Msg != WM_SETFOCUS) return;
  TCustomForm* form = Editor->GetParentForm();
  if (form && Grid) form->SetFocusedControl(Grid);
}

Boolean InplaceCellEditable(TCustomKelGrid* Grid, Integer Row, Integer Col, Integer MaxLength) {
  if (MaxLength < 0) return false;
  // Only a cell that exists and is read-only refuses here; without a grid, outside its rows and
  // columns, or when PeekCellAt finds no cell, the answer stays true.
  if (Grid && !Grid->ErrorRowCol(Row, Col)) {
    if (TCellInfo* cell = PeekCellAt(*Grid, Row, Col); cell && Grid->CellReadOnly(cell)) return false;
  }
  return true;
}

Boolean InplaceEditorAt(TWinControl* Editor, TCustomKelGrid* Grid, const TRect& R) {
  if (!Editor || !Editor->HandleAllocated() || !Grid || !Grid->HandleAllocated()) return false;
  TRect w;
  GetWindowRect(Editor->GetHandle(), &w);
  TPoint pts[2] = {{w.Left, w.Top}, {w.Right, w.Bottom}};
  // From screen to grid client coordinates: with the grid's client origin at 100, 50 on the
  // screen, a window from 120, 80 to 200, 100 becomes 20, 30 to 100, 50.
  MapWindowPoints(nullptr, Grid->GetHandle(), pts, 2);
  return TRect{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y} == R;
}

template <class TBase>
Boolean TInplaceControl<TBase>::Visible() {
  return this->HandleAllocated() && IsWindowVisible(this->GetHandle());
}

template <class TBase>
void TInplaceControl<TBase>::SetFocus() {
  if (this->CanFocus() && this->HandleAllocated() && IsWindowEnabled(this->GetHandle()) &&
      IsWindowVisible(this->GetHandle()))
    ::kelbox::SetFocus(this->GetHandle());
}

template <class TBase>
Boolean TInplaceControl<TBase>::EditCanModify() {
  return InplaceCellEditable(FGrid, FRow, FCol, this->FMaxLength);
}

template <class TBase>
void TInplaceControl<TBase>::WndProc(TMessage& Message) {
  PreviewInplaceMessage(this, FGrid, Message);
  // The grid's press opened the editor under the pointer, so the second
  // press of the user's double click lands here as a plain press.
  if (Message.Msg == WM_LBUTTONDOWN && FClickTime != 0) {
    // The subtraction is unsigned, so the tick count may wrap between the presses. With a limit of
    // 500 ms, a stamp of 1000 and a press at 1300 give 300, a double click.
    if (GetMessageTime() - FClickTime < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
    // The first press uses up the stamp, in time or not, so a third press stays plain.
    FClickTime = 0;
  }
  TBase::WndProc(Message);
}

template <class TBase>
void TInplaceControl<TBase>::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A click inside the editor makes the arrows move the caret again.
  if (FGrid) FGrid->FEditors.ClearDirectInput();
  TBase::MouseDown(Button, Shift, X, Y);
}

template <class TBase>
bool TInplaceControl<TBase>::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

template <class TBase>
bool TInplaceControl<TBase>::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return FGrid ? FGrid->DoMouseWheelDown(Shift, MousePos) : false;
}

template <class TBase>
bool TInplaceControl<TBase>::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return FGrid ? FGrid->DoMouseWheelUp(Shift, MousePos) : false;
}

template <class TBase>
void TInplaceControl<TBase>::WMMouseWheel(TWMMouseWheel& Message) {
  if (this->TakeMouseWheel(Message)) return;
  if (FGrid) FGrid->DefaultHandler(Message.Message());
  else this->DefaultHandler(Message.Message());
}

template <class TBase>
void TInplaceControl<TBase>::WMGetDlgCode(TWMGetDlgCode& Message) {
  TBase::WMGetDlgCode(Message);
  // Tab on the grid's last tab cell goes on to the next control of the form.
  const LRESULT code = Message.Result() & ~LRESULT{DLGC_WANTTAB};
  // A negative key state means Tab is down at this moment.
  const bool leaves = GetKeyState(VK_TAB) < 0 && FGrid != nullptr &&
                      FGrid->IsLastTabCell(FGrid->GetCurrentRow(), FGrid->GetCurrentCol());
  Message.SetResult(leaves ? code : code | DLGC_WANTTAB);
}

// The bodies are compiled only here; another base control needs its line here and in the header.
template class TInplaceControl<TCustomMaskEdit>;
template class TInplaceControl<TCustomMemo>;

}  // namespace kelbox
