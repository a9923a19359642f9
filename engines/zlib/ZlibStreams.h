// Compression streams over zlib: a write-only stream that deflates into
// another stream, a read-only stream that inflates from one, and three
// routines that work on whole buffers. The bytes are a standard zlib stream
// (deflate with the zlib header), so any zlib reads what these write.
#pragma once

#include "platform/rtl/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <zlib.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

KELBOX_EXCEPTION(EZlibError, Exception);
KELBOX_EXCEPTION(ECompressionError, EZlibError);
KELBOX_EXCEPTION(EDecompressionError, EZlibError);

inline constexpr const char* sInvalidStreamOp = "Invalid stream operation";
inline constexpr const char* sTargetBufferTooSmall = "ZLib error: target buffer may be too small";

// Scoped: the colour constants use clNone and clDefault too.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Compressed data moves between zlib and the other stream in blocks of
// this size, through a buffer that each stream object allocates once.
inline constexpr int32_t ZlibBufferSize = 131072;

class KELBOX_API TCustomZlibStream : public TStream {
 public:
  ~TCustomZlibStream() override;
  const TNotifyEvent& GetOnProgress() const { return FOnProgress; }
  void SetOnProgress(TNotifyEvent Value) { FOnProgress = std::move(Value); }

 protected:
  explicit TCustomZlibStream(TStream* Strm);
  virtual void Progress(TObject* Sender);

  TStream* FStrm;      // not owned
  int64_t FStrmPos;    // where FStrm is expected to stand
  TNotifyEvent FOnProgress;
  z_stream FZRec{};
  std::unique_ptr<uint8_t[]> FBuffer;
};

class KELBOX_API TCompressionStream : public TCustomZlibStream {
 public:
  TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest);
  // Finishes the zlib stream and writes what is left to Dest.
  ~TCompressionStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Only Seek(0, soCurrent): the number of bytes taken in so far.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  using TStream::Seek;

  // Percent saved: (1 - bytes out / bytes in) * 100; 0 before any input.
  double GetCompressionRate() const;

 private:
  void Finish();
};

// Who sums the inflated bytes to check them against the stream's Adler-32:
// zlib as it inflates, or the caller, who hands the sum to Finish. zlib's
// own summing costs about as much as inflating; Adler32 below is ten times
// faster, and a caller may also sum on another thread.
enum class TAdlerCheck { Inline, ByCaller };

class KELBOX_API TDecompressionStream : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream* Source, TAdlerCheck Check = TAdlerCheck::Inline);
  // Leaves Source right behind the compressed bytes that were consumed.
  ~TDecompressionStream() override;

  // Produces exactly Count bytes or raises EDecompressionError "error".
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  // 0 from the beginning rewinds to where the compressed data began;
  // forward moves skip by decompressing; anything else raises.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  using TStream::Seek;

  // Inflates to the end of the compressed data, so that zlib checks its
  // checksum there. Raises EDecompressionError when the data ends early, is
  // damaged (the checksum among it) or holds more bytes than were read.
  void Finish();
  // Finish for a stream made with TAdlerCheck::ByCaller: Adler is the
  // Adler-32 of every byte read from it (adler32 of them all, in order);
  // a stored checksum that differs raises EDecompressionError as damage.
  void Finish(uint32_t Adler);

 private:
  // Reads the next input into the buffer; false when the source is empty.
  bool FillInput();
  // ByCaller: reads and checks the two-byte zlib header before the first
  // inflate (the body is inflated raw), raising on damage.
  void ReadHeader();
  // ByCaller, at the end of the deflate data: the stored Adler-32.
  uint32_t ReadStoredAdler();
  void FinishInflating();
  int64_t FStrmStart;  // Source's position when the stream was created
  const bool FCallerSums;
  bool FHeaderRead = false;
};

// The Adler-32 of Count bytes at Data continued from Adler (1 for none
// yet): what a zlib stream stores, and what TAdlerCheck::ByCaller wants.
// Summed with the CPU's vector units, about ten times zlib's own speed.
KELBOX_API uint32_t Adler32(uint32_t Adler, const void* Data, size_t Count);

// Compresses InBytes at level 9 into OutBuf (resized to the OutBytes
// produced).
KELBOX_API void CompressBuf(const void* InBuf, int32_t InBytes, std::vector<uint8_t>& OutBuf, int32_t& OutBytes);

// Inflates a whole zlib stream into OutBuf. OutEstimate is the first guess
// of the output size (0: guess from InBytes). MaxOutBytes bounds the output
// (0: no bound beyond the 32-bit count); more raises EDecompressionError.
// It stops at the end of the compressed data: bytes after it are ignored.
// Damaged or cut data raises EDecompressionError with the message "error".
KELBOX_API void DecompressBuf(const void* InBuf, int32_t InBytes, int32_t OutEstimate, std::vector<uint8_t>& OutBuf,
                              int32_t& OutBytes, int32_t MaxOutBytes = 0);

// Inflates into the caller's buffer of BufSize bytes; data that does not
// fit raises EZlibError with sTargetBufferTooSmall, damaged or cut data
// EDecompressionError "error"; bytes after the end of the compressed data
// are ignored.
// Answers the number of bytes written.
KELBOX_API int32_t DecompressToUserBuf(const void* InBuf, int32_t InBytes, void* OutBuf, int32_t BufSize);

}  // namespace kelbox
