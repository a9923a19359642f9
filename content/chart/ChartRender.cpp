// The chart renderer: lays the chart out in a rectangle (titles, legend,
// axes and the plot) and draws every series through the table of kinds.
// It draws only through the canvas, so the picture is the same on screen,
// in a metafile, on a printed page and in an exported picture.
#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "content/chart/Chart.h"
#include "content/chart/ChartFont.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {
// Named rather than anonymous: a unity build may put this file beside
// others with helpers of the same names.
namespace chart_render {

// Colours of pie slices that have none of their own.
constexpr TColor PiePalette[] = {clRed,  clGreen,  clYellow, clBlue,  clWhite,  clGray,   clFuchsia, clTeal,
                                 clNavy, clMaroon, clLime,   clOlive, clPurple, clSilver, clAqua,    clBlack};

// The span of the values seen so far on one axis. It starts inside out, with Min above Max, so
// Empty holds until the first usable value arrives and that value then becomes both ends.
struct TExtent {
  double Min = HUGE_VAL, Max = -HUGE_VAL;
  // Values beyond 1e100 are taken as 1e100, so that ranges and steps stay
  // finite.
  void Add(double v) {
    // An infinite value becomes 1e100 here and still counts; a NaN passes by and is dropped on the
    // next line.
    if (!std::isnan(v)) v = std::clamp(v, -1e100, 1e100);
    if (!std::isfinite(v)) return;
    Min = std::min(Min, v);
    Max = std::max(Max, v);
  }
  bool Empty() const { return Min > Max; }
};

// Scales each channel by the same share, so the hue stays: 255 darkened by 20 gives 255 * 80 / 100
// = 204. ColorToRGB comes first because a system colour holds no channels of its own. Percent must
// lie within 0 to 100 for the result to fit a byte.
TColor Darker(TColor c, int percent) {
  const COLORREF rgb = ColorToRGB(c);
  auto f = [percent](uint8_t v) { return static_cast<uint8_t>(v * (100 - percent) / 100); };
  return static_cast<TColor>(RGB(f(GetRValue(rgb)), f(GetGValue(rgb)), f(GetBValue(rgb))));
}

// Turns a stored pen into the canvas's current one. Numbers outside the enumerations are not cast:
// an unknown mode becomes pmCopy, and an unknown style, like an invisible pen, becomes psClear.
// Callers can therefore draw without testing Visible themselves.
void SetPen(TCanvas* C, const TTeePen& P) {
  TPen* pen = C->GetPen();
  pen->SetColor(P.Color);
  pen->SetMode(P.Mode <= pmNotXor ? static_cast<TPenMode>(P.Mode) : pmCopy);
  pen->SetStyle(P.Visible && P.Style <= psInsideFrame ? static_cast<TPenStyle>(P.Style) : psClear);
  pen->SetWidth(std::clamp(P.Width, 0, 20));
}

void SetPlainPen(TCanvas* C, TColor Color, int Width = 1) { SetPen(C, TTeePen{Color, pmCopy, psSolid, true, Width}); }

void SetSolidBrush(TCanvas* C, TColor Color) {
  C->GetBrush()->SetColor(Color);
  C->GetBrush()->SetStyle(bsSolid);
}

// Measuring goes by the canvas's current font, so this must run before TextWidth, TextHeight or
// TextExtent as well as before TextOut. A size of 0 or less is drawn as 1.
void UseFont(TCanvas* C, const TChartFont& F) {
  TFont font;
  ChartFontToFont(F, font);
  font.SetSize(std::clamp(F.Size, 1, 200));
  C->SetFont(font);
}

// The text of an axis value.
String ValueText(double v, const String& Format) {
  // Ticks computed by multiplication can miss zero by a hair: -0.3 + 3 * 0.1 gives about 5.6e-17,
  // which is to read as plain 0.
  if (std::fabs(v) < 1e-12) v = 0;
  return FormatFloat(Format.empty() ? String(u"0.###") : Format, v);
}

// A step of 1, 2 or 5 times a power of ten that cuts Range into about Want
// parts.
double NiceStep(double Range, int Want) {
  // Written as a negated test so that a NaN range also ends here.
  if (!(Range > 0) || Want < 1) return 1;
  const double raw = Range / Want;
  // The power of ten at or below the raw step. For a range of 730 in 6 parts, raw is 121.7 and mag
  // 100; 1 * 100 is too small, so the step is 200.
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * mag) return m * mag;
  // A fallback for when rounding in log10 leaves raw just above 10 * mag.
  return 10 * mag;
}

// What an axis spans and where its ticks fall. Px and Py divide by Max - Min, so the two must
// differ.
struct TAxisRange {
  double Min = 0, Max = 1, Step = 1;
  double First = 0;  // the first tick: a whole category, or Min
};

// Turns the extent of the data into an axis. Values 3 to 47 on 300 pixels with 30 per label ask
// for 10 parts; NiceStep(44, 10) gives 5, and rounding outward gives an axis from 0 to 50.
TAxisRange MakeRange(TExtent e, const TChartAxis& Axis, int Pixels, int LabelPixels, bool Categories) {
  TAxisRange r;
  // With no data the axis runs from 0 to 1. This comes before the fixed ends are applied, so that
  // they still take effect on an empty chart.
  if (e.Empty()) e = TExtent{0, 1};
  // Automatic overrides the two separate flags; they matter only when it is off.
  if (!Axis.Automatic) {
    if (!Axis.AutomaticMinimum) e.Min = Axis.Minimum;
    if (!Axis.AutomaticMaximum) e.Max = Axis.Maximum;
  }
  // A single point at 5 would give a span of zero; it is opened to 4..6.
  if (e.Max <= e.Min) {
    e.Min -= 1;
    e.Max += 1;
  }
  // At least 8 pixels are reckoned per label, which also keeps a zero label size from dividing by
  // zero.
  const int want = std::max(1, Pixels / std::max(LabelPixels, 8));
  // A usable stored increment wins over the computed step.
  r.Step = Axis.Increment > 0 && std::isfinite(Axis.Increment) ? Axis.Increment : NiceStep(e.Max - e.Min, want);
  if (Categories) {
    // Categories are whole numbers, so a step of 0.5 becomes 1 and one of 2.5 becomes 3. The ends
    // are left unrounded, as the bar extents have put their margins there.
    r.Step = std::max(1.0, std::ceil(r.Step));
    r.Min = e.Min;
    r.Max = e.Max;
  } else {
    // An automatic end moves outward to a multiple of the step, while an end set by hand stays
    // exactly where it was put.
    r.Min = Axis.AutomaticMinimum || Axis.Automatic ? std::floor(e.Min / r.Step) * r.Step : e.Min;
    r.Max = Axis.AutomaticMaximum || Axis.Automatic ? std::ceil(e.Max / r.Step) * r.Step : e.Max;
  }
  // Never more ticks than a thousand, whatever a stored increment says.
  if ((r.Max - r.Min) / r.Step > 1000) r.Step = (r.Max - r.Min) / 1000;
  // A category axis from -0.5 to 3.5 has its first tick at 0, not at the margin. The small
  // allowance keeps a Min a hair above a whole number from skipping that category.
  r.First = Categories ? std::ceil(r.Min - 1e-9) : r.Min;
  return r;
}

