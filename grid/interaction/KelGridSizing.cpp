// Sizing columns and rows by dragging the edge between two of them: where
// an edge is recognised, the inverting line that follows the pointer, the
// size hint and the new size on release.
#include <algorithm>
#include <cstdlib>

#include "grid/cellmodel/Bits.h"
#include "grid/core/GridLimits.h"
#include "grid/core/HintPanel.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {
constexpr Integer EdgeSlack = 2;

// One axis of the sheet: columns (X, widths) or rows (Y, heights). The
// sizing rules are the same on both with the coordinates exchanged.
struct TAxis {
  const TCustomKelGrid& G;
  Boolean Cols;
  Integer Count() const { return Cols ? G.GetCols() : G.GetRows(); }
  Boolean Visible(Integer I) const { return Cols ? G.GetColVisible(I) : G.GetRowVisible(I); }
  // The size shown: a hidden column keeps its width to come back to.
  Integer Size(Integer I) const { return Trail(I) - Lead(I); }
  // Leading and trailing edge of I in client coordinates, along the band.
  Integer Lead(Integer I) const {
    const TRect r = Cols ? G.GetCellRect(0, I) : G.GetCellRect(I, 0);
    return Cols ? r.Left : r.Top;
  }
  Integer Trail(Integer I) const {
    const TRect r = Cols ? G.GetCellRect(0, I) : G.GetCellRect(I, 0);
    return Cols ? r.Right : r.Bottom;
  }
  Integer Prior(Integer I) const { return Cols ? G.GetPriorVisibleCol(I) : G.GetPriorVisibleRow(I); }
};
}  // namespace

void TCustomKelGrid::SetMovingOnRow(Integer Value) { FMovingOnRow = std::max<Integer>(Value, 0); }
void TCustomKelGrid::SetMovingOnCol(Integer Value) { FMovingOnCol = std::max<Integer>(Value, 0); }

// Where several edges coincide (columns of width 0), the side of the edge
// the pointer is on decides: from the right the last collapsed column (to
// pull it open), from the left the visible one.
Integer TCustomKelGrid::SizingIndex(Boolean Columns, Integer Pos, Integer C) const {
  const TAxis a{*this, Columns};
  const Integer edge = a.Trail(C);
  if (std::abs(Pos - edge) > EdgeSlack) return C;
  auto walkForward = [&] {
    Integer last = C;
    for (Integer i = C + 1; i < a.Count(); ++i) {
      const Boolean hidden = !a.Visible(i);
      if (hidden ? !FOptions.Contains(kgoHiddenSizing) : a.Size(i) != 0) break;
      last = i;
    }
    return last;
  };
  if (a.Size(C) > 0) return Pos <= edge ? C : walkForward();
  if (Pos > edge) return walkForward();
  for (Integer i = C - 1; i >= 0; --i)
    if (a.Visible(i) && a.Size(i) > 0) return i;
  return C;
}

Integer TCustomKelGrid::MoveColIndex(Integer X, Integer ACol, Integer) { return SizingIndex(true, X, ACol); }
Integer TCustomKelGrid::MoveRowIndex(Integer Y, Integer ARow, Integer) { return SizingIndex(false, Y, ARow); }

