// Scrolling by pixels: the window's scroll bars hold the positions, the
// offsets FLeftOff/FTopOff follow them. Here: access to the bars, the
// interpretation of every scroll request (line, page, thumb, top, bottom)
// with Excel-style grids snapped to whole rows and columns, the line and
// page steps, and the recomputation of the ranges after size changes.
#include <algorithm>
#include <cstdint>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox {

namespace {

int BarOf(TScrollBarKind Kind) { return Kind == sbHorizontal ? SB_HORZ : SB_VERT; }

Boolean IsBarShown(TScrollStyle Style, TScrollBarKind Kind) {
  if (Kind == sbHorizontal) return Style == ssHorizontal || Style == ssBoth;
  return Style == ssVertical || Style == ssBoth;
}

}  // namespace

// ---- the bars

Integer TCustomKelGrid::Position(TScrollBarKind Kind) {
  if (!HandleAllocated()) return 0;
  return GetScrollPos(FHandle, BarOf(Kind));
}

Integer TCustomKelGrid::GetRang(TScrollBarKind Kind) {
  if (!HandleAllocated()) return 0;
  int lo = 0, hi = 0;
  GetScrollRange(FHandle, BarOf(Kind), &lo, &hi);
  return hi;
}

Integer TCustomKelGrid::RealRange(TScrollBarKind Kind) {
  if (!HandleAllocated()) return 0;
  SCROLLINFO si;
  si.fMask = SIF_PAGE;
  GetScrollInfo(FHandle, BarOf(Kind), &si);
  return ClampToInt(static_cast<int64_t>(GetRang(Kind)) - si.nPage + 1);
}

void TCustomKelGrid::SetPosition(Integer Pos, TScrollBarKind Kind) {
  if (!HandleAllocated()) return;
  Pos = std::min(Pos, RealRange(Kind));
  Pos = std::max(Pos, 0);
  if (Pos != Position(Kind)) SetScrollPos(FHandle, BarOf(Kind), Pos, true);
}

Boolean TCustomKelGrid::CalPosition(TScrollBarKind Kind) {
  const Boolean vertical = Kind == sbVertical;
  const Integer space = vertical ? FMargins.TopSpace() : FMargins.LeftSpace();
  Integer p = ClampToInt(static_cast<int64_t>(space) - FView.Offset(vertical));
  Boolean result = false;
  if (p > RealRange(Kind)) {
    p = RealRange(Kind);
    result = true;
  }
  FView.SetOffset(vertical, ClampToInt(static_cast<int64_t>(space) - p));
  SetPosition(p, Kind);
  return result;
}

Integer TCustomKelGrid::ControlSize(TScrollBarKind Kind, Boolean Fixed, Boolean OtherBarShown) {
  Integer result = Kind == sbVertical ? GetClientHeight() : GetClientWidth();
  if (Fixed || !HandleAllocated()) return result;
  const LONG style = GetWindowLong(FHandle, GWL_STYLE);
  const Integer border = (style & (WS_BORDER | WS_THICKFRAME)) ? 1 : 0;
  // The other bar: the horizontal one beside a vertical extent and back.
  const Integer metric = GetSystemMetrics(Kind == sbVertical ? SM_CXHSCROLL : SM_CYVSCROLL);
  const Boolean hasOther = (style & (Kind == sbVertical ? WS_HSCROLL : WS_VSCROLL)) != 0;
  if (OtherBarShown && !hasOther) return result + border - metric;
  if (!OtherBarShown && hasOther) return result + metric - border;
  return result;
}

void TCustomKelGrid::SetScrollPageSize(TScrollBarKind Kind, Integer Max) {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  if (Max == 0) {
    si.nPage = 0;
    si.nMax = 0;
  } else {
    const Integer page = (Kind == sbHorizontal ? ControlSize(sbHorizontal, false, true)
                                               : ControlSize(sbVertical, true, false)) + 1;
    si.nPage = static_cast<UINT>(std::max(page, 0));
    si.nMax = ClampToInt(static_cast<int64_t>(Max) + si.nPage - 1);
  }
  SetScrollInfo(FHandle, BarOf(Kind), &si, true);
}

void TCustomKelGrid::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  {
    TUpdateBatch batch(*this);
    if (HandleAllocated()) {
      SendMessage(FHandle, WM_VSCROLL, SB_TOP, 0);
      SendMessage(FHandle, WM_HSCROLL, SB_TOP, 0);
    }
  }
  RecreateWnd();
}

// ---- steps

