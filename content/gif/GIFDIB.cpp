#include "content/gif/GIFDIB.h"

#include <QImage>
#include <cstring>

#include "platform/graphics/GDI.h"

namespace kelbox {

int64_t BytesPerScanline(int64_t PixelsPerScanline, int64_t BitsPerPixel, int64_t Alignment) {
  --Alignment;
  return ((PixelsPerScanline * BitsPerPixel + Alignment) & ~Alignment) / 8;
}

namespace {
int32_t BitCountOf(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: GIFError("Unsupported PixelFormat");
  }
}

void CheckDIBSize(int64_t Width, int64_t Height) {
  if (Width <= 0 || Height <= 0) GIFError("Invalid image dimensions");
  if (Width * Height > GIFMaxFramePixels) GIFError("Image is too large");
}
}  // namespace

void InitializeBitmapInfoHeader(TBitmap* Bitmap, TGIFBitmapInfoHeader& Info, TPixelFormat PixelFormat) {
  if (!Bitmap) throw GIFException("Invalid bitmap");
  Info = TGIFBitmapInfoHeader{};
  Info.biWidth = Bitmap->GetWidth();
  Info.biHeight = Bitmap->GetHeight();
  Info.biBitCount = static_cast<uint16_t>(BitCountOf(PixelFormat));
  Info.biPlanes = 1;
  Info.biCompression = 0;
  Info.biSizeImage =
      static_cast<uint32_t>(BytesPerScanline(Info.biWidth, Info.biBitCount, 32) * std::abs(int64_t(Info.biHeight)));
}

void InternalGetDIBSizes(TBitmap* Bitmap, int32_t& InfoHeaderSize, int64_t& ImageSize, TPixelFormat PixelFormat) {
  TGIFBitmapInfoHeader info;
  InitializeBitmapInfoHeader(Bitmap, info, PixelFormat);
  InfoHeaderSize = info.biBitCount <= 8 ? 40 + 4 * (1 << info.biBitCount) : 40;
  ImageSize = BytesPerScanline(info.biWidth, info.biBitCount, 32) * std::abs(int64_t(info.biHeight));
}

bool InternalGetDIB(TBitmap* Bitmap, HPALETTE Palette, void* BitmapInfo, void* Bits, TPixelFormat PixelFormat) {
  TGIFBitmapInfoHeader info;
  InitializeBitmapInfoHeader(Bitmap, info, PixelFormat);
  if (info.biWidth <= 0 || info.biHeight <= 0) return false;
  std::memcpy(BitmapInfo, &info, sizeof info);
  // A palette gives a paletted DIB its colours: each pixel becomes the
  // nearest of them. Without one the bitmap's own format decides them.
  PALETTEENTRY entries[256];
  const int32_t tableSize = info.biBitCount <= 8 ? 1 << info.biBitCount : 0;
  const UINT given = Palette && tableSize ? GetPaletteEntries(Palette, 0, static_cast<UINT>(tableSize), entries) : 0;
  QImage image;
  QList<QRgb> colors;
  if (given > 0) {
    for (UINT i = 0; i < given; ++i) colors.push_back(qRgb(entries[i].peRed, entries[i].peGreen, entries[i].peBlue));
    image = Bitmap->GetImage()
                .convertToFormat(QImage::Format_RGB32)
                .convertToFormat(QImage::Format_Indexed8, colors, Qt::ThresholdDither | Qt::AvoidDither);
  } else {
    // Work on a copy, so that the caller's bitmap keeps its own format.
    TBitmap copy;
    copy.Assign(Bitmap);
    copy.SetPixelFormat(PixelFormat);
    image = copy.GetImage();
    colors = image.colorTable();
    if (PixelFormat == pf1bit) image = image.convertToFormat(QImage::Format_Indexed8);
  }
  if (tableSize) {
    auto* table = static_cast<Byte*>(BitmapInfo) + 40;
    std::memset(table, 0, size_t(4) * tableSize);
    for (int32_t i = 0; i < tableSize && i < colors.size(); ++i) {
      table[4 * i] = static_cast<Byte>(qBlue(colors[i]));
      table[4 * i + 1] = static_cast<Byte>(qGreen(colors[i]));
      table[4 * i + 2] = static_cast<Byte>(qRed(colors[i]));
    }
  }
  const int64_t stride = BytesPerScanline(info.biWidth, info.biBitCount, 32);
  const int64_t rowBytes = BytesPerScanline(info.biWidth, info.biBitCount, 8);
  for (int32_t y = 0; y < info.biHeight; ++y) {
    Byte* dst = static_cast<Byte*>(Bits) + int64_t(info.biHeight - 1 - y) * stride;
    std::memset(dst, 0, static_cast<size_t>(stride));
    const Byte* src = image.constScanLine(y);
    if (info.biBitCount < 8) {
      // one index byte per pixel here; the DIB packs them from the high bits
      const int32_t bits = info.biBitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
      for (int32_t x = 0; x < info.biWidth; ++x)
        dst[x / perByte] |= static_cast<Byte>((src[x] & mask) << (8 - bits * (x % perByte + 1)));
    } else {
      std::memcpy(dst, src, static_cast<size_t>(rowBytes));
    }
  }
  return true;
}

