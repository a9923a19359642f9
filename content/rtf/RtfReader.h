// Reading RTF into a QTextDocument: the fonts and colours of the tables,
// the style sheet's paragraph and character styles, character and
// paragraph formatting, tabs, bullets, tables (as QTextTable), Unicode and
// code-page text, pictures and embedded object groups. Anything else is
// skipped by the RTF rules (unknown destinations after \*, unknown control
// words), so damaged or foreign input gives the text that could be read,
// never an error.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

class QTextDocument;

namespace kelbox {

// True when the bytes start (after white space) with "{\rtf".
KELBOX_API bool LooksLikeRtf(const std::string& Bytes);

// Replaces the document's content with the RTF. Bytes that are not RTF are
// read as plain text in the ANSI code page.
KELBOX_API void RtfToDocument(const std::string& Rtf, QTextDocument& Doc);

}  // namespace kelbox
