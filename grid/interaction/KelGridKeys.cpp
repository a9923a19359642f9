// The keyboard: the key table of the grid window (navigation, selection,
// editing, clipboard and row commands), Enter by MoveDirEnter, and typed
// characters that open the in-place editor.
#include <algorithm>

#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/data/DataSet.h"
#include "platform/windows/Input.h"
#include "platform/windows/Paint.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Only the modifier keys count for the key table.
TShiftState Modifiers(TShiftState Shift) { return static_cast<TShiftState>(Shift & (ssShift | ssAlt | ssCtrl)); }

Boolean IsArrow(Word Key) { return Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN; }

// Raises a flag for the length of a scope, so that each early return below still lowers it. The
// destructor writes false instead of the earlier value, so an inner scope on the same flag would
// end the outer one early.
struct TFlagScope {
  Boolean& F;
  explicit TFlagScope(Boolean& Flag) : F(Flag) { F = true; }
  ~TFlagScope() { F = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
};

}  // namespace

// The explicit Tab successor of the focus cell when it can take the focus.
static Boolean TabSuccessor(TCustomKelGrid& g, Integer& ARow, Integer& ACol) {
  // ARow and ACol are written only on success. A successor is refused when it is unset (-1),
  // outside the grid, fixed, unable to take the focus, or matched with the focus cell by
  // EqualCellRect; the caller then makes its ordinary move.
  const Integer row = g.GetCurrentRow(), col = g.GetCurrentCol();
  if (g.ErrorRowCol(row, col)) return false;
  const TCellInfo* cell = g.GetCellList()->Get(row * g.GetCols() + col);
  if (cell == nullptr) return false;
  const Integer r = cell->GetTabNextRow(), c = cell->GetTabNextCol();
  if (r == -1 || c == -1 || g.ErrorRowCol(r, c)) return false;
  const Integer index = r * g.GetCols() + c;
  if (g.CellFixed(g.GetCellList()->Get(index))) return false;
  if (g.EqualCellRect(index, row * g.GetCols() + col)) return false;
  if (!g.CellCanSetFocus(index, true)) return false;
  ARow = r;
  ACol = c;
  return true;
}

void TCustomKelGrid::KeyDown(Word& Key, TShiftState Shift) {
  // An open pick list takes the keys: the arrows step the cell through it,
  // the window procedure hands it the rest.
  if (FEditors.ListVisible()) {
    DoPopupListKeyDown(Key, Shift);
    return;
  }
  TCustomControl::KeyDown(Key, Shift);
  TFlagScope fired(FKeyFired);
  TFlagScope changing(FChangingCell);
  // The key goes on by reference. If the inherited handling sets it to 0, it matches no case and
  // nothing more happens.
  DoKeyDown(Key, Shift, false);
}

