// The chart object model: chart, series, value-list and title wrappers.
#include "content/chart/KelChart.h"

#include "content/chart/ChartFont.h"

namespace kelbox {

// Named rather than anonymous: a unity build may put this file beside
// others with helpers of the same names.
namespace kel_chart {
// The adapter protocol all four wrappers share.
template <class Adapter, class Wrapper>
void ReplaceAdapter(std::shared_ptr<Adapter>& Held, std::shared_ptr<Adapter> New, Wrapper* Self) {
  // The old adapter is detached while Held still keeps it alive; the assignment after it may drop
  // the last reference. New is a copy held by value, so passing the adapter already in place is
  // fine: it is detached and then attached again. A null New simply leaves the wrapper without an
  // adapter.
  if (Held) Held->Detach();
  Held = std::move(New);
  // The adapter gets a plain pointer to the wrapper, not a share in it, so it must not use that
  // pointer once Detach has been called.
  if (Held) Held->Attach(Self);
}
}  // namespace kel_chart

// A null series or a kind of 11 and above falls back to stLine, so the result is a valid
// enumerator for the wrapper to keep.
TSeriesType SeriesTypeOf(const TChartSeries* Series) {
  return Series && Series->GetSeriesKind() < SeriesTypeCount ? Series->GetSeriesKind() : stLine;
}

// ---- value lists

int32_t TKelChartValueList::Count() const { return FValueList ? FValueList->Count() : 0; }
// Without a bound list the figures read as 0.0, which a caller cannot tell from a stored zero;
// Count() being 0 is the sign to check.
double TKelChartValueList::First() const { return FValueList ? FValueList->First() : 0.0; }
double TKelChartValueList::Last() const { return FValueList ? FValueList->Last() : 0.0; }
double TKelChartValueList::GetMaxValue() const { return FValueList ? FValueList->MaxValue() : 0.0; }
double TKelChartValueList::GetMinValue() const { return FValueList ? FValueList->MinValue() : 0.0; }
double TKelChartValueList::GetTotalValue() const { return FValueList ? FValueList->Total() : 0.0; }
// An unbound list answers -1, because 0 would be a real index.
int32_t TKelChartValueList::Locate(double Value) const { return FValueList ? FValueList->Locate(Value) : -1; }

// FValueList is dereferenced with no null check of its own, so InRange has to be false for an
// unbound list as well as for a bad index. SetValue and Delete rely on the same rule.
double TKelChartValueList::Value(int32_t Index) const { return InRange(Index) ? FValueList->Value(Index) : 0.0; }

void TKelChartValueList::SetValue(int32_t Index, double Value) {
  if (InRange(Index)) FValueList->SetValue(Index, Value);
}

void TKelChartValueList::Delete(int32_t Index) {
  if (InRange(Index)) FValueList->Delete(Index);
}

void TKelChartValueList::SetValueListAdapter(std::shared_ptr<IValueListAdapter> Adapter) {
  kel_chart::ReplaceAdapter(FValueListAdapter, std::move(Adapter), this);
}

// ---- series

TKelSeries::TKelSeries(TChartSeries* Series, TSeriesType SeriesType) : FSeries(Series), FSeriesType(SeriesType) {}

// FSeries is a plain pointer to a series that the chart owns, so nothing is freed here. Dropping a
// wrapper leaves its series in the chart.
TKelSeries::~TKelSeries() = default;

// Must run once after construction and before the value lists are used; FSeries must not be null.
// The extra lists are chosen by the real class of the series, not by FSeriesType, so a wrong type
// tag cannot bind a list the series lacks. Lists that do not belong to the kind stay unbound.
void TKelSeries::Bind() {
  FXValueList.Bind(FSeries->GetXValues());
  FYValueList.Bind(FSeries->GetYValues());
  if (auto* pie = dynamic_cast<TPieSeries*>(FSeries)) FPieValues.Bind(pie->GetPieValues());
  if (auto* arrow = dynamic_cast<TArrowSeries*>(FSeries)) {
    FStartXValueList.Bind(arrow->GetXValues());
    FStartYValueList.Bind(arrow->GetYValues());
    FEndXValueList.Bind(arrow->GetEndXValues());
    FEndYValueList.Bind(arrow->GetEndYValues());
  }
  if (auto* gantt = dynamic_cast<TGanttSeries*>(FSeries)) {
    // A gantt bar's start is its X value, so only the end needs a list of its own.
    FStartValueList.Bind(gantt->GetXValues());
    FEndValueList.Bind(gantt->GetEndValues());
  }
  if (auto* bubble = dynamic_cast<TBubbleSeries*>(FSeries)) FRadiusValueList.Bind(bubble->GetRadiusValues());
}

int32_t TKelSeries::Add(double Value, const String& Label, TColor Color) { return FSeries->Add(Value, Label, Color); }
int32_t TKelSeries::AddXY(double X, double Y, const String& Label, TColor Color) {
  return FSeries->AddXY(X, Y, Label, Color);
}
int32_t TKelSeries::AddNull(const String& Label) { return FSeries->AddNull(Label); }

// The series must really be an arrow series; for another kind nothing is added and the result is
// -1, which callers should test before using it as an index. AddBubble and AddGantt follow the
// same pattern.
int32_t TKelSeries::AddArrow(double X0, double Y0, double X1, double Y1, const String& Label, TColor Color) {
  auto* s = dynamic_cast<TArrowSeries*>(FSeries);
  return s ? s->AddArrow(X0, Y0, X1, Y1, Label, Color) : -1;
}

int32_t TKelSeries::AddBubble(double X, double Y, double Radius, const String& Label, TColor Color) {
  auto* s = dynamic_cast<TBubbleSeries*>(FSeries);
  return s ? s->AddBubble(X, Y, Radius, Label, Color) : -1;
}

int32_t TKelSeries::AddGantt(double Start, double End, double Y, const String& Label) {
  auto* s = dynamic_cast<TGanttSeries*>(FSeries);
  return s ? s->AddGantt(Start, End, Y, Label) : -1;
}

void TKelSeries::Clear() { FSeries->Clear(); }
void TKelSeries::Delete(int32_t Index) { FSeries->Delete(Index); }
int32_t TKelSeries::Count() const { return FSeries->Count(); }
void TKelSeries::FillSampleValues(int32_t N) { FSeries->FillSampleValues(N); }

// Only a pie can turn; for other kinds the call is ignored without an error.
void TKelSeries::Rotate(int32_t Angle) {
  if (auto* pie = dynamic_cast<TPieSeries*>(FSeries)) pie->Rotate(Angle);
}

double TKelSeries::XScreenToValue(int32_t ScreenPos) const { return FSeries->XScreenToValue(ScreenPos); }
double TKelSeries::YScreenToValue(int32_t ScreenPos) const { return FSeries->YScreenToValue(ScreenPos); }

// The cast goes by number, so TMarkStyle must keep the numbering of the values stored in
// Marks.Style. Reordering one enumeration alone would change the style shown and saved.
TMarkStyle TKelSeries::GetMarkStyle() const { return static_cast<TMarkStyle>(FSeries->Settings().Marks.Style); }
void TKelSeries::SetMarkStyle(TMarkStyle Value) {
  // Settings() hands out the record itself, and a plain write to it notifies nobody, so Changed()
  // has to follow each edit.
  FSeries->Settings().Marks.Style = Value;
  FSeries->Changed();
}
bool TKelSeries::GetMarkVisible() const { return FSeries->Settings().Marks.Visible; }
void TKelSeries::SetMarkVisible(bool Value) {
  FSeries->Settings().Marks.Visible = Value;
  FSeries->Changed();
}
String TKelSeries::GetTitle() const { return FSeries->GetTitle(); }
void TKelSeries::SetTitle(const String& Value) { FSeries->SetTitle(Value); }

// The shape properties work through Shape(), which may be null. Then the getters give fixed values
// (white brush, black pen, 0.0 corners, rectangle) and the setters do nothing, so callers can use
// them on a series of another kind. Unlike the mark setters, these go through the shape's own
// setters and not into a settings record.
TColor TKelSeries::GetShapeColor() const { return Shape() ? Shape()->GetBrushColor() : clWhite; }
void TKelSeries::SetShapeColor(TColor Value) {
  if (Shape()) Shape()->SetBrushColor(Value);
}
TColor TKelSeries::GetShapeFrameColor() const { return Shape() ? Shape()->GetPenColor() : clBlack; }
void TKelSeries::SetShapeFrameColor(TColor Value) {
  if (Shape()) Shape()->SetPenColor(Value);
}
double TKelSeries::GetShapeX0() const { return Shape() ? Shape()->GetX0() : 0.0; }
double TKelSeries::GetShapeX1() const { return Shape() ? Shape()->GetX1() : 0.0; }
double TKelSeries::GetShapeY0() const { return Shape() ? Shape()->GetY0() : 0.0; }
double TKelSeries::GetShapeY1() const { return Shape() ? Shape()->GetY1() : 0.0; }
void TKelSeries::SetShapeX0(double Value) {
  if (Shape()) Shape()->SetX0(Value);
}
void TKelSeries::SetShapeX1(double Value) {
  if (Shape()) Shape()->SetX1(Value);
}
void TKelSeries::SetShapeY0(double Value) {
  if (Shape()) Shape()->SetY0(Value);
}
void TKelSeries::SetShapeY1(double Value) {
  if (Shape()) Shape()->SetY1(Value);
}
TShapeStyle TKelSeries::GetStyle() const {
  return Shape() ? static_cast<TShapeStyle>(Shape()->GetStyle()) : ssRectangle;
}
void TKelSeries::SetStyle(TShapeStyle Value) {
  // Style numbers pass straight between TShapeStyle and TChartShapeStyle in both directions, so
  // the two must list their shapes in the same order.
  if (Shape()) Shape()->SetStyle(static_cast<TChartShapeStyle>(Value));
}

void TKelSeries::SetSeriesAdapter(std::shared_ptr<ISeriesAdapter> Adapter) {
  kel_chart::ReplaceAdapter(FSeriesAdapter, std::move(Adapter), this);
}

// ---- titles

TKelChartTitle::TKelChartTitle() : FFont(std::make_unique<TFont>()) {
  // The callback captures this, so the wrapper must stay at one address for as long as the font
  // can call it. It lets an edit made directly on the font object reach the title record through
  // FontChange.
  FFont->SetOnChange([this](TObject*) { FontChange(); });
}

// The callback is removed first, so that the font cannot call into a wrapper that is being torn
// down. The bound chart is not touched here, which matters because TKelChart frees its chart
// before its title wrappers go.
TKelChartTitle::~TKelChartTitle() { FFont->SetOnChange(nullptr); }

// A null Title redirects to the wrapper's own FUnbound record, so the setters can write through
// FTitle without a check. The record is not copied and FFont is not refreshed here; TKelChart does
// that in InitChart.
void TKelChartTitle::Bind(TCustomChart* Chart, TChartTitle* Title) {
  FChart = Chart;
  FTitle = Title ? Title : &FUnbound;
}

void TKelChartTitle::Changed() {
  // Without a chart the setters still store their value, only there is nothing to notify.
  if (FChart) FChart->SettingsChanged();
}

void TKelChartTitle::FontChange() {
  // The whole font is converted again on any change, so the record never holds a mix of old and
  // new font attributes.
  FTitle->Font = FontToChartFont(*FFont);
  Changed();
}

// This setter and the ones below write straight into the bound record and then call Changed(), so
// the chart sees the new value with no separate apply step.
void TKelChartTitle::SetAdjustFrame(bool Value) {
  FTitle->AdjustFrame = Value;
  Changed();
}
void TKelChartTitle::SetAlignment(TAlignment Value) {
  FTitle->Alignment = Value;
  Changed();
}
void TKelChartTitle::SetBrushColor(TColor Value) {
  FTitle->BrushColor = Value;
  Changed();
}
void TKelChartTitle::SetBrushStyle(TBrushStyle Value) {
  FTitle->BrushStyle = Value;
  Changed();
}
void TKelChartTitle::SetVisible(bool Value) {
  FTitle->Visible = Value;
  Changed();
}
void TKelChartTitle::SetText(const String& Value) {
  FTitle->Text = Value;
  Changed();
}

void TKelChartTitle::SetChartTitleAdapter(std::shared_ptr<IChartTitleAdapter> Adapter) {
  kel_chart::ReplaceAdapter(FChartTitleAdapter, std::move(Adapter), this);
}

// ---- chart

TKelChart::TKelChart()
    : FChart(std::make_unique<TNewChart>(nullptr)),
      FFoot(std::make_unique<TKelChartTitle>()),
      FTitle(std::make_unique<TKelChartTitle>()) {
  FChart->SetBounds(0, 0, 185, 105);
  // These writes replace defaults of the settings record: the wall pen starts visible and the
  // outer bevel raised.
  ChartSettings().BackWall.Pen.Visible = false;
  FChart->SetColor(clWhite);
  ChartSettings().BevelOuter = bvNone;
  FChart->SetKelChart(this);
  // The colours are taken from the chart's records directly, since the title wrappers are not
  // bound to them yet.
  FFoot->SetDefColor(ChartSettings().Foot.BrushColor);
  FTitle->SetDefColor(ChartSettings().Title.BrushColor);
  // Binding must come before InitChart, which reads and writes through the bound records. The
  // wrappers keep plain pointers into the chart's settings, so those pointers are good only while
  // FChart lives.
  FFoot->Bind(FChart.get(), &ChartSettings().Foot);
  FTitle->Bind(FChart.get(), &ChartSettings().Title);
  InitChart();
}

TKelChart::~TKelChart() {
  // The series wrappers hold plain pointers to series owned by the chart, so they go first. FFoot
  // and FTitle are members and are destroyed only after this body, when the chart is already gone.
  FSeriesList.clear();
  FChart.reset();
}

void TKelChart::InitChart() {
  for (TKelChartTitle* t : {FFoot.get(), FTitle.get()}) {
    // A copy is needed as a steady source, because the setters below write into the very record
    // that GetTitle returns. The values end up unchanged; the gain is that the wrapper's own font
    // object now matches the font in the record.
    const TChartTitle copy = *t->GetTitle();
    t->SetAdjustFrame(copy.AdjustFrame);
    t->SetAlignment(static_cast<TAlignment>(copy.Alignment));
    t->SetBrushColor(copy.BrushColor);
    t->SetBrushStyle(static_cast<TBrushStyle>(copy.BrushStyle));
    TFont font;
    ChartFontToFont(copy.Font, font);
    t->SetFont(font);
    t->SetText(copy.Text);
    t->SetVisible(copy.Visible);
  }
}

TKelSeries* TKelChart::AddSeries(TSeriesType SeriesType) {
  std::unique_ptr<TChartSeries> made = TChartSeries::Create(SeriesType);
  // Leaving here keeps both the chart and the wrapper list untouched when the kind cannot be
  // created.
  if (!made) return nullptr;
  // Each new series takes the next colour, so that series tell apart.
  static constexpr TColor colors[] = {clRed, clGreen, clYellow, clBlue, clFuchsia, clTeal, clNavy, clMaroon};
  // The count is taken before the series joins the chart: the first gets index 0, red, the eighth
  // index 7, maroon, and the ninth 8 % 8 = 0, red again. After a deletion the count drops, so a
  // colour still in use can come up again.
  made->SetSeriesColor(colors[FChart->SeriesCount() % 8]);
  // Ownership moves to the chart here; s is only a borrowed pointer from now on, and the wrapper
  // is built around it.
  TChartSeries* s = FChart->AddSeries(std::move(made));
  FSeriesList.push_back(std::make_unique<TKelSeries>(s, SeriesType));
  FSeriesList.back()->Bind();
  return FSeriesList.back().get();
}

// Returns a borrowed pointer, or null for an index outside the list. It stays valid until the
// wrapper is deleted or the list is rebuilt by a load.
TKelSeries* TKelChart::Series(int32_t Index) const {
  return Index < 0 || Index >= SeriesCount() ? nullptr : FSeriesList[static_cast<size_t>(Index)].get();
}

void TKelChart::DeleteSeries(int32_t Index) {
  if (Index < 0 || Index >= SeriesCount()) return;
  // The series is found through its wrapper and freed by pointer, so this has to happen before the
  // wrapper is erased. Afterwards the wrapper points to a dead series, and erasing it at once
  // closes that gap.
  FChart->FreeSeries(FSeriesList[static_cast<size_t>(Index)]->GetSeries());
  FSeriesList.erase(FSeriesList.begin() + Index);
}

void TKelChart::DeleteItems() { FSeriesList.clear(); }

void TKelChart::SaveToStream(TStream* Stream) { SaveTeeChartToStream(FChart.get(), Stream); }

void TKelChart::LoadFromStream(TStream* Stream) {
  // The reader touches the chart only once the whole stream has read well,
  // so the wrappers are dropped only then.
  LoadTeeChartFromStream(FChart.get(), Stream);
  // On success each TKelSeries pointer handed out earlier becomes invalid, and callers must fetch
  // them again with Series(). If the load raises, this line is not reached and the old wrappers
  // still match the unchanged chart.
  WrapChartSeries();
}

// Builds one wrapper per chart series in chart order, so an index means the same series in both
// lists.
void TKelChart::WrapChartSeries() {
  FSeriesList.clear();
  for (int32_t i = 0; i < FChart->SeriesCount(); ++i) {
    TChartSeries* s = FChart->Series(i);
    FSeriesList.push_back(std::make_unique<TKelSeries>(s, SeriesTypeOf(s)));
    FSeriesList.back()->Bind();
  }
}

namespace kel_chart {
// Copies by value through the setters, so To keeps its own font object and its binding, and the
// changes land in the record To is bound to.
void CopyTitle(TKelChartTitle* From, TKelChartTitle* To) {
  To->SetAdjustFrame(From->GetAdjustFrame());
  To->SetAlignment(From->GetAlignment());
  To->SetBrushColor(From->GetBrushColor());
  To->SetBrushStyle(From->GetBrushStyle());
  To->SetFont(*From->GetFont());
  To->SetText(From->GetText());
  To->SetVisible(From->GetVisible());
}
}  // namespace kel_chart

void TKelChart::SetTitle(TKelChartTitle* Title) {
  // The caller keeps its Title object; only its values are taken. Null and the chart's own title
  // are ignored, the latter because copying it onto itself would only cause needless
  // notifications.
  if (Title && Title != FTitle.get()) kel_chart::CopyTitle(Title, FTitle.get());
}

void TKelChart::SetFoot(TKelChartTitle* Title) {
  if (Title && Title != FFoot.get()) kel_chart::CopyTitle(Title, FFoot.get());
}

void TKelChart::SetChartAdapter(std::shared_ptr<IChartAdapter> Adapter) {
  kel_chart::ReplaceAdapter(FChartAdapter, std::move(Adapter), this);
}

// Field may be a path into a nested record, such as Gradient.Visible. Each generated setter stores
// the value and then calls SettingsChanged, since writing to the record alone would not tell the
// chart. Settings that need an enumeration cast are written out by hand below.
#define KEL_SETTING(Type, Name, Field)                                \
  Type TKelChart::Get##Name() const { return ChartSettings().Field; } \
  void TKelChart::Set##Name(Type Value) {                             \
    ChartSettings().Field = Value;                                    \
    FChart->SettingsChanged();                                        \
  }

