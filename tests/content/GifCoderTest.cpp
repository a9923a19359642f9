// The LZW decoder and both encoders: code streams checked byte by byte on
// small cases, round trips over sizes, colour depths and interlacing, and
// the decoder's defences against damaged or crafted streams.
#include <gtest/gtest.h>

#include "GifTestUtil.h"
#include "content/gif/GIFCoder.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using giftest::Bytes;

std::vector<Byte> Encode(bool rle, int bpp, int w, int h, bool interlace, const std::vector<Byte>& px, int maxColor) {
  TMemoryStream ms;
  std::unique_ptr<TGIFEncoder> enc;
  if (rle) enc = std::make_unique<TRLEEncoder>();
  else enc = std::make_unique<TLZWEncoder>();
  enc->Compress(&ms, bpp, w, h, interlace, px.data(), maxColor);
  return Bytes(ms);
}

struct Decoded {
  std::vector<Byte> Pixels;
  std::vector<String> Warnings;
  int64_t EndPosition = 0;
};

Decoded Decode(const std::vector<Byte>& code, int w, int h, bool interlace, Byte fill = 0) {
  TMemoryStream ms;
  ms.WriteBuffer(code.data(), static_cast<int64_t>(code.size()));
  ms.SetPosition(0);
  Decoded d;
  d.Pixels.assign(size_t(w) * h, fill);
  GIFDecompress(&ms, d.Pixels.data(), w, h, interlace, [&](TGIFSeverity, const String& m) { d.Warnings.push_back(m); });
  d.EndPosition = ms.GetPosition();
  return d;
}

// Counts the codes of a stream by decoding its bit layout the GIF way.
int CountCodes(const std::vector<Byte>& code) {
  std::vector<Byte> data;
  size_t p = 1;
  while (p < code.size() && code[p] != 0) {
    const size_t n = code[p];
    data.insert(data.end(), code.begin() + long(p) + 1, code.begin() + long(p + 1 + n));
    p += n + 1;
  }
  const int min = code[0], clear = 1 << min, eof = clear + 1;
  int size = min + 1, free = clear + 2, codes = 0, bitpos = 0;
  bool first = true;
  for (;;) {
    if (bitpos + size > int(data.size()) * 8) break;
    int c = 0;
    for (int b = 0; b < size; ++b, ++bitpos) c |= ((data[size_t(bitpos / 8)] >> (bitpos % 8)) & 1) << b;
    ++codes;
    if (c == eof) break;
    if (c == clear) {
      size = min + 1;
      free = clear + 2;
      first = true;
      continue;
    }
    if (!first && free < 4096) {
      ++free;
      if (free == (1 << size) && size < 12) ++size;
    }
    first = false;
  }
  return codes;
}

TEST(GifCoder, OnePixelOfTwoColoursIsTheSmallestStream) {
  // code size 2 (never 1), clear (4), pixel 1, end (5) at 3 bits: 100 001 101
  // packed lowest bit first = 0x4C 0x01, one sub-block, terminator
  const std::vector<Byte> expect = {0x02, 0x02, 0x4C, 0x01, 0x00};
  EXPECT_EQ(Encode(false, 1, 1, 1, false, {1}, 2), expect);
  EXPECT_EQ(Encode(true, 1, 1, 1, false, {1}, 2), expect);
}

TEST(GifCoder, PixelOutsideTheMapIsRefused) {
  for (bool rle : {false, true}) {
    try {
      Encode(rle, 2, 4, 1, false, {0, 1, 3, 2}, 3);
      FAIL() << "no exception";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), u"Color not in color table");
    }
  }
  // What was coded before the bad pixel is on the stream as sub-blocks of
  // whole bytes, without end code or terminator: a decoder reads the
  // pixels before it and then runs out of data.
  std::vector<Byte> px(600);
  for (size_t i = 0; i < px.size(); ++i) px[i] = Byte((i * 7 + i / 3) % 3);
  px.back() = 3;
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "RLE" : "LZW");
    TMemoryStream ms;
    std::unique_ptr<TGIFEncoder> enc;
    if (rle) enc = std::make_unique<TRLEEncoder>();
    else enc = std::make_unique<TLZWEncoder>();
    EXPECT_THROW(enc->Compress(&ms, 2, 600, 1, false, px.data(), 3), GIFException);
    const std::vector<Byte> code = Bytes(ms);
    ASSERT_GT(code.size(), 2u);
    EXPECT_EQ(code[0], 2);
    size_t p = 1;
    while (p < code.size() && code[p] != 0) p += size_t(code[p]) + 1;
    EXPECT_EQ(p, code.size()) << "whole sub-blocks and no terminator";
    const Decoded d = Decode(code, 600, 1, false, 9);
    size_t same = 0;
    while (same < px.size() && d.Pixels[same] == px[same]) ++same;
    EXPECT_GT(same, 100u) << "pixels decoded from the partial stream";
    EXPECT_LT(same, px.size());
    for (size_t i = same; i < px.size(); ++i) EXPECT_EQ(d.Pixels[i], 9) << i;
  }
}