// Works in three stages: keys that ignore the modifiers (Tab, Escape, paging), then the arrows,
// then the commands. FromEnter marks an arrow that KeyPress made out of Enter; such an arrow moves
// the focus but never steps a radio cell or appends a row to an unbound grid.
void TCustomKelGrid::DoKeyDown(Word& Key, TShiftState Shift, Boolean FromEnter) {
  TShiftState mods = Modifiers(Shift);
  // Shift+Tab becomes a plain Left. The modifiers are cleared as well, or the arrow branch would
  // take it for Shift+Left and grow the selection.
  if (Key == VK_TAB && mods == ssShift) {
    Key = VK_LEFT;
    mods = 0;
  }
  const Boolean focus = !ErrorRowCol(FView.Row(), FView.Col());
  TCellInfo* cell = focus ? FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col()) : nullptr;
  // Calls the scroll handlers directly with a message built here, so a key scrolls by the same
  // code as the scroll bar.
  auto scroll = [this](Word Code, Boolean Vertical) {
    TMessage m{static_cast<UINT>(Vertical ? WM_VSCROLL : WM_HSCROLL), Code, 0, 0};
    TWMScroll s(m);
    if (Vertical) WMVScroll(s);
    else WMHScroll(s);
  };
  switch (Key) {
    case VK_TAB: {
      Integer r = -1, c = -1;
      if (TabSuccessor(*this, r, c)) {
        SetFocusCell(r, c);
      } else {
        SelectNext();
      }
      return;
    }
    case VK_ESCAPE:
      // The editor gets back what it opened with; closing commits that.
      {
        // Read before Cancel, so that DBEscapeKey learns whether this Escape found an editor open,
        // whatever state Cancel leaves.
        const Boolean editorOpen = FEditors.EditorMode();
        if (editorOpen) Cancel();
        if (focus) DBEscapeKey(editorOpen);
      }
      if (FPointer.Mode() == gsRowSizing || FPointer.Mode() == gsColSizing) CancelMode();
      else if (focus) ShowCell(FView.Row(), FView.Col());
      return;
    case VK_PRIOR: scroll(SB_PAGEUP, true); return;
    case VK_NEXT: scroll(SB_PAGEDOWN, true); return;
    case VK_END: scroll(SB_BOTTOM, true); return;
    case VK_HOME: scroll(SB_TOP, true); return;
    default: break;
  }
  if (IsArrow(Key)) {
    // Exactly Shift is needed: Ctrl+Shift with an arrow goes on to the plain move below.
    if (mods == ssShift && FOptions.Contains(kgoMultiSelect) && !FOptions.Contains(kgoAlwaysShowEditor) && focus) {
      GrowSelection(Key);
      return;
    }
    if ((Key == VK_UP || Key == VK_DOWN) && FEditors.TakeInCombo()) {
      return;
    }
    // Up and Down step through the items of a radio cell and stop at the ends. With three items,
    // Down at index 2 changes nothing, and from -1 either key picks item 0. The return is taken in
    // each case, so these keys do not leave the cell.
    if ((Key == VK_UP || Key == VK_DOWN) && !FromEnter && cell != nullptr &&
        CellKind(cell->GetCellType()).Mark == TCellMark::Radio && cell->GetItems() != nullptr &&
        cell->GetItems()->GetCount() > 0) {
      const Integer index = cell->GetItemIndex();
      if (Key == VK_UP) {
        if (index > 0) cell->SetItemIndex(index - 1);
        else if (index == -1) cell->SetItemIndex(0);
      } else if (index < cell->GetItems()->GetCount() - 1) {
        cell->SetItemIndex(index + 1);
      }
      return;
    }
    if (Key == VK_DOWN && DBDownKey(FromEnter)) return;
    // Down on the last row appends one and moves onto it, but only after DBDownKey has declined
    // the key and when no data link is active.
    if (Key == VK_DOWN && !FromEnter && focus && FView.Row() == GetRows() - 1 && FOptions.Contains(kgoCanAppend) &&
        FOptions.Contains(kgoEditing) && !DataLinkActive()) {
      AppendRow();
      SetRow(GetRows() - 1);
      return;
    }
    // Right takes the same path as a Tab without a successor, so KeyboardMove is given only Left,
    // Up and Down.
    if (Key == VK_RIGHT) SelectNext();
    else KeyboardMove(Key);
    return;
  }
  switch (Key) {
    case VK_INSERT:
      if (!(FOptions.Contains(kgoCanInsert) || FOptions.Contains(kgoCanAppend)) || !focus ||
          !FOptions.Contains(kgoEditing))
        return;
      // A bound grid inserts records through its dataset.
      if (DBInsertKey()) return;
      // With only appending allowed, Insert adds the row at the end and moves the focus there.
      if (FOptions.Contains(kgoCanInsert)) {
        InsertRow(FView.Row(), 1, true);
      } else {
        AppendRow();
        SetRow(GetRows() - 1);
      }
      return;
    case VK_DELETE:
      // Ctrl+Delete removes the focus row and plain Delete acts on the selection; other modifier
      // combinations do nothing.
      if (mods == ssCtrl) {
        if (!FOptions.Contains(kgoCanDelete) || !FOptions.Contains(kgoEditing) || !focus) return;
        // A bound grid deletes records through its dataset.
        if (DBDeleteKey()) return;
        if (ConfirmDelete()) DeleteRow(FView.Row());
      } else if (mods == 0) {
        DeleteSelection();
      }
      return;
    case 'A':
      if (mods == ssCtrl && FOptions.Contains(kgoCanSelectAll) && GetRows() > 0 && GetCols() > 0)
        SelectCells(0, 0, GetRows() - 1, GetCols() - 1);
      return;
    case 'C':
      if (mods == ssCtrl && FOptions.Contains(kgoCanCopy)) CopyToClipBoard();
      return;
    case 'X':
      if (mods == ssCtrl && FOptions.Contains(kgoCanCut)) CutToClipBoard();
      return;
    case 'V':
      if (mods != ssCtrl || !FOptions.Contains(kgoCanPaste) || !FOptions.Contains(kgoEditing)) return;
      PasteFromClipBoard(false);
      return;
    case 'F':
      if (mods == ssCtrl && focus) ShowFindDialog();
      return;
    case VK_F2:
      // A second F2 puts the caret at the end of the editor's text.
      if (FEditors.EditorMode() && FEditors.Edit() != nullptr) FEditors.Edit()->Deselect();
      else if (focus && !FEditors.EditorMode()) Edit();
      return;
    default: return;
  }
}

