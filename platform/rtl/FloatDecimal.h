// Decimal digits of a floating-point or Currency value, shared by the number
// formatting routines and the import's number texts; not installed.
#pragma once

#include <string>

#include "platform/rtl/SysUtils.h"

namespace kelbox::detail {

// value = 0.Digits * 10^Exponent; Digits has no leading or trailing zeros and
// is empty for zero.
struct TDecimal {
  enum Kind { dkNumber, dkInf, dkNaN };
  Kind Special = dkNumber;
  bool Negative = false;
  int Exponent = 0;
  std::string Digits;
  bool IsZero() const { return Special == dkNumber && Digits.empty(); }
};

// The double's exact value rounded half away from zero to 15 significant
// digits: right in the 15th digit, and the number as it was typed, so that
// 1.005 (stored a little below) rounds on to 1.01 and 0.1 + 0.2 shows as 0.3.
// Formats round these digits again to their own precision and decimals.
TDecimal DoubleDecimal(double v);
// The exact digits of a Currency value.
TDecimal CurrencyDecimal(Currency c);
// Keeps at most `precision` significant digits and `decimals` digits after
// the point, halves away from zero. A result of zero loses its sign.
void RoundDecimal(TDecimal& d, int precision, int decimals);

// FloatToStrF's formats on decimal digits; `d` is unrounded.
String FormatDecimal(TDecimal d, TFloatFormat format, int32_t precision, int32_t digits, const TFormatSettings& fs);

}  // namespace kelbox::detail
