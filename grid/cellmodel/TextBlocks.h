// The text block every stored record writes its strings with: a signed
// 32-bit byte count N, then N bytes of UTF-16LE (or, in streams older than
// version 9, N bytes of ANSI text). Also the temporary file names through
// which pictures and grid images pass.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// The version of the grid stream being read. The grid stream reader sets it
// to the version it found and puts the old value back when done; the record
// readers read their texts as ANSI while it is below 9.
extern KELBOX_API Integer GridStreamVersion;

// The first stream version whose texts are UTF-16.
constexpr Integer WideTextStreamVersion = 9;

KELBOX_API void SaveTextToStream(TStream* Stream, const String& Text);
// A negative N gives the empty text; an odd N gives N div 2 code units and
// leaves the last byte unread. A block that claims more bytes than the
// stream still holds, or whose length is cut short, raises EReadError.
KELBOX_API String LoadTextFromStream(TStream* Stream);
// As LoadTextFromStream, but below version 9 the N bytes are ANSI text.
KELBOX_API String LoadTextFromStream2(TStream* Stream, Integer Version);

// Temporary directory + a new braced GUID + Ext. The file is not created;
// Prefix is accepted for the callers' sake and not used.
KELBOX_API String GetTempFile(const String& Prefix, const String& Ext);
// Temporary directory + a new braced GUID + ".tmp".
KELBOX_API String GetUniqueTempFileName();

}  // namespace kelbox
