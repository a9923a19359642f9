/*
 * Stores texts as length-prefixed blocks and makes temporary file names from GUIDs. Both loaders
 * read the length, return on zero or less, and check it against the bytes left before allocating
 * the string.
 */
#include "grid/cellmodel/TextBlocks.h"

#include <cstring>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

Integer GridStreamVersion = 15;

void SaveTextToStream(TStream* Stream, const String& Text) {
  // The length counts bytes, not code units: "ab" is stored as 4, an empty text as a lone 0.
  int32_t n = static_cast<int32_t>(Text.size() * 2);
  Stream->WriteValue<int32_t>(n);
  if (n > 0) Stream->WriteBuffer(Text.data(), n);
}

namespace {

int32_t ReadBlockLength(TStream* Stream) {
  if (Stream->Remaining() < 4) throw EReadError("Text block: the length is cut short");
  int32_t n = 0;
  Stream->ReadBuffer(&n, 4);
  return n;
}

void CheckAvailable(TStream* Stream, int64_t Bytes) {
  if (Bytes > Stream->Remaining()) throw EReadError("Text block: longer than the data that follows");
}

String ReadWide(TStream* Stream, int32_t N) {
  // Halving first drops an odd byte: N = 7 reads 6 bytes into 3 code units.
  int64_t bytes = static_cast<int64_t>(N / 2) * 2;
  CheckAvailable(Stream, bytes);
  String result(static_cast<size_t>(N / 2), u'\0');
  if (bytes > 0) Stream->ReadBuffer(result.data(), bytes);
  return result;
}

String ReadAnsi(TStream* Stream, int32_t N) {
  // N must be positive here, since it becomes an unsigned size.
  CheckAvailable(Stream, N);
  AnsiString bytes(static_cast<size_t>(N), '\0');
  Stream->ReadBuffer(bytes.data(), N);
  return AnsiToString(bytes);
}

}  // namespace

String LoadTextFromStream(TStream* Stream) {
  int32_t n = ReadBlockLength(Stream);
  if (n <= 0) return String();
  return ReadWide(Stream, n);
}

String LoadTextFromStream2(TStream* Stream, Integer Version) {
  int32_t n = ReadBlockLength(Stream);
  if (n <= 0) return String();
  // A length of 4 is four ANSI bytes at version 8 but two code units at version 9.
  if (Version < WideTextStreamVersion) return ReadAnsi(Stream, n);
  return ReadWide(Stream, n);
}

String GetTempFile(const String& /*Prefix*/, const String& Ext) {
  return GetTempDirectory() + CreateGUIDString() + Ext;
}

String GetUniqueTempFileName() { return GetTempDirectory() + CreateGUIDString() + u".tmp"; }

}  // namespace kelbox