namespace {

// The edge where the scrolling rows (columns) begin, for the step search.
Integer StepEdge(const TCustomKelGrid& g, Boolean Rows) {
  if (g.GetGridType() == gtInvoice) return 0;
  return Rows ? ClientEdge(g.GetRowsH(g.GetFixRowCount() - 1), g.GetTitleHeight(), 0)
              : ClientEdge(g.GetColsW(g.GetFixColCount() - 1), g.GetTitleWidth(), 0);
}

Integer SizeOf(const TCustomKelGrid& g, Boolean Rows, Integer Index) {
  if (Rows)
    return Index >= 0 && Index < static_cast<Integer>(g.GetRowHeights().size()) ? g.GetRowHeights()[Index].Height : 0;
  const TKelColumn* c = Index >= 0 && Index < g.GetCols() ? g.Columns(Index) : nullptr;
  return c ? c->GetWidth() : 0;
}

// The first row (column) from the top-left of the view downwards (right)
// that reaches past the edge and has a size; -1 for none.
Integer NextAtEdge(const TCustomKelGrid& g, Boolean Rows) {
  const Integer e = StepEdge(g, Rows);
  const Integer count = Rows ? g.GetRows() : g.GetCols();
  for (Integer i = std::max(0, Rows ? g.GetLeftTop().Row : g.GetLeftTop().Col); i < count; ++i) {
    const TRect r = Rows ? g.GetCellRect(i, 0) : g.GetCellRect(0, i);
    if ((Rows ? r.Bottom : r.Right) > e && SizeOf(g, Rows, i) > 0) return i;
  }
  return -1;
}

// The first row (column) from the top-left of the view upwards (left) that
// begins before the edge and has a size; -1 for none.
Integer UpAtEdge(const TCustomKelGrid& g, Boolean Rows) {
  const Integer e = StepEdge(g, Rows);
  const Integer count = Rows ? g.GetRows() : g.GetCols();
  for (Integer i = std::min(count - 1, Rows ? g.GetLeftTop().Row : g.GetLeftTop().Col); i >= 0; --i) {
    const TRect r = Rows ? g.GetCellRect(i, 0) : g.GetCellRect(0, i);
    if ((Rows ? r.Top : r.Left) < e && SizeOf(g, Rows, i) > 0) return i;
  }
  return -1;
}

Integer SumSizes(const TCustomKelGrid& g, Boolean Rows, Integer From, Integer To) {
  int64_t sum = 0;
  for (Integer i = From; i <= To; ++i) sum += SizeOf(g, Rows, i);
  return ClampToInt(sum);
}

}  // namespace

Integer TCustomKelGrid::GetNextRowHeight() { return SizeOf(*this, true, NextAtEdge(*this, true)); }
Integer TCustomKelGrid::GetNextColWidth() { return SizeOf(*this, false, NextAtEdge(*this, false)); }
Integer TCustomKelGrid::GetUpRowHeight() { return SizeOf(*this, true, UpAtEdge(*this, true)); }
Integer TCustomKelGrid::GetUpColWidth() { return SizeOf(*this, false, UpAtEdge(*this, false)); }

Integer TCustomKelGrid::GetNext18RowHeight() {
  const Integer r = NextAtEdge(*this, true);
  return r < 0 ? 0 : SumSizes(*this, true, r, std::min(r + 17, GetRows() - 1));
}
Integer TCustomKelGrid::GetNext18ColWidth() {
  const Integer c = NextAtEdge(*this, false);
  return c < 0 ? 0 : SumSizes(*this, false, c, std::min(c + 17, GetCols() - 1));
}
Integer TCustomKelGrid::GetUp18RowHeight() {
  const Integer r = UpAtEdge(*this, true);
  return r < 0 ? 0 : SumSizes(*this, true, std::max(r - 17, 0), r);
}
Integer TCustomKelGrid::GetUp18ColWidth() {
  const Integer c = UpAtEdge(*this, false);
  return c < 0 ? 0 : SumSizes(*this, false, std::max(c - 17, 0), c);
}

// ---- snapping

void TCustomKelGrid::CheckScroll() {
  if (FGridType == gtInvoice) return;
  const TScrollBarKind kind = FView.ScrollKind();
  const Boolean vertical = kind == sbVertical;
  Integer pos = Position(kind);
  const TKelView::TOffsetTrial trial(FView);
  FView.SetOffset(vertical,
                  ClampToInt(static_cast<int64_t>(vertical ? FMargins.TopSpace() : FMargins.LeftSpace()) - pos));
  const Integer edge = vertical ? GetTSpace() : GetLSpace();
  Integer c = InternalFirstCell(edge, !vertical, 0, -1);
  if (c < 0) c = 0;
  const TRect r = vertical ? GetCellRect(c, 0) : GetCellRect(0, c);
  const Integer nearEdge = vertical ? r.Top : r.Left;
  if (nearEdge != edge) {
    pos = ClampToInt(static_cast<int64_t>(pos) + nearEdge - edge);
    SetPosition(pos, kind);
  }
}

