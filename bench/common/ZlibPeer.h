// What a program would do with zlib alone to read a grid's compressed
// image, with the same checksum work as the grid's own open: the body of
// the zlib stream inflated raw (zlib's own Adler-32 left out, as the grid
// leaves it out) a window at a time, as the open reads it, each window
// summed with the same vectorised Adler-32 the grid uses, and the sum
// checked against the one the stream stores.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/zlib/ZlibStreams.h"

namespace kelbox::bench {

// The window the open inflates into, reused from one part to the next.
constexpr size_t kPeerWindow = size_t{1} << 20;

// Inflates the zlib stream at Stream (Count bytes; what follows its end is
// ignored), which must hold exactly Size bytes, through Window and checks
// their sum; false when the stream is damaged, ends early, holds another
// size or its stored sum differs.
inline bool RawInflateAndSum(const uint8_t* Stream, size_t Count, size_t Size, std::vector<uint8_t>& Window) {
  if (Count < 6 || (Stream[0] & 0x0F) != Z_DEFLATED || ((Stream[0] << 8) | Stream[1]) % 31 != 0) return false;
  if (Window.size() < kPeerWindow) Window.resize(kPeerWindow);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  z.next_in = const_cast<Bytef*>(Stream + 2);
  z.avail_in = static_cast<uInt>(Count - 2);
  uint32_t adler = 1;
  int code = Z_OK;
  while (code == Z_OK) {
    z.next_out = Window.data();
    z.avail_out = static_cast<uInt>(Window.size());
    code = inflate(&z, Z_NO_FLUSH);
    const size_t made = Window.size() - z.avail_out;
    adler = Adler32(adler, Window.data(), made);
    if (code == Z_OK && made == 0) code = Z_BUF_ERROR;  // no progress: the stream is cut short
  }
  const size_t total = z.total_out;
  const uint8_t* sum = z.next_in;
  const size_t left = z.avail_in;
  inflateEnd(&z);
  if (code != Z_STREAM_END || total != Size || left < 4) return false;
  const uint32_t stored = uint32_t{sum[0]} << 24 | uint32_t{sum[1]} << 16 | uint32_t{sum[2]} << 8 | sum[3];
  return adler == stored;
}

}  // namespace kelbox::bench
