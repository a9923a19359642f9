// The grid unit's clipboard routines: raw blocks of a clipboard format in
// and out of streams, and the clipboard's plain text.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"
#include "platform/windows/WinTypes.h"

namespace kelbox {

// Opens the clipboard (without emptying it), stores the whole stream, read
// from position 0, under Format and closes it. Nothing is stored when no
// block can be had for the stream's size. The caller empties the clipboard
// first when only its own formats should be there; called between the
// caller's own open and close (once per format), the block joins the
// caller's forms and goes on the clipboard with them at its close.
KELBOX_API void CopyToClipbrd(TStream* Stream, UINT Format);
// Writes the whole block of Format at the stream's position and leaves the
// stream after it; the stream is untouched when the format is not there.
// The block may be longer than what was stored: readers rely on their own
// length fields.
KELBOX_API void LoadFromClipBoard(TStream* Stream, UINT Format);
// Unicode text when there is some, else the ANSI text converted from the
// process code page, else the empty text.
KELBOX_API WideString GetClipboardText();

}  // namespace kelbox
