// The mouse cursor over the grid and its header strips: split cursors over
// sizing edges, the hand over hyperlinks, each cell's own cursor, and the
// application's choice (OnSetCursor, then OnGetCellData) last.
#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Application.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Window.h"

namespace kelbox {

TCellInfo* TCustomKelGrid::HintCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) {
  ARow = ACol = -1;
  if (GetRows() < 1 || GetCols() < 1 || FSheet.CellList()->GetCount() == 0) return nullptr;
  // Beyond the sheet (over the title strips or past the last cell) is no
  // cell at all.
  const TRect first = GetCellRect(0, 0), last = GetCellRect(GetRows() - 1, GetCols() - 1);
  if (P.X < first.Left || P.Y < first.Top || P.X >= last.Right || P.Y >= last.Bottom) return nullptr;
  Integer row = -1, col = -1;
  RealCellFromPoint(P, row, col);
  if (ErrorRowCol(row, col)) return nullptr;
  TCellInfo* cell = static_cast<TCellInfo*>(FSheet.CellList()->Get(row * GetCols() + col));
  if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
    row = cell->GetMergeRow();
    col = cell->GetMergeCol();
    cell = static_cast<TCellInfo*>(FSheet.CellList()->Get(row * GetCols() + col));
  }
  ARow = row;
  ACol = col;
  return cell;
}

TCursor TCustomKelGrid::CursorAt(const TPoint& P) {
  if (FPointer.Mode() == gsRowSizing) return crVSplit;
  if (FPointer.Mode() == gsColSizing) return crHSplit;
  if (FPointer.Mode() != gsNormal && FPointer.Mode() != gsSelection) return crDefault;
  Integer edge = -1;
  if (FOptions.Contains(kgoColSizing) && ToMoveCol(P, edge)) return crHSplit;
  if (FOptions.Contains(kgoRowSizing) && ToMoveRow(P, edge)) return crVSplit;
  Integer row = -1, col = -1;
  TCellInfo* cell = HintCellFromPoint(P, row, col);
  if (row == -1) return GetCursor();
  TCursor cursor;
  if (cell != nullptr) {
    cursor = CellKind(cell->GetCellType()).Link ? crHandPoint : cell->GetCursor();
    if (cursor == crDefault) cursor = GetCursor();
  } else {
    cursor = CellKind(GetDefaultCellType(row, col)).Link ? crHandPoint : GetCursor();
  }
  if (FOnSetCursor) FOnSetCursor(this, row, col, CellRect(row, col), P.X, P.Y, cursor);
  // The cell data the application hands out for painting may name a
  // cursor too; it has the last word, as its other attributes do.
  if (FOnGetCellData && FRenderCaches.CellData()) {
    FRenderCaches.CellData()->Init();
    TGetCellDataEvent handler = FOnGetCellData;
    handler(this, row, col, FRenderCaches.CellData());
    if (FRenderCaches.CellData()->TestSet(cdCursor)) cursor = FRenderCaches.CellData()->GetCursor();
  }
  return cursor;
}

void TCustomKelGrid::WMSetCursor(TWMSetCursor& Message) {
  if (FPhase.Designing() || Message.HitTest() != HTCLIENT) return TCustomControl::WMSetCursor(Message);
  // The strips pass their WM_SETCURSOR on; the grid answers for all three.
  const HWND under = WindowFromPoint(FPointer.HitTest());
  const Boolean ours = under == FHandle ||
                       (FTopPanel && FTopPanel->HandleAllocated() && under == FTopPanel->GetHandle()) ||
                       (FLeftPanel && FLeftPanel->HandleAllocated() && under == FLeftPanel->GetHandle());
  if (!ours || Screen == nullptr) return TCustomControl::WMSetCursor(Message);
  const TPoint client = ScreenToClient(FPointer.HitTest());
  const TCursor cursor = CursorAt(client);
  ::kelbox::SetCursor(Screen->GetCursors(cursor));
  Message.SetResult(1);
  // Over a sizing edge or while sizing no hint is looked for.
  if ((FPointer.Mode() == gsNormal || FPointer.Mode() == gsSelection) && cursor != crHSplit && cursor != crVSplit)
    UpdateCellHint(client);
}

}  // namespace kelbox
