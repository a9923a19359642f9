// Auto-scroll while a selection is dragged: when the cell under the pointer
// lies partly outside the scrolling part of the window, the sheet moves so
// that it shows, plus one more row or column in that direction.
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

void TCustomKelGrid::AutoScrollToCell(TCellInfo* Cell, Integer ARow, Integer ACol) {
  const TRect r = Cell != nullptr ? Cell->GetFR() : GetCellRect(ARow, ACol);
  const Integer h0 = Position(sbHorizontal), v0 = Position(sbVertical);
  // Each rule on its own: a cell may stick out on two sides at once.
  if (r.Left < GetLeftFixSpace() && h0 > 0)
    SetPosition(Position(sbHorizontal) - (GetLeftFixSpace() - r.Left + GetUpColWidth()), sbHorizontal);
  if (r.Top < GetTopFixSpace() && v0 > 0)
    SetPosition(Position(sbVertical) - (GetTopFixSpace() - r.Top + GetUpRowHeight()), sbVertical);
  if (r.Right > GetClientWidth() && FLeftSpace < r.Left)
    SetPosition(Position(sbHorizontal) + (r.Right - GetClientWidth() + GetNextColWidth()), sbHorizontal);
  if (r.Bottom > GetClientHeight() && FTopSpace < r.Top)
    SetPosition(Position(sbVertical) + (r.Bottom - GetClientHeight() + GetNextRowHeight()), sbVertical);
  const Boolean v = Position(sbVertical) != v0, h = Position(sbHorizontal) != h0;
  if (!v && !h) return;
  // The scroll handlers paint; the next tick may run again meanwhile.
  FCounters.DragTimerUpdate() = false;
  if (v) SendMessage(FHandle, WM_VSCROLL, SB_RESNAP, 0);
  if (h) SendMessage(FHandle, WM_HSCROLL, SB_RESNAP, 0);
}

}  // namespace kelbox