// The tick values of a range: at most a thousand, counted rather than
// summed, so that a step too small to change a large value still ends.
std::vector<double> Ticks(const TAxisRange& R) {
  std::vector<double> out;
  // A NaN step fails this test too.
  if (!(R.Step > 0) || !std::isfinite(R.First)) return out;
  for (int i = 0; i <= 1000; ++i) {
    const double v = R.First + i * R.Step;
    // The millionth of a step lets in a last tick that rounding pushed past the end: 3 * 0.1 comes
    // out slightly above 0.3 and still counts.
    if (v > R.Max + R.Step * 1e-6) break;
    out.push_back(v);
  }
  return out;
}

// A screen coordinate kept well inside what a device context can take.
int ToPixel(double v) { return static_cast<int>(std::lround(std::clamp(v, -100000.0, 100000.0))); }

// Everything a series painter needs: the canvas and the axis mapping.
struct TPlot {
  TCanvas* C;
  TRect Plot;
  TAxisRange X, Y;
  bool XInverted = false, YInverted = false;
  // Pixels by which the back of the chart is shifted, both to the right and upward.
  int Depth = 0;
  // Place of this series among the visible ones of its kind, and how many there are. Draw sets
  // both before each painter runs; the two bar painters share out their slots by them.
  int SameKindIndex = 0, SameKindCount = 1;
  // Maps a value to a screen column in proportion. With Plot.Left 50, width 200 and an axis of 0
  // to 10, the value 2.5 lands on 100, or on 200 when inverted. A value outside the axis lands
  // outside the plot; nothing here clips it.
  int Px(double v) const {
    double t = (v - X.Min) / (X.Max - X.Min);
    if (XInverted) t = 1 - t;
    return Plot.Left + ToPixel(t * Plot.Width());
  }
  // Counts up from the bottom edge, because screen rows grow downward while values grow upward.
  int Py(double v) const {
    double t = (v - Y.Min) / (Y.Max - Y.Min);
    if (YInverted) t = 1 - t;
    return Plot.Bottom - ToPixel(t * Plot.Height());
  }
  // Pixels per axis unit. On a category axis that is the width of one category's slot, as
  // categories lie 1 apart.
  double XUnit() const { return Plot.Width() / (X.Max - X.Min); }
  double YUnit() const { return Plot.Height() / (Y.Max - Y.Min); }
};

// A box with a 3-D top and side when the chart has depth.
void Box3D(TPlot& P, TRect R, TColor Color) {
  TCanvas* C = P.C;
  // A bar for a negative value arrives with its ends exchanged. The faces below need ordered
  // corners, so that the top and side come out on the right edges.
  if (R.Right < R.Left) std::swap(R.Left, R.Right);
  if (R.Bottom < R.Top) std::swap(R.Top, R.Bottom);
  // The top and side are painted before the front, which then covers the edges they share with it.
  if (P.Depth > 0) {
    const int d = P.Depth;
    SetPlainPen(C, clBlack);
    SetSolidBrush(C, Darker(Color, 20));
    const TPoint top[] = {{R.Left, R.Top}, {R.Left + d, R.Top - d}, {R.Right + d, R.Top - d}, {R.Right, R.Top}};
    C->Polygon(top, 4);
    SetSolidBrush(C, Darker(Color, 40));
    const TPoint side[] = {
        {R.Right, R.Top}, {R.Right + d, R.Top - d}, {R.Right + d, R.Bottom - d}, {R.Right, R.Bottom}};
    C->Polygon(side, 4);
  }
  SetPlainPen(C, clBlack);
  SetSolidBrush(C, Color);
  // Rectangle leaves out its right and bottom edges, so the added 1 makes both corners of R part
  // of the box.
  C->Rectangle(R.Left, R.Top, R.Right + 1, R.Bottom + 1);
}

// A square of 7 by 7 pixels centred on the point: Rectangle stops short of x + 4, so it covers x -
// 3 to x + 3.
void PointMark(TCanvas* C, int x, int y, TColor Color) {
  SetPlainPen(C, clBlack);
  SetSolidBrush(C, Color);
  C->Rectangle(x - 3, y - 3, x + 4, y + 4);
}

// ---- the series kinds

using TExtentFn = void (*)(const TChartSeries&, TExtent& X, TExtent& Y);
using TPaintFn = void (*)(TPlot&, const TChartSeries&);

// Lists 0 and 1 hold X and Y; the kinds with more data per point use lists 2 and 3. Nothing is
// checked here, so a caller may ask only for lists that its kind of series has.
double V(const TChartSeries& S, int List, int i) { return S.ValueList(List)->Value(i); }

// Null points are left out, so whatever is stored in them does not stretch the axes. X and Y are
// shared by the whole chart: each series adds to what the earlier ones left.
void XYExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) {
      X.Add(V(S, 0, i));
      Y.Add(V(S, 1, i));
    }
}

void BarExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  XYExtent(S, X, Y);
  if (!X.Empty()) {
    X.Add(X.Min - 0.5);
    X.Add(X.Max + 0.5);
  }
  // Bars grow from zero, so zero belongs to the value axis: bars of 40 and 50 span 0 to 50, not 40
  // to 50.
  Y.Add(0);
}

void HorizBarExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  XYExtent(S, X, Y);
  if (!Y.Empty()) {
    Y.Add(Y.Min - 0.5);
    Y.Add(Y.Max + 0.5);
  }
  // The same rule turned sideways: here X carries the values.
  X.Add(0);
}

void ArrowExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  XYExtent(S, X, Y);
  // Lists 2 and 3 hold the arrow's head. They count as well, or a head beyond all the tails would
  // fall outside the plot.
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) {
      X.Add(V(S, 2, i));
      Y.Add(V(S, 3, i));
    }
}

void GanttExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  XYExtent(S, X, Y);
  // List 2 holds the bar's other end along X. Zero is not added as it is for bars, so the axis may
  // begin near the first start value.
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) X.Add(V(S, 2, i));
  if (!Y.Empty()) {
    Y.Add(Y.Min - 0.5);
    Y.Add(Y.Max + 0.5);
  }
}

void BubbleExtent(const TChartSeries& S, TExtent& X, TExtent& Y) {
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) {
      // The size is a radius in units of the Y axis, as PaintBubbles draws it, so a bubble at 10
      // of size 3 needs 7 to 13. The sign of the size does not matter.
      const double r = std::fabs(V(S, 2, i));
      X.Add(V(S, 0, i));
      Y.Add(V(S, 1, i) - r);
      Y.Add(V(S, 1, i) + r);
    }
}

// Fills the pie's row, so that the table holds no null pointer. Draw leaves through DrawPie before
// a visible pie gets this far.
void NoExtent(const TChartSeries&, TExtent&, TExtent&) {}

// A null point breaks the line instead of being bridged: A, B, null, C, D gives two separate
// strokes. A point alone between two nulls makes no stroke, as a polyline needs two ends.
void PaintLine(TPlot& P, const TChartSeries& S, int Width, bool Pointers) {
  std::vector<TPoint> pts;
  auto flush = [&] {
    if (pts.size() > 1) {
      SetPlainPen(P.C, S.GetSeriesColor(), Width);
      P.C->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    pts.clear();
  };
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) {
      flush();
      continue;
    }
    pts.push_back(TPoint{P.Px(V(S, 0, i)), P.Py(V(S, 1, i))});
  }
  // The last run has no null after it to end it.
  flush();
  if (Pointers)
    for (int i = 0; i < S.Count(); ++i)
      if (!S.IsNull(i)) PointMark(P.C, P.Px(V(S, 0, i)), P.Py(V(S, 1, i)), S.ValueColor(i));
}

void PaintLineSeries(TPlot& P, const TChartSeries& S) { PaintLine(P, S, 2, false); }
void PaintFastLine(TPlot& P, const TChartSeries& S) { PaintLine(P, S, 1, false); }

void PaintPoints(TPlot& P, const TChartSeries& S) {
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) PointMark(P.C, P.Px(V(S, 0, i)), P.Py(V(S, 1, i)), S.ValueColor(i));
}

void PaintArea(TPlot& P, const TChartSeries& S) {
  std::vector<TPoint> pts;
  // The area stands on zero, or on the nearest end of the axis when zero is out of range: on an
  // axis of 10 to 50 it stands on 10.
  const int base = P.Py(std::clamp(0.0, P.Y.Min, P.Y.Max));
  // Null points are skipped and their neighbours joined, unlike in PaintLine.
  for (int i = 0; i < S.Count(); ++i)
    if (!S.IsNull(i)) pts.push_back(TPoint{P.Px(V(S, 0, i)), P.Py(V(S, 1, i))});
  if (pts.size() < 2) return;
  if (P.Depth > 0) {
    std::vector<TPoint> back = pts;
    for (auto& p : back) p = TPoint{p.X + P.Depth, p.Y - P.Depth};
    SetPlainPen(P.C, clBlack);
    SetSolidBrush(P.C, Darker(S.GetSeriesColor(), 30));
    // One four-sided strip per pair of neighbouring points joins the front edge to the shifted
    // back one. The strips come first, so that the front face covers them.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const TPoint face[] = {pts[i], back[i], back[i + 1], pts[i + 1]};
      P.C->Polygon(face, 4);
    }
  }
  // The two baseline corners go in only now: the strips above must run over data points alone.
  // Adding them turns the open line into a closed outline.
  pts.insert(pts.begin(), TPoint{pts.front().X, base});
  pts.push_back(TPoint{pts.back().X, base});
  SetPlainPen(P.C, clBlack);
  SetSolidBrush(P.C, S.GetSeriesColor());
  P.C->Polygon(pts.data(), static_cast<int>(pts.size()));
}

// Bars take 70 percent of a slot, split among the bar series. With 100 pixels per unit and two
// series, a category centred on 100 has its first bar at 65 to 99 and its second at 100 to 134.
void PaintBars(TPlot& P, const TChartSeries& S) {
  const double slot = P.XUnit();
  const double width = slot * 0.7 / P.SameKindCount;
  const int base = P.Py(std::clamp(0.0, P.Y.Min, P.Y.Max));
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const double left = P.Px(V(S, 0, i)) - slot * 0.35 + width * P.SameKindIndex;
    // Taking 1 off the right end keeps neighbours apart, since Box3D paints both ends.
    const int l = ToPixel(left), r = ToPixel(left + width) - 1;
    // A bar narrower than a pixel would end before it starts; it is kept one pixel wide.
    Box3D(P, TRect{l, P.Py(V(S, 1, i)), std::max(l, r), base}, S.ValueColor(i));
  }
}

// PaintBars turned on its side: list 1 holds the category and list 0 the value. The first series
// of a category lies uppermost.
void PaintHorizBars(TPlot& P, const TChartSeries& S) {
  const double slot = P.YUnit();
  const double height = slot * 0.7 / P.SameKindCount;
  const int base = P.Px(std::clamp(0.0, P.X.Min, P.X.Max));
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const double top = P.Py(V(S, 1, i)) - slot * 0.35 + height * P.SameKindIndex;
    const int t = ToPixel(top), b = ToPixel(top + height) - 1;
    Box3D(P, TRect{base, t, P.Px(V(S, 0, i)), std::max(t, b)}, S.ValueColor(i));
  }
}

