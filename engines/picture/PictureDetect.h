// Picture type detection: pictures travel through streams and BLOB fields
// as bare bytes, and a picture object picks its graphic class from a file
// extension, so the type is found from the first bytes.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Look from position 0 and leave the stream at 0 (an empty stream is
// answered at once, its position untouched).
bool IsBitmap(TStream* Stream);     // more than 14 bytes, "BM"
bool IsJpegImage(TStream* Stream);  // more than 2 bytes, $FF $D8
bool IsGifImage(TStream* Stream);   // more than 6 bytes, "GIF" in any case

// Look at the current position and leave it there.
bool IsEmfImage(TStream* Stream);  // more than 108 bytes: record type 1, " EMF" at 40
bool IsWmfImage(TStream* Stream);  // more than 22 bytes: placeable key and header checksum

// Reads the 6-byte icon header from position 0 and stands behind it; the
// type word at 2 must be 0 or 1. A stream shorter than the header raises
// the stream's read error: callers ask last, once the other tests have
// turned the bytes down, so only bytes too few for any picture get there.
bool IsIconImage(TStream* Stream);

// The content of a Paradox graphic BLOB: at least 8 bytes, the words 1 and
// $100, and at offset 4 the length of what follows the 8-byte header.
// Looks from position 0 and leaves the stream at 0.
bool IsParadoxGraphic(TStream* Content);

// The extension for picture bytes read from a grid stream, cell or column
// record: the first positive test of bitmap, JPEG, GIF, EMF, WMF, icon, in
// that order; empty when none answers. Fewer than 6 bytes that none of the
// first five takes raise the read error of the icon test.
String PictureStreamExtension(TStream* Stream);

// The graphic test of a BLOB field's content: JPEG, GIF, EMF, WMF, bitmap,
// Paradox graphic, in that order.
bool IsGraphicBlobContent(TStream* Content);

}  // namespace kelbox
