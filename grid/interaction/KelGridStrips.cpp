// The grid's side of its header strips: their layout and repaints.
#include <algorithm>
#include <cstdlib>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {
// Which 1 is the row strip, 2 the column strip.
TInnerPanel* Strip(Integer Which, TInnerPanel* Left, TInnerPanel* Top) {
  return Which == 1 ? Left : Which == 2 ? Top : nullptr;
}
}  // namespace

void TCustomKelGrid::UpdateTitlePanelSize() {
  if (!FLeftPanel || !FTopPanel) return;
  if (FGridType == gtInvoice) {
    // The strips stay, invisible.
    if (FLeftPanel->GetWidth() != 0) FLeftPanel->SetBounds(0, 0, 0, 0);
    if (FTopPanel->GetWidth() != 0) FTopPanel->SetBounds(0, 0, 0, 0);
    return;
  }
  const Integer clientW = GetClientWidth(), clientH = GetClientHeight();
  // Titles may be as large as the int range: a strip is never larger than
  // the client area it shows in (the rest would be cut off anyway), so its
  // window keeps a sane size.
  const int64_t maxW = int64_t{clientW} + 3, maxH = int64_t{clientH} + 3;
  const Integer leftTop = PaintCoord(std::min<int64_t>(FTitleHeight, maxH));
  const Integer leftW = FTitleWidth <= 0 ? 0 : PaintCoord(std::min<int64_t>(int64_t{FTitleWidth} + 1, maxW));
  FLeftPanel->SetBounds(0, leftTop, leftW, PaintCoord(std::max<int64_t>(maxH - leftTop, 0)));
  const Integer topH = FTitleHeight <= 0 ? 0 : PaintCoord(std::min<int64_t>(int64_t{FTitleHeight} + 1, maxH));
  FTopPanel->SetBounds(0, 0, PaintCoord(std::max<int64_t>(maxW, 0)), topH);
  // The strips' sizes move the sheet: an open editor goes with its cell at
  // once, also when that cell is no longer repainted.
  if (FEditors.EditorMode()) UpdateEditorPos(CellEditRect(FView.Col(), FView.Row()));
}

TSize TCustomKelGrid::PanelSize(Integer Which) {
  TInnerPanel* p = Strip(Which, FLeftPanel.get(), FTopPanel.get());
  if (p == nullptr) return TSize{0, 0};
  return TSize{p->GetWidth(), p->GetHeight()};
}

void TCustomKelGrid::InvalidatePanel(Integer Which, const TRect& R) {
  TInnerPanel* p = Strip(Which, FLeftPanel.get(), FTopPanel.get());
  if (p == nullptr || p->GetWidth() <= 0 || p->GetHeight() <= 0) return;
  ::kelbox::InvalidateRect(p->GetHandle(), &R, false);
}

void TCustomKelGrid::RefreshPanel(Integer Which) {
  TInnerPanel* p = Strip(Which, FLeftPanel.get(), FTopPanel.get());
  if (p == nullptr || p->GetWidth() <= 0 || p->GetHeight() <= 0) return;
  p->Invalidate();
}

void TCustomKelGrid::InvalidateTopPanel() { RefreshPanel(2); }

void TCustomKelGrid::InvalidateStripsAlong(const TRect& Dirty) {
  if (FGridType == gtInvoice || Dirty.IsEmpty()) return;
  // Titles change with what the cells show: bold for the focused row and
  // column, the selected look, the sort mark. A scroll changes none of
  // them: the strip along it scrolls with the sheet (ScrollStrip or a
  // repaint of its own), and the other one stays as it was. The dirty box
  // of a scroll spans its uncovered band and the seam at the frozen edge,
  // nearly the whole window, so it would repaint what was just moved.
  if (FView.VScrolling() || FView.HScrolling()) return;
  {
    const TSize s = PanelSize(2);
    InvalidatePanel(2, TRect{std::max<Integer>(Dirty.Left - 1, 0), 0, std::min<Integer>(Dirty.Right + 1, s.cx), s.cy});
  }
  {
    const TSize s = PanelSize(1);
    InvalidatePanel(1, TRect{0, std::max<Integer>(SaturatedSum(Dirty.Top, -FTitleHeight, -1), 0), s.cx,
                             std::min<Integer>(SaturatedSum(Dirty.Bottom, -FTitleHeight, 1), s.cy)});
  }
}