void TCustomKelGrid::KeyboardMove(Word Key) {
  // Off before anything scrolls: the outline does not move with the pixels.
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  Integer row = FView.Row(), col = FView.Col();
  // Kept to tell at the end whether the focus really moved. If it did not, the scrolling and the
  // enter events are skipped.
  const Integer oldIndex = FView.FocusIndex();
  const Boolean found = Key == VK_LEFT ? FindLeftEnterCell(row, col)
                        : Key == VK_UP ? FindTopEnterCell(row, col)
                                       : FindBottomEnterCell(row, col);
  if (found) {
    FireLeaveCell(FView.Row(), FView.Col());
    if (!FireBeforeEnterCell(row, col)) return;
    if (row != FView.Row() && !IsMasterDBCell(row, col) && InDBBody(row, col)) {
      // An untouched new record is dropped when the focus leaves it.
      TDataSet* ds = GetDataLink()->GetDataSet();
      // Cancel can take a row away, so the target is clamped before FollowRecord and the new index
      // use it. If 10 rows become 9, a target row of 9 becomes 8.
      if (DBInsertUntouched() && (Key == VK_DOWN || (Key == VK_UP && ds->GetEof()))) {
        ds->Cancel();
        row = std::min(row, GetRows() - 1);
      }
      FollowRecord(FView.Row(), row, col);
    }
    const Integer newIndex = row * GetCols() + col;
    // The editor closes before MoveTo, while the focus still names the cell being edited.
    if (newIndex != FView.FocusIndex()) HideEditor();
    InternalClearSelection();
    FView.MoveTo(row, col);
  }
  GetNearSelectCell(false);
  SelectRow();
  if (FView.FocusIndex() == oldIndex) return;
  ShowCell(FView.Row(), FView.Col());
  InternalSetRow(true);
  if (HandleAllocated()) {
    // Paints what is pending before the line scrolls below can shift the pixels.
    UpdateWindow(FHandle);
    const TRect r = GetCellRect(FView.Row(), FView.Col());
    auto scroll = [this](Word Code, Boolean Vertical) {
      TMessage m{static_cast<UINT>(Vertical ? WM_VSCROLL : WM_HSCROLL), Code, 0, 0};
      TWMScroll s(m);
      if (Vertical) WMVScroll(s);
      else WMHScroll(s);
    };
    // Scrolls one more line when the cell still touches the edge it moved towards. With a client
    // height of 400, a bottom of 400 scrolls and 399 does not. Left skips this for a column in the
    // fixed part.
    if (Key == VK_DOWN && r.Bottom >= GetClientHeight()) scroll(SB_LINEDOWN, true);
    else if (Key == VK_UP && r.Bottom <= GetTopFixSpace()) scroll(SB_LINEUP, true);
    else if (Key == VK_LEFT && r.Right <= GetLeftFixSpace() &&
             !(CheckFixColCount() && FView.Col() < FView.FixColCount()))
      scroll(SB_LINELEFT, false);
  }
  FireAfterEnterCell();
  AfterEnterCellEditor();
}

