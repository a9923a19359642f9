// The grid's side of printing: the print copies of its sizes at the print
// zoom, and the link to the print component above it.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox {

void TCustomKelGrid::SetZoom(Integer Percent) {
  // A zoom of nothing or less gives every cell no print size at all.
  FView.SetPrintZoom(Percent);
  RebuildPrintSizes();
}

void TCustomKelGrid::EnsurePrintSizes() const {
  // Rows and columns come and go through many paths; a count that no longer
  // matches is caught here even where no size total was computed again.
  if (FPrintSizesStale || FPrintRowHeights.size() != static_cast<size_t>(std::max(GetRows(), 0)) ||
      FPrintColWidths.size() != static_cast<size_t>(std::max(GetCols(), 0)))
    RebuildPrintSizes();
}

void TCustomKelGrid::RebuildPrintSizes() const {
  const Integer percent = FView.PrintZoom();
  FPrintSizesStale = false;
  FPrintRowHeights.assign(static_cast<size_t>(std::max(GetRows(), 0)), TRowInfo{});
  FPrintColWidths.assign(static_cast<size_t>(std::max(GetCols(), 0)), TColInfo{});
  const auto zoomed = [percent](Integer Size) { return RoundPixels(static_cast<double>(Size) * percent / 100); };
  int64_t total = 0;
  const auto rows = FSheet.RowRecords();
  for (size_t r = 0; r < FPrintRowHeights.size() && r < rows.size(); ++r) {
    TRowInfo& p = FPrintRowHeights[r];
    p.Visible = rows[r].Visible;
    p.Height = zoomed(rows[r].Height);
    total += p.Height;
    p.TotalHeight = SaturateInt32(total);
  }
  total = 0;
  for (size_t c = 0; c < FPrintColWidths.size(); ++c) {
    TColInfo& p = FPrintColWidths[c];
    const TKelColumn* column = Columns(static_cast<Integer>(c));
    const Integer width = column ? column->GetWidth() : 0;
    p.Visible = width > 0;
    p.Width = zoomed(width);
    total += p.Width;
    p.TotalWidth = SaturateInt32(total);
  }
}

Integer TCustomKelGrid::GetPrintTitleHeight() const {
  if (FView.PrintZoom() == 100) return FTitleHeight;
  return RoundPixels(static_cast<double>(FTitleHeight) * FView.PrintZoom() / 100);
}

Integer TCustomKelGrid::GetPrintTitleWidth() const {
  if (FView.PrintZoom() == 100) return FTitleWidth;
  return RoundPixels(static_cast<double>(FTitleWidth) * FView.PrintZoom() / 100);
}

void TCustomKelGrid::SetShowPagesLine(Boolean Value) {
  FShowPagesLine = Value;
  if (Value) GetPages();
  Invalidate();
}

void TCustomKelGrid::GetPages() {
  FPageRects.clear();
  if (!FPrintControl) return;
  try {
    FPrintControl->GetPagesRect(FPageRects);
  } catch (const Exception&) {
    // Pages that cannot be laid out (title rows taller than a page, a page
    // too small) have no lines to show; printing reports why.
    FPageRects.clear();
  }
}

void TCustomKelGrid::DrawPagesLine(TCanvas* Canvas) {
  if (!FShowPagesLine || FPageRects.empty()) return;
  Canvas->GetPen()->SetColor(static_cast<TColor>(0xFF0000));
  Canvas->GetPen()->SetWidth(2);
  const Integer dx = FView.LeftOff() + FMargins.Left(), dy = FView.TopOff() + FMargins.Top();
  for (const TRect& r : FPageRects) {
    const TRect p{ClientEdge(r.Left, dx, 0), ClientEdge(r.Top, dy, 0), ClientEdge(r.Right, dx, 0),
                  ClientEdge(r.Bottom, dy, 0)};
    Canvas->MoveTo(p.Left, p.Top);
    Canvas->LineTo(p.Left, p.Bottom);
    Canvas->LineTo(p.Right, p.Bottom);
    Canvas->LineTo(p.Right, p.Top);
    Canvas->LineTo(p.Left, p.Top);
  }
}

void TCustomKelGrid::SetPrintControl(IGridPrintControl* Value) {
  IGridPrintControl* old = FPrintControl;
  FPrintControl = Value;
  if (old && old != Value) old->PrintControlReleased(this);
}

void TCustomKelGrid::ReleasePrintControl(IGridPrintControl* Control) {
  if (FPrintControl == Control) FPrintControl = nullptr;
}

}  // namespace kelbox
