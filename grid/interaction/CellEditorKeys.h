// Which keys a text cell editor hands the grid and which stay in its text:
// the one-line, memo and rich-text editors route a key going down alike,
// apart from the vertical keys, so that a key cannot do one thing in one
// kind of cell and another in the next. Each editor answers a few
// questions about its text and cell.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/ControlTypes.h"

namespace kelbox {

class TCustomKelGrid;

class KELBOX_API TCellEditorKeys {
 protected:
  ~TCellEditorKeys() = default;

  // ---- what the editor tells
  // The grid it edits for; nullptr while it has none.
  virtual TCustomKelGrid* CellGrid() const = 0;
  // The selection [Start, End), the caret and the text's length, in the
  // control's own character positions.
  virtual void CellSelection(Integer& Start, Integer& End, Integer& Caret, Integer& Length) = 0;
  // The text may change: the cell is not read-only and the length limit
  // is not negative.
  virtual Boolean CellCanModify() = 0;
  // Caret to the end, nothing selected.
  virtual void CellDeselect() = 0;
  // Up, Down, Page Up or Page Down going down (Always: kgoAlwaysShowEditor;
  // Direct: typing opened the editor). Cleared when it went to the grid
  // (ToGrid); by default they stay in the text.
  virtual void CellVerticalKey(Word& Key, TShiftState Shift, bool Always, bool Direct);

  // ---- the shared handling
  // A key going down. Esc, Tab (without Alt), Insert alone and Ctrl+Delete
  // go to the grid; so do Left and Right when the editor was opened by
  // typing, and with kgoAlwaysShowEditor Left and Home at the text's start,
  // Right and End at its end, or any of them with Ctrl; the vertical keys
  // go to CellVerticalKey and Enter stays in the text. Shift+Insert and
  // Delete are dropped when the text may not change. F2 goes to the grid's
  // OnKeyDown and, unless that changed it, only takes the selection away. A
  // key that is left (non-zero) has been shown to the grid's OnKeyDown and
  // goes on to the control.
  void RouteKeyDown(Word& Key, TShiftState Shift);
  // The grid's KeyDown takes the key, which is then cleared.
  void ToGrid(Word& Key, TShiftState Shift);
};

}  // namespace kelbox
