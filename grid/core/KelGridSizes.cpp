// Row heights, column widths and page margins, each kept in pixels and in
// the grid's physical unit, and the switch between units. Size changes
// apply to the sheet at once; the screen follows through the window
// members, which act once the grid has a window.
#include <cmath>
#include <cstdint>

#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

// ---- conversions between pixels and UnitType

double TCustomKelGrid::PixelToPhyX(Integer Pixels) const {
  // Any unit other than millimetres and inches counts as pixels, so the value passes through
  // unchanged.
  switch (FUnitType) {
    case utMillimeter: return PixelToXmm(Pixels);
    case utInch: return PixelToXInch(Pixels);
    default: return Pixels;
  }
}

double TCustomKelGrid::PixelToPhyY(Integer Pixels) const {
  switch (FUnitType) {
    case utMillimeter: return PixelToYmm(Pixels);
    case utInch: return PixelToYInch(Pixels);
    default: return Pixels;
  }
}

Integer TCustomKelGrid::PhyToPixelX(double Value) const {
  switch (FUnitType) {
    case utMillimeter: return XmmToPixel(Value);
    case utInch: return XInchToPixel(Value);
    // A physical size is a double even when the unit is pixels, so it can carry a fraction that
    // has to be rounded here.
    default: return RoundPixels(Value);
  }
}

Integer TCustomKelGrid::PhyToPixelY(double Value) const {
  switch (FUnitType) {
    case utMillimeter: return YmmToPixel(Value);
    case utInch: return YInchToPixel(Value);
    default: return RoundPixels(Value);
  }
}

// ---- getters

Integer TCustomKelGrid::GetColWidth(Integer Col) const {
  if (ErrorRowCol(0, Col)) return 0;
  const TKelColumn* c = Columns(Col);
  if (c == nullptr) return 0;
  // A hidden column reports the width kept in CloneWidth, so a result above zero does not mean
  // that the column is on screen.
  return c->FVisible ? c->FWidth : c->CloneWidth;
}

Integer TCustomKelGrid::GetRowHeight(Integer Row) const {
  // The record array is checked as well as the row count, since the index below goes straight into
  // that array.
  if (ErrorRowCol(Row, 0) || Row >= static_cast<Integer>(FSheet.RowRecords().size())) return 0;
  const TRowInfo& r = FSheet.RowRecords()[Row];
  return r.Visible ? r.Height : r.CloneHeight;
}

double TCustomKelGrid::GetPhyColWidth(Integer Col) const {
  if (ErrorRowCol(0, Col)) return 0.0;
  const TKelColumn* c = Columns(Col);
  if (c == nullptr) return 0.0;
  return c->FVisible ? c->FPhyWidth : c->FPhyCloneWidth;
}

double TCustomKelGrid::GetPhyRowHeight(Integer Row) const {
  if (ErrorRowCol(Row, 0) || Row >= static_cast<Integer>(FSheet.RowRecords().size())) return 0.0;
  const TRowInfo& r = FSheet.RowRecords()[Row];
  return r.Visible ? r.PhyHeight : r.PhyCloneHeight;
}

// The page sizes are held at the end of the 32-bit range.
Integer TCustomKelGrid::GetGridWidth() const {
  // The running total of the last column is the width of all columns. Widths of 64, 64 and 80 give
  // 208; with margins of 10 and 10 and a shadow of 5 the page is 233 wide.
  return SaturatedSum(GetColsW(GetCols() - 1), FMargins.Left(), FMargins.Right(), GetShadowWidth());
}

Integer TCustomKelGrid::GetGridHeight() const {
  return SaturatedSum(GetRowsH(GetRows() - 1), FMargins.Top(), FMargins.Bottom(), GetShadowWidth());
}

// ---- column widths (the column object does the work)

void TCustomKelGrid::SetColWidth(Integer Col, Integer W) {
  const TStructureOp op(*this);
  if (Col < 0 || Col > GetCols() - 1) return;
  if (TKelColumn* c = Columns(Col)) c->SetWidth(W);
}

