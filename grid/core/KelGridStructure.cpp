// Setting the row and column counts and appending rows and columns. The four
// parallel structures (row-major cell list, row array, column objects,
// merged blocks) change together here.
#include <cstring>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

// Column objects 0..N-1 at the default width with running totals.
void BuildColumns(TCustomKelGrid& g, Integer N) {
  Integer total = 0;
  for (Integer i = 0; i < N; ++i) {
    TKelColumn* c = NewColumn(g, i, g.FDefaultColWidth);
    total = SaturatedSum(total, c->FWidth);
    c->TotalWidth = total;
    g.FColumns->Add(c);
  }
}

void TCustomKelGrid::SetRows(Integer N) {
  const TStructureOp op(*this);
  if (N < 0) return;
  // Bound to a dataset with records, the rows follow the records.
  if (DataLinkActive() && DataSetRecordCount()) return;
  InterSetRows(N);
}

void TCustomKelGrid::InterSetRows(Integer N) {
  if (N < 0 || N == FRows || !SheetFits(N, FCols)) return;
  HideCustomCopyPanel();
  FSorted = false;
  SetGroupedFalse();
  if (FEditorMode) HideEditor();
  ClearSelection();
  ClearRow();
  FRows = N;
  BuildRows(*this, N);
  InUpdate = true;
  FGridHeight = SaturatedSum(int64_t{N} * FDefaultRowHeight, FTopMargin, FBottomMargin, GetShadowWidth());
  UpdateScrollRange();
  InUpdate = false;
  ClearItem();
  ResizeCellList(*this, FRows * FCols);
  LayoutAfterRebuild(*this);
}

void TCustomKelGrid::InternalSetRows(Integer N) {
  if (N < 0 || !SheetFits(N, FCols)) return;
  FRows = N;
  InUpdate = true;
  FGridHeight = SaturatedSum(int64_t{N} * FDefaultRowHeight, FTopMargin, FBottomMargin, GetShadowWidth());
  InUpdate = false;
  FRowHeights.assign(static_cast<size_t>(N), NewRowRecord(*this, FDefaultRowHeight));
  FCustomRows.clear();
  UpdateControlPos();
}

void TCustomKelGrid::SetCols(Integer N) {
  const TStructureOp op(*this);
  if (N < 0 || N > MaxGridCols || N == FCols || !SheetFits(FRows, N)) return;
  HideCustomCopyPanel();
  if (FEditorMode) HideEditor();
  ClearSelection();
  ClearCol();
  FFocusIndex = -1;
  Init();
  FCols = N;
  FColumnUserDefined = false;
  BuildColumns(*this, N);
  InUpdate = true;
  FGridWidth = SaturatedSum(int64_t{N} * FDefaultColWidth, FLeftMargin, FRightMargin, GetShadowWidth());
  UpdateScrollRange();
  InUpdate = false;
  ClearItem();
  ResizeCellList(*this, FRows * FCols);
  LayoutAfterRebuild(*this);
}

void TCustomKelGrid::InternalSetCols(Integer N) {
  if (N < 0 || N > MaxGridCols || !SheetFits(FRows, N)) return;
  ClearSelection();
  FFocusIndex = -1;
  Init();
  // The old column objects would be left behind the new ones otherwise.
  ClearColumnObj();
  FCols = N;
  FGridWidth = SaturatedSum(int64_t{N} * FDefaultColWidth, FLeftMargin, FRightMargin, GetShadowWidth());
  for (Integer i = 0; i < N; ++i) FColumns->Add(NewColumn(*this, i, FDefaultColWidth));
  UpdateControlPos();
}