// The wanted position P moved so that a row (column) begins exactly at the
// edge of the scrolling area; at the end of the range the first row is
// advanced once more when the rest would not fit.
Integer TCustomKelGrid::Snap(TCustomKelGrid& g, TScrollBarKind Kind, Integer P) {
  const Boolean vertical = Kind == sbVertical;
  const TKelView::TOffsetTrial trial(g.FView);
  g.FView.SetOffset(vertical,
                    ClampToInt(static_cast<int64_t>(vertical ? g.FMargins.TopSpace() : g.FMargins.LeftSpace()) - P));
  const Integer edge = vertical ? g.GetTSpace() : g.GetLSpace();
  Integer f = g.InternalFirstCell(edge, !vertical, 0, -1);
  if (f < 0) f = 0;
  if (P == g.RealRange(Kind)) {
    const Integer sum = SumSizes(g, vertical, f, (vertical ? g.GetRows() : g.GetCols()) - 1);
    const Integer room = (vertical ? g.GetClientHeight() : g.GetClientWidth()) - edge;
    if (room < sum) ++f;
  }
  const TRect r = vertical ? g.GetCellRect(f, 0) : g.GetCellRect(0, f);
  return ClampToInt(static_cast<int64_t>(P) + (vertical ? r.Top : r.Left) - edge);
}

namespace {

// Forward moves may scroll past the laid-out range (so the last row can
// end aligned): the range grows to take P first.
void SetGrowing(TCustomKelGrid& g, TScrollBarKind Kind, Integer P) {
  if (g.GetGridType() != gtInvoice && g.HandleAllocated()) {
    SCROLLINFO si;
    si.fMask = SIF_PAGE;
    GetScrollInfo(g.GetHandle(), BarOf(Kind), &si);
    if (static_cast<int64_t>(P) > static_cast<int64_t>(g.GetRang(Kind)) - si.nPage + 1 &&
        IsBarShown(g.GetScrollBars(), Kind))
      SetScrollRange(g.GetHandle(), BarOf(Kind), 0, P, Kind == sbVertical);
  }
  g.SetPosition(P, Kind);
}

// The whole grid lies in the client area along Kind (never for the page
// look, which always scrolls).
Boolean Fits(TCustomKelGrid& g, TScrollBarKind Kind) {
  if (g.GetGridType() == gtInvoice) return false;
  if (Kind == sbHorizontal) return g.GetClientWidth() >= g.GetCellRect(0, g.GetCols() - 1).Right;
  return g.GetClientHeight() >= g.GetCellRect(g.GetRows() - 1, 0).Bottom;
}

Integer TrackPosition(TCustomKelGrid& g, TScrollBarKind Kind, TWMScroll& Message) {
  SCROLLINFO si;
  si.fMask = SIF_TRACKPOS;
  if (g.HandleAllocated() && GetScrollInfo(g.GetHandle(), BarOf(Kind), &si)) return si.nTrackPos;
  return static_cast<WORD>(Message.Pos());
}

}  // namespace

