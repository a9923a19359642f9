/*
 * Builds whole-buffer reads, writes and copies on the virtual Read, Write and Seek of a stream,
 * and implements the streams that live in memory. Read and Write may answer a short count;
 * ReadBuffer and WriteBuffer turn that into an exception, and copying, loading and saving rest on
 * them. Transfers start at the stream's position and move it on. In the memory and string streams
 * Seek accepts positions outside the data: a read there answers 0, and a write past the end first
 * fills the gap with zeros.
 */
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/rtl/AtomicSave.h"

namespace kelbox {

// Measures by seeking to the end and back, so the position is unchanged afterwards. Streams that
// know their size can override it.
int64_t TStream::GetSize() {
  int64_t pos = Seek(0, soCurrent);
  int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream cannot change its size"); }

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0) throw EReadError("Stream read error");
  auto* p = static_cast<uint8_t*>(Buffer);
  while (Count > 0) {
    // Read takes a 32-bit count, so larger requests go in pieces of at most 1 GiB.
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(Count, 1 << 30));
    int32_t got = Read(p, chunk);
    // A short piece is not retried. Bytes read before the failure are already in Buffer and the
    // position has moved.
    if (got != chunk) throw EReadError("Stream read error");
    p += got;
    Count -= got;
  }
}

String TStream::WriteFailure() const { return u"Stream write error"; }

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count < 0) throw EWriteError("Stream write error");
  auto* p = static_cast<const uint8_t*>(Buffer);
  while (Count > 0) {
    int32_t chunk = static_cast<int32_t>(std::min<int64_t>(Count, 1 << 30));
    int32_t put = Write(p, chunk);
    if (put != chunk) throw EWriteError(WriteFailure());
    p += put;
    Count -= put;
  }
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->GetSize();
  }
  int64_t result = Count;
  // At most 0xF000 (61440) bytes are held at a time: 100000 bytes go as 61440 and 38560. The lower
  // bound of 1 covers an empty source, for which the loop does not run.
  std::vector<uint8_t> buf(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(Count, 1), 0xF000)));
  while (Count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(Count, static_cast<int64_t>(buf.size())));
    Source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    Count -= n;
  }
  return result;
}

// ---- memory streams ----

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  int64_t n = std::min<int64_t>(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

// Nothing is checked here; Read and Write test the position themselves before touching memory.
int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = FSize + Offset; break;
  }
  return FPosition;
}

// Writes the whole content whatever the position is, and leaves the position alone.
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (FSize > 0) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  AtomicSaveToFile(FileName, [this](TStream& f) { SaveToStream(&f); });
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity == FCapacity) return;
  if (NewCapacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  // grow in 8 KiB steps, as the framework's memory stream does
  int64_t rounded = (NewCapacity + 0x1FFF) & ~int64_t(0x1FFF);
  // The block may move, so pointers taken from Memory() do not outlast a growth. When realloc
  // fails the old block is still valid, and as no field has changed yet the stream keeps its
  // content.
  void* p = std::realloc(FMemory, static_cast<size_t>(rounded));
  if (!p) throw EOutOfMemory("Out of memory while expanding memory stream");
  FMemory = static_cast<uint8_t*>(p);
  FCapacity = rounded;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  int64_t old = FPosition;
  // Shrinking keeps the capacity, so growing again within it needs no new block.
  if (NewSize > FCapacity) SetCapacity(NewSize);
  FSize = NewSize;
  if (old > NewSize) Seek(0, soEnd);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  int64_t end = FPosition + Count;
  if (end > FSize) {
    // Writing on past the capacity grows it by a part of itself, so a
    // stream written in small pieces is copied a bounded number of times
    // however large it gets (8 KiB steps alone reallocate a copied block of
    // hundreds of megabytes tens of thousands of times).
    if (end > FCapacity) SetCapacity(std::max(end, FCapacity + FCapacity / 2));
    // With size 10 and position 15, bytes 10 to 14 are cleared here. This must come before FSize
    // changes, since the old size marks where the gap starts.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = end;
  return Count;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  int64_t count = Stream->GetSize();
  // Makes room first, because ReadBuffer writes straight into FMemory. The old content is
  // overwritten.
  SetSize(count);
  if (count != 0) Stream->ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

// ---- string stream ----

int32_t TStringStream::Read(void* Buffer, int32_t Count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition < 0 || FPosition >= size) return 0;
  int64_t n = std::min<int64_t>(Count, size - FPosition);
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<int32_t>(n);
}

int32_t TStringStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0 || FPosition < 0) return 0;
  size_t end = static_cast<size_t>(FPosition) + static_cast<size_t>(Count);
  // Growing the string also fills any gap between the old end and the position with zeros.
  if (end > FData.size()) FData.resize(end, '\0');
  std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = static_cast<int64_t>(end);
  return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = static_cast<int64_t>(FData.size()) + Offset; break;
  }
  return FPosition;
}

void TStringStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(NewSize));
  if (FPosition > NewSize) FPosition = NewSize;
}

// Near the end this answers fewer bytes than asked, or an empty string, instead of raising.
std::string TStringStream::ReadString(int32_t Count) {
  int64_t size = static_cast<int64_t>(FData.size());
  if (Count <= 0 || FPosition >= size || FPosition < 0) return {};
  int64_t n = std::min<int64_t>(Count, size - FPosition);
  std::string r = FData.substr(static_cast<size_t>(FPosition), static_cast<size_t>(n));
  FPosition += n;
  return r;
}

// Writes the bare bytes with no length or terminator, so a reader has to know the count for
// ReadString.
void TStringStream::WriteString(const std::string& S) {
  WriteBuffer(S.data(), static_cast<int64_t>(S.size()));
}

}  // namespace kelbox
