#include "grid/interaction/CellEditorKeys.h"

#include "grid/core/KelGrid.h"
#include "platform/windows/Input.h"

namespace kelbox {

void TCellEditorKeys::CellVerticalKey(Word&, TShiftState, bool, bool) {}

void TCellEditorKeys::ToGrid(Word& Key, TShiftState Shift) {
  CellGrid()->KeyDown(Key, Shift);
  Key = 0;
}

void TCellEditorKeys::RouteKeyDown(Word& Key, TShiftState Shift) {
  TCustomKelGrid* grid = CellGrid();
  if (!grid) return;
  const bool always = grid->FOptions.Contains(kgoAlwaysShowEditor);
  const bool direct = grid->FEditors.DirectInputEdit();
  const bool ctrl = (Shift & ssCtrl) != 0;
  // At the start: the caret at 0 and nothing or everything selected from
  // there; at the end: the caret at the end and nothing or everything
  // selected up to it. Looked at only when it matters: it may cost the
  // length of the text.
  auto atEdge = [this](bool Left) {
    Integer start = 0, end = 0, caret = 0, length = 0;
    CellSelection(start, end, caret, length);
    if (Left) return caret == 0 && start == 0 && (end == 0 || end == length);
    return caret == length && (start == 0 || start == end) && end == length;
  };
  // The grid's OnKeyDown, with the grid as sender.
  auto onKeyDown = [&] {
    if (!grid->FOnKeyDown) return;
    TKeyEvent handler = grid->FOnKeyDown;  // the handler may replace itself
    handler(grid, Key, Shift);
  };
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: CellVerticalKey(Key, Shift, always, direct); break;
    case VK_ESCAPE: ToGrid(Key, Shift); break;
    case VK_INSERT:
      if (Shift == 0) ToGrid(Key, Shift);
      else if (Shift == ssShift && !CellCanModify()) Key = 0;
      break;
    case VK_LEFT:
      if (direct || (always && (ctrl || atEdge(true)))) ToGrid(Key, Shift);
      break;
    case VK_RIGHT:
      if (direct || (always && (ctrl || atEdge(false)))) ToGrid(Key, Shift);
      break;
    case VK_HOME:
      if (always && (ctrl || atEdge(true))) ToGrid(Key, Shift);
      break;
    case VK_END:
      if (always && (ctrl || atEdge(false))) ToGrid(Key, Shift);
      break;
    case VK_F2:
      onKeyDown();
      if (Key == VK_F2) {
        CellDeselect();
        Key = 0;
      }
      break;
    case VK_TAB:
      if (!(Shift & ssAlt)) ToGrid(Key, Shift);
      break;
    case VK_DELETE:
      if (ctrl) ToGrid(Key, Shift);
      else if (!CellCanModify()) Key = 0;
      break;
    default: break;  // Enter stays in the text.
  }
  if (Key != 0) onKeyDown();
}

}  // namespace kelbox
