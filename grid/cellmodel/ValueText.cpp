// Texts that read as a number or a time of day: what the grid writes out as
// a number, shows as '#' when it does not fit and computes with.
#include "grid/cellmodel/ValueText.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The plain decimal forms most number cells hold, an optional sign, digits
// and at most one decimal separator between digits, read in one pass to
// the value the general parsers give them: a whole number as the integer
// parser reads it (so "-0" is 0), one with decimals as the float parser
// reads it, through the same correctly rounded conversion. Anything else
// (blanks, exponents, hexadecimal, a lone sign or separator) is left to
// the general parsers: false.
bool QuickNumber(const String& Text, Char Decimal, double& Value) {
  const size_t n = Text.size();
  size_t i = 0;
  const bool neg = Text[0] == u'-';
  if (neg || Text[0] == u'+') ++i;
  char digits[32];
  size_t used = 0, point = 0;
  bool separator = false;
  uint64_t whole = 0;
  for (; i < n; ++i) {
    const Char c = Text[i];
    if (c >= u'0' && c <= u'9') {
      digits[used++] = static_cast<char>(c);
      whole = whole * 10 + static_cast<uint64_t>(c - u'0');
    } else if (c == Decimal && !separator && used > 0) {
      separator = true;
      point = used;
      digits[used++] = '.';
    } else {
      return false;
    }
  }
  if (used == 0 || (separator && point + 1 == used)) return false;
  if (!separator && used <= 18) {
    // Exact in 64 bits, and the sign of a zero is lost as the integer
    // parser loses it.
    Value = static_cast<double>(neg ? -static_cast<int64_t>(whole) : static_cast<int64_t>(whole));
    return true;
  }
  if (!separator) {
    // A longer whole number ("100000000000000000000", which a sheet's 1E+20
    // comes in as) overflows 64 bits: read as a decimal.
    double v = 0;
    const auto res = std::from_chars(digits, digits + used, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != digits + used) return false;
    Value = neg ? -v : v;
    return true;
  }
  // All the digits as one whole number, exact below 2^53, divided by a
  // power of ten that is exact too: one division rounds correctly, so the
  // quotient is the value the correctly rounded conversion gives.
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const size_t decimals = used - point - 1;
  double v = 0;
  if (whole < (uint64_t{1} << 53) && decimals < std::size(powers)) {
    v = static_cast<double>(whole) / powers[decimals];
  } else {
    const auto res = std::from_chars(digits, digits + used, v, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != digits + used) return false;
  }
  Value = neg ? -v : v;
  return true;
}

// The significant digits of a plain decimal text (a sign, digits and one
// separator): from its first digit other than zero to its last digit, or
// to its last one other than zero for a whole number (the zeros of
// 1000000000000000 are exact in any reader). More than 15 for any other
// text.
size_t SignificantDigits(const String& Text, Char Decimal) {
  size_t count = 0, upToLast = 0;
  bool separator = false;
  for (size_t i = Text[0] == u'+' || Text[0] == u'-' ? 1 : 0; i < Text.size(); ++i) {
    const Char c = Text[i];
    if (c >= u'0' && c <= u'9') {
      if (count > 0 || c != u'0') ++count;
      if (c != u'0') upToLast = count;
    } else if (c == Decimal && !separator) {
      separator = true;
    } else {
      return 16;
    }
  }
  return separator ? count : upToLast;
}

}  // namespace

bool TextAsNumber(const String& Text, double& Value) {
  if (Text.empty()) return false;
  const Boolean signedText = Text[0] == u'+' || Text[0] == u'-';
  const Char decimal = FormatSettings().DecimalSeparator;
  // A spreadsheet keeps 15 significant digits: a longer text of a plain
  // decimal goes out as a number only when it has no more than those
  // ("0.142857142857143"), and any other form within 15 characters.
  if (Text.size() > (signedText ? 16u : 15u) && (Text.size() > 24 || SignificantDigits(Text, decimal) > 15))
    return false;
  // Most texts are words: one whose first character past the blanks can
  // start no decimal number (a sign, a digit or the decimal separator) is
  // told apart without parsing it twice.
  size_t first = 0;
  while (first < Text.size() && Text[first] <= u' ') ++first;
  if (first == Text.size()) return false;
  if (const Char c = Text[first]; !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != decimal) return false;
  // The grid shows "$FF" or "0x10" as it is written: hexadecimal is text,
  // though the integer parser reads it.
  if (Text.find_first_of(u"$xX") != String::npos) return false;
  // A separator that is a digit, a sign or a blank would read differently
  // in the general parsers; no settings use one, but they stay exact.
  if (!(decimal >= u'0' && decimal <= u'9') && decimal != u'+' && decimal != u'-' && decimal > u' ') {
    if (QuickNumber(Text, decimal, Value)) return true;
  }
  int32_t i = 0;
  if (TryStrToInt(Text, i)) {
    Value = i;
    return true;
  }
  if (!TryStrToFloat(Text, Value)) return false;
  return std::isfinite(Value);
}

