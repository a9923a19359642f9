// The focus cell: the Row and Col setters, moving the focus to a given
// cell or to the next enterable one, and the searches for enterable cells
// in the four directions.
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// One search for an enterable cell. Lines run across the direction of the
// search (rows for a horizontal search), positions along it; Step is +1
// (right, down) or -1 (left, up). Every position is looked at once at most,
// so OnBeforeEnterCell is asked once per position passed (a merged block
// at each of its positions) and the search ends on any sheet.
Boolean FindEnterCell(TCustomKelGrid& g, Integer& ARow, Integer& ACol, Boolean Horizontal, Integer Step) {
  // ARow and ACol are both the start and the result, so a start outside the sheet ends the search
  // before any index is formed.
  if (g.ErrorRowCol(ARow, ACol)) return false;
  const Integer cols = g.GetCols(), rows = g.GetRows();
  TCellList* list = g.GetCellList();
  // Cells are numbered row by row: with 5 columns, row 2 and column 3 give 2 * 5 + 3 = 13.
  const Integer start = ARow * cols + ACol;
  const TCellInfo* startCell = list->Get(start);
  const Boolean startCovered = startCell != nullptr && !startCell->GetNeedDraw();
  // The row (column) the start's merged block begins on: cells of that block
  // reaching into the following lines are no new cells when wrapping.
  const Integer blockLine =
      startCovered ? (Horizontal ? startCell->GetMergeRow() : startCell->GetMergeCol()) : (Horizontal ? ARow : ACol);
  const Integer lineCount = Horizontal ? rows : cols, posCount = Horizontal ? cols : rows;
  Integer line = Horizontal ? ARow : ACol;
  const Integer pos = Horizontal ? ACol : ARow;
  auto index = [&](Integer L, Integer P) { return Horizontal ? L * cols + P : P * cols + L; };
  auto enterable = [&](Integer L, Integer P, Boolean Wrapping) {
    const Integer i = index(L, P);
    TCellInfo* cell = list->Get(i);
    if (cell != nullptr && g.CellFixed(cell)) return false;
    if (g.EqualCellRect(i, start)) return false;
    // If the start lies in a block over rows 2 and 3, a search to the right that wraps into row 3
    // meets covered cells whose merge row is still 2. They are refused here, since entering them
    // would lead back into that block.
    if (Wrapping && cell != nullptr && !cell->GetNeedDraw() &&
        (Horizontal ? cell->GetMergeRow() : cell->GetMergeCol()) == blockLine)
      return false;
    // The handler is asked last, so it hears nothing of fixed cells or of positions already
    // refused as part of the start.
    return g.CellCanSetFocus(i, true);
  };
  auto found = [&](Integer L, Integer P) {
    ARow = Horizontal ? L : P;
    ACol = Horizontal ? P : L;
    return true;
  };
  // The rest of the start's own line comes first, beginning one step beyond the start.
  for (Integer p = pos + Step; p >= 0 && p < posCount; p += Step)
    if (enterable(line, p, false)) return found(line, p);
  // Without this option the search stops at the end of the line and leaves ARow and ACol as they
  // came in.
  if (!g.GetOptions().Contains(kgoAutoNextRowCol)) return false;
  // Each further line is entered at its near end. With 4 columns, a search to the right from (1,
  // 2) looks at (1, 3), then (2, 0), (2, 1) and so on; a search to the left enters the line above
  // at column 3.
  while (Step > 0 ? line < lineCount - 1 : line > 0) {
    line += Step;
    for (Integer p = Step > 0 ? 0 : posCount - 1; p >= 0 && p < posCount; p += Step)
      if (enterable(line, p, true)) return found(line, p);
  }
  (Horizontal ? ARow : ACol) = line;
  // After a failed search with wrapping, the line coordinate holds the last line reached: from row
  // 1 of 5 rows, a search to the right leaves ARow at 4. Callers must go by the result, not by
  // ARow and ACol.
  return false;
}

}  // namespace

// ---- the protocol steps

void TCustomKelGrid::FireLeaveCell(Integer ARow, Integer ACol) {
  // Negative coordinates mean that no cell had the focus, so there is nothing to leave.
  if (ARow < 0 || ACol < 0 || !FOnUnSelectCell) return;
  // The handler is called through a local copy, so it may assign the event anew while it runs.
  TGridEvent handler = FOnUnSelectCell;
  handler(this, ARow, ACol);
}

// The answer starts as true and a handler can only turn the move down by changing it. With no
// handler, or with a negative row or column, the move is allowed.
Boolean TCustomKelGrid::FireBeforeEnterCell(Integer ARow, Integer ACol) {
  Boolean canSelect = true;
  if (ARow < 0 || ACol < 0 || !FOnBeforeSelectCell) return canSelect;
  TGridBeforeEvent handler = FOnBeforeSelectCell;
  handler(this, ARow, ACol, canSelect);
  return canSelect;
}

