// The chart control: series ownership and painting on screen.
#include "content/chart/Chart.h"

#include <algorithm>

namespace kelbox {

// Owns the chart's series and passes every repaint on to Draw, which does the drawing. A series'
// FParentChart is set when it is added and cleared when it is handed over, and changes to the list
// call Invalidate so that the screen follows. Paint and PaintTo both draw from 0, 0 at the
// control's own size. The TNewChart frame comes in through PaintExtra, which Draw calls.
TCustomChart::TCustomChart(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 400, 250);
  SetColor(clBtnFace);
}

TCustomChart::~TCustomChart() = default;

TChartSeries* TCustomChart::Series(int32_t Index) const {
  return Index < 0 || Index >= SeriesCount() ? nullptr : FSeries[static_cast<size_t>(Index)].get();
}

int32_t TCustomChart::IndexOfSeries(const TChartSeries* S) const {
  for (size_t i = 0; i < FSeries.size(); ++i)
    if (FSeries[i].get() == S) return static_cast<int32_t>(i);
  return -1;
}

TChartSeries* TCustomChart::AddSeries(std::unique_ptr<TChartSeries> S) {
  if (!S) return nullptr;
  S->FParentChart = this;
  FSeries.push_back(std::move(S));
  Invalidate();
  return FSeries.back().get();
}

void TCustomChart::FreeSeries(TChartSeries* S) {
  const int32_t i = IndexOfSeries(S);
  if (i < 0) return;
  FSeries.erase(FSeries.begin() + i);
  Invalidate();
}

void TCustomChart::FreeAllSeries() {
  FSeries.clear();
  Invalidate();
}

std::vector<std::unique_ptr<TChartSeries>> TCustomChart::TakeAllSeries() {
  // Series that are handed over may outlive the chart, so their pointer back is cleared; their
  // screen-to-value conversions then answer 0.
  for (auto& s : FSeries) s->FParentChart = nullptr;
  std::vector<std::unique_ptr<TChartSeries>> taken;
  taken.swap(FSeries);
  Invalidate();
  return taken;
}

void TCustomChart::Paint() { Draw(GetCanvas(), Rect(0, 0, GetWidth(), GetHeight())); }

void TCustomChart::PaintTo(HDC DC, Integer X, Integer Y) {
  TCanvas canvas;
  const int saved = SaveDC(DC);
  // Moving the viewport origin lets Draw work from 0, 0. RestoreDC undoes the shift on both ways
  // out.
  OffsetViewportOrgEx(DC, X, Y, nullptr);
  canvas.SetHandle(DC);
  try {
    Draw(&canvas, Rect(0, 0, GetWidth(), GetHeight()));
  } catch (...) {
    canvas.SetHandle(nullptr);
    RestoreDC(DC, saved);
    throw;
  }
  canvas.SetHandle(nullptr);
  RestoreDC(DC, saved);
}

TNewChart::TNewChart(TComponent* AOwner) : TChart(AOwner) {}

void TNewChart::PaintExtra(TCanvas* Canvas, const TRect& R) {
  const TChartSettings& s = Settings();
  if (!FDrawFrame || s.BevelOuter != bvNone || s.BevelInner != bvNone || s.BorderStyle != 0) return;
  TPen* pen = Canvas->GetPen();
  pen->SetColor(clBlack);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  pen->SetMode(pmCopy);
  // LineTo leaves out its end pixel, so the outline starts one pixel low to cover the bottom-left
  // corner.
  Canvas->MoveTo(R.Left, R.Bottom);
  Canvas->LineTo(R.Left, R.Top);
  Canvas->LineTo(R.Right - 1, R.Top);
  Canvas->LineTo(R.Right - 1, R.Bottom - 1);
  Canvas->LineTo(R.Left, R.Bottom - 1);
}

}  // namespace kelbox
