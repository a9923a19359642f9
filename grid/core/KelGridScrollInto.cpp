// The scroll and size messages of the grid window, and scrolling a cell
// into view. The offsets are recomputed from the bars after every scroll
// message; the repaint spares the frozen part when nothing crosses it.
#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

Boolean HasItems(const TObjList* L) { return L && L->GetCount() > 0; }

// Only the scrolling part needs painting again when no merged block
// crosses the frozen border and nothing placed over cells has to move with
// the pixels.
Boolean PartialRepaint(const TCustomKelGrid& g, Boolean Vertical) {
  if (Vertical ? g.GetCrossFixRow() : g.GetCrossFixCol()) return false;
  if (g.GetGridType() == gtInvoice) return true;
  return !HasItems(g.GetOleObjectList()) && !HasItems(g.GetControlList()) && !HasItems(g.GetChartList());
}

// Where a scroll handler may take the keyboard focus.
Boolean MayTakeFocus(TCustomKelGrid& g) {
  TCustomForm* form = g.GetParentForm();
  if (form && !(form->GetVisible() && form->GetEnabled())) return false;
  if (!g.GetVisible() || !g.GetEnabled() || !g.CanFocus() || !g.GetShowing()) return false;
  if (g.GetDesigning() || g.HasState(csLoading) || g.HasState(csDesigning)) return false;
  // A grid scrolled in a window other than the active one leaves the
  // keyboard where it is: taking it would send the keys typed in the active
  // window to this grid, whose window stays inactive.
  if (const QWidget* active = QApplication::activeWindow()) {
    const QWidget* own = GetWindowWidget(g.GetHandle());
    if (own != nullptr && own->window() != active) return false;
  }
  // Neither while a cell is scrolled into view nor while the ranges are
  // recomputed (a size change is no reason to take the focus from another
  // control).
  return !g.GetEditChanging() && !g.GetShowingCell() && !g.GetShowCelling();
}

}  // namespace

// The extent along the scroll of the scrolling row (column) at the client
// position Pos; false where none lies there (past the sheet's end).
Boolean TCustomKelGrid::ScrollingLineAt(Boolean Vertical, Integer Pos, Integer& Near, Integer& Far) const {
  const Integer first =
      Vertical ? (CheckFixRowCount() ? GetFixRowCount() : 0) : (CheckFixColCount() ? GetFixColCount() : 0);
  if (GetRows() <= 0 || GetCols() <= 0 || first >= (Vertical ? GetRows() : GetCols())) return false;
  const Integer i = GetFirstCell(Pos, !Vertical, first, -1);
  if (i < 0) return false;
  const TRect r = Vertical ? GetCellRect(i, 0) : GetCellRect(0, i);
  Near = Vertical ? r.Top : r.Left;
  Far = Vertical ? r.Bottom : r.Right;
  return true;
}

// Whether the scrolling row (column) at the client position Pos, where a
// scroll's uncovered strip ends, begins at Pos or a pixel before it, so the
// two moved pixels beside Pos are painted again with the row beside them.
// Lines up to three pixels wide reach one pixel before a row's edge and two
// past it (the edge's own pixel and the next). A row beginning at Pos
// reaches the pixel before, which was painted without it at the window's
// far edge (a scroll down) or is painted now without it (a scroll up); a
// row beginning a pixel before has the lines of the row before it reach
// Pos, which a paint from Pos on leaves out. Two pixels or more inside a
// row, the moved pixels are right as they are, and painting the two before
// Pos would cut through the row where the lines of the row before it reach,
// without painting that row. Answers true where no scrolling row lies at
// Pos (past the sheet's end).
Boolean TCustomKelGrid::LineBeginsNear(Boolean Vertical, Integer Pos) const {
  Integer lineNear = 0, lineFar = 0;
  if (!ScrollingLineAt(Vertical, Pos, lineNear, lineFar)) return true;
  return int64_t{Pos} - lineNear < 2;
}