void TCustomKelGrid::SetPhyColWidth(Integer Col, double V) {
  const TStructureOp op(*this);
  if (Col < 0 || Col > GetCols() - 1) return;
  if (TKelColumn* c = Columns(Col)) c->SetPhyWidth(V);
}

// ---- row heights

namespace {
bool ValidRow(const TCustomKelGrid& g, Integer Row) {
  return Row >= 0 && Row <= g.GetRows() - 1 && Row < static_cast<Integer>(g.GetRowHeights().size());
}
}  // namespace

void TCustomKelGrid::SetRowHeight(Integer Row, Integer H) {
  const TStructureOp op(*this);
  if (!ValidRow(*this, Row)) return;
  TRowInfo& r = FSheet.RowRecords()[Row];
  // InternalSetRowHeight stores only pixels, so the physical height is set here first. A negative
  // height becomes 0 in both units.
  r.PhyHeight = H >= 0 ? PixelToPhyY(H) : 0.0;
  r.PhyCloneHeight = r.PhyHeight;
  r.Caled = false;
  InternalSetRowHeight(Row, H);
}

void TCustomKelGrid::SetPhyRowHeight(Integer Row, double V) {
  const TStructureOp op(*this);
  if (!ValidRow(*this, Row)) return;
  TRowInfo& r = FSheet.RowRecords()[Row];
  // The test is also false for NaN, which therefore ends as 0 like a negative value.
  r.PhyHeight = V >= 0 ? V : 0.0;
  // A size beyond the pixel range is held at the size of its end.
  if (PhyToPixelY(r.PhyHeight) == INT32_MAX) r.PhyHeight = PixelToPhyY(INT32_MAX);
  r.PhyCloneHeight = r.PhyHeight;
  // The pixels come from the physical height and are not converted back, so the caller's value
  // survives rounding. At 96 pixels per inch 10 mm is about 37.8 pixels; a value recomputed from
  // 38 would read 10.05 mm.
  InternalSetRowHeight(Row, PhyToPixelY(r.PhyHeight));
}

void TCustomKelGrid::InternalSetRowHeight(Integer Row, Integer H) {
  if (!ValidRow(*this, Row)) return;
  HideCustomCopyPanel();
  // Read before the height is overwritten; the end of the method compares it with the new state.
  const bool wasZero = FSheet.RowRecords()[Row].Height == 0;
  RestoreFocus();
  TRowInfo& r = FSheet.RowRecords()[Row];
  // A positive height shows a hidden row again, while a height of 0 leaves the Visible flag as it
  // was.
  if (H > 0) r.Visible = true;
  r.Height = r.CloneHeight = H < 0 ? 0 : H;
  // During automatic sizing or an update batch only the height is stored: totals, scroll range,
  // repaint, formulas and the event are all skipped. A batch leaves FNeedReCalHeight set as a note
  // that the totals are stale; automatic sizing alone leaves no such note.
  if (FCounters.AutoHeightUpdating() || FCounters.UpdateCount() > 0) {
    if (FCounters.UpdateCount() > 0) FNeedReCalHeight = true;
    return;
  }
  // The running totals from this row on must be right before GetGridHeight reads the last of them.
  CalTotalWH(1, Row);
  {
    const auto inUpdate = FCounters.Guard(TUpdateCounters::gkInUpdate);
    FGridHeight = GetGridHeight();
    UpdateScrollRange();
  }
  CalViewRegion();
  if (FShowPagesLine) GetPages();
  if (GetVisible()) {
    UpdateTitlePanelSize();
    // A changed height shifts whatever lies below it, so the band runs down to the bottom of the
    // client area instead of covering one row.
    const TRect band =
        Rect(0, ClientEdge(GetMinRowsH(Row), FMargins.Top(), FView.TopOff()), GetClientWidth(), GetClientHeight());
    UpdatePanelRect(1, band);
    SetRedraw(true);
    InvalidateRect(band, false);
  }
  UpdateControlPos();
  // Only a change to or from zero matters here: 20 to 0 or 0 to 20 updates the formulas, 20 to 30
  // does not.
  if (wasZero != (FSheet.RowRecords()[Row].Height == 0)) {
    // Formulas over a row that was hidden by its height, or shown again,
    // see different values now.
    for (Integer col = 0; col < GetCols(); ++col) UpdateFormulaFromCell(Row, col);
  }
  // The handler runs last, when totals, view and formulas already agree with the new height. It
  // stays silent while the grid is being assigned.
  if (!FPhase.Assigning() && FOnRowHeightChanged) FOnRowHeightChanged(this, Row);
}

