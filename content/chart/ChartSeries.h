// Series of the charting layer: the value lists and the eleven series kinds.
//
// A series keeps its points as parallel lists: the X list, the Y list, the
// further lists its kind defines (end values, radius, ...), a label and a
// colour per point. Invariant: every list, the labels and the colours hold
// the same number of entries. One list is the series' mandatory list, the
// one its values are measured on: Y for every kind but the horizontal bar,
// whose values lie along X.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/chart/ChartTypes.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

class TCustomChart;
class TChartSeries;

class KELBOX_API TChartValueList : public TObject {
 public:
  TChartValueList(TChartSeries* AOwner, String AName) : FOwner(AOwner), FName(std::move(AName)) {}
  const String& GetName() const { return FName; }
  int32_t Count() const { return static_cast<int32_t>(FValues.size()); }
  // Index within 0 to Count - 1: the caller checks.
  double Value(int32_t Index) const { return FValues[static_cast<size_t>(Index)]; }
  void SetValue(int32_t Index, double Value) { FValues[static_cast<size_t>(Index)] = Value; }
  double First() const { return FValues.empty() ? 0.0 : FValues.front(); }
  double Last() const { return FValues.empty() ? 0.0 : FValues.back(); }
  double MaxValue() const;
  double MinValue() const;
  double Total() const;
  // The index of the first entry equal to Value, -1 when none is.
  int32_t Locate(double Value) const;
  // Deletes the whole point at Index from the series, so that its lists
  // keep one entry per point.
  void Delete(int32_t Index);

 private:
  friend class TChartSeries;
  TChartSeries* FOwner;
  String FName;
  std::vector<double> FValues;
};

// Where the mark of one point is drawn when it was placed by hand.
struct TSeriesMarkPosition {
  TPoint ArrowFrom, ArrowTo;
  bool Custom = false;
  int32_t Height = 0;
  TPoint LeftTop;
  int32_t Width = 0;
};

struct TSeriesMarks {
  bool Visible = false;
  uint8_t Style = smsLabel;
  int32_t ArrowLength = 8;
  TTeePen Arrow{clWhite, pmCopy, psSolid, true, 1};
  TColor BackColor = static_cast<TColor>(0x80FFFF);
  bool Clip = false;
  TChartFont Font;
  bool Transparent = false;
  TTeePen Frame;
};

// The settings the chart stream keeps of a series.
struct KELBOX_API TSeriesSettings {
  TSeriesMarks Marks;
  String PercentFormat = u"##0.## %";
  TColor SeriesColor = clRed;
  bool ShowInLegend = true;
  String Title;
  String ValueFormat = u"#,##0.###";
  uint8_t VertAxis = 0;  // 0 left, 1 right
  bool Visible = true;
  uint8_t Option = 0;       // kept for the stream, no meaning here
  bool OptionFlag = false;  // kept for the stream, no meaning here
  int16_t Setting = 0;      // kept for the stream, no meaning here
  uint8_t HorizAxis = 1;    // 0 top, 1 bottom
};

class KELBOX_API TChartSeries : public TObject {
 public:
  ~TChartSeries() override;
  TSeriesType GetSeriesKind() const { return FKind; }
  // A new series of the kind; nullptr for a value outside the enumeration.
  static std::unique_ptr<TChartSeries> Create(int Kind);

  TCustomChart* GetParentChart() const { return FParentChart; }
  TSeriesSettings& Settings() { return FSettings; }
  const TSeriesSettings& Settings() const { return FSettings; }
  TColor GetSeriesColor() const { return FSettings.SeriesColor; }
  void SetSeriesColor(TColor Value);
  const String& GetTitle() const { return FSettings.Title; }
  void SetTitle(const String& Value);

  // The X and Y lists, then the further lists of the kind.
  int32_t ValueListCount() const { return static_cast<int32_t>(FLists.size()); }
  TChartValueList* ValueList(int32_t Index) const;
  TChartValueList* GetXValues() const { return FLists[0].get(); }
  TChartValueList* GetYValues() const { return FLists[1].get(); }
  TChartValueList* GetMandatoryValueList() const { return FLists[FMandatory].get(); }
  bool MandatoryIsX() const { return FMandatory == 0; }

  int32_t Count() const { return static_cast<int32_t>(FLabels.size()); }
  // The value on the mandatory list at X = its index.
  int32_t Add(double Value, const String& Label = {}, TColor Color = clTeeColor);
  int32_t AddXY(double X, double Y, const String& Label = {}, TColor Color = clTeeColor);
  // A point that is not drawn (its colour is clNone).
  int32_t AddNull(const String& Label = {});
  // X, Y and one value for each further list (missing ones are 0).
  int32_t AddPoint(double X, double Y, const std::vector<double>& Further, const String& Label, TColor Color);
  void Clear();
  void Delete(int32_t Index);
  // Replaces the points by N sample values of the kind's shape.
  virtual void FillSampleValues(int32_t N);

  const String& GetLabel(int32_t Index) const { return FLabels[static_cast<size_t>(Index)]; }
  void SetLabel(int32_t Index, const String& Value);
  // The colour stored with the point (clTeeColor when it has none).
  TColor GetPointColor(int32_t Index) const { return FColors[static_cast<size_t>(Index)]; }
  // The colour the point is drawn in.
  TColor ValueColor(int32_t Index) const;
  bool IsNull(int32_t Index) const { return FColors[static_cast<size_t>(Index)] == clNone; }

