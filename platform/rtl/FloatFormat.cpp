// FloatToStr, FloatToStrF, CurrToStr and the rounding helpers Round, Trunc,
// Frac and Int. Text comes from the value's exact digits rounded half away
// from zero to 15 significant digits, and never from the C locale.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace detail {

namespace {

// Restores the form that TDecimal promises. Dropping zeros at the end leaves Exponent alone
// because the digits stand after the point, and zero ends up with no digits, no sign and exponent
// 0.
void StripTrailingZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) {
    d.Exponent = 0;
    d.Negative = false;
  }
}

String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

// Digit at index k of the digit string, '0' outside it.
char DigitAt(const TDecimal& d, int k) {
  return k >= 0 && k < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(k)] : '0';
}

// Exponent is the number of integer digits, and DigitAt supplies zeros beyond the stored ones. p
// counts the digits still to come, so a separator follows when p - 1 is a nonzero multiple of
// three: "12345" with exponent 7 becomes 1,234,500.
String IntegerPart(const TDecimal& d, Char thousands) {
  String r;
  int n = d.Digits.empty() ? 0 : d.Exponent;
  if (n <= 0) return u"0";
  for (int p = n; p >= 1; --p) {
    r.push_back(static_cast<Char>(DigitAt(d, n - p)));
    if (thousands != 0 && p > 1 && (p - 1) % 3 == 0) r.push_back(thousands);
  }
  return r;
}

String FractionPart(const TDecimal& d, int count) {
  String r;
  int e = d.Digits.empty() ? 0 : d.Exponent;
  // Indexes before the first digit read as '0', which yields the zeros after the point. 0.005 is
  // "5" with exponent -2, so three places read indexes -2, -1 and 0 and give "005".
  for (int j = 1; j <= count; ++j) r.push_back(static_cast<Char>(DigitAt(d, e + j - 1)));
  return r;
}

String ExponentText(int e, int minDigits, bool plus) {
  String r;
  if (e < 0) r.push_back(u'-');
  else if (plus) r.push_back(u'+');
  String digits = IntToStr(std::abs(e));
  // Pads to minDigits but does not cut a longer exponent: 5 with two digits and a plus is "+05".
  if (static_cast<int>(digits.size()) < minDigits) r.append(static_cast<size_t>(minDigits) - digits.size(), u'0');
  return r + digits;
}

String SpecialText(const TDecimal& d) {
  if (d.Special == TDecimal::dkNaN) return u"NAN";
  return d.Negative ? u"-INF" : u"INF";
}

String GeneralText(TDecimal d, int precision, int digits, const TFormatSettings& fs) {
  // The 9999 decimals are out of reach for a double or Currency, so precision alone limits the
  // digits.
  RoundDecimal(d, precision, 9999);
  if (d.Digits.empty()) return u"0";
  String r = d.Negative ? u"-" : u"";
  // Scientific form starts when the integer part needs more digits than precision or when more
  // than three zeros follow the point: 0.0001 has exponent -3 and stays plain, 0.00001 has -4 and
  // becomes 1E-5.
  if (d.Exponent > precision || d.Exponent < -3) {
    r.push_back(static_cast<Char>(d.Digits[0]));
    if (d.Digits.size() > 1) {
      r.push_back(fs.DecimalSeparator);
      r += Ascii(d.Digits.substr(1));
    }
    r.push_back(u'E');
    // One digit now stands before the point instead of none, so the exponent is one lower than the
    // stored one.
    return r + ExponentText(d.Exponent - 1, digits, false);
  }
  r += IntegerPart(d, 0);
  // Digits left after the integer part: "125" with exponent 1 has two, for 1.25. Zero or less
  // means a whole number.
  int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
  if (decimals > 0) {
    r.push_back(fs.DecimalSeparator);
    r += FractionPart(d, decimals);
  }
  return r;
}

