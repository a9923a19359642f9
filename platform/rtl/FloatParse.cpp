// Text to floating point and Currency under the format settings' decimal
// separator; blanks around the number are allowed, nothing else is.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Rewrites the number as plain ASCII with "." as the point and leaves the conversion to
// std::from_chars. The caller's value is written only on success.
bool ParseFloat(const String& s, double& value, Char decimal) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  if (b == e) return false;
  std::string text;
  size_t i = b;
  bool neg = false;
  // from_chars takes no leading plus, so the sign is cut off here and put back at the end.
  if (s[i] == u'+' || s[i] == u'-') {
    neg = s[i] == u'-';
    ++i;
  }
  // `magnitude` is the decimal position of the first significant digit,
  // telling an overflow from an underflow when the value cannot be held.
  size_t mantissa = 0;
  // Counted by hand: 12.5 gives 2 and 0.001 gives -2. The exponent is added later, so 1e400 ends
  // at 401 and 1e-400 at -399.
  long magnitude = 0;
  bool significant = false;
  while (i < e && s[i] >= u'0' && s[i] <= u'9') {
    significant = significant || s[i] != u'0';
    if (significant) ++magnitude;
    text.push_back(static_cast<char>(s[i++]));
    ++mantissa;
  }
  if (i < e && s[i] == decimal) {
    text.push_back('.');
    ++i;
    while (i < e && s[i] >= u'0' && s[i] <= u'9') {
      if (!significant && s[i] == u'0') --magnitude;
      significant = significant || s[i] != u'0';
      text.push_back(static_cast<char>(s[i++]));
      ++mantissa;
    }
  }
  // At least one digit is needed on either side of the point: "5." and ".5" pass, a lone sign or
  // point does not.
  if (mantissa == 0) return false;
  if (i < e && (s[i] == u'e' || s[i] == u'E')) {
    text.push_back('e');
    ++i;
    bool negExp = false;
    if (i < e && (s[i] == u'+' || s[i] == u'-')) {
      negExp = s[i] == u'-';
      text.push_back(static_cast<char>(s[i++]));
    }
    size_t expDigits = 0;
    long exponent = 0;
    while (i < e && s[i] >= u'0' && s[i] <= u'9') {
      // Stops growing once it has six digits, so a long run of exponent digits cannot overflow the
      // long.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - u'0');
      text.push_back(static_cast<char>(s[i++]));
      ++expDigits;
    }
    if (expDigits == 0) return false;
    magnitude += negExp ? -exponent : exponent;
  }
  // Whatever is left over, such as a blank inside the number or a second point, makes the whole
  // text invalid.
  if (i != e) return false;
  double v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (res.ptr != text.data() + text.size()) return false;
  if (res.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is an error.
    if (magnitude > 0) return false;
    v = 0;
  } else if (res.ec != std::errc()) {
    return false;
  }
  if (std::isinf(v)) return false;
  value = neg ? -v : v;
  return true;
}

}  // namespace

bool TryStrToFloat(const String& s, double& value, const TFormatSettings& fs) {
  return ParseFloat(s, value, fs.DecimalSeparator);
}

bool TryStrToFloat(const String& s, double& value) { return TryStrToFloat(s, value, FormatSettings()); }

double StrToFloat(const String& s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError(u"'" + s + u"' is not a valid floating point value");
  return v;
}

// A number too small for a double parses as zero, so "1e-400" gives 0 and not def.
double StrToFloatDef(const String& s, double def) {
  double v;
  return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToCurr(const String& s, Currency& value) {
  double v;
  if (!TryStrToFloat(s, v)) return false;
  // The bound itself is refused, for both signs, before the conversion to Currency is tried.
  if (!(std::fabs(v) < 922337203685477.0)) return false;
  value = Currency::FromDouble(v);
  return true;
}

Currency StrToCurr(const String& s) {
  Currency c;
  if (!TryStrToCurr(s, c)) throw EConvertError(u"'" + s + u"' is not a valid floating point value");
  return c;
}

Currency StrToCurrDef(const String& s, Currency def) {
  Currency c;
  // c is read only after a successful parse; text that is out of range for Currency gives def as
  // well.
  return TryStrToCurr(s, c) ? c : def;
}

}  // namespace kelbox