// Horizontal grid lines belong to the left axis and vertical ones to the bottom axis, so
// HorzGridLineWidth edits LeftAxis.Grid.Width. The grids of the right, top and depth axes are not
// reached from here.
KEL_SETTING(bool, AxisVisible, AxisVisible)
KEL_SETTING(int32_t, Chart3DPercent, Chart3DPercent)
KEL_SETTING(TColor, GradientStartColor, Gradient.StartColor)
KEL_SETTING(TColor, GradientEndColor, Gradient.EndColor)
KEL_SETTING(bool, GradientVisible, Gradient.Visible)
KEL_SETTING(bool, HorzGridLine, LeftAxis.Grid.Visible)
KEL_SETTING(TColor, HorzGridLineColor, LeftAxis.Grid.Color)
KEL_SETTING(Integer, HorzGridLineWidth, LeftAxis.Grid.Width)
KEL_SETTING(bool, VertGridLine, BottomAxis.Grid.Visible)
KEL_SETTING(TColor, VertGridLineColor, BottomAxis.Grid.Color)
KEL_SETTING(Integer, VertGridLineWidth, BottomAxis.Grid.Width)
KEL_SETTING(bool, LegendVisible, Legend.Visible)
KEL_SETTING(bool, View3D, View3D)
#undef KEL_SETTING

