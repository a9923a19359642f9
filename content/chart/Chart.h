// The chart control: a custom-drawn control that owns its series and its
// settings and draws itself with the chart renderer, on screen through
// Paint and on any device context (a picture, a metafile, a printed page)
// through Draw and PaintTo.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/chart/ChartSeries.h"
#include "content/chart/ChartTypes.h"
#include "platform/controls/CustomControl.h"

namespace kelbox {

// Where the last drawing put the plot area and what its axes spanned; the
// series' screen-to-value conversions read it.
struct TChartLayout {
  TRect Plot;
  double XMin = 0, XMax = 1, YMin = 0, YMax = 1;
  bool HorizCategories = false, VertCategories = false;
};

class KELBOX_API TCustomChart : public TCustomControl {
 public:
  explicit TCustomChart(TComponent* AOwner);
  ~TCustomChart() override;

  TChartSettings& Settings() { return FSettings; }
  const TChartSettings& Settings() const { return FSettings; }
  // Applies changed settings (repaints).
  void SettingsChanged() { Invalidate(); }

  int32_t SeriesCount() const { return static_cast<int32_t>(FSeries.size()); }
  TChartSeries* Series(int32_t Index) const;
  int32_t IndexOfSeries(const TChartSeries* S) const;
  // Takes the series over and appends it; answers it.
  TChartSeries* AddSeries(std::unique_ptr<TChartSeries> S);
  // Removes the series from the chart and frees it; nothing for a series
  // the chart does not hold.
  void FreeSeries(TChartSeries* S);
  void FreeAllSeries();
  // Hands all series over (for a reader that rebuilds the chart whole).
  std::vector<std::unique_ptr<TChartSeries>> TakeAllSeries();

  // Draws the chart into Rect of Canvas.
  void Draw(TCanvas* Canvas, const TRect& Rect);
  // Draws the chart at its own size with its top-left corner at X, Y of DC,
  // as Paint shows it (frame included).
  void PaintTo(HDC DC, Integer X, Integer Y);
  const TChartLayout& GetLayout() const { return FLayout; }

  String ClassName() const override { return u"TCustomChart"; }

 protected:
  void Paint() override;
  // What a descendant draws over the chart's own picture.
  virtual void PaintExtra(TCanvas*, const TRect&) {}

 private:
  friend class TChartSeries;
  TChartSettings FSettings;
  std::vector<std::unique_ptr<TChartSeries>> FSeries;
  TChartLayout FLayout;
};

class KELBOX_API TChart : public TCustomChart {
 public:
  explicit TChart(TComponent* AOwner) : TCustomChart(AOwner) {}
  String ClassName() const override { return u"TChart"; }
};

class TKelChart;

// A chart that draws a one-pixel black frame when it has no bevels and no
// border of its own.
class KELBOX_API TNewChart : public TChart {
 public:
  explicit TNewChart(TComponent* AOwner);
  bool GetDrawFrame() const { return FDrawFrame; }
  // Set without repainting.
  void SetDrawFrame(bool Value) { FDrawFrame = Value; }
  // The wrapper that owns the control (set by whoever places it).
  TKelChart* GetKelChart() const { return FKelChart; }
  void SetKelChart(TKelChart* Value) { FKelChart = Value; }
  String ClassName() const override { return u"TNewChart"; }

 protected:
  void PaintExtra(TCanvas* Canvas, const TRect& Rect) override;

 private:
  bool FDrawFrame = true;
  TKelChart* FKelChart = nullptr;
};

}  // namespace kelbox
