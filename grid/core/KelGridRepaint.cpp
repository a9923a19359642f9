// Repainting single cells outside the paint pass (after an edit, a click, a
// focus move), kept off the frozen rows and columns the way the full paint
// keeps each area apart; and the copy of the graphic a cell shows.
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"

namespace kelbox {

using paint::Inflate;
using paint::Intersect;

namespace {
// Runs Restore when the repaint ends, also on an exception (the clipping
// goes back).
template <class F>
struct TOnExit {
  F Restore;
  ~TOnExit() { Restore(); }
};
template <class F>
TOnExit(F) -> TOnExit<F>;
}  // namespace

void TCustomKelGrid::UpdateEmptyCell(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY,
                                     Boolean ASelected, Boolean OnlyDrawText) {
  if (ErrorRowCol(ARow, ACol)) return;
  // Within 3 pixels of the client area still counts: the cell's lines and
  // focus drawing reach out of it.
  if (Intersect(Inflate(GetCellRect(ARow, ACol), 3), GetClientRect()).IsEmpty()) return;
  HRGN rgn = nullptr;
  Integer prev = 0;
  const Boolean saved = SaveUpdateRegion(ARow, ACol, rgn, prev);
  TOnExit restore{[&] {
    if (saved) RestoreUpdateRegion(rgn, prev);
  }};
  DrawEmptyCell(ACanvas, ARow, ACol, OffX, OffY, ASelected, OnlyDrawText);
}

void TCustomKelGrid::UpdateCell(TCanvas* ACanvas, TCellInfo* Cell, Integer OffX, Integer OffY, Boolean Flag1,
                                Boolean Flag2) {
  if (Cell == nullptr) return;
  if (Intersect(Inflate(Cell->GetRect(), 3), GetClientRect()).IsEmpty()) return;
  HRGN rgn = nullptr;
  Integer prev = 0;
  const Boolean saved = SaveUpdateRegion(Cell->GetRow(), Cell->GetCol(), rgn, prev);
  TOnExit restore{[&] {
    if (saved) RestoreUpdateRegion(rgn, prev);
  }};
  DrawCell(ACanvas, Cell, OffX, OffY, Flag1, Flag2);
}

// The cell model's repaint requests: counted, then painted on the grid's
// own canvas.
void TCustomKelGrid::UpdateCell(TCellInfo* Cell, Boolean SingleCell) {
  FCounters.CountInvalidate();
  TPresentOnce present(FCanvas.get());
  UpdateCell(GetCanvas(), Cell, 0, 0, false, SingleCell);
}

void TCustomKelGrid::UpdateEmptyCell(Integer ARow, Integer ACol) {
  FCounters.CountInvalidate();
  if (ErrorRowCol(ARow, ACol)) return;
  TPresentOnce present(FCanvas.get());
  UpdateEmptyCell(GetCanvas(), ARow, ACol, 0, 0, Selected(ARow, ACol), false);
}

Boolean TCustomKelGrid::SaveUpdateRegion(Integer ARow, Integer ACol, HRGN& Rgn, Integer& Prev) {
  const Boolean fixRows = CheckFixRowCount();
  const Boolean fixCols = CheckFixColCount();
  if (!fixRows && !fixCols) return false;
  if (ErrorRowCol(ARow, ACol)) return false;
  // A covered cell clips as the origin of its block.
  if (TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol); cell && !cell->GetNeedDraw()) {
    if (!ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
      ARow = cell->GetMergeRow();
      ACol = cell->GetMergeCol();
    }
  }
  const Boolean inFixRows = ARow < FView.FixRowCount();
  const Boolean inFixCols = ACol < FView.FixColCount();
  if (!fixRows && inFixCols) return false;
  if (!fixCols && inFixRows) return false;
  if (fixRows && fixCols && inFixRows && inFixCols) return false;

  HDC dc = GetCanvas()->GetHandle();
  if (dc == nullptr) return false;
  const Integer clientW = GetClientWidth(), clientH = GetClientHeight();
  TRect clip{0, 0, clientW, clientH};
  if (!fixRows) {
    const TRect last = GetCellRect(0, FView.FixColCount() - 1);
    clip.Left = last.Right;
    clip.Top = last.Top;
  } else if (!fixCols) {
    const TRect last = GetCellRect(FView.FixRowCount() - 1, 0);
    clip.Top = last.Bottom;
    clip.Left = last.Left;
  } else if (!inFixRows && !inFixCols) {
    clip.Left = GetCellRect(0, FView.FixColCount() - 1).Right;
    clip.Top = GetCellRect(FView.FixRowCount() - 1, 0).Bottom;
  } else if (inFixCols) {
    const TRect last = GetCellRect(FView.FixRowCount() - 1, 0);
    clip.Top = last.Bottom;
    clip.Left = last.Left;
  } else {
    const TRect last = GetCellRect(0, FView.FixColCount() - 1);
    clip.Left = last.Right;
    clip.Top = last.Top;
  }
  Rgn = CreateRectRgn(0, 0, 0, 0);
  Prev = GetClipRgn(dc, Rgn);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  return true;
}

void TCustomKelGrid::RestoreUpdateRegion(HRGN Rgn, Integer Prev) {
  HDC dc = GetCanvas()->GetHandle();
  if (dc) {
    if (Prev == 0) SelectClipRgn(dc, nullptr);
    else if (Prev > 0) SelectClipRgn(dc, Rgn);
  }
  if (Rgn) DeleteObject(Rgn);
}

Boolean TCustomKelGrid::GetDrawBmpOfCell(Integer Row, Integer Col, TBitmap* CellDrawBmp, double& XPercent,
                                         double& YPercent) {
  if (CellDrawBmp == nullptr || ErrorRowCol(Row, Col)) return false;
  TCellInfo* cell = FSheet.CellList()->Get(Row * GetCols() + Col);
  const TRect cellRect = cell ? cell->GetRect() : GetCellRect(Row, Col);
  const Integer w = cellRect.Width(), h = cellRect.Height();
  // A cell of no width or height shows nothing (and has no size to take
  // fractions of).
  if (w <= 0 || h <= 0) return false;
  TBitmap scratch;
  scratch.SetSize(w, h);
  const TRect area{0, 0, w, h};
  TRect place{};
  if (cell) {
    DrawGraphic(scratch.GetCanvas(), cell, area, place, 0, 0, 0);
  } else {
    Boolean fromField = false;
    DrawEmptyCellGraphic(scratch.GetCanvas(), Row, Col, area, fromField, place, 0);
  }
  // The painters report the place as left, top, width and height.
  const Integer gw = place.Right, gh = place.Bottom;
  if (gw == 0) return false;
  XPercent = static_cast<double>(place.Left) / w;
  YPercent = static_cast<double>(place.Top) / h;
  CellDrawBmp->SetSize(gw, gh);
  CellDrawBmp->GetCanvas()->CopyRect(TRect{0, 0, gw, gh}, scratch.GetCanvas(),
                                     TRect{place.Left, place.Top, place.Left + gw, place.Top + gh});
  return true;
}

}  // namespace kelbox