void TCustomKelGrid::FireAfterEnterCell() {
  if (FView.Row() < 0 || FView.Col() < 0) return;
  // In delayed mode the event goes out as a posted message that carries the position as it is now,
  // so a later move does not change what is reported.
  if (FDelayFireEvent) {
    PostGridMessage(WM_GRIDAFTERENTERCELL, FView.Row(), FView.Col());
  } else if (OnAfterEnterCell) {
    TGridEvent handler = OnAfterEnterCell;
    handler(this, FView.Row(), FView.Col());
  }
}

void TCustomKelGrid::AfterEnterCellEditor() {
  if (FView.Row() >= 0 && FView.Col() >= 0 && FOptions.Contains(kgoAlwaysShowEditor) &&
      !GetCellReadOnly(FView.Row(), FView.Col())) {
    RestoreFocus();
    ShowEditor();
  }
  ShowBlob();
}

// Leaves out the focus rectangle where AfterEnterCellEditor is going to open an editor: a writable
// cell under kgoAlwaysShowEditor whose kind does not toggle. A position without a cell object
// counts as ctEdit.
void TCustomKelGrid::DrawFocusAfterMove() {
  if (ErrorRowCol(FView.Row(), FView.Col())) return;
  if (FOptions.Contains(kgoAlwaysShowEditor)) {
    const TCellInfo* cell = FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col());
    const TCellType type = cell ? cell->GetCellType() : ctEdit;
    if (!GetCellReadOnly(FView.Row(), FView.Col()) && !CellKind(type).Toggles) return;
  }
  DrawFocusRect();
}

// ---- the setters

void TCustomKelGrid::SetCol(Integer Value) {
  // With 4 columns, -1 to 3 are accepted, where -1 takes the focus away. Setting the current
  // column again returns here, so it raises no events.
  if (GetRows() < 1 || GetCols() < 1 || Value > GetCols() - 1 || Value < -1 || Value == FView.Col()) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  // While this is set, WMKillFocus does not repaint the focus cell, which matters because closing
  // the editor can move the keyboard focus in the middle of the change.
  FChangingCell = true;
  struct TEnd {
    TCustomKelGrid& G;
    // A destructor does this so that the early returns below, such as a refused move, also reset
    // the flag and draw the rectangle again.
    ~TEnd() {
      G.FChangingCell = false;
      G.DrawSelectionFocusRect();
    }
  } end{*this};
  // The editor closes before FView moves, so that whatever runs during the closing still finds the
  // old cell there.
  HideEditor();
  FireLeaveCell(FView.Row(), FView.Col());
  if (FView.Row() >= 0 && Value >= 0 && !FireBeforeEnterCell(FView.Row(), Value)) return;
  // Without a row the column waits for one: no cell has the focus yet.
  FView.MoveTo(FView.Row(), Value);
  ClearSelection();
  if (FView.FocusIndex() >= 0) RestoreFocus();
  // Row and column are given up together: setting Col to -1 from row 3 ends at (-1, -1), not at
  // (3, -1).
  if (FView.Col() == -1) FView.MoveTo(-1, -1);
  if (FView.Row() == -1) return;
  FView.SetFocusIndex(FView.Row() * GetCols() + FView.Col());
  FView.SetCol(GetCol());
  FView.SetRow(GetRow());
  GetNearSelectCell(true);
  SelectRow();
  FView.SetSaveIndex(-1);
  DrawFocusRect();
  if (FView.Row() >= 0 && FView.Col() >= 0) {
    // The event and the editor come last, when position, index and selection are settled, so a
    // handler reads the new cell from the grid.
    FireAfterEnterCell();
    AfterEnterCellEditor();
  }
}

void TCustomKelGrid::SetRow(Integer Value) {
  if (GetRows() < 1 || GetCols() < 1 || Value > GetRows() - 1 || Value < -1 || Value == FView.Row()) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  FChangingCell = true;
  struct TEnd {
    Boolean& F;
    ~TEnd() { F = false; }
  } end{FChangingCell};
  HideEditor();
  FireLeaveCell(FView.Row(), FView.Col());
  if (Value >= 0 && FView.Col() >= 0 && !FireBeforeEnterCell(Value, FView.Col())) return;
  // This has to precede MoveTo, because the old row is still read from FView here.
  FollowRecord(FView.Row(), Value, FView.Col());
  ClearSelection();
  // Without a column the row waits for one: no cell has the focus yet.
  FView.MoveTo(Value, FView.Col());
  GetNearSelectCell(false);
  if (FView.Row() == -1) FView.MoveTo(-1, -1);
  SelectRow();
  InternalSetRow(true);
  if (FView.Row() >= 0 && FView.Col() >= 0) {
    FireAfterEnterCell();
    AfterEnterCellEditor();
  }
}

