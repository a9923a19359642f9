/*
 * Converts between values, single-byte text and numbers for the evaluator, and raises its
 * calculation errors. Two readers turn text into reals: TokenToReal checks the grammar of number
 * tokens itself, while TextToReal relies on the platform's conversion. Both report failure by
 * returning false, whereas Num turns it into 0. The integer and rounding conversions check their
 * range before they convert and raise through OutOfRange, which like DivisionByZero ends in Fail.
 * Nothing is kept between calls.
 */
#include "engines/kelexp/ExpSupport.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::kelexp {

void Fail(const String& Message) { throw Exception(Message); }

void DivisionByZero(const String& Dividend) {
  Fail(u"Floating point division by zero \"" + Dividend + u" / 0\" 。");
}

void OutOfRange(const char* Function) {
  Fail(u"Calculate error: " + Utf8ToString(Function) + u" out of range.");
}

String OperandFaultText(char, bool) { return u"Calculate error: syntax tree fault."; }

AnsiString NarrowText(const Variant& v) {
  if (v.Type() == varDouble) return RealText(v.AsDouble());
  return StringToAnsi(v.AsString());
}

Variant TextValue(const AnsiString& s) { return Variant(s); }

bool TokenToReal(const AnsiString& text, double& value) {
  size_t i = 0, n = text.size();
  size_t digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits on both sides of the point are counted together, so 5. and .5 pass while a lone point
  // fails.
  if (digits == 0) return false;
  if (i < n && text[i] == 'E') {
    ++i;
    if (i < n && text[i] == '-') ++i;
    size_t expDigits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  // Anything left over refuses the token, such as the second point of 1.2.3, which the tokenizer
  // lets through as one number.
  if (i != n) return false;
  // from_chars reads "E" as an exponent too and never looks at the locale.
  double v = 0;
  // At least one digit was found, so the text is not empty and its first character can be read.
  const char* first = text.data();
  if (*first == '.') {
    // from_chars wants a digit before the point
    AnsiString padded = "0" + text;
    auto r = std::from_chars(padded.data(), padded.data() + padded.size(), v);
    if (r.ec == std::errc::result_out_of_range) v = HUGE_VAL;
    else if (r.ec != std::errc()) return false;
  } else {
    auto r = std::from_chars(first, first + n, v);
    if (r.ec == std::errc::result_out_of_range) {
      // a huge exponent is infinite, a tiny one 0
      size_t e = text.find('E');
      // from_chars leaves v unchanged when out of range, so the result is set here: 1E-400 becomes
      // 0 and is accepted, 1E400 becomes infinite and is refused below.
      v = (e != AnsiString::npos && e + 1 < n && text[e + 1] == '-') ? 0.0 : HUGE_VAL;
    } else if (r.ec != std::errc()) {
      return false;
    }
  }
  value = v;
  return std::isfinite(v);
}

AnsiString RealText(double v) { return StringToAnsi(FloatToStr(v)); }

bool TextToReal(const AnsiString& s, double& value) {
  double v = 0;
  if (!TryStrToFloat(AnsiToString(s), v) || !std::isfinite(v)) return false;
  // Assigned only on success, so a failed read leaves the caller's value as it was.
  value = v;
  return true;
}

double Num(const Variant& v) {
  switch (v.Type()) {
    case varDouble: {
      // the shortest text form keeps 15 significant digits
      double d = v.AsDouble();
      if (!std::isfinite(d)) return 0;
      char buf[40];
      // Rounding to 15 digits drops binary noise: 0.30000000000000004 comes back as 0.3.
      auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 15);
      double back = 0;
      std::from_chars(buf, r.ptr, back);
      return back;
    }
    case varSmallint:
    case varInteger:
    case varInt64: return static_cast<double>(v.AsInt64());
    default: {
      double d = 0;
      return TextToReal(StringToAnsi(VarToStr(v)), d) ? d : 0.0;
    }
  }
}

int64_t TruncInt64(double v, const char* Function) {
  // 2^63 is exact as a double; every double below it in magnitude fits.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) OutOfRange(Function);
  return static_cast<int64_t>(std::trunc(v));
}

int32_t TruncInt32(double v, const char* Function) {
  // The bounds lie one outside the lowest value and one above the highest because the fraction is
  // cut off afterwards: 2147483647.9 still fits as 2147483647.
  if (!(v > -2147483649.0 && v < 2147483648.0)) OutOfRange(Function);
  return static_cast<int32_t>(std::trunc(v));
}

double RoundHalfAway(double x) {
  // Keeps the value times 10000 within 64 bits: 9e14 gives 9e18, just under 2^63. The negated test
  // also refuses NaN.
  if (!(std::fabs(x) < 9e14)) OutOfRange("ROUND");
  // four decimals, the nearest ten-thousandth
  int64_t fixed = Currency::FromDouble(x).Raw;
  int64_t frac = fixed % 10000;
  // Must return from the fixed value, not from x: 2.99996 becomes 30000 in ten-thousandths and
  // gives 3, whereas truncating x would give 2.
  if (frac == 0) return static_cast<double>(fixed / 10000);
  if (frac < 0) frac = -frac;
  double whole = std::trunc(std::fabs(x));
  // The first decimal decides. For -2.5 the fraction is 5000, so whole goes from 2 to 3 and the
  // sign is put back, giving -3. 2.49996 is already 2.5000 here and gives 3.
  if (frac / 1000 >= 5) whole += 1;
  return x < 0 ? -whole : whole;
}

}  // namespace kelbox::kelexp
