// Inserting and deleting rows and columns. The cell list is re-laid with
// block moves; merged blocks are released (or split) first and re-applied
// afterwards, so every covered cell names a surviving origin.
#include <cstring>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

namespace {

constexpr Integer kIconInformation = 0x40;  // the information icon of a message box
const char16_t* const kHintCaption = u"提示";

}  // namespace

// The current cell's list index, or -1 without a current cell.
void TCustomKelGrid::RecomputeFocusIndex(TCustomKelGrid& g) {
  g.FFocusIndex = g.ErrorRowCol(g.FRow, g.FCol) ? -1 : g.FRow * g.FCols + g.FCol;
}

namespace {

// Tells the application that the current cell changed under it.
void AfterEnterCell(TCustomKelGrid& g) {
  g.SelectRow();
  if (g.ErrorRowCol(g.GetCurrentRow(), g.GetCurrentCol())) return;
  if (g.GetDelayFireEvent()) g.PostGridMessage(WM_USER + 113, g.GetCurrentRow(), g.GetCurrentCol());
  else if (g.GetOnAfterEnterCell()) g.GetOnAfterEnterCell()(&g, g.GetCurrentRow(), g.GetCurrentCol());
  g.ShowBlob();
}

// Inserted cells copy the format of a neighbouring source; a new cell that
// lies inside a merged block widens that block once per inserted line.
// Vertical: Pos is a new row, else a new column; Src is the line copied.
void CopyLineFormat(TCustomKelGrid& g, Integer Pos, Integer Src, bool Vertical) {
  std::vector<TCellInfo*> widened;
  const Integer across = Vertical ? g.GetCols() : g.GetRows();
  for (Integer k = 0; k < across; ++k) {
    TCellInfo* src = Vertical ? PeekCellAt(g, Src, k) : PeekCellAt(g, k, Src);
    if (src == nullptr) continue;
    TCellInfo* dst = Vertical ? EnsureCellAt(g, Pos, k) : EnsureCellAt(g, k, Pos);
    if (!dst->GetNeedDraw()) {
      TCellInfo* origin = PeekCellAt(g, dst->GetMergeRow(), dst->GetMergeCol());
      if (origin != nullptr && !origin->GetAdded()) {
        if (Vertical)
          origin->SetRows(origin->GetRows() + 1);
        else
          origin->SetCols(origin->GetCols() + 1);
        origin->SetAdded(true);
        widened.push_back(origin);
      }
    }
    dst->CheckNil();
    if (Vertical)
      dst->SetCols(src->GetCols());
    else
      dst->SetRows(src->GetRows());
    dst->InternalAssign(src);
    dst->ClearStoredText();
    g.ResetCellFrame(src);
  }
  for (TCellInfo* origin : widened) origin->SetAdded(false);
}

// Moves the cell objects in slots From..To-1 by Delta rows (Vertical) or
// columns; for columns only the cells at FromCol or right of it move. The
// raw slot array is walked: this runs once per inserted or deleted line over
// the whole sheet.
void ShiftCells(TCustomKelGrid& g, Integer From, Integer To, Integer Delta, bool Vertical, Integer FromCol = 0) {
  void** list = g.GetCellList()->GetList();
  for (Integer i = From; i < To; ++i) {
    auto* cell = static_cast<TCellInfo*>(list[i]);
    if (cell == nullptr) continue;
    if (Vertical)
      cell->SetRow(cell->GetRow() + Delta);
    else if (cell->GetCol() >= FromCol)
      cell->SetCol(cell->GetCol() + Delta);
  }
}

// Re-points the covered cells of every listed origin to the origin's present
// position after the origins moved with their rows or columns.
void RepointBlocks(TCustomKelGrid& g) {
  for (Integer i = 0; i < g.GetMergeCells()->GetCount(); ++i) {
    auto* origin = static_cast<TCellInfo*>(g.GetMergeCells()->Get(i));
    if (!origin->GetNeedDraw()) continue;
    for (Integer r = 0; r < origin->GetRows(); ++r)
      for (Integer c = 0; c < origin->GetCols(); ++c) {
        if (r == 0 && c == 0) continue;
        TCellInfo* cell = PeekCellAt(g, origin->GetRow() + r, origin->GetCol() + c);
        if (cell == nullptr || cell->FData() == nullptr) continue;
        cell->FData()->FMergeRow = origin->GetRow();
        cell->FData()->FMergeCol = origin->GetCol();
      }
  }
}

// Refuses a structure change on a grouped grid with a hint; true when refused.
bool RefusedWhileGrouped(TCustomKelGrid& g, const char16_t* Message) {
  if (!g.GetGrouped()) return false;
  g.MessageBox(Message, kHintCaption, kIconInformation);
  return true;
}

// Whether the editor is to be shown again on the current cell after a change.
bool EditorAlwaysShown(TCustomKelGrid& g) {
  return g.GetOptions().Contains(kgoAlwaysShowEditor) && !g.ErrorRowCol(g.GetCurrentRow(), g.GetCurrentCol()) &&
         !g.GetCellReadOnly(g.GetCurrentRow(), g.GetCurrentCol());
}

// The part of the view from line Pos to the far edge: the rows from Pos down
// (Vertical) or the columns from Pos rightwards.
TRect BandFrom(TCustomKelGrid& g, Integer Pos, bool Vertical) {
  if (Vertical)
    return TRect{0, ClientEdge(g.GetMinRowsH(Pos - 1), g.GetTopMargin(), g.GetTopOff()),
                 g.GetWidth() - g.GetShadowWidth(), g.GetHeight()};
  return TRect{ClientEdge(g.GetMinColsW(Pos - 1), g.GetLeftMargin(), g.GetLeftOff()), 0, g.GetWidth(),
               g.GetHeight() - g.GetShadowWidth()};
}

// Moves the current row (or column) index Cur for the deleted line Pos, with
// Count lines left: lines after Pos move back by one; on the deleted line the
// index stays unless the first line went (no current cell then) or it fell
// past the end. True where the current cell moved or went.
bool FollowDeletedLine(Integer& Cur, Integer Pos, Integer Count) {
  const Integer old = Cur;
  if (Cur > Pos) {
    --Cur;
  } else if (Cur == Pos) {
    if (Pos == 0)
      Cur = -1;
    else if (Pos > Count - 1)
      Cur = Count - 1;
  }
  return old >= Pos && old >= 0;
}

// The Count inserted lines from Pos on take the format of the line before
// them (of the first line after them when inserted at the start).
void CopyFormatToInserted(TCustomKelGrid& g, Integer Pos, Integer Count, bool Vertical) {
  TUpdateBatch batch(g);
  const Integer src = Pos > 0 ? Pos - 1 : Pos + Count;
  for (Integer k = Pos; k < Pos + Count; ++k) CopyLineFormat(g, k, src, Vertical);
}

// Formulas, view region, page breaks and repaint of the band from Pos on
// after Count rows (Vertical) or columns were inserted at Pos.
void RelayoutAfterInsert(TCustomKelGrid& g, Integer Pos, Integer Count, bool Vertical) {
  g.ResetFormula(Pos, Count, Vertical ? 1 : 2, false, true);

  g.UpdateTitlePanelSize();
  g.CalViewRegion();
  if (g.GetShowPagesLine()) g.GetPages();
  const TRect band = BandFrom(g, Pos, Vertical);
  g.UpdatePanelRect(Vertical ? 1 : 2, band);
  if (g.GetUpdateCount() == 0 && g.GetVisible()) {
    g.SetRedraw(true);
    g.InternalInvalidateRect(band, false);
  }
  g.UpdateControlPos();
  if (EditorAlwaysShown(g)) {
    g.RestoreFocus();
    g.ShowEditor();
  }
}

// Merged blocks, extents, scroll position, formulas and repaint after row
// (Vertical) or column Pos was deleted.
void RelayoutAfterDelete(TCustomKelGrid& g, Integer Pos, bool Vertical) {
  g.CalMergeCell();
  g.SetWidthHeight();
  const bool moved = g.CalPosition(Vertical ? sbVertical : sbHorizontal);
  g.ResetFormula(Pos, 1, Vertical ? 3 : 4, false, true);
  g.CalViewRegion();
  if (g.GetShowPagesLine()) g.GetPages();
  g.UpdateTitlePanelSize();
  if (!moved) {
    const TRect band = BandFrom(g, Pos, Vertical);
    g.UpdatePanelRect(Vertical ? 1 : 2, band);
    if (g.GetUpdateCount() == 0 && g.GetVisible()) {
      g.SetRedraw(true);
      g.InvalidateRect(band, false);
    }
  } else {
    // The view moved under the new rows or columns: all of it changes.
    g.Invalidate();
  }
  g.UpdateControlPos();
  if (EditorAlwaysShown(g)) g.ShowEditor();
}

}  // namespace