// number comes without a sign; the negative patterns add the minus or the parentheses themselves.
String CurrencyText(const String& number, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return number + c;
      case 2: return c + u" " + number;
      case 3: return number + u" " + c;
      // Also the result for format numbers outside the known ones, as is the default of the
      // negative patterns below.
      default: return c + number;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return u"(" + c + number + u")";
    case 2: return c + u"-" + number;
    case 3: return c + number + u"-";
    case 4: return u"(" + number + c + u")";
    case 5: return u"-" + number + c;
    case 6: return number + u"-" + c;
    case 7: return number + c + u"-";
    case 8: return u"-" + number + u" " + c;
    case 9: return u"-" + c + u" " + number;
    case 10: return number + u" " + c + u"-";
    case 11: return c + u" " + number + u"-";
    case 12: return c + u" -" + number;
    case 13: return number + u"- " + c;
    case 14: return u"(" + c + u" " + number + u")";
    case 15: return u"(" + number + u" " + c + u")";
    default: return u"-" + c + number;
  }
}

}  // namespace

TDecimal DoubleDecimal(double v) {
  TDecimal d;
  if (std::isnan(v)) {
    d.Special = TDecimal::dkNaN;
    return d;
  }
  d.Negative = std::signbit(v);
  if (std::isinf(v)) {
    d.Special = TDecimal::dkInf;
    return d;
  }
  if (v == 0) {
    // Negative zero loses its sign here, before any digits are made.
    d.Negative = false;
    return d;
  }
  // 17 correctly rounded digits settle the 15-digit rounding unless the two
  // after the 15th read "50": then the exact value is within half a unit in
  // the 17th digit of the halfway point, on either side of it, and only its
  // full expansion (at most 767 significant digits) tells which.
  constexpr int kSignificant = 15;
  constexpr int kExactDigits = 767;
  char buf[kExactDigits + 16];
  auto digits = [&](int count) {
    // In scientific form the precision counts the digits after the point, hence count - 1.
    // to_chars does not depend on the locale.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, count - 1);
    std::string text(buf, res.ptr);
    const size_t e = text.find('e');
    d.Digits.clear();
    for (size_t i = 0; i < e; ++i)
      if (text[i] != '.') d.Digits.push_back(text[i]);
    // The text reads d.ddd * 10^e while TDecimal means 0.dddd * 10^Exponent, so one is added.
    d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
  };
  // For 0.1 + 0.2 the 17 digits are 30000000000000004; the last two are "04", so rounding leaves
  // "3".
  digits(kSignificant + 2);
  if (d.Digits.compare(kSignificant, 2, "50") == 0) digits(kExactDigits);
  RoundDecimal(d, kSignificant, 9999);
  return d;
}

TDecimal CurrencyDecimal(Currency c) {
  TDecimal d;
  d.Negative = c.Raw < 0;
  // The negation is done unsigned, so that the lowest 64-bit value, which has no positive
  // counterpart, still gives its magnitude.
  uint64_t mag = c.Raw < 0 ? 0 - static_cast<uint64_t>(c.Raw) : static_cast<uint64_t>(c.Raw);
  if (mag == 0) {
    d.Negative = false;
    return d;
  }
  d.Digits = std::to_string(mag);
  // Raw counts ten-thousandths, so four of its digits are decimals: -12500 gives "12500" with
  // exponent 1, stripped to "125", for -1.25.
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  StripTrailingZeros(d);
  return d;
}

void RoundDecimal(TDecimal& d, int precision, int decimals) {
  if (d.Special != TDecimal::dkNumber || d.Digits.empty()) return;
  // The tighter of the two limits wins. 1.005 is "1005" with exponent 1, so two decimals keep
  // three digits; the next one is 5 and "100" becomes "101".
  long keep = std::min<long>(precision, static_cast<long>(d.Exponent) + decimals);
  if (keep >= static_cast<long>(d.Digits.size())) return;
  // The first digit lies at least two places below the last one kept, so the value is under a
  // tenth of that unit and rounds to zero. With keep equal to 0 it can still round up: 0.005 at
  // two decimals becomes 0.01.
  if (keep < 0) {
    d.Digits.clear();
    StripTrailingZeros(d);
    return;
  }
  bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = static_cast<int>(keep) - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      // Reached when the kept digits were all nines or none was kept. 9.99 at one decimal turns
      // "99" into "00", then "100" with exponent 2, which strips to "1" for 10.
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripTrailingZeros(d);
}

