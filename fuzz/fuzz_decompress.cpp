// Damaged or hostile compressed data: the decompression stream and the
// buffer routines raise EDecompressionError or deliver bytes, and never
// read or write outside their buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/zlib/ZlibStreams.h"

using namespace kelbox;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // the first two bytes choose how much to ask for and where to seek
  const int32_t want = (data[0] | (data[1] << 8)) * 17;
  const uint8_t* z = data + 2;
  const int32_t n = static_cast<int32_t>(size - 2);

  TMemoryStream source;
  source.WriteBuffer("xx", 2);  // compressed data at an offset
  if (n > 0) source.WriteBuffer(z, n);
  source.SetPosition(2);
  try {
    TDecompressionStream d(&source);
    std::vector<uint8_t> out(static_cast<size_t>(want));
    d.ReadBuffer(out.data(), want / 2);
    d.Seek(int64_t{want / 4}, soCurrent);
    d.Seek(int64_t{0}, soBeginning);
    d.ReadBuffer(out.data(), want);
  } catch (const EZlibError&) {
  } catch (const EStreamError&) {
  }

  // Summed by the caller: the header and the checksum are read outside zlib.
  source.SetPosition(2);
  try {
    TDecompressionStream d(&source, TAdlerCheck::ByCaller);
    std::vector<uint8_t> out(static_cast<size_t>(want));
    d.ReadBuffer(out.data(), want / 2);
    d.Seek(int64_t{0}, soBeginning);
    d.ReadBuffer(out.data(), want);
    d.Finish(Adler32(1, out.data(), out.size()));
  } catch (const EZlibError&) {
  } catch (const EStreamError&) {}

  try {
    std::vector<uint8_t> out;
    int32_t m = 0;
    DecompressBuf(z, n, want, out, m, 1 << 22);
  } catch (const EZlibError&) {
  }
  try {
    std::vector<uint8_t> user(static_cast<size_t>(want));
    DecompressToUserBuf(z, n, user.data(), want);
  } catch (const EZlibError&) {
  }
  return 0;
}