void TCustomKelGrid::AppendRow(Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (!SheetFits(static_cast<int64_t>(FRows) + Count, FCols)) return;
  HideCustomCopyPanel();
  FreezeRecordNumbers(*this);
  ClearSelection();

  if (FRows == 0) {
    FRows = Count;
    BuildRows(*this, Count);
    ResizeCellList(*this, FRows * FCols);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  const Integer oldRows = FRows;
  if (FRow >= 0) RestoreFocus();
  ResizeCellList(*this, (FRows + Count) * FCols);
  FRows += Count;
  const TRowInfo last = FRowHeights.back();
  for (Integer i = 0; i < Count; ++i) {
    TRowInfo r = last;
    if (last.Height < 2) {
      // A hidden or collapsed last row is no model for a new row: it gets
      // the default height and is shown.
      r = NewRowRecord(*this, FDefaultRowHeight);
    }
    r.TotalHeight = FRowHeights.back().TotalHeight + r.Height;
    r.RowType = r.DBRecNo = r.GroupedCol = 0;
    r.Caled = false;
    FRowHeights.push_back(r);
  }
  if (!FCustomRows.empty()) FCustomRows.resize(FRowHeights.size(), 0);
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    for (Integer c = 0; c < FCols; ++c)
      if (TCellInfo* cell = PeekCellAt(*this, oldRows - 1, c)) ResetCellFrame(cell);
  } else {
    TUpdateBatch batch(*this);
    for (Integer r = oldRows; r < FRows; ++r) {
      for (Integer c = 0; c < FCols; ++c) {
        TCellInfo* src = PeekCellAt(*this, oldRows - 1, c);
        if (src == nullptr) continue;
        TCellInfo* dst = EnsureCellAt(*this, r, c);
        dst->CheckNil();
        dst->SetCols(src->GetCols());
        dst->InternalAssign(src);
        dst->FText.Clear();
        ResetCellFrame(src);
      }
    }
    batch.Close();
    UpdateTitlePanelSize();
  }

  const TRect band{0, ClientEdge(GetMinRowsH(oldRows - 2), FTopMargin, FTopOff), GetWidth() - GetShadowWidth(),
                   GetHeight()};
  UpdatePanelRect(1, band);
  CalViewRegion();
  if (FShowPagesLine) GetPages();
  if (FUpdateCount == 0 && GetVisible()) {
    SetRedraw(true);
    InvalidateRect(band, false);
  }
  UpdateControlPos();
}

void TCustomKelGrid::AppendCol(Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (static_cast<int64_t>(FCols) + Count > MaxGridCols || !SheetFits(FRows, static_cast<int64_t>(FCols) + Count)) return;
  HideCustomCopyPanel();
  ClearSelection();

  if (FCols == 0) {
    FCols = Count;
    ClearItem();
    ResizeCellList(*this, FRows * FCols);
    ClearColumnObj();
    BuildColumns(*this, Count);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  const Integer oldCols = FCols;
  const Integer newCols = FCols + Count;
  if (FCol >= 0) RestoreFocus();
  // Each row gets Count empty slots at its end; moving from the bottom row
  // up never overwrites a slot that is still to be moved.
  ResizeCellList(*this, FRows * newCols);
  void** list = FCellList->GetList();
  for (Integer r = FRows - 1; r >= 0; --r) {
    std::memmove(list + static_cast<size_t>(r) * newCols, list + static_cast<size_t>(r) * oldCols,
                 static_cast<size_t>(oldCols) * sizeof(void*));
    std::memset(list + static_cast<size_t>(r) * newCols + oldCols, 0, static_cast<size_t>(Count) * sizeof(void*));
  }
  FCols = newCols;
  if (FFocusIndex >= 0 && FRow >= 0 && FCol >= 0) FFocusIndex = FRow * FCols + FCol;

  const TKelColumn* last = Columns(oldCols - 1);
  const Integer width = last->FWidth < 2 ? FDefaultColWidth : last->FWidth;
  for (Integer i = oldCols; i < newCols; ++i) FColumns->Add(NewColumn(*this, i, width));
  CalTotalWH(2, oldCols);
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    for (Integer r = 0; r < FRows; ++r)
      if (TCellInfo* cell = PeekCellAt(*this, r, oldCols - 1)) ResetCellFrame(cell);
  } else {
    TUpdateBatch batch(*this);
    for (Integer c = oldCols; c < newCols; ++c) {
      std::vector<TCellInfo*> widened;
      for (Integer r = 0; r < FRows; ++r) {
        TCellInfo* src = PeekCellAt(*this, r, oldCols - 1);
        if (src == nullptr) continue;
        TCellInfo* dst = EnsureCellAt(*this, r, c);
        // A block that ends in the source column grows by the new column.
        if (!src->GetNeedDraw()) {
          TCellInfo* origin = PeekCellAt(*this, src->GetMergeRow(), src->GetMergeCol());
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
      for (TCellInfo* origin : widened) origin->SetAdded(false);
    }
    batch.Close();
    UpdateTitlePanelSize();
  }

  const TRect band{ClientEdge(GetMinColsW(oldCols - 2), FLeftMargin, FLeftOff), 0, GetWidth(),
                   GetHeight() - GetShadowWidth()};
  UpdatePanelRect(2, band);
  CalViewRegion();
  if (FShowPagesLine) GetPages();
  if (FUpdateCount == 0 && GetVisible()) {
    SetRedraw(true);
    InvalidateRect(band, false);
  }
  UpdateControlPos();
}

}  // namespace kelbox
