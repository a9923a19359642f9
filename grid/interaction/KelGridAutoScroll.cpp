// Auto-scroll while a selection or a fill area is dragged: the cell the
// pointer reaches, also outside the window; the first scrolling line shown
// when the drag leaves the frozen part; and the sheet moved so that the
// cell shows, plus one more row or column in that direction.
#include <algorithm>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// The line (AIsCol: column) at Pos for a drag: the scrolling lines shown
// first (those scrolled away lie hidden under the frozen ones); over the
// frozen lines, one of them only while the scrolling part starts right
// after them, else the first scrolling line, which a drag that came back
// into the frozen part scrolls to.
Integer DragLine(const TCustomKelGrid& G, Integer Pos, Boolean AIsCol) {
  const Boolean frozen = AIsCol ? G.CheckFixColCount() : G.CheckFixRowCount();
  if (!frozen) return G.GetFirstCell(Pos, AIsCol, -1, -1);
  const Integer fix = AIsCol ? G.GetFixColCount() : G.GetFixRowCount();
  const Integer first = AIsCol ? G.GetLeftTop().Col : G.GetLeftTop().Row;
  Integer line = G.GetFirstCell(Pos, AIsCol, std::max(fix, first), -1);
  if (line < 0) line = first <= fix ? G.GetFirstCell(Pos, AIsCol, 0, fix - 1) : fix;
  return line;
}

}  // namespace

TCellInfo* TCustomKelGrid::DragCellFromPoint(const TPoint& P, Integer& ARow, Integer& ACol) {
  ARow = ACol = -1;
  if (GetRows() <= 0 || GetCols() <= 0) return nullptr;
  const TRect first = GetCellRect(0, 0), last = GetCellRect(GetRows() - 1, GetCols() - 1);
  const TPoint p{std::clamp(P.X, first.Left, std::max(first.Left, last.Right - 1)),
                 std::clamp(P.Y, first.Top, std::max(first.Top, last.Bottom - 1))};
  Integer row = DragLine(*this, p.Y, false), col = DragLine(*this, p.X, true);
  if (ErrorRowCol(row, col)) return nullptr;
  // Fixed cells of the frozen part are passed over towards the scrolling part.
  while (CheckFixRowCount() && row < FView.FixRowCount() && row < GetRows() - 1 &&
         CellFixed(FSheet.CellList()->Get(row * GetCols() + col)))
    ++row;
  while (CheckFixColCount() && col < FView.FixColCount() && col < GetCols() - 1 &&
         CellFixed(FSheet.CellList()->Get(row * GetCols() + col)))
    ++col;
  GetRealRowCol(row, col);
  ARow = row;
  ACol = col;
  return FSheet.CellList()->Get(row * GetCols() + col);
}

Boolean TCustomKelGrid::DragLeavesFrozenPart(const TPoint& P) {
  const TPoint last = FPointer.Press().MovingPoint;
  if (CheckFixRowCount() && last.Y < P.Y && last.Y <= GetTopFixSpace() && FView.FixRowCount() < FView.LeftTop().Row) {
    ShowCell(FView.FixRowCount(), -1);
    return true;
  }
  if (CheckFixColCount() && last.X < P.X && last.X <= GetLeftFixSpace() && FView.FixColCount() < FView.LeftTop().Col) {
    ShowCell(-1, FView.FixColCount());
    return true;
  }
  return false;
}

void TCustomKelGrid::AutoScrollToCell(TCellInfo* Cell, Integer ARow, Integer ACol, const TPoint& P) {
  const TRect r = Cell != nullptr ? Cell->GetFR() : GetCellRect(ARow, ACol);
  const Integer h0 = Position(sbHorizontal), v0 = Position(sbVertical);
  // Each rule on its own: a cell may stick out on two sides at once.
  if (r.Left < GetLeftFixSpace() && h0 > 0)
    SetPosition(Position(sbHorizontal) - (GetLeftFixSpace() - r.Left + GetUpColWidth()), sbHorizontal);
  if (r.Top < GetTopFixSpace() && v0 > 0)
    SetPosition(Position(sbVertical) - (GetTopFixSpace() - r.Top + GetUpRowHeight()), sbVertical);
  if (r.Right > GetClientWidth() && FMargins.LeftSpace() < r.Left)
    SetPosition(Position(sbHorizontal) + (r.Right - GetClientWidth() + GetNextColWidth()), sbHorizontal);
  if (r.Bottom > GetClientHeight() && FMargins.TopSpace() < r.Top)
    SetPosition(Position(sbVertical) + (r.Bottom - GetClientHeight() + GetNextRowHeight()), sbVertical);
  FPointer.MoveTo(P);
  const Boolean v = Position(sbVertical) != v0, h = Position(sbHorizontal) != h0;
  if (!v && !h) return;
  // The scroll handlers paint; the next tick may run again meanwhile.
  FCounters.LowerEarly(TUpdateCounters::gkDragTimerUpdate);
  if (v) SendMessage(FHandle, WM_VSCROLL, SB_RESNAP, 0);
  if (h) SendMessage(FHandle, WM_HSCROLL, SB_RESNAP, 0);
}

}  // namespace kelbox
