/*
 * Reads an icon file, picks one image from its directory, and decodes that to ARGB for drawing or
 * conversion to a bitmap. LoadFromStream checks the header, directory and data range before
 * DecodeEntry turns the chosen bytes into pixels. FImage holds the decoded picture and FData the
 * whole file, so the two are replaced together and saving also writes the images that are not
 * shown. Transparency lives in the alpha channel, from which Draw derives its mask.
 */
#include "platform/graphics/Icon.h"

#include <QImage>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GraphicImage.h"

namespace kelbox {

namespace {

[[noreturn]] void Bad(const String& what) { throw EInvalidGraphic(u"Icon image is not valid: " + what); }

// One image of an icon file: a PNG stream or a DIB with its AND mask.
QImage DecodeEntry(const uint8_t* d, size_t size) {
  // An entry that starts with the PNG signature is a complete PNG stream; anything else is treated
  // as a DIB.
  static const uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::equal(png, png + 8, d)) {
    if (size < 24) Bad(u"PNG image header truncated");
    auto be = [&](size_t o) {
      return (int64_t(d[o]) << 24) | (int64_t(d[o + 1]) << 16) | (int64_t(d[o + 2]) << 8) | int64_t(d[o + 3]);
    };
    // Width and height are big-endian numbers at offsets 16 and 20, after the signature and the
    // first chunk's length and type. They are checked before loadFromData has to allocate the
    // pixels.
    CheckGraphicSize(be(16), be(20), u"Icon image");
    QImage img;
    if (!img.loadFromData(d, static_cast<int>(size), "PNG")) Bad(u"PNG image data is damaged");
    return img.convertToFormat(QImage::Format_ARGB32);
  }
  bmp::Dib dib = bmp::DecodeDib(d, size, -1, true, true);
  QImage img = dib.Image.convertToFormat(QImage::Format_ARGB32);
  // Alpha counts as present as soon as one pixel of a 32-bit image has a non-zero value; the AND
  // mask is then ignored. If all alpha bytes are zero, the picture would be invisible, so it is
  // made opaque and the mask decides.
  bool alpha = false;
  if (dib.BitsPerPixel == 32)
    for (int y = 0; y < img.height() && !alpha; ++y)
      for (int x = 0; x < img.width() && !alpha; ++x) alpha = qAlpha(img.pixel(x, y)) != 0;
  if (!alpha) {
    for (int y = 0; y < img.height(); ++y) {
      auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) px[x] |= 0xFF000000u;
    }
    // the AND mask follows the colour rows; an icon without one is opaque
    const uint64_t stride = ((static_cast<uint64_t>(img.width()) + 31) / 32) * 4;
    // The mask has one bit per pixel and rows padded to four bytes: a width of 48 gives (79 / 32)
    // * 4 = 8 bytes. It is applied only if all its rows fit in the entry.
    if (dib.BitsEnd + stride * static_cast<uint64_t>(img.height()) <= size) {
      for (int y = 0; y < img.height(); ++y) {
        // Mask rows are stored bottom-up, so the top row of the image reads the last one.
        const uint8_t* row = d + dib.BitsEnd + stride * static_cast<uint64_t>(img.height() - 1 - y);
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The highest bit is the leftmost pixel: x = 10 tests bit 0x20 of byte 1.
        for (int x = 0; x < img.width(); ++x)
          if (row[x / 8] & (0x80 >> (x & 7))) px[x] = 0;
      }
    }
  }
  return img;
}

}  // namespace

TIcon::TIcon() : FImage(std::make_unique<QImage>()) {}
TIcon::~TIcon() = default;

bool TIcon::GetEmpty() const { return FImage->isNull(); }
Integer TIcon::GetWidth() const { return FImage->width(); }
Integer TIcon::GetHeight() const { return FImage->height(); }
void TIcon::SetWidth(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of an icon"); }
void TIcon::SetHeight(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of an icon"); }

void TIcon::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || GetEmpty()) return;
  // Pixels are either drawn in full or left out: alpha of 128 and above is painted without
  // blending.
  gfx::BlitImageMasked(ACanvas->GetHandle(), Rect, *FImage, gfx::MaskOfAlpha(*FImage));
}

void TIcon::LoadFromStream(TStream* Stream) {
  std::vector<uint8_t> data = gfx::ReadRest(Stream);
  const uint8_t* d = data.data();
  const size_t size = data.size();
  if (size < 6) Bad(u"file is too short");
  if (gfx::U16(d) != 0 || gfx::U16(d + 2) != 1) Bad(u"not an icon file");
  const uint16_t count = gfx::U16(d + 4);
  if (count == 0) Bad(u"the file holds no image");
  if (6 + static_cast<size_t>(count) * 16 > size) Bad(u"image directory truncated");
  int best = -1, bestW = -1, bestBits = -1;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = d + 6 + i * 16;
    // The width is a single byte, in which 0 stands for 256.
    const int w = e[0] ? e[0] : 256;
    const int bits = gfx::U16(e + 6);
    // With entries of 32 pixels at 32 bits, 48 at 8 and 48 at 32, the third wins. On a full tie
    // the earlier entry stays, since both comparisons are strict.
    if (w > bestW || (w == bestW && bits > bestBits)) best = i, bestW = w, bestBits = bits;
  }
  const uint8_t* e = d + 6 + best * 16;
  const uint32_t bytes = gfx::U32(e + 8), offset = gfx::U32(e + 12);
  // Testing the offset first keeps size - offset from wrapping around in unsigned arithmetic.
  if (offset > size || bytes > size - offset) Bad(u"image data lies outside the file");
  // Decoding goes into a local image, so an exception here leaves both members as they were.
  QImage img = DecodeEntry(d + offset, bytes);
  *FImage = std::move(img);
  FData = std::move(data);
  Changed(this);
}

void TIcon::SaveToStream(TStream* Stream) {
  if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TIcon::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    *FImage = QImage();
    FData.clear();
    Changed(this);
    return;
  }
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    *FImage = *i->FImage;
    FData = i->FData;
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TIcon::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    // the transparent part becomes the bitmap's transparent colour
    QImage rgb(FImage->size(), QImage::Format_RGB32);
    if (!FImage->isNull()) {
      rgb.fill(0xFFFFFFFFu);
      for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
          const QRgb p = FImage->pixel(x, y);
          if (qAlpha(p) >= 128) rgb.setPixel(x, y, p | 0xFF000000u);
        }
    }
    b->SetImage(rgb);
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace kelbox
