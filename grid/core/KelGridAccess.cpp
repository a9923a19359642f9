// Reaching cells: cell objects made on demand, the current cell and the
// multi-cell selection, the read-only rules, and emptying the sheet.
#include <algorithm>

#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

namespace {
// Moves the left and top edges by -By and the right and bottom edges by +By, each through
// ClientEdge. Both callers grow by 3 before repainting.
TRect Grown(const TRect& R, Integer By) {
  return Rect(ClientEdge(R.Left, -By, 0), ClientEdge(R.Top, -By, 0), ClientEdge(R.Right, By, 0),
              ClientEdge(R.Bottom, By, 0));
}
}  // namespace

// Returns the object in a position's slot, creating it on first use, so merely asking fills the
// slot. Code that only wants to look reads CellList directly and handles null. The result is null
// for a position outside the sheet.
TCellInfo* TCustomKelGrid::Cells(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return nullptr;
  // Slots run row by row: with 5 columns, row 2, column 3 is slot 2 * 5 + 3 = 13.
  const Integer index = ARow * GetCols() + ACol;
  if (index >= FSheet.CellList()->GetCount()) return nullptr;  // list not sized to the sheet
  TCellInfo* cell = FSheet.CellList()->Get(index);
  if (cell == nullptr) {
    cell = new TCellInfo(this, ARow, ACol);
    FSheet.CellList()->Put(index, cell);
  }
  return cell;
}

// Tells whether a slot is filled without filling it. The range check comes first, so a bad
// position never becomes a list index.
Boolean TCustomKelGrid::PeekCell(Integer ARow, Integer ACol) const {
  return !ErrorRowCol(ARow, ACol) && FSheet.CellList()->Get(ARow * GetCols() + ACol) != nullptr;
}

// Both corners belong to the selection: (1,1) to (3,2) contains (3,2) but not (3,3). A begin row
// of -1 means nothing is selected, and testing it keeps a query for row -1 from matching.
Boolean TCustomKelGrid::Selected(Integer ARow, Integer ACol) const {
  return FView.MultiSelBegin().Row != -1 && FView.MultiSelBegin().Row <= ARow && ARow <= FView.MultiSelEnd().Row &&
         FView.MultiSelBegin().Col <= ACol && ACol <= FView.MultiSelEnd().Col;
}

// ---- read-only rules

Boolean TCustomKelGrid::CellIsReadOnly(Integer ARow, Integer ACol) const {
  // Rows without a record skip this test and are judged by their column alone.
  if (ARow >= 0 && ARow < static_cast<Integer>(FSheet.RowRecords().size())) {
    if (RowKindTraits(FSheet.RowRecords()[ARow]).MadeByGrouping) return true;
  }
  // A grouped column is locked from the group header row through the footer row, both included.
  const TKelColumn* c = Columns(ACol);
  return c != nullptr && c->FColGrouped && FGroupHeaderRow <= ARow && ARow <= FGroupFooterRow;
}

namespace {
// Steps 2 and 3 of the rule, from a base value.
Boolean ReadOnlyFrom(TCustomKelGrid& g, Integer ARow, Integer ACol, Boolean Value) {
  // With editing off, the answer starts as true whatever the base was. The data and grouping rules
  // are asked only while the value is still false.
  if (!g.GetOptions().Contains(kgoEditing)) Value = true;
  else if (!Value) Value = g.DataCellReadOnly(ARow, ACol) || g.CellIsReadOnly(ARow, ACol);
  // The handler comes last and receives the result so far, even when editing is off.
  if (g.GetOnGetReadOnly()) g.GetOnGetReadOnly()(&g, ARow, ACol, Value);
  return Value;
}
}  // namespace

// The base value is the cell's own flag, or the column's where the slot is empty. No cell object
// is created for the question.
Boolean TCustomKelGrid::InternalCellReadOnly(Integer ARow, Integer ACol) {
  Boolean base = false;
  if (const TCellInfo* cell = ErrorRowCol(ARow, ACol) ? nullptr : FSheet.CellList()->Get(ARow * GetCols() + ACol)) {
    base = cell->GetReadOnly();
  } else if (const TKelColumn* c = Columns(ACol)) {
    base = c->GetReadOnly();
  }
  return ReadOnlyFrom(*this, ARow, ACol, base);
}

Boolean TCustomKelGrid::CellReadOnly(TCellInfo* Cell) {
  if (Cell == nullptr) return true;
  return ReadOnlyFrom(*this, Cell->GetRow(), Cell->GetCol(), Cell->GetReadOnly());
}

// The fixed-cell test stands outside the shared rule, so a fixed cell stays read-only even if the
// handler answered false.
Boolean TCustomKelGrid::GetCellReadOnly(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return true;
  if (TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol)) {
    return CellReadOnly(cell) || cell->GetFixCell();
  }
  return ReadOnlyFrom(*this, ARow, ACol, false);
}

// ---- selection