// The focus cell is the anchor and stays put. Only the opposite corner moves, and it is remembered
// between key presses as the end of the old selection area.
void TCustomKelGrid::GrowSelection(Word Key) {
  TRowCol corner{FView.Row(), FView.Col()};
  if (FView.MultiSelBegin().Row != -1) {
    if (FView.MultiSelBegin().Row >= 0 && FView.OldSelectionArea().Row2 >= 0)
      corner.Row = FView.OldSelectionArea().Row2;
    if (FView.MultiSelBegin().Col >= 0 && FView.OldSelectionArea().Col2 >= 0)
      corner.Col = FView.OldSelectionArea().Col2;
  }
  // A remembered corner that no longer lies in the grid is dropped, and the selection grows from
  // the focus cell again.
  if (ErrorRowCol(corner.Row, corner.Col)) corner = TRowCol{FView.Row(), FView.Col()};
  // The corner first steps over the merged block it stands on.
  if (const TCellInfo* cell = FSheet.CellList()->Get(corner.Row * GetCols() + corner.Col)) {
    // A cell with NeedDraw set heads its block, and the others point to it through their merge row
    // and column. For a block on rows 2 to 4, Down from its head moves the corner to 4 and the
    // step then reaches 5; Up from row 4 goes to 2, then 1.
    if (cell->GetNeedDraw()) {
      if (Key == VK_DOWN) corner.Row += std::max<Integer>(cell->GetRows(), 1) - 1;
      if (Key == VK_RIGHT) corner.Col += std::max<Integer>(cell->GetCols(), 1) - 1;
    } else {
      if (Key == VK_UP) corner.Row = cell->GetMergeRow();
      if (Key == VK_LEFT) corner.Col = cell->GetMergeCol();
    }
  }
  corner.Row = std::clamp(corner.Row, 0, GetRows() - 1);
  corner.Col = std::clamp(corner.Col, 0, GetCols() - 1);
  // Returns false at the grid's edge and leaves the corner as it was; that also ends the loop
  // below.
  auto step = [&]() {
    switch (Key) {
      case VK_DOWN:
        if (corner.Row >= GetRows() - 1) return false;
        ++corner.Row;
        return true;
      case VK_UP:
        if (corner.Row < 1) return false;
        --corner.Row;
        return true;
      case VK_RIGHT:
        if (corner.Col >= GetCols() - 1) return false;
        ++corner.Col;
        return true;
      default:
        if (corner.Col < 1) return false;
        --corner.Col;
        return true;
    }
  };
  if (!step()) return;
  // Each key changes the block: a step that the widening over merged
  // blocks swallows is followed by the next one.
  TCellArea area = InternalGetSelection(FView.Row(), FView.Col(), corner.Row, corner.Col);
  const TCellArea current{FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row,
                          FView.MultiSelEnd().Col};
  while (area.Row1 == current.Row1 && area.Col1 == current.Col1 && area.Row2 == current.Row2 &&
         area.Col2 == current.Col2 && step())
    area = InternalGetSelection(FView.Row(), FView.Col(), corner.Row, corner.Col);
  SelectCells(FView.Row(), FView.Col(), corner.Row, corner.Col);
  // The corner is stored as stepped, not as widened over merged blocks, because the next key press
  // continues from it.
  FView.SetOldSelectionEnd(corner);
  // The view follows the moving corner, so that the key's effect is seen.
  ShowCell(corner.Row, corner.Col);
  DrawSelectionFocusRect();
}

namespace {
// DEL and the C1 controls are never typed: X11 gives Ctrl+8 the text DEL,
// and a cell holding it shows nothing. The controls below 32 are the
// editors' commands (Ctrl+V is 22) and each editor sorts them itself.
bool IsCommandOnlyChar(Char C) { return C >= 0x7F && C <= 0x9F; }
}  // namespace

