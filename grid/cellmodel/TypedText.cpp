// The rewrites of a cell's text by its value type and decimals.
#include "grid/cellmodel/TypedText.h"

#include <cmath>
#include <limits>

#include "grid/cellmodel/CellRefText.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Rounds to the nearest integer, halves to the even neighbour, without
// depending on the floating-point rounding mode.
double RoundHalfEven(double v) {
  const double r = std::round(v);  // halves away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0.0) return r - std::copysign(1.0, v);
  return r;
}

// The text as an integer: an integer text as written, a number with a
// fraction rounded (halves to even); 0 for anything else or a value outside
// 32 bits.
Integer TextToInteger(const String& Text) {
  Integer i = 0;
  if (TryStrToInt(Text, i)) return i;
  double d = 0;
  if (!TryStrToFloat(Text, d) || !std::isfinite(d)) return 0;
  d = RoundHalfEven(d);
  if (d < static_cast<double>(std::numeric_limits<Integer>::min()) ||
      d > static_cast<double>(std::numeric_limits<Integer>::max()))
    return 0;
  return static_cast<Integer>(d);
}

// The text as a float; 0 for anything that is no finite number.
double TextToFloat(const String& Text) {
  double d = StrToFloatDef(Text, 0);
  if (!std::isfinite(d) || d == 0) d = 0;  // no "-0", no "INF"
  return d;
}

bool AllDigits(const String& S) {
  for (char16_t ch : S)
    if (ch < u'0' || ch > u'9') return false;
  return true;
}

}  // namespace

bool ValueTypeRewritesText(TValueType Type) {
  switch (Type) {
    case vtWord:
    case vtInteger:
    case vtNegInt:
    case vtFloat:
    case vtCurrency:
    case vtPosFloat:
    case vtNegFloat: return true;
    default: return false;
  }
}

String ValueTypeText(TValueType Type, const String& Text) {
  if (Text.empty() || IsFormulaText(Text)) return Text;
  String result = Text;
  switch (Type) {
    case vtWord: {
      result = IntToStr(TextToInteger(Text));
      const size_t point = result.find(u'.');
      if (point != String::npos) result.resize(point);
      if (!AllDigits(result)) result.clear();
      break;
    }
    case vtInteger: result = IntToStr(TextToInteger(Text)); break;
    case vtNegInt: {
      const Integer i = TextToInteger(Text);
      result = IntToStr(i > 0 ? 0 : i);
      break;
    }
    case vtFloat:
    case vtCurrency: result = FloatToStr(TextToFloat(Text)); break;
    case vtPosFloat: {
      const double d = TextToFloat(Text);
      result = FloatToStr(d < 0 ? 0 : d);
      break;
    }
    case vtNegFloat: {
      const double d = TextToFloat(Text);
      result = FloatToStr(d > 0 ? 0 : d);
      break;
    }
    default: break;
  }
  return result;
}

bool DigitsRewriteText(TValueType Type) {
  switch (Type) {
    case vtFloat:
    case vtNegInt:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency: return true;
    default: return false;
  }
}

String DigitsText(Integer Digits, const String& Text) {
  const String format = u"%." + IntToStr(Digits) + u"f";
  return Format(format, {StrToFloatDef(Text, 0)});
}

bool TypedTextWouldChange(TValueType Type, Integer Digits, const String& Text) {
  if (!ValueTypeRewritesText(Type) || Text.empty() || IsFormulaText(Text)) return false;
  const String typed = ValueTypeText(Type, Text);
  if (!DigitsRewriteText(Type)) return typed != Text;
  // The decimals are set after the type: a text they give back as it was
  // ("12.500" with 3) comes back whatever the type made of it.
  return DigitsText(Digits, Text) != Text || DigitsText(Digits, typed) != Text;
}

}  // namespace kelbox
