// Documents read from RTF, kept by their bytes: painting a sheet of rich
// cells reads each distinct content once, and the renderers share the
// document (and its layout at a width) instead of reading it again.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <string>

class QTextDocument;

namespace kelbox {

// The document the RTF reads to, shared; read-only for its holders (the
// rich-edit control copies it before a change).
KELBOX_API std::shared_ptr<QTextDocument> CachedRtfDocument(const std::string& Rtf);
// Forgets every kept document (holders keep theirs).
KELBOX_API void ClearRtfDocumentCache();

}  // namespace kelbox
