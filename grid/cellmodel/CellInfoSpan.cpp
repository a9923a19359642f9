// The span of a merged block: the origin cell holds Rows x Cols, every other
// cell of the block is marked as covered by it. A span only changes here:
// release the old block, clamp and grow the new one over every block it
// touches, mark the new block, keep the grid's merge list.
#include <algorithm>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

// One routine for both directions: Vertical sets the row span, otherwise the
// column span; the other span is clamped and, when the block grows, widened
// to whole touching blocks.
static void SetSpan(TCellInfo* Self, Integer Value, bool Vertical) {
  if (Value <= 0) return;
  TCustomKelGrid* g = Self->GetOwner();
  const Integer R = Self->GetRow();
  const Integer C = Self->GetCol();
  // A cell that is not on the sheet has no block to span.
  if (g->ErrorRowCol(R, C)) return;

  if (!g->GetCustomCopying()) g->HideCustomCopyPanel();
  Self->CheckNil();
  g->ClearRowCaled(R);
  Self->RestoreNeedDraw();

  TCellRec* rec = Self->FData();
  // The span across the direction being set never reaches past the sheet.
  if (Vertical) {
    if (static_cast<int64_t>(C) + rec->FCols > g->GetCols()) rec->FCols = static_cast<uint32_t>(g->GetCols() - C);
  } else {
    if (static_cast<int64_t>(R) + rec->FRows > g->GetRows()) rec->FRows = static_cast<uint32_t>(g->GetRows() - R);
  }
  const Integer limit = Vertical ? g->GetRows() - R : g->GetCols() - C;
  Integer n = std::min(Value, limit);

  if (n > 1) g->AddMergeCell(Self);

  const Integer current = static_cast<Integer>(Vertical ? rec->FRows : rec->FCols);
  if (n > current) {
    const TCellArea a = Vertical
        ? g->InternalGetSelection2(R, C, R + n - 1, C + static_cast<Integer>(rec->FCols) - 1, true)
        : g->InternalGetSelection2(R, C, R + static_cast<Integer>(rec->FRows) - 1, C + n - 1, true);
    const Integer height = a.Row2 - a.Row1 + 1;
    const Integer width = a.Col2 - a.Col1 + 1;
    if (a.Row1 != R || a.Col1 != C) {
      // The touched blocks reach above or left of this cell: the block
      // belongs to the cell at the enlarged rectangle's corner.
      TCellInfo* origin = EnsureCellAt(*g, a.Row1, a.Col1);
      origin->SetRows(height);
      origin->SetCols(width);
      return;
    }
    if (Vertical) {
      n = height;
      if (static_cast<Integer>(rec->FCols) < width) rec->FCols = static_cast<uint32_t>(width);
    } else {
      n = width;
      if (static_cast<Integer>(rec->FRows) < height) rec->FRows = static_cast<uint32_t>(height);
    }
  }

  TRect repaint;
  if (Vertical) {
    g->RestoreFocus();
    rec->FRows = static_cast<uint32_t>(n);
    TUpdateBatch quiet(*g, TBatchEnd::Quiet);
    Self->CalNeedDraw();
    g->UpdateTitlePanelSize();
    repaint =
        TRect{0, ClientEdge(g->GetMinRowsH(R - 1), g->GetTopMargin(), g->GetTopOff()), g->GetWidth(), g->GetHeight()};
  } else {
    rec->FCols = static_cast<uint32_t>(n);
    TUpdateBatch quiet(*g, TBatchEnd::Quiet);
    Self->CalNeedDraw();
    g->RestoreFocus();
    g->UpdateTitlePanelSize();
    repaint =
        TRect{ClientEdge(g->GetMinColsW(C - 1), g->GetLeftMargin(), g->GetLeftOff()), 0, g->GetWidth(), g->GetHeight()};
  }
  if (g->GetUpdateCount() == 0) g->InvalidateRect(repaint, false);
  if (rec->FRows == 1 && rec->FCols == 1) g->DeleteMergeCell(Self);
  if (g->GetUpdateCount() == 0) g->UpdateCrossFlag();
  // An open in-place editor standing on the block moves to its new
  // rectangle: the first editor kind found on this cell or on its origin.
  if (g->GetEditorMode()) {
    const Integer mr = Self->GetMergeRow(), mc = Self->GetMergeCol();
    for (TEditControlType kind : {ectEdit, ectMemo, ectRichEdit}) {
      if (g->EditorOnCell(kind, R, C, false)) {
        g->UpdateEditorPos(g->CellEditRect(C, R));
        return;
      }
      if (g->EditorOnCell(kind, mr, mc, false)) {
        g->UpdateEditorPos(g->CellEditRect(mc, mr));
        return;
      }
    }
  }
}

void TCellInfo::SetRows(Integer Value) {
  const TCustomKelGrid::TStructureOp op(*FOwner);
  SetSpan(this, Value, true);
}
void TCellInfo::SetCols(Integer Value) {
  const TCustomKelGrid::TStructureOp op(*FOwner);
  SetSpan(this, Value, false);
}

void TCellInfo::CalNeedDraw() {
  const Integer rows = GetRows();
  const Integer cols = GetCols();
  if (rows <= 1 && cols <= 1) return;
  for (Integer i = 0; i < rows; ++i) {
    for (Integer j = 0; j < cols; ++j) {
      if (i == 0 && j == 0) continue;
      TCellInfo* cell = EnsureCellAt(*FOwner, FRow + i, FCol + j);
      if (cell == nullptr) continue;
      cell->CheckNil();
      TCellRec* r = cell->FData();
      r->SetFlag(cfNeedDraw, false);
      r->FMergeRow = FRow;
      r->FMergeCol = FCol;
      r->FRows = 1;
      r->FCols = 1;
    }
  }
}

void TCellInfo::RestoreNeedDraw() {
  const Integer rows = GetRows();
  const Integer cols = GetCols();
  if (rows <= 1 && cols <= 1) return;
  for (Integer i = 0; i < rows; ++i) {
    for (Integer j = 0; j < cols; ++j) {
      TCellInfo* cell = PeekCellAt(*FOwner, FRow + i, FCol + j);
      if (cell == nullptr) continue;
      cell->CheckNil();
      TCellRec* r = cell->FData();
      r->SetFlag(cfNeedDraw, true);
      r->FMergeRow = -1;
      r->FMergeCol = -1;
    }
  }
}

}  // namespace kelbox
