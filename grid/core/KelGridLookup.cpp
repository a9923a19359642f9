// Which rows and columns are in view, and which cell lies under a point.
// Both rest on one binary search over the running totals, so a hit test
// costs O(log n) however many rows the sheet has.
#include <algorithm>

#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

// Index in Lo..Hi of the row (column) containing APos: a position on a
// boundary belongs to the entry that begins there, and zero-size entries at
// the position yield the next entry with a size (at most Last). -1 when
// none.
template <class RectOf>
Integer SearchPos(Integer APos, Boolean AIsCol, Integer Lo, Integer Hi, Integer Last, RectOf rectOf) {
  while (Lo <= Hi) {
    const Integer mid = Lo + (Hi - Lo) / 2;
    const TRect r = rectOf(mid);
    const Integer n = AIsCol ? r.Left : r.Top;
    const Integer f = AIsCol ? r.Right : r.Bottom;
    if (n <= APos && APos < f) return mid;
    if (n <= APos && f == APos) {
      // The entry that begins here; zero-size (hidden) entries at the same
      // position are passed over, whichever of them the search landed on.
      Integer next = std::min(mid + 1, Last);
      while (next < Last) {
        const TRect e = rectOf(next);
        if ((AIsCol ? e.Right - e.Left : e.Bottom - e.Top) != 0) break;
        ++next;
      }
      return next;
    }
    if (APos > f) Lo = mid + 1;
    else Hi = mid - 1;
  }
  return -1;
}

// SearchPos over the rows (AIsCol: columns) AFrom..ATo of the sheet, from
// the first where AFrom < 0 and to the last where ATo < 0; CellRect(Row,
// Col) gives the rectangles searched.
template <class CellRect>
Integer SearchLines(const TCustomKelGrid& g, Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo,
                    CellRect cellRect) {
  const Integer last = (AIsCol ? g.GetCols() : g.GetRows()) - 1;
  const Integer lo = AFrom < 0 ? 0 : AFrom;
  const Integer hi = ATo < 0 ? last : std::min(ATo, last);
  return SearchPos(APos, AIsCol, lo, hi, last, [&](Integer i) { return AIsCol ? cellRect(0, i) : cellRect(i, 0); });
}