void TCustomKelGrid::DeleteSelection() {
  if (!FOptions.Contains(kgoEditing)) return;
  TCellArea area;
  // All four coordinates must be set for the block to count; otherwise only the current cell is
  // emptied.
  if (FView.MultiSelBegin().Row != -1 && FView.MultiSelBegin().Col != -1 && FView.MultiSelEnd().Row != -1 &&
      FView.MultiSelEnd().Col != -1) {
    area = TCellArea{FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row,
                     FView.MultiSelEnd().Col};
  } else {
    // While the editor is open, the single current cell is left alone.
    if (FEditors.EditorMode() || ErrorRowCol(FView.Row(), FView.Col())) return;
    const TCellInfo* cell = FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col());
    if (cell == nullptr) return;
    Integer row = FView.Row(), col = FView.Col();
    // A cell covered by a merge passes the deletion on to the merge's origin, which stands for the
    // whole block.
    if (!cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
      row = cell->GetMergeRow();
      col = cell->GetMergeCol();
    }
    area = TCellArea{row, col, row, col};
  }
  // Only positions of the sheet: a stale selection reaching past it is cut.
  area.Row1 = std::max(area.Row1, 0);
  area.Col1 = std::max(area.Col1, 0);
  // With 10 rows, an end row of 12 becomes 9. An area wholly outside the sheet ends up with its
  // start past its end, and the loops do nothing.
  area.Row2 = std::min(area.Row2, GetRows() - 1);
  area.Col2 = std::min(area.Col2, GetCols() - 1);
  TUpdateBatch batch(*this);
  for (Integer row = area.Row1; row <= area.Row2; ++row) {
    for (Integer col = area.Col1; col <= area.Col2; ++col) {
      TCellInfo* cell = FSheet.CellList()->Get(row * GetCols() + col);
      if (cell == nullptr || cell->GetReadOnly()) continue;
      cell->SetText(String());
      cell->SetChecked(false);
      // A posted message is handled after this loop, while FOnChange runs inside it. The cell
      // pointer is therefore fetched anew on each pass and not used after the call.
      if (FDelayFireEvent) PostGridMessage(WM_GRIDCELLCHANGE, row, col);
      else if (FOnChange) FOnChange(this, row, col);
    }
  }
}

void TCustomKelGrid::SelectRow() {
  if (!FOptions.Contains(kgoRowSelect)) return;
  InternalClearSelection();
  if (GetRealRow() < 0 || GetRealCol() < 0 || GetCols() <= 0) {
    FView.ClearSelection();
  } else {
    // The selection takes the area InternalGetSelection returns, while the old selection area
    // keeps the plain row span that was asked for.
    const TCellArea a = InternalGetSelection(FView.Row(), 0, FView.Row(), GetCols() - 1);
    FView.SetOldSelectionArea(TCellArea{FView.Row(), 0, FView.Row(), GetCols() - 1});
    FView.Select(TRowCol{a.Row1, a.Col1}, TRowCol{a.Row2, a.Col2});
  }
  FPointer.SetPainted(FView.MultiSelBegin(), FView.MultiSelEnd());
  if (FView.MultiSelBegin().Row != -1) {
    FPointer.SetMode(gsSelection);
    TRect r = GetSelRect();
    r = GetRectInClient(Grown(r, 3));
    // Held to the end of the block, so the counter is still raised during InternalUpdate.
    const auto invalidating = FCounters.Guard(TUpdateCounters::gkInvalidating);
    InternalUpdate(r, false);
  }
}

void TCustomKelGrid::UpdateFields() {
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i) {
    TKelColumn* c = Columns(i);
    c->BindField(FindDataSetField(c->GetFieldName()));
  }
}

void TCustomKelGrid::ClearSelection() {
  if (FView.MultiSelBegin() == TRowCol{-1, -1} && FView.MultiSelEnd() == TRowCol{-1, -1}) return;
  // Must be read before the selection is cleared, or the area to repaint would be lost.
  const TRect r = GetSelRect();
  FPointer.SetPainted(TRowCol{-1, -1}, TRowCol{-1, -1});
  FView.ClearSelection();
  FPointer.SetMode(gsNormal);
  InvalidateRect(r, false);
}

// ---- the current cell

TCellInfo* TCustomKelGrid::GetSelCell() {
  if (ErrorRowCol(FView.Row(), FView.Col())) return nullptr;
  TCellInfo* cell = Cells(FView.Row(), FView.Col());
  // A covered cell yields its merge origin, which is created if its slot is empty.
  if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
    return Cells(cell->GetMergeRow(), cell->GetMergeCol());
  return cell;
}

Integer TCustomKelGrid::GetRow() {
  if (FView.FocusIndex() < 0 || GetCols() <= 0) return -1;
  const Integer row = FView.FocusIndex() / GetCols();
  // A focus index left over from a taller sheet also resets the stored row, so this getter can
  // change the view.
  if (row > GetRows() - 1) {
    FView.SetRow(-1);
    return -1;
  }
  return row;
}

Integer TCustomKelGrid::GetCol() const {
  if (FView.FocusIndex() < 0 || GetCols() <= 0) return -1;
  return FView.FocusIndex() % GetCols();
}

