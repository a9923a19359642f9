// Enhanced-metafile bytes are checked before anything is taken from them:
// the header's sizes against the bytes there, and every record's size
// against the file. Records that cannot be played are skipped.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "platform/graphics/Metafile.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

std::vector<BYTE> Recorded() {
  const TRect frame{0, 0, 1000, 1000};
  HDC rec = CreateEnhMetaFile(nullptr, &frame, u"");
  Rectangle(rec, 1, 1, 20, 20);
  LineTo(rec, 30, 30);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  std::vector<BYTE> bits(GetEnhMetaFileBits(emf, 0, nullptr));
  GetEnhMetaFileBits(emf, static_cast<UINT>(bits.size()), bits.data());
  DeleteEnhMetaFile(emf);
  return bits;
}

void Put32(std::vector<BYTE>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
uint32_t At32(const std::vector<BYTE>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<BYTE>&);
};

class BadEmf : public ::testing::TestWithParam<Damage> {};

TEST_P(BadEmf, IsRefused) {
  std::vector<BYTE> bits = Recorded();
  GetParam().apply(bits);
  EXPECT_EQ(SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data()), nullptr) << GetParam().name;
}

// The header is 108 bytes; the first record after it starts there.
INSTANTIATE_TEST_SUITE_P(
    Damages, BadEmf,
    ::testing::Values(
        Damage{"signature", [](auto& b) { b[40] = 'X'; }},
        Damage{"not a header record", [](auto& b) { Put32(b, 0, 2); }},
        Damage{"header size below 108", [](auto& b) { Put32(b, 4, 100); }},
        Damage{"header size beyond the file size", [](auto& b) { Put32(b, 4, At32(b, 48) + 4); }},
        Damage{"file size beyond the bytes", [](auto& b) { Put32(b, 48, static_cast<uint32_t>(b.size()) + 4); }},
        Damage{"huge claimed size", [](auto& b) { Put32(b, 48, 0xFFFFFFF0u); }},
        Damage{"record size not a multiple of 4", [](auto& b) { Put32(b, 108 + 4, At32(b, 108 + 4) + 2); }},
        Damage{"record size below 8", [](auto& b) { Put32(b, 108 + 4, 4); }},
        Damage{"record size zero", [](auto& b) { Put32(b, 108 + 4, 0); }},
        Damage{"record past the end", [](auto& b) { Put32(b, 108 + 4, At32(b, 48)); }},
        Damage{"truncated", [](auto& b) { b.resize(b.size() - 8); }},
        Damage{"shorter than a header", [](auto& b) { b.resize(100); }}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(EmfRead, SoundBytesLoadAndExtraBytesAfterTheFileAreIgnored) {
  std::vector<BYTE> bits = Recorded();
  const size_t size = bits.size();
  bits.resize(size + 13, 0xAB);
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  ASSERT_NE(emf, nullptr);
  EXPECT_EQ(GetEnhMetaFileBits(emf, 0, nullptr), size);
  DeleteEnhMetaFile(emf);
}

TEST(EmfRead, UnknownAndDamagedInnerRecordsAreSkippedNotFatal) {
  std::vector<BYTE> bits = Recorded();
  // An unknown record type, a polyline whose count claims more points than
  // its record holds, a restore far below any save, extents whose
  // scale overflows, and a region reaching far off go in front of the end
  // record.
  const size_t eof = bits.size() - 20;
  std::vector<uint32_t> words;
  auto rec = [&](uint32_t type, std::initializer_list<uint32_t> params) {
    words.push_back(type);
    words.push_back(static_cast<uint32_t>(8 + 4 * params.size()));
    words.insert(words.end(), params);
  };
  rec(0x7777, {0, 0});                   // unknown
  rec(4, {0, 0, 0, 0, 1000, 0, 0});      // EMR_POLYLINE: bounds, 1000 points, room for one
  rec(34, {0x80000000u});                // EMR_RESTOREDC
  rec(17, {8});                          // EMR_SETMAPMODE, anisotropic
  rec(11, {0x7FFFFFFF, 0x7FFFFFFF});     // EMR_SETVIEWPORTEXTEX
  rec(9, {1, 0x80000001u});              // EMR_SETWINDOWEXTEX
  rec(43, {0, 0, 5, 5});                 // EMR_RECTANGLE under that mapping
  rec(71, {0, 0, 0, 0, 48, 0x80000000u,  // EMR_FILLRGN, white stock brush, one rectangle
           32, 1, 1, 16, 0, 0, 0, 0, 0x80000000u, 0, 101, 5});
  std::vector<BYTE> extra(words.size() * 4);
  std::memcpy(extra.data(), words.data(), extra.size());
  bits.insert(bits.begin() + static_cast<long>(eof), extra.begin(), extra.end());
  Put32(bits, 48, static_cast<uint32_t>(bits.size()));
  HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  ASSERT_NE(emf, nullptr);
  QImage img(40, 40, QImage::Format_RGB32);
  img.fill(Qt::white);
  HDC dc = CreateDCOnImage(&img);
  const TRect dest{0, 0, 38, 38};
  EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &dest));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));  // the rectangle before them was drawn
  // The Windows-metafile writer reads the same records.
  EXPECT_GT(GetWinMetaFileBits(emf, 0, nullptr, MM_ANISOTROPIC, nullptr), 0u);
  DeleteDC(dc);
  DeleteEnhMetaFile(emf);
}

TEST(EmfRead, BadHandlesAreRefused) {
  auto bogus = reinterpret_cast<HENHMETAFILE>(uintptr_t(0x1234));
  EXPECT_EQ(GetEnhMetaFileBits(bogus, 0, nullptr), 0u);
  EXPECT_EQ(CopyEnhMetaFile(bogus), nullptr);
  EXPECT_FALSE(DeleteEnhMetaFile(bogus));
  EXPECT_EQ(GetEnhMetaFileDescription(bogus, 0, nullptr), GDI_ERROR);
  QImage img(4, 4, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  const TRect r{0, 0, 4, 4};
  EXPECT_FALSE(PlayEnhMetaFile(dc, bogus, &r));
  EXPECT_EQ(CloseEnhMetaFile(dc), nullptr);  // not a recording DC
  DeleteDC(dc);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
