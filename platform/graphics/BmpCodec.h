// Private to the graphics classes: the device-independent bitmap format
// (the pixel part of .bmp files and of icon images) read and written with
// every length checked against the bytes that are there.
#pragma once

#include <QImage>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox::bmp {

struct Dib {
  QImage Image;       // Mono, Indexed8, RGB555, RGB16, BGR888, RGB32 or (alpha kept) ARGB32
  int BitsPerPixel = 0;
  size_t BitsEnd = 0;  // offset just past the pixel rows read
};

// Decodes a DIB that starts with its info header at Data. BitsOffset is
// where the pixel rows start (relative to Data), or -1 for "right after the
// colour table". Icon: the header's height covers the image and its mask,
// so the image has half of it; KeepAlpha: 32-bit pixels keep their fourth
// byte as alpha. Raises EInvalidGraphic on damaged or unsupported data.
Dib DecodeDib(const uint8_t* Data, size_t Size, int64_t BitsOffset, bool Icon, bool KeepAlpha);

// A whole .bmp file (file header first).
Dib DecodeFile(const uint8_t* Data, size_t Size);

// A .bmp file of Image at BitsPerPixel 1, 4, 8, 15, 16, 24 or 32 (Image is
// already in the matching format: Mono, Indexed8, RGB555, RGB16, BGR888,
// RGB32).
std::vector<uint8_t> EncodeFile(const QImage& Image, int BitsPerPixel);

}  // namespace kelbox::bmp