Integer TCustomKelGrid::GetRealRow() {
  // Reading normalises: a stored row of 7 in a 5-row sheet becomes -1 before it is returned.
  if (FView.Row() < 0 || FView.Row() > GetRows() - 1) FView.SetRow(-1);
  return FView.Row();
}

Integer TCustomKelGrid::GetRealCol() {
  if (FView.Col() < 0 || FView.Col() > GetCols() - 1) FView.SetCol(-1);
  return FView.Col();
}

namespace {
// A cell's rectangle: its object's (a covered cell takes its origin's), or
// the grid's when it has none.
TRect IndexRect(const TCustomKelGrid& g, Integer Index) {
  const Integer row = g.GetRowByIndex(Index);
  const Integer col = g.GetColByIndex(Index);
  const TCellInfo* cell = g.GetCellList()->Get(Index);
  if (cell == nullptr) return g.GetCellRect(row, col);
  return cell->GetRect();  // resolves a covered cell to its origin
}
}  // namespace

// Two cells of one merged block compare equal, since each resolves to the origin's rectangle.
Boolean TCustomKelGrid::EqualCellRect(Integer Index1, Integer Index2) const {
  return IndexRect(*this, Index1) == IndexRect(*this, Index2);
}

void TCustomKelGrid::Init() {
  FView.ClearCurrent();
  FPointer.Rest();
  if (FEditors.EditorMode()) HideEditor();
}

void TCustomKelGrid::InternalSetRow(Boolean DrawFocus) {
  if (FView.Col() == -1) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  RestoreFocus();
  // The caller has already stored the new row and column. They are packed into one index and read
  // back through GetCol and GetRow, which turns a row past the end into -1.
  FView.SetFocusIndex(GetCols() * FView.Row() + FView.Col());
  FView.SetCol(GetCol());
  FView.SetRow(GetRow());
  if (FEditors.EditorMode()) HideEditor();
  if (DrawFocus) {
    const TCellInfo* cell =
        ErrorRowCol(FView.Row(), FView.Col()) ? nullptr : FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col());
    const TCellType type = cell ? cell->GetCellType() : ctEdit;
    // The focus rectangle is left out only when the editor is always shown, the cell is editable
    // and its kind does not toggle.
    if (!FOptions.Contains(kgoAlwaysShowEditor) || GetCellReadOnly(FView.Row(), FView.Col()) ||
        CellKind(type).Toggles) {
      FView.SetSaveIndex(-1);
      DrawFocusRect();
    }
  }
  DrawSelectionFocusRect();
}

void TCustomKelGrid::InvalidateRect(const TRect& R, Boolean Erase) {
  if (!HandleAllocated()) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  RestoreFocus();
  const TRect grown = R.IsEmpty() ? TRect{} : Grown(R, 3);
  const TRect sel = GetSelRect();
  // One update covers both areas: {10,10,20,20} and {15,5,40,12} give {10,5,40,20}.
  const TRect u = Rect(std::min(grown.Left, sel.Left), std::min(grown.Top, sel.Top),
                       std::max(grown.Right, sel.Right), std::max(grown.Bottom, sel.Bottom));
  InternalUpdate(u, Erase);
}

// ---- emptying the sheet

void TCustomKelGrid::ClearItem() {
  FView.ClearRegion();
  FSheet.FreeCells();
  if (!FPhase.Destroying()) {
    ClearOleObject();
    ClearChart();
  }
}

// Both free the cell object in the slot. Removing the slot itself, as a
// plain list would, would shift every later cell into a wrong position and
// leave fewer slots than rows x columns: the slot stays, empty.
void TCustomKelGrid::DeleteItem(Integer Index) { FSheet.FreeCell(Index); }
void TCustomKelGrid::DeleteItem2(Integer Index) { FSheet.FreeCell(Index); }

void TCustomKelGrid::Clear() {
  HideCustomCopyPanel();
  // The editor is hidden while the view still holds the current row and column, which are reset
  // next.
  if (FEditors.EditorMode()) HideEditor();
  FView.SetRow(-1);
  FView.SetCol(-1);
  FView.SetSaveIndex(-1);
  FView.SetOffsets(FMargins.LeftSpace(), FMargins.TopSpace());
  SetPosition(0, sbHorizontal);
  SetPosition(0, sbVertical);
  FView.ClearRegion();
  ClearItem();
  FSheet.Reset();
  CalTotalWH(0, 0);
  FView.SetFocusIndex(-1);
  FPointer.Rest();
  UpdateTitlePanelSize();
  ClearOleObject();
  ClearChart();
  // Tests the sort column before the next line resets it; in the other order the top panel would
  // never be invalidated here.
  if (FRanges.SortCol() != -1 && FTopPanel != nullptr) InvalidateTopPanel();
  FRanges.SortCol() = -1;
  if (FShowPagesLine) GetPages();
  FColumnUserDefined = false;
  Invalidate();
}

}  // namespace kelbox
