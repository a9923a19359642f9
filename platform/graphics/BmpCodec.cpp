/*
 * Turns BMP data in memory into a Qt image and back. DecodeFile checks the file header and hands
 * the rest to DecodeDib, which reads the info header, the masks and the colour table in that
 * order, moving pos along, and then decodes runs or copies rows. Bad data ends in an
 * EInvalidGraphic. The depth reported in Dib tells the caller which pixel format to choose.
 * EncodeFile writes a 40-byte info header and uncompressed rows from the bottom up.
 */
#include "platform/graphics/BmpCodec.h"

#include <cstring>

#include "platform/graphics/Graphic.h"
#include "platform/graphics/GraphicImage.h"

namespace kelbox::bmp {

using gfx::I32;
using gfx::U16;
using gfx::U32;

namespace {

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

[[noreturn]] void Bad(const char* what) { throw EInvalidGraphic(u"Bitmap image is not valid: " + Utf8ToString(what)); }

String Num(int64_t v) { return Utf8ToString(std::to_string(v)); }

// The zero test keeps the loop from running forever. 0x07E0 gives 5 here and 6 in MaskBits.
int MaskShift(uint32_t m) {
  int s = 0;
  if (!m) return 0;
  while (!(m & 1u)) { m >>= 1; ++s; }
  return s;
}
int MaskBits(uint32_t m) {
  m >>= MaskShift(m);
  int n = 0;
  while (m & 1u) { m >>= 1; ++n; }
  return n;
}
uint8_t Channel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  const int bits = MaskBits(mask);
  const uint32_t c = (v & mask) >> MaskShift(mask);
  const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u);
  // Scales to 0..255 with rounding: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132. The product is
  // taken in 64 bits because a wide mask would overflow 32.
  return static_cast<uint8_t>(max ? (static_cast<uint64_t>(c) * 255u + max / 2) / max : 0);
}

