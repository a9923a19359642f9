/*
 * Keeps a JPEG as compressed bytes together with its decoded pixels. Loading passes the bytes
 * through CheckStructure, then through Decode once for the size and once for the pixels, and
 * stores the results only when all of that succeeds. FData is what gets saved and what decides
 * whether the picture is empty, while FImage can be rebuilt from it by DIBNeeded. Assigning a
 * bitmap goes the other way: the pixels are stored first and Compress makes the bytes from them.
 */
#include "platform/graphics/Jpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicImage.h"

namespace kelbox {

namespace {

[[noreturn]] void Bad(const String& what) { throw EInvalidGraphic(u"JPEG image is not valid: " + what); }

// Checks the marker structure up to the first scan and that an end marker
// follows it, so truncated data is refused instead of drawn half grey.
void CheckStructure(const std::vector<uint8_t>& d) {
  if (d.size() < 4 || d[0] != 0xFF || d[1] != 0xD8) Bad(u"no start-of-image marker");
  size_t i = 2;
  bool frame = false;
  for (;;) {
    while (i < d.size() && d[i] == 0xFF && i + 1 < d.size() && d[i + 1] == 0xFF) ++i;  // fill bytes
    if (i + 4 > d.size()) Bad(u"data truncated before the image data");
    if (d[i] != 0xFF) Bad(u"damaged marker structure");
    const uint8_t m = d[i + 1];
    // The big-endian length counts its own two bytes but not the marker: 00 10 means 16, so the
    // next marker is at i + 18.
    const size_t len = static_cast<size_t>(d[i + 2] << 8 | d[i + 3]);
    if (len < 2 || i + 2 + len > d.size()) Bad(u"segment truncated");
    // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditioning).
    if ((m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)) frame = true;
    // The walk ends at the first scan header, because entropy-coded data follows it and has no
    // segment lengths to step over.
    if (m == 0xDA) {
      if (!frame) Bad(u"image data without a frame header");
      i += 2 + len;
      break;
    }
    i += 2 + len;
  }
  // The search runs backwards from the end and stops where the scan data begins, so extra bytes
  // after the end marker are tolerated.
  for (size_t k = d.size(); k-- > i + 1;)
    if (d[k - 1] == 0xFF && d[k] == 0xD9) return;
  Bad(u"data truncated (no end-of-image marker)");
}

QImage Decode(const std::vector<uint8_t>& d, QSize* sizeOnly) {
  // fromRawData does not copy: d has to stay alive and unchanged while the reader is in use.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  // An orientation tag is not applied, so the pixels keep the same width and height as the header
  // reports.
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (!size.isValid()) Bad(reader.errorString().isEmpty() ? u"unreadable header" : reader.errorString().toStdU16String());
  // The limit is enforced on the header's size, before read allocates memory for the pixels.
  CheckGraphicSize(size.width(), size.height(), u"JPEG image");
  if (sizeOnly) {
    *sizeOnly = size;
    return {};
  }
  QImage img;
  if (!reader.read(&img)) Bad(reader.errorString().toStdU16String());
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::GetEmpty() const { return FData.empty(); }
void TJPEGImage::SetWidth(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image"); }
void TJPEGImage::SetHeight(Integer) { throw EInvalidGraphicOperation(u"Cannot change the size of a JPEG image"); }

void TJPEGImage::LoadFromStream(TStream* Stream) {
  std::vector<uint8_t> data = gfx::ReadRest(Stream);
  CheckStructure(data);
  QSize size;
  // The first pass only reads and checks the size.
  Decode(data, &size);
  // decode at once: a damaged scan must fail here, not when drawn
  QImage img = Decode(data, nullptr);
  // Members are touched only from here on, after everything that can reject the data.
  FData = std::move(data);
  FImage = std::make_unique<QImage>(std::move(img));
  FWidth = size.width();
  FHeight = size.height();
  Changed(this);
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  if (!FData.empty()) Stream->WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TJPEGImage::DIBNeeded() {
  if (!FImage && !FData.empty()) FImage = std::make_unique<QImage>(Decode(FData, nullptr));
}

const QImage& TJPEGImage::GetImage() {
  DIBNeeded();
  // The shared null image lets a reference be returned even when there is nothing to decode.
  static const QImage empty;
  return FImage ? *FImage : empty;
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value) {
  // Values are clamped, so 0 becomes 1 and 150 becomes 100. The stored bytes do not change until
  // the next Compress.
  FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value;
}

void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayscale) return;
  // Only the flag changes: Draw converts while painting, and the compressed bytes stay as they are
  // until Compress is called.
  FGrayscale = Value;
  Changed(this);
}

void TJPEGImage::Compress() {
  if (!FImage && FData.empty()) return;
  // GetImage decodes the old bytes if no pixels are held yet, so this has to come before FData is
  // replaced.
  QImage img = GetImage();
  if (FGrayscale) img = img.convertToFormat(QImage::Format_Grayscale8);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(FQuality);
  if (!writer.write(img)) throw EInvalidGraphic(u"JPEG compression failed: " + writer.errorString().toStdU16String());
  // The bytes are replaced only after the writer has succeeded; a failed compression keeps the
  // previous ones.
  FData.assign(out.begin(), out.end());
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || GetEmpty()) return;
  const QImage& img = GetImage();
  // Grey conversion works on a temporary, leaving the decoded pixels in FImage as they are.
  gfx::BlitImage(ACanvas->GetHandle(), Rect, FGrayscale ? img.convertToFormat(QImage::Format_Grayscale8) : img,
                 static_cast<DWORD>(ACanvas->GetCopyMode()));
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    FData.clear();
    FImage.reset();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
    FData = j->FData;
    // The pixels get their own QImage object; if the source has not decoded yet, this one decodes
    // from the copied bytes when needed.
    FImage = j->FImage ? std::make_unique<QImage>(*j->FImage) : nullptr;
    FWidth = j->FWidth;
    FHeight = j->FHeight;
    FQuality = j->FQuality;
    FGrayscale = j->FGrayscale;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b->GetEmpty()) {
      Assign(nullptr);
      return;
    }
    FImage = std::make_unique<QImage>(b->GetImage().convertToFormat(QImage::Format_RGB32));
    FWidth = FImage->width();
    FHeight = FImage->height();
    FData.clear();
    // Compress takes its pixels from FImage, which therefore has to be set first; quality and
    // grayscale are this object's current settings.
    Compress();
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    if (GetEmpty()) {
      b->Assign(nullptr);
      return;
    }
    b->SetImage(GetImage().convertToFormat(QImage::Format_BGR888));
    return;
  }
  TGraphic::AssignTo(Dest);
}

}  // namespace kelbox
