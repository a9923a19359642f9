// Damaged picture files: each must raise EInvalidGraphic with a message and
// leave the picture holding what it had. Run under the sanitizers these also
// show that no reader looks past its buffer.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <functional>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A failed save is recorded as a test failure, yet whatever was written is still returned.
std::vector<uint8_t> Encode(const QImage& img, const char* format) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buf, format));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// At 24 bits a row of 6 pixels takes 18 bytes, padded to 20, so row padding is exercised too.
QImage Sample(QImage::Format f = QImage::Format_RGB32) {
  QImage img(6, 5, QImage::Format_RGB32);
  img.fill(qRgb(10, 200, 30));
  return f == QImage::Format_RGB32 ? img : img.convertToFormat(f);
}

// memcpy because fields such as the one at 18 are not aligned to 4 bytes. The caller keeps at + 4
// within the data; nothing checks it.
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); }
void Put16(std::vector<uint8_t>& d, size_t at, uint16_t v) { std::memcpy(d.data() + at, &v, 2); }
// The min keeps a short input as it is, where resize alone would pad it with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> d, size_t n) {
  d.resize(std::min(n, d.size()));
  return d;
}

// ext picks both the file's suffix and the reader class. make runs inside the test body, so a
// failed encode is reported against its own case.
struct BadCase {
  const char* name;
  const char* ext;
  std::function<std::vector<uint8_t>()> make;
};

class BadPictureFiles : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPictureFiles, RaiseInvalidGraphicAndKeepThePicture) {
  QTemporaryDir dir;
  const std::string base = dir.path().toStdString();
  TPicture pic;
  TBitmap* bmp = pic.GetBitmap();
  bmp->SetSize(7, 3);
  // Kept to show by pointer that a failed load does not swap the graphic object for another.
  TGraphic* before = pic.GetGraphic();
  int changes = 0;
  // Attached after SetSize, so only notifications from the failed load would be counted.
  pic.SetOnChange([&](TObject*) { ++changes; });

  const std::vector<uint8_t> data = GetParam().make();
  const std::string path = base + "/bad." + GetParam().ext;
  FILE* f = std::fopen(path.c_str(), "wb");
  // An empty vector may have a null data pointer, so the write is skipped; fopen has already made
  // the zero-length file that BmpEmpty needs.
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  try {
    pic.LoadFromFile(Utf8ToString(path));
    ADD_FAILURE() << "no exception";
  } catch (const EInvalidGraphic& e) {
    EXPECT_FALSE(e.Message().empty());
  }
  EXPECT_EQ(pic.GetGraphic(), before);
  EXPECT_EQ(pic.GetWidth(), 7);
  EXPECT_EQ(changes, 0);

  // the graphic itself also keeps its pixels when it reads the bytes
  TMemoryStream ms;
  if (!data.empty()) ms.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  ms.SetPosition(0);
  // Starts out empty, so GetEmpty afterwards shows that no half-read image stays behind.
  std::unique_ptr<TGraphic> g = TPicture::FileFormatClass(Utf8ToString(GetParam().ext))->Create();
  EXPECT_THROW(g->LoadFromStream(&ms), EInvalidGraphic);
  EXPECT_TRUE(g->GetEmpty());
}

std::vector<uint8_t> Bmp24() { return Encode(Sample(), "BMP"); }
std::vector<uint8_t> Bmp8() { return Encode(Sample(QImage::Format_Indexed8), "BMP"); }
std::vector<uint8_t> Ico() {
  QImage img(16, 16, QImage::Format_ARGB32);
  img.fill(qRgba(0, 0, 255, 255));
  return Encode(img, "ICO");
}
std::vector<uint8_t> Jpg() {
  QImage img(64, 64, QImage::Format_RGB32);
  img.fill(qRgb(90, 90, 200));
  return Encode(img, "JPG");
}

