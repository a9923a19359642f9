// Row access to device-independent pixels of our bitmaps: a reader over an
// existing bitmap in a chosen pixel format, and a writer that builds a new
// 8-bit or 24-bit DIB (rows bottom-up, each aligned to 32 bits, as the DIB
// layout has them) and hands it to a bitmap when done.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "content/gif/GIFTypes.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

#pragma pack(push, 1)
struct TGIFBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0, biHeight = 0;
  uint16_t biPlanes = 1, biBitCount = 0;
  uint32_t biCompression = 0, biSizeImage = 0;
  int32_t biXPelsPerMeter = 0, biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0, biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(TGIFBitmapInfoHeader) == 40);

// Bytes of a row of Pixels at BitsPerPixel, padded to Alignment bits.
KELBOX_API int64_t BytesPerScanline(int64_t PixelsPerScanline, int64_t BitsPerPixel, int64_t Alignment);
// The 40-byte header for the bitmap's size in PixelFormat (pf1bit, pf4bit,
// pf8bit or pf24bit; others raise "Unsupported PixelFormat").
KELBOX_API void InitializeBitmapInfoHeader(TBitmap* Bitmap, TGIFBitmapInfoHeader& Info, TPixelFormat PixelFormat);
// Header size with its full colour table, and the pixel bytes.
KELBOX_API void InternalGetDIBSizes(TBitmap* Bitmap, int32_t& InfoHeaderSize, int64_t& ImageSize,
                                    TPixelFormat PixelFormat);
// The bitmap's pixels as a bottom-up DIB: header and colour table into
// BitmapInfo, rows into Bits (both sized by InternalGetDIBSizes).
KELBOX_API bool InternalGetDIB(TBitmap* Bitmap, HPALETTE Palette, void* BitmapInfo, void* Bits,
                               TPixelFormat PixelFormat);

class KELBOX_API TDIB : public TObject {
 public:
  TDIB(TBitmap* ABitmap, TPixelFormat APixelFormat) : FBitmap(ABitmap), FPixelFormat(APixelFormat) {}
  virtual Byte* GetScanline(int32_t Row) = 0;

 protected:
  TBitmap* FBitmap;  // not owned
  TPixelFormat FPixelFormat;
};

// Converts the bitmap itself to the format and reads its rows (top first).
class KELBOX_API TDIBReader : public TDIB {
 public:
  TDIBReader(TBitmap* ABitmap, TPixelFormat APixelFormat);
  Byte* GetScanline(int32_t Row) override;
};

class KELBOX_API TDIBWriter : public TDIB {
 public:
  // pf8bit (colour table from the palette) or pf24bit; nothing is allocated
  // until the first row is asked for.
  TDIBWriter(TBitmap* ABitmap, TPixelFormat APixelFormat, int32_t AWidth, int32_t AHeight, HPALETTE APalette);
  // Loads the pixels into the bitmap.
  ~TDIBWriter() override;
  Byte* GetScanline(int32_t Row) override;
  void UpdateBitmap();
  // The DIB as built so far (header and colour table; rows bottom-up).
  const std::vector<Byte>& GetDIBInfo() const { return FDIBInfo; }
  const std::vector<Byte>& GetDIBBits() const { return FDIBBits; }

 private:
  void CreateDIB();
  std::vector<Byte> FDIBInfo;
  std::vector<Byte> FDIBBits;
  HPALETTE FPalette;  // not owned
  int32_t FHeight, FWidth;
};

}  // namespace kelbox
