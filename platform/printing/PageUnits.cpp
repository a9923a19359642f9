/*
 * Answers questions about units and the page by asking the primary screen for its density and the
 * application's printer for its page on each call, keeping no copy of either. The only state held
 * here is a pinned screen density, which overrides the screen while it is above 0. Page routines
 * look for a printer with a device first and otherwise use fixed figures, or do nothing when
 * setting paper. Rounding goes through RoundPixels or RoundHalfAway, which differ on halves. The
 * paper setters edit a copy of the printer's settings and hand it back with just the fields to
 * change marked.
 */
#include "platform/printing/PageUnits.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelbox {

namespace {
constexpr double kMmPerInch = 25.4;
constexpr Integer kFallbackPixelsPerInch = 96;
// A4 at 96 per inch is 793.7 x 1122.5 pixels, cut down here, not rounded.
constexpr Integer kFallbackPageWidth = 793, kFallbackPageHeight = 1122;
constexpr SmallInt kA4 = 9;
constexpr SmallInt kA4WidthTenths = 2100, kA4LengthTenths = 2970;

Integer PinnedX = 0, PinnedY = 0;

// The result is at least 1 on every path, so the conversions can divide by it. A missing screen or
// a density below 1 gives 96.
Integer ScreenDpi(bool Horizontal) {
  const Integer pinned = Horizontal ? PinnedX : PinnedY;
  if (pinned > 0) return pinned;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return kFallbackPixelsPerInch;
  const qreal dpi = Horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
  return dpi >= 1 ? static_cast<Integer>(std::lround(dpi)) : kFallbackPixelsPerInch;
}

// The application's printer when it has a device to print on.
TPrinter* Device() {
  TPrinter* p = Printer();
  // An output file name alone counts as a device, so a PDF job gets real page figures without a
  // system printer.
  return p->HasDevice() ? p : nullptr;
}
}  // namespace