TEST(GifCoder, RoundTripsOverSizesDepthsAndInterlace) {
  struct Case {
    int W, H, Bpp;
    bool Interlace, Random;
  } cases[] = {
      {1, 1, 1, false, true},     {7, 3, 2, false, true},     {64, 64, 8, false, true},  {300, 200, 8, false, false},
      {33, 17, 4, true, true},    {640, 480, 8, false, true}, {256, 1, 8, false, false}, {1, 300, 3, true, false},
      {500, 500, 1, false, true}, {97, 61, 5, true, false},
  };
  for (const Case& c : cases)
    for (bool rle : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " bpp " << c.Bpp << (rle ? " rle" : " lzw")
                                      << (c.Interlace ? " interlaced" : ""));
      const int colors = 1 << c.Bpp;
      const auto px = c.Random ? giftest::RandomPixels(size_t(c.W) * c.H, colors, unsigned(c.W * 31 + c.H))
                               : giftest::PicturePixels(c.W, c.H, colors);
      const auto code = Encode(rle, c.Bpp, c.W, c.H, c.Interlace, px, colors);
      const Decoded d = Decode(code, c.W, c.H, c.Interlace);
      EXPECT_EQ(d.Pixels, px);
      EXPECT_TRUE(d.Warnings.empty());
      EXPECT_EQ(d.EndPosition, int64_t(code.size()));
    }
}

TEST(GifCoder, InterlacedFramesPlaceEveryRowOnce) {
  for (int h = 1; h <= 9; ++h) {
    std::vector<Byte> px(size_t(3) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < 3; ++x) px[size_t(y) * 3 + x] = static_cast<Byte>(y);
    const auto code = Encode(false, 4, 3, h, true, px, 16);
    EXPECT_EQ(Decode(code, 3, h, true).Pixels, px) << "height " << h;
    // the coded order is the pass order: rows 0, 8; 4; 2, 6; 1, 3, 5, 7
    const auto flat = Decode(code, 3, h, false).Pixels;
    std::vector<int> order;
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : start == 2 ? 4 : 2) order.push_back(y);
    for (int k = 0; k < h; ++k) EXPECT_EQ(flat[size_t(k) * 3], order[size_t(k)]) << "height " << h;
  }
}

TEST(GifCoder, FullTableIsFollowedByAClearAndTheInitialCodeSize) {
  const auto px = giftest::RandomPixels(200000, 256, 7);
  const auto code = Encode(false, 8, 500, 400, false, px, 256);
  EXPECT_EQ(Decode(code, 500, 400, false).Pixels, px);
  // giflib reads the same stream
  TGIFImage img;
  auto pal = giftest::Palette(256);
  img.GetColorMap()->ImportColorMap(pal.data(), 256);
  giftest::AddFrame(img, 0, 0, 500, 400, px);
  const auto o = giftest::GiflibDecode(giftest::SaveBytes(img));
  ASSERT_EQ(o.Frames.size(), 1u);
  EXPECT_EQ(o.Frames[0].Pixels, px);
}

TEST(GifCoder, RunLengthStreamsAreShortForRunsAndLiteralForNoise) {
  const std::vector<Byte> same(10000, 5);
  const auto runs = Encode(true, 8, 100, 100, false, same, 256);
  EXPECT_LT(CountCodes(runs), 400);
  EXPECT_EQ(Decode(runs, 100, 100, false).Pixels, same);
  std::vector<Byte> alternating(10000);
  for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = static_cast<Byte>(i % 2);
  const auto lit = Encode(true, 1, 100, 100, false, alternating, 2);
  // one literal per pixel, plus the clears that keep the codes short
  EXPECT_GE(CountCodes(lit), 10000);
  EXPECT_EQ(Decode(lit, 100, 100, false).Pixels, alternating);
}