void TCustomKelGrid::InsertRow(Integer ARow, Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (RefusedWhileGrouped(*this, u"Can not insert row on a grouped grid")) return;
  if (!SheetFits(static_cast<int64_t>(FRows) + Count, FCols)) return;
  HideCustomCopyPanel();
  FreezeRecordNumbers(*this);
  ClearSelection();

  if (FRows == 0) {
    FRows = Count;
    ClearItem();
    BuildRows(*this, Count);
    ResizeCellList(*this, FRows * FCols);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  if (FEditorMode) HideEditor();
  RestoreDraw();
  ARow = std::max(0, std::min(ARow, FRows - 1));
  if (FRow >= 0) RestoreFocus();

  // Cells: objects from ARow on move down by Count rows.
  const Integer oldRows = FRows;
  const Integer tail = (oldRows - ARow) * FCols;
  ShiftCells(*this, ARow * FCols, oldRows * FCols, Count, true);
  ResizeCellList(*this, (oldRows + Count) * FCols);
  void** list = FCellList->GetList();
  if (tail > 0) {
    std::memmove(list + static_cast<size_t>(ARow + Count) * FCols, list + static_cast<size_t>(ARow) * FCols,
                 static_cast<size_t>(tail) * sizeof(void*));
    std::memset(list + static_cast<size_t>(ARow) * FCols, 0, static_cast<size_t>(Count) * FCols * sizeof(void*));
  }

  // Row records: the inserted rows take the height of the row above.
  Integer H = FRowHeights[ARow == 0 ? 0 : ARow - 1].Height;
  if (H < 2) H = FDefaultRowHeight;
  for (Integer i = ARow; i < oldRows; ++i) FRowHeights[i].TotalHeight += Count * H;
  TRowInfo fresh = NewRowRecord(*this, H);
  FRowHeights.insert(FRowHeights.begin() + ARow, static_cast<size_t>(Count), fresh);
  Integer total = ARow == 0 ? 0 : FRowHeights[ARow - 1].TotalHeight;
  for (Integer i = ARow; i < ARow + Count; ++i) {
    total += H;
    FRowHeights[i].TotalHeight = total;
  }
  if (!FCustomRows.empty()) FCustomRows.insert(FCustomRows.begin() + ARow, static_cast<size_t>(Count), 0);
  FRows += Count;

  if (FRow >= ARow) {
    FRow += Count;
    RecomputeFocusIndex(*this);
  }

  // A block that reaches over the insertion point grows by the inserted
  // rows, so that the cells it covered stay covered. (With format copy the
  // copy below widens it line by line.)
  if (!CopyFormat) {
    for (Integer i = 0; i < FMergeCells->GetCount(); ++i) {
      auto* origin = static_cast<TCellInfo*>(FMergeCells->Get(i));
      if (origin->GetRow() < ARow && ARow <= origin->GetRow() + origin->GetRows() - 1)
        origin->FData()->FRows += static_cast<uint32_t>(Count);
    }
  }
  CalMergeCell();
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    const Integer frameRow = ARow > 0 ? ARow - 1 : ARow + Count;
    for (Integer c = 0; c < FCols; ++c)
      if (TCellInfo* cell = PeekCellAt(*this, frameRow, c)) ResetCellFrame(cell);
  } else {
    CopyFormatToInserted(*this, ARow, Count, true);
  }
  RelayoutAfterInsert(*this, ARow, Count, true);
}