// The meaning of digits depends on the format: the least number of exponent digits for ffExponent
// and ffGeneral, the number of decimals for the others. Values out of range are clamped, not
// rejected.
String FormatDecimal(TDecimal d, TFloatFormat format, int32_t precision, int32_t digits, const TFormatSettings& fs) {
  if (d.Special != TDecimal::dkNumber) return SpecialText(d);
  precision = std::clamp(precision, 1, 19);
  switch (format) {
    case ffExponent: {
      digits = std::clamp(digits, 0, 4);
      RoundDecimal(d, precision, 9999);
      String r = d.Negative ? u"-" : u"";
      r.push_back(static_cast<Char>(DigitAt(d, 0)));
      if (precision > 1) {
        r.push_back(fs.DecimalSeparator);
        for (int i = 1; i < precision; ++i) r.push_back(static_cast<Char>(DigitAt(d, i)));
      }
      r.push_back(u'E');
      // Zero has no digits, so its exponent is given as 0 instead of -1.
      return r + ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, digits, true);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      digits = std::clamp(digits, 0, 18);
      // Rounds a copy, because the fallback to GeneralText must start from the unrounded digits;
      // rounding twice could change the last one.
      TDecimal rounded = d;
      RoundDecimal(rounded, precision, digits);
      // More integer digits than the precision holds: scientific instead.
      if (!rounded.Digits.empty() && rounded.Exponent > precision) return GeneralText(d, precision, 0, fs);
      String number = IntegerPart(rounded, format == ffFixed ? Char(0) : fs.ThousandSeparator);
      if (digits > 0) {
        number.push_back(fs.DecimalSeparator);
        number += FractionPart(rounded, digits);
      }
      if (format == ffCurrency) return CurrencyText(number, rounded.Negative, fs);
      // The sign is read after rounding, so -0.004 with two decimals shows as 0.00 without a
      // minus.
      return rounded.Negative ? u"-" + number : number;
    }
    case ffGeneral:
    default:
      return GeneralText(d, precision, std::clamp(digits, 0, 4), fs);
  }
}

}  // namespace detail

int64_t Round(double v) {
  double r = std::nearbyint(v);  // the default rounding mode takes halves to even
  // The upper bound is exclusive because 2^63 itself does not fit int64_t. Written as a negated
  // range test, the check also catches NaN; converting such values would be undefined.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EInvalidOperation("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

int64_t Trunc(double v) {
  double r = std::trunc(v);
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EInvalidOperation("Invalid floating point operation");
  return static_cast<int64_t>(r);
}

double Int(double v) { return std::trunc(v); }

// The sign is kept: Frac(-1.25) is -0.25.
double Frac(double v) { return v - std::trunc(v); }

String FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }

String FloatToStr(double v, const TFormatSettings& fs) {
  return detail::FormatDecimal(detail::DoubleDecimal(v), ffGeneral, 15, 0, fs);
}

String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings());
}

String FloatToStrF(double v, TFloatFormat format, int32_t precision, int32_t digits, const TFormatSettings& fs) {
  return detail::FormatDecimal(detail::DoubleDecimal(v), format, precision, digits, fs);
}

// 19 digits hold the largest 64-bit magnitude, so a Currency value loses nothing to the precision.
String CurrToStr(Currency v) { return detail::FormatDecimal(detail::CurrencyDecimal(v), ffGeneral, 19, 0, FormatSettings()); }

String CurrToStrF(Currency v, TFloatFormat format, int32_t digits) {
  return detail::FormatDecimal(detail::CurrencyDecimal(v), format, 19, digits, FormatSettings());
}

}  // namespace kelbox
