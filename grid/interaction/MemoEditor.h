// TInplaceMemo: the multi-line editor of memo cells, a twin of the text
// editor (it hands the grid the keys it does not keep, the wheel and
// double clicks) that keeps the keys a multi-line text needs: the arrows
// up and down, Page Up and Page Down stay in it, and Ctrl+Enter breaks the
// line (a plain Enter is the grid's). It has no value-type filter. Its
// keys, characters and clipboard commands are handled as the rich-text
// editor's are (TMultiLineCellEditor).
#pragma once

#include <memory>

#include "grid/core/KelGrid.h"
#include "grid/interaction/InplaceControl.h"
#include "grid/interaction/MultiLineCellEditor.h"
#include "platform/controls/StdEdits.h"

namespace kelbox {

class KELBOX_API TInplaceMemo : public TInplaceControl<TCustomMemo>, protected TMultiLineCellEditor {
 public:
  explicit TInplaceMemo(TComponent* AOwner);
  // Loads the cell's edit text.
  void UpdateContents();
  // Shows the window at Loc (grid client coordinates) and gives it the
  // focus when the grid had it.
  void Move(const TRect& Loc);
  // Hides the window; the focus goes back to the grid when it was here.
  void Hide();
  // The grid's memo editor, made on first use (owned by the grid), opened
  // over (Row, Col): loaded when it comes from another cell, coloured and
  // placed over the cell.
  static TInplaceMemo* Of(TCustomKelGrid& Grid);
  void Open(Integer Row, Integer Col);
  // Detaches from its cell and hides.
  void Close();
  // Caret to the end, nothing selected.
  void Deselect();
  // The text's alignment in the window.
  void SetAlignment(TAlignment Value);
  TAlignment GetAlignment() const { return FAlignment; }
  // The press is caught on the text area, not in the window's messages.
  void StampClick(DWORD Time) {
    if (FInput) FInput->StampClick(Time);
  }
  String ClassName() const override { return u"TInplaceMemo"; }

 protected:
  friend class TCustomKelGrid;
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void WMPaste(TMessage& Message) override;
  void WMCut(TMessage& Message) override;
  void WMClear(TMessage& Message) override;

  TCustomKelGrid* CellGrid() const override { return FGrid; }
  void CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) override;
  Boolean CellCanModify() override { return EditCanModify(); }
  Boolean CellDirectInput() const override { return FDirectInput; }
  void CellDeselect() override { Deselect(); }

 private:
  // Catches the mouse of the present text area.
  void WatchInput();
  std::unique_ptr<TCellEditorInput> FInput;
};

}  // namespace kelbox
