// The small vocabulary of the GIF codec: its exception, the colour entry and
// table types, versions and severities, and the stream routines every reader
// and writer of the codec shares.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

// Every hard error of the codec; a damaged file is an invalid graphic.
KELBOX_EXCEPTION(GIFException, EInvalidGraphic);

// One colour table entry in the on-disk order.
struct TGIFColor {
  Byte Red = 0, Green = 0, Blue = 0;
  bool operator==(const TGIFColor&) const = default;
};
static_assert(sizeof(TGIFColor) == 3);
using TColorMap = TGIFColor[256];
using PColorMap = TGIFColor*;

struct TUsageCount {
  int32_t Count;
  int32_t Index;
};

enum TGIFVersion : uint8_t { gvUnknown, gv87a, gv89a };
enum TGIFSeverity : uint8_t { gsInfo, gsWarning, gsError };

// Text lines of comment and plain-text blocks, as single-byte text.
using TGIFStrings = std::vector<AnsiString>;

class TGIFImage;
class TGIFSubImage;

// Frames and DIBs are refused beyond this many pixels before anything is
// allocated: a 16-bit descriptor could otherwise ask for 4 GiB.
// The palette entry flag the codec's palettes carry.
constexpr Byte PC_NOCOLLAPSE = 0x04;

constexpr int64_t GIFMaxFramePixels = MaxGraphicPixels;
// ... and images whose frames hold more than this many pixels in all.
constexpr int64_t GIFMaxImagePixels = 4 * MaxGraphicPixels;
// A code stream of N bytes holds at most N * 8 / 3 codes of 3 bits or
// more, and a code stands for at most 4,096 pixels (the longest string its
// table can hold); the narrower codes of code sizes 0 and 1 come only while
// a table is nearly empty and stand for a pixel or two each. A frame larger
// than its remaining bytes can fill is refused before its pixels are
// allocated.
constexpr int64_t GIFMaxPixelsPerCodeByte = 8 * 4096 / 3;

[[noreturn]] KELBOX_API void GIFError(const char* Message);
// Reads exactly Size bytes or raises "Premature end of data".
KELBOX_API void ReadCheck(TStream* Stream, void* Buffer, int32_t Size);
// One byte; -1 at the end of the stream (callers that do not care read 0).
KELBOX_API int ReadByteOrEnd(TStream* Stream);
KELBOX_API Byte ReadByte(TStream* Stream);
KELBOX_API void WriteByte(TStream* Stream, Byte Value);
// Lines as one chain of data sub-blocks (each line cut at 255 bytes, lines
// not separated) and one terminating zero byte.
KELBOX_API void WriteStrings(TStream* Stream, const TGIFStrings& Strings);
// Each sub-block read becomes one line, until a zero size or the end.
KELBOX_API void ReadStrings(TStream* Stream, TGIFStrings& Strings);
// Bits per pixel for a number of colours: 0, 1 for 1..2, else the smallest n >= 2.
KELBOX_API int32_t Colors2bpp(int32_t Count);
// Part of Whole in percent for a progress report, rounded to the nearest
// (100 for an empty whole).
KELBOX_API Byte GIFPercent(int64_t Part, int64_t Whole);
// A system object that could not be made: EOutOfResources.
[[noreturn]] KELBOX_API void GDIFailed();
// The handle itself, unless it is none.
template <class THandle>
THandle GDICheck(THandle Handle) {
  if (!Handle) GDIFailed();
  return Handle;
}

}  // namespace kelbox
