// Repainting as little as possible: single cells are painted at once on the
// grid's canvas, the header strips are invalidated only in the band that
// changed, the current cell carries its focus look by being repainted and
// remembered in FSaveIndex, and nothing paints while a batch is open.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"
#include "platform/controls/Application.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox {

// ---- painting and redraw switches

void TCustomKelGrid::WMPaint(TWMPaint& Message) {
  if (FCounters.UpdateCount() > 0) {
    // The batch's end repaints the whole grid.
    Message.SetResult(0);
    return;
  }
  // Formulas due for recomputing are brought up to date before the sheet
  // shows them.
  FFormulas.BringUpToDate();
  TCustomControl::WMPaint(Message);
  // The titles a scroll uncovered are painted with the sheet, once the
  // sheet's paint has settled what they show: both then reach the screen
  // in one pass of the window's repaint, where the strips' own paint
  // coming afterwards cost a second.
  if (!FPhase.Destroying() && HandleAllocated()) UpdateStrips();
}

void TCustomKelGrid::SetRedraw(Boolean On) {
  FCounters.CountRedraw(On);
  if (HandleAllocated()) SendMessage(FHandle, WM_SETREDRAW, On ? 1 : 0, 0);
}

void TCustomKelGrid::ProcessMessages() {
  if (Application) Application->ProcessMessages();
  else ::kelbox::ProcessMessages();
}

// ---- the end of a batch without formula work

void TCustomKelGrid::InternalEndUpdate() {
  if (FCounters.UpdateCount() >= 1) FCounters.LeaveUpdate();
  if (FCounters.UpdateCount() < 0) FCounters.ResetUpdate();
  RecalHeightsAfterBatch(*this);
  if (FCounters.UpdateCount() > 0) return;
  UpdateTitlePanelSize();
  if (!GetVisible()) return;
  SetRedraw(true);
  EndUpdateOle();
  EndUpdateUserControl();
  EndUpdateChart();
  Invalidate();
  if (FEditors.EditorMode()) UpdateEditorPos(CellEditRect(FView.Col(), FView.Row()));
}

// ---- invalidating rectangles

Boolean TCustomKelGrid::InternalUpdate(const TRect& R, Boolean) {
  const auto invalidating = FCounters.Guard(TUpdateCounters::gkInvalidating);
  FCounters.CountInvalidate();
  Boolean result = false;
  if (R.IsEmpty()) {
    if (HandleAllocated()) ::kelbox::InvalidateRect(FHandle, nullptr, false);
    result = true;
  } else {
    const TRect r = GetRectInClient(R);
    if (!r.IsEmpty()) {
      if (HandleAllocated()) ::kelbox::InvalidateRect(FHandle, &r, false);
      result = true;
    }
  }
  DrawFocusRect();
  return result;
}

void TCustomKelGrid::InternalInvalidateRect(const TRect& R, Boolean Erase) {
  RestoreFocus();
  const TRect grown = paint::Inflate(R, 3);
  TCanvas* canvas = GetCanvas();
  HDC dc = HandleAllocated() ? canvas->GetHandle() : nullptr;
  if (dc == nullptr) {
    InternalUpdate(grown, Erase);
    return;
  }
  // The focus drawing that follows stays inside the rectangle.
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const int had = GetClipRgn(dc, saved);
  struct TRestore {
    TCanvas* Canvas;
    HRGN Saved;
    int Had;
    ~TRestore() {
      if (HDC d = Canvas->GetHandle()) SelectClipRgn(d, Had > 0 ? Saved : nullptr);
      DeleteObject(Saved);
    }
  } restore{canvas, saved, had};
  IntersectClipRect(dc, grown.Left, grown.Top, grown.Right, grown.Bottom);
  InternalUpdate(grown, Erase);
}

void TCustomKelGrid::UpdatePanel(Integer Which) {
  if (FGridType == gtInvoice) return;
  if ((Which == 1 ? FLeftPanel : FTopPanel) == nullptr) return;
  // The whole strip: its titles stand beside the corner title, past the
  // sheet's own width, and the last ones would keep their old look.
  const TSize strip = PanelSize(Which);
  InvalidatePanel(Which, TRect{0, 0, strip.cx, strip.cy});
}

void TCustomKelGrid::UpdatePanelRect(Integer Which, const TRect& R) {
  if (FGridType == gtInvoice || FCounters.InScroll()) return;
  if ((Which == 1 ? FLeftPanel : FTopPanel) == nullptr) return;
  const TSize strip = PanelSize(Which);
  TRect r = R;
  if (Which == 1) {
    // The row strip begins below the column headers.
    r.Left = 0;
    r.Right = strip.cx;
    r.Bottom += 2;
    r.Top -= FTitleHeight;
    r.Bottom -= FTitleHeight;
  } else {
    r.Top = 0;
    r.Bottom = strip.cy;
    r.Right += 1;
  }
  if (r.Left < 0) r.Left = -1;
  if (r.Top < 0) r.Top = -1;
  r.Right = std::min(r.Right, strip.cx + 1);
  r.Bottom = std::min(r.Bottom, strip.cy + 1);
  InvalidatePanel(Which, r);
}

