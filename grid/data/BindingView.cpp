// The view position a bound form keeps and gives back: the first and last
// rows and columns in view, and scrolling a row or column to the front.
#include <algorithm>
#include <cstdint>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

Integer TCustomKelGrid::GetTopRow() const { return FView.LeftTop().Row; }
Integer TCustomKelGrid::GetLeftCol() const { return FView.LeftTop().Col; }
Integer TCustomKelGrid::GetBottomRow() const { return FView.RightBottom().Row; }
Integer TCustomKelGrid::GetRightCol() const { return FView.RightBottom().Col; }

// Where the scrolling part of the window begins: after the frozen rows
// (columns), else after the title strip.
static Integer ScrollStart(TCustomKelGrid& G, Boolean Vertical, Integer FixCount, Boolean Panel, Integer TitleSize) {
  if (FixCount > 0) return Vertical ? G.GetCellRect(FixCount - 1, 0).Bottom : G.GetCellRect(0, FixCount - 1).Right;
  return Panel && G.GetGridType() != gtInvoice ? TitleSize : 0;
}

void TCustomKelGrid::SetTopRow(Integer Value) {
  const Integer col = std::max(GetLeftCol(), 0);
  if (ErrorRowCol(Value, col) || !HandleAllocated()) return;
  if (!(CheckFixRowCount() && Value < FView.FixRowCount())) RestoreFocus();
  const Integer fixed = CheckFixRowCount() ? FView.FixRowCount() : 0;
  const Integer start = ScrollStart(*this, true, fixed, FTopPanel != nullptr, FTitleHeight);
  SetPosition(ClampToInt(int64_t{Position(sbVertical)} + GetCellRect(Value, col).Top - start), sbVertical);
  TMessage m{WM_VSCROLL, SB_RESNAP, 0, 0};
  TWMScroll scroll(m);
  WMVScroll(scroll);
}

void TCustomKelGrid::SetLeftCol(Integer Value) {
  const Integer row = std::max(GetTopRow(), 0);
  if (ErrorRowCol(row, Value) || !HandleAllocated()) return;
  if (!(CheckFixColCount() && Value < FView.FixColCount())) RestoreFocus();
  const Integer fixed = CheckFixColCount() ? FView.FixColCount() : 0;
  const Integer start = ScrollStart(*this, false, fixed, FLeftPanel != nullptr, FTitleWidth);
  SetPosition(ClampToInt(int64_t{Position(sbHorizontal)} + GetCellRect(row, Value).Left - start), sbHorizontal);
  TMessage m{WM_HSCROLL, SB_RESNAP, 0, 0};
  TWMScroll scroll(m);
  WMHScroll(scroll);
}

}  // namespace kelbox