// ---- the scroll messages

// Moves the pixels of the scrolling area by the scroll (D along the axis)
// instead of painting the area again: only the uncovered strip and, where
// frozen rows (columns) meet the scrolled ones, a few pixels along the
// area's leading edge are invalidated. Answers false where the whole
// area has to be painted: a move as large as the area, or outlines and a
// background picture drawn over or under the cells that do not move with
// them.
Boolean TCustomKelGrid::MovePixels(Boolean Vertical, Integer D) {
  if (D == 0) return true;
  if (FView.FocusOutlineShown() || FView.HotOutlineShown() || FShowPagesLine) return false;
  // A background picture fixed to the window stays put under the moving
  // cells: moved pixels would carry it along.
  if (FGridType != gtInvoice && FLockBackGround && BackGroundGraphic() != nullptr) return false;
  const Integer w = GetClientWidth(), h = GetClientHeight();
  const Boolean page = FGridType == gtInvoice;
  const Integer edge = page ? 0 : Vertical ? GetTSpace() : GetLSpace();
  const TRect area = Vertical ? TRect{0, edge, w, h} : TRect{edge, 0, w, h};
  if (std::abs(static_cast<int64_t>(D)) >= (Vertical ? area.Height() : area.Width())) return false;
  FCounters.CountInvalidate();
  ScrollWindowEx(GetHandle(), Vertical ? 0 : D, Vertical ? D : 0, &area, &area, nullptr, nullptr, SW_INVALIDATE);
  // Lines along the uncovered strip's inner side reach a pixel or two
  // across it: the pixels that were at the window's far edge were painted
  // without the cells beyond it, and the strip's cells are painted without
  // the moved cells beside them unless those are painted too. So where a
  // row (column) begins at the side or a pixel before it, the two pixels
  // beside the strip are painted again, which paints the whole row of cells
  // along it. Where the side lies farther inside a row, what was beside it
  // on either part belongs to the rows around it as a repaint paints them,
  // and painting those two pixels alone would leave out the lines that the
  // row before reaches into them.
  const Integer inner = D < 0 ? (Vertical ? h : w) + D : edge + D;
  if (LineBeginsNear(Vertical, inner)) {
    const TRect near = D < 0 ? (Vertical ? TRect{0, h + D - 2, w, h + D} : TRect{w + D - 2, 0, w + D, h})
                             : (Vertical ? TRect{0, edge + D, w, edge + D + 2} : TRect{edge + D, 0, edge + D + 2, h});
    ::kelbox::InvalidateRect(GetHandle(), &near, false);
  }
  // A row (column) that begins at the window's far edge, or a pixel past
  // it, is not painted, though its lines reach a pixel back across the edge.
  // A move away from that edge brings there pixels painted where that row
  // was in view, with its lines: they are painted again as the window is.
  if (D > 0) {
    const Integer far = Vertical ? h : w;
    Integer lineNear = 0, lineFar = 0;
    if (!ScrollingLineAt(Vertical, far - 1, lineNear, lineFar) || int64_t{lineFar} - far <= 1) {
      const TRect band = Vertical ? TRect{0, far - 2, w, far} : TRect{far - 2, 0, far, h};
      ::kelbox::InvalidateRect(GetHandle(), &band, false);
    }
  }
  // Lines along the leading edge, up to three pixels wide, reach a pixel to
  // either side; the line before the edge belongs to the frozen part. Where
  // nothing is frozen along the scroll, nothing that stays put draws there:
  // the moved pixels were painted with every cell around them, the row
  // (column) now scrolled away under the edge among them, exactly as a
  // repaint at the new position paints them, so they need no repaint.
  if (Vertical ? CheckFixRowCount() : CheckFixColCount()) {
    const TRect seam = Vertical ? TRect{0, edge - 1, w, edge + 3} : TRect{edge - 1, 0, edge + 3, h};
    ::kelbox::InvalidateRect(GetHandle(), &seam, false);
  }
  return true;
}

