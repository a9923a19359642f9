// Setting the row and column counts and appending rows and columns. The four
// parallel structures (row-major cell list, row array, column objects,
// merged blocks) change together here.
#include <vector>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

// Column objects 0..N-1 at the default width with running totals.
void BuildColumns(TCustomKelGrid& g, Integer N) {
  // The total is carried from one callback to the next, so the columns have to be built in index
  // order. Three columns of 64 get totals of 64, 128 and 192.
  Integer total = 0;
  g.FSheet.ResetCols(N, [&g, &total](Integer i) {
    TKelColumn* c = NewColumn(g, i, g.FDefaultColWidth);
    total = SaturatedSum(total, c->FWidth);
    c->TotalWidth = total;
    return c;
  });
}

void TCustomKelGrid::SetRows(Integer N) {
  const TStructureOp op(*this);
  if (N < 0) return;
  // Bound to a dataset with records, the rows follow the records.
  if (DataLinkActive() && DataSetRecordCount()) return;
  InterSetRows(N);
}

void TCustomKelGrid::InterSetRows(Integer N) {
  // Setting the present count again keeps the sheet and its contents, and a count that does not
  // fit is refused before anything is cleared.
  if (N < 0 || N == GetRows() || !SheetFits(N, GetCols())) return;
  HideCustomCopyPanel();
  // Sorting and grouping describe the rows that are about to be replaced, so both states are
  // dropped first.
  FRanges.Sorted() = false;
  SetGroupedFalse();
  if (FEditors.EditorMode()) HideEditor();
  ClearSelection();
  ClearRow();
  BuildRows(*this, N);
  {
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    // All new rows have the default height, so a product gives the total. It is taken in 64 bits
    // because 150,000,000 rows of 20 pixels would already pass the 32-bit range before
    // SaturatedSum could hold it.
    FGridHeight = SaturatedSum(int64_t{N} * FDefaultRowHeight, FMargins.Top(), FMargins.Bottom(), GetShadowWidth());
    UpdateScrollRange();
  }
  ClearItem();
  LayoutAfterRebuild(*this);
}

void TCustomKelGrid::InternalSetRows(Integer N) {
  // Unlike InterSetRows, an equal count is not skipped here: the row records are still reset to
  // the default height.
  if (N < 0 || !SheetFits(N, GetCols())) return;
  FSheet.ResetRows(N, NewRowRecord(*this, FDefaultRowHeight));
  {
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    FGridHeight = SaturatedSum(int64_t{N} * FDefaultRowHeight, FMargins.Top(), FMargins.Bottom(), GetShadowWidth());
  }
  UpdateControlPos();
}

void TCustomKelGrid::SetCols(Integer N) {
  const TStructureOp op(*this);
  if (N < 0 || N > MaxGridCols || N == GetCols() || !SheetFits(GetRows(), N)) return;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  ClearSelection();
  ClearCol();
  // The focus index is row times column count plus column, so an index made with the old count
  // would name another cell.
  FView.SetFocusIndex(-1);
  Init();
  // The columns built next are plain defaults, so the mark for a user's own layout no longer
  // applies.
  FColumnUserDefined = false;
  BuildColumns(*this, N);
  {
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    FGridWidth = SaturatedSum(int64_t{N} * FDefaultColWidth, FMargins.Left(), FMargins.Right(), GetShadowWidth());
    UpdateScrollRange();
  }
  ClearItem();
  LayoutAfterRebuild(*this);
}

void TCustomKelGrid::InternalSetCols(Integer N) {
  if (N < 0 || N > MaxGridCols || !SheetFits(GetRows(), N)) return;
  ClearSelection();
  FView.SetFocusIndex(-1);
  Init();
  FSheet.ResetCols(N, [this](Integer i) { return NewColumn(*this, i, FDefaultColWidth); });
  FGridWidth = SaturatedSum(int64_t{N} * FDefaultColWidth, FMargins.Left(), FMargins.Right(), GetShadowWidth());
  UpdateControlPos();
}