TKelGradientDirection TKelChart::GetGradientDirection() const {
  // Converted by number, as are the pen styles below: a stored 7 is gdRadial, so
  // TKelGradientDirection has to number its directions as TGradientDirection does.
  return static_cast<TKelGradientDirection>(ChartSettings().Gradient.Direction);
}
void TKelChart::SetGradientDirection(TKelGradientDirection Value) {
  ChartSettings().Gradient.Direction = Value;
  FChart->SettingsChanged();
}
TPenStyle TKelChart::GetHorzGridLineStyle() const {
  return static_cast<TPenStyle>(ChartSettings().LeftAxis.Grid.Style);
}
void TKelChart::SetHorzGridLineStyle(TPenStyle Value) {
  ChartSettings().LeftAxis.Grid.Style = Value;
  FChart->SettingsChanged();
}
TPenStyle TKelChart::GetVertGridLineStyle() const {
  return static_cast<TPenStyle>(ChartSettings().BottomAxis.Grid.Style);
}
void TKelChart::SetVertGridLineStyle(TPenStyle Value) {
  ChartSettings().BottomAxis.Grid.Style = Value;
  FChart->SettingsChanged();
}

// From here on the properties belong to the chart control itself and not to its settings record,
// so they go through the control's own accessors and no SettingsChanged call is made here. The
// border is the control's drawn frame, separate from the BorderStyle and bevel settings.
bool TKelChart::GetBorderVisible() const { return FChart->GetDrawFrame(); }
void TKelChart::SetBorderVisible(bool Value) { FChart->SetDrawFrame(Value); }
// This is the control's colour, not the BackColor field of the settings.
TColor TKelChart::GetColor() const { return FChart->GetColor(); }
void TKelChart::SetColor(TColor Value) { FChart->SetColor(Value); }
bool TKelChart::GetEnable() const { return FChart->GetEnabled(); }
void TKelChart::SetEnable(bool Value) { FChart->SetEnabled(Value); }
Integer TKelChart::GetLeft() const { return FChart->GetLeft(); }
void TKelChart::SetLeft(Integer Value) { FChart->SetLeft(Value); }
Integer TKelChart::GetTop() const { return FChart->GetTop(); }
void TKelChart::SetTop(Integer Value) { FChart->SetTop(Value); }
Integer TKelChart::GetWidth() const { return FChart->GetWidth(); }
void TKelChart::SetWidth(Integer Value) { FChart->SetWidth(Value); }
Integer TKelChart::GetHeight() const { return FChart->GetHeight(); }
void TKelChart::SetHeight(Integer Value) { FChart->SetHeight(Value); }
bool TKelChart::GetVisible() const { return FChart->GetVisible(); }
void TKelChart::SetVisible(bool Value) { FChart->SetVisible(Value); }

}  // namespace kelbox