void PaintShape(TPlot& P, const TChartSeries& S) {
  const auto* shape = dynamic_cast<const TChartShape*>(&S);
  // Reading the corners needs the shape's own type, so a series that is not a TChartShape is
  // passed over.
  if (!shape || S.Count() < 2) return;
  TCanvas* C = P.C;
  int l = P.Px(shape->GetX0()), r = P.Px(shape->GetX1()), t = P.Py(shape->GetY1()), b = P.Py(shape->GetY0());
  // Either corner may come first, and an inverted axis turns them round again. From here on l, t
  // is the top left, which the figures below rely on.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const int cx = (l + r) / 2, cy = (t + b) / 2;
  SetPlainPen(C, shape->GetPenColor());
  SetSolidBrush(C, shape->GetBrushColor());
  switch (shape->GetStyle()) {
    case chasCircle: C->Ellipse(l, t, r + 1, b + 1); break;
    case chasVertLine:
      C->MoveTo(cx, t);
      // LineTo leaves out its end pixel, hence the added 1 that takes the line through b.
      C->LineTo(cx, b + 1);
      break;
    case chasHorizLine:
      C->MoveTo(l, cy);
      C->LineTo(r + 1, cy);
      break;
    case chasTriangle: {
      const TPoint p[] = {{cx, t}, {r, b}, {l, b}};
      C->Polygon(p, 3);
      break;
    }
    case chasInvertTriangle: {
      const TPoint p[] = {{l, t}, {r, t}, {cx, b}};
      C->Polygon(p, 3);
      break;
    }
    case chasLine:
      C->MoveTo(l, b);
      C->LineTo(r, t);
      break;
    case chasDiamond: {
      const TPoint p[] = {{cx, t}, {r, cy}, {cx, b}, {l, cy}};
      C->Polygon(p, 4);
      break;
    }
    // Rectangles, and any style number without a case above.
    default: C->Rectangle(l, t, r + 1, b + 1); break;
  }
}

void PaintArrows(TPlot& P, const TChartSeries& S) {
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const int x0 = P.Px(V(S, 0, i)), y0 = P.Py(V(S, 1, i)), x1 = P.Px(V(S, 2, i)), y1 = P.Py(V(S, 3, i));
    const TColor c = S.ValueColor(i);
    SetPlainPen(P.C, c, 2);
    P.C->MoveTo(x0, y0);
    P.C->LineTo(x1, y1);
    // The angle is taken in pixels rather than axis units, so the head lines up with the shaft as
    // it appears. An arrow of no length gets angle 0 and points right.
    const double a = std::atan2(y1 - y0, x1 - x0);
    auto at = [&](double da) {
      // The two back corners lie 8 pixels behind the tip, turned 0.45 radians to either side. For
      // an arrow pointing right they are 7 pixels back and 3 above or below.
      return TPoint{x1 - static_cast<int>(std::lround(8 * std::cos(a + da))),
                    y1 - static_cast<int>(std::lround(8 * std::sin(a + da)))};
    };
    const TPoint head[] = {{x1, y1}, at(0.45), at(-0.45)};
    SetPlainPen(P.C, c);
    SetSolidBrush(P.C, c);
    P.C->Polygon(head, 3);
  }
}

void PaintGantt(TPlot& P, const TChartSeries& S) {
  // Half the bar's height, so a bar fills 60 percent of its row: 40 pixels per row give 12 above
  // and 12 below the middle. At least 1 keeps crowded rows visible.
  const int half = std::clamp(ToPixel(P.YUnit() * 0.3), 1, 10000);
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const int y = P.Py(V(S, 1, i));
    Box3D(P, TRect{P.Px(V(S, 0, i)), y - half, P.Px(V(S, 2, i)), y + half}, S.ValueColor(i));
  }
}

void PaintBubbles(TPlot& P, const TChartSeries& S) {
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const int x = P.Px(V(S, 0, i)), y = P.Py(V(S, 1, i));
    // One radius, scaled by the Y axis, serves both directions, so the figure is a circle even
    // when the axes differ in scale. The cap keeps the corner sums small.
    const int r = std::min(ToPixel(std::fabs(V(S, 2, i)) * P.YUnit()), 10000);
    SetPlainPen(P.C, clBlack);
    SetSolidBrush(P.C, S.ValueColor(i));
    P.C->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
  }
}

void PaintNothing(TPlot&, const TChartSeries&) {}

// What Draw needs to know of a kind. The two flags say which axis it counts in whole categories;
// one visible series with a flag set makes that axis a category axis for the entire chart.
struct TKindInfo {
  TExtentFn Extent;
  TPaintFn Paint;
  bool HorizCategories, VertCategories;
};

// Indexed by TSeriesType. A pie has no axes: it is drawn on its own.
constexpr TKindInfo Kinds[SeriesTypeCount] = {
    {XYExtent, PaintLineSeries, false, false},     {XYExtent, PaintArea, false, false},
    {XYExtent, PaintPoints, false, false},         {BarExtent, PaintBars, true, false},
    {HorizBarExtent, PaintHorizBars, false, true}, {NoExtent, PaintNothing, false, false},
    {XYExtent, PaintShape, false, false},          {XYExtent, PaintFastLine, false, false},
    {ArrowExtent, PaintArrows, false, false},      {GanttExtent, PaintGantt, false, true},
    {BubbleExtent, PaintBubbles, false, false},
};

// ---- marks

String MarkText(const TChartSeries& S, int i, double Value, double Total) {
  const String value = ValueText(Value, S.Settings().ValueFormat);
  // The caller supplies the total: the list's own sum for marks on axes, the sum of slice sizes
  // for a pie. A total of zero gives 0% instead of a division by zero.
  const String percent = FormatFloat(u"0.##", Total != 0 ? Value * 100 / Total : 0) + u"%";
  const String& label = S.GetLabel(i);
  switch (S.Settings().Marks.Style) {
    case smsValue: return value;
    case smsPercent:
    case smsPercentTotal: return percent;
    case smsLabelPercent:
    case smsLabelPercentTotal: return label.empty() ? percent : label + u" " + percent;
    case smsLabelValue: return label.empty() ? value : label + u" " + value;
    case smsLegend: return S.GetTitle();
    case smsXValue: return ValueText(S.GetXValues()->Value(i), S.Settings().ValueFormat);
    // Also taken by a style number without a case: the label, or the value when there is none.
    default: return label.empty() ? value : label;
  }
}