bool PtIn(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

Integer TCustomKelGrid::GetFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const {
  return SearchLines(*this, APos, AIsCol, AFrom, ATo, [this](Integer R, Integer C) { return GetCellRect(R, C); });
}

Integer TCustomKelGrid::InternalFirstCell(Integer APos, Boolean AIsCol, Integer AFrom, Integer ATo) const {
  return SearchLines(*this, APos, AIsCol, AFrom, ATo,
                     [this](Integer R, Integer C) { return InternalCellRect(R, C); });
}

namespace {
// The first index in From..Last whose far edge reaches Limit, when its near
// edge lies before Limit (the entry cut by the window edge); -1 otherwise.
// Edges grow with the index from From on, so the first entry with
// Top < Limit <= Bottom is found by a lower bound on Bottom.
template <class RectOf>
Integer FirstAtEdge(Integer Limit, Boolean AIsCol, Integer From, Integer Last, RectOf rectOf) {
  Integer lo = From, hi = Last, found = -1;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    const TRect r = rectOf(mid);
    if ((AIsCol ? r.Right : r.Bottom) >= Limit) {
      found = mid;
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (found < 0) return -1;
  const TRect r = rectOf(found);
  return (AIsCol ? r.Left : r.Top) < Limit ? found : -1;
}
}  // namespace

void TCustomKelGrid::CalViewRegion() {
  // The rectangles searched depend on the offsets and the frozen counts
  // only, so the corners are found first and set together.
  const TRowCol old = FView.LeftTop();
  TRowCol leftTop{CheckFixRowCount() ? FView.FixRowCount() : 0, CheckFixColCount() ? FView.FixColCount() : 0};
  TRowCol rightBottom{GetRows() - 1, GetCols() - 1};

  const Integer leftEdge = CheckFixColCount() ? ClientEdge(GetColsW(FView.FixColCount() - 1), FMargins.LeftSpace(), 0)
                           : FGridType != gtInvoice ? FMargins.LeftSpace()
                                                    : 0;
  const Integer topEdge = CheckFixRowCount() ? ClientEdge(GetRowsH(FView.FixRowCount() - 1), FMargins.TopSpace(), 0)
                          : FGridType != gtInvoice ? FMargins.TopSpace()
                                                   : 0;
  if (leftTop.Row <= GetRows() - 1) {
    const Integer r = GetFirstCell(topEdge, false, leftTop.Row, GetRows() - 1);
    if (r >= 0) leftTop.Row = r;
  }
  if (leftTop.Col <= GetCols() - 1) {
    const Integer c = GetFirstCell(leftEdge, true, leftTop.Col, GetCols() - 1);
    if (c >= 0) leftTop.Col = c;
  }
  leftTop.Row = std::min(leftTop.Row, GetRows() - 1);
  leftTop.Col = std::min(leftTop.Col, GetCols() - 1);
  if (leftTop.Col >= 0) leftTop.Col = GetFirstNoWidthCol(leftTop.Col);
  if (leftTop.Row >= 0) leftTop.Row = GetFirstNoHeightRow(leftTop.Row);

  if (leftTop.Row >= 0) {
    const Integer r =
        FirstAtEdge(GetClientHeight(), false, leftTop.Row, GetRows() - 1, [&](Integer i) { return GetCellRect(i, 0); });
    if (r >= 0) rightBottom.Row = r;
  }
  if (leftTop.Col >= 0) {
    const Integer c =
        FirstAtEdge(GetClientWidth(), true, leftTop.Col, GetCols() - 1, [&](Integer i) { return GetCellRect(0, i); });
    if (c >= 0) rightBottom.Col = c;
  }
  FView.SetRegion(leftTop, rightBottom);
  CalFixViewRegion();
  if (!(FView.LeftTop() == old) && FOnLeftTopChange) FOnLeftTopChange(this);
}

void TCustomKelGrid::CalFixViewRegion() {
  const Boolean fixRows = CheckFixRowCount();
  const Boolean fixCols = CheckFixColCount();
  if (!fixRows && !fixCols) return;
  TRowCol leftTop{0, 0}, rightBottom{0, 0};
  if (fixRows) {
    // Frozen rows beyond the sheet are not searched.
    const Integer last = std::min(FView.FixRowCount(), GetRows()) - 1;
    rightBottom.Row = FView.FixRowCount() - 1;
    const Integer top =
        SearchPos(0, false, 0, last, FView.FixRowCount() - 1, [&](Integer i) { return GetCellRect(i, 0); });
    if (top >= 0) leftTop.Row = top;
    leftTop.Row = std::min(leftTop.Row, FView.FixRowCount() - 1);
    const Integer r =
        FirstAtEdge(GetClientHeight(), false, leftTop.Row, last, [&](Integer i) { return GetCellRect(i, 0); });
    if (r >= 0) rightBottom.Row = r;
  }
  if (fixCols) {
    const Integer last = std::min(FView.FixColCount(), GetCols()) - 1;
    rightBottom.Col = FView.FixColCount() - 1;
    const Integer left =
        SearchPos(0, true, 0, last, FView.FixColCount() - 1, [&](Integer i) { return GetCellRect(0, i); });
    if (left >= 0) leftTop.Col = left;
    leftTop.Col = std::min(leftTop.Col, FView.FixColCount() - 1);
    const Integer c =
        FirstAtEdge(GetClientWidth(), true, leftTop.Col, last, [&](Integer i) { return GetCellRect(0, i); });
    if (c >= 0) rightBottom.Col = c;
  }
  FView.SetFixRegion(leftTop, rightBottom);
}

namespace {
// Row and column under an already clamped point: the frozen part first.
void FindRowCol(const TCustomKelGrid& g, const TPoint& P, Integer& ARow, Integer& ACol) {
  Integer row = -1, col = -1;
  if (g.CheckFixRowCount()) row = g.GetFirstCell(P.Y, false, 0, g.GetFixRowCount() - 1);
  if (row < 0) row = g.GetFirstCell(P.Y, false, -1, -1);
  if (g.CheckFixColCount()) col = g.GetFirstCell(P.X, true, 0, g.GetFixColCount() - 1);
  if (col < 0) col = g.GetFirstCell(P.X, true, -1, -1);
  if (row >= 0 && col >= 0) {
    ARow = row;
    ACol = col;
  }
}

// The rectangle of a cell from its object when it has one.
TRect CellOrGridRect(const TCustomKelGrid& g, Integer Row, Integer Col) {
  const TCellInfo* cell = g.GetCellList()->Get(Row * g.GetCols() + Col);
  return cell ? cell->GetRect() : g.GetCellRect(Row, Col);
}
}  // namespace

void TCustomKelGrid::RealCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) const {
  ARow = ACol = -1;
  if (FSheet.CellList()->GetCount() == 0 || GetRows() <= 0 || GetCols() <= 0) return;
  TPoint p = P;
  const TRect r0 = CellOrGridRect(*this, 0, 0);
  p.X = std::max(p.X, r0.Left);
  p.Y = std::max(p.Y, r0.Top);
  const TRect rl = CellOrGridRect(*this, GetRows() - 1, GetCols() - 1);
  p.X = std::min(p.X, rl.Right);
  p.Y = std::min(p.Y, rl.Bottom);
  FindRowCol(*this, p, ARow, ACol);
}

TCellInfo* TCustomKelGrid::InternalCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) const {
  ARow = ACol = -1;
  if (FSheet.CellList()->GetCount() == 0 || GetRows() <= 0 || GetCols() <= 0) return nullptr;
  TPoint p = P;
  const TRect r0 = CellOrGridRect(*this, 0, 0);
  p.X = std::max(p.X, r0.Left);
  p.Y = std::max(p.Y, r0.Top);
  if (PtIn(r0, p)) {
    ARow = ACol = 0;
    return FSheet.CellList()->Get(0);
  }
  const TRect rl = CellOrGridRect(*this, GetRows() - 1, GetCols() - 1);
  p.X = std::min(p.X, rl.Right);
  p.Y = std::min(p.Y, rl.Bottom);
  FindRowCol(*this, p, ARow, ACol);
  if (ARow < 0) return nullptr;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
    ARow = cell->GetMergeRow();
    ACol = cell->GetMergeCol();
    cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  }
  return cell;
}

Boolean TCustomKelGrid::PeekCell(const TPoint& P) const {
  Integer row, col;
  return InternalCellFromPoint(P, row, col) != nullptr;
}

TCellInfo* TCustomKelGrid::CellFromPoint(const TPoint& P) {
  if (FSheet.CellList()->GetCount() == 0 || GetRows() <= 0 || GetCols() <= 0) return nullptr;
  TPoint p = P;
  const TRect r0 = CellOrGridRect(*this, 0, 0);
  p.X = std::max(p.X, r0.Left);
  p.Y = std::max(p.Y, r0.Top);
  if (PtIn(r0, p)) return Cells(0, 0);
  const TRect rl = CellOrGridRect(*this, GetRows() - 1, GetCols() - 1);
  p.X = std::min(p.X, rl.Right);
  p.Y = std::min(p.Y, rl.Bottom);
  Integer row = -1, col = -1;
  FindRowCol(*this, p, row, col);
  if (row < 0) return nullptr;
  TCellInfo* cell = Cells(row, col);
  if (cell != nullptr && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
    return Cells(cell->GetMergeRow(), cell->GetMergeCol());
  return cell;
}

}  // namespace kelbox