void TCustomKelGrid::AppendRow(Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  // The sum is widened before adding, so a huge Count cannot wrap round and pass the check.
  if (!SheetFits(static_cast<int64_t>(GetRows()) + Count, GetCols())) return;
  HideCustomCopyPanel();
  FreezeRecordNumbers(*this);
  ClearSelection();

  // An empty grid has no last row to take a height or format from, so the rows are built from
  // defaults and CopyFormat has no effect.
  if (GetRows() == 0) {
    BuildRows(*this, Count);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  const Integer oldRows = GetRows();
  if (FView.Row() >= 0) RestoreFocus();
  const TRowInfo last = FSheet.RowRecords().back();
  std::vector<TRowInfo> added(static_cast<size_t>(Count));
  // The new totals continue from the old last row: after a total of 200, rows of 20 get 220 and
  // 240. Earlier rows keep theirs.
  Integer total = last.TotalHeight;
  for (TRowInfo& r : added) {
    r = last;
    if (last.Height < 2) {
      // A hidden or collapsed last row is no model for a new row: it gets
      // the default height and is shown.
      r = NewRowRecord(*this, FDefaultRowHeight);
    }
    total += r.Height;
    r.TotalHeight = total;
    // The copied record still carries the last row's kind, record number and grouping column,
    // which belong to that row alone.
    SetRowKind(r, TRowKind::Record);
    r.DBRecNo = r.GroupedCol = 0;
    r.Caled = false;
  }
  FSheet.AppendRows(added);
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    for (Integer c = 0; c < GetCols(); ++c)
      if (TCellInfo* cell = PeekCellAt(*this, oldRows - 1, c)) ResetCellFrame(cell);
  } else {
    TUpdateBatch batch(*this);
    for (Integer r = oldRows; r < GetRows(); ++r) {
      for (Integer c = 0; c < GetCols(); ++c) {
        TCellInfo* src = PeekCellAt(*this, oldRows - 1, c);
        // Where the last row has no cell, the new rows get none either.
        if (src == nullptr) continue;
        TCellInfo* dst = EnsureCellAt(*this, r, c);
        dst->CheckNil();
        dst->SetCols(src->GetCols());
        dst->InternalAssign(src);
        // Only the format is wanted, so the text that came with the assignment is dropped.
        dst->FText.Clear();
        ResetCellFrame(src);
      }
    }
    batch.Close();
    UpdateTitlePanelSize();
  }

  // The band starts at the old last row, not at the first new one, because that row's frames were
  // reset too. With 5 old rows the index is 3, the row before it.
  const TRect band{0, ClientEdge(GetMinRowsH(oldRows - 2), FMargins.Top(), FView.TopOff()),
                   GetWidth() - GetShadowWidth(), GetHeight()};
  UpdatePanelRect(1, band);
  CalViewRegion();
  if (FShowPagesLine) GetPages();
  // Inside an update batch or on a hidden grid only the repaint is left out; the layout steps
  // around it still run.
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    SetRedraw(true);
    InvalidateRect(band, false);
  }
  UpdateControlPos();
}

void TCustomKelGrid::AppendCol(Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (static_cast<int64_t>(GetCols()) + Count > MaxGridCols ||
      !SheetFits(GetRows(), static_cast<int64_t>(GetCols()) + Count))
    return;
  HideCustomCopyPanel();
  ClearSelection();

  if (GetCols() == 0) {
    ClearItem();
    BuildColumns(*this, Count);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  const Integer oldCols = GetCols();
  const Integer newCols = GetCols() + Count;
  if (FView.Col() >= 0) RestoreFocus();
  const TKelColumn* last = Columns(oldCols - 1);
  // Only the width is taken from the last column, and a collapsed one, narrower than 2 pixels,
  // gives way to the default.
  const Integer width = last->FWidth < 2 ? FDefaultColWidth : last->FWidth;
  FSheet.AppendCols(Count, [this, width](Integer i) { return NewColumn(*this, i, width); });
  // The cell list is row-major, so more columns renumber the current cell. Row 2, column 1 is
  // index 11 with 5 columns and 15 with 7.
  if (FView.FocusIndex() >= 0 && FView.Row() >= 0 && FView.Col() >= 0)
    FView.SetFocusIndex(FView.Row() * GetCols() + FView.Col());
  CalTotalWH(2, oldCols);
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    for (Integer r = 0; r < GetRows(); ++r)
      if (TCellInfo* cell = PeekCellAt(*this, r, oldCols - 1)) ResetCellFrame(cell);
  } else {
    TUpdateBatch batch(*this);
    for (Integer c = oldCols; c < newCols; ++c) {
      // Several covered cells in the source column can name the same origin. The Added flag lets
      // it grow once per new column, and this list remembers which flags to clear.
      std::vector<TCellInfo*> widened;
      for (Integer r = 0; r < GetRows(); ++r) {
        TCellInfo* src = PeekCellAt(*this, r, oldCols - 1);
        if (src == nullptr) continue;
        TCellInfo* dst = EnsureCellAt(*this, r, c);
        // A block that ends in the source column grows by the new column.
        if (!src->GetNeedDraw()) {
          TCellInfo* origin = PeekCellAt(*this, src->GetMergeRow(), src->GetMergeCol());
          // The block must end right before the new column. An origin in column 1 spanning 2
          // columns meets column 3 and grows to 3; for column 4 the sum is 1 + 3, so it grows
          // again.
          if (origin != nullptr && !origin->GetAdded() && origin->GetCol() + origin->GetCols() == c) {
            origin->SetCols(origin->GetCols() + 1);
            origin->SetAdded(true);
            widened.push_back(origin);
          }
        }
        dst->CheckNil();
        dst->SetRows(src->GetRows());
        dst->InternalAssign(src);
        dst->FText.Clear();
        ResetCellFrame(src);
      }
      // Without clearing the flags here, the next new column would find the blocks marked and
      // leave them too narrow.
      for (TCellInfo* origin : widened) origin->SetAdded(false);
    }
    batch.Close();
    UpdateTitlePanelSize();
  }

  const TRect band{ClientEdge(GetMinColsW(oldCols - 2), FMargins.Left(), FView.LeftOff()), 0, GetWidth(),
                   GetHeight() - GetShadowWidth()};
  UpdatePanelRect(2, band);
  CalViewRegion();
  if (FShowPagesLine) GetPages();
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    SetRedraw(true);
    InvalidateRect(band, false);
  }
  UpdateControlPos();
}

}  // namespace kelbox
