// Where a cell is drawn: its rectangle with its merged span on screen and
// on the printed sheet, and the repaint of the cell and of what lies just
// outside its edges.
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {
// The origin of the block covering Cell, when that is another, uncovered
// cell object; nil otherwise (the cell then answers its own rectangle).
const TCellInfo* CoveringOrigin(const TCellInfo* Cell) {
  if (Cell->GetNeedDraw()) return nullptr;
  const TCustomKelGrid* g = Cell->GetOwner();
  const Integer row = Cell->GetMergeRow();
  const Integer col = Cell->GetMergeCol();
  if (g->ErrorRowCol(row, col)) return nullptr;
  const TCellInfo* origin = g->GetCellList()->Get(row * g->GetCols() + col);
  // An origin that is itself covered would be a damaged block: stop there.
  if (origin == nullptr || origin == Cell || !origin->GetNeedDraw()) return nullptr;
  return origin;
}

bool Intersects(const TRect& A, const TRect& B) {
  return !A.IsEmpty() && !B.IsEmpty() && A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom &&
         B.Top < A.Bottom;
}
}  // namespace

TRect TCellInfo::GetFR() const { return FOwner->GetCellRect(FRow, FCol); }

TRect TCellInfo::GetRect() const {
  if (!GetNeedDraw()) {
    const TCellInfo* origin = CoveringOrigin(this);
    return origin ? origin->GetRect() : FOwner->GetCellRect(FRow, FCol);
  }
  const TCustomKelGrid* g = FOwner;
  TRect r = g->GetCellRect(FRow, FCol);
  const Integer rows = GetRows();
  const Integer cols = GetCols();
  if (rows <= 1 && cols <= 1) return r;

  // A span that starts in the frozen part and whose scrolling end is out of
  // view ends at the last frozen row (column).
  Integer lastRow = FRow + rows - 1;
  Integer lastCol = FCol + cols - 1;
  const Integer fixRows = g->CheckFixRowCount() ? g->FView.FixRowCount() : 0;
  const Integer fixCols = g->CheckFixColCount() ? g->FView.FixColCount() : 0;
  if (fixRows > 0 && FRow <= fixRows - 1 && lastRow > fixRows - 1 && g->FView.LeftTop().Row > lastRow)
    lastRow = fixRows - 1;
  if (fixCols > 0 && FCol <= fixCols - 1 && lastCol > fixCols - 1 && g->FView.LeftTop().Col > lastCol)
    lastCol = fixCols - 1;
  const TRect end = g->GetCellRect(lastRow, lastCol);
  r.Right = end.Right;
  r.Bottom = end.Bottom;

  // A span scrolled partly under the frozen part starts at the first
  // scrolling row (column) in view.
  Integer firstRow = FRow;
  Integer firstCol = FCol;
  if (fixRows > 0 && FRow > fixRows - 1 && FRow < g->FView.LeftTop().Row && FRow + rows - 1 >= g->FView.LeftTop().Row)
    firstRow = g->FView.LeftTop().Row;
  if (fixCols > 0 && FCol > fixCols - 1 && FCol < g->FView.LeftTop().Col && FCol + cols - 1 >= g->FView.LeftTop().Col)
    firstCol = g->FView.LeftTop().Col;
  if (firstRow != FRow || firstCol != FCol) {
    const TRect start = g->GetCellRect(firstRow, firstCol);
    r.Left = start.Left;
    r.Top = start.Top;
  }
  return r;
}

TRect TCellInfo::GetPrintRect() const {
  if (!GetNeedDraw()) {
    const TCellInfo* origin = CoveringOrigin(this);
    return origin ? origin->GetPrintRect() : FOwner->GetCellPrintRect(FRow, FCol);
  }
  TRect r = FOwner->GetCellPrintRect(FRow, FCol);
  const Integer rows = GetRows();
  const Integer cols = GetCols();
  if (rows <= 1 && cols <= 1) return r;
  const TRect end = FOwner->GetCellPrintRect(FRow + rows - 1, FCol + cols - 1);
  r.Right = end.Right;
  r.Bottom = end.Bottom;
  return r;
}

void TCellInfo::DrawSelf() {
  ClearRowCaled();
  TCustomKelGrid* g = FOwner;
  if (g->FCounters.UpdateCount() > 0) return;
  g->RestoreSelectionHotRect();
  g->RestoreSelectionFocusRect();
  g->RestoreFocus();
  if (Intersects(GetRect(), g->GetClientRect())) g->UpdateCell(this, true);
  DrawOutCell();
  g->DrawFocusRect();
  g->DrawSelectionFocusRect();
}

