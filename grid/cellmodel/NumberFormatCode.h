// A spreadsheet's number format code, and a value shown through it as the
// sheet shows it: sections for positive, negative and zero numbers and for
// texts; digit placeholders (0 # ?), grouping, per cent, scientific and
// fraction forms, dates and times, quoted literals, escapes, spacing and
// bracketed colours, conditions and currency symbols.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// The longest code a cell keeps: a workbook's codes are far shorter (a
// spreadsheet allows 255 characters).
inline constexpr size_t MaxNumberFormatCodeLength = 255;

// V as Code shows it. A half rounds away from zero, as the sheet rounds it;
// a spacing (_x) and a fill (*x) show nothing, since the width of the place
// the text goes is not known here.
KELBOX_API String FormatNumberCode(const String& Code, double V);

// A text as Code shows it: its section for texts (the fourth, or a first
// that holds "@" and nothing for numbers), else the text unchanged.
KELBOX_API String FormatTextCode(const String& Code, const String& Text);

// Whether Code has a section for texts (the fourth, or a first that holds
// "@" and nothing for numbers), which FormatTextCode shows a text through.
KELBOX_API bool NumberCodeHasTextSection(const String& Code);

// Whether Code shows numbers as dates or times (its section for positive
// numbers names a day, month, year, hour, minute or second).
KELBOX_API bool NumberCodeShowsDate(const String& Code);

// Whether Code shows a text as a text and nothing else ("@").
KELBOX_API bool NumberCodeIsText(const String& Code);

// A cell's text as Code shows it: a number, a date or time in the grid's
// forms (yyyy-mm-dd, hh:nn:ss, both, or hours past a day) through Code's
// sections for numbers, any other text through its section for texts.
// Screen and paper both show a cell with a code through this.
KELBOX_API String ShowCellThroughCode(const String& Code, const String& Text);

// The colour Code names ([Red], [Color10]) for the section that shows Text
// (a number, date or time as ShowCellThroughCode reads it, else a text):
// false when that section names none.
KELBOX_API bool NumberCodeColor(const String& Code, const String& Text, TColor& Color);

class TCellInfo;
// The colour Cell's code gives its value (its text or its formula's), if
// any: the colour its text is drawn in on screen and on paper.
KELBOX_API bool CellCodeColor(const TCellInfo& Cell, TColor& Color);

// Whether Cell shows its value (its number, date or time, or its formula's)
// through its number format code, rather than a text or no code at all.
KELBOX_API bool CellShowsValueThroughCode(const TCellInfo& Cell);

// Whether that code is a sheet's General format, which shows as many of a
// number's digits as the cell has room for.
KELBOX_API bool CellShowsGeneral(const TCellInfo& Cell);

}  // namespace kelbox
