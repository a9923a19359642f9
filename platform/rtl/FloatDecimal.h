// Decimal digits of a floating-point or Currency value, shared by the number
// formatting routines. Internal to the runtime library.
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

// The shortest digits that read back as the same double: the number as it
// was typed, so that 1.005 rounds to 1.01 and 0.1 + 0.2 shows as 0.3.
TDecimal ShortestDecimal(double v);
// The exact digits of a Currency value.
TDecimal CurrencyDecimal(Currency c);
// Keeps at most `precision` significant digits and `decimals` digits after
// the point, halves away from zero. A result of zero loses its sign.
void RoundDecimal(TDecimal& d, int precision, int decimals);

// FloatToStrF's formats on decimal digits; `d` is unrounded.
String FormatDecimal(TDecimal d, TFloatFormat format, int32_t precision, int32_t digits, const TFormatSettings& fs);

}  // namespace kelbox::detail
