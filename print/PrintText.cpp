#include "print/PrintText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/printing/PageUnits.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

HFONT CreateZoomFont(TCanvas* Canvas, TFont* Font, Integer Zoom) {
  LOGFONT lf;
  lf.lfHeight = SaturateInt32(RoundHalfAway(static_cast<double>(Font->GetHeight()) * Zoom / 100));
  const TFontStyles style = Font->GetStyle();
  lf.lfWeight = style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(fsItalic);
  lf.lfUnderline = UnderlineByte(style);
  lf.lfStrikeOut = style.Contains(fsStrikeOut);
  // Only a zoomed font asks whether the face is an outline one: the metrics
  // cost more than the rest of making the font, and at 100 % the answer
  // changes nothing.
  bool keepCharset = Zoom == 100;
  if (!keepCharset) {
    TEXTMETRIC tm{};
    GetTextMetrics(Canvas->GetHandle(), &tm);
    keepCharset = (tm.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
  }
  lf.lfCharSet = keepCharset ? Font->GetCharset() : BYTE{255};
  SetLogFontFaceName(lf, SameText(Font->GetName(), u"Default") ? String(DefFontDataName) : Font->GetName());
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 1;
  lf.lfQuality = 0;
  lf.lfPitchAndFamily = 0;
  return CreateFontIndirect(&lf);
}

void ShrinkFontToWidth(TCanvas* Canvas, const String& Text, const TRect& Rect) {
  if (!Canvas) return;
  const int64_t room = int64_t{Rect.Right} - Rect.Left;
  Integer width = CanvasTextWidth(Canvas, Text);
  if (width <= room - 2) return;
  TFont* font = Canvas->GetFont();
  LOGFONT lf;
  if (GetObject(font->GetHandle(), sizeof lf, &lf) != sizeof lf) return;
  if (lf.lfHeight == 0) {
    // The device's default size: shrink from the height it stands for.
    TEXTMETRIC tm;
    if (!GetTextMetrics(Canvas->GetHandle(), &tm) || tm.tmHeight <= 0) return;
    lf.lfHeight = tm.tmHeight;
  }
  const int64_t sign = lf.lfHeight < 0 ? -1 : 1;
  const int64_t full = std::abs(int64_t{lf.lfHeight});
  // A height of 0 would ask for the device's default size, larger than
  // the font being shrunk, so one pixel is as small as it gets.
  int64_t height = room - 2 <= 0 ? 1 : std::max<int64_t>(full * (room - 2) / width, 1);
  const auto apply = [&] {
    lf.lfHeight = static_cast<LONG>(sign * height);
    font->SetHandle(CreateFontIndirect(&lf));
  };
  apply();
  width = CanvasTextWidth(Canvas, Text);
  while (width > room && height > 1) {
    --height;
    apply();
    const Integer next = CanvasTextWidth(Canvas, Text);
    if (next == width) break;
    width = next;
  }
}

void TextOutClipped(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text) {
  CanvasTextRect(Canvas, Rect, X, Y, Text);
}

void TextOutInside(TCanvas* Canvas, const TRect& Rect, const TRect& Box, const String& Text) {
  if (!Canvas) return;
  // Only a plain line can do without the clip: no background box to fill
  // (which the clip rectangle sizes), no right-to-left reading (which
  // places the line from the clip), no slanted glyphs reaching past their
  // advance, and a pixel to spare round the box for the rest.
  const bool inside = Box.Left > Rect.Left && Box.Right < Rect.Right && Box.Top >= Rect.Top &&
                      Box.Bottom <= Rect.Bottom && Text.size() <= LongTextLine;
  if (!inside || !Win32PlatformIsUnicode || Canvas->GetBrush()->GetStyle() != bsClear ||
      (Canvas->GetTextFlags() & ETO_RTLREADING) != 0 || Canvas->GetFont()->GetStyle().Contains(fsItalic)) {
    CanvasTextRect(Canvas, Rect, Box.Left, Box.Top, Text);
    return;
  }
  Canvas->Changing();
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  ExtTextOut(Canvas->GetHandle(), Box.Left, Box.Top, static_cast<UINT>(Canvas->GetTextFlags()), nullptr, Text.data(),
             static_cast<int>(Text.size()), nullptr);
  Canvas->Changed();
}

namespace {
TPoint PrintTextPolar(double Distance, double Degrees) {
  const double rad = Degrees * 3.14159265358979323846 / 180.0;
  return TPoint{SaturateInt32(RoundHalfAway(std::cos(rad) * Distance)),
                SaturateInt32(RoundHalfAway(std::sin(rad) * Distance))};
}
}  // namespace

void print_text::RotatedTextExtent(Integer& Width, Integer& Height, Integer Angle, Integer& OffsetY, Integer& OffsetX) {
  if (Width == 0) {
    // Nothing to turn; the caller still reads the offsets.
    OffsetY = OffsetX = 0;
    return;
  }
  const double w = Width, h = Height, a = Angle;
  const TPoint p1 = PrintTextPolar(h, a + 270);
  const TPoint p2 = PrintTextPolar(std::sqrt(w * w + h * h), a + std::atan(-h / w) * 180.0 / 3.14159265358979323846);
  const TPoint p3 = PrintTextPolar(w, a);
  const Integer minX = std::min({0, p1.X, p2.X, p3.X}), maxX = std::max({0, p1.X, p2.X, p3.X});
  const Integer minY = std::min({0, p1.Y, p2.Y, p3.Y}), maxY = std::max({0, p1.Y, p2.Y, p3.Y});
  OffsetX = std::abs(minX);
  Width = maxX - minX;
  OffsetY = maxY;
  Height = maxY - minY;
}

void GetRotatedTextExtent(Integer Width, Integer Height, Integer Angle, Integer& OffsetY, Integer& OffsetX) {
  print_text::RotatedTextExtent(Width, Height, Angle, OffsetY, OffsetX);
}

}  // namespace kelbox
