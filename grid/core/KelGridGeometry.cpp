// The coordinate model of the grid: running totals of row heights and
// column widths, cell rectangles on screen and on the printed sheet, the
// edges of the frozen part and the outer spaces around the page.
#include <algorithm>
#include <cstdint>
#include <span>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {
// The index before I; none (-1) before the first and before any index
// below it, INT_MIN included.
Integer Before(Integer I) { return I > 0 ? I - 1 : -1; }

}  // namespace

// After the width of column Pos (or, Vertical, the height of row Pos)
// changed: the extent and scroll range, the view region and page breaks, and
// a repaint of the band from there to the far edge. The row band starts at
// the row above Pos.
void TCustomKelGrid::RelayoutAfterResize(TCustomKelGrid& g, Integer Pos, bool Vertical) {
  {
    const auto inUpdate = g.FCounters.Guard(TUpdateCounters::gkInUpdate);
    if (Vertical) g.FGridHeight = g.GetGridHeight();
    else g.FGridWidth = g.GetGridWidth();
    g.UpdateScrollRange();
  }
  g.CalViewRegion();
  if (g.FShowPagesLine) g.GetPages();
  if (g.FCounters.UpdateCount() == 0 && g.GetVisible()) {
    g.UpdateTitlePanelSize();
    const TRect band = Vertical ? Rect(0, ClientEdge(g.GetMinRowsH(Before(Pos)), g.FMargins.Top(), g.FView.TopOff()),
                                       g.GetClientWidth(), g.GetClientHeight())
                                : Rect(ClientEdge(g.GetMinColsW(Pos), g.FMargins.Left(), g.FView.LeftOff()), 0,
                                       g.GetClientWidth(), g.GetClientHeight());
    g.UpdatePanelRect(Vertical ? 1 : 2, band);
    g.SetRedraw(true);
    g.InvalidateRect(band, false);
  }
  g.UpdateControlPos();
}

namespace {

// The left (or top) space of the page-like sheet (Space now, Store keeps the
// new one): the view's offset moves with it and that axis scrolls back to
// its start.
template <class TStore>
void SetLeadingSpace(TCustomKelGrid& g, Integer Space, TStore Store, TScrollBarKind Kind, Integer Value) {
  if (Value < 0 || Value == Space || g.GetGridType() != gtInvoice) return;
  Store(Value);
  g.View().SetOffset(Kind == sbVertical, Value);
  g.SetPosition(0, Kind);
  g.SetWidthHeight();
  g.CalViewRegion();
  g.UpdateTitlePanelSize();
  g.Invalidate();
  g.UpdateControlPos();
}

// The right (or bottom) space of the page-like sheet.
template <class TStore>
void SetTrailingSpace(TCustomKelGrid& g, Integer Space, TStore Store, Integer Value) {
  if (Value < 0 || Value == Space || g.GetGridType() != gtInvoice) return;
  Store(Value);
  g.SetWidthHeight();
  g.CalViewRegion();
  g.Invalidate();
  g.UpdateControlPos();
}
}  // namespace

Integer ClientEdge(Integer Total, Integer Margin, Integer Offset) { return SaturatedSum(Total, Margin, Offset); }

void TCustomKelGrid::CalTotalWH(Integer Kind, Integer From) {
  if (From < 0) From = 0;
  FPrintSizesStale = true;
  if (Kind == 0 || Kind == 1) {
    const std::span<TRowInfo> rows = FSheet.RowRecords();
    const Integer count = static_cast<Integer>(rows.size());
    Integer total = From > 0 && From <= count ? rows[From - 1].TotalHeight : 0;
    for (Integer i = From; i < count; ++i) {
      total = SaturatedSum(total, rows[i].Height);
      rows[i].TotalHeight = total;
    }
  }
  if (Kind == 0 || Kind == 2) {
    const Integer count = FSheet.ColumnList()->GetCount();
    const TKelColumn* before = From > 0 ? Columns(From - 1) : nullptr;
    Integer total = before ? before->TotalWidth : 0;
    for (Integer i = From; i < count; ++i) {
      TKelColumn* c = Columns(i);
      c->FIndex = i;
      total = SaturatedSum(total, c->FWidth);
      c->TotalWidth = total;
    }
  }
}

