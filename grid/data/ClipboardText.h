// The text forms of a copied block and the reading of tabular text that
// other programs (or this grid) put on the clipboard.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

// A field of tab-separated text: as it is, or in double quotes with every
// quote doubled when it holds a TAB, CR, LF or a double quote, as
// spreadsheets write it, so that the text reads back into the same cells.
void AppendTabField(String& Out, const String& Field);
// A CSV field: always in double quotes, every quote inside doubled.
void AppendCsvField(String& Out, const String& Field);

// Tabular text as lines of fields. Outside quotes a line ends at CR LF, LF
// or a lone CR and a field at TAB. A double quote is special only at the
// start of a field: the field then runs to the closing quote, "" inside
// standing for one quote, and what follows the closing quote up to the TAB
// or line end is kept as it is; elsewhere a quote is an ordinary character.
// The line end after the last line and a TAB at the end of a line give no
// empty last line or field.
using TTabularText = std::vector<std::vector<String>>;
TTabularText ParseTabularText(const String& Text);
// Whether pasting the text fills a table rather than one cell: it holds a
// TAB or a line end.
bool IsTabularText(const String& Text);

}  // namespace kelbox
