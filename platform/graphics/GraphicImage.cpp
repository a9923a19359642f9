/*
 * Carries bytes from streams into buffers, writes little-endian fields, and paints QImage pixels
 * on a device context through short-lived GDI bitmaps. MaskOfColor and MaskOfAlpha build masks in
 * which white means transparent, the form BlitImageMasked expects. That function calls BlitImage
 * twice, first with the mask and then with the colours. No state is kept between calls.
 */
#include "platform/graphics/GraphicImage.h"

namespace kelbox::gfx {

std::vector<uint8_t> ReadRest(TStream* Stream, int64_t Limit) {
  int64_t n = Stream->GetSize() - Stream->GetPosition();
  if (n < 0) n = 0;
  if (Limit >= 0 && n > Limit) n = Limit;
  std::vector<uint8_t> buf(static_cast<size_t>(n));
  int64_t got = 0;
  while (got < n) {
    // Read takes a 32-bit count, so a larger remainder is fetched in pieces of at most 1 GiB.
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(n - got, 1 << 30));
    const int32_t r = Stream->Read(buf.data() + got, chunk);
    if (r <= 0) break;
    got += r;
  }
  // When the stream delivers less than its size promised, the unread tail is cut off, so the
  // caller sees just the bytes that arrived.
  buf.resize(static_cast<size_t>(got));
  return buf;
}

void PutU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void BlitImage(HDC dc, const TRect& Dest, const QImage& Image, DWORD Rop) {
  if (!dc || Image.isNull()) return;
  HBITMAP bmp = CreateBitmapFromImage(Image);
  if (!bmp) return;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  const int mode = SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), mem, 0, 0, Image.width(), Image.height(), Rop);
  // SetStretchBltMode returns 0 on failure; in that case there is no earlier mode to put back.
  if (mode) SetStretchBltMode(dc, mode);
  // A bitmap cannot be deleted while it is selected into a DC, so the old object goes back first.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

void BlitImageMasked(HDC dc, const TRect& Dest, const QImage& Image, const QImage& Mask) {
  if (!dc || Image.isNull() || Mask.size() != Image.size()) return;
  // Clear the opaque part of the destination, then OR in the image whose
  // transparent pixels were made black.
  QImage colour = Image.convertToFormat(QImage::Format_RGB32);
  const QImage mask = Mask.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < colour.height(); ++y) {
    auto* c = reinterpret_cast<QRgb*>(colour.scanLine(y));
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < colour.width(); ++x)
      if (m[x] & 0x00FFFFFFu) c[x] = 0xFF000000u;
  }
  BlitImage(dc, Dest, mask, SRCAND);
  BlitImage(dc, Dest, colour, SRCPAINT);
}

QImage MaskOfColor(const QImage& Image, COLORREF Key) {
  const QImage src = Image.convertToFormat(QImage::Format_RGB32);
  QImage mask(src.size(), QImage::Format_RGB32);
  // COLORREF keeps red in the low byte and QRgb keeps blue there: Key 0x000000FF (red) becomes
  // 0xFFFF0000.
  const QRgb key = qRgb(GetRValue(Key), GetGValue(Key), GetBValue(Key));
  for (int y = 0; y < src.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < src.width(); ++x) m[x] = (s[x] | 0xFF000000u) == key ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return mask;
}

QImage MaskOfAlpha(const QImage& Image) {
  const QImage src = Image.convertToFormat(QImage::Format_ARGB32);
  QImage mask(src.size(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
    // Alpha 127 gives white (transparent), 128 gives black (opaque).
    for (int x = 0; x < src.width(); ++x) m[x] = qAlpha(s[x]) < 128 ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return mask;
}

}  // namespace kelbox::gfx