void TCustomKelGrid::InsertCol(Integer ACol, Integer Count) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (RefusedWhileGrouped(*this, u"Can not insert column on a grouped grid")) return;
  if (static_cast<int64_t>(FCols) + Count > MaxGridCols || !SheetFits(FRows, static_cast<int64_t>(FCols) + Count)) return;
  if (FCols == 0) {
    AppendCol(Count, false);
    return;
  }
  HideCustomCopyPanel();
  ClearSelection();
  if (FEditorMode) HideEditor();
  RestoreDraw();
  ACol = std::max(0, std::min(ACol, FCols - 1));
  if (FCol >= 0) RestoreFocus();

  const Integer oldCols = FCols;
  const Integer newCols = FCols + Count;
  ShiftCells(*this, 0, FCellList->GetCount(), Count, false, ACol);
  // Re-lay every row from the bottom up: the part right of ACol moves by
  // Count, the rows themselves by their row number times Count.
  ResizeCellList(*this, FRows * newCols);
  void** list = FCellList->GetList();
  for (Integer r = FRows - 1; r >= 0; --r) {
    void** from = list + static_cast<size_t>(r) * oldCols;
    void** to = list + static_cast<size_t>(r) * newCols;
    std::memmove(to + ACol + Count, from + ACol, static_cast<size_t>(oldCols - ACol) * sizeof(void*));
    std::memmove(to, from, static_cast<size_t>(ACol) * sizeof(void*));
    std::memset(to + ACol, 0, static_cast<size_t>(Count) * sizeof(void*));
  }
  FCols = newCols;

  const TKelColumn* tmpl = Columns(ACol == 0 ? 0 : ACol - 1);
  const Integer width = tmpl->FWidth < 2 ? FDefaultColWidth : tmpl->FWidth;
  for (Integer i = 0; i < Count; ++i) FColumns->Insert(ACol + i, NewColumn(*this, ACol + i, width));
  CalTotalWH(2, ACol);

  if (FCol >= ACol) FCol += Count;
  RecomputeFocusIndex(*this);

  CalMergeCell();
  SetWidthHeight();
  UpdateTitlePanelSize();

  CopyFormatToInserted(*this, ACol, Count, false);
  RelayoutAfterInsert(*this, ACol, Count, false);
}