// ---- margins (only a page-like grid has them)

#define KELBOX_MARGIN_SETTERS(Side, Phy, ToPhy, ToPixel)                                      \
  void TCustomKelGrid::Set##Side##Margin(Integer M) {                                         \
    if (M < 0 || M == FMargins.Side() || FGridType != gtInvoice) return;                      \
    FMargins.SetPhy##Side(ToPhy(M));                                                          \
    InternalSet##Side##Margin(M);                                                             \
  }                                                                                           \
  void TCustomKelGrid::SetPhy##Side##Margin(double V) {                                       \
    if (!(V >= 0) || FGridType != gtInvoice) return;                                          \
    if (ToPixel(V) == INT32_MAX) V = ToPhy(INT32_MAX);                                        \
    FMargins.SetPhy##Side(V);                                                                 \
    InternalSet##Side##Margin(ToPixel(V));                                                    \
  }                                                                                           \
  void TCustomKelGrid::InternalSet##Side##Margin(Integer M) {                                 \
    if (M < 0 || M == FMargins.Side() || FGridType == gtExcel || FGridType == gtGrid) return; \
    FMargins.Set##Side(M);                                                                    \
    SetWidthHeight();                                                                         \
    CalViewRegion();                                                                          \
    Invalidate();                                                                             \
    UpdateControlPos();                                                                       \
  }

// Each use defines three setters for one side. The two public ones store the physical margin
// first, then pass pixels to the internal one, which lays the page out again only if the pixel
// value differs. At 96 pixels per inch, going from 10.0 to 10.1 mm stays near 38 pixels, so the
// new physical value is kept without a new layout. Left and right convert along X, top and bottom
// along Y.
KELBOX_MARGIN_SETTERS(Left, X, PixelToPhyX, PhyToPixelX)
KELBOX_MARGIN_SETTERS(Top, Y, PixelToPhyY, PhyToPixelY)
KELBOX_MARGIN_SETTERS(Right, X, PixelToPhyX, PhyToPixelX)
KELBOX_MARGIN_SETTERS(Bottom, Y, PixelToPhyY, PhyToPixelY)
#undef KELBOX_MARGIN_SETTERS

// ---- the unit

void TCustomKelGrid::SetUnitType(TUnitType U) {
  const TStructureOp op(*this);
  // Choosing the current unit again must change nothing: recomputing from pixels would replace
  // exact physical sizes with rounded ones.
  if (!StoredValueOk(U) || U == FUnitType) return;
  // The conversions below read FUnitType, so it has to change before them.
  FUnitType = U;
  // Pixels are the fixed side of the switch, so nothing moves on screen. At 96 pixels per inch a
  // 96 pixel column goes from 25.4 in millimetres to 1 in inches.
  for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i) {
    TKelColumn* c = Columns(i);
    c->FPhyWidth = PixelToPhyX(c->FWidth);
    c->FPhyCloneWidth = c->FPhyWidth;
  }
  for (TRowInfo& r : FSheet.RowRecords()) {
    r.PhyHeight = PixelToPhyY(r.Height);
    r.PhyCloneHeight = r.PhyHeight;
  }
  // The physical margins are written directly, because the public pixel setters return at once
  // when the pixel value is unchanged.
  FMargins.SetPhyLeft(PixelToPhyX(FMargins.Left()));
  FMargins.SetPhyRight(PixelToPhyX(FMargins.Right()));
  FMargins.SetPhyTop(PixelToPhyY(FMargins.Top()));
  FMargins.SetPhyBottom(PixelToPhyY(FMargins.Bottom()));
}

}  // namespace kelbox