void TCustomKelGrid::SetFocusCell(Integer ARow, Integer ACol) {
  if (GetRows() < 1 || ErrorRowCol(ARow, ACol)) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  // The old cell is taken from the focus index, not from Row and Col. A negative index means there
  // was none, and no leave event is fired.
  const Integer oldIndex = FView.FocusIndex();
  const Integer newIndex = ARow * GetCols() + ACol;
  const Integer oldRow = GetRowByIndex(oldIndex), oldCol = GetColByIndex(oldIndex);
  if (oldIndex >= 0) FireLeaveCell(oldRow, oldCol);
  // The selection rectangles were taken off above, so a refused move has to draw them again before
  // it returns.
  if (!FireBeforeEnterCell(ARow, ACol)) {
    DrawSelectionFocusRect();
    return;
  }
  ClearSelection();
  if (FView.FocusIndex() >= 0) RestoreFocus();
  FollowRecord(oldRow, ARow, ACol);
  // Going to the cell that already has the focus keeps its editor open.
  if (oldIndex != newIndex) HideEditor();
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  FView.MoveTo(ARow, ACol);
  SelectRow();
  RestoreFocus();
  // This must follow MoveTo: it may pass on from a cell of no size, and it stores the focus index
  // that is compared with oldIndex below.
  GetNearSelectCell(true);
  ShowCell(FView.Row(), FView.Col());
  DrawFocusAfterMove();
  // A cell that touches or passes the right edge of the window, such as Right 400 in a client
  // width of 400, causes one scroll step to the right. The scroll handler is called directly with
  // a made-up message.
  if (HandleAllocated() && GetCellRect(FView.Row(), FView.Col()).Right >= GetClientWidth()) {
    TMessage m{WM_HSCROLL, SB_LINERIGHT, 0, 0};
    TWMScroll s(m);
    WMHScroll(s);
  }
  if (oldIndex != FView.FocusIndex() && FView.Row() >= 0 && FView.Col() >= 0) {
    FireAfterEnterCell();
    AfterEnterCellEditor();
  }
  DrawSelectionFocusRect();
}

void TCustomKelGrid::SelectNext() { InternalSelectNext(false); }

void TCustomKelGrid::InternalSelectNext(Boolean) {
  if (GetRows() < 1 || ErrorRowCol(FView.Row(), FView.Col())) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const Integer oldIndex = FView.FocusIndex();
  // The search writes into these copies, even when it fails, so FView keeps the current cell until
  // the move is certain.
  Integer row = FView.Row(), col = FView.Col();
  // The last cell has index rows * columns - 1, which is 11 on a sheet of 3 by 4. From there no
  // search is made.
  if (FView.FocusIndex() < GetRows() * GetCols() - 1 && FindRightEnterCell(row, col)) {
    FireLeaveCell(FView.Row(), FView.Col());
    // The search has already asked the handler about this cell, so the handler is called a second
    // time for it and should give the same answer.
    if (!FireBeforeEnterCell(row, col)) {
      DrawSelectionFocusRect();
      return;
    }
    InternalClearSelection();
    RestoreFocus();
    FollowRecord(FView.Row(), row, col);
    const Integer newIndex = row * GetCols() + col;
    if (newIndex != FView.FocusIndex()) HideEditor();
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    FView.MoveTo(row, col);
    SelectRow();
  }
  // From here on the code also runs when no next cell was found; the current cell is then scrolled
  // into view and drawn again.
  RestoreFocus();
  GetNearSelectCell(true);
  ShowCell(FView.Row(), FView.Col());
  DrawFocusAfterMove();
  DrawSelectionFocusRect();
  if (HandleAllocated()) {
    UpdateWindow(FHandle);
    if (GetCellRect(FView.Row(), FView.Col()).Right >= GetClientWidth()) {
      TMessage m{WM_HSCROLL, SB_LINERIGHT, 0, 0};
      TWMScroll s(m);
      WMHScroll(s);
    }
  }
  if (oldIndex != FView.FocusIndex()) {
    FireAfterEnterCell();
    AfterEnterCellEditor();
  }
}

// ---- searches

