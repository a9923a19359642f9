// Inserting and deleting rows and columns. The cell list is re-laid with
// block moves; merged blocks are released (or split) first and re-applied
// afterwards, so every covered cell names a surviving origin.

#include <algorithm>
#include <string>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/core/UpdateBatch.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/MessageQueue.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

constexpr Integer kIconInformation = 0x40;  // the information icon of a message box

// A delete outside the grid is refused before anything changes, as the
// sheet's own lists refuse one: taking the nearest row or column instead
// would delete one the caller never named, and its contents with it. Last is
// the highest index the operation accepts.
void CheckLineIndex(Integer Index, Integer Last) {
  if (Index >= 0 && Index <= Last) return;
  String text = SListIndexError;
  const std::string digits = std::to_string(Index);
  if (const size_t at = text.find(u"%d"); at != String::npos) text.replace(at, 2, String(digits.begin(), digits.end()));
  throw EListError(text);
}

// An insert outside the grid goes before the nearest row or column: new
// empty lines lose nothing wherever they go, and the row (column) after the
// last one is the last one, as appending is AppendRow's (AppendCol's).
Integer ClampInsertIndex(Integer Index, Integer Count) { return std::clamp(Index, 0, std::max(Count - 1, 0)); }

}  // namespace

// The current cell's list index, or -1 without a current cell.
void TCustomKelGrid::RecomputeFocusIndex(TCustomKelGrid& g) {
  g.FView.SetFocusIndex(g.ErrorRowCol(g.FView.Row(), g.FView.Col()) ? -1 : g.FView.Row() * g.GetCols() + g.FView.Col());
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

// One side of a cell as its getters and setters see it.
struct TSideAccess {
  Boolean (TCellInfo::*Line)() const;
  void (TCellInfo::*SetLine)(Boolean);
  Boolean (TCellInfo::*Frame)() const;
  void (TCellInfo::*SetFrame)(Boolean);
  Integer (TCellInfo::*Width)() const;
  void (TCellInfo::*SetWidth)(Integer);
  TColor (TCellInfo::*Color)() const;
  void (TCellInfo::*SetColor)(TColor);
  TPenStyle (TCellInfo::*Style)() const;
  void (TCellInfo::*SetStyle)(TPenStyle);
};

constexpr TSideAccess kTopSide{&TCellInfo::InternalTopLine,  &TCellInfo::SetTopLine,       &TCellInfo::GetTopFrame,
                               &TCellInfo::SetTopFrame,      &TCellInfo::GetTopFrameWidth, &TCellInfo::SetTopFrameWidth,
                               &TCellInfo::GetTopFrameColor, &TCellInfo::SetTopFrameColor, &TCellInfo::GetTopFrameStyle,
                               &TCellInfo::SetTopFrameStyle};
constexpr TSideAccess kBottomSide{&TCellInfo::InternalBottomLine,  &TCellInfo::SetBottomLine,
                                  &TCellInfo::GetBottomFrame,      &TCellInfo::SetBottomFrame,
                                  &TCellInfo::GetBottomFrameWidth, &TCellInfo::SetBottomFrameWidth,
                                  &TCellInfo::GetBottomFrameColor, &TCellInfo::SetBottomFrameColor,
                                  &TCellInfo::GetBottomFrameStyle, &TCellInfo::SetBottomFrameStyle};
constexpr TSideAccess kLeftSide{&TCellInfo::GetLeftLine,       &TCellInfo::SetLeftLine,
                                &TCellInfo::GetLeftFrame,      &TCellInfo::SetLeftFrame,
                                &TCellInfo::GetLeftFrameWidth, &TCellInfo::SetLeftFrameWidth,
                                &TCellInfo::GetLeftFrameColor, &TCellInfo::SetLeftFrameColor,
                                &TCellInfo::GetLeftFrameStyle, &TCellInfo::SetLeftFrameStyle};
constexpr TSideAccess kRightSide{&TCellInfo::GetRightLine,       &TCellInfo::SetRightLine,
                                 &TCellInfo::GetRightFrame,      &TCellInfo::SetRightFrame,
                                 &TCellInfo::GetRightFrameWidth, &TCellInfo::SetRightFrameWidth,
                                 &TCellInfo::GetRightFrameColor, &TCellInfo::SetRightFrameColor,
                                 &TCellInfo::GetRightFrameStyle, &TCellInfo::SetRightFrameStyle};

struct TSideState {
  Boolean Line, Frame;
  Integer Width;
  TColor Color;
  TPenStyle Style;
};

TSideState ReadSide(const TCellInfo& Cell, const TSideAccess& S) {
  return {(Cell.*S.Line)(), (Cell.*S.Frame)(), (Cell.*S.Width)(), (Cell.*S.Color)(), (Cell.*S.Style)()};
}

// Writes back what changed; each setter mirrors its value across the side.
void RestoreSide(TCellInfo& Cell, const TSideAccess& S, const TSideState& Was) {
  const TSideState now = ReadSide(Cell, S);
  if (now.Width != Was.Width) (Cell.*S.SetWidth)(Was.Width);
  if (now.Color != Was.Color) (Cell.*S.SetColor)(Was.Color);
  if (now.Style != Was.Style) (Cell.*S.SetStyle)(Was.Style);
  if (now.Frame != Was.Frame) (Cell.*S.SetFrame)(Was.Frame);
  if (now.Line != Was.Line) (Cell.*S.SetLine)(Was.Line);
}

// Inserted cells copy the format of a neighbouring source; a new cell that
// lies inside a merged block widens that block once per inserted line.
// Vertical: Pos is a new row, else a new column; Src is the line copied.
void CopyLineFormat(TCustomKelGrid& g, Integer Pos, Integer Src, bool Vertical) {
  // The copy writes the source's far side onto the new cell's near side,
  // and that setter mirrors it back over the source's own side toward the
  // new cell; that side is put back, so the shared edge keeps the frame the
  // source had there.
  const TSideAccess& facing = Vertical ? (Src < Pos ? kBottomSide : kTopSide) : (Src < Pos ? kRightSide : kLeftSide);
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
    const TSideState kept = ReadSide(*src, facing);
    dst->InternalAssign(src);
    dst->ClearStoredText();
    RestoreSide(*src, facing, kept);
    g.ResetCellFrame(src);
  }
  for (TCellInfo* origin : widened) origin->SetAdded(false);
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
  g.MessageBox(Message, SErrorCaption, kIconInformation);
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
  g.MovePlacedAnchors(Vertical, Pos, Count);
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
    // The position was cut to the shorter range and may fall inside a row
    // (column): the scroll handlers snap it and show the view from there.
    SendMessage(g.GetHandle(), WM_HSCROLL, TCustomKelGrid::SB_RESNAP, 0);
    SendMessage(g.GetHandle(), WM_VSCROLL, TCustomKelGrid::SB_RESNAP, 0);
    // The view moved under the new rows or columns: all of it changes.
    g.Invalidate();
  }
  g.MovePlacedAnchors(Vertical, Pos, -1);
  g.UpdateControlPos();
  if (EditorAlwaysShown(g)) g.ShowEditor();
}

}  // namespace

