// The font block every stored record writes its fonts with: the face name
// as a 32-bit byte count and ANSI bytes, then Size (Int32), Charset (byte),
// Color (Int32) and one byte each for bold, italic, underline and
// strike-out. It is ANSI in every stream version. The underline byte is 2
// for a double underline, 1 for a single one.
#pragma once

#include "platform/graphics/Font.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

KELBOX_API void SaveFontToStream(TFont* Font, TStream* Stream);
// A name length of 0 (or below) keeps the font's name; size, charset,
// colour and style are replaced. A block cut short raises EReadError and
// leaves the font as it was.
KELBOX_API void LoadFontFromStream(TFont* Font, TStream* Stream);

}  // namespace kelbox