Integer TCustomKelGrid::GetColsW(Integer Col) const {
  if (Col < 0 || Col > GetCols() - 1) return 0;
  const TKelColumn* c = Columns(Col);
  return c ? c->TotalWidth : 0;
}

Integer TCustomKelGrid::GetRowsH(Integer Row) const {
  if (Row < 0 || Row > GetRows() - 1 || Row >= static_cast<Integer>(FSheet.RowRecords().size())) return 0;
  return FSheet.RowRecords()[Row].TotalHeight;
}

Integer TCustomKelGrid::GetInnerWidth() const { return GetColsW(GetCols() - 1); }
Integer TCustomKelGrid::GetInnerHeight() const { return GetRowsH(GetRows() - 1); }

namespace {
// Total of a print copy at Index; 0 outside it.
Integer PrintRowTotal(const std::vector<TRowInfo>& rows, Integer Index) {
  return Index < 0 || Index >= static_cast<Integer>(rows.size()) ? 0 : rows[Index].TotalHeight;
}
Integer PrintColTotal(const std::vector<TColInfo>& cols, Integer Index) {
  return Index < 0 || Index >= static_cast<Integer>(cols.size()) ? 0 : cols[Index].TotalWidth;
}
}  // namespace

Integer TCustomKelGrid::GetInnerPrintWidth() const {
  if (FView.PrintZoom() == 100) return GetInnerWidth();
  EnsurePrintSizes();
  return GetCols() <= 0 ? 0 : PrintColTotal(FPrintColWidths, GetCols() - 1);
}

Integer TCustomKelGrid::GetInnerPrintHeight() const {
  if (FView.PrintZoom() == 100) return GetInnerHeight();
  EnsurePrintSizes();
  return GetRows() <= 0 ? 0 : PrintRowTotal(FPrintRowHeights, GetRows() - 1);
}

Boolean TCustomKelGrid::CheckFixRowCount() const { return FGridType != gtInvoice && FView.FixRowCount() > 0; }
Boolean TCustomKelGrid::CheckFixColCount() const { return FGridType != gtInvoice && FView.FixColCount() > 0; }

TRect TCustomKelGrid::GetCellRect(Integer ARow, Integer ACol) const {
  // Frozen rows and columns stay put under the header strips; everything
  // else moves with the scroll offsets.
  Integer xo = FView.LeftOff();
  Integer yo = FView.TopOff();
  if (FGridType != gtInvoice) {
    if (FView.FixColCount() != 0 && ACol <= FView.FixColCount() - 1) xo = FTitleWidth;
    if (FView.FixRowCount() != 0 && ARow <= FView.FixRowCount() - 1) yo = FTitleHeight;
  }
  return Rect(ClientEdge(GetColsW(Before(ACol)), FMargins.Left(), xo),
              ClientEdge(GetRowsH(Before(ARow)), FMargins.Top(), yo), ClientEdge(GetColsW(ACol), FMargins.Left(), xo),
              ClientEdge(GetRowsH(ARow), FMargins.Top(), yo));
}

TRect TCustomKelGrid::InternalCellRect(Integer ARow, Integer ACol) const {
  return Rect(ClientEdge(GetColsW(Before(ACol)), FMargins.Left(), FView.LeftOff()),
              ClientEdge(GetRowsH(Before(ARow)), FMargins.Top(), FView.TopOff()),
              ClientEdge(GetColsW(ACol), FMargins.Left(), FView.LeftOff()),
              ClientEdge(GetRowsH(ARow), FMargins.Top(), FView.TopOff()));
}

TRect TCustomKelGrid::GetCellPrintRect(Integer ARow, Integer ACol) const {
  if (FView.PrintZoom() == 100) {
    return Rect(GetColsW(Before(ACol)), GetRowsH(Before(ARow)), std::min(GetColsW(ACol), GetColsW(GetCols() - 1)),
                std::min(GetRowsH(ARow), GetRowsH(GetRows() - 1)));
  }
  EnsurePrintSizes();
  return Rect(PrintColTotal(FPrintColWidths, Before(ACol)), PrintRowTotal(FPrintRowHeights, Before(ARow)),
              std::min(PrintColTotal(FPrintColWidths, ACol), PrintColTotal(FPrintColWidths, GetCols() - 1)),
              std::min(PrintRowTotal(FPrintRowHeights, ARow), PrintRowTotal(FPrintRowHeights, GetRows() - 1)));
}

