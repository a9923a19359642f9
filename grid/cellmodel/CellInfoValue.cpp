// The value type of a cell with the rewrite of its text that a change of
// type performs, and the typed accessors of the text.
#include <cmath>
#include <limits>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/NumericText.h"
#include "grid/core/KelGrid.h"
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

void TCellInfo::SetValueType(TValueType Value) {
  if (static_cast<int>(Value) >= ValueTypeCount) return;  // no such type
  if (GetValueType() == Value) return;
  CheckNil();
  FData()->SetPacked(pf::ValueType, Value);
  const String text = FText.Get();
  if (text.empty() || FOwner->FPhase.Assigning() || IsFormulaText(text)) return;

  String result = text;
  switch (Value) {
    case vtWord: {
      result = IntToStr(TextToInteger(text));
      const size_t point = result.find(u'.');
      if (point != String::npos) result.resize(point);
      if (!AllDigits(result)) result.clear();
      break;
    }
    case vtInteger:
      result = IntToStr(TextToInteger(text));
      break;
    case vtNegInt: {
      const Integer i = TextToInteger(text);
      result = IntToStr(i > 0 ? 0 : i);
      break;
    }
    case vtFloat:
    case vtCurrency:
      result = FloatToStr(TextToFloat(text));
      break;
    case vtPosFloat: {
      const double d = TextToFloat(text);
      result = FloatToStr(d < 0 ? 0 : d);
      break;
    }
    case vtNegFloat: {
      const double d = TextToFloat(text);
      result = FloatToStr(d > 0 ? 0 : d);
      break;
    }
    default:
      break;
  }
  FText = result;
  DrawSelf();
}

Boolean TCellInfo::GetAsBoolean() const {
  const String text = GetText();
  if (SameText(text, u"True")) return true;
  if (SameText(text, u"False")) return false;
  return StrToIntDef(text, 0) != 0;
}

void TCellInfo::SetAsBoolean(Boolean Value) { SetText(Value ? u"1" : u"0"); }

Currency TCellInfo::GetAsCurrency() const { return AnsiStrToCurrDef(StringToAnsi(GetText()), Currency()); }

void TCellInfo::SetAsCurrency(Currency Value) {
  SetText(CurrToStr(Value));
  SetNumber(true);
}

TDateTime TCellInfo::GetAsDateTime() const { return StrToDateTime(GetText()); }

void TCellInfo::SetAsDateTime(TDateTime Value) { SetText(DateTimeToStr(Value)); }

double TCellInfo::GetAsFloat() const { return StrToFloatDef(GetText(), 0); }

void TCellInfo::SetAsFloat(double Value) {
  SetText(FloatToStr(Value));
  SetNumber(true);
}

Integer TCellInfo::GetAsInteger() const { return StrToIntDef(GetText(), 0); }

void TCellInfo::SetAsInteger(Integer Value) {
  SetText(IntToStr(Value));
  SetNumber(true);
}

}  // namespace kelbox