Boolean TCustomKelGrid::SizingEdgeAt(Boolean Columns, const TPoint& P, Integer& AIndex) {
  AIndex = -1;
  if (GetRows() < 1 || GetCols() < 1) return false;
  const TAxis a{*this, Columns};
  const Boolean strips = FGridType == gtExcel || FGridType == gtGrid;
  // The band across the edges: the title strip, or the row (column) the
  // application chose when there is none.
  const Integer across = Columns ? FTitleHeight : FTitleWidth;
  const Boolean onBand = FGridType == gtInvoice || (strips && across < 1);
  const Integer offAlong = FGridType == gtInvoice || (strips && (Columns ? FTitleWidth : FTitleHeight) < 1)
                               ? (Columns ? FView.LeftOff() : FView.TopOff())
                               : 0;
  const Integer offAcross = onBand ? (Columns ? FView.TopOff() : FView.LeftOff()) : 0;
  const Integer bandIndex = onBand ? (Columns ? FMovingOnRow : FMovingOnCol) : 0;
  const Integer margin = Columns ? FMargins.Top() : FMargins.Left();
  const Integer nextBand = Columns ? GetNextVisibleRow(bandIndex) : GetNextVisibleCol(bandIndex);
  const Integer bandLo = (Columns ? GetRowsH(bandIndex - 1) : GetColsW(bandIndex - 1)) + margin + offAcross;
  const Integer bandHi =
      strips && across > 0 ? across : (Columns ? GetRowsH(nextBand) : GetColsW(nextBand)) + margin + offAcross;
  const Integer alongLo = (Columns ? FMargins.Left() : FMargins.Top()) + offAlong;
  const Integer alongHi = Columns ? GetClientWidth() : GetClientHeight();
  const TRect band = Columns ? Rect(alongLo, bandLo, alongHi, bandHi) : Rect(bandLo, alongLo, bandHi, alongHi);
  if (!PtInInflatedRect(band, P)) return false;

  const Integer pos = Columns ? P.X : P.Y;
  const Integer count = a.Count();
  const Integer fixCount = Columns ? FView.FixColCount() : FView.FixRowCount();
  const Integer lastFixed = Columns ? FView.FixRightBottom().Col : FView.FixRightBottom().Row;
  Boolean viaNext = false;
  // Scans From down to (not including) To; the first edge hit wins.
  auto scan = [&](Integer From, Integer To, Integer LastOfBlock) {
    for (Integer c = From; c > To; --c) {
      if (c == LastOfBlock || c == count - 1) {
        if (std::abs(pos - a.Trail(c)) <= EdgeSlack) {
          viaNext = false;
          return c;
        }
      } else if (std::abs(pos - a.Lead(c + 1)) <= EdgeSlack) {
        viaNext = true;
        return c;
      }
    }
    return Integer{-1};
  };
  Integer hit = -1;
  if (fixCount > 0) {
    const Integer fixLo = Columns ? FView.FixLeftTop().Col : FView.FixLeftTop().Row;
    const Integer lastNoSize = Columns ? GetLastNoWidthCol(lastFixed) : GetLastNoHeightRow(lastFixed);
    hit = scan(std::min(lastNoSize, count - 1), std::max<Integer>(0, fixLo - 1) - 1, lastFixed);
  }
  if (hit < 0) {
    const Integer first = Columns ? FView.LeftTop().Col : FView.LeftTop().Row;
    const Integer last = Columns ? FView.RightBottom().Col : FView.RightBottom().Row;
    hit = scan(std::min(last + 1, count - 1), std::max<Integer>(0, first - 1) - 1, fixCount > 0 ? lastFixed : -1);
  }
  if (hit < 0) return false;
  if (!a.Visible(hit) && !FOptions.Contains(kgoHiddenSizing)) {
    Integer c = hit - 1;
    while (c >= 0 && !a.Visible(c)) --c;
    if (c < 0) return false;
    hit = c;
  }
  if (viaNext && a.Size(hit) == 0 && pos <= a.Lead(hit + 1)) {
    Integer c = hit - 1;
    while (c >= 0 && !a.Visible(c)) --c;
    if (c >= 0) hit = c;
  }
  hit = SizingIndex(Columns, pos, hit);
  Boolean canChange = true;
  if (Columns && FOnBeforeColumnWidthChange) FOnBeforeColumnWidthChange(this, hit, canChange);
  if (!Columns && FOnBeforeRowHeightChange) FOnBeforeRowHeightChange(this, hit, canChange);
  if (!canChange) return false;
  AIndex = hit;
  return true;
}

Boolean TCustomKelGrid::ToMoveCol(const TPoint& P, Integer& ACol) { return SizingEdgeAt(true, P, ACol); }
Boolean TCustomKelGrid::ToMoveRow(const TPoint& P, Integer& ARow) { return SizingEdgeAt(false, P, ARow); }

namespace {
WideString SizeInfo(const char16_t* Label, TUnitType Unit, Integer Pixels, double Mm, double Inch) {
  switch (Unit) {
    case utMillimeter:
      return Format(u"%s%.2f %s (%d %s)", {String(Label), Mm, String(u"毫米"), Pixels, String(u"像素")});
    case utInch: return Format(u"%s%.2f %s (%d %s)", {String(Label), Inch, String(u"英寸"), Pixels, String(u"像素")});
    default: return Format(u"%s%d %s", {String(Label), Pixels, String(u"像素")});
  }
}
}  // namespace

WideString TCustomKelGrid::WidthInfo(Integer AWidth) {
  return SizeInfo(u"宽度: ", FUnitType, AWidth, PixelToXmm(AWidth), PixelToXInch(AWidth));
}

WideString TCustomKelGrid::HeightInfo(Integer AHeight) {
  return SizeInfo(u"高度: ", FUnitType, AHeight, PixelToYmm(AHeight), PixelToYInch(AHeight));
}