bool NumberShowsOtherwise(const String& Text) {
  // Blanks around it and a plus sign a number does not show.
  if (!Text.empty() && (Text.front() <= u' ' || Text.back() <= u' ' || Text.front() == u'+')) return true;
  size_t at = 0;
  while (at < Text.size() && Text[at] <= u' ') ++at;
  // A minus before nothing but zeros: the number is 0, which shows none.
  if (at < Text.size() && Text[at] == u'-') {
    double v = 0;
    if (TextAsNumber(Text, v) && v == 0) return true;
  }
  if (at < Text.size() && (Text[at] == u'+' || Text[at] == u'-')) ++at;
  const bool leadingZero = at + 1 < Text.size() && Text[at] == u'0' && Text[at + 1] >= u'0' && Text[at + 1] <= u'9';
  if (leadingZero) return true;
  if (Text.find_first_of(u"eE") == String::npos) return false;
  // A number too large or too small for plain digits is written by the
  // grid with an exponent ("6.02E23", "1E-10"): that writing is the
  // number's own, any other ("1e5") is how someone typed a text.
  double v = 0;
  return !TextAsNumber(Text, v) || FloatToStr(v) != Text;
}

bool TextAsTime(const String& Text, double& Value, const std::string*& Format) {
  static const std::string dateTime = "yyyy\\-mm\\-dd hh:mm:ss", clockTime = "hh:mm:ss", duration = "[hh]:mm:ss";
  // Most texts are words, told apart by their length or first character.
  if (Text.size() < 8 || Text.size() > 19 || Text[0] < u'0' || Text[0] > u'9') return false;
  // Reads Count digits at At into N.
  const auto digits = [&](size_t At, size_t Count, uint32_t& N) {
    if (At + Count > Text.size()) return false;
    N = 0;
    for (size_t i = At; i < At + Count; ++i) {
      if (Text[i] < u'0' || Text[i] > u'9') return false;
      N = N * 10 + static_cast<uint32_t>(Text[i] - u'0');
    }
    return true;
  };
  // The clock part from At to the end: hours (two digits at least), minutes
  // and seconds below 60.
  const auto clock = [&](size_t At, size_t MaxHourDigits, uint64_t& Seconds) {
    const size_t colon = Text.find(u':', At);
    if (colon == String::npos || colon - At < 2 || colon - At > MaxHourDigits || Text.size() != colon + 6 ||
        Text[colon + 3] != u':')
      return false;
    uint32_t h = 0, m = 0, s = 0;
    if (!digits(At, colon - At, h) || !digits(colon + 1, 2, m) || !digits(colon + 4, 2, s) || m > 59 || s > 59)
      return false;
    Seconds = uint64_t{h} * 3600 + m * 60 + s;
    return true;
  };
  uint64_t seconds = 0;
  if (Text.size() == 19 && Text[4] == u'-' && Text[7] == u'-' && Text[10] == u' ') {
    uint32_t y = 0, mo = 0, d = 0;
    TDateTime date = 0;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !clock(11, 2, seconds) || seconds >= 86400 ||
        !TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(mo), static_cast<uint16_t>(d), date) || date < 0)
      return false;
    Value = date + static_cast<double>(seconds) / 86400.0;
    Format = &dateTime;
    return true;
  }
  // Durations below ten million hours; longer ones are not a sheet's times.
  if (!clock(0, 7, seconds)) return false;
  Value = static_cast<double>(seconds) / 86400.0;
  Format = seconds < 86400 ? &clockTime : &duration;
  return true;
}

namespace {

// Whether Text is a number grouped by thousands ("1,234,567.5", "-12,345"):
// a sign, one to three digits, groups of three after each separator, then
// decimals.
bool GroupedNumber(const String& Text) {
  const Char group = FormatSettings().ThousandSeparator, decimal = FormatSettings().DecimalSeparator;
  size_t i = Text.starts_with(u'-') ? 1 : 0;
  const auto digits = [&] {
    const size_t from = i;
    while (i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9') ++i;
    return i - from;
  };
  const size_t lead = digits();
  if (lead == 0 || lead > 3 || i == Text.size() || Text[i] != group || group == decimal) return false;
  while (i < Text.size() && Text[i] == group) {
    ++i;
    if (digits() != 3) return false;
  }
  if (i < Text.size() && Text[i] == decimal) {
    ++i;
    if (digits() == 0) return false;
  }
  return i == Text.size();
}

}  // namespace

bool TextGoesOutAsValue(std::u16string_view Text) {
  // Most texts are words, told apart by their first character past the
  // blanks, which starts every number (a sign, a digit, the decimal
  // separator) and every time (a digit), before a copy is made to read it.
  size_t first = 0;
  while (first < Text.size() && Text[first] <= u' ') ++first;
  if (first == Text.size()) return false;
  if (const Char c = Text[first];
      !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != FormatSettings().DecimalSeparator)
    return false;
  const String text(Text);
  double v = 0;
  const std::string* format = nullptr;
  return (TextAsNumber(text, v) && !NumberShowsOtherwise(text)) || TextAsTime(text, v, format);
}

bool TextIsValue(const String& Text) { return TextGoesOutAsValue(Text) || GroupedNumber(Text); }

}  // namespace kelbox