void TCustomKelGrid::KeyPress(Char& Key) {
  // A one-time flag: the next character is swallowed before any handler sees it, and the flag is
  // cleared.
  if (FDoKeyExit) {
    FDoKeyExit = false;
    Key = 0;
    return;
  }
  if (IsCommandOnlyChar(Key)) {
    Key = 0;
    return;
  }
  TCustomControl::KeyPress(Key);
  TFlagScope fired(FKeyFired);
  if (ErrorRowCol(FView.Row(), FView.Col())) return;
  TCellInfo* cell = GetSelCell();
  const TCellType type = cell ? cell->GetCellType() : GetDefaultCellType(FView.Row(), FView.Col());
  // Space toggles a check box as a click does.
  if (Key == u' ' && CellKind(type).Mark == TCellMark::CheckBox && cell != nullptr && !CellReadOnly(cell)) {
    ToggleChecked(cell);
    Key = 0;
    return;
  }
  // Other characters leave with Key untouched. Typing that opens the editor is handled in WMChar.
  if (Key != 13) return;
  Integer r = -1, c = -1;
  // An explicit Tab successor also applies to Enter and takes precedence over FMoveDirEnter.
  if (TabSuccessor(*this, r, c)) {
    SetFocusCell(r, c);
    Key = 0;
    return;
  }
  const Boolean multiLine = CellKind(type).Editor != ectEdit;
  if (FMoveDirEnter == mdNone) {
    if (FEditors.EditorMode()) {
      if (!multiLine) HideEditor();
    } else if (!CellFixed(cell)) {
      Edit();
    }
    if (CellKind(type).Mark == TCellMark::CheckBox && cell != nullptr && !CellReadOnly(cell)) ToggleChecked(cell);
    Key = 0;
    return;
  }
  if (FEditors.EditorMode()) {
    // Enter stays a line break of a multi-line editor.
    if (multiLine) return;
    HideEditor();
  }
  // Tested again because closing the editor commits its text, and code run by that change may
  // alter the grid.
  if (ErrorRowCol(FView.Row(), FView.Col())) return;
  // mdNone has returned above, so the last choice, Down, stands for mdBottom.
  Word key = FMoveDirEnter == mdLeft    ? VK_LEFT
             : FMoveDirEnter == mdTop   ? VK_UP
             : FMoveDirEnter == mdRight ? VK_RIGHT
                                        : VK_DOWN;
  TFlagScope changing(FChangingCell);
  // Passes no modifiers, so Shift+Enter moves the same way as Enter.
  DoKeyDown(key, 0, true);
  Key = 0;
}

void TCustomKelGrid::WMChar(TWMKey& Message) {
  const Char ch = static_cast<Char>(Message.CharCode());
  const Integer row = GetRowByIndex(FView.FocusIndex()), col = GetColByIndex(FView.FocusIndex());
  if (FView.FocusIndex() < 0 || ErrorRowCol(row, col)) {
    TCustomControl::WMChar(Message);
    return;
  }
  TCellInfo* cell = Cells(row, col);
  // A cell covered by a merged block hands the typing to the block's head cell, whose type and
  // read-only state then decide.
  if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
    cell = Cells(cell->GetMergeRow(), cell->GetMergeCol());
  const TCellType type = cell ? cell->GetCellType() : ctEdit;
  // Backspace (8) is the one control character that may open the editor. Enter (13) and the rest
  // go to the inherited handling.
  if (cell == nullptr || CellKind(type).Toggles || (CellFixed(cell) && !FPhase.Designing()) || CellReadOnly(cell) ||
      (ch < 32 && ch != 8) || IsCommandOnlyChar(ch)) {
    TCustomControl::WMChar(Message);
    return;
  }
  RestoreFocus();
  ShowCell(cell->GetRow(), cell->GetCol());
  ShowEditorChar(ch);
}

Boolean TCustomKelGrid::ConfirmDelete() {
  // Without the option the answer is yes and no question is shown.
  if (!FOptions.Contains(kgoConfirmDelete)) return true;
  return MessageBox(SDeleteRecordQuestion, SErrorCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDCANCEL;
}

}  // namespace kelbox