void TCustomKelGrid::DeleteRow(Integer ARow) {
  const TStructureOp op(*this);
  if (!HandleAllocated()) return;
  if (RefusedWhileGrouped(*this, u"Can not delete row on a grouped grid")) return;
  HideCustomCopyPanel();
  if (DataLinkActive() && FRows > 0) {
    ARow = std::max(0, std::min(ARow, FRows - 1));
    if (ARow >= FTitleRows && ARow <= FRows - FFooterRows - 1) {
      // A row bound to a record goes with its record, not from here.
      if (!FSorted || FRowHeights[ARow].DBRecNo > 0) return;
    } else if (ARow < FTitleRows) {
      --FTitleRows;
    } else {
      --FFooterRows;
    }
  }
  if (FEditorMode) HideEditor();
  ClearSelection();
  if (FRows <= 1) {
    ClearRow();
    return;
  }

  ARow = std::max(0, std::min(ARow, FRows - 1));
  if (FRow >= 0) RestoreFocus();
  DelRowOfMergeCell(ARow, 1);

  // Cells: the row's objects go, the rows below move up.
  for (Integer c = 0; c < FCols; ++c) {
    delete FCellList->Get(ARow * FCols + c);
    FCellList->Put(ARow * FCols + c, nullptr);
  }
  void** list = FCellList->GetList();
  const Integer after = (FRows - ARow - 1) * FCols;
  if (after > 0)
    std::memmove(list + static_cast<size_t>(ARow) * FCols, list + static_cast<size_t>(ARow + 1) * FCols,
                 static_cast<size_t>(after) * sizeof(void*));
  FCellList->SetCount((FRows - 1) * FCols);
  ShiftCells(*this, ARow * FCols, FCellList->GetCount(), -1, true);

  const Integer removed = FRowHeights[ARow].Height;
  FRowHeights.erase(FRowHeights.begin() + ARow);
  for (size_t i = static_cast<size_t>(ARow); i < FRowHeights.size(); ++i) FRowHeights[i].TotalHeight -= removed;
  if (ARow < static_cast<Integer>(FCustomRows.size())) FCustomRows.erase(FCustomRows.begin() + ARow);
  --FRows;
  RepointBlocks(*this);

  // The current cell follows its row.
  if (FollowDeletedLine(FRow, ARow, FRows)) {
    RecomputeFocusIndex(*this);
    AfterEnterCell(*this);
  }
  RelayoutAfterDelete(*this, ARow, true);
}

void TCustomKelGrid::DeleteCol(Integer ACol) {
  const TStructureOp op(*this);
  if (!HandleAllocated()) return;
  if (RefusedWhileGrouped(*this, u"Can not delete column on a grouped grid")) return;
  HideCustomCopyPanel();
  if (FEditorMode) HideEditor();
  ClearSelection();
  if (FCols <= 1) {
    ClearCol();
    return;
  }

  ACol = std::max(0, std::min(ACol, FCols - 1));
  if (FCol >= 0) RestoreFocus();
  DelColOfMergeCell(ACol, 1);

  const Integer oldCols = FCols;
  const Integer newCols = FCols - 1;
  for (Integer r = 0; r < FRows; ++r) {
    delete FCellList->Get(r * oldCols + ACol);
    FCellList->Put(r * oldCols + ACol, nullptr);
  }
  // Re-lay from the top: every row moves left by its row number, and the
  // part right of ACol by one more.
  void** list = FCellList->GetList();
  for (Integer r = 0; r < FRows; ++r) {
    void** from = list + static_cast<size_t>(r) * oldCols;
    void** to = list + static_cast<size_t>(r) * newCols;
    std::memmove(to, from, static_cast<size_t>(ACol) * sizeof(void*));
    std::memmove(to + ACol, from + ACol + 1, static_cast<size_t>(oldCols - ACol - 1) * sizeof(void*));
  }
  FCellList->SetCount(FRows * newCols);
  FCols = newCols;
  ShiftCells(*this, 0, FCellList->GetCount(), -1, false, ACol + 1);

  delete Columns(ACol);
  FColumns->Delete(ACol);
  CalTotalWH(2, ACol);
  RepointBlocks(*this);

  // The current cell follows its column; the focus index changes with the
  // column count either way.
  const bool followed = FollowDeletedLine(FCol, ACol, FCols);
  RecomputeFocusIndex(*this);
  if (followed) AfterEnterCell(*this);
  RelayoutAfterDelete(*this, ACol, false);
  if (FDesigning && DataLinkActive()) FColumnUserDefined = true;
}

}  // namespace kelbox
