// Plain decimal numerals formatted from their digits (see DecimalText.h).
#include "platform/rtl/DecimalText.h"

#include "platform/rtl/FloatDecimal.h"

namespace kelbox {

namespace {

// A decimal with this many significant digits reads into the nearest double
// and back to the same digits at 15 significant digits, which is what the
// float formats start from; the digit limit keeps the value far inside the
// range of normal doubles.
constexpr int kExactDigits = 15;
constexpr int kMaxDigits = 40;

// The digits of a plain numeral as the float formats take them: no leading
// or trailing zeros, value 0.Digits * 10^Exponent; false when Text is not one.
bool PlainDecimal(const String& Text, Char Separator, detail::TDecimal& D) {
  size_t i = 0;
  const size_t n = Text.size();
  const bool negative = i < n && Text[i] == u'-';
  if (negative) ++i;
  const size_t intStart = i;
  while (i < n && Text[i] >= u'0' && Text[i] <= u'9') ++i;
  const size_t intEnd = i;
  if (intEnd == intStart) return false;
  size_t fracStart = i, fracEnd = i;
  if (i < n) {
    if (Text[i] != Separator) return false;
    fracStart = ++i;
    while (i < n && Text[i] >= u'0' && Text[i] <= u'9') ++i;
    fracEnd = i;
    if (fracEnd == fracStart || i != n) return false;
  }
  if ((intEnd - intStart) + (fracEnd - fracStart) > static_cast<size_t>(kMaxDigits)) return false;
  D = detail::TDecimal{};
  int exponent = static_cast<int>(intEnd - intStart);
  bool leading = true;
  auto take = [&](size_t From, size_t To) {
    for (size_t k = From; k < To; ++k) {
      if (leading && Text[k] == u'0') {
        --exponent;
        continue;
      }
      leading = false;
      D.Digits.push_back(static_cast<char>(Text[k]));
    }
  };
  take(intStart, intEnd);
  take(fracStart, fracEnd);
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  if (D.Digits.size() > static_cast<size_t>(kExactDigits)) return false;
  if (!D.Digits.empty()) {
    D.Negative = negative;
    D.Exponent = exponent;
  }
  return true;
}

}  // namespace

bool TryFormatDecimalText(const String& Text, Char ReadSeparator, TFloatFormat Format, int32_t Precision,
                          int32_t Digits, Char DecimalSeparator, Char ThousandSeparator, String& Out) {
  if (Format == ffCurrency) return false;
  detail::TDecimal d;
  if (!PlainDecimal(Text, ReadSeparator, d)) return false;
  // The formats other than currency read only the two separators; the
  // settings are made once per thread and not copied per call.
  thread_local TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = DecimalSeparator;
  fs.ThousandSeparator = ThousandSeparator;
  Out = detail::FormatDecimal(std::move(d), Format, Precision, Digits, fs);
  return true;
}

}  // namespace kelbox
