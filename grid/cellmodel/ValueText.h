// Texts that read as a number or a time of day. A text cell holding one is
// a value to the rest of the system: an export writes it as a number, a
// formula computes with it, and a cell too narrow for it shows '#' rather
// than a cut-off text that reads as another value.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Whether Text reads as a number, and which: a decimal number, whole or
// with decimals by the process-wide settings; at most 15 characters (16
// with a leading sign), since a spreadsheet keeps 15 significant digits and
// a longer number would come back changed. Hexadecimal forms ("$FF",
// "0x10") are texts, as the grid shows them.
KELBOX_API bool TextAsNumber(const String& Text, double& Value);

// Whether a number would not show Text as it is written: leading zeros
// ("007"), an exponent other than the one the grid writes for a number
// too large or small for plain digits ("1e5", where "6.02E23" is a
// number's own), blanks around it (" 42"), a plus sign ("+1") or a minus
// before a zero ("-0"). Such a text in a text cell stays a text, though
// TextAsNumber reads it.
KELBOX_API bool NumberShowsOtherwise(const String& Text);

// Whether Text is a time of day or duration ("13:45:30", "36:00:00") or a
// date with a time ("2024-03-01 10:30:00"), the forms an import gives a
// sheet's times: Value is it in days and Format the number format that
// shows Text as it is written, so the time goes out as a time again.
KELBOX_API bool TextAsTime(const String& Text, double& Value, const std::string*& Format);

// Whether a text cell's Text goes out to a workbook as a number (shown as
// it is written) or a time, as above.
KELBOX_API bool TextGoesOutAsValue(std::u16string_view Text);

// Whether a text cell's Text is a value: one that goes out as a number or
// a time, or a number grouped by thousands ("1,234,567").
KELBOX_API bool TextIsValue(const String& Text);

}  // namespace kelbox