void TCustomKelGrid::WMVScroll(TWMScroll& Message) {
  if (Message.ScrollCode() == SB_ENDSCROLL || !HandleAllocated() || FCounters.Painting()) return;
  HideEditor();
  if (MayTakeFocus(*this)) SetFocus();
  FView.SetScrollKind(sbVertical);
  if (!ScrollMessage(Message)) return;
  const Integer off = ClampToInt(static_cast<int64_t>(FMargins.TopSpace()) - Position(sbVertical));
  if (off == FView.TopOff()) return;
  const int64_t moved = static_cast<int64_t>(off) - FView.TopOff();
  FView.SetOffset(true, off);
  CalViewRegion();
  const auto scrolling = FCounters.Guard(TUpdateCounters::gkInScroll);
  FView.MarkScrolled(true);
  if (FCounters.UpdateCount() == 0) {
    // The outlines do not move with the pixels (as for a horizontal scroll).
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    Boolean pixelsMoved = false;
    if (PartialRepaint(*this, true)) {
      Integer top = 0;
      if (CheckFixRowCount()) top = SaturatedSum(GetCellRect(FView.FixRowCount() - 1, 0).Bottom, -1);
      else if (FTopPanel != nullptr && FGridType != gtInvoice) top = FTitleHeight;
      const TRect r{0, top, GetWidth(), GetHeight()};
      pixelsMoved = MovePixels(true, ClampToInt(moved));
      if (!pixelsMoved) {
        FCounters.CountInvalidate();
        ::kelbox::InvalidateRect(FHandle, &r, false);
      }
    } else {
      Invalidate();
    }
    // The row titles move with the rows.
    if (!pixelsMoved || !ScrollStrip(1, ClampToInt(moved))) UpdatePanel(1);
  }
  UpdateControlPos();
}

void TCustomKelGrid::WMHScroll(TWMScroll& Message) {
  if (Message.ScrollCode() == SB_ENDSCROLL || !HandleAllocated() || FCounters.Painting()) return;
  HideEditor();
  if (MayTakeFocus(*this)) SetFocus();
  FView.SetScrollKind(sbHorizontal);
  if (!ScrollMessage(Message)) return;
  const Integer off = ClampToInt(static_cast<int64_t>(FMargins.LeftSpace()) - Position(sbHorizontal));
  if (off == FView.LeftOff()) return;
  const int64_t moved = static_cast<int64_t>(off) - FView.LeftOff();
  FView.SetOffset(false, off);
  CalViewRegion();
  const auto scrolling = FCounters.Guard(TUpdateCounters::gkInScroll);
  FView.MarkScrolled(false);
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    Boolean pixelsMoved = false;
    if (PartialRepaint(*this, false)) {
      Integer left = 0;
      if (CheckFixColCount()) left = SaturatedSum(GetCellRect(0, FView.FixColCount() - 1).Right, -1);
      else if (FLeftPanel != nullptr && FGridType != gtInvoice) left = FTitleWidth;
      const TRect r{left, 0, GetClientWidth(), GetClientHeight()};
      pixelsMoved = MovePixels(false, ClampToInt(moved));
      if (!pixelsMoved) {
        FCounters.CountInvalidate();
        ::kelbox::InvalidateRect(FHandle, &r, false);
      }
    } else {
      Invalidate();
    }
    if (!pixelsMoved || !ScrollStrip(2, ClampToInt(moved))) UpdatePanel(2);
  }
  UpdateControlPos();
}

// ---- size

void TCustomKelGrid::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  CalViewRegion();
  if (!FCounters.InUpdate() && !FPhase.StreamLoading() && !HasState(csLoading)) UpdateScrollRange();
  UpdateTitlePanelSize();
  Invalidate();
  if (FEditors.EditorMode()) UpdateEditorPos(CellEditRect(FView.Col(), FView.Row()));
  UpdateControlPos();
}