TEST(GifCoder, HashProbingReachesEverySlot) {
  // Every key of the 20-bit key space whose home slot is one of three
  // slots: each group probes along one chain, which must not run dry.
  THashTable t;
  std::vector<int32_t> keys;
  for (int32_t k = 0; k < (1 << 20); ++k) {
    const int32_t home = ((k >> 4) ^ k) % THashTable::HashSize;
    if (home == 0 || home == 4004 || home == 8008) keys.push_back(k);
  }
  ASSERT_GT(keys.size(), 300u);
  for (size_t i = 0; i < keys.size(); ++i) t.Insert(keys[i], static_cast<int32_t>(i));
  for (size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(t.Lookup(keys[i]), static_cast<int32_t>(i));
  EXPECT_EQ(t.Lookup(1), -1);
  t.Clear();
  EXPECT_EQ(t.Lookup(keys[0]), -1);
}

TEST(GifCoder, DecoderRefusesCrafted) {
  struct Case {
    const char* Name;
    std::vector<Byte> Code;
  } cases[] = {
      {"code size 12", {0x0C, 0x01, 0x00, 0x00}},
      {"code size 255", {0xFF, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_THROW(Decode(c.Code, 4, 4, false), GIFException);
  }
}

// A code the table does not hold yet reads as the last string and its
// first character, however far past the next free code it lies; the first
// code after a clear is its own pixel, unless it is the end code.
TEST(GifCoder, CodesPastTheTableDecodeAsTheLastStringAgain) {
  struct Case {
    const char* Name;
    std::vector<Byte> Code;
    std::vector<Byte> Start;  // the first pixels; the rest keep the fill
  } cases[] = {
      // clear (4), 1, then 7 while the next free code is 6, then 0, 0
      {"code beyond table", {0x02, 0x02, 0xCC, 0x01, 0x00}, {1, 1, 1, 0, 0}},
      // clear, then the string code 6 as first code
      {"string code first", {0x02, 0x01, 0x34, 0x00}, {6}},
      // clear, then the end code: the end, not a pixel of value 5
      {"end right after a clear", {0x02, 0x01, 0x2C, 0x00}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Decoded d;
    ASSERT_NO_THROW(d = Decode(c.Code, 4, 4, false));
    std::vector<Byte> expect = c.Start;
    expect.resize(16, 0);
    EXPECT_EQ(d.Pixels, expect);
  }
}

TEST(GifCoder, SmallCodeSizesDecode) {
  // code size 1 on two colours: clear (2), pixels 1 and 0 at 2 bits;
  // code size 0 on one colour: clear (1), pixels 0 and 0 at 1 bit
  struct Case {
    const char* Name;
    std::vector<Byte> Code;
    std::vector<Byte> Pixels;
  } cases[] = {
      {"code size 1", {0x01, 0x01, 0xC6, 0x00}, {1, 0}},
      {"code size 0", {0x00, 0x01, 0x01, 0x00}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Decoded d = Decode(c.Code, 2, 1, false, 7);
    EXPECT_EQ(d.Pixels, c.Pixels);
    EXPECT_TRUE(d.Warnings.empty());
  }
  try {
    Decode({0x0C, 0x01, 0x00, 0x00}, 4, 4, false);
    FAIL() << "no exception";
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), u"ClearCode too large");
  }
}

TEST(GifCoder, DamagedStreamsWarnAndKeepTheFill) {
  const auto px = giftest::PicturePixels(40, 40, 16);
  auto code = Encode(false, 4, 40, 40, false, px, 16);
  // cut inside the first sub-block
  std::vector<Byte> cut(code.begin(), code.begin() + 20);
  const Decoded d = Decode(cut, 40, 40, false, 9);
  ASSERT_FALSE(d.Warnings.empty());
  EXPECT_EQ(d.Warnings[0], u"Premature end of data");
  EXPECT_EQ(d.Pixels.back(), 9);
  EXPECT_EQ(d.Pixels[0], px[0]);
  // an end code followed by more sub-blocks: the stream ends after the terminator
  auto extra = code;
  extra.pop_back();
  extra.insert(extra.end(), {3, 1, 2, 3, 0});
  const Decoded e = Decode(extra, 40, 40, false);
  EXPECT_EQ(e.Pixels, px);
  EXPECT_EQ(e.EndPosition, int64_t(extra.size()));
  // nothing but the code size byte
  EXPECT_EQ(Decode({0x04}, 2, 2, false, 3).Pixels, std::vector<Byte>(4, 3));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
