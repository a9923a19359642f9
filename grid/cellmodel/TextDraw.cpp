#include "grid/cellmodel/TextDraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/ValueText.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
thread_local uint64_t tTextCharsLaidOut = 0;

// What an ANSI text function sees of a text: its characters through the
// process code page (unknown ones become "?"), back in UTF-16.
String ThroughAnsi(const Char* Text, Integer Count) {
  size_t n = 0;
  if (Count == -1) {
    while (Text[n]) ++n;
  } else {
    n = static_cast<size_t>(Count);
  }
  return AnsiToString(StringToAnsi(String(Text, n)));
}

TSize CanvasTextExtent(TCanvas* Canvas, const String& Text) {
  TSize size{0, 0};
  if (!Canvas) return size;
  CountTextCharsLaidOut(Text.size());
  Canvas->RequiredState(csHandleValid | csFontValid);
  const HDC dc = Canvas->GetHandle();
  if (Win32PlatformIsUnicode) {
    GetTextExtentPoint32(dc, Text.data(), static_cast<int>(Text.size()), &size);
  } else {
    const String t = AnsiToString(StringToAnsi(Text));
    GetTextExtentPoint32(dc, t.data(), static_cast<int>(t.size()), &size);
  }
  return size;
}

void Output(HDC dc, Integer X, Integer Y, UINT Options, const TRect* R, const String& Text) {
  const String t = Win32PlatformIsUnicode ? Text : AnsiToString(StringToAnsi(Text));
  ExtTextOut(dc, X, Y, Options, R, t.data(), static_cast<int>(t.size()), nullptr);
}

double Rad(double deg) { return deg * 3.14159265358979323846 / 180.0; }
Integer R(double v) { return static_cast<Integer>(std::nearbyint(v)); }  // halves to even

// The sine of a whole number of degrees, taken from the angle within one
// turn and exact where it is 0, a half or 1: a product that is half way
// stays half way, so its rounding does not depend on how many turns the
// angle is written with.
double SinDeg(int64_t Deg) {
  const int a = static_cast<int>((Deg % 360 + 360) % 360);
  const auto quarter = [](int r) { return r == 0 ? 0.0 : r == 30 ? 0.5 : r == 90 ? 1.0 : std::sin(Rad(r)); };
  switch (a / 90) {
    case 0: return quarter(a % 90);
    case 1: return quarter(90 - a % 90);
    case 2: return -quarter(a % 90);
    default: return -quarter(90 - a % 90);
  }
}
double CosDeg(int64_t Deg) { return SinDeg(Deg + 90); }
}  // namespace

uint64_t TextCharsLaidOut() { return tTextCharsLaidOut; }
void CountTextCharsLaidOut(uint64_t Chars) { tTextCharsLaidOut += Chars; }

Integer KelDrawText(HDC DC, const Char* Text, Integer Count, TRect& Rect, UINT Format) {
  if (Text != nullptr && Count > 0) CountTextCharsLaidOut(static_cast<uint64_t>(Count));
  if (Win32PlatformIsUnicode || !Text || Count < -1) return DrawText(DC, Text, Count, &Rect, Format);
  const String t = ThroughAnsi(Text, Count);
  return DrawText(DC, t.c_str(), -1, &Rect, Format);
}

void CanvasTextOut(TCanvas* Canvas, Integer X, Integer Y, const String& Text) {
  if (!Canvas) return;
  Canvas->Changing();
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  const Integer width = CanvasTextWidth(Canvas, Text);
  if (Canvas->GetCanvasOrientation() == coRightToLeft) X += width + 1;
  Output(Canvas->GetHandle(), X, Y, static_cast<UINT>(Canvas->GetTextFlags()), nullptr, Text);
  Canvas->SetPenPos(TPoint{X + width, Y});
  Canvas->Changed();
}

void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text) {
  if (!Canvas) return;
  Canvas->Changing();
  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  UINT options = ETO_CLIPPED | static_cast<UINT>(Canvas->GetTextFlags());
  if (Canvas->GetBrush()->GetStyle() != bsClear) options |= ETO_OPAQUE;
  if ((Canvas->GetTextFlags() & ETO_RTLREADING) && Canvas->GetCanvasOrientation() == coRightToLeft) {
    X += CanvasTextWidth(Canvas, Text) + 1;
    Output(Canvas->GetHandle(), X, Y, options, &Rect, Text);
    Canvas->Changed();
    return;
  }
  // A line drawn from its left end loses nothing but clipped glyphs when it
  // ends once it is past the right edge by two line heights (room for the
  // last glyph's overhang and for shaping across the cut).
  size_t shown = Text.size();
  const UINT align = GetTextAlign(Canvas->GetHandle());
  if (shown > LongTextLine && (align & (TA_RIGHT | TA_CENTER | TA_UPDATECP)) == 0) {
    const int64_t span = int64_t{Rect.Right} - X;
    shown = span < 0 ? 0 : GrowingStart(Text.data(), Text.size(), LongTextLine, [&](size_t Length) {
      const TSize size = CanvasTextExtent(Canvas, Text.substr(0, Length));
      return size.cx > span + 2 * int64_t{size.cy};
    });
  }
  Output(Canvas->GetHandle(), X, Y, options, &Rect, shown == Text.size() ? Text : Text.substr(0, shown));
  Canvas->Changed();
}

