// TInplaceEditor: the one-line text editor the grid shows over the cell
// being edited, a masked edit that hands the grid every key it does not
// keep, filters typed and pasted characters by the cell's value type, and
// repaints the cell under it as it moves. The grid makes its descendants
// only: TInplaceEditorList, the drop-down editor with its pick list,
// calendar and lookup list, and TInplaceSpinEditor for spin cells.
#pragma once

#include "grid/core/KelGrid.h"
#include "grid/interaction/CellEditorKeys.h"
#include "grid/interaction/InplaceControl.h"
#include "platform/controls/StdEdits.h"

namespace kelbox {

class KELBOX_API TInplaceEditor : public TInplaceControl<TCustomMaskEdit>, protected TCellEditorKeys {
 public:
  explicit TInplaceEditor(TComponent* AOwner);
  Boolean GetWordWrap() const { return FWordWrap; }
  TAlignment GetAlignment() const { return FAlignment; }
  Integer GetLeftMargin() const { return FLeftMargin; }
  Integer GetRightMargin() const { return FRightMargin; }

  // Caret to the end, nothing selected.
  void Deselect();
  // Hides the window (the cell under it is repainted) and gives the grid
  // the focus back when the editor had it.
  void Hide();
  Boolean PosEqual(const TRect& R);
  void Move(const TRect& Loc) { InternalMove(Loc, true); }
  void UpdateLoc(const TRect& Loc) { InternalMove(Loc, false); }
  // Moves the window to R (grid client coordinates) when it is elsewhere.
  void UpdatePos(const TRect& R);
  void SetAlignment(TAlignment Value);
  void SetWordWrap(Boolean Value);
  void Invalidate() override;
  // Loads the text of the edited cell through the grid.
  virtual void UpdateContents();
  // The formatting rectangle follows the window and the margins.
  virtual void BoundsChanged();

  String ClassName() const override { return u"TInplaceEditor"; }

 protected:
  friend class TCustomKelGrid;
  void CreateParams(TCreateParams& Params) override;
  // The alignment style follows the grid's reading order, so the window is
  // made again when that changes.
  void CMBiDiModeChanged(TMessage& Message) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DblClick() override;
  void WMPaste(TMessage& Message) override;
  void WMCut(TMessage& Message) override;
  void WMClear(TMessage& Message) override;

  TCustomKelGrid* CellGrid() const override { return FGrid; }
  void CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) override;
  Boolean CellCanModify() override { return EditCanModify(); }
  void CellDeselect() override { Deselect(); }
  // With kgoAlwaysShowEditor, or when typing opened the editor, they are
  // the grid's, unless the cell wraps a text that holds a line break; else
  // Up puts the caret at the start and Down at the end.
  void CellVerticalKey(Word& Key, TShiftState Shift, bool Always, bool Direct) override;

  // False only inside Hide and InternalMove: Invalidate then leaves the
  // cell under the editor alone.
  Boolean FDrawCell = true;
  Integer FLeftMargin = 0, FRightMargin = 0;
  Boolean FWordWrap = false;
  TAlignment FAlignment = taLeftJustify;

 private:
  void InternalMove(const TRect& Loc, Boolean Redraw);
  // The value type typed and pasted characters are checked against: the
  // bound field's type, else the cell's.
  TValueType EditValueType();
  Integer CaretIndex();
};

class TPopupEditListbox;
class TPopupMonthCalendar;

// The drop-down editor: the text editor with a button at its right edge
// and a list that drops down under it: the pick list of a combo cell with
// items, the calendar of a date cell. Button cells and combo cells without
// items show an ellipsis button that fires the grid's OnButtonClick.
// Alt+Down (or Alt+Up) and a press on the button drop the list down;
// Enter takes the selected value, Esc and the loss of the focus close it
// without change; Up and Down step a combo cell through its items.
class KELBOX_API TInplaceEditorList : public TInplaceEditor {
 public:
  explicit TInplaceEditorList(TComponent* AOwner);
  TEditStyle GetEditStyle() const { return FEditStyle; }
  Boolean GetListVisible() const { return FListVisible; }
  Boolean GetPressed() const { return FPressed; }
  // The list that drops down for the cell (pick list, calendar or none).
  TWinControl* GetActiveList() const { return FActiveList; }
  TPopupEditListbox* GetPickList();
  TPopupMonthCalendar* GetMonthCalendar() const { return FMonthCalendar; }
  Integer GetDropDownRows() const { return FDropDownRows; }
  // The button, in the editor's client coordinates.
  virtual TRect ButtonRect();
  Boolean OverButton(const TPoint& P) { return InsideButton(ButtonRect(), P); }
  // The grid is laid out right to left: the button stands on the left.
  Boolean RightToLeft() const;
  virtual void DropDown();
  // Hides the list; with Accept its value (the selected item, the date)
  // is committed when it differs from the text.
  virtual void CloseUp(Boolean Accept);
  void UpdateContents() override;
  void BoundsChanged() override;
  String ClassName() const override { return u"TInplaceEditorList"; }

