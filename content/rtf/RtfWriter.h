// Writing a QTextDocument as RTF that this reader, word processors and
// office suites read back: font and colour tables, character and paragraph
// formatting, tabs, bullets, tables, Unicode text with code-page
// fallbacks, and pictures and object groups with the payloads they were
// read with.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

class QTextDocument;

namespace kelbox {

KELBOX_API std::string DocumentToRtf(const QTextDocument& Doc);

}  // namespace kelbox