void TCustomKelGrid::InsertRow(Integer ARow, Integer Count, Boolean CopyFormat) {
  const TStructureOp op(*this);
  if (!HandleAllocated() || Count < 1) return;
  if (RefusedWhileGrouped(*this, u"Can not insert row on a grouped grid")) return;
  if (!SheetFits(static_cast<int64_t>(GetRows()) + Count, GetCols())) return;
  ARow = ClampInsertIndex(ARow, GetRows());
  HideCustomCopyPanel();
  FreezeRecordNumbers(*this);
  ClearSelection();

  if (GetRows() == 0) {
    ClearItem();
    BuildRows(*this, Count);
    SetWidthHeight();
    LayoutAfterRebuild(*this);
    return;
  }

  if (FEditors.EditorMode()) HideEditor();
  RestoreDraw();
  if (FView.Row() >= 0) RestoreFocus();

  // Cells from ARow on move down by Count rows; the inserted rows take the
  // height of the row above.
  Integer H = FSheet.RowRecords()[ARow == 0 ? 0 : ARow - 1].Height;
  if (H < 2) H = FDefaultRowHeight;
  FSheet.InsertRows(ARow, Count, NewRowRecord(*this, H));

  if (FView.Row() >= ARow) {
    FView.SetRow(FView.Row() + Count);
    RecomputeFocusIndex(*this);
  }

  // A block that reaches over the insertion point grows by the inserted
  // rows, so that the cells it covered stay covered. (With format copy the
  // copy below widens it line by line.)
  if (!CopyFormat) {
    for (Integer i = 0; i < FSheet.MergeCells()->GetCount(); ++i) {
      auto* origin = static_cast<TCellInfo*>(FSheet.MergeCells()->Get(i));
      if (origin->GetRow() < ARow && ARow <= origin->GetRow() + origin->GetRows() - 1)
        origin->FData()->FRows += static_cast<uint32_t>(Count);
    }
  }
  CalMergeCell();
  SetWidthHeight();
  UpdateTitlePanelSize();

  if (!CopyFormat) {
    const Integer frameRow = ARow > 0 ? ARow - 1 : ARow + Count;
    for (Integer c = 0; c < GetCols(); ++c)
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
  if (static_cast<int64_t>(GetCols()) + Count > MaxGridCols ||
      !SheetFits(GetRows(), static_cast<int64_t>(GetCols()) + Count))
    return;
  // A sheet without columns gets its first ones.
  if (GetCols() == 0) {
    AppendCol(Count, false);
    return;
  }
  ACol = ClampInsertIndex(ACol, GetCols());
  HideCustomCopyPanel();
  ClearSelection();
  if (FEditors.EditorMode()) HideEditor();
  RestoreDraw();
  if (FView.Col() >= 0) RestoreFocus();

  const TKelColumn* tmpl = Columns(ACol == 0 ? 0 : ACol - 1);
  const Integer width = tmpl->FWidth < 2 ? FDefaultColWidth : tmpl->FWidth;
  FSheet.InsertCols(ACol, Count, [this, width](Integer i) { return NewColumn(*this, i, width); });
  CalTotalWH(2, ACol);

  if (FView.Col() >= ACol) FView.SetCol(FView.Col() + Count);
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
  CheckLineIndex(ARow, GetRows() - 1);
  if (RefusedWhileGrouped(*this, u"Can not delete row on a grouped grid")) return;
  HideCustomCopyPanel();
  if (DataLinkActive() && GetRows() > 0) {
    if (ARow >= FTitleRows && ARow <= GetRows() - FFooterRows - 1) {
      // A row bound to a record goes with its record, not from here.
      if (!FRanges.Sorted() || FSheet.RowRecords()[ARow].DBRecNo > 0) return;
    } else if (ARow < FTitleRows) {
      --FTitleRows;
    } else {
      --FFooterRows;
    }
  }
  if (FEditors.EditorMode()) HideEditor();
  ClearSelection();
  if (GetRows() <= 1) {
    ClearRow();
    return;
  }

  if (FView.Row() >= 0) RestoreFocus();
  DelRowOfMergeCell(ARow, 1);

  // Cells: the row's objects go, the rows below move up.
  FSheet.DeleteRow(ARow);
  RepointBlocks(*this);

  // The current cell follows its row.
  Integer row = FView.Row();
  if (FollowDeletedLine(row, ARow, GetRows())) {
    FView.SetRow(row);
    RecomputeFocusIndex(*this);
    AfterEnterCell(*this);
  }
  RelayoutAfterDelete(*this, ARow, true);
}

void TCustomKelGrid::DeleteCol(Integer ACol) {
  const TStructureOp op(*this);
  if (!HandleAllocated()) return;
  CheckLineIndex(ACol, GetCols() - 1);
  if (RefusedWhileGrouped(*this, u"Can not delete column on a grouped grid")) return;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  ClearSelection();
  if (GetCols() <= 1) {
    ClearCol();
    return;
  }

  if (FView.Col() >= 0) RestoreFocus();
  DelColOfMergeCell(ACol, 1);

  FSheet.DeleteCol(ACol);
  CalTotalWH(2, ACol);
  RepointBlocks(*this);

  // The current cell follows its column; the focus index changes with the
  // column count either way.
  Integer col = FView.Col();
  const bool followed = FollowDeletedLine(col, ACol, GetCols());
  FView.SetCol(col);
  RecomputeFocusIndex(*this);
  if (followed) AfterEnterCell(*this);
  RelayoutAfterDelete(*this, ACol, false);
  // A column deleted in design over a dataset, open or not, makes the
  // layout the user's: opening the dataset must not lay it out again.
  if (FPhase.Designing() && FDataSource != nullptr && FDataSource->GetDataSet() != nullptr) FColumnUserDefined = true;
}

}  // namespace kelbox