// Each case damages a valid file at fixed header offsets. In a BMP these are 10 for the start of
// the pixels, 14 header size, 18 width, 22 height, 26 planes, 28 depth, 30 compression and 46
// colours used; 0xFFFFFFF0 as a width reads as -16. In an ICO, 2 is the type, 4 the entry count
// and 18 the first image's offset.
const BadCase kCases[] = {
    {"BmpEmpty", "bmp", [] { return std::vector<uint8_t>{}; }},
    {"BmpOnlyFileHeader", "bmp", [] { return Cut(Bmp24(), 14); }},
    {"BmpHeaderCut", "bmp", [] { return Cut(Bmp24(), 30); }},
    {"BmpRowsCut", "bmp", [] { auto d = Bmp24(); return Cut(d, d.size() - 1); }},
    {"BmpTableCut", "bmp", [] { auto d = Bmp8(); Put32(d, 46, 256); return d; }},
    {"BmpNoSignature", "bmp", [] { auto d = Bmp24(); d[0] = 'X'; return d; }},
    {"BmpOddDepth", "bmp", [] { auto d = Bmp24(); Put16(d, 28, 7); return d; }},
    {"BmpTwoPlanes", "bmp", [] { auto d = Bmp24(); Put16(d, 26, 2); return d; }},
    {"BmpHugeSize", "bmp", [] { auto d = Bmp24(); Put32(d, 18, 100000); Put32(d, 22, 100000); return d; }},
    {"BmpNegativeWidth", "bmp", [] { auto d = Bmp24(); Put32(d, 18, 0xFFFFFFF0u); return d; }},
    {"BmpBitsOutside", "bmp", [] { auto d = Bmp24(); Put32(d, 10, 0x7FFFFFF0u); return d; }},
    {"BmpHeaderSizeBeyondFile", "bmp", [] { auto d = Bmp24(); Put32(d, 14, 100000); return d; }},
    {"BmpTooManyColours", "bmp", [] { auto d = Bmp8(); Put32(d, 46, 100000); return d; }},
    {"BmpRle8Cut", "bmp", [] {
       auto d = Bmp8();
       Put32(d, 30, 1);  // RLE8: an absolute run of 200 bytes with 2 present
       // Two of the offset's four bytes are enough: headers of 54 bytes and at most 256 colours of
       // 4 bytes end at 1,078.
       const size_t bits = d[10] | (d[11] << 8);
       d.resize(bits + 4);
       // A zero byte and a count of 3 or more announce that many literal bytes, so the data ends
       // 198 short.
       d[bits] = 0; d[bits + 1] = 200; d[bits + 2] = 1; d[bits + 3] = 2;
       return d;
     }},
    {"IcoCut", "ico", [] { return Cut(Ico(), 5); }},
    {"IcoDirectoryCut", "ico", [] { return Cut(Ico(), 12); }},
    {"IcoImageCut", "ico", [] { auto d = Ico(); return Cut(d, d.size() - 10); }},
    {"IcoOffsetOutside", "ico", [] { auto d = Ico(); Put32(d, 18, 0xFFFFFFF0u); return d; }},
    {"IcoManyEntries", "ico", [] { auto d = Ico(); Put16(d, 4, 5000); return d; }},
    {"IcoCursorType", "ico", [] { auto d = Ico(); Put16(d, 2, 2); return d; }},
    {"JpgHalf", "jpg", [] { auto d = Jpg(); return Cut(d, d.size() / 2); }},
    {"JpgHeaderOnly", "jpg", [] { return Cut(Jpg(), 3); }},
    {"JpgNoStart", "jpg", [] { auto d = Jpg(); d[1] = 0; return d; }},
    {"JpgNoEnd", "jpg", [] { auto d = Jpg(); return Cut(d, d.size() - 2); }},
    {"JpgSegmentLengthOutside", "jpg", [] { auto d = Jpg(); d[4] = 0xFF; d[5] = 0xFF; return d; }},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Graphics, BadPictureFiles, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadBitmap, MessageNamesTheFault) {
  auto d = Bmp24();
  Put32(d, 18, 100000);
  Put32(d, 22, 100000);
  TMemoryStream ms;
  ms.WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
  ms.SetPosition(0);
  TBitmap bmp;
  try {
    bmp.LoadFromStream(&ms);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find(u"too large"), String::npos);
  }
  // 54 header bytes leave 26 of the 100 pixel bytes: one whole row of 20 and 6 bytes of the next.
  // The header itself is sound, so the message must blame the length.
  auto cut = Cut(Bmp24(), 80);
  TMemoryStream ms2;
  ms2.WriteBuffer(cut.data(), static_cast<int64_t>(cut.size()));
  ms2.SetPosition(0);
  try {
    bmp.LoadFromStream(&ms2);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(e.Message().find(u"truncated"), String::npos);
  }
}

TEST(BadBitmap, ABitmapInsideALongerStreamReadsOnlyItsOwnBytes) {
  auto d = Bmp24();
  TMemoryStream ms;
  ms.WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
  ms.WriteBuffer("tail", 4);
  ms.SetPosition(0);
  TBitmap bmp;
  bmp.LoadFromStream(&ms);
  EXPECT_EQ(bmp.GetWidth(), 6);
  // The position must stop at 154, before the 4 bytes of tail, so that whatever follows a bitmap
  // in a stream can be read next.
  EXPECT_EQ(ms.GetPosition(), static_cast<int64_t>(d.size()));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
