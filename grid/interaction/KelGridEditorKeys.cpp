// The ways into and out of the editor from the keyboard and the mouse:
// typing on a cell opens the editor with the character, F2 and Enter open
// it, Esc cancels, Enter, Tab and the arrows commit and move, a click
// moves to the cell and a double click opens the editor at the clicked
// character. This is the least the editor needs; the grid's full keyboard
// and mouse handling takes these entries over.
#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

struct TKeyScope {
  Boolean& Flag;
  Boolean Old;
  explicit TKeyScope(Boolean& F) : Flag(F), Old(F) { Flag = true; }
  ~TKeyScope() { Flag = Old; }
};

}  // namespace

void TCustomKelGrid::EditorMoveTo(Integer ARow, Integer ACol) {
  ARow = std::clamp(ARow, 0, std::max(0, FRows - 1));
  ACol = std::clamp(ACol, 0, std::max(0, FCols - 1));
  if (ErrorRowCol(ARow, ACol)) return;
  if (ARow == FRow && ACol == FCol) {
    HideEditor();
    return;
  }
  FRow = ARow;
  FCol = ACol;
  InternalSetRow(true);
}

void TCustomKelGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  TKeyScope fired(FKeyFired);
  const Integer row = FRow, col = FCol;
  switch (Key) {
    case VK_F2:
      if (FEditorMode) {
        if (FEdit) static_cast<TInplaceEditor*>(FEdit)->Deselect();
      } else {
        Edit();
      }
      Key = 0;
      break;
    case VK_ESCAPE:
      if (FEditorMode) {
        Cancel();
        Key = 0;
      }
      break;
    case VK_TAB:
      EditorMoveTo(row, (Shift & ssShift) ? col - 1 : col + 1);
      Key = 0;
      break;
    case VK_LEFT:
      EditorMoveTo(row, col - 1);
      Key = 0;
      break;
    case VK_RIGHT:
      EditorMoveTo(row, col + 1);
      Key = 0;
      break;
    case VK_UP:
      EditorMoveTo(row - 1, col);
      Key = 0;
      break;
    case VK_DOWN:
      EditorMoveTo(row + 1, col);
      Key = 0;
      break;
    default: break;
  }
}

void TCustomKelGrid::KeyPress(Char& Key) {
  TKeyScope fired(FKeyFired);
  TCustomControl::KeyPress(Key);
  if (Key == u'\r') {
    // Enter arrives as its character, from the grid or from the editor.
    Key = 0;
    const Integer row = FRow, col = FCol;
    switch (FMoveDirEnter) {
      case mdNone:
        if (FEditorMode) HideEditor();
        else Edit();
        break;
      case mdLeft: EditorMoveTo(row, col - 1); break;
      case mdTop: EditorMoveTo(row - 1, col); break;
      case mdRight: EditorMoveTo(row, col + 1); break;
      case mdBottom: EditorMoveTo(row + 1, col); break;
    }
    return;
  }
  if (FEditorMode || Key < 0x20 || Key == 0x7F || ErrorRowCol(FRow, FCol)) return;
  if (!FOptions.Contains(kgoEditing)) return;
  const Char ch = Key;
  Key = 0;
  ShowEditorChar(ch);
}

void TCustomKelGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (!Focused() && CanFocus() && HandleAllocated() && IsWindowVisible(GetHandle())) SetFocus();
  Integer row = -1, col = -1;
  RealCellFromPoint(TPoint{X, Y}, row, col);
  if (ErrorRowCol(row, col)) return;
  if ((Shift & ssDouble) && row == FRow && col == FCol) {
    // The editor opens with the caret under the pointer.
    if (!FEditorMode) Edit();
    return;
  }
  EditorMoveTo(row, col);
  if (FEditorMode && FEdit) static_cast<TInplaceEditor*>(FEdit)->SetClickTime(GetMessageTime());
}

}  // namespace kelbox