Boolean TCustomKelGrid::FindRightEnterCell(Integer& ARow, Integer& ACol) {
  return FindEnterCell(*this, ARow, ACol, true, 1);
}
Boolean TCustomKelGrid::FindLeftEnterCell(Integer& ARow, Integer& ACol) {
  return FindEnterCell(*this, ARow, ACol, true, -1);
}
Boolean TCustomKelGrid::FindBottomEnterCell(Integer& ARow, Integer& ACol) {
  // In the vertical searches the lines are columns, so with wrapping the search goes from the
  // bottom of one column to the top of the next.
  return FindEnterCell(*this, ARow, ACol, false, 1);
}
Boolean TCustomKelGrid::FindTopEnterCell(Integer& ARow, Integer& ACol) {
  return FindEnterCell(*this, ARow, ACol, false, -1);
}

Boolean TCustomKelGrid::CellFixed(TCellInfo* ACell) const {
  if (ACell == nullptr) return false;
  // A covered cell takes its answer from the cell its block begins on. Its own flag counts only if
  // that position is off the sheet or has no cell object.
  if (!ACell->GetNeedDraw() && !ErrorRowCol(ACell->GetMergeRow(), ACell->GetMergeCol()))
    if (const TCellInfo* origin = FSheet.CellList()->Get(ACell->GetMergeRow() * GetCols() + ACell->GetMergeCol()))
      return origin->GetFixCell();
  return ACell->GetFixCell();
}

Boolean TCustomKelGrid::CellCanSetFocus(Integer Index, Boolean Ask) {
  if (Index < 0 || GetCols() <= 0) return false;
  const Integer row = GetRowByIndex(Index), col = GetColByIndex(Index);
  if (ErrorRowCol(row, col)) return false;
  const TCellInfo* cell = FSheet.CellList()->Get(Index);
  const TRect r = cell ? cell->GetRect() : GetCellRect(row, col);
  // Hidden and collapsed rows and columns are a pixel or less.
  Boolean result = r.Width() > 1 && r.Height() > 1;
  // The handler is asked only about cells that are large enough, and it can turn a true result
  // into false.
  if (result && Ask && FOnBeforeSelectCell) {
    TGridBeforeEvent handler = FOnBeforeSelectCell;
    handler(this, row, col, result);
  }
  return result;
}

// Moves the focus from a cell without height or width to the next shown row below or column to the
// right. It never looks up or left, so the focus stays where it is if nothing is shown there.
void TCustomKelGrid::GetNearSelectCell(Boolean ASetIndex) {
  if (FView.Row() < 0 || FView.Col() < 0 || ErrorRowCol(FView.Row(), FView.Col())) return;
  const TRect r = GetCellRect(FView.Row(), FView.Col());
  Boolean moved = false;
  // A cell object whose merged block is still shown (and which
  // OnBeforeEnterCell lets in) keeps the focus moving on to a shown cell.
  if ((r.Height() == 0 || r.Width() == 0) && CellCanSetFocus(FView.Row() * GetCols() + FView.Col(), true)) {
    if (r.Height() == 0)
      for (Integer row = FView.Row() + 1; row < GetRows(); ++row)
        if (GetRowHeight(row) > 0) {
          FView.SetRow(row);
          moved = true;
          break;
        }
    if (r.Width() == 0)
      for (Integer col = FView.Col() + 1; col < GetCols(); ++col)
        if (GetColWidth(col) > 0) {
          FView.SetCol(col);
          moved = true;
          break;
        }
  }
  // The move may have ended on a covered cell of a merged block; the focus then goes to the cell
  // the block begins on.
  if (moved) {
    const TCellInfo* cell = FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col());
    if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
      FView.SetRow(cell->GetMergeRow());
      FView.SetCol(cell->GetMergeCol());
    }
  }
  if (ASetIndex) FView.SetFocusIndex(FView.Row() * GetCols() + FView.Col());
}

// WMGetDlgCode uses this to let Tab leave the grid. The cell is last when no row below it and no
// column right of it has any size: in a sheet of 10 rows with rows 8 and 9 hidden, a cell in row 7
// can be last.
Boolean TCustomKelGrid::IsLastTabCell(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return false;
  Integer row = ARow, col = ACol;
  GetRealRowCol(row, col);
  const TCellInfo* cell = FSheet.CellList()->Get(row * GetCols() + col);
  // A cell with a tab target of its own, both row and column set, still leads somewhere inside the
  // grid.
  if (cell != nullptr && cell->GetTabNextRow() != -1 && cell->GetTabNextCol() != -1) return false;
  // The first column after the cell: column 2 with a span of 3 gives 5. A span of 0 counts as 1.
  const Integer rightEnd = col + (cell ? std::max<Integer>(cell->GetCols(), 1) : 1);
  if (ARow == GetRows() - 1 && rightEnd == GetCols()) return true;
  for (Integer r = ARow + 1; r < GetRows(); ++r)
    if (GetRowHeight(r) > 0) return false;
  for (Integer c = rightEnd; c < GetCols(); ++c)
    if (GetColWidth(c) > 0) return false;
  return true;
}

}  // namespace kelbox