Integer CanvasTextWidth(TCanvas* Canvas, const String& Text) { return CanvasTextExtent(Canvas, Text).cx; }
Integer CanvasTextHeight(TCanvas* Canvas, const String& Text) { return CanvasTextExtent(Canvas, Text).cy; }

bool IsNumberText(TValueType ValueType, const String& Text, TCellType CellType, bool Coded) {
  // A text without a digit is no number, whatever the cell's type. A date
  // cell's "2024-02-29" cut to "4-02-29" reads as another date; a text
  // cell's "123456789" cut to "456789" as another number.
  if (Text.find_first_of(u"0123456789") == String::npos) return false;
  return IsNumberValueType(ValueType) || CellType == ctDate || Coded || (ValueType == vtString && TextIsValue(Text));
}

namespace {
// The longest line Height thick whose box, turned by Angle, fits a Width x
// Height box. Along an axis the thickness is left out, as a line's height
// is where it is not turned: a number shows whole when its digits do.
double LineRoom(double Width, double Height, double Thick, Integer Angle) {
  const double turn = (Angle % 360) * 3.14159265358979323846 / 180.0;
  const double c = std::abs(std::cos(turn)), s = std::abs(std::sin(turn));
  if (s < 1e-9) return Width;
  if (c < 1e-9) return Height;
  return std::max(0.0, std::min((Width - Thick * s) / c, (Height - Thick * c) / s));
}

// A canvas of the screen's resolution for measures that must not depend on
// the device a cell goes to.
TCanvas* ReferenceCanvas() {
  thread_local std::unique_ptr<TBitmap> bitmap;
  if (!bitmap) {
    bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(1, 1);
  }
  return bitmap->GetCanvas();
}
}  // namespace

bool NumberFits(const TFont& Font, const String& Text, const TNumberBox& Box, double Scale) {
  TCanvas* c = ReferenceCanvas();
  c->GetFont()->Assign(Font);
  if (!Box.Stacked) {
    const TSize size = CanvasTextExtent(c, Text);
    return size.cx * Scale <= LineRoom(Box.Width, Box.Height, size.cy * Scale, Box.Angle);
  }
  // One column of characters, as the vertical layout stacks them: a space
  // takes one pixel, a bracket lies on its side.
  double height = 0;
  size_t count = 0;
  for (size_t i = 0; i < Text.size(); ++i) {
    const size_t n = Text[i] >= 0xD800 && Text[i] <= 0xDBFF && i + 1 < Text.size() ? 2 : 1;
    const TSize size = CanvasTextExtent(c, Text.substr(i, n));
    const bool bracket = String(u"()[]{}<>:\uFF1A").find(Text[i]) != String::npos;
    height += Text[i] == u' ' ? 1.0 : (bracket ? size.cx : size.cy) * Scale;
    ++count;
    i += n - 1;
  }
  return height + double(Box.Space) * (count > 0 ? count - 1 : 0) <= Box.Height;
}

String NumberMarks(TCanvas* Canvas, const TNumberBox& Box) {
  const TSize mark = CanvasTextExtent(Canvas, u"#");
  double marks = 0;
  if (Box.Stacked) {
    const double step = double(mark.cy) + Box.Space;
    marks = step > 0 ? (double(Box.Height) + Box.Space) / step : 1;
  } else {
    marks = LineRoom(Box.Width, Box.Height, mark.cy, Box.Angle) / std::max<Integer>(mark.cx, 1);
  }
  return String(static_cast<size_t>(std::clamp(std::floor(marks), 1.0, double(LongTextLine))), u'#');
}