void DrawMark(TCanvas* C, const TSeriesMarks& M, const String& Text, int x, int y) {
  if (Text.empty()) return;
  UseFont(C, M.Font);
  const TSize ext = C->TextExtent(Text);
  // The box is centred on x and its bottom edge rests on y, the end of the arrow. An odd text
  // width is split unevenly so that no pixel is lost: 21 becomes 10 to the left and 11 to the
  // right, plus 2 on each side.
  TRect box{x - ext.cx / 2 - 2, y - ext.cy - 2, x + (ext.cx + 1) / 2 + 2, y};
  if (!M.Transparent) {
    SetSolidBrush(C, M.BackColor);
    SetPen(C, M.Frame);
    C->Rectangle(box);
  }
  // A clear brush keeps TextOut from painting a background behind the letters.
  C->GetBrush()->SetStyle(bsClear);
  C->TextOut(box.Left + 2, box.Top + 1, Text);
}

void PaintMarks(TPlot& P, const TChartSeries& S) {
  const TSeriesMarks& m = S.Settings().Marks;
  if (!m.Visible) return;
  const double total = S.GetMandatoryValueList()->Total();
  // Marks are drawn left to right; one that would stand on the one before
  // it is left out.
  int lastX = 0;
  // Until the first mark is drawn, lastX means nothing and must not suppress a point near column
  // 0.
  bool drawn = false;
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    const int x = P.Px(V(S, 0, i)), y = P.Py(V(S, 1, i));
    // The distance is measured from the last mark drawn, not from the last point: with points at
    // 10, 12 and 13, the one at 12 is left out and the one at 13 is drawn.
    if (drawn && std::abs(x - lastX) <= 2) continue;
    lastX = x;
    drawn = true;
    const double value = S.GetMandatoryValueList()->Value(i);
    const int len = std::clamp(m.ArrowLength, 0, 100);
    SetPen(P.C, m.Arrow);
    P.C->MoveTo(x, y);
    P.C->LineTo(x, y - len);
    DrawMark(P.C, m, MarkText(S, i, value, total), x, y - len);
  }
}

// ---- parts of the chart

void FillGradient(TCanvas* C, const TRect& R, const TChartGradient& G) {
  const COLORREF a = ColorToRGB(G.StartColor), b = ColorToRGB(G.EndColor);
  const bool horizontal = G.Direction == gdLeftRight || G.Direction == gdRightLeft;
  const bool reversed = G.Direction == gdBottomTop || G.Direction == gdRightLeft;
  const int n = horizontal ? R.Width() : R.Height();
  // Only the bands that can show are drawn: a chart may be far larger than
  // the part of it on the device.
  const TRect clip = C->GetClipRect();
  // The clip rectangle is turned into band numbers counted from R's own edge. The colour still
  // depends on the band's place in all of R, so repainting a part matches what is already there.
  const int from = std::max(0, (horizontal ? clip.Left - R.Left : clip.Top - R.Top));
  const int to = std::min(n, (horizontal ? clip.Right - R.Left : clip.Bottom - R.Top));
  for (int i = from; i < to; ++i) {
    const int k = reversed ? n - 1 - i : i;
    auto mix = [&](uint8_t from, uint8_t to) {
      // Dividing by n - 1 makes the last band exactly the end colour: from 0 to 200 over 101
      // bands, band 50 gets 100. The max covers a single band.
      return static_cast<uint8_t>(from + (to - from) * k / std::max(1, n - 1));
    };
    SetSolidBrush(C, static_cast<TColor>(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                             mix(GetBValue(a), GetBValue(b)))));
    C->FillRect(horizontal ? TRect{R.Left + i, R.Top, R.Left + i + 1, R.Bottom}
                           : TRect{R.Left, R.Top + i, R.Right, R.Top + i + 1});
  }
}