void TCustomKelGrid::DrawSizingLine(const TPoint& P) {
  const Integer shadow = GetShadowWidth();
  if (FPointer.Mode() == gsColSizing) {
    DrawMovingLine(Point(P.X, ClientEdge(0, FMargins.Top(), FView.TopOff())),
                   Point(P.X, SaturatedSum(FGridHeight, -shadow, -int64_t{FMargins.Bottom()}, FView.TopOff())));
  } else if (FPointer.Mode() == gsRowSizing) {
    DrawMovingLine(Point(ClientEdge(0, FMargins.Left(), FView.LeftOff()), P.Y),
                   Point(SaturatedSum(FGridWidth, -shadow, -int64_t{FMargins.Right()}, FView.LeftOff()), P.Y));
  }
}

void TCustomKelGrid::BeginSizing(Boolean Columns, Integer AIndex, const TPoint& P) {
  FPointer.BeginSizing(Columns, AIndex, P);
  DrawSizingLine(P);
  if (!FOptions.Contains(kgoShowSizeInfo) && !FPhase.Designing()) return;
  CheckHintPanel();
  if (FHints.Panel() == nullptr) return;
  FHints.Panel()->SetMsgHint(Columns ? WidthInfo(GetColWidth(AIndex)) : HeightInfo(GetRowHeight(AIndex)));
  // The panel's bottom edge sits 10 pixels above the press point.
  TPoint at = ClientToScreen(P);
  if (TWinControl* parent = FHints.Panel()->GetParent()) at = parent->ScreenToClient(at);
  at.Y -= FHints.Panel()->GetHeight() + 10;
  FHints.Panel()->ShowMsgHint(WideString(), at);
}

void TCustomKelGrid::TrackSizing(const TPoint& P) {
  if (FPointer.Mode() != gsColSizing && FPointer.Mode() != gsRowSizing) return;
  if (FPointer.Sizing().LastPoint.X != -1 && FPointer.Sizing().LastPoint.Y != -1)
    DrawSizingLine(FPointer.Sizing().LastPoint);
  DrawSizingLine(P);
  FPointer.SizingMovedTo(P);
  if (FHints.Panel() == nullptr || !FHints.Panel()->HandleAllocated() || !IsWindowVisible(FHints.Panel()->GetHandle()))
    return;
  if (FPointer.Mode() == gsColSizing && !ErrorCol(FPointer.Sizing().Col))
    FHints.Panel()->SetMsgHint(
        WidthInfo(std::max<Integer>(GetColWidth(FPointer.Sizing().Col) + P.X - FPointer.Sizing().DownPoint.X, 0)));
  else if (FPointer.Mode() == gsRowSizing && !ErrorRow(FPointer.Sizing().Row))
    FHints.Panel()->SetMsgHint(
        HeightInfo(std::max<Integer>(GetRowHeight(FPointer.Sizing().Row) + P.Y - FPointer.Sizing().DownPoint.Y, 0)));
}

void TCustomKelGrid::HideSizeHint() {
  if (FHints.Panel() == nullptr || !FHints.Panel()->HandleAllocated()) return;
  SetWindowPos(FHints.Panel()->GetHandle(), nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // The panel answers what the window shows.
  FHints.Panel()->SetVisible(false);
}

Boolean TCustomKelGrid::EndSizing(const TPoint& P) {
  HideSizeHint();
  if (FPointer.Mode() != gsColSizing && FPointer.Mode() != gsRowSizing) return false;
  const TPointerGesture::TSizing sizing = FPointer.Sizing();
  const Boolean columns = FPointer.Mode() == gsColSizing;
  if (sizing.LastPoint.X != -1 && sizing.LastPoint.Y != -1) DrawSizingLine(sizing.LastPoint);
  FPointer.SizingMovedTo(TPoint{-1, -1});
  // Whichever button is released, the sizing ends with the size it reached:
  // a later release must not add the drag a second time.
  struct TEnd {
    TPointerGesture& Gesture;
    ~TEnd() { Gesture.End(); }
  } const end{FPointer};
  // A drag past the far edge would give a negative size; it means "closed".
  if (columns && !ErrorCol(sizing.Col)) {
    SetColWidth(sizing.Col, std::max<Integer>(GetColWidth(sizing.Col) + P.X - sizing.DownPoint.X, 0));
    SelectRow();
  } else if (!columns && !ErrorRow(sizing.Row)) {
    SetRowHeight(sizing.Row, std::max<Integer>(GetRowHeight(sizing.Row) + P.Y - sizing.DownPoint.Y, 0));
    SelectRow();
  }
  return true;
}

}  // namespace kelbox
