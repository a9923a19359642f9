// Plain decimal numerals formatted straight from their digits. A sheet keeps
// most numbers as the text they were typed or read as, and shows them
// through the float formats; reading such a text into a double only to take
// the same digits out of it again is most of what formatting it costs.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// What FloatToStrF(v, Format, Precision, Digits, fs) gives for the double v
// that StrToFloat reads from Text with ReadSeparator as the decimal
// separator, and fs's separators DecimalSeparator and ThousandSeparator; true
// and the result in Out when Text is a plain numeral: an optional minus,
// digits, and optionally ReadSeparator followed by digits, with at most 15
// significant digits (a double holds those exactly) and at most 40 digits.
// False, Out untouched, for any other text (blanks, a plus, an exponent, more
// digits) and for ffCurrency: the caller then reads and formats the double.
KELBOX_API bool TryFormatDecimalText(const String& Text, Char ReadSeparator, TFloatFormat Format, int32_t Precision,
                                     int32_t Digits, Char DecimalSeparator, Char ThousandSeparator, String& Out);

}  // namespace kelbox