  std::vector<TSeriesMarkPosition>& MarkPositions() { return FMarkPositions; }

  // Screen coordinate to axis value through the chart's last layout.
  double XScreenToValue(int32_t ScreenPos) const;
  double YScreenToValue(int32_t ScreenPos) const;

  // The name of the series' class.
  String ClassName() const;
  // Repaints the chart after a change of settings.
  void Changed();

 protected:
  TChartSeries(TSeriesType AKind, std::initializer_list<const char16_t*> Further, bool AMandatoryIsX = false);

 private:
  friend class TCustomChart;
  TSeriesType FKind;
  TCustomChart* FParentChart = nullptr;
  TSeriesSettings FSettings;
  std::vector<std::unique_ptr<TChartValueList>> FLists;
  size_t FMandatory = 1;
  std::vector<String> FLabels;
  std::vector<TColor> FColors;
  std::vector<TSeriesMarkPosition> FMarkPositions;
};

class KELBOX_API TLineSeries : public TChartSeries {
 public:
  TLineSeries() : TChartSeries(stLine, {}) {}
};
class KELBOX_API TAreaSeries : public TChartSeries {
 public:
  TAreaSeries() : TChartSeries(stArea, {}) {}
};
class KELBOX_API TPointSeries : public TChartSeries {
 public:
  TPointSeries() : TChartSeries(stPoint, {}) {}
};
class KELBOX_API TBarSeries : public TChartSeries {
 public:
  TBarSeries() : TChartSeries(stVertBar, {}) {}
};
class KELBOX_API THorizBarSeries : public TChartSeries {
 public:
  THorizBarSeries() : TChartSeries(stHorzBar, {}, true) {}
};
class KELBOX_API TFastLineSeries : public TChartSeries {
 public:
  TFastLineSeries() : TChartSeries(stFastLine, {}) {}
};

// A pie: its values are the Y list; slices run counter-clockwise from the
// rotation angle (degrees, 0 = three o'clock).
class KELBOX_API TPieSeries : public TChartSeries {
 public:
  TPieSeries() : TChartSeries(stPie, {}) {}
  TChartValueList* GetPieValues() const { return GetYValues(); }
  int32_t GetRotationAngle() const { return FRotation; }
  void Rotate(int32_t Angle);
  void FillSampleValues(int32_t N) override;

 private:
  int32_t FRotation = 0;
};

// A shape between two corners, kept as the series' first two points.
class KELBOX_API TChartShape : public TChartSeries {
 public:
  TChartShape();
  TChartShapeStyle GetStyle() const { return FStyle; }
  void SetStyle(TChartShapeStyle Value);
  TColor GetBrushColor() const { return FBrushColor; }
  void SetBrushColor(TColor Value);
  TColor GetPenColor() const { return FPenColor; }
  void SetPenColor(TColor Value);
  double GetX0() const { return Corner(0, 0); }
  double GetY0() const { return Corner(0, 1); }
  double GetX1() const { return Corner(1, 0); }
  double GetY1() const { return Corner(1, 1); }
  void SetX0(double V) { SetCorner(0, 0, V); }
  void SetY0(double V) { SetCorner(0, 1, V); }
  void SetX1(double V) { SetCorner(1, 0, V); }
  void SetY1(double V) { SetCorner(1, 1, V); }
  void FillSampleValues(int32_t N) override;

 private:
  double Corner(int32_t Point, int32_t List) const;
  void SetCorner(int32_t Point, int32_t List, double Value);
  TChartShapeStyle FStyle = chasRectangle;
  TColor FBrushColor = clWhite;
  TColor FPenColor = clBlack;
};

// Arrows from (X, Y) to (EndX, EndY).
class KELBOX_API TArrowSeries : public TChartSeries {
 public:
  TArrowSeries() : TChartSeries(stArrows, {u"EndX", u"EndY"}) {}
  TChartValueList* GetEndXValues() const { return ValueList(2); }
  TChartValueList* GetEndYValues() const { return ValueList(3); }
  int32_t AddArrow(double X0, double Y0, double X1, double Y1, const String& Label = {}, TColor Color = clTeeColor);
  void FillSampleValues(int32_t N) override;
};

// Horizontal bars from the start (X) to the end value at Y.
class KELBOX_API TGanttSeries : public TChartSeries {
 public:
  TGanttSeries() : TChartSeries(stGantt, {u"End"}) {}
  TChartValueList* GetEndValues() const { return ValueList(2); }
  int32_t AddGantt(double Start, double End, double Y, const String& Label = {});
  void FillSampleValues(int32_t N) override;
};

// Circles at (X, Y) with a radius measured on the vertical axis.
class KELBOX_API TBubbleSeries : public TChartSeries {
 public:
  TBubbleSeries() : TChartSeries(stBubble, {u"Radius"}) {}
  TChartValueList* GetRadiusValues() const { return ValueList(2); }
  int32_t AddBubble(double X, double Y, double Radius, const String& Label = {}, TColor Color = clTeeColor);
  void FillSampleValues(int32_t N) override;
};

}  // namespace kelbox
