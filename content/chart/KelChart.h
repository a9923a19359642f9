// A thin object model over the chart control, so that a host (the grid)
// can float named charts over its cells and code can build them: TKelChart
// owns one TNewChart with its series wrappers (TKelSeries), the wrappers of
// its title and foot (TKelChartTitle) and properties that map one to one
// onto chart settings; each TKelSeries wraps one series and up to ten value
// lists (TKelChartValueList). A host may attach an observer to each wrapper
// through the adapter interfaces.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <memory>
#include <vector>

#include "content/chart/Chart.h"
#include "content/chart/ChartStream.h"
#include "platform/graphics/Font.h"

namespace kelbox {

class TKelChart;
class TKelSeries;
class TKelChartTitle;
class TKelChartValueList;

enum TMarkStyle : uint8_t {
  msValue,
  msPercent,
  msLabel,
  msLabelPercent,
  msLabelValue,
  msLegend,
  msPercentTotal,
  msLabelPercentTotal,
  msXValue
};
enum TShapeStyle : uint8_t {
  ssRectangle,
  ssCircle,
  ssVertLine,
  ssHorizLine,
  ssTriangle,
  ssInvertTriangle,
  ssLine,
  ssDiamond
};
enum TKelGradientDirection : uint8_t {
  kgdTopBottom,
  kgdBottomTop,
  kgdLeftRight,
  kgdRightLeft,
  kgdFromCenter,
  kgdFromTopLeft,
  kgdFromBottomLeft,
  kgdRadial,
  kgdDiagonalUp,
  kgdDiagonalDown
};

// Observers a host attaches to the wrappers: Attach when set, Detach when
// replaced or cleared.
class KELBOX_API IChartAdapter {
 public:
  virtual ~IChartAdapter() = default;
  virtual void Attach(TKelChart* Chart) = 0;
  virtual void Detach() = 0;
};
class KELBOX_API ISeriesAdapter {
 public:
  virtual ~ISeriesAdapter() = default;
  virtual void Attach(TKelSeries* Series) = 0;
  virtual void Detach() = 0;
};
class KELBOX_API IChartTitleAdapter {
 public:
  virtual ~IChartTitleAdapter() = default;
  virtual void Attach(TKelChartTitle* Title) = 0;
  virtual void Detach() = 0;
};
class KELBOX_API IValueListAdapter {
 public:
  virtual ~IValueListAdapter() = default;
  virtual void Attach(TKelChartValueList* List) = 0;
  virtual void Detach() = 0;
};

// A value list of a series, or nothing (unbound): an unbound list answers
// empty values and ignores writes. Indexes are checked: outside 0 to
// Count - 1 a read answers 0 and a write or delete does nothing.
class KELBOX_API TKelChartValueList : public TObject {
 public:
  TChartValueList* GetValueList() const { return FValueList; }
  void Bind(TChartValueList* List) { FValueList = List; }
  int32_t Count() const;
  double First() const;
  double Last() const;
  double GetMaxValue() const;
  double GetMinValue() const;
  double GetTotalValue() const;
  int32_t Locate(double Value) const;
  double Value(int32_t Index) const;
  // Overwrites the stored value in place, without repainting.
  void SetValue(int32_t Index, double Value);
  void Delete(int32_t Index);
  void SetValueListAdapter(std::shared_ptr<IValueListAdapter> Adapter);

 private:
  bool InRange(int32_t Index) const { return Index >= 0 && Index < Count(); }
  TChartValueList* FValueList = nullptr;  // not owned
  std::shared_ptr<IValueListAdapter> FValueListAdapter;
};

class KELBOX_API TKelSeries : public TObject {
 public:
  // Wraps Series (owned by its chart) of the kind; Bind binds the value
  // lists the kind has.
  TKelSeries(TChartSeries* Series, TSeriesType SeriesType);
  ~TKelSeries() override;
  void Bind();

  TChartSeries* GetSeries() const { return FSeries; }
  TSeriesType GetSeriesType() const { return FSeriesType; }