namespace {
// Repaints one position: through its cell object when it has one.
void RepaintAt(TCustomKelGrid* g, Integer Row, Integer Col) {
  if (g->ErrorRowCol(Row, Col)) return;
  if (TCellInfo* cell = g->GetCellList()->Get(Row * g->GetCols() + Col)) g->UpdateCell(cell, false);
  else g->UpdateEmptyCell(Row, Col);
}

void RepaintIndex(TCustomKelGrid* g, Integer Index) {
  if (Index < 0) return;
  RepaintAt(g, g->GetRowByIndex(Index), g->GetColByIndex(Index));
}

// (X + DX, Y + DY), held inside the coordinate range.
TPoint Off(Integer X, Integer DX, Integer Y, Integer DY) { return Point(ClientEdge(X, DX, 0), ClientEdge(Y, DY, 0)); }

TRect RectAt(const TCustomKelGrid* g, Integer Row, Integer Col) {
  const TCellInfo* cell = g->GetCellList()->Get(Row * g->GetCols() + Col);
  return cell ? cell->GetRect() : g->GetCellRect(Row, Col);
}
}  // namespace

void TCellInfo::DrawOutCell() {
  if (Rec() == nullptr) return;
  TCustomKelGrid* g = FOwner;
  const bool left = GetLeftLineR(), top = GetTopLineR(), right = GetRightLineR(), bottom = GetBottomLineR();
  const Integer lastRow = g->GetRows() - 1;
  const Integer lastCol = g->GetCols() - 1;

  // A frame on the outer edge of the sheet left a band just outside it.
  if ((left && FCol == 0) || (top && FRow == 0) || (right && FCol == lastCol) || (bottom && FRow == lastRow)) {
    if (lastRow >= 0 && lastCol >= 0) {
      const TRect tl = RectAt(g, 0, 0), tr = RectAt(g, 0, lastCol);
      const TRect bl = RectAt(g, lastRow, 0), br = RectAt(g, lastRow, lastCol);
      auto repaintColumn = [&](Integer col) {
        for (Integer row = g->FView.LeftTop().Row; row >= 0 && row <= g->FView.RightBottom().Row; ++row)
          RepaintAt(g, row, col);
      };
      auto repaintRow = [&](Integer row) {
        for (Integer col = g->FView.LeftTop().Col; col >= 0 && col <= g->FView.RightBottom().Col; ++col)
          RepaintAt(g, row, col);
      };
      if (left && FCol == 0) {
        g->DrawSheetEdge(Off(bl.Left, -2, bl.Bottom, 2), Off(tl.Left, -2, tl.Top, -2));
        repaintColumn(0);
      }
      if (top && FRow == 0) {
        g->DrawSheetEdge(Off(tr.Right, 2, tr.Top, -2), Off(tl.Left, -2, tl.Top, -2));
        repaintRow(0);
      }
      if (right && FCol == lastCol) {
        g->DrawSheetEdge(Off(br.Right, 2, br.Bottom, 2), Off(tr.Right, 2, tr.Top, -2));
        repaintColumn(lastCol);
      }
      if (bottom && FRow == lastRow) {
        g->DrawSheetEdge(Off(br.Right, 2, br.Bottom, 2), Off(bl.Left, -2, bl.Bottom, 2));
        repaintRow(lastRow);
      }
    }
  }
  if (!left && !top && !right && !bottom) return;

  // The four diagonal neighbours share a corner with the frame.
  const Integer leftIndex = LeftCell();
  const Integer rightIndex = RightCell();
  RepaintIndex(g, TopCellByIndex(leftIndex));
  RepaintIndex(g, BottomCellByIndex(leftIndex));
  RepaintIndex(g, TopCellByIndex(rightIndex));
  RepaintIndex(g, BottomCellByIndex(rightIndex));

  const Integer rows = GetRows();
  const Integer cols = GetCols();
  if (left) {
    for (Integer i = 0; i < rows; ++i) RepaintAt(g, FRow + i, FCol - 1);
    SetLeftLineR(false);
  }
  if (top) {
    for (Integer j = 0; j < cols; ++j) RepaintAt(g, FRow - 1, FCol + j);
    SetTopLineR(false);
  }
  if (right) {
    for (Integer i = 0; i < rows; ++i) RepaintAt(g, FRow + i, FCol + cols);
    SetRightLineR(false);
  }
  if (bottom) {
    for (Integer j = 0; j < cols; ++j) RepaintAt(g, FRow + rows, FCol + j);
    SetBottomLineR(false);
  }
}

}  // namespace kelbox
