/*
 * Feeds small hand-made byte images through memory streams to the picture sniffers and checks
 * their verdicts, the sizes at which they start to accept, and where they leave the stream. The
 * helpers build headers with zero filling, and StreamOf turns the bytes into a stream at a chosen
 * position. Later tests go through PictureStreamExtension and IsGraphicBlobContent, where the
 * order of the single sniffers decides both the answer and whether a short stream raises.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engines/picture/PictureDetect.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Fills up with zeros to exactly size bytes; a size below the head's length would cut the head.
std::vector<uint8_t> Padded(std::vector<uint8_t> head, size_t size) {
  head.resize(size, 0);
  return head;
}

// Low byte first: 300, which is 0x012C, is stored as 2C 01. The vector must already reach at + 1,
// as nothing here grows it.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t w) {
  v[at] = static_cast<uint8_t>(w);
  v[at + 1] = static_cast<uint8_t>(w >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t d) {
  Put16(v, at, static_cast<uint16_t>(d));
  Put16(v, at + 2, static_cast<uint16_t>(d >> 16));
}

// Writes up to offset 43, so size must be at least 44. The mark at 40 is stored low byte first and
// reads " EMF" in memory.
std::vector<uint8_t> Emf(size_t size) {
  std::vector<uint8_t> v(size);
  Put32(v, 0, 1);
  Put32(v, 40, 0x464D4520);
  return v;
}

// Writes up to offset 21, so 22 is the smallest size that works, and the table below uses just
// that.
std::vector<uint8_t> Wmf(size_t size, bool goodSum) {
  std::vector<uint8_t> v(size);
  Put32(v, 0, 0x9AC6CDD7);
  Put16(v, 6, 10);
  Put16(v, 10, 300);
  Put16(v, 14, 1440);
  uint16_t sum = 0;
  // XOR of the ten words before the sum. With the values above: 0xCDD7 ^ 0x9AC6 = 0x5711, then 10
  // gives 0x571B, 300 gives 0x5637 and 1440 gives 0x5397. A bad sum is stored as 0x5396, one bit
  // off.
  for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(v[i] | (v[i + 1] << 8));
  Put16(v, 20, goodSum ? sum : static_cast<uint16_t>(sum ^ 1));
  return v;
}

std::unique_ptr<TMemoryStream> StreamOf(const std::vector<uint8_t>& bytes, int64_t position = 0) {
  auto s = std::make_unique<TMemoryStream>();
  if (!bytes.empty()) s->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  // Writing leaves the position at the end, so it has to be set after the write.
  s->SetPosition(position);
  return s;
}

using Sniffer = bool (*)(TStream*);

struct Case {
  const char* Name;
  Sniffer Test;
  std::vector<uint8_t> Bytes;
  bool Expected;
};

TEST(PictureDetect, SniffersOnTrueFilesLookAlikesAndShortStreams) {
  // Seven bytes, the shortest GIF accepted; the six-byte case below is refused although its
  // signature is whole.
  const std::vector<uint8_t> gifLower = {'g', 'i', 'f', '8', '9', 'a', 0};
  const Case cases[] = {
      {"bmp 15", IsBitmap, Padded({'B', 'M'}, 15), true},
      {"bmp 14", IsBitmap, Padded({'B', 'M'}, 14), false},
      {"bmp MB", IsBitmap, Padded({'M', 'B'}, 40), false},
      {"bmp empty", IsBitmap, {}, false},
      {"jpeg", IsJpegImage, {0xFF, 0xD8, 0xFF}, true},
      {"jpeg 2", IsJpegImage, {0xFF, 0xD8}, false},
      {"jpeg D9", IsJpegImage, {0xFF, 0xD9, 0xFF}, false},
      {"gif", IsGifImage, Padded({'G', 'I', 'F', '8', '7', 'a'}, 20), true},
      {"gif lower", IsGifImage, gifLower, true},
      {"gif 6", IsGifImage, {'G', 'I', 'F', '8', '9', 'a'}, false},
      {"gif GIT", IsGifImage, Padded({'G', 'I', 'T'}, 20), false},
      {"emf", IsEmfImage, Emf(109), true},
      {"emf 108", IsEmfImage, Emf(108), false},
      {"emf type 2", IsEmfImage,
       [] {
         // Only the type is changed; size and mark stay right, so the refusal can come from
         // nothing else.
         auto v = Emf(200);
         v[0] = 2;
         return v;
       }(),
       false},
      {"wmf", IsWmfImage, Wmf(23, true), true},
      {"wmf 22", IsWmfImage, Wmf(22, true), false},
      {"wmf bad sum", IsWmfImage, Wmf(64, false), false},
      {"icon", IsIconImage, {0, 0, 1, 0, 1, 0}, true},
      {"icon type 0", IsIconImage, {0, 0, 0, 0, 1, 0}, true},
      {"cursor", IsIconImage, {0, 0, 2, 0, 1, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s = StreamOf(c.Bytes);
    EXPECT_EQ(c.Test(s.get()), c.Expected);
  }
  // The icon test reads its header whatever the size: a shorter stream
  // raises.
  for (const std::vector<uint8_t>& shortBytes : {std::vector<uint8_t>{0, 0, 1, 0, 1}, std::vector<uint8_t>{}}) {
    auto s = StreamOf(shortBytes);
    EXPECT_THROW(IsIconImage(s.get()), EReadError) << shortBytes.size();
  }
}

TEST(PictureDetect, PositionsAfterwards) {
  // Starting at 7 shows that the bitmap test goes back to the start by itself: from 7 it would see
  // only zeros.
  auto bmp = StreamOf(Padded({'B', 'M'}, 40), 7);
  EXPECT_TRUE(IsBitmap(bmp.get()));
  EXPECT_EQ(bmp->GetPosition(), 0);
  auto empty = StreamOf({});
  empty->SetPosition(5);
  EXPECT_FALSE(IsJpegImage(empty.get()));
  EXPECT_EQ(empty->GetPosition(), 5);

  // EMF and WMF look at the current position and stay there
  std::vector<uint8_t> withHeader(10, 0xAA);
  auto emf = Emf(150);
  withHeader.insert(withHeader.end(), emf.begin(), emf.end());
  auto s = StreamOf(withHeader, 10);
  EXPECT_TRUE(IsEmfImage(s.get()));
  EXPECT_EQ(s->GetPosition(), 10);
  // From 0 the test meets the 0xAA filler, so the same stream is now refused.
  s->SetPosition(0);
  EXPECT_FALSE(IsEmfImage(s.get()));
  auto wmf = StreamOf(Wmf(40, true), 0);
  EXPECT_TRUE(IsWmfImage(wmf.get()));
  EXPECT_EQ(wmf->GetPosition(), 0);

  auto ico = StreamOf({0, 0, 1, 0, 1, 0, 9, 9}, 3);
  EXPECT_TRUE(IsIconImage(ico.get()));
  // Six bytes read from the start, not from 3, leave the position at 6.
  EXPECT_EQ(ico->GetPosition(), 6);
}

TEST(PictureDetect, ParadoxGraphic) {
  // The dword at 4 must equal the stream's size less the 8 header bytes: 100 bytes of payload make
  // a stream of 108 and need 100 stored there, so 99 is refused.
  auto blob = [](uint32_t stored, size_t payload) {
    std::vector<uint8_t> v(8 + payload, 0x42);
    Put16(v, 0, 1);
    Put16(v, 2, 0x100);
    Put32(v, 4, stored);
    return v;
  };
  EXPECT_TRUE(IsParadoxGraphic(StreamOf(blob(100, 100)).get()));
  EXPECT_TRUE(IsParadoxGraphic(StreamOf(blob(0, 0)).get()));
  EXPECT_FALSE(IsParadoxGraphic(StreamOf(blob(99, 100)).get()));
  EXPECT_FALSE(IsParadoxGraphic(StreamOf({1, 0, 0, 1, 0, 0, 0}).get()));
  auto wrongWord = blob(4, 4);
  // Turns the second word from 0x100 into 0x101 while the stored size stays right.
  wrongWord[2] = 1;
  EXPECT_FALSE(IsParadoxGraphic(StreamOf(wrongWord).get()));
}

TEST(PictureDetect, CallerOrder) {
  EXPECT_EQ(PictureStreamExtension(StreamOf(Padded({'B', 'M'}, 40)).get()), u".bmp");
  EXPECT_EQ(PictureStreamExtension(StreamOf({0xFF, 0xD8, 0xFF, 0xE0}).get()), u".jpg");
  EXPECT_EQ(PictureStreamExtension(StreamOf(Padded({'G', 'I', 'F'}, 10)).get()), u".gif");
  EXPECT_EQ(PictureStreamExtension(StreamOf(Emf(200)).get()), u".emf");
  EXPECT_EQ(PictureStreamExtension(StreamOf(Wmf(200, true)).get()), u".wmf");
  EXPECT_EQ(PictureStreamExtension(StreamOf({0, 0, 1, 0, 1, 0, 0, 0}).get()), u".ico");
  // Long enough for the icon test to read its header, so an unknown type word gives a plain answer
  // and no read error.
  EXPECT_EQ(PictureStreamExtension(StreamOf({0, 0, 5, 0, 1, 0, 0, 0}).get()), u"");
  // Too short for every test: the icon test, asked last, raises its read
  // error; a type found before it is never asked about.
  EXPECT_THROW(PictureStreamExtension(StreamOf({'B'}).get()), EReadError);
  EXPECT_EQ(PictureStreamExtension(StreamOf({0xFF, 0xD8, 0xFF}).get()), u".jpg");

  std::vector<uint8_t> paradox(16, 0);
  Put16(paradox, 0, 1);
  Put16(paradox, 2, 0x100);
  // 16 bytes in all less the 8 of the header.
  Put32(paradox, 4, 8);
  EXPECT_TRUE(IsGraphicBlobContent(StreamOf(paradox).get()));
  EXPECT_TRUE(IsGraphicBlobContent(StreamOf(Padded({'B', 'M'}, 40)).get()));
  EXPECT_FALSE(IsGraphicBlobContent(StreamOf({0, 0, 1, 0, 1, 0, 0, 0}).get()));  // icons are not graphic BLOBs
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