// RLE8 / RLE4 runs into an Indexed8 image (bottom-up); pixels outside the
// image and data beyond the buffer are never touched.
void DecodeRle(const uint8_t* p, size_t n, bool four, QImage& img) {
  img.fill(0);
  const int w = img.width(), h = img.height();
  int x = 0, y = h - 1;
  size_t i = 0;
  auto put = [&](uint8_t v) {
    if (x >= 0 && x < w && y >= 0 && y < h) img.scanLine(y)[x] = v;
    ++x;
  };
  while (i + 1 < n && y >= 0) {
    const uint8_t count = p[i], code = p[i + 1];
    i += 2;
    if (count) {
      // RLE4 alternates the two half bytes: count 5 with code 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(four ? static_cast<uint8_t>((k & 1) ? (code & 0x0F) : (code >> 4)) : code);
    } else if (code == 0) {
      x = 0;
      --y;
    } else if (code == 1) {
      return;
    } else if (code == 2) {
      if (i + 2 > n) Bad("RLE data truncated");
      x += p[i];
      y -= p[i + 1];
      i += 2;
    } else {
      // Literal pixels: 5 of them in RLE4 take (5 + 1) / 2 = 3 bytes, and the padding below moves
      // i on by 4.
      const size_t bytes = four ? (code + 1u) / 2u : code;
      if (i + bytes > n) Bad("RLE data truncated");
      for (int k = 0; k < code; ++k) {
        const uint8_t b = four ? p[i + k / 2] : p[i + k];
        put(four ? static_cast<uint8_t>((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      }
      i += (bytes + 1u) & ~size_t(1);  // runs are word aligned
    }
  }
}

}  // namespace

// d points at the info header and bitsOffset counts from there; a negative one means the pixels
// follow the colour table. With icon the stated height is halved, since in an icon it covers the
// colour rows and the mask rows.
Dib DecodeDib(const uint8_t* d, size_t size, int64_t bitsOffset, bool icon, bool keepAlpha) {
  if (size < 12) Bad("header truncated");
  const uint32_t hs = U32(d);
  const bool core = hs == 12;
  // A header of at least 40 bytes that fits in size keeps the fixed reads below, up to d + 35,
  // inside the buffer.
  if (!core && (hs < 40 || hs > size)) Bad("unknown or truncated header");
  int64_t w, h;
  int planes, bpp;
  uint32_t comp = BI_RGB, clrUsed = 0;
  if (core) {
    w = U16(d + 4);
    h = static_cast<int16_t>(U16(d + 6));
    planes = U16(d + 8);
    bpp = U16(d + 10);
  } else {
    w = I32(d + 4);
    h = I32(d + 8);
    planes = U16(d + 12);
    bpp = U16(d + 14);
    comp = U32(d + 16);
    clrUsed = U32(d + 32);
  }
  if (planes != 1) Bad("plane count is not 1");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic(u"Bitmap image is not valid: " + Num(bpp) + u" bits per pixel is not supported");
  const bool topDown = h < 0;
  // A negative height marks rows stored top to bottom. In 64 bits even -2147483648 can be negated.
  if (topDown) h = -h;
  if (icon) h /= 2;
  CheckGraphicSize(w, h, u"Bitmap image");
  if (comp == BI_RLE8 && bpp != 8) Bad("RLE8 needs 8 bits per pixel");
  if (comp == BI_RLE4 && bpp != 4) Bad("RLE4 needs 4 bits per pixel");
  if (comp == BI_BITFIELDS && bpp != 16 && bpp != 32) Bad("bit fields need 16 or 32 bits per pixel");
  if (comp > BI_BITFIELDS) Bad("compression method is not supported");
  if ((comp == BI_RLE8 || comp == BI_RLE4) && topDown) Bad("top-down RLE bitmap");

  size_t pos = hs;
  uint32_t rm = 0x7C00, gm = 0x03E0, bm = 0x001F;
  if (bpp == 32) rm = 0xFF0000, gm = 0xFF00, bm = 0xFF;
  if (comp == BI_BITFIELDS) {
    const uint8_t* m = d + 40;
    // A 40-byte header has the three masks behind it, ahead of the colour table; from 52 bytes on
    // they lie inside it at offset 40.
    if (hs < 52) {
      if (size < pos + 12) Bad("colour masks truncated");
      m = d + pos;
      pos += 12;
    }
    rm = U32(m), gm = U32(m + 4), bm = U32(m + 8);
  }
  // colour table
  const size_t entry = core ? 3 : 4;
  uint64_t count = clrUsed;
  if (bpp <= 8) {
    // At 4 bits per pixel, 0 or 20 stated colours mean 16, while 300 is rejected.
    if (count == 0 || count > (1u << bpp)) count = count > 256 ? 0 : (1u << bpp);
    if (count == 0) Bad("colour count is too large");
  } else if (count > 256) {
    count = 0;  // an optional table of a true-colour bitmap that cannot be real
  }
  if (size < pos + count * entry) Bad("colour table truncated");
  QList<QRgb> table;
  // Entries are stored blue first. A short table is filled up with black, so each possible index
  // has a colour.
  if (bpp <= 8) {
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* e = d + pos + i * entry;
      table.push_back(qRgb(e[2], e[1], e[0]));
    }
    while (table.size() < (1 << bpp)) table.push_back(qRgb(0, 0, 0));
  }
  pos += count * entry;
  if (bitsOffset >= 0) {
    if (static_cast<uint64_t>(bitsOffset) > size) Bad("pixel data offset lies outside the file");
    pos = static_cast<size_t>(bitsOffset);
  }

  Dib out;
  out.BitsPerPixel = bpp;
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  if (comp == BI_RLE8 || comp == BI_RLE4) {
    out.Image = QImage(iw, ih, QImage::Format_Indexed8);
    if (out.Image.isNull()) Bad("out of memory");
    out.Image.setColorTable(table);
    DecodeRle(d + pos, size - pos, comp == BI_RLE4, out.Image);
    out.BitsEnd = size;
    return out;
  }
  // Rows are padded to 4 bytes: 10 pixels of 24 bits take (240 + 31) / 32 * 4 = 32.
  const uint64_t stride = ((static_cast<uint64_t>(w) * bpp + 31) / 32) * 4;
  const uint64_t need = stride * static_cast<uint64_t>(h);
  if (pos + need > size)
    throw EInvalidGraphic(u"Bitmap image is not valid: pixel data truncated (" + Num(static_cast<int64_t>(need)) +
                          u" bytes needed, " + Num(static_cast<int64_t>(size - pos)) + u" present)");
  out.BitsEnd = pos + need;

  QImage::Format fmt = QImage::Format_RGB32;
  bool generic = false;
  switch (bpp) {
    case 1: fmt = QImage::Format_Mono; break;
    case 4:
    case 8: fmt = QImage::Format_Indexed8; break;
    // These two mask sets match a Qt format, so the rows can be copied. Other masks go through
    // Channel into RGB32, and the depth is then reported as 32 so that LoadFromStream picks
    // pf32bit.
    case 16:
      if (rm == 0x7C00 && gm == 0x03E0 && bm == 0x1F) fmt = QImage::Format_RGB555;
      else if (rm == 0xF800 && gm == 0x07E0 && bm == 0x1F) fmt = QImage::Format_RGB16;
      else generic = true;
      break;
    case 24: fmt = QImage::Format_BGR888; break;
    case 32:
      if (keepAlpha) fmt = QImage::Format_ARGB32;
      generic = !(rm == 0xFF0000 && gm == 0xFF00 && bm == 0xFF);
      break;
  }
  if (generic) fmt = QImage::Format_RGB32;
  out.Image = QImage(iw, ih, fmt);
  if (out.Image.isNull()) Bad("out of memory");
  if (bpp <= 8) out.Image.setColorTable(table);
  if (generic && bpp == 16) out.BitsPerPixel = 32;
  for (int y = 0; y < ih; ++y) {
    // Image rows run from the top, stored ones mostly from the bottom: with 3 rows, y = 0 reads
    // stored row 2.
    const uint8_t* src = d + pos + stride * static_cast<uint64_t>(topDown ? y : ih - 1 - y);
    uint8_t* dst = out.Image.scanLine(y);
    if (bpp == 4) {
      for (int x = 0; x < iw; ++x) dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
    } else if (generic) {
      auto* px = reinterpret_cast<QRgb*>(dst);
      for (int x = 0; x < iw; ++x) {
        const uint32_t v = bpp == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
        px[x] = qRgb(Channel(v, rm), Channel(v, gm), Channel(v, bm));
      }
    } else if (bpp == 32) {
      auto* px = reinterpret_cast<QRgb*>(dst);
      for (int x = 0; x < iw; ++x) px[x] = keepAlpha ? U32(src + 4 * x) : (U32(src + 4 * x) | 0xFF000000u);
    } else {
      const size_t rowBytes = static_cast<size_t>((static_cast<int64_t>(iw) * bpp + 7) / 8);
      std::memcpy(dst, src, rowBytes);
      if (fmt == QImage::Format_RGB555)
        for (int x = 0; x < iw; ++x) reinterpret_cast<uint16_t*>(dst)[x] &= 0x7FFF;
    }
  }
  return out;
}

Dib DecodeFile(const uint8_t* d, size_t size) {
  if (size < 14 + 12) Bad("file is too short");
  if (d[0] != 'B' || d[1] != 'M') Bad("no BM signature");
  const uint32_t off = U32(d + 10);
  // a zero offset (some writers) means "right after the colour table"
  const int64_t bits = off == 0 ? -1 : static_cast<int64_t>(off) - 14;
  if (bits < -1) Bad("pixel data offset lies inside the file header");
  // Offsets in the file count from the file header, so 14 was taken off to match d + 14: 54
  // becomes 40.
  return DecodeDib(d + 14, size - 14, bits, false, false);
}

std::vector<uint8_t> EncodeFile(const QImage& img, int bpp) {
  const int w = img.width(), h = img.height();
  // Both 15 and 16 are stored in 16 bits. 15 goes out as BI_RGB, which means 5-5-5, and 16 with
  // 5-6-5 masks, so DecodeDib can tell them apart.
  const int fileBpp = bpp == 15 ? 16 : bpp;
  const bool fields = bpp == 16;
  int colours = 0;
  if (bpp <= 8) colours = 1 << bpp;
  const uint32_t stride = static_cast<uint32_t>(((static_cast<int64_t>(w) * fileBpp + 31) / 32) * 4);
  const uint32_t headerBytes = 14 + 40 + (fields ? 12 : 0) + static_cast<uint32_t>(colours) * 4;
  const uint32_t imageBytes = stride * static_cast<uint32_t>(h);
  std::vector<uint8_t> b;
  b.reserve(headerBytes + imageBytes);
  b.push_back('B');
  b.push_back('M');
  gfx::PutU32(b, headerBytes + imageBytes);
  gfx::PutU32(b, 0);
  gfx::PutU32(b, headerBytes);
  gfx::PutU32(b, 40);
  gfx::PutU32(b, static_cast<uint32_t>(w));
  gfx::PutU32(b, static_cast<uint32_t>(h));  // bottom-up rows
  gfx::PutU16(b, 1);
  gfx::PutU16(b, static_cast<uint16_t>(fileBpp));
  gfx::PutU32(b, fields ? BI_BITFIELDS : BI_RGB);
  gfx::PutU32(b, imageBytes);
  gfx::PutU32(b, 3780);  // 96 pixels per inch
  gfx::PutU32(b, 3780);
  // 0 colours used stands for the full table, so 1 << bpp entries are written below, black where
  // the image has fewer.
  gfx::PutU32(b, 0);
  gfx::PutU32(b, 0);
  if (fields) {
    gfx::PutU32(b, 0xF800);
    gfx::PutU32(b, 0x07E0);
    gfx::PutU32(b, 0x001F);
  }
  const QList<QRgb> table = img.colorTable();
  for (int i = 0; i < colours; ++i) {
    const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
    b.push_back(static_cast<uint8_t>(qBlue(c)));
    b.push_back(static_cast<uint8_t>(qGreen(c)));
    b.push_back(static_cast<uint8_t>(qRed(c)));
    b.push_back(0);
  }
  std::vector<uint8_t> row(stride);
  for (int y = h - 1; y >= 0; --y) {
    // Clears the padding and the last row's bits, which the 4-bit branch needs because it ORs:
    // pixels 3 and 10 become 0x3A.
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* src = img.constScanLine(y);
    if (bpp == 4) {
      for (int x = 0; x < w; ++x) row[x / 2] |= static_cast<uint8_t>((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
    } else {
      const size_t rowBytes = static_cast<size_t>((static_cast<int64_t>(w) * fileBpp + 7) / 8);
      std::memcpy(row.data(), src, std::min<size_t>(rowBytes, stride));
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace kelbox::bmp