// ---- single cells at once
//
// A cell repainted outside the paint pass is shown once when its repaint
// ends (TPresentOnce): the fill, frame, text and focus look of one cell then
// ask the window for one update.

void TCustomKelGrid::RefreshCell(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return;
  TPresentOnce present(FCanvas.get());
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const Integer index = ARow * GetCols() + ACol;
  TCellInfo* cell = FSheet.CellList()->Get(index);
  const Boolean selected = cell ? cell->GetSelected() : Selected(ARow, ACol);
  const Boolean current = ARow == FView.Row() && ACol == FView.Col();
  if (current) RestoreFocus();
  TCanvas* canvas = GetCanvas();
  if (cell) UpdateCell(canvas, cell, 0, 0, false, false);
  else UpdateEmptyCell(canvas, ARow, ACol, 0, 0, selected, false);
  RepaintLaterNeighbourEdges(canvas, ARow, ACol);
  if (current && FView.SaveIndex() != index) DrawFocusRect();
  DrawSelectionFocusRect();
}

void TCustomKelGrid::RefreshCell(TCellInfo* Cell) {
  if (Cell == nullptr) return;
  TPresentOnce present(FCanvas.get());
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const Boolean current = Cell->GetRow() == GetRealRow() && Cell->GetCol() == GetRealCol();
  if (current) RestoreFocus();
  UpdateCell(GetCanvas(), Cell, 0, 0, false, false);
  RepaintLaterNeighbourEdges(GetCanvas(), Cell->GetRow(), Cell->GetCol());
  if (current) DrawFocusRect();
  DrawSelectionFocusRect();
}

void TCustomKelGrid::UpdateRoundCell(TCanvas* Canvas, Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell == nullptr) return;
  if (!cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
    ARow = cell->GetMergeRow();
    ACol = cell->GetMergeCol();
    cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
    if (cell == nullptr) return;
  }
  UpdateCell(Canvas, cell, 0, 0, false, false);

  TCellData* cd = FRenderCaches.CellData();
  cd->Init();
  if (FOnGetCellData) FOnGetCellData(this, ARow, ACol, cd);
  // A side overlaps its neighbour when its frame line is 2 pixels or more.
  auto thick = [&](Boolean Line, TCellDataBit LineBit, Boolean LineValue, TCellDataBit FrameBit, Boolean FrameValue,
                   Boolean CellFrame, TCellDataBit WidthBit, Integer WidthValue, Integer CellWidth) {
    const Boolean line = cd->TestSet(LineBit) ? LineValue : Line;
    if (!line) return false;
    const Boolean frame = cd->TestSet(FrameBit) ? FrameValue : CellFrame;
    const Integer width = cd->TestSet(WidthBit) ? WidthValue : CellWidth;
    return frame && width >= 2;
  };
  const Boolean left = thick(cell->GetLeftLine(), cdLeftLine, cd->GetLeftLine(), cdLeftFrame, cd->GetLeftFrame(),
                             cell->GetLeftFrame(), cdLeftFrameWidth, cd->GetLeftFrameWidth(),
                             cell->GetLeftFrameWidth());
  const Boolean top = thick(cell->GetTopLine(), cdTopLine, cd->GetTopLine(), cdTopFrame, cd->GetTopFrame(),
                            cell->GetTopFrame(), cdTopFrameWidth, cd->GetTopFrameWidth(), cell->GetTopFrameWidth());
  const Boolean right = thick(cell->GetRightLine(), cdRightLine, cd->GetRightLine(), cdRightFrame,
                              cd->GetRightFrame(), cell->GetRightFrame(), cdRightFrameWidth,
                              cd->GetRightFrameWidth(), cell->GetRightFrameWidth());
  const Boolean bottom = thick(cell->GetBottomLine(), cdBottomLine, cd->GetBottomLine(), cdBottomFrame,
                               cd->GetBottomFrame(), cell->GetBottomFrame(), cdBottomFrameWidth,
                               cd->GetBottomFrameWidth(), cell->GetBottomFrameWidth());

  auto repaint = [&](Integer Row, Integer Col) {
    if (ErrorRowCol(Row, Col)) return;
    UpdateCell(Canvas, FSheet.CellList()->Get(Row * GetCols() + Col), 0, 0, false, false);
  };
  const Boolean hasLeft = ACol > 0, hasTop = ARow > 0, hasRight = ACol < GetCols() - 1,
                hasBottom = ARow < GetRows() - 1;
  const Boolean doneLeft = left && hasLeft, doneTop = top && hasTop;
  const Boolean doneRight = right && hasRight, doneBottom = bottom && hasBottom;
  if (doneLeft) repaint(ARow, ACol - 1);
  if (doneTop) repaint(ARow - 1, ACol);
  if (doneRight) repaint(ARow, ACol + 1);
  if (doneBottom) repaint(ARow + 1, ACol);
  if (hasLeft && hasTop && (doneLeft || doneTop)) repaint(ARow - 1, ACol - 1);
  if (hasTop && hasRight && (doneTop || doneRight)) repaint(ARow - 1, ACol + 1);
  if (hasRight && hasBottom && (doneRight || doneBottom)) repaint(ARow + 1, ACol + 1);
  if (hasLeft && hasBottom && (doneLeft || doneBottom)) repaint(ARow + 1, ACol - 1);
}

