// Byte streams: TStream and its memory, file and string forms. Integers are
// little-endian in every stream the system writes.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The old integer origins
constexpr int soFromBeginning = 0;
constexpr int soFromCurrent = 1;
constexpr int soFromEnd = 2;

class KELBOX_API TStream : public TObject {
 public:
  // Reads up to Count bytes; answers how many were read.
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Writes up to Count bytes; answers how many were written.
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  int64_t Seek(int64_t Offset, int Origin) { return Seek(Offset, static_cast<TSeekOrigin>(Origin)); }

  int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soBeginning); }
  virtual int64_t GetSize();
  virtual void SetSize(int64_t NewSize);
  // Bytes between the position and the end.
  int64_t Remaining() { return GetSize() - GetPosition(); }

  // Raise EReadError / EWriteError when fewer bytes move than asked.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source (all of Source from its start when 0).
  int64_t CopyFrom(TStream* Source, int64_t Count);

  // Little-endian helpers. Read* raise EReadError at the end of the stream.
  template <typename T>
  T ReadValue() {
    T v{};
    ReadBuffer(&v, sizeof v);
    return v;
  }
  template <typename T>
  void WriteValue(T v) {
    WriteBuffer(&v, sizeof v);
  }

 protected:
  // The message of the EWriteError that WriteBuffer raises on a short
  // write: a stream that knows the system's cause says it.
  virtual String WriteFailure() const;
};

class KELBOX_API TCustomMemoryStream : public TStream {
 public:
  int32_t Read(void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return FSize; }
  const uint8_t* Memory() const { return FMemory; }
  uint8_t* Memory() { return FMemory; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const String& FileName);

 protected:
  void SetPointer(uint8_t* Ptr, int64_t Size) { FMemory = Ptr; FSize = Size; }
  uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

class KELBOX_API TMemoryStream : public TCustomMemoryStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  void SetSize(int64_t NewSize) override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  int64_t Capacity() const { return FCapacity; }

 private:
  void SetCapacity(int64_t NewCapacity);
  int64_t FCapacity = 0;
};

enum : uint16_t {
  fmCreate = 0xFF00,
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyNone = 0x0040,
  fmShareDenyWrite = 0x0020,
  fmShareExclusive = 0x0010,
};

// A file on disk; the name is UTF-16 and reaches the system as UTF-8.
class KELBOX_API TFileStream : public TStream {
 public:
  TFileStream(const String& FileName, uint16_t Mode);
  // Takes over Handle, an open descriptor of the file FileName (closed with
  // the stream).
  TFileStream(int Handle, const String& FileName) : FFileName(FileName), FHandle(Handle) {}
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const String& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  // The system's error number of the first write that failed; 0 while none
  // has. A caller that writes with Write and drops short counts can still
  // tell that the file is incomplete.
  int WriteError() const { return FWriteError; }

 protected:
  String WriteFailure() const override;

 private:
  String FFileName;
  int FHandle = -1;
  int FWriteError = 0;
};

// A stream over a byte string (the Delphi form holds ANSI bytes).
class KELBOX_API TStringStream : public TStream {
 public:
  explicit TStringStream(std::string Data = {}) : FData(std::move(Data)) {}
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  const std::string& DataString() const { return FData; }
  std::string ReadString(int32_t Count);
  void WriteString(const std::string& S);

 private:
  std::string FData;
  int64_t FPosition = 0;
};

}  // namespace kelbox
