// The block selection: setting it from code, keys and the mouse, its pixel
// rectangle, and the repaint a change of it needs.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

// The parts of block A outside block B (inclusive cell ranges), at most four.
std::vector<TCellArea> Outside(const TCellArea& A, const TCellArea& B) {
  std::vector<TCellArea> parts;
  if (A.Row1 < 0) return parts;
  const Boolean apart = B.Row1 < 0 || B.Row1 > A.Row2 || B.Row2 < A.Row1 || B.Col1 > A.Col2 || B.Col2 < A.Col1;
  if (apart) {
    parts.push_back(A);
    return parts;
  }
  if (A.Row1 < B.Row1) parts.push_back({A.Row1, A.Col1, B.Row1 - 1, A.Col2});
  if (A.Row2 > B.Row2) parts.push_back({B.Row2 + 1, A.Col1, A.Row2, A.Col2});
  const Integer top = std::max(A.Row1, B.Row1), bottom = std::min(A.Row2, B.Row2);
  if (A.Col1 < B.Col1) parts.push_back({top, A.Col1, bottom, B.Col1 - 1});
  if (A.Col2 > B.Col2) parts.push_back({top, B.Col2 + 1, bottom, A.Col2});
  return parts;
}

}  // namespace

TRect TCustomKelGrid::CellRect(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return TRect{};
  if (const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol)) return cell->GetRect();
  return GetCellRect(ARow, ACol);
}

TRect TCustomKelGrid::RegionRect(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2) {
  if (ARow1 == -1 || ACol1 == -1 || ARow2 == -1 || ACol2 == -1 || ARow1 > ARow2 || ACol1 > ACol2) return TRect{};
  if (ErrorRowCol(ARow1, ACol1) || ErrorRowCol(ARow2, ACol2)) return TRect{};
  const TRect first = CellRect(ARow1, ACol1), second = CellRect(ARow2, ACol2);
  return TRect{first.Left, first.Top, second.Right, second.Bottom};
}

TRect TCustomKelGrid::GetSelRect() {
  TRowCol b{FView.Row(), FView.Col()}, e{FView.Row(), FView.Col()};
  if (FView.MultiSelBegin().Row != -1) {
    b = FView.MultiSelBegin();
    e = FView.MultiSelEnd();
  }
  if (ErrorRowCol(b.Row, b.Col) || ErrorRowCol(e.Row, e.Col)) return TRect{};
  // A block that starts in the scrolling part never reaches into the frozen
  // part on the screen.
  if (CheckFixRowCount() && b.Row >= FView.FixRowCount()) b.Row = std::max(b.Row, FView.LeftTop().Row);
  if (CheckFixColCount() && b.Col >= FView.FixColCount()) b.Col = std::max(b.Col, FView.LeftTop().Col);
  return RegionRect(b.Row, b.Col, e.Row, e.Col);
}

TCellArea TCustomKelGrid::GetSelectionArea() const {
  if (FPointer.Mode() == gsSelecting && FPointer.Press().DragMin.Row != -1)
    return TCellArea{FPointer.Press().DragMin.Row, FPointer.Press().DragMin.Col, FPointer.Press().DragMax.Row,
                     FPointer.Press().DragMax.Col};
  return TCellArea{FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row,
                   FView.MultiSelEnd().Col};
}

void TCustomKelGrid::UpdateSelection() { InvalidateRect(GetSelRect(), false); }

void TCustomKelGrid::SelectCells(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2) {
  if (ErrorRowCol(ARow1, ACol1) || ErrorRowCol(ARow2, ACol2)) return;
  const TCellArea area = InternalGetSelection(ARow1, ACol1, ARow2, ACol2);
  if (FView.MultiSelBegin() == TRowCol{area.Row1, area.Col1} && FView.MultiSelEnd() == TRowCol{area.Row2, area.Col2})
    return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  HideEditor();
  FView.SetOldSelectionArea(TCellArea{ARow1, ACol1, ARow2, ACol2});
  RestoreFocus();
  // What was selected before: the block, or the focus cell's look alone.
  const TCellArea old{FView.MultiSelBegin().Row, FView.MultiSelBegin().Col, FView.MultiSelEnd().Row,
                      FView.MultiSelEnd().Col};
  const Boolean hadBlock = old.Row1 != -1;
  const TRect oldRect = GetSelRect();
  // The focus stays inside the block: outside it, it goes to the block's
  // first cell without focus events.
  if (FView.Row() < area.Row1 || FView.Row() > area.Row2 || FView.Col() < area.Col1 || FView.Col() > area.Col2) {
    // On a record row the dataset follows the focus, as for any other move.
    FollowRecord(FView.Row(), area.Row1, area.Col1);
    FView.MoveTo(area.Row1, area.Col1);
  }
  FView.Select(TRowCol{area.Row1, area.Col1}, TRowCol{area.Row2, area.Col2});
  FPointer.SetPainted(FView.MultiSelBegin(), FView.MultiSelEnd());
  FPointer.RememberAnchor(FView.MultiSelBegin());
  FPointer.SetMode(gsSelection);
  if (!HandleAllocated() || FCounters.UpdateCount() > 0) return;
  // A block that grows or shrinks repaints only the cells whose selected
  // look changes; the outline is drawn over them again at once. Cells keep
  // their look inside both blocks: a block is tinted the same whatever its
  // extent (a lone focus cell is not, so a first block repaints whole).
  std::vector<TRect> dirty;
  if (hadBlock) {
    for (const TCellArea& part : Outside(old, area))
      dirty.push_back(RegionRect(part.Row1, part.Col1, part.Row2, part.Col2));
    for (const TCellArea& part : Outside(area, old))
      dirty.push_back(RegionRect(part.Row1, part.Col1, part.Row2, part.Col2));
  } else {
    dirty.push_back(oldRect);
    dirty.push_back(GetSelRect());
  }
  for (const TRect& d : dirty) {
    const TRect r = GetRectInClient(d);
    if (r.IsEmpty()) continue;
    FCounters.CountInvalidate();
    ::kelbox::InvalidateRect(FHandle, &r, false);
  }
  DrawFocusRect();
  DrawSelectionFocusRect();
}

}  // namespace kelbox
