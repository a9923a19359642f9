// Bounded reading of the cell and column records. Every read is checked
// against what the stream still holds: a field that must be there raises
// EReadError naming the record and the field; a field that may be missing
// (an older, shorter record) is answered with "not there", and a length that
// claims more bytes than follow always raises. Nothing is allocated before
// its size has been checked against the stream.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TPicture;

// A read-only stream over bytes it does not own.
class TBytesView : public TCustomMemoryStream {
 public:
  TBytesView(const uint8_t* Data, int64_t Size) { SetPointer(const_cast<uint8_t*>(Data), Size); }
  int32_t Write(const void*, int32_t) override { throw EWriteError("a read-only view"); }
};

// Over a memory stream (or a view of bytes) the reader reads the bytes in
// place, with no call through the stream per field: a sheet holds a million
// records of a hundred fields. The stream's position follows the reader
// when it ends and whenever the stream itself is handed out.
class TRecordReader {
 public:
  TRecordReader(TStream* Stream, const char* Record);
  ~TRecordReader();
  TRecordReader(const TRecordReader&) = delete;
  TRecordReader& operator=(const TRecordReader&) = delete;

  // The stream, at the reader's position; the reader goes on from where
  // the caller leaves it.
  TStream* Stream();
  int64_t Remaining() {
    if (!FData) return FStream->Remaining();
    Sync();
    return FSize - FPos;
  }
  [[noreturn]] void Fail(const char* Field, const char* Problem) const;

  // A field that must be there.
  template <class T>
  T Need(const char* Field) {
    if (Remaining() < static_cast<int64_t>(sizeof(T))) Fail(Field, "the record is cut short");
    return Take<T>();
  }
  // A field that may be missing. A short read uses up what is left, so every
  // later optional field is missing too.
  template <class T>
  std::optional<T> Try() {
    if (Remaining() < static_cast<int64_t>(sizeof(T))) {
      SkipRest();
      return std::nullopt;
    }
    return Take<T>();
  }
  // N bytes that must be there.
  void NeedBytes(void* Dest, int64_t N, const char* Field);
  // An enumeration stored as one byte (or as the low byte of Width bytes);
  // an ordinal of Count or more is damage.
  uint8_t NeedEnum(const char* Field, int Count, int Width = 1);
  std::optional<uint8_t> TryEnum(const char* Field, int Count, int Width = 1);
  double NeedExtended(const char* Field);
  std::optional<double> TryExtended();

  // A text block (UTF-16, or ANSI below the wide-text version).
  String NeedText(const char* Field, Integer Version);
  // Missing when its length is cut short; a length past the end raises.
  std::optional<String> TryText(const char* Field, Integer Version);
  // A length-prefixed byte block; nullptr for a length of 0 or less. A
  // missing length is missing (Optional) or raises.
  std::unique_ptr<TMemoryStream> NeedBlock(const char* Field);
  std::optional<std::unique_ptr<TMemoryStream>> TryBlock(const char* Field);
  // Skips Count bytes when they are all there; else uses up the rest.
  bool TrySkip(int64_t Count);
  void SkipRest();

 private:
  // Remaining() has been checked.
  template <class T>
  T Take() {
    if (!FData) return FStream->ReadValue<T>();
    T v;
    std::memcpy(&v, FData + FPos, sizeof v);
    FPos += static_cast<int64_t>(sizeof v);
    return v;
  }
  void Sync() {
    if (FLent) {
      FPos = FStream->GetPosition();
      FLent = false;
    }
  }
  String TextBody(int32_t N, Integer Version);
  std::unique_ptr<TMemoryStream> ReadBlockBody(const char* Field, int32_t N);
  TStream* FStream;
  const char* FRecord;
  const uint8_t* FData = nullptr;  // the stream's bytes, when read in place
  int64_t FSize = 0, FPos = 0;
  bool FLent = false;  // the stream was handed out: its position is the reader's
};

// Writes Int32 N and the picture's graphic in its own format, or Int32 0
// when there is no graphic or it has no area.
void WritePictureBlock(TStream* Stream, TPicture* Picture);
// Loads picture bytes into Picture through the graphic class that their
// sniffed type names. Bytes of no known type, or that the class cannot
// load, leave the picture as it was; fewer than 6 bytes of no known type
// raise the read error of the type test (see PictureStreamExtension).
void LoadPictureBytes(TPicture* Picture, TMemoryStream* Bytes);
// Asks the type tests of LoadPictureBytes while a record is read, so that
// bytes too few for any picture raise their read error before the record
// changes anything. No bytes (nullptr) pass.
void CheckPictureBytes(TMemoryStream* Bytes);

}  // namespace kelbox
