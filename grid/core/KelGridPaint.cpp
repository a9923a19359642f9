// The grid window's paint: the area outside the sheet, the host's two
// drawing events, the page shadow, then the paint loop over the visible
// cells (frozen corner, frozen rows, body with its frozen columns), and
// after it the focus cell, page-break lines and selection outlines.
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"
#include "grid/core/KelGridShown.h"
#include "grid/core/KelGridTouchUps.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/CellRenderer.h"

namespace kelbox {

using paint::Intersect;

namespace {
// Clears a flag when the scope ends, also on an exception.
struct TFlagReset {
  Boolean& Flag;
  ~TFlagReset() { Flag = false; }
};
}  // namespace

void TCustomKelGrid::FillExcludeRect(TCanvas* Canvas, const TRect& R, const TRect& Ex) {
  if (Ex.IsEmpty()) {
    if (!R.IsEmpty()) Canvas->FillRect(R);
    return;
  }
  if (R == Ex) return;
  const TRect bands[4] = {
      {R.Left, R.Top, R.Right, Ex.Top},
      {R.Left, Ex.Top, Ex.Left, Ex.Bottom},
      // The right band leaves the column at Ex.Right itself alone: the
      // cells' closing grid line is drawn there.
      {Ex.Right + 1, Ex.Top, R.Right, Ex.Bottom},
      {R.Left, Ex.Bottom, R.Right, R.Bottom},
  };
  for (const TRect& b : bands)
    if (!b.IsEmpty()) Canvas->FillRect(b);
}

void TCustomKelGrid::Paint() {
  // The outlines invert what is under them: they come off before the cells
  // are painted and go on again after.
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  const auto painting = FCounters.Guard(TUpdateCounters::gkPainting);
  // While a batch is open the sheet keeps its old image; only the header
  // strips repaint.
  if (FCounters.UpdateCount() >= 1) {
    RefreshPanel(1);
    RefreshPanel(2);
    return;
  }

  TCanvas* canvas = GetCanvas();
  const TRect client{0, 0, GetClientWidth(), GetClientHeight()};
  const Integer shadow = GetShadowWidth();
  const Boolean hasCells = GetRows() > 0 && GetCols() > 0;
  TRect sheet{}, cells{};
  if (hasCells) {
    sheet = Intersect(TRect{FView.LeftOff(), FView.TopOff(), ClientEdge(FGridWidth, -shadow, FView.LeftOff()),
                            ClientEdge(FGridHeight, -shadow, FView.TopOff())},
                      client);
    const TRect first = GetCellRect(0, 0);
    const TRect last = GetCellRect(GetRows() - 1, GetCols() - 1);
    cells = Intersect(TRect{first.Left, first.Top, last.Right, last.Bottom}, client);
    if (FGridType != gtInvoice && !cells.IsEmpty()) {
      // Rows and columns scrolled away under the header strips' room are not
      // painted: that room stays outside the sheet, as before any scroll.
      const TRect shown =
          GetCellRect(CheckFixRowCount() ? 0 : FView.LeftTop().Row, CheckFixColCount() ? 0 : FView.LeftTop().Col);
      cells.Top = std::max(cells.Top, shown.Top);
      cells.Left = std::max(cells.Left, shown.Left);
      sheet.Top = std::max(sheet.Top, cells.Top);
      sheet.Left = std::max(sheet.Left, cells.Left);
    }
  }

  TPen* pen = canvas->GetPen();
  pen->SetMode(pmCopy);
  pen->SetColor(clBlack);
  pen->SetStyle(psSolid);
  TBrush* brush = canvas->GetBrush();
  brush->SetColor(FColours.Back);
  brush->SetStyle(bsSolid);
  FillExcludeRect(canvas, client, sheet);
  // That fill leaves the column just right of the sheet to the cells'
  // closing line; where no cell line runs it takes the background too.
  if (!sheet.IsEmpty() && sheet.Right < client.Right) {
    const Boolean closed = !cells.IsEmpty() && cells.Right == sheet.Right;
    const Integer lineTop = closed ? cells.Top : sheet.Bottom, lineBottom = closed ? cells.Bottom + 1 : sheet.Bottom;
    const TRect above{sheet.Right, sheet.Top, sheet.Right + 1, std::min(lineTop, sheet.Bottom)};
    const TRect below{sheet.Right, std::max(lineBottom, sheet.Top), sheet.Right + 1, sheet.Bottom};
    if (!above.IsEmpty()) canvas->FillRect(above);
    if (!below.IsEmpty()) canvas->FillRect(below);
  }
  if (FOnDrawGridBackground) FOnDrawGridBackground(this, canvas, client);
  if (!hasCells) return;

  brush->SetColor(GetColor());
  if (!sheet.IsEmpty()) {
    FillExcludeRect(canvas, sheet, cells);
    if (FOnDrawGridForeground) FOnDrawGridForeground(this, canvas, sheet);
  }
  if (FOptions.Contains(kgoShadow) && FGridType == gtInvoice) {
    brush->SetColor(FColours.Shadow);
    const Integer right = ClientEdge(FGridWidth, 0, FView.LeftOff()),
                  bottom = ClientEdge(FGridHeight, 0, FView.TopOff());
    const TRect bottomBand = Intersect(
        TRect{ClientEdge(FView.LeftOff(), shadow, 0), ClientEdge(FGridHeight, -shadow, FView.TopOff()), right, bottom},
        client);
    const TRect rightBand = Intersect(
        TRect{ClientEdge(FGridWidth, -shadow, FView.LeftOff()), ClientEdge(FView.TopOff(), shadow, 0), right, bottom},
        client);
    if (!bottomBand.IsEmpty()) canvas->FillRect(bottomBand);
    if (!rightBand.IsEmpty()) canvas->FillRect(rightBand);
  }
  if (FSheet.CellList()->GetCount() == 0) return;

  DrawTo(canvas, 0, 0, false);
  FView.SetSaveIndex(-1);
  if (FView.Row() >= 0 && FView.Col() >= 0 && !ErrorRowCol(FView.Row(), FView.Col())) {
    Integer r1 = FView.Row(), c1 = FView.Col(), r2 = FView.Row(), c2 = FView.Col();
    TCellInfo* cell = FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col());
    if (cell && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
      cell = FSheet.CellList()->Get(cell->GetMergeRow() * GetCols() + cell->GetMergeCol());
    if (cell) {
      r1 = cell->GetRow();
      c1 = cell->GetCol();
      r2 = r1 + cell->GetRows() - 1;
      c2 = c1 + cell->GetCols() - 1;
    }
    // A block scrolled away under the frozen rows or columns is not shown.
    const Boolean underRows = CheckFixRowCount() && r1 > FView.FixRowCount() - 1 && r2 < FView.LeftTop().Row;
    const Boolean underCols = CheckFixColCount() && c1 > FView.FixColCount() - 1 && c2 < FView.LeftTop().Col;
    if (!underRows && !underCols && !FCounters.Invalidating()) DrawFocusRect();
  }
  DrawPagesLine(canvas);
  DrawSelectionFocusRect();
  if (FPointer.Filling())
    DrawSelectionHotRect(FPointer.FillArea().Row1, FPointer.FillArea().Col1, FPointer.FillArea().Row2,
                         FPointer.FillArea().Col2);
}

void TCustomKelGrid::DrawTo(TCanvas* Canvas, Integer Offx, Integer Offy, Boolean OnlyDrawText) {
  if (Canvas == nullptr || FSheet.CellList()->GetCount() == 0) return;
  const Boolean ownCanvas = Canvas == GetCanvas();
  if (ownCanvas && FCounters.UpdateCount() > 0) return;

  const Integer clientW = GetClientWidth(), clientH = GetClientHeight();
  Canvas->GetPen()->SetMode(pmCopy);
  TRect dirty = Canvas->GetClipRect();
  if (dirty.IsEmpty()) dirty = TRect{0, 0, clientW, clientH};
  Canvas->GetPen()->SetColor(FColours.Line);
  HDC dc = Canvas->GetHandle();
  paint::TSavedClip savedClip(dc);
  paint::TTouchUpPass touchUps(Canvas);

  const Boolean fixRows = CheckFixRowCount();
  const Boolean fixCols = CheckFixColCount();

  // How far outside its rectangle a cell may draw that counts (its lines).
  Integer reach = 0;
  // While the lines of a scrolled-away neighbour are painted (see below):
  // the rows (Top..Bottom) and columns (Left..Right) of the area they reach
  // into. A block that also lies in that area is drawn there.
  const TRect* reachedArea = nullptr;
  auto drawnInReachedArea = [&](TCellInfo* Cell, Integer Row, Integer Col) {
    Integer r1 = Row, c1 = Col, r2 = Row, c2 = Col;
    if (Cell) {
      TCellInfo* origin = Cell;
      if (!Cell->GetNeedDraw() && !ErrorRowCol(Cell->GetMergeRow(), Cell->GetMergeCol()))
        origin = FSheet.CellList()->Get(Cell->GetMergeRow() * GetCols() + Cell->GetMergeCol());
      if (origin) {
        r1 = origin->GetRow();
        c1 = origin->GetCol();
        r2 = SaturatedSum(r1, origin->GetRows() - 1);
        c2 = SaturatedSum(c1, origin->GetCols() - 1);
      }
    }
    return r2 >= reachedArea->Top && r1 <= reachedArea->Bottom && c2 >= reachedArea->Left && c1 <= reachedArea->Right;
  };
  // One cell of an area whose columns are C1..C2 and rows R1..R2; true when
  // a row height changed and the pass has to stop.
  auto cellStep = [&](Integer Row, Integer Col, Integer C1, Integer C2, Integer R1, Integer R2) -> bool {
    if (ErrorRowCol(Row, Col)) return false;
    TCellInfo* cell = FSheet.CellList()->Get(Row * GetCols() + Col);
    if (cell && !cell->GetNeedDraw()) {
      // A covered cell is drawn only as the first cell of its block inside
      // this area; the block's other cells are skipped.
      if (Col > cell->GetMergeCol() && Col - 1 >= C1 && Col - 1 <= C2) return false;
      if (Row > cell->GetMergeRow() && Row - 1 >= R1 && Row - 1 <= R2) return false;
    }
    if (reachedArea && drawnInReachedArea(cell, Row, Col)) return false;
    if (ownCanvas) {
      // A cell scrolled away counts by the lines it draws along its edges,
      // for the box of what is dirty as much as for the region itself.
      const TRect reached = paint::Inflate(cell ? cell->GetRect() : GetCellRect(Row, Col), reach);
      if (Intersect(reached, dirty).IsEmpty()) return false;
      // The update region itself decides: after a scroll it is a strip and
      // a seam whose bounding box is nearly the whole window.
      if (dc && !RectVisible(dc, &reached)) return false;
    }
    Canvas->GetBrush()->SetStyle(bsSolid);
    if (reachedArea) {
      // Only the lines of a neighbour outside the view are wanted, drawn as
      // the cell would be: the cell itself is not shown, so DrawCell (which
      // an owner may override to show cells) is not handed it.
      TCellRenderer renderer(*this, Canvas);
      if (cell) {
        TCellPaintMode mode;
        mode.OnlyDrawText = OnlyDrawText;
        return renderer.DrawCellObject(cell, Offx, Offy, mode);
      }
      return renderer.DrawEmptyCell(Row, Col, Offx, Offy, Selected(Row, Col), OnlyDrawText);
    }
    if (cell) return DrawCell(Canvas, cell, Offx, Offy, OnlyDrawText, false);
    return DrawEmptyCell(Canvas, Row, Col, Offx, Offy, Selected(Row, Col), OnlyDrawText);
  };

  // On the window, the shown row above the view and the shown column left
  // of it are scrolled away, but their lines reach into the view's first row
  // and column: their lines are painted too, clipped to the scrolling area,
  // as if the whole sheet lay beneath the frozen parts. The view's cells,
  // and each block reaching into the view, are drawn by the areas' own
  // loops only.
  const Integer above = paint::PrevShown(*this, true, FView.LeftTop().Row);
  const Integer before = paint::PrevShown(*this, false, FView.LeftTop().Col);
  const Boolean rowAbove = ownCanvas && above >= (fixRows ? FView.FixRowCount() : 0);
  const Boolean colBefore = ownCanvas && before >= (fixCols ? FView.FixColCount() : 0);
  const Boolean page = FGridType == gtInvoice;
  const Integer scrollLeft = page ? 0 : GetLSpace(), scrollTop = page ? 0 : GetTSpace();

  // Frozen corner.
  if (fixRows && fixCols) {
    for (Integer row = 0; row <= FView.FixRightBottom().Row; ++row)
      for (Integer col = 0; col <= FView.FixRightBottom().Col; ++col)
        if (cellStep(row, col, 0, FView.FixRightBottom().Col, 0, FView.FixRightBottom().Row)) return;
  }
  // Frozen rows, kept right of the frozen columns.
  if (fixRows) {
    const Integer left = fixCols ? GetCellRect(0, FView.FixColCount() - 1).Right : 0;
    const Integer bottom = GetCellRect(FView.FixRowCount() - 1, 0).Bottom;
    if (colBefore) {
      if (dc) IntersectClipRect(dc, scrollLeft, 0, clientW, SaturatedSum(bottom, 1));
      reach = 2;
      const TRect frozenRows{FView.LeftTop().Col, 0, FView.RightBottom().Col, FView.FixRightBottom().Row};
      reachedArea = &frozenRows;
      for (Integer row = 0; row <= FView.FixRightBottom().Row; ++row)
        if (cellStep(row, before, before, before, 0, FView.FixRightBottom().Row)) return;
      reachedArea = nullptr;
      reach = 0;
      savedClip.Restore();
    }
    if (dc) IntersectClipRect(dc, SaturatedSum(left, -1), 0, clientW, SaturatedSum(bottom, 1));
    for (Integer row = 0; row <= FView.FixRightBottom().Row; ++row) {
      CalAutoHeight_Row(row);
      for (Integer col = FView.LeftTop().Col; col <= FView.RightBottom().Col; ++col)
        if (cellStep(row, col, FView.LeftTop().Col, FView.RightBottom().Col, 0, FView.FixRightBottom().Row)) return;
    }
  }
  savedClip.Restore();
  if (rowAbove || colBefore) {
    if (dc) IntersectClipRect(dc, scrollLeft, scrollTop, clientW, clientH);
    const Integer c1 = colBefore ? before : FView.LeftTop().Col, r1 = rowAbove ? above : FView.LeftTop().Row;
    reach = 2;
    const TRect body{FView.LeftTop().Col, FView.LeftTop().Row, FView.RightBottom().Col, FView.RightBottom().Row};
    reachedArea = &body;
    if (rowAbove) {
      CalAutoHeight_Row(above);
      for (Integer col = c1; col <= FView.RightBottom().Col; ++col)
        if (cellStep(above, col, c1, FView.RightBottom().Col, above, above)) return;
    }
    if (colBefore)
      for (Integer row = FView.LeftTop().Row; row <= FView.RightBottom().Row; ++row)
        if (cellStep(row, before, before, before, r1, FView.RightBottom().Row)) return;
    reachedArea = nullptr;
    reach = 0;
    savedClip.Restore();
  }
  if (dc) IntersectClipRect(dc, 0, 0, clientW, clientH);
  // Body; each row's frozen-column cells come after its scrolling cells so
  // that they cover whatever reaches under them. Without merged blocks every
  // cell of a row lies in the row's band, so a band the update region does
  // not reach (most of the window after a scroll) is passed over whole.
  const Boolean bandsDecide = ownCanvas && dc && FSheet.MergeCells()->GetCount() == 0;
  for (Integer row = FView.LeftTop().Row; row <= FView.RightBottom().Row; ++row) {
    CalAutoHeight_Row(row);
    if (bandsDecide && !ErrorRowCol(row, FView.LeftTop().Col)) {
      const TRect cell = GetCellRect(row, FView.LeftTop().Col);
      const TRect band{0, cell.Top, clientW, cell.Bottom};
      if (Intersect(band, dirty).IsEmpty() || !RectVisible(dc, &band)) continue;
    }
    for (Integer col = FView.LeftTop().Col; col <= FView.RightBottom().Col; ++col)
      if (cellStep(row, col, FView.LeftTop().Col, FView.RightBottom().Col, FView.LeftTop().Row,
                   FView.RightBottom().Row))
        return;
    if (fixCols)
      for (Integer col = 0; col <= FView.FixRightBottom().Col; ++col)
        if (cellStep(row, col, 0, FView.FixRightBottom().Col, FView.LeftTop().Row, FView.RightBottom().Row)) return;
  }
  if (ownCanvas) InvalidateStripsAlong(dirty);
  FView.ClearScrolled();
  // The clipping stays at the client area for what Paint draws next.
  savedClip.Keep();
}

void TCustomKelGrid::RestoreFocus() {
  if (FOptions.Contains(kgoRowSelect) || FRestoreFocused) return;
  FRestoreFocused = true;
  TFlagReset guard{FRestoreFocused};
  if (FView.SaveIndex() == -1) return;
  const Integer row = GetRowByIndex(FView.SaveIndex());
  const Integer col = GetColByIndex(FView.SaveIndex());
  if (row == FView.Row() && col == FView.Col()) return;
  if (ErrorRowCol(row, col)) return;
  TCanvas* canvas = GetCanvas();
  if (TCellInfo* cell = FSheet.CellList()->Get(FView.SaveIndex())) {
    // The cell paints as not focused while the current row is off.
    const TKelView::TRowOff rowOff(FView);
    UpdateCell(canvas, cell, 0, 0, false, false);
  } else {
    UpdateEmptyCell(canvas, row, col, 0, 0, false, false);
  }
  DrawPagesLine(canvas);
}

}  // namespace kelbox
