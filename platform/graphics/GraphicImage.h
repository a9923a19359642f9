// Private to the graphics classes: byte reading with limits, and blits of
// QImage pixels through the DC routines (so clipping, mapping and printer
// DCs behave as for any other drawing).
#pragma once

#include <QImage>
#include <vector>

#include "platform/graphics/GDI.h"
#include "platform/rtl/Streams.h"

namespace kelbox::gfx {

// Every byte from the stream's position to its end (the buffer never grows
// beyond what the stream holds). At most Limit bytes when Limit >= 0.
std::vector<uint8_t> ReadRest(TStream* Stream, int64_t Limit = -1);

// Little-endian fields of a byte buffer; the caller has checked the bounds.
inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }
void PutU16(std::vector<uint8_t>& b, uint16_t v);
void PutU32(std::vector<uint8_t>& b, uint32_t v);

// Image stretched onto Dest of dc with the raster operation.
void BlitImage(HDC dc, const TRect& Dest, const QImage& Image, DWORD Rop);
// Image stretched onto Dest, leaving the pixels alone where Mask (same
// size) is white.
void BlitImageMasked(HDC dc, const TRect& Dest, const QImage& Image, const QImage& Mask);
// A mask that is white where the image has the colour Key (0x00BBGGRR).
QImage MaskOfColor(const QImage& Image, COLORREF Key);
// A mask that is white where the image's alpha is below one half.
QImage MaskOfAlpha(const QImage& Image);

}  // namespace kelbox::gfx
