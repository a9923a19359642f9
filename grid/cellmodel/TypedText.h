// The rewrites a cell's text takes when its value type or its count of
// decimals is set: the setters perform them, and the record's writer asks
// whether a record read back would perform one on the text it stores.
#pragma once

#include "grid/cellmodel/CellTypes.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Whether a change to the value type Type rewrites a text.
bool ValueTypeRewritesText(TValueType Type);
// Text as a change to the value type Type leaves it (a non-empty text that
// is no formula; other types keep it).
String ValueTypeText(TValueType Type, const String& Text);

// Whether setting the count of decimals rewrites the text of Type.
bool DigitsRewriteText(TValueType Type);
// Text as setting Digits decimals leaves it, for those types.
String DigitsText(Integer Digits, const String& Text);

// Whether a record that sets Type and then Digits over Text, read into a
// cell of another type and count, would leave another text than Text: a
// number kept whole under a format that shows fewer decimals (as an import
// leaves a workbook's number), or written with fewer than it shows.
bool TypedTextWouldChange(TValueType Type, Integer Digits, const String& Text);

}  // namespace kelbox