String GeneralNumberToFit(double V, const std::function<bool(const String&)>& Fits) {
  if (!std::isfinite(V)) return String();
  const String full = FloatToStr(V);
  if (Fits(full)) return full;
  // Fewer decimals, while the number keeps a digit that is not zero.
  const size_t point = full.find(u'.');
  if (full.find(u'E') == String::npos && point != String::npos) {
    for (auto decimals = static_cast<int32_t>(full.size() - point - 2); decimals >= 0; --decimals) {
      String s = FloatToStrF(V, ffFixed, 15, decimals);
      if (s.find(u'.') != String::npos) {
        while (s.back() == u'0') s.pop_back();
        if (s.back() == u'.') s.pop_back();
      }
      if (s.find_first_of(u"123456789") == String::npos) break;
      if (Fits(s)) return s;
    }
  }
  // The scientific form with fewer and fewer digits.
  for (int32_t digits = 15; digits >= 1; --digits) {
    String s = FloatToStrF(V, ffExponent, digits, 2);
    const size_t e = s.find(u'E');
    if (e == String::npos) return String();
    String mantissa = s.substr(0, e);
    if (mantissa.find(u'.') != String::npos) {
      while (mantissa.back() == u'0') mantissa.pop_back();
      if (mantissa.back() == u'.') mantissa.pop_back();
    }
    s = mantissa + s.substr(e);
    if (Fits(s)) return s;
  }
  return String();
}

namespace {

// A General number that does not fit as Text: fewer digits where they fit.
String FittedGeneral(const String& Text, const std::function<bool(const String&)>& Fits) {
  double v = 0;
  return TryStrToFloat(Text, v) ? GeneralNumberToFit(v, Fits) : String();
}

}  // namespace

String NumberTextToFit(TCanvas* Canvas, TValueType ValueType, const String& Text, const TNumberBox& Box,
                       TCellType CellType, bool Coded, bool General) {
  if (!Canvas || !IsNumberText(ValueType, Text, CellType, Coded) || NumberFits(*Canvas->GetFont(), Text, Box))
    return Text;
  if (General) {
    const String fitted = FittedGeneral(Text, [&](const String& S) { return NumberFits(*Canvas->GetFont(), S, Box); });
    if (!fitted.empty()) return fitted;
  }
  return NumberMarks(Canvas, Box);
}

String NumberTextToFit(TCanvas* Canvas, TValueType ValueType, const String& Text, Integer Width, TCellType CellType,
                       bool Coded, bool General) {
  if (!IsNumberText(ValueType, Text, CellType, Coded) || CanvasTextWidth(Canvas, Text) <= Width) return Text;
  if (General) {
    const String fitted = FittedGeneral(Text, [&](const String& S) { return CanvasTextWidth(Canvas, S) <= Width; });
    if (!fitted.empty()) return fitted;
  }
  return NumberMarks(Canvas, TNumberBox{Width, 0});
}

HFONT CreateAngleFont(TFont* Font, Integer Angle) {
  if (!Font) return nullptr;
  LOGFONT lf;
  lf.lfHeight = Font->GetHeight();
  lf.lfWidth = 0;
  // A turn is a turn: any angle a file holds gives a representable escapement.
  lf.lfEscapement = (Angle % 360) * 10;
  lf.lfOrientation = 0;
  const TFontStyles st = Font->GetStyle();
  lf.lfWeight = st.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = st.Contains(fsItalic);
  lf.lfUnderline = UnderlineByte(st);
  lf.lfStrikeOut = st.Contains(fsStrikeOut);
  lf.lfCharSet = Font->GetCharset();
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 0;
  switch (Font->GetPitch()) {
    case fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  String name = Font->GetName();
  String upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - 32) : c; });
  if (upper == u"DEFAULT") name = DefFontDataName;
  SetLogFontFaceName(lf, name);
  return CreateFontIndirect(&lf);
}

void RotatedTextExtent(Integer& Width, Integer& Height, Integer Angle, Integer& X, Integer& Y) {
  if (Width == 0) return;
  const double w = Width, h = Height, sinA = SinDeg(Angle), cosA = CosDeg(Angle);
  // The end of the left edge, at A + 270 degrees: (sin A, -cos A) x H.
  const Integer p1x = R(sinA * h), p1y = R(-cosA * h);
  // The far corner, at A + arctan(-H / W) and the diagonal's length, with
  // the angle sum written out, so no angle in between is rounded.
  const double along = std::abs(w), across = w < 0 ? -h : h;
  const Integer p2x = R(along * cosA + across * sinA), p2y = R(along * sinA - across * cosA);
  const Integer p3x = R(cosA * w), p3y = R(sinA * w);
  const Integer minX = std::min({0, p1x, p2x, p3x}), maxX = std::max({0, p1x, p2x, p3x});
  const Integer minY = std::min({0, p1y, p2y, p3y}), maxY = std::max({0, p1y, p2y, p3y});
  X = std::abs(minX);
  Width = maxX - minX;
  Y = maxY;
  Height = maxY - minY;
}

void RotatedTextOrigin(Integer Width, Integer Height, Integer Angle, Integer& X, Integer& Y) {
  RotatedTextExtent(Width, Height, Angle, X, Y);
}

}  // namespace kelbox
