/*
 * Raises the codec's errors, turns stream positions into percentages, and moves bytes and text
 * lines to and from streams. WriteStrings and ReadStrings mirror each other over length-prefixed
 * chunks that end in a zero byte. Nothing is kept between calls; the only position that advances
 * is the stream's own.
 */
#include "content/gif/GIFTypes.h"

#include <algorithm>

#include "content/metafile/MetafileEn.h"

namespace kelbox {

void GIFError(const char* Message) { throw GIFException(Message); }

Byte GIFPercent(int64_t Part, int64_t Whole) {
  if (Whole <= 0) return 100;
  if (Whole > INT32_MAX) {
    // a position in a stream beyond 2 GiB: both scaled down to 32 bits
    const int64_t scale = Whole / INT32_MAX + 1;
    // A Whole of 3,000,000,000 gives a scale of 2, so a Part of 750,000,000 becomes 375,000,000 of
    // 1,500,000,000, still 25 percent.
    Part /= scale;
    Whole /= scale;
  }
  return static_cast<Byte>(std::clamp(MulDiv(static_cast<int32_t>(Part), 100, static_cast<int32_t>(Whole)), 0, 100));
}

void ReadCheck(TStream* Stream, void* Buffer, int32_t Size) {
  if (Size <= 0) return;
  if (Stream->Read(Buffer, Size) != Size) GIFError("Premature end of data");
}

int ReadByteOrEnd(TStream* Stream) {
  Byte b;
  return Stream->Read(&b, 1) == 1 ? b : -1;
}

Byte ReadByte(TStream* Stream) {
  Byte b = 0;
  Stream->Read(&b, 1);
  return b;
}

void WriteByte(TStream* Stream, Byte Value) { Stream->WriteBuffer(&Value, 1); }

void WriteStrings(TStream* Stream, const TGIFStrings& Strings) {
  for (const AnsiString& line : Strings) {
    size_t pos = 0;
    // A 600-byte line goes out as 255, 255 and 90 bytes and comes back as three lines. An empty
    // line writes nothing, since a zero size would end the chain.
    while (pos < line.size()) {
      const size_t n = std::min<size_t>(255, line.size() - pos);
      WriteByte(Stream, static_cast<Byte>(n));
      Stream->WriteBuffer(line.data() + pos, static_cast<int64_t>(n));
      pos += n;
    }
  }
  WriteByte(Stream, 0);
}

void ReadStrings(TStream* Stream, TGIFStrings& Strings) {
  Strings.clear();
  for (;;) {
    const int size = ReadByteOrEnd(Stream);
    if (size <= 0) break;
    AnsiString line(static_cast<size_t>(size), '\0');
    ReadCheck(Stream, line.data(), size);
    Strings.push_back(std::move(line));
  }
}

int32_t Colors2bpp(int32_t Count) {
  if (Count <= 0) return 0;
  if (Count <= 2) return 1;
  int32_t n = 2;
  while ((int32_t(1) << n) < Count) ++n;
  return n;
}

void GDIFailed() { throw EOutOfResources(u"Out of system resources"); }

}  // namespace kelbox
