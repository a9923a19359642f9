#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

#include "engines/zlib/ZlibStreams.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

uint32_t ZlibAdler(uint32_t start, const uint8_t* data, size_t count) {
  return static_cast<uint32_t>(adler32(start, data, static_cast<uInt>(count)));
}

// Every length around the 32-byte steps and the runs between reductions,
// at every misalignment, from the start value and from one mid-stream.
TEST(Adler32, MatchesZlibForEveryLengthAndAlignment) {
  std::mt19937 rng(7);
  std::vector<uint8_t> data(3 * 5552 + 100);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  const uint32_t mid = ZlibAdler(1, data.data(), 1234);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length : {0, 1, 15, 31, 32, 33, 63, 64, 65, 5535, 5536, 5552, 5553, 5600, 11104, 3 * 5552 + 80}) {
      for (uint32_t start : {1u, mid}) {
        const uint8_t* p = data.data() + offset;
        EXPECT_EQ(Adler32(start, p, length), ZlibAdler(start, p, length))
            << "offset " << offset << ", length " << length << ", start " << start;
      }
    }
  }
}

// All bytes 255 make the largest sums, where a lane of the vector sums
// would overflow first if the runs between reductions were too long.
TEST(Adler32, LargestSumsDoNotOverflow) {
  for (uint8_t fill : {uint8_t{255}, uint8_t{0}, uint8_t{1}}) {
    const std::vector<uint8_t> data(1 << 20, fill);
    // A start with both sums just below the modulus.
    const uint32_t high = (65520u << 16) | 65520u;
    for (uint32_t start : {1u, high})
      EXPECT_EQ(Adler32(start, data.data(), data.size()), ZlibAdler(start, data.data(), data.size()))
          << "fill " << int{fill} << ", start " << start;
  }
}

// Checksums of pieces combine into the checksum of the whole, as a
// stitched stream relies on.
TEST(Adler32, PiecesCombineIntoTheWhole) {
  std::mt19937 rng(11);
  std::vector<uint8_t> data(200000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng() % 7);
  uLong combined = 1;
  for (size_t at = 0; at < data.size(); at += 65536) {
    const size_t n = std::min<size_t>(65536, data.size() - at);
    combined = adler32_combine(combined, Adler32(1, data.data() + at, n), static_cast<z_off_t>(n));
  }
  EXPECT_EQ(combined, ZlibAdler(1, data.data(), data.size()));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