void TCustomKelGrid::WMWindowPosChanged(TWMWindowPosChanged& Message) {
  TCustomControl::WMWindowPosChanged(Message);
  if (FPhase.Destroying() || HasState(csDestroying)) return;
  if (FEditors.EditorMode()) UpdateEditorPos(CellEditRect(FView.Col(), FView.Row()));
}

// ---- a cell into view

Boolean TCustomKelGrid::ShowCell(Integer ARow, Integer ACol) {
  const TKelView::TShowingCellScope showing(FView);
  Boolean result = false;
  const Boolean badRow = ErrorRow(ARow), badCol = ErrorCol(ACol);
  if (badRow && badCol) return false;
  const TRect R = GetCellRect(badRow ? 0 : ARow, badCol ? 0 : ACol);

  // One direction: Near/Far the cell's edges, FixEdge the first scrolling
  // pixel, Extent the client size, Space the edge of the scrolling
  // arithmetic.
  auto bring = [&](Boolean Vertical, Integer Index) {
    const TScrollBarKind kind = Vertical ? sbVertical : sbHorizontal;
    const Integer nearEdge = Vertical ? R.Top : R.Left;
    const Integer farEdge = Vertical ? R.Bottom : R.Right;
    const Integer fixEdge = Vertical ? GetTopFixSpace() : GetLeftFixSpace();
    const Integer extent = Vertical ? GetClientHeight() : GetClientWidth();
    const Integer space = Vertical ? GetTSpace() : GetLSpace();
    const UINT msg = Vertical ? WM_VSCROLL : WM_HSCROLL;
    // A cell larger than the scrolling area shows from its beginning
    // wherever it lies.
    const Boolean tooLarge = static_cast<int64_t>(farEdge) - nearEdge > static_cast<int64_t>(extent) - fixEdge;
    Integer p;
    if (fixEdge >= nearEdge || (extent <= farEdge && tooLarge)) {
      p = ClampToInt(static_cast<int64_t>(Position(kind)) + nearEdge - fixEdge);
    } else if (extent <= farEdge) {
      p = ClampToInt(static_cast<int64_t>(Position(kind)) + farEdge - extent);
      const TKelView::TOffsetTrial trial(FView);
      FView.SetOffset(Vertical,
                      ClampToInt(static_cast<int64_t>(Vertical ? FMargins.TopSpace() : FMargins.LeftSpace()) - p));
      Integer f = InternalFirstCell(space, !Vertical, 0, -1);
      if (f < 0) f = 0;
      const Integer last = (Vertical ? GetRows() : GetCols()) - 1;
      if (p == RealRange(kind)) {
        int64_t sum = 0;
        for (Integer i = f; i <= last; ++i) {
          const TKelColumn* c = Vertical ? nullptr : Columns(i);
          sum += Vertical ? (i < static_cast<Integer>(FSheet.RowRecords().size()) ? FSheet.RowRecords()[i].Height : 0)
                          : (c ? c->FWidth : 0);
        }
        if (extent - space < sum) ++f;
      }
      const TRect cell = Vertical ? GetCellRect(Index, 0) : GetCellRect(0, Index);
      if (extent >= (Vertical ? cell.Bottom : cell.Right)) ++f;
      const TRect first = Vertical ? GetCellRect(f, 0) : GetCellRect(0, f);
      p = ClampToInt(static_cast<int64_t>(p) + (Vertical ? first.Top : first.Left) - space);
    } else {
      return;
    }
    SetPosition(p, kind);
    if (HandleAllocated()) SendMessage(FHandle, msg, SB_RESNAP, 0);
    result = true;
    UpdatePanel(Vertical ? 1 : 2);
  };

  if (!badRow && !(FView.FixRowCount() != 0 && ARow < FView.FixRowCount())) bring(true, ARow);
  if (!badCol && !(FView.FixColCount() != 0 && ACol < FView.FixColCount())) bring(false, ACol);
  return result;
}

}  // namespace kelbox