// Draws nested one-pixel rings and shrinks R by each, so the caller is left with the space inside
// and a second bevel fits within the first. A width of 0 still draws one ring.
void DrawBevel(TCanvas* C, TRect& R, uint8_t Cut, int Width) {
  if (Cut != bvLowered && Cut != bvRaised) return;
  const TColor tl = Cut == bvRaised ? clBtnHighlight : clBtnShadow;
  const TColor br = Cut == bvRaised ? clBtnShadow : clBtnHighlight;
  for (int i = 0; i < std::clamp(Width, 1, 20); ++i) {
    SetPlainPen(C, tl);
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    // The pen changes in mid-path: the next line goes on from the top-right corner, where the
    // light or dark upper half ended.
    SetPlainPen(C, br);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
    R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
}

// Carriage returns are dropped and line feeds end a line, so both kinds of line ending work. Empty
// lines in the middle are kept, while a line feed at the very end adds no further line.
std::vector<String> Lines(const String& Text) {
  std::vector<String> out;
  String line;
  for (char16_t ch : Text) {
    if (ch == u'\r') continue;
    if (ch == u'\n') {
      out.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Draws a title at the top (or the foot at the bottom) of R and takes its
// room from R.
void DrawTitle(TCanvas* C, TRect& R, const TChartTitle& T, bool AtTop) {
  if (!T.Visible) return;
  const std::vector<String> lines = Lines(T.Text);
  // An empty title takes no room at all.
  if (lines.empty()) return;
  UseFont(C, T.Font);
  const int h = C->TextHeight(u"Ag");
  // Two lines of 16 pixels take 36: 2 pixels are kept above and 2 below the text.
  const int total = h * static_cast<int>(lines.size()) + 4;
  const TRect band =
      AtTop ? TRect{R.Left, R.Top, R.Right, R.Top + total} : TRect{R.Left, R.Bottom - total, R.Right, R.Bottom};
  if (T.BrushStyle == bsSolid) {
    SetSolidBrush(C, T.BrushColor);
    C->FillRect(band);
  }
  C->GetBrush()->SetStyle(bsClear);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = C->TextWidth(lines[i]);
    const int x = T.Alignment == taLeftJustify    ? band.Left + 2
                  : T.Alignment == taRightJustify ? band.Right - w - 2
                                                  : band.Left + (band.Width() - w) / 2;
    C->TextOut(x, band.Top + 2 + h * static_cast<int>(i), lines[i]);
  }
  // What is drawn next sees only the remaining room, so the order of the calls in Draw decides the
  // layout.
  if (AtTop) R.Top += total;
  else R.Bottom -= total;
}

struct TLegendItem {
  String Text;
  TColor Color;
};

// With a pie the entries are its slices, otherwise the visible series that ask to be listed.
std::vector<TLegendItem> LegendItems(const TCustomChart& Chart, const TChartSeries* Pie) {
  std::vector<TLegendItem> items;
  if (Pie) {
    for (int i = 0; i < Pie->Count(); ++i) {
      if (Pie->IsNull(i)) continue;
      const String& l = Pie->GetLabel(i);
      const TColor own = Pie->GetPointColor(i);
      items.push_back({l.empty() ? ValueText(Pie->GetYValues()->Value(i), Pie->Settings().ValueFormat) : l,
                       own == clTeeColor ? PiePalette[i % 16] : own});
    }
  } else {
    for (int i = 0; i < Chart.SeriesCount(); ++i) {
      const TChartSeries* s = Chart.Series(i);
      if (!s->Settings().Visible || !s->Settings().ShowInLegend) continue;
      // An untitled series is named after its place among all series, hidden ones included, so the
      // name stays when others are shown or hidden.
      items.push_back({s->GetTitle().empty() ? u"Series" + IntToStr(i + 1) : s->GetTitle(), s->GetSeriesColor()});
    }
  }
  return items;
}

void DrawLegend(TCanvas* C, TRect& R, const TChartLegend& L, const std::vector<TLegendItem>& Items) {
  if (!L.Visible || Items.empty()) return;
  UseFont(C, L.Font);
  const int h = std::max(1, C->TextHeight(u"Ag") + 2);
  // Only the entries that fit in the height are listed.
  const size_t shown = std::min(Items.size(), static_cast<size_t>(std::max(1, (R.Height() - 6) / h)));
  int textW = 0;
  for (size_t i = 0; i < shown; ++i) textW = std::max(textW, C->TextWidth(Items[i].Text));
  const int sym = std::clamp(L.SymbolWidth, 4, 100);
  // The 12 pixels are 4 before the symbol, 4 between it and the text, and 4 after the text.
  const int w = sym + textW + 12, height = h * static_cast<int>(shown) + 6;
  // TopPos is a percentage of the free height: in 300 pixels, a legend of 100 at position 10
  // starts 20 pixels down.
  const int top = R.Top + std::clamp(L.TopPos, 0, 100) * std::max(0, R.Height() - height) / 100;
  TRect box = L.Alignment == laLeft ? TRect{R.Left, top, R.Left + w, top + height}
                                    : TRect{R.Right - w - 1, top, R.Right - 1, top + height};
  // The shadow goes first, so that the box covers all but its shifted edge.
  if (L.ShadowSize > 0) {
    SetSolidBrush(C, L.ShadowColor);
    const int s = std::min(L.ShadowSize, 20);
    C->FillRect(TRect{box.Left + s, box.Top + s, box.Right + s, box.Bottom + s});
  }
  SetSolidBrush(C, L.Color);
  SetPen(C, L.Frame);
  C->Rectangle(box);
  for (size_t i = 0; i < shown; ++i) {
    const int y = box.Top + 3 + h * static_cast<int>(i);
    SetPlainPen(C, clBlack);
    SetSolidBrush(C, Items[i].Color);
    C->Rectangle(box.Left + 4, y + 2, box.Left + 4 + sym, y + h - 2);
    C->GetBrush()->SetStyle(bsClear);
    C->TextOut(box.Left + 8 + sym, y + 1, Items[i].Text);
  }
  // The side the legend stands on is taken from R, so the axes and the plot are laid out beside
  // it.
  if (L.Alignment == laLeft) R.Left = box.Right + 4;
  else R.Right = box.Left - 4 - std::min(L.ShadowSize, 20);
}

// What a point adds to its pie: its size, nothing when it is not finite.
double PieShare(const TChartSeries& S, int i) {
  // A negative value takes a slice of its size. The cap keeps the sum of very large values finite.
  const double v = std::fabs(S.GetYValues()->Value(i));
  return std::isfinite(v) ? std::min(v, 1e100) : 0.0;
}

void DrawPie(TCanvas* C, const TRect& Area, const TChartSeries& S) {
  // Summed from the same shares that size the slices, so that the sweeps add up to a full turn.
  const double total = [&] {
    double t = 0;
    for (int i = 0; i < S.Count(); ++i)
      if (!S.IsNull(i)) t += PieShare(S, i);
    return t;
  }();
  const int r = std::max(1, std::min(Area.Width(), Area.Height()) / 2 - 4);
  const int cx = Area.Left + Area.Width() / 2, cy = Area.Top + Area.Height() / 2;
  const auto* pie = dynamic_cast<const TPieSeries*>(&S);
  double angle = pie ? pie->GetRotationAngle() : 0;
  // With nothing but zeros there is no share to work out, and the division below would fail.
  if (!(total > 0)) return;
  for (int i = 0; i < S.Count(); ++i) {
    if (S.IsNull(i)) continue;
    // Shares of 1 and 3 give sweeps of 90 and 270 degrees.
    const double sweep = PieShare(S, i) / total * 360;
    std::vector<TPoint> pts{{cx, cy}};
    // The arc is made of straight pieces of at most one degree, and at least two for a thin slice.
    const int steps = std::max(2, static_cast<int>(std::ceil(sweep)));
    for (int k = 0; k <= steps; ++k) {
      const double a = (angle + sweep * k / steps) * std::numbers::pi / 180;
      // Subtracting the sine, as rows grow downward, makes the angles run anticlockwise from the
      // right.
      pts.push_back(TPoint{cx + static_cast<int>(std::lround(r * std::cos(a))),
                           cy - static_cast<int>(std::lround(r * std::sin(a)))});
    }
    const TColor own = S.GetPointColor(i);
    SetPlainPen(C, clBlack);
    SetSolidBrush(C, own == clTeeColor ? PiePalette[i % 16] : own);
    C->Polygon(pts.data(), static_cast<int>(pts.size()));
    // A slice too thin to hold a mark gets none.
    if (S.Settings().Marks.Visible && sweep >= 2) {
      const double mid = (angle + sweep / 2) * std::numbers::pi / 180;
      // The mark sits on the line through the middle of the slice, beyond the rim by the arrow's
      // length.
      const int len = r + std::clamp(S.Settings().Marks.ArrowLength, 0, 100);
      DrawMark(C, S.Settings().Marks, MarkText(S, i, S.GetYValues()->Value(i), total),
               cx + static_cast<int>(len * std::cos(mid)), cy - static_cast<int>(len * std::sin(mid)));
    }
    angle += sweep;
  }
}

}  // namespace chart_render

// Works from the outside in: background, bevels, margins, titles and legend each take their room
// from R, and the rest goes to the axes and the plot. PaintExtra gets the full Rect and runs last
// on every way out except for an empty rectangle.
void TCustomChart::Draw(TCanvas* C, const TRect& Rect) {
  using namespace chart_render;
  const TChartSettings& s = FSettings;
  TRect R = Rect;
  if (R.Width() <= 0 || R.Height() <= 0) return;
  if (s.Gradient.Visible) {
    FillGradient(C, R, s.Gradient);
  } else {
    SetSolidBrush(C, GetColor());
    C->FillRect(R);
  }
  DrawBevel(C, R, s.BevelOuter, s.BevelWidth);
  DrawBevel(C, R, s.BevelInner, s.BevelWidth);
  R = TRect{R.Left + std::clamp(s.Margins[0], 0, 200), R.Top + std::clamp(s.Margins[1], 0, 200),
            R.Right - std::clamp(s.Margins[2], 0, 200), R.Bottom - std::clamp(s.Margins[3], 0, 200)};
  DrawTitle(C, R, s.Title, true);
  DrawTitle(C, R, s.Foot, false);

  // The first visible pie takes the whole plot, and the other series are not drawn.
  const TChartSeries* pie = nullptr;
  for (const auto& series : FSeries)
    if (series->Settings().Visible && series->GetSeriesKind() == stPie) {
      pie = series.get();
      break;
    }
  DrawLegend(C, R, s.Legend, LegendItems(*this, pie));
  // Too little room for a plot: FLayout keeps what an earlier drawing set.
  if (R.Width() < 4 || R.Height() < 4) {
    PaintExtra(C, Rect);
    return;
  }
  if (pie) {
    DrawPie(C, R, *pie);
    // A pie has no axes, so the conversions get a plain 0 to 1 across its area.
    FLayout = TChartLayout{R, 0, 1, 0, 1, false, false};
    PaintExtra(C, Rect);
    return;
  }

  // Axis ranges from the visible series.
  TExtent ex, ey;
  bool horizCat = false, vertCat = false;
  for (const auto& series : FSeries) {
    if (!series->Settings().Visible) continue;
    const TKindInfo& k = Kinds[series->GetSeriesKind()];
    k.Extent(*series, ex, ey);
    horizCat |= k.HorizCategories;
    vertCat |= k.VertCategories;
  }
  const TChartAxis& left = s.LeftAxis;
  const TChartAxis& bottom = s.BottomAxis;
  UseFont(C, left.LabelsFont);
  const int textH = C->TextHeight(u"0");
  TPlot P{C, R, {}, {}, bottom.Inverted, left.Inverted, 0, 0, 1};
  // The Y axis has to come first: the width of its labels decides where the plot begins, and so
  // how wide the X axis is. The plot's final height is not known yet, so the height of R stands in
  // for it.
  P.Y = MakeRange(ey, left, R.Height(), textH * 2, vertCat);
  int labelW = 0;
  const bool axes = s.AxisVisible;
  if (axes && left.Visible && left.Labels)
    for (double v : Ticks(P.Y)) labelW = std::max(labelW, C->TextWidth(ValueText(v, left.ValuesFormat)));
  const int tick = std::clamp(left.TickLength, 0, 50);
  TRect plot = R;
  if (axes) {
    plot.Left += labelW + tick + 4;
    plot.Bottom -= (bottom.Visible && bottom.Labels ? textH : 0) + std::clamp(bottom.TickLength, 0, 50) + 4;
    // The topmost label is centred on its tick and reaches half its height above the plot.
    plot.Top += textH / 2;
    // room for half of the last label of the bottom axis
    plot.Right -= bottom.Visible && bottom.Labels ? C->TextWidth(u"0000") / 2 + 2 : 4;
  }
  P.Depth = s.View3D
                ? std::clamp(std::min(plot.Width(), plot.Height()) * std::clamp(s.Chart3DPercent, 0, 100) / 200, 0, 200)
                : 0;
  // The depth runs up and to the right, so the room for it comes off those two sides.
  plot.Top += P.Depth;
  plot.Right -= P.Depth;
  if (plot.Width() < 2 || plot.Height() < 2) {
    PaintExtra(C, Rect);
    return;
  }
  P.Plot = plot;
  UseFont(C, bottom.LabelsFont);
  // Needs the final plot width and the bottom axis font, which is why both are set just before.
  P.X = MakeRange(ex, bottom, plot.Width(), C->TextWidth(u"00000") + 8, horizCat);
  FLayout = TChartLayout{plot, P.X.Min, P.X.Max, P.Y.Min, P.Y.Max, horizCat, vertCat};
  // With the ends exchanged here, the screen-to-value conversions need no test for inverted axes.
  if (bottom.Inverted) std::swap(FLayout.XMin, FLayout.XMax);
  if (left.Inverted) std::swap(FLayout.YMin, FLayout.YMax);

  // Walls: the back one behind the plot, the left and bottom ones in 3-D.
  const int d = P.Depth;
  const TRect back{plot.Left + d, plot.Top - d, plot.Right + d, plot.Bottom - d};
  const TChartWall& bw = s.BackWall;
  // The wall's own brush goes first; BackColor serves only when that brush is clear, and
  // clTeeColor and clNone count as no colour.
  if (bw.BrushStyle != bsClear || (s.BackColor != clTeeColor && s.BackColor != clNone)) {
    SetSolidBrush(C, bw.BrushStyle != bsClear ? bw.BrushColor : s.BackColor);
    C->FillRect(back);
  }
  if (bw.Pen.Visible) {
    SetPen(C, bw.Pen);
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(back.Left, back.Top, back.Right + 1, back.Bottom + 1);
  }
  if (d > 0 && s.View3DWalls) {
    auto wall = [&](const TChartWall& w, const TPoint* pts) {
      SetPen(C, w.Pen);
      // The wall's Color goes before its BrushColor. With neither in use, only the outline is
      // drawn.
      if (w.BrushStyle != bsClear || w.Color != clTeeColor) {
        SetSolidBrush(C, w.Color != clTeeColor ? w.Color : w.BrushColor);
      } else {
        C->GetBrush()->SetStyle(bsClear);
      }
      C->Polygon(pts, 4);
    };
    const TPoint lw[] = {{plot.Left, plot.Top},
                         {plot.Left + d, plot.Top - d},
                         {plot.Left + d, plot.Bottom - d},
                         {plot.Left, plot.Bottom}};
    wall(s.LeftWall, lw);
    const TPoint bwall[] = {{plot.Left, plot.Bottom},
                            {plot.Left + d, plot.Bottom - d},
                            {plot.Right + d, plot.Bottom - d},
                            {plot.Right, plot.Bottom}};
    wall(s.BottomWall, bwall);
  }

  // Grid lines, axes, ticks and labels.
  const bool pointLabels = [&] {
    // One label on any visible series turns the bottom axis from values to point labels, and its
    // grid lines are left out. Kinds with categories on the left axis do not count.
    for (const auto& series : FSeries)
      if (series->Settings().Visible && !Kinds[series->GetSeriesKind()].VertCategories)
        for (int i = 0; i < series->Count(); ++i)
          if (!series->GetLabel(i).empty()) return true;
    return false;
  }();
  if (axes) {
    C->GetBrush()->SetStyle(bsClear);
    if (left.Grid.Visible)
      for (double v : Ticks(P.Y)) {
        SetPen(C, left.Grid);
        // Grid lines lie on the back wall, hence the shift by the depth.
        C->MoveTo(plot.Left + d, P.Py(v) - d);
        C->LineTo(plot.Right + d, P.Py(v) - d);
      }
    if (bottom.Grid.Visible && !pointLabels)
      for (double v : Ticks(P.X)) {
        SetPen(C, bottom.Grid);
        C->MoveTo(P.Px(v) + d, plot.Top - d);
        C->LineTo(P.Px(v) + d, plot.Bottom - d);
      }
    if (left.Visible) {
      SetPen(C, left.AxisPen);
      C->MoveTo(plot.Left, plot.Top);
      C->LineTo(plot.Left, plot.Bottom);
      UseFont(C, left.LabelsFont);
      for (double v : Ticks(P.Y)) {
        const int y = P.Py(v);
        SetPen(C, left.Ticks);
        C->MoveTo(plot.Left - tick, y);
        C->LineTo(plot.Left, y);
        if (left.Labels) {
          const String t = ValueText(v, left.ValuesFormat);
          C->GetBrush()->SetStyle(bsClear);
          // Right-aligned: the text ends 2 pixels before the tick and is centred on it in height.
          C->TextOut(plot.Left - tick - 2 - C->TextWidth(t), y - textH / 2, t);
        }
      }
    }
    if (bottom.Visible) {
      SetPen(C, bottom.AxisPen);
      C->MoveTo(plot.Left, plot.Bottom);
      C->LineTo(plot.Right, plot.Bottom);
      UseFont(C, bottom.LabelsFont);
      const int btick = std::clamp(bottom.TickLength, 0, 50);
      // A label that would overlap the one before it is left out, as it
      // could not be read; so is its tick.
      int lastRight = INT32_MIN;
      auto label = [&](double v, const String& t) {
        const int x = P.Px(v);
        if (x < plot.Left - 1 || x > plot.Right + 1 || x <= lastRight) return;
        const int w = bottom.Labels ? C->TextWidth(t) : 0;
        if (x - w / 2 <= lastRight) return;
        // The label's right edge plus a gap. One of width 20 at 100 sets this to 112, so the next
        // of that width has to stand at 123 or beyond.
        lastRight = x + (w + 1) / 2 + 2;
        SetPen(C, bottom.Ticks);
        C->MoveTo(x, plot.Bottom);
        C->LineTo(x, plot.Bottom + btick);
        if (bottom.Labels) {
          C->GetBrush()->SetStyle(bsClear);
          C->TextOut(x - w / 2, plot.Bottom + btick + 2, t);
        }
      };
      if (pointLabels) {
        for (const auto& series : FSeries)
          if (series->Settings().Visible)
            for (int i = 0; i < series->Count(); ++i)
              if (!series->GetLabel(i).empty()) label(series->GetXValues()->Value(i), series->GetLabel(i));
      } else {
        for (double v : Ticks(P.X)) label(v, ValueText(v, bottom.ValuesFormat));
      }
    }
  }

  // The series, each kind through its painter; bars of several series
  // stand side by side.
  int counts[SeriesTypeCount] = {};
  // Counted in a pass of its own, since the first bar series must already know how many will share
  // its slot. For bar, line, bar the places are 0, 0, 1 and the counts 2, 1, 2.
  for (const auto& series : FSeries)
    if (series->Settings().Visible) ++counts[series->GetSeriesKind()];
  int seen[SeriesTypeCount] = {};
  for (const auto& series : FSeries) {
    if (!series->Settings().Visible) continue;
    const TSeriesType k = series->GetSeriesKind();
    P.SameKindIndex = seen[k]++;
    P.SameKindCount = counts[k];
    Kinds[k].Paint(P, *series);
  }
  // Marks wait until every series is painted, so that no later series covers them.
  for (const auto& series : FSeries)
    if (series->Settings().Visible) PaintMarks(P, *series);
  // The frame follows the same outline as the back wall's pen, so it is left out when that pen has
  // drawn it.
  if (s.Frame.Visible && !bw.Pen.Visible) {
    SetPen(C, s.Frame);
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(back.Left, back.Top, back.Right + 1, back.Bottom + 1);
  }
  PaintExtra(C, Rect);
}

// The reverse of Px: on a plot from 50 to 250 with an axis of 0 to 10, column 100 gives 2.5.
// Positions outside the plot are carried on in proportion. The layout is that of the latest
// drawing, whichever canvas it went to.
double TChartSeries::XScreenToValue(int32_t ScreenPos) const {
  if (!FParentChart) return 0;
  const TChartLayout& l = FParentChart->GetLayout();
  if (l.Plot.Width() <= 0) return l.XMin;
  return l.XMin + (ScreenPos - l.Plot.Left) * (l.XMax - l.XMin) / l.Plot.Width();
}

double TChartSeries::YScreenToValue(int32_t ScreenPos) const {
  if (!FParentChart) return 0;
  const TChartLayout& l = FParentChart->GetLayout();
  if (l.Plot.Height() <= 0) return l.YMin;
  // Measured up from the bottom edge, as in Py.
  return l.YMin + (l.Plot.Bottom - ScreenPos) * (l.YMax - l.YMin) / l.Plot.Height();
}

}  // namespace kelbox