TDIBReader::TDIBReader(TBitmap* ABitmap, TPixelFormat APixelFormat) : TDIB(ABitmap, APixelFormat) {
  if (FBitmap->GetPixelFormat() != APixelFormat) FBitmap->SetPixelFormat(APixelFormat);
}

Byte* TDIBReader::GetScanline(int32_t Row) { return static_cast<Byte*>(FBitmap->GetScanLine(Row)); }

TDIBWriter::TDIBWriter(TBitmap* ABitmap, TPixelFormat APixelFormat, int32_t AWidth, int32_t AHeight, HPALETTE APalette)
    : TDIB(ABitmap, APixelFormat), FPalette(APalette), FHeight(AHeight), FWidth(AWidth) {
  if (APixelFormat != pf8bit && APixelFormat != pf24bit) GIFError("Unsupported PixelFormat");
  if (AWidth == 0 || AHeight == 0) GIFError("Invalid image dimensions");
  CheckDIBSize(AWidth, std::abs(int64_t(AHeight)));
}

TDIBWriter::~TDIBWriter() {
  try {
    UpdateBitmap();
  } catch (...) {
    // A destructor must not throw; the bitmap then keeps what it had.
  }
}

void TDIBWriter::CreateDIB() {
  const bool eight = FPixelFormat == pf8bit;
  FDIBInfo.assign(eight ? 40 + 1024 : 40, 0);
  TGIFBitmapInfoHeader h;
  h.biWidth = FWidth;
  h.biHeight = FHeight;
  h.biBitCount = eight ? 8 : 24;
  if (eight) {
    PALETTEENTRY entries[256];
    const UINT n = FPalette ? GetPaletteEntries(FPalette, 0, 256, entries) : 0;
    Byte* table = FDIBInfo.data() + 40;
    for (UINT i = 0; i < n; ++i) {
      table[4 * i] = entries[i].peBlue;
      table[4 * i + 1] = entries[i].peGreen;
      table[4 * i + 2] = entries[i].peRed;
    }
    h.biClrUsed = 256;
    h.biClrImportant = n;
  }
  std::memcpy(FDIBInfo.data(), &h, sizeof h);
  const int64_t size = BytesPerScanline(FWidth, h.biBitCount, 32) * std::abs(int64_t(FHeight));
  try {
    FDIBBits.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Failed to allocate memory for GIF DIB");
  }
}

Byte* TDIBWriter::GetScanline(int32_t Row) {
  if (FDIBBits.empty()) CreateDIB();
  if (FDIBBits.empty()) GIFError("Image has no DIB");
  const int32_t height = std::abs(FHeight);
  if (Row < 0 || Row >= height) throw EInvalidGraphicOperation("Scan line index out of range");
  const int64_t stride = BytesPerScanline(FWidth, FPixelFormat == pf8bit ? 8 : 24, 32);
  const int64_t at = FHeight > 0 ? int64_t(FHeight - 1 - Row) : Row;
  return FDIBBits.data() + at * stride;
}

void TDIBWriter::UpdateBitmap() {
  if (FDIBBits.empty()) return;
  TMemoryStream ms;
  const uint32_t infoSize = static_cast<uint32_t>(FDIBInfo.size());
  const uint32_t total = 14 + infoSize + static_cast<uint32_t>(FDIBBits.size());
  Byte head[14] = {'B', 'M'};
  std::memcpy(head + 2, &total, 4);
  const uint32_t offset = 14 + infoSize;
  std::memcpy(head + 10, &offset, 4);
  ms.WriteBuffer(head, 14);
  ms.WriteBuffer(FDIBInfo.data(), infoSize);
  ms.WriteBuffer(FDIBBits.data(), static_cast<int64_t>(FDIBBits.size()));
  ms.SetPosition(0);
  FBitmap->LoadFromStream(&ms);
}

}  // namespace kelbox
