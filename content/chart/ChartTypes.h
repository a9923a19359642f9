// The settings records of the charting layer: pens, fonts, titles, walls,
// axes, legend, gradient and 3-D view, and the chart's own panel settings.
// They are plain records: every combination of values is a valid setting
// (the renderer clamps what it draws), so they carry no invariant and the
// chart hands them out by reference for editing.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <cstdint>

#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// The series kinds, in the order the chart stream's kind byte uses.
enum TSeriesType : uint8_t {
  stLine,
  stArea,
  stPoint,
  stVertBar,
  stHorzBar,
  stPie,
  stShape,
  stFastLine,
  stArrows,
  stGantt,
  stBubble
};
constexpr int SeriesTypeCount = 11;

enum TSeriesMarksStyle : uint8_t {
  smsValue,
  smsPercent,
  smsLabel,
  smsLabelPercent,
  smsLabelValue,
  smsLegend,
  smsPercentTotal,
  smsLabelPercentTotal,
  smsXValue
};

enum TChartShapeStyle : uint8_t {
  chasRectangle,
  chasCircle,
  chasVertLine,
  chasHorizLine,
  chasTriangle,
  chasInvertTriangle,
  chasLine,
  chasDiamond
};

enum TGradientDirection : uint8_t {
  gdTopBottom,
  gdBottomTop,
  gdLeftRight,
  gdRightLeft,
  gdFromCenter,
  gdFromTopLeft,
  gdFromBottomLeft,
  gdRadial,
  gdDiagonalUp,
  gdDiagonalDown
};

enum TChartBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TLegendAlignment : uint8_t { laLeft, laRight, laTop, laBottom };

// A point whose colour is this takes the series colour.
constexpr TColor clTeeColor = clDefault;

struct TTeePen {
  TColor Color = clBlack;
  uint8_t Mode = pmCopy;
  uint8_t Style = psSolid;
  bool Visible = true;
  int32_t Width = 1;
};

struct TChartFont {
  String Name = u"Arial";
  int32_t Size = 8;
  uint8_t Charset = 1;  // DEFAULT_CHARSET
  TColor Color = clBlack;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
};

struct KELBOX_API TChartTitle {
  bool AdjustFrame = true;
  uint8_t Alignment = taCenter;
  TColor BrushColor = clWhite;
  uint8_t BrushStyle = bsClear;
  bool Visible = true;
  String Text;  // the lines, separated by line breaks
  TChartFont Font;
};

struct TChartWall {
  TColor BrushColor = clWhite;
  uint8_t BrushStyle = bsClear;
  TColor Color = clTeeColor;
  TTeePen Pen;
  int32_t Size = 0;
};

struct KELBOX_API TChartAxis {
  bool Automatic = true, AutomaticMaximum = true, AutomaticMinimum = true;
  TTeePen AxisPen{clBlack, pmCopy, psSolid, true, 2};
  String ValuesFormat = u"#,##0.###";
  String DateTimeFormat;
  bool ExactDateTime = true;
  TTeePen Grid{clGray, pmCopy, psDot, true, 1};
  bool GridCentered = false;
  double Increment = 0;
  bool Inverted = false;
  bool Labels = true;
  int32_t LabelsAngle = 0;
  TChartFont LabelsFont;
  bool LabelsMultiLine = false, LabelsOnAxis = true;
  int32_t LabelsSeparation = 10, LabelsSize = 0;
  uint8_t LabelStyle = 0;  // 0 automatic: point labels where a series has them, else values
  bool Logarithmic = false;
  double Maximum = 0, Minimum = 0;
  int32_t MinorTickCount = 3, MinorTickLength = 2;
  TTeePen MinorTicks{clDkGray, pmCopy, psSolid, true, 1};
  bool RoundFirstLabel = true;
  int32_t TickInnerLength = 0, TickLength = 4;
  bool TickOnLabelsOnly = true;
  TTeePen Ticks{clDkGray, pmCopy, psSolid, true, 1};
  TTeePen TicksInner{clDkGray, pmCopy, psSolid, true, 1};
  int32_t TitleAngle = 0;
  String TitleCaption;
  TChartFont TitleFont;
  int32_t TitleSize = 0;
  bool Visible = true;
};

struct TChartLegend {
  uint8_t Alignment = laRight;
  TColor Color = clWhite;
  int32_t SymbolWidth = 20;
  TTeePen DividingLines{clBlack, pmCopy, psSolid, false, 1};
  int32_t FirstValue = 0;
  TChartFont Font;
  TTeePen Frame;
  int32_t HorizMargin = 0;
  bool Inverted = false;
  uint8_t LegendStyle = 0;  // 0 automatic: a pie lists its points, other charts their series
  bool ResizeChart = true;
  TColor ShadowColor = clBlack;
  int32_t ShadowSize = 3;
  uint8_t TextStyle = 0;
  int32_t TopPos = 10;
  int32_t VertMargin = 0;
  bool Visible = true;
};

struct TChartGradient {
  uint8_t Direction = gdTopBottom;
  TColor StartColor = clWhite;
  TColor EndColor = clYellow;
  bool Visible = false;
};

struct TView3DOptions {
  int32_t Elevation = 345, HorizOffset = 0;
  bool Orthogonal = true;
  int32_t Rotation = 345, Tilt = 0, VertOffset = 0, Zoom = 100;
};

// What the chart stores of itself besides the control's own settings
// (colour, enabling, visibility, size, cursor and hints).
struct KELBOX_API TChartSettings {
  bool View3D = true;
  uint8_t BevelOuter = bvRaised;
  bool AxisVisible = true;
  TChartTitle Title;
  TChartTitle Foot;
  bool View3DWalls = true;
  bool ClipPoints = true;
  uint8_t PanelOption = 0;  // kept for the stream, no meaning here
  bool AllowZoom = true, AnimatedZoom = false;
  int32_t AnimatedZoomSteps = 8;
  bool AutoSize = false;
  TColor BackColor = clTeeColor;
  TChartWall BackWall;
  uint8_t BevelInner = bvNone;
  int32_t BevelWidth = 1;
  uint8_t BorderStyle = 0;  // bsNone
  int32_t BorderWidth = 0;
  TChartAxis BottomAxis;
  TChartWall BottomWall;
  int32_t Chart3DPercent = 15;
  TChartAxis DepthAxis;
  TTeePen Frame;
  TChartGradient Gradient;
  TChartAxis LeftAxis;
  TChartWall LeftWall;
  TChartLegend Legend;
  // In pixels, in the order left, top, right, bottom.
  std::array<int32_t, 4> Margins{4, 4, 4, 4};
  int32_t MaxPointsPerPage = 0;
  bool Monochrome = false;
  int32_t Page = 1;
  TChartAxis RightAxis;
  bool ScaleLastPage = true;
  TChartAxis TopAxis;
  TView3DOptions View3DOptions;
};

}  // namespace kelbox