  int32_t Add(double Value, const String& Label = {}, TColor Color = clTeeColor);
  int32_t AddXY(double X, double Y, const String& Label = {}, TColor Color = clTeeColor);
  int32_t AddNull(const String& Label = {});
  // Only on an arrow, bubble or Gantt series; -1 elsewhere.
  int32_t AddArrow(double X0, double Y0, double X1, double Y1, const String& Label = {}, TColor Color = clTeeColor);
  int32_t AddBubble(double X, double Y, double Radius, const String& Label = {}, TColor Color = clTeeColor);
  int32_t AddGantt(double Start, double End, double Y, const String& Label = {});
  void Clear();
  void Delete(int32_t Index);
  int32_t Count() const;
  void FillSampleValues(int32_t N);
  // Only on a pie.
  void Rotate(int32_t Angle);
  double XScreenToValue(int32_t ScreenPos) const;
  double YScreenToValue(int32_t ScreenPos) const;

  TMarkStyle GetMarkStyle() const;
  void SetMarkStyle(TMarkStyle Value);
  bool GetMarkVisible() const;
  void SetMarkVisible(bool Value);
  String GetTitle() const;
  void SetTitle(const String& Value);

  // Shape settings: only a shape series has them; others answer the
  // defaults and ignore writes.
  TColor GetShapeColor() const;
  void SetShapeColor(TColor Value);
  TColor GetShapeFrameColor() const;
  void SetShapeFrameColor(TColor Value);
  double GetShapeX0() const;
  double GetShapeX1() const;
  double GetShapeY0() const;
  double GetShapeY1() const;
  void SetShapeX0(double Value);
  void SetShapeX1(double Value);
  void SetShapeY0(double Value);
  void SetShapeY1(double Value);
  TShapeStyle GetStyle() const;
  void SetStyle(TShapeStyle Value);

  TKelChartValueList* XValueList() { return &FXValueList; }
  TKelChartValueList* YValueList() { return &FYValueList; }
  TKelChartValueList* StartXValueList() { return &FStartXValueList; }
  TKelChartValueList* StartYValueList() { return &FStartYValueList; }
  TKelChartValueList* EndXValueList() { return &FEndXValueList; }
  TKelChartValueList* EndYValueList() { return &FEndYValueList; }
  TKelChartValueList* StartValueList() { return &FStartValueList; }
  TKelChartValueList* EndValueList() { return &FEndValueList; }
  TKelChartValueList* RadiusValueList() { return &FRadiusValueList; }
  TKelChartValueList* PieValues() { return &FPieValues; }

  void SetSeriesAdapter(std::shared_ptr<ISeriesAdapter> Adapter);

 private:
  TChartShape* Shape() const { return dynamic_cast<TChartShape*>(FSeries); }
  TKelChartValueList FXValueList, FYValueList, FStartXValueList, FStartYValueList, FEndXValueList, FEndYValueList,
      FStartValueList, FEndValueList, FRadiusValueList, FPieValues;
  TChartSeries* FSeries;  // owned by the chart control
  TSeriesType FSeriesType;
  std::shared_ptr<ISeriesAdapter> FSeriesAdapter;
};

// Stands for the chart's title or foot; its own font is copied into the
// title's whenever it changes.
class KELBOX_API TKelChartTitle : public TObject {
 public:
  TKelChartTitle();
  ~TKelChartTitle() override;
  void Bind(TCustomChart* Chart, TChartTitle* Title);
  TChartTitle* GetTitle() const { return FTitle; }

  bool GetAdjustFrame() const { return FTitle->AdjustFrame; }
  void SetAdjustFrame(bool Value);
  TAlignment GetAlignment() const { return static_cast<TAlignment>(FTitle->Alignment); }
  void SetAlignment(TAlignment Value);
  TColor GetBrushColor() const { return FTitle->BrushColor; }
  void SetBrushColor(TColor Value);
  TBrushStyle GetBrushStyle() const { return static_cast<TBrushStyle>(FTitle->BrushStyle); }
  void SetBrushStyle(TBrushStyle Value);
  bool GetVisible() const { return FTitle->Visible; }
  void SetVisible(bool Value);
  TFont* GetFont() { return FFont.get(); }
  void SetFont(const TFont& Value) { FFont->Assign(Value); }
  String GetText() const { return FTitle->Text; }
  void SetText(const String& Value);
  TColor GetDefColor() const { return FDefColor; }
  void SetDefColor(TColor Value) { FDefColor = Value; }
  void SetChartTitleAdapter(std::shared_ptr<IChartTitleAdapter> Adapter);