void TCustomKelGrid::SetWidthHeight() {
  const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
  FPrintSizesStale = true;
  FGridWidth = GetGridWidth();
  FGridHeight = GetGridHeight();
  UpdateScrollRange();
}

void TCustomKelGrid::CalWidth(Integer ACol) { RelayoutAfterResize(*this, ACol, false); }

void TCustomKelGrid::CalHeight(Integer ARow) { RelayoutAfterResize(*this, ARow, true); }

// The leftmost column of the merged blocks that reach into column ACol
// within the rows in view: a repaint of ACol starts at its left edge.
Integer TCustomKelGrid::GetMinColsW(Integer ACol) const {
  Integer m = ACol;
  auto visit = [&](Integer from, Integer to) {
    if (ACol < 0 || ACol >= GetCols()) return;
    for (Integer row = std::max(from, 0); row <= to && row < GetRows(); ++row) {
      const TCellInfo* cell = FSheet.CellList()->Get(row * GetCols() + ACol);
      if (cell != nullptr && !cell->GetNeedDraw()) m = std::min(m, cell->GetMergeCol());
    }
  };
  visit(FView.FixLeftTop().Row, FView.FixRightBottom().Row);
  visit(FView.LeftTop().Row, FView.RightBottom().Row);
  return GetColsW(Before(m));
}

Integer TCustomKelGrid::GetMinRowsH(Integer ARow) const {
  Integer m = ARow;
  auto visit = [&](Integer from, Integer to) {
    if (ARow < 0 || ARow >= GetRows()) return;
    for (Integer col = std::max(from, 0); col <= to && col < GetCols(); ++col) {
      const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + col);
      if (cell != nullptr && !cell->GetNeedDraw()) m = std::min(m, cell->GetMergeRow());
    }
  };
  visit(FView.FixLeftTop().Col, FView.FixRightBottom().Col);
  visit(FView.LeftTop().Col, FView.RightBottom().Col);
  return GetRowsH(Before(m));
}

Integer TCustomKelGrid::GetTopFixSpace() const {
  if (FGridType == gtInvoice) return 0;
  return ClientEdge(FView.FixRowCount() > 0 ? GetRowsH(FView.FixRowCount() - 1) : 0, FMargins.TopSpace(), 0);
}

Integer TCustomKelGrid::GetLeftFixSpace() const {
  if (FGridType == gtInvoice) return 0;
  return ClientEdge(FView.FixColCount() > 0 ? GetColsW(FView.FixColCount() - 1) : 0, FMargins.LeftSpace(), 0);
}

Integer TCustomKelGrid::GetTSpace() const {
  if (FGridType == gtInvoice) return FMargins.TopSpace();
  return ClientEdge(GetRowsH(FView.FixRowCount() - 1), FMargins.TopSpace(), 0);
}

Integer TCustomKelGrid::GetLSpace() const {
  if (FGridType == gtInvoice) return FMargins.LeftSpace();
  return ClientEdge(GetColsW(FView.FixColCount() - 1), FMargins.LeftSpace(), 0);
}

void TCustomKelGrid::SetLeftSpace(Integer Value) {
  SetLeadingSpace(
      *this, FMargins.LeftSpace(), [this](Integer V) { FMargins.SetLeftSpace(V); }, sbHorizontal, Value);
}

void TCustomKelGrid::SetTopSpace(Integer Value) {
  SetLeadingSpace(
      *this, FMargins.TopSpace(), [this](Integer V) { FMargins.SetTopSpace(V); }, sbVertical, Value);
}

void TCustomKelGrid::SetRightSpace(Integer Value) {
  SetTrailingSpace(
      *this, FMargins.RightSpace(), [this](Integer V) { FMargins.SetRightSpace(V); }, Value);
}

void TCustomKelGrid::SetBottomSpace(Integer Value) {
  SetTrailingSpace(
      *this, FMargins.BottomSpace(), [this](Integer V) { FMargins.SetBottomSpace(V); }, Value);
}

TRect TCustomKelGrid::GetRectInClient(const TRect& R) {
  const TRect c = GetClientRect();
  TRect r = Rect(std::max(R.Left, c.Left), std::max(R.Top, c.Top), std::min(R.Right, c.Right),
                 std::min(R.Bottom, c.Bottom));
  if (r.IsEmpty()) r = TRect{};
  return r;
}

}  // namespace kelbox