void TCustomKelGrid::MarkCurrentTitles() {
  // A scroll handler's strips take no invalidation: the marks are brought
  // up to date by the next call after it.
  if (FCounters.InScroll()) return;
  const TCellArea none{-1, -1, -1, -1};
  TCellArea focus = none, sel = none;
  if (FGridType != gtInvoice && !ErrorRowCol(FView.Row(), FView.Col())) {
    // The block the bold marks cover, as the strips work it out.
    focus = TCellArea{FView.Row(), FView.Col(), FView.Row(), FView.Col()};
    if (TCellInfo* cell = FSheet.CellList()->Get(FView.Row() * GetCols() + FView.Col())) {
      if (!cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
        if (TCellInfo* origin = FSheet.CellList()->Get(cell->GetMergeRow() * GetCols() + cell->GetMergeCol()))
          cell = origin;
      focus = TCellArea{cell->GetRow(), cell->GetCol(), cell->GetRow() + std::max<Integer>(cell->GetRows(), 1) - 1,
                        cell->GetCol() + std::max<Integer>(cell->GetCols(), 1) - 1};
    }
    const TRowCol b = FView.MultiSelBegin(), e = FView.MultiSelEnd();
    if (b.Row != -1 && b.Col != -1 && e.Row != -1 && e.Col != -1)
      sel = TCellArea{std::min(b.Row, e.Row), std::min(b.Col, e.Col), std::max(b.Row, e.Row), std::max(b.Col, e.Col)};
  }
  if (focus == FMarkedFocus && sel == FMarkedSel) return;
  // The row titles of rows R1..R2 and the column titles of columns C1..C2
  // of an area, as far as the sheet has them now.
  auto invalidate = [this](const TCellArea& A, Boolean Rows, Boolean Cols) {
    if (A.Row1 < 0) return;
    const Integer r1 = std::min(A.Row1, GetRows() - 1), r2 = std::min(A.Row2, GetRows() - 1);
    const Integer c1 = std::min(A.Col1, GetCols() - 1), c2 = std::min(A.Col2, GetCols() - 1);
    if (r1 < 0 || c1 < 0) return;
    if (Rows) UpdatePanelRect(1, TRect{0, GetCellRect(r1, 0).Top, 0, GetCellRect(r2, 0).Bottom});
    if (Cols) UpdatePanelRect(2, TRect{GetCellRect(0, c1).Left, 0, GetCellRect(0, c2).Right, 0});
  };
  const bool rows = focus.Row1 != FMarkedFocus.Row1 || focus.Row2 != FMarkedFocus.Row2 || sel.Row1 != FMarkedSel.Row1 ||
                    sel.Row2 != FMarkedSel.Row2;
  const bool cols = focus.Col1 != FMarkedFocus.Col1 || focus.Col2 != FMarkedFocus.Col2 || sel.Col1 != FMarkedSel.Col1 ||
                    sel.Col2 != FMarkedSel.Col2;
  for (const TCellArea& a : {FMarkedFocus, FMarkedSel, focus, sel}) invalidate(a, rows, cols);
  FMarkedFocus = focus;
  FMarkedSel = sel;
}

void TCustomKelGrid::UpdateStrips() {
  for (TInnerPanel* p : {FLeftPanel.get(), FTopPanel.get()})
    if (p != nullptr && p->HandleAllocated()) ::kelbox::UpdateWindow(p->GetHandle());
}

Boolean TCustomKelGrid::ScrollStrip(Integer Which, Integer D) {
  if (D == 0) return true;
  TInnerPanel* p = Strip(Which, FLeftPanel.get(), FTopPanel.get());
  if (FGridType == gtInvoice || p == nullptr || !p->HandleAllocated()) return false;
  const Boolean vertical = Which == 1;
  const TSize s = PanelSize(Which);
  if (s.cx <= 0 || s.cy <= 0) return false;
  // Where the scrolling titles begin, in the strip's own coordinates: the
  // titles of the frozen rows (columns) above (left of) it stay.
  const int64_t edge = int64_t{vertical ? GetTSpace() : GetLSpace()} - (vertical ? p->GetTop() : p->GetLeft());
  const Integer extent = vertical ? s.cy : s.cx;
  if (edge < 0 || edge >= extent || std::abs(int64_t{D}) >= extent - edge) return false;
  const Integer e = static_cast<Integer>(edge);
  const TRect area = vertical ? TRect{0, e, s.cx, s.cy} : TRect{e, 0, s.cx, s.cy};
  const HWND h = p->GetHandle();
  ScrollWindowEx(h, vertical ? 0 : D, vertical ? D : 0, &area, &area, nullptr, nullptr, SW_INVALIDATE);
  // The column titles are painted only as far as the sheet shows, though
  // their strip reaches a few pixels past it: what a move away from the far
  // edge brings from there is no picture, and is painted again with the two
  // pixels before it.
  const Integer far =
      vertical ? extent
               : static_cast<Integer>(std::clamp<int64_t>(int64_t{GetClientWidth()} - p->GetLeft(), e, extent));
  // As for the sheet: the titles that were at the far edge were painted
  // without the ones beyond, and the lines at the frozen edge reach a pixel
  // to either side (where something is frozen along the scroll; elsewhere
  // the moved titles show there what a repaint would).
  // Titles are laid out as the rows are, FTitleHeight up: a far edge well
  // inside one title reaches no line of another.
  if (D < 0 && (!vertical || LineBeginsNear(true, SaturatedSum(far, D, FTitleHeight)))) {
    const TRect near = vertical ? TRect{0, far + D - 2, s.cx, s.cy + D} : TRect{far + D - 2, 0, s.cx + D, s.cy};
    ::kelbox::InvalidateRect(h, &near, false);
  }
  // The titles uncovered at the leading edge are painted without the moved
  // ones beside them, whose lines reach a pixel across: those two pixels are
  // painted again, as the sheet's are. A row title keeps to its own rows,
  // from the pixel after the line above it to its own bottom line, and looks
  // the same wherever it lies: the moved titles are right as they are, and
  // only the pixel where the strip's edge was, the bottom line of the title
  // uncovered beside it, was never painted. A pressed title's wider lines
  // and a host's title background may reach further, so with either the two
  // pixels stay.
  if (D > 0) {
    const Integer band = vertical && !p->GetDowned() && !FOnDrawTitle ? 1 : 2;
    const TRect near = vertical ? TRect{0, e + D, s.cx, e + D + band} : TRect{e + D, 0, e + D + band, s.cy};
    ::kelbox::InvalidateRect(h, &near, false);
  }
  if (vertical ? CheckFixRowCount() : CheckFixColCount()) {
    const TRect seam = vertical ? TRect{0, e - 1, s.cx, e + 3} : TRect{e - 1, 0, e + 3, s.cy};
    ::kelbox::InvalidateRect(h, &seam, false);
  }
  return true;
}

}  // namespace kelbox