 private:
  void FontChange();
  void Changed();
  std::shared_ptr<IChartTitleAdapter> FChartTitleAdapter;
  TChartTitle FUnbound;             // what an unbound wrapper stands for
  TChartTitle* FTitle = &FUnbound;  // the chart's title or foot once bound, not owned
  TCustomChart* FChart = nullptr;
  std::unique_ptr<TFont> FFont;
  TColor FDefColor = clWhite;
};

class KELBOX_API TKelChart : public TObject {
 public:
  TKelChart();
  ~TKelChart() override;
  TKelChart(const TKelChart&) = delete;
  TKelChart& operator=(const TKelChart&) = delete;

  TNewChart* GetChart() const { return FChart.get(); }
  TKelChartTitle* GetTitle() const { return FTitle.get(); }
  TKelChartTitle* GetFoot() const { return FFoot.get(); }
  void InitChart();

  // A new series of the kind, nullptr for a value outside the enumeration.
  TKelSeries* AddSeries(TSeriesType SeriesType);
  TKelSeries* Series(int32_t Index) const;
  int32_t SeriesCount() const { return static_cast<int32_t>(FSeriesList.size()); }
  void DeleteSeries(int32_t Index);
  // Frees the wrappers; the series stay in the chart.
  void DeleteItems();

  void SaveToStream(TStream* Stream);
  // Reads the chart and wraps its series, value lists bound; a damaged
  // stream raises and leaves the chart and its wrappers as they were.
  void LoadFromStream(TStream* Stream);

  void SetTitle(TKelChartTitle* Title);
  void SetFoot(TKelChartTitle* Title);
  void SetChartAdapter(std::shared_ptr<IChartAdapter> Adapter);

  bool GetAxisVisible() const;
  void SetAxisVisible(bool Value);
  bool GetBorderVisible() const;
  void SetBorderVisible(bool Value);
  int32_t GetChart3DPercent() const;
  void SetChart3DPercent(int32_t Value);
  TColor GetColor() const;
  void SetColor(TColor Value);
  bool GetEnable() const;
  void SetEnable(bool Value);
  TKelGradientDirection GetGradientDirection() const;
  void SetGradientDirection(TKelGradientDirection Value);
  TColor GetGradientStartColor() const;
  void SetGradientStartColor(TColor Value);
  TColor GetGradientEndColor() const;
  void SetGradientEndColor(TColor Value);
  bool GetGradientVisible() const;
  void SetGradientVisible(bool Value);
  Integer GetLeft() const;
  void SetLeft(Integer Value);
  Integer GetTop() const;
  void SetTop(Integer Value);
  Integer GetWidth() const;
  void SetWidth(Integer Value);
  Integer GetHeight() const;
  void SetHeight(Integer Value);
  bool GetHorzGridLine() const;
  void SetHorzGridLine(bool Value);
  TColor GetHorzGridLineColor() const;
  void SetHorzGridLineColor(TColor Value);
  TPenStyle GetHorzGridLineStyle() const;
  void SetHorzGridLineStyle(TPenStyle Value);
  Integer GetHorzGridLineWidth() const;
  void SetHorzGridLineWidth(Integer Value);
  bool GetVertGridLine() const;
  void SetVertGridLine(bool Value);
  TColor GetVertGridLineColor() const;
  void SetVertGridLineColor(TColor Value);
  TPenStyle GetVertGridLineStyle() const;
  void SetVertGridLineStyle(TPenStyle Value);
  Integer GetVertGridLineWidth() const;
  void SetVertGridLineWidth(Integer Value);
  bool GetLegendVisible() const;
  void SetLegendVisible(bool Value);
  bool GetView3D() const;
  void SetView3D(bool Value);
  bool GetVisible() const;
  void SetVisible(bool Value);

 private:
  TChartSettings& ChartSettings() const { return FChart->Settings(); }
  void WrapChartSeries();
  std::unique_ptr<TNewChart> FChart;
  std::unique_ptr<TKelChartTitle> FFoot;
  std::unique_ptr<TKelChartTitle> FTitle;
  std::vector<std::unique_ptr<TKelSeries>> FSeriesList;
  std::shared_ptr<IChartAdapter> FChartAdapter;
};

// The kind of a series: the first kind whose class the series is.
KELBOX_API TSeriesType SeriesTypeOf(const TChartSeries* Series);

}  // namespace kelbox