Boolean TCustomKelGrid::ScrollMessage(TWMScroll& Message) {
  const TScrollBarKind kind = FView.ScrollKind();
  const Boolean vertical = kind == sbVertical;
  const Boolean snaps = FGridType != gtInvoice;
  const WORD code = static_cast<WORD>(Message.ScrollCode());
  Integer step = 0;
  if (code <= SB_PAGEDOWN) {
    if (code == SB_LINEUP || code == SB_LINEDOWN) {
      if (vertical) step = code == SB_LINEUP ? GetUpRowHeight() : GetNextRowHeight();
      else step = code == SB_LINEUP ? GetUpColWidth() : GetNextColWidth();
    } else {
      if (vertical) step = code == SB_PAGEUP ? GetUp18RowHeight() : GetNext18RowHeight();
      else step = code == SB_PAGEUP ? GetUp18ColWidth() : GetNext18ColWidth();
    }
    if (FGridType == gtInvoice && step < 1) step = 18;
  }

  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      SetPosition(ClampToInt(static_cast<int64_t>(Position(kind)) - step), kind);
      CheckScroll();
      return true;
    case SB_LINEDOWN:
      if (!Fits(*this, kind)) SetGrowing(*this, kind, ClampToInt(static_cast<int64_t>(Position(kind)) + step));
      return true;
    case SB_PAGEDOWN: {
      if (Fits(*this, kind)) return true;
      Integer p = ClampToInt(static_cast<int64_t>(Position(kind)) + step);
      if (p > RealRange(kind)) {
        p = RealRange(kind);
        if (snaps) p = Snap(*this, kind, p);
      }
      SetGrowing(*this, kind, p);
      return true;
    }
    case SB_BOTTOM: {
      if (Fits(*this, kind)) return true;
      Integer p = RealRange(kind);
      if (snaps) p = Snap(*this, kind, p);
      SetGrowing(*this, kind, p);
      return true;
    }
    case SB_THUMBTRACK:
      if (FGridType == gtInvoice) {
        // Following the thumb through a very large sheet is too slow: the
        // position is applied only when the thumb is let go.
        if ((vertical ? GetRows() : GetCols()) < 5000) {
          SetPosition(TrackPosition(*this, kind, Message), kind);
          return true;
        }
        return false;
      }
      if (!FView.Tracking(vertical)) return false;
      [[fallthrough]];
    case SB_THUMBPOSITION: {
      Integer p = TrackPosition(*this, kind, Message);
      if (p > Position(kind) && Fits(*this, kind)) return true;
      if (snaps) p = Snap(*this, kind, p);
      SetGrowing(*this, kind, p);
      return true;
    }
    case SB_RESNAP: {
      // The position was set by the caller (ShowCell, the range upkeep, a
      // deletion, the sheet drag): a sheet of whole rows (columns) starts
      // at one again, the last one ending in view at the range's end.
      Integer p = Position(kind);
      if (snaps) p = Snap(*this, kind, p);
      SetGrowing(*this, kind, p);
      return true;
    }
    case SB_TOP: SetPosition(0, kind); return true;
    default:
      return true;
  }
}

// ---- ranges

void TCustomKelGrid::UpdateScrollRange() {
  if (FPhase.Creating() || FCounters.ShowCelling() || !HandleAllocated()) return;
  const Integer oldV = Position(sbVertical);
  const Integer oldH = Position(sbHorizontal);
  const Integer oldWidth = GetClientWidth();
  auto hMax = [this] {
    return std::max<Integer>(0, ClampToInt(static_cast<int64_t>(FMargins.LeftSpace()) + FGridWidth +
                                           FMargins.RightSpace() - GetClientWidth()));
  };
  Integer HMax = hMax();
  const Integer VMax = std::max<Integer>(0, ClampToInt(static_cast<int64_t>(FMargins.TopSpace()) + FGridHeight +
                                                       FMargins.BottomSpace() - GetClientHeight()));
  const Boolean horz = IsBarShown(FScrollBars, sbHorizontal);
  const Boolean vert = IsBarShown(FScrollBars, sbVertical);
  if (horz) SetScrollRange(FHandle, SB_HORZ, 0, HMax, true);
  if (vert) SetScrollRange(FHandle, SB_VERT, 0, VMax, true);
  // The vertical bar came or went: the width the horizontal range is
  // measured against changed.
  if (GetClientWidth() != oldWidth) {
    HMax = hMax();
    if (horz) SetScrollRange(FHandle, SB_HORZ, 0, HMax, true);
  }

  const auto following = FCounters.Guard(TUpdateCounters::gkShowCelling);
  const Boolean live = FCounters.UpdateCount() == 0 && GetVisible() && !FCounters.InUpdate();
  Boolean dropped = false;
  auto follow = [&](TScrollBarKind Kind, Integer Max, Boolean WasShown, Integer OldPos) {
    const Boolean vertical = Kind == sbVertical;
    if (Max != 0 || !WasShown) {
      if (live) {
        SetPosition(OldPos, Kind);
        // A position the new range cut short may fall inside a row (column):
        // a sheet of whole rows starts at one again.
        if (FGridType != gtInvoice) SetGrowing(*this, Kind, Snap(*this, Kind, Position(Kind)));
        SendMessage(FHandle, vertical ? WM_VSCROLL : WM_HSCROLL, SB_RESNAP, 0);
      }
      return;
    }
    // The range vanished: the sheet goes back to its start.
    SetPosition(0, Kind);
    FView.SetOffset(vertical, vertical ? FMargins.TopSpace() : FMargins.LeftSpace());
    UpdateTitlePanelSize();
    CalViewRegion();
    if (live) {
      SetRedraw(true);
      Invalidate();
    }
    dropped = true;
  };
  follow(sbHorizontal, HMax, FView.HorzBarShown(), oldH);
  follow(sbVertical, VMax, FView.VertBarShown(), oldV);
  if (dropped) UpdateControlPos();
  FView.SetBarsShown(HMax > 0, VMax > 0);
  CalViewRegion();
}

}  // namespace kelbox
