// What every in-place editor of the grid does the same way, whatever edit
// control it is built on (the masked line editor, the memo): it knows its
// grid and the cell it edits, answers the mouse wheel and the dialog-code
// query for the grid, and is shown and hidden only by its grid. Each editor derives from
// TInplaceControl<its control> and keeps only what differs.
#pragma once

#include "grid/core/KelGrid.h"
#include "platform/controls/StdEdits.h"

namespace kelbox {

// What every in-place editor does first with a message: the grid stays its
// form's focused control.
void PreviewInplaceMessage(TWinControl* Editor, TCustomKelGrid* Grid, TMessage& Message);
// Whether an in-place editor over the cell may change its text: not with a
// negative length limit, not over a read-only cell.
Boolean InplaceCellEditable(TCustomKelGrid* Grid, Integer Row, Integer Col, Integer MaxLength);
// Whether an in-place editor's window covers exactly R (grid client
// coordinates), so that following its cell needs no move.
Boolean InplaceEditorAt(TWinControl* Editor, TCustomKelGrid* Grid, const TRect& R);

// Instantiated for TCustomMaskEdit and TCustomMemo (InplaceControl.cpp).
template <class TBase>
class KELBOX_API TInplaceControl : public TBase {
 public:
  explicit TInplaceControl(TComponent* AOwner) : TBase(AOwner) {}
  void SetGrid(TCustomKelGrid* Grid) { FGrid = Grid; }
  TCustomKelGrid* GetGrid() const { return FGrid; }
  // The edited cell; -1 and -1 while detached.
  Integer GetEditRow() const { return FRow; }
  Integer GetEditCol() const { return FCol; }
  Boolean GetDirectInput() const { return FDirectInput; }

  // Whether the editor's window is up.
  Boolean Visible();
  // Takes the focus only while the window can have it.
  void SetFocus() override;
  // The text can be changed: the cell is not read-only and MaxLength is
  // not negative.
  Boolean EditCanModify();
  // The time of the grid press that may have opened the editor: a press on
  // the editor soon after it is the second half of a double click.
  void StampClick(DWORD Time) { FClickTime = Time; }

 protected:
  friend class TCustomKelGrid;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The wheel is the grid's: a turn, or a notch, goes to the grid's own
  // handling (false without a grid).
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // What the grid leaves of a turn goes on where the grid sends it, not
  // back to the grid (the editor's parent) for a second time.
  void WMMouseWheel(TWMMouseWheel& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  // Only the editor's own move and hide show and hide it.
  void CMShowingChanged(TMessage&) override {}

  // The grid the editor belongs to (nullptr until set), the cell it edits
  // (-1 when none), and whether the cell takes typing straight into the
  // editor.
  TCustomKelGrid* FGrid = nullptr;
  Integer FRow = -1, FCol = -1;
  Boolean FDirectInput = true;
  // 0 when no grid press is waiting for its second half.
  DWORD FClickTime = 0;
};

extern template class TInplaceControl<TCustomMaskEdit>;
extern template class TInplaceControl<TCustomMemo>;

}  // namespace kelbox
