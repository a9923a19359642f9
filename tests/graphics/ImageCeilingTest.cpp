// Headers that claim huge sizes: a bitmap beyond the image ceiling, or
// larger than its bytes hold, is refused; a Windows metafile's window or
// extents may claim any size, and the recording image made while reading it
// stays within the ceiling, the frame scaled down with its aspect kept.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Streams.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// 34 bytes that once made a 12,841 x 15,276 recording image: a header whose
// sizes are nonsense, a window extent record of -15,276 x -12,841 and a
// record cut short.
const BYTE kHugeWindow[] = {0x02, 0x00, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0x54,
                            0xc4, 0xba, 0x59, 0x1c, 0xa0, 0x04, 0x08, 0x00, 0x00, 0x00, 0x0c, 0x02,
                            0x54, 0xc4, 0xd7, 0xcd, 0xc6, 0x9a, 0x1c, 0xa0, 0x9f, 0x9f};

// A sound metafile: header, window extent (Width x Height), end record.
std::vector<BYTE> WindowOnly(int16_t Width, int16_t Height) {
  std::vector<BYTE> b = {1, 0, 9, 0, 0,    3,    14, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0,  // header, 14 words in all
                         5, 0, 0, 0, 0x0c, 0x02, 0,  0, 0, 0,                          // SETWINDOWEXT y, x
                         3, 0, 0, 0, 0,    0};                                         // EOF
  std::memcpy(&b[24], &Height, 2);
  std::memcpy(&b[26], &Width, 2);
  return b;
}

struct Claim {
  const char* name;
  std::vector<BYTE> bits;
  LONG xExt, yExt;        // the extents handed in (0: none, the window rules)
  int64_t width, height;  // the size claimed in reference pixels
};

TEST(WmfCeiling, RecordingImagesStayWithinTheCeilingAndKeepTheirAspect) {
  const Claim claims[] = {
      {"window of the damaged file", std::vector<BYTE>(std::begin(kHugeWindow), std::end(kHugeWindow)), 0, 0, 12841,
       15276},
      {"largest window", WindowOnly(-32768, -32768), 0, 0, 32768, 32768},
      {"wide window", WindowOnly(32767, 2), 0, 0, 32767, 2},
      {"window within the ceiling", WindowOnly(1500, 900), 0, 0, 1500, 900},
      // Extents are 0.01 mm: 2,540 of them are 96 reference pixels.
      {"huge extents", WindowOnly(10, 10), 2000000000, 1000000000, 75590551, 37795276},
  };
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.name);
    METAFILEPICT pict;
    pict.xExt = c.xExt;
    pict.yExt = c.yExt;
    HENHMETAFILE emf =
        SetWinMetaFileBits(static_cast<UINT>(c.bits.size()), c.bits.data(), nullptr, c.xExt ? &pict : nullptr);
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER h;
    ASSERT_EQ(GetEnhMetaFileHeader(emf, sizeof(h), &h), sizeof(h));
    DeleteEnhMetaFile(emf);
    // The header's bounds are the recording image.
    const int64_t w = int64_t(h.rclBounds.Right) + 1, hh = int64_t(h.rclBounds.Bottom) + 1;
    EXPECT_LE(w, MaxGraphicSide);
    EXPECT_LE(hh, MaxGraphicSide);
    EXPECT_LE(w * hh, MaxGraphicPixels);
    if (c.width <= MaxGraphicSide && c.height <= MaxGraphicSide && c.width * c.height <= MaxGraphicPixels) {
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(hh, c.height);
    } else {
      // Scaled as far as needed, not further, and not cut.
      EXPECT_GT(w * hh, MaxGraphicPixels / 100 * 99);
      EXPECT_NEAR(double(w) / double(hh), double(c.width) / double(c.height), double(c.width) / double(c.height) / 100);
    }
  }
}

// A .bmp file whose header claims Width x Height at BitsPerPixel, with 64
// bytes of pixels.
std::vector<uint8_t> Bmp(int32_t Width, int32_t Height, uint16_t BitsPerPixel) {
  std::vector<uint8_t> b(14 + 40 + (BitsPerPixel <= 8 ? (4 << BitsPerPixel) : 0) + 64, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(b.size()));
  put32(10, static_cast<uint32_t>(b.size() - 64));
  put32(14, 40);
  put32(18, static_cast<uint32_t>(Width));
  put32(22, static_cast<uint32_t>(Height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(BitsPerPixel);
  return b;
}

TEST(BmpCeiling, HeadersClaimingMoreThanTheCeilingOrTheirBytesAreRefused) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
  } cases[] = {
      {"a side beyond the ceiling", Bmp(40000, 1, 8), false},
      {"pixels beyond the ceiling", Bmp(9000, 9000, 8), false},
      {"more pixels than the bytes hold", Bmp(4000, 4000, 24), false},
      {"pixels the bytes hold", Bmp(8, 8, 8), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream m;
    m.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    m.SetPosition(0);
    TBitmap bmp;
    if (c.loads) {
      bmp.LoadFromStream(&m);
      EXPECT_EQ(bmp.GetWidth(), 8);
    } else {
      EXPECT_THROW(bmp.LoadFromStream(&m), EInvalidGraphic);
      EXPECT_TRUE(bmp.GetEmpty());
    }
  }
}

TEST(WmfCeiling, FitGraphicSize) {
  struct Case {
    int64_t w, h, fw, fh;
  };
  const Case cases[] = {
      {1, 1, 1, 1},
      {0, -5, 1, 1},
      {32767, 2048, 32767, 2048},
      {32768, 1, 32767, 1},
      {8192, 8192, 8192, 8192},
      {100000, 10, 32767, 3},
      {1 << 20, 1 << 20, 8192, 8192},
  };
  for (const Case& c : cases) {
    const TSize s = FitGraphicSize(c.w, c.h);
    EXPECT_EQ(s.cx, c.fw) << c.w << " x " << c.h;
    EXPECT_EQ(s.cy, c.fh) << c.w << " x " << c.h;
    EXPECT_LE(int64_t(s.cx) * s.cy, MaxGraphicPixels);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