// ---- the focus look

void TCustomKelGrid::DrawFocusRect() {
  if (!HandleAllocated()) return;
  MarkCurrentTitles();
  TCanvas* canvas = GetCanvas();
  const Integer current = ErrorRowCol(FView.Row(), FView.Col()) ? -1 : FView.Row() * GetCols() + FView.Col();
  if (FView.SaveIndex() != current) {
    const Integer row = GetRowByIndex(FView.SaveIndex()), col = GetColByIndex(FView.SaveIndex());
    if (FView.SaveIndex() >= 0 && !ErrorRowCol(row, col)) {
      if (TCellInfo* old = FSheet.CellList()->Get(FView.SaveIndex())) UpdateCell(canvas, old, 0, 0, false, false);
      else UpdateEmptyCell(canvas, row, col, 0, 0, Selected(row, col), false);
    }
  }
  FView.SetSaveIndex(-1);
  if (current < 0 || FOptions.Contains(kgoRowSelect) || FCounters.UpdateCount() > 0 || FCounters.InUpdate() ||
      FEditors.EditorMode())
    return;
  if (!CellCanSetFocus(current, false)) return;

  TCellInfo* cell = FSheet.CellList()->Get(current);
  Integer r1 = FView.Row(), c1 = FView.Col(), r2 = FView.Row(), c2 = FView.Col();
  TCellInfo* origin = cell;
  if (cell && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
    origin = FSheet.CellList()->Get(cell->GetMergeRow() * GetCols() + cell->GetMergeCol());
  if (origin) {
    r1 = origin->GetRow();
    c1 = origin->GetCol();
    r2 = r1 + std::max<Integer>(origin->GetRows(), 1) - 1;
    c2 = c1 + std::max<Integer>(origin->GetCols(), 1) - 1;
  }
  // A block scrolled away under the frozen part shows no focus.
  if (CheckFixRowCount() && r1 > FView.FixRowCount() - 1 && r2 < FView.LeftTop().Row) return;
  if (CheckFixColCount() && c1 > FView.FixColCount() - 1 && c2 < FView.LeftTop().Col && !FCounters.Invalidating())
    return;

  if (cell) UpdateCell(canvas, cell, 0, 0, false, false);
  else UpdateEmptyCell(canvas, FView.Row(), FView.Col(), 0, 0, true, false);
  FView.SetSaveIndex(current);
  DrawPagesLine(canvas);
}

// ---- 3-D neighbours

namespace {

Boolean Preceding3D(TCustomKelGrid& g, Integer Row, Integer Col, Boolean StripThere) {
  if (g.ErrorRowCol(Row, Col)) return StripThere;
  TCellInfo* cell = g.GetCellList()->Get(Row * g.GetCols() + Col);
  Integer r = Row, c = Col;
  if (cell && !cell->GetNeedDraw() && !g.ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
    r = cell->GetMergeRow();
    c = cell->GetMergeCol();
    cell = g.GetCellList()->Get(r * g.GetCols() + c);
  }
  Boolean result = cell ? cell->GetCtl3D() : false;
  if (g.GetOnGetCellData()) {
    TCellData* cd = g.GetTempCellData();
    cd->Init();
    g.GetOnGetCellData()(&g, r, c, cd);
    if (cd->TestSet(cdCtl3D)) result = cd->GetCtl3D();
  }
  return result;
}

}  // namespace

Boolean TCustomKelGrid::PrecedingCol3D(Integer ARow, Integer ACol) {
  if (ACol == 0) return FLeftPanel != nullptr && PanelSize(1).cx > 0;
  return Preceding3D(*this, ARow, ACol - 1, false);
}

Boolean TCustomKelGrid::PrecedingRow3D(Integer ARow, Integer ACol) {
  if (ARow == 0) return FTopPanel != nullptr && PanelSize(2).cy > 0;
  return Preceding3D(*this, ARow - 1, ACol, false);
}

}  // namespace kelbox