int64_t RoundHalfAway(double Value) {
  if (std::isnan(Value)) return 0;
  const double magnitude = std::fabs(Value);
  // Beyond the range of a value with 4 decimals the fraction no longer
  // shows in a double: the value is a whole number already.
  if (magnitude >= 9.2e14) {
    // Casting a double outside the 64-bit range is undefined, so the ends are taken from 9.2e18
    // on, just short of 2^63.
    if (Value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (Value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(Value);
  }
  const int64_t tenThousandths = static_cast<int64_t>(std::nearbyint(magnitude * 10000.0));
  int64_t whole;
  // Catches a carry into the whole part: 2.99996 becomes 30000 and gives 3, where the other branch
  // would cut it to 2.
  if (tenThousandths % 10000 == 0) {
    whole = tenThousandths / 10000;
  } else {
    const int64_t firstDecimal = (tenThousandths % 10000) / 1000;
    whole = static_cast<int64_t>(magnitude) + (firstDecimal >= 5 ? 1 : 0);
  }
  return Value < 0 ? -whole : whole;
}

Integer ScreenPixelsPerInchX() { return ScreenDpi(true); }
Integer ScreenPixelsPerInchY() { return ScreenDpi(false); }

void SetScreenPixelsPerInch(Integer X, Integer Y) {
  PinnedX = X > 0 ? X : 0;
  PinnedY = Y > 0 ? Y : 0;
}

Integer RoundPixels(double Value) {
  if (std::isnan(Value)) return 0;
  if (Value >= 2147483647.0) return INT32_MAX;
  if (Value <= -2147483648.0) return INT32_MIN;
  // Halves go to even under the default floating-point rounding mode: 2.5 gives 2, 3.5 gives 4.
  return static_cast<Integer>(std::nearbyint(Value));
}

double PixelToXmm(Integer Value) { return Value / static_cast<double>(ScreenPixelsPerInchX()) * kMmPerInch; }
// Not rounded to whole millimetres: a stored row height would then come
// back a pixel taller after a round trip through millimetres.
double PixelToYmm(Integer Value) { return Value / static_cast<double>(ScreenPixelsPerInchY()) * kMmPerInch; }
double PixelToXInch(Integer Value) { return Value / static_cast<double>(ScreenPixelsPerInchX()); }
double PixelToYInch(Integer Value) { return Value / static_cast<double>(ScreenPixelsPerInchY()); }
Integer XmmToPixel(double Value) { return RoundPixels(ScreenPixelsPerInchX() * Value / kMmPerInch); }
Integer YmmToPixel(double Value) { return RoundPixels(ScreenPixelsPerInchY() * Value / kMmPerInch); }
Integer XInchToPixel(double Value) { return RoundPixels(ScreenPixelsPerInchX() * Value); }
Integer YInchToPixel(double Value) { return RoundPixels(ScreenPixelsPerInchY() * Value); }
Integer MmToScreenPixelX(double Value) {
  // A product of 2.5 pixels gives 3 here but 2 in XmmToPixel, so the two are not interchangeable.
  return SaturateInt32(RoundHalfAway(ScreenPixelsPerInchX() * Value / kMmPerInch));
}

bool PrinterExists() { return Device() != nullptr; }

Integer PrinterWidth() {
  const TPrinter* p = Device();
  return p ? p->GetPhysicalSize().cx : kFallbackPageWidth;
}

Integer PrinterHeight() {
  const TPrinter* p = Device();
  return p ? p->GetPhysicalSize().cy : kFallbackPageHeight;
}

Integer PrinterOffsetX() {
  const TPrinter* p = Device();
  return p ? p->GetPhysicalOffset().X : 0;
}

Integer PrinterOffsetY() {
  const TPrinter* p = Device();
  return p ? p->GetPhysicalOffset().Y : 0;
}

Integer HPointsPerInch(HDC DC) {
  const TPrinter* p = Device();
  if (!p) return kFallbackPixelsPerInch;
  return DC ? GetDeviceCaps(DC, LOGPIXELSX) : p->GetResolution();
}

Integer VPointsPerInch(HDC DC) {
  const TPrinter* p = Device();
  if (!p) return kFallbackPixelsPerInch;
  return DC ? GetDeviceCaps(DC, LOGPIXELSY) : p->GetResolution();
}

HDC ConvertDC() {
  TPrinter* p = Device();
  // GetHandle throws when no document is being printed, so GetPrinting has to be asked first.
  return p && p->GetPrinting() ? p->GetHandle() : nullptr;
}

double ScalX(HDC DC) { return HPointsPerInch(DC) / static_cast<double>(ScreenPixelsPerInchX()); }
double ScalY(HDC DC) { return VPointsPerInch(DC) / static_cast<double>(ScreenPixelsPerInchY()); }

Integer PrinterPixelsPer100mm() { return SaturateInt32(RoundHalfAway(HPointsPerInch() * 100.0 / kMmPerInch)); }
Integer PrinterPixelsPer100mmY() { return SaturateInt32(RoundHalfAway(VPointsPerInch() * 100.0 / kMmPerInch)); }
// Scales the already rounded pixels per 100 mm: at 600 per inch that is 2362, so 1000 mm gives
// 23620, not the 23622 of a direct conversion.
Integer MmToPrinterPixelX(double Mm) { return SaturateInt32(RoundHalfAway(PrinterPixelsPer100mm() * Mm / 100)); }
Integer MmToPrinterPixelY(double Mm) { return SaturateInt32(RoundHalfAway(PrinterPixelsPer100mmY() * Mm / 100)); }

SmallInt GetPrinterPaper(TSize& Size) {
  const TPrinter* p = Device();
  if (!p) {
    Size = TSize{kA4WidthTenths, kA4LengthTenths};
    return kA4;
  }
  // The paper is reported upright whatever the orientation, while PrinterWidth and PrinterHeight
  // follow it.
  const TDeviceMode m = p->GetDeviceMode();
  Size = TSize{m.PaperWidth, m.PaperLength};
  return m.PaperSize;
}

TPoint GetPhicalPaperMM() {
  TSize tenths;
  GetPrinterPaper(tenths);
  // Tenths are cut off: Letter, 2159 x 2794, gives 215 x 279.
  return TPoint{tenths.cx / 10, tenths.cy / 10};
}

void SetPrinterPaper(SmallInt PaperSize, SmallInt Bin, Integer Orientation) {
  TPrinter* p = Device();
  if (!p) return;
  TDeviceMode m = p->GetDeviceMode();
  // Replaces the full set of fields GetDeviceMode marks, so copies, collation and the rest are
  // left alone. SetDeviceMode throws while a document is printing.
  m.Fields = TDeviceMode::dmPaperSize;
  m.PaperSize = PaperSize;
  // As a SmallInt, 0xFFFF is -1; without the cast to Word the comparison would never match.
  if (static_cast<Word>(Bin) != 0xFFFF) {
    m.DefaultSource = Bin;
    m.Fields |= TDeviceMode::dmDefaultSource;
  }
  if (Orientation != -1) {
    m.Orientation = static_cast<SmallInt>(Orientation);
    m.Fields |= TDeviceMode::dmOrientation;
  }
  p->SetDeviceMode(m);
}

void SetPrinterCustomPaper(SmallInt Bin, Integer Orientation, float Width, float Length) {
  TPrinter* p = Device();
  if (!p) return;
  TDeviceMode m = p->GetDeviceMode();
  // Both dimensions must be marked, or SetDeviceMode ignores a paper of index 256.
  m.Fields = TDeviceMode::dmPaperSize | TDeviceMode::dmPaperLength | TDeviceMode::dmPaperWidth;
  m.PaperSize = 256;
  // Clamped before narrowing, so a length over 3276.7 mm is held there instead of wrapping. A
  // negative one becomes 0, which makes SetDeviceMode keep the current paper.
  m.PaperLength = static_cast<SmallInt>(std::clamp<int64_t>(RoundHalfAway(Length * 10.0), 0, INT16_MAX));
  m.PaperWidth = static_cast<SmallInt>(std::clamp<int64_t>(RoundHalfAway(Width * 10.0), 0, INT16_MAX));
  if (static_cast<Word>(Bin) != 0xFFFF) {
    m.DefaultSource = Bin;
    m.Fields |= TDeviceMode::dmDefaultSource;
  }
  if (Orientation != -1) {
    m.Orientation = static_cast<SmallInt>(Orientation);
    m.Fields |= TDeviceMode::dmOrientation;
  }
  p->SetDeviceMode(m);
}

}  // namespace kelbox
