// The container of the grid stream. A plain stream is the image itself and
// the trailer "Decrypt"; a compressed one is the image's length, its zlib
// image and "Encrypt"; streams older than the trailer end with the image.
// The variant is told from the front (a plain image has the tag at offset
// 4, where a zlib image has its header), so the stream may go on after the
// grid's bytes.
#include <algorithm>
#include <cstring>
#include <string>

#include "engines/zlib/ZlibStreams.h"
#include "grid/data/GridStreamFormat.h"

namespace kelbox::gridstream {

namespace {

[[noreturn]] void Fail(const std::string& What) { throw EGridStreamError("Grid stream: " + What); }

}  // namespace

void UnpackGridStream(TStream* Stream, TGridImage& Image) {
  const int64_t start = Stream->GetPosition();
  const int64_t remaining = Stream->GetSize() - start;
  if (remaining < 8) Fail("only " + std::to_string(std::max<int64_t>(remaining, 0)) + " bytes, too short for a header");
  uint8_t head[8];
  Stream->ReadBuffer(head, 8);
  int32_t first;
  std::memcpy(&first, head, 4);
  const bool plain = std::memcmp(head + 4, GridTag, 4) == 0 || first <= 10;
  if (plain) {
    // The image is parsed in place; ParseGridImage finds its end.
    if (remaining > MaxPlainImage) Fail("the stream is larger than a grid stream may be");
    Image.Packed = false;
    Image.Plain.resize(static_cast<size_t>(remaining));
    std::memcpy(Image.Plain.data(), head, 8);
    Stream->ReadBuffer(Image.Plain.data() + 8, remaining - 8);
    return;
  }
  // Compressed: first is the plain length. Check it against what the
  // compressed bytes can hold before allocating it.
  const int64_t body = remaining - 4;
  if (first < 8) Fail("a compressed image of " + std::to_string(first) + " bytes");
  if (first > MaxPlainImage || first > body * MaxInflateRatio + 64)
    Fail("a compressed image announces " + std::to_string(first) + " bytes, more than its " + std::to_string(body) +
         " compressed bytes can hold");
  Stream->SetPosition(start + 4);
  Image.Packed = true;
  Image.Plain.resize(static_cast<size_t>(first));
  {
    TDecompressionStream z(Stream);
    z.ReadBuffer(Image.Plain.data(), first);
    z.Finish();
  }
  // After the zlib image: the trailer, or (older streams) nothing of ours.
  const int64_t after = Stream->GetSize() - Stream->GetPosition();
  char tail[7] = {};
  const int64_t n = std::min<int64_t>(after, 7);
  Stream->ReadBuffer(tail, n);
  if (n == 7 && std::memcmp(tail, PackedTrailer, 7) == 0) {
    Image.Used = 7;
    return;
  }
  Stream->Seek(-n, soCurrent);
  if (n > 0 && std::memcmp(tail, PackedTrailer, static_cast<size_t>(n)) == 0)
    Fail("the trailer is cut short after the compressed image");
  Image.Used = 0;
  // The current version always writes its trailer; only older streams may
  // lack it.
  int32_t version;
  std::memcpy(&version, Image.Plain.data(), 4);
  if (version >= CurrentVersion) Fail("the trailer \"Encrypt\" is missing after the compressed image");
}

void PackGridStream(TStream* Stream, const uint8_t* Plain, int64_t Size, bool Compress) {
  if (!Compress) {
    Stream->WriteBuffer(Plain, Size);
    Stream->WriteBuffer(PlainTrailer, 7);
    return;
  }
  if (Size > MaxPlainImage) throw EWriteError("Grid stream: the image is too large to compress");
  Stream->WriteValue<int32_t>(static_cast<int32_t>(Size));
  {
    TCompressionStream z(TCompressionLevel::clMax, Stream);
    int64_t done = 0;
    while (done < Size) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(Size - done, 1 << 24));
      z.WriteBuffer(Plain + done, n);
      done += n;
    }
  }
  Stream->WriteBuffer(PackedTrailer, 7);
}

}  // namespace kelbox::gridstream
