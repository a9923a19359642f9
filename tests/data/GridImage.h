// The plain stored image of a grid, for tests that compare a grid before
// and after something that must leave it alone.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/Streams.h"

namespace kelbox::test {

inline std::vector<uint8_t> Image(TCustomKelGrid& g, bool Compress = false) {
  TMemoryStream s;
  g.SaveToStream(&s, Compress, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// The zlib image of Plain as a compressed save must make it, built here with
// zlib alone on one thread: blocks of Block bytes, each deflated raw at level
// 9 with the 32 KiB before it as its dictionary and sync-flushed (the last
// one finished), behind the zlib header and ahead of the Adler-32 of the
// whole of Plain. An image of one block is what compress2 makes of it.
inline std::vector<uint8_t> Blockwise(const std::vector<uint8_t>& Plain, size_t Block) {
  std::vector<uint8_t> out = {0x78, 0xDA};
  size_t at = 0;
  do {
    const size_t n = std::min(Block, Plain.size() - at);
    const bool last = at + n == Plain.size();
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    if (at > 0) {
      const size_t d = std::min<size_t>(at, 32768);
      deflateSetDictionary(&z, Plain.data() + at - d, static_cast<uInt>(d));
    }
    std::vector<uint8_t> buf(deflateBound(&z, static_cast<uLong>(n)) + 64);
    z.next_in = const_cast<Bytef*>(Plain.data() + at);
    z.avail_in = static_cast<uInt>(n);
    z.next_out = buf.data();
    z.avail_out = static_cast<uInt>(buf.size());
    deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
    deflateEnd(&z);
    at += n;
  } while (at < Plain.size());
  const uLong sum = adler32(1, Plain.data(), static_cast<uInt>(Plain.size()));
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(sum >> shift));
  return out;
}

// The compressed stream a save makes of the plain image Plain (without its
// trailer): its length, its zlib image, "Encrypt".
inline std::vector<uint8_t> Packed(const std::vector<uint8_t>& Plain) {
  const std::vector<uint8_t> z = Blockwise(Plain, gridstream::PackBlockSize);
  TMemoryStream out;
  out.WriteValue<int32_t>(static_cast<int32_t>(Plain.size()));
  out.WriteBuffer(z.data(), static_cast<int64_t>(z.size()));
  out.WriteBuffer("Encrypt", 7);
  return std::vector<uint8_t>(out.Memory(), out.Memory() + out.GetSize());
}

}  // namespace kelbox::test
