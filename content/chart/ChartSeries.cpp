// Series points, value lists and the kinds' own operations.
#include "content/chart/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "content/chart/Chart.h"

namespace kelbox {

// Keeps a series' points as parallel lists and supplies the sample data for the kinds. Add, AddXY,
// AddNull and the kinds' own adders all end in AddPoint, which appends one entry to each value
// list, the labels and the colours, so one index addresses the same point everywhere. Changes then
// go to Changed, which asks the parent chart, if there is one, to repaint. Create builds a series
// from a kind number, and a series it returns can be filled before it belongs to a chart.
double TChartValueList::MaxValue() const {
  return FValues.empty() ? 0.0 : *std::max_element(FValues.begin(), FValues.end());
}

double TChartValueList::MinValue() const {
  return FValues.empty() ? 0.0 : *std::min_element(FValues.begin(), FValues.end());
}

double TChartValueList::Total() const { return std::accumulate(FValues.begin(), FValues.end(), 0.0); }

// The comparison is exact, so a computed value that differs in its last bit is not found.
int32_t TChartValueList::Locate(double Value) const {
  auto it = std::find(FValues.begin(), FValues.end(), Value);
  return it == FValues.end() ? -1 : static_cast<int32_t>(it - FValues.begin());
}

void TChartValueList::Delete(int32_t Index) { FOwner->Delete(Index); }

// The order of creation fixes the indexes: X is list 0, Y is list 1 and the further lists start at
// 2. GetXValues, GetYValues and FMandatory rely on this.
TChartSeries::TChartSeries(TSeriesType AKind, std::initializer_list<const char16_t*> Further, bool AMandatoryIsX)
    : FKind(AKind), FMandatory(AMandatoryIsX ? 0 : 1) {
  FLists.push_back(std::make_unique<TChartValueList>(this, u"X"));
  FLists.push_back(std::make_unique<TChartValueList>(this, u"Y"));
  for (const char16_t* name : Further) FLists.push_back(std::make_unique<TChartValueList>(this, name));
}

TChartSeries::~TChartSeries() = default;

// Takes a plain int so that a kind byte from a stream can be passed unchecked; the caller must
// test for nullptr.
std::unique_ptr<TChartSeries> TChartSeries::Create(int Kind) {
  switch (Kind) {
    case stLine: return std::make_unique<TLineSeries>();
    case stArea: return std::make_unique<TAreaSeries>();
    case stPoint: return std::make_unique<TPointSeries>();
    case stVertBar: return std::make_unique<TBarSeries>();
    case stHorzBar: return std::make_unique<THorizBarSeries>();
    case stPie: return std::make_unique<TPieSeries>();
    case stShape: return std::make_unique<TChartShape>();
    case stFastLine: return std::make_unique<TFastLineSeries>();
    case stArrows: return std::make_unique<TArrowSeries>();
    case stGantt: return std::make_unique<TGanttSeries>();
    case stBubble: return std::make_unique<TBubbleSeries>();
    default: return nullptr;
  }
}

String TChartSeries::ClassName() const {
  // Indexed directly by the kind, so the names must stand in the order of the TSeriesType values.
  static const char16_t* const names[SeriesTypeCount] = {
      u"TLineSeries", u"TAreaSeries",     u"TPointSeries", u"TBarSeries",   u"THorizBarSeries", u"TPieSeries",
      u"TChartShape", u"TFastLineSeries", u"TArrowSeries", u"TGanttSeries", u"TBubbleSeries"};
  return names[FKind];
}

void TChartSeries::Changed() {
  // A detached series has no parent, so it can be filled without causing repaints.
  if (FParentChart) FParentChart->Invalidate();
}

void TChartSeries::SetSeriesColor(TColor Value) {
  FSettings.SeriesColor = Value;
  Changed();
}

void TChartSeries::SetTitle(const String& Value) {
  FSettings.Title = Value;
  Changed();
}

TChartValueList* TChartSeries::ValueList(int32_t Index) const {
  return Index < 0 || Index >= ValueListCount() ? nullptr : FLists[static_cast<size_t>(Index)].get();
}

int32_t TChartSeries::AddPoint(double X, double Y, const std::vector<double>& Further, const String& Label,
                               TColor Color) {
  FLists[0]->FValues.push_back(X);
  FLists[1]->FValues.push_back(Y);
  // Further[0] belongs to list 2. Values beyond the kind's lists are ignored.
  for (size_t i = 2; i < FLists.size(); ++i)
    FLists[i]->FValues.push_back(i - 2 < Further.size() ? Further[i - 2] : 0.0);
  FLabels.push_back(Label);
  FColors.push_back(Color);
  Changed();
  return Count() - 1;
}

int32_t TChartSeries::Add(double Value, const String& Label, TColor Color) {
  // Taken before the point is added, so it equals the new point's index: the fourth point gets 3.
  // A horizontal bar puts this position in Y and the value in X.
  const double index = Count();
  return MandatoryIsX() ? AddPoint(Value, index, {}, Label, Color) : AddPoint(index, Value, {}, Label, Color);
}

int32_t TChartSeries::AddXY(double X, double Y, const String& Label, TColor Color) {
  return AddPoint(X, Y, {}, Label, Color);
}

// The zero is stored like other values, so MinValue and MaxValue take it into account.
int32_t TChartSeries::AddNull(const String& Label) { return Add(0, Label, clNone); }

void TChartSeries::Clear() {
  for (auto& l : FLists) l->FValues.clear();
  FLabels.clear();
  FColors.clear();
  FMarkPositions.clear();
  Changed();
}

void TChartSeries::Delete(int32_t Index) {
  if (Index < 0 || Index >= Count()) return;
  // The same index goes from the lists, labels and colours together; otherwise later points would
  // pair with a neighbour's values.
  for (auto& l : FLists) l->FValues.erase(l->FValues.begin() + Index);
  FLabels.erase(FLabels.begin() + Index);
  FColors.erase(FColors.begin() + Index);
  Changed();
}

void TChartSeries::SetLabel(int32_t Index, const String& Value) {
  if (Index < 0 || Index >= Count()) return;
  FLabels[static_cast<size_t>(Index)] = Value;
  Changed();
}

TColor TChartSeries::ValueColor(int32_t Index) const {
  const TColor c = FColors[static_cast<size_t>(Index)];
  // Resolved at each call, so points without a colour of their own follow a later SetSeriesColor.
  return c == clTeeColor ? FSettings.SeriesColor : c;
}

// Sample values follow a fixed sequence so that a sample chart is the same
// on every run.
static double ChartSampleValue(int32_t i) { return 20.0 + static_cast<double>((i * 37 + 11) % 61); }

void TChartSeries::FillSampleValues(int32_t N) {
  Clear();
  // The samples begin 31, 68, 44 and stay within 20 to 80.
  for (int32_t i = 0; i < N; ++i) Add(ChartSampleValue(i));
}

void TPieSeries::Rotate(int32_t Angle) {
  // The remainder keeps the sign of Angle, hence the added turn: -90 becomes 270. The outer
  // remainder brings 360 back to 0.
  FRotation = ((Angle % 360) + 360) % 360;
  Changed();
}

void TPieSeries::FillSampleValues(int32_t N) {
  Clear();
  static const TColor colors[] = {clRed, clGreen, clYellow, clBlue, clWhite, clGray, clFuchsia, clTeal};
  for (int32_t i = 0; i < N; ++i) Add(ChartSampleValue(i), {}, colors[i % 8]);
}

TChartShape::TChartShape() : TChartSeries(stShape, {}) {}

void TChartShape::SetStyle(TChartShapeStyle Value) {
  FStyle = Value;
  Changed();
}

void TChartShape::SetBrushColor(TColor Value) {
  FBrushColor = Value;
  Changed();
}

void TChartShape::SetPenColor(TColor Value) {
  FPenColor = Value;
  Changed();
}

double TChartShape::Corner(int32_t Point, int32_t List) const {
  // A corner whose point does not exist yet reads as 0.
  return Point < Count() ? ValueList(List)->Value(Point) : 0.0;
}

// Missing points are first added at (0, 0), so setting X1 to 50 on an empty shape gives corners
// (0, 0) and (50, 0).
void TChartShape::SetCorner(int32_t Point, int32_t List, double Value) {
  while (Count() < 2) AddXY(0, 0);
  ValueList(List)->SetValue(Point, Value);
  Changed();
}

void TChartShape::FillSampleValues(int32_t) {
  Clear();
  AddXY(10, 10);
  AddXY(90, 90);
}

int32_t TArrowSeries::AddArrow(double X0, double Y0, double X1, double Y1, const String& Label, TColor Color) {
  return AddPoint(X0, Y0, {X1, Y1}, Label, Color);
}

void TArrowSeries::FillSampleValues(int32_t N) {
  Clear();
  // Each tip lies at the height of the next sample: the first arrow runs from (0, 31) to (0.8,
  // 68).
  for (int32_t i = 0; i < N; ++i) AddArrow(i, ChartSampleValue(i), i + 0.8, ChartSampleValue(i + 1));
}

int32_t TGanttSeries::AddGantt(double Start, double End, double Y, const String& Label) {
  return AddPoint(Start, Y, {End}, Label, clTeeColor);
}

void TGanttSeries::FillSampleValues(int32_t N) {
  Clear();
  // Each bar is 3 long and starts 2 after the one before, so neighbours overlap by 1: 0 to 3, then
  // 2 to 5.
  for (int32_t i = 0; i < N; ++i) AddGantt(i * 2, i * 2 + 3, i);
}

int32_t TBubbleSeries::AddBubble(double X, double Y, double Radius, const String& Label, TColor Color) {
  return AddPoint(X, Y, {Radius}, Label, Color);
}

void TBubbleSeries::FillSampleValues(int32_t N) {
  Clear();
  // The radii repeat 3, 4, 5, 6.
  for (int32_t i = 0; i < N; ++i) AddBubble(i, ChartSampleValue(i), 3 + i % 4);
}

}  // namespace kelbox