 protected:
  friend class TCustomKelGrid;
  void WndProc(TMessage& Message) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  // A double click on the button is no double click on the text.
  void WMLButtonDblClk(TWMMouse& Message) override;
  void WMPaint(TWMPaint& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  // A cancel of the mouse stops tracking the button; a cancel caused by
  // another control than the editor and its list closes the list.
  void WMCancelMode(TWMCancelMode& Message) override;
  void CMCancelMode(TMessage& Message) override;
  // Draws the button over the window's client image.
  virtual void PaintButtonArea();
  virtual void DoEditButtonClick();
  // Alt+arrows drop the list down or close it; Enter and Esc close an
  // open list. Clears the key it used.
  virtual void DoDropDownKeys(Word& Key, TShiftState Shift);
  // Puts a chosen value into the editor and the cell: OnSetText, the live
  // commit, OnUpdateData.
  void CommitValue(const String& Value);
  void TrackButton(Integer X, Integer Y);
  void StopTracking();
  static Boolean InsideButton(const TRect& R, const TPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
  }
  // The text part of the window leaves the button's room free.
  void FitEditWidget(Integer ButtonRoom);
  // A cell bound to a lookup field whose key can be written picks from the
  // lookup dataset: the list holds its result field's texts. False when
  // the cell edits no such field.
  Boolean LoadLookupList();
  // A text picked from the lookup list: the lookup field takes it (which
  // writes its key) and the cell shows it.
  void UpdateDataList(const String& Value);

  Integer FButtonWidth = 17;
  TPopupEditListbox* FPickList = nullptr;
  TPopupMonthCalendar* FMonthCalendar = nullptr;
  TWinControl* FActiveList = nullptr;
  TEditStyle FEditStyle = esSimple;
  Integer FDropDownRows = 7;
  Boolean FListVisible = false, FTracking = false, FPressed = false;
  Boolean FPickListLoaded = false;
  // The last double click landed on the text, not on the button.
  Boolean FNextToItem = true;
  Boolean FUseDataList = false;
  // A Ctrl+Enter that clicked the button: its character is dropped.
  Boolean FSkipChar = false;
  String FOldText;
};

class TTimer;

// The spin editor of spin-edit cells: the drop-down editor with an up/down
// button pair in place of the drop-down button. The buttons, the Up and
// Down keys and the wheel add or take away the cell's increment; a held
// button repeats after 400 ms, then every 100 ms, until it is released.
class KELBOX_API TInplaceSpinEditor : public TInplaceEditorList {
 public:
  explicit TInplaceSpinEditor(TComponent* AOwner);
  ~TInplaceSpinEditor() override;
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double Value) { FIncrement = Value; }
  // The text as a number of the cell's value type, and back.
  double GetValue();
  void SetValue(double Value);
  void ButtonUp();
  void ButtonDown();
  TTimer* GetTimer() const { return FTimer; }
  Boolean GetSpinPressed() const { return FSpinPressed; }
  Boolean GetPressUpBtn() const { return FPressUpBtn; }
  TRect ButtonRect() override;
  void UpdateContents() override;
  void BoundsChanged() override;
  String ClassName() const override { return u"TInplaceSpinEditor"; }

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void WMCancelMode(TWMCancelMode& Message) override;
  void PaintButtonArea() override;
  void DoEditButtonClick() override {}
  void Timer(TObject* Sender);

 private:
  void Step(Boolean Up);
  // The cell may be stepped: a cell of the grid that is not read-only.
  Boolean CanStep();
  void StopSpin();
  TValueType ValueType();

  Boolean FSpinTracking = false, FSpinPressed = false, FPressUpBtn = false;
  // Owned by the editor as a component.
  TTimer* FTimer = nullptr;
  double FIncrement = 1.0;
};

}  // namespace kelbox
