// The code streams of GIF image data: the LZW decoder, the LZW encoder over
// a fixed hash table, the run-length encoder (valid LZW code streams that
// never build strings, for pictures of long runs), and the writer that cuts
// code bytes into data sub-blocks of at most 255 bytes.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "content/gif/GIFTypes.h"

namespace kelbox {

using TGIFWarningProc = std::function<void(TGIFSeverity Severity, const String& Message)>;

// Decodes one frame's minimum code size byte and data sub-blocks from the
// stream's position into Data (Width x Height bytes in display order,
// already filled with the background value, which missing pixels keep).
// A code size above 11, or a code beyond the next free code, raises
// GIFException; a truncated stream warns and stops.
KELBOX_API void GIFDecompress(TStream* Stream, Byte* Data, int32_t Width, int32_t Height, bool Interlaced,
                              const TGIFWarningProc& Warning);

// Open-addressed table of (prefix, pixel) keys to codes.
class KELBOX_API THashTable {
 public:
  static constexpr int32_t HashSize = 8009;  // a prime
  THashTable();
  void Clear();
  void Insert(int32_t Key, int32_t Code);
  int32_t Lookup(int32_t Key) const;

 private:
  std::unique_ptr<uint32_t[]> HashTable;  // key shl 12 + code; all ones when empty
};

// Collects bytes into data sub-blocks on the target stream; reading and
// seeking are refused. Finish writes the last, partial sub-block; the
// destructor writes nothing, so a writer given up on a failed write never
// writes (or fails) again.
class KELBOX_API TGIFWriter : public TStream {
 public:
  explicit TGIFWriter(TStream* Stream) : FStream(Stream) {}
  ~TGIFWriter() override;
  int32_t Read(void*, int32_t) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t, TSeekOrigin) override;
  void WriteByte(Byte Value);
  void FlushBuffer();
  void Finish();

 private:
  TStream* FStream;
  Byte FBuffer[256] = {};
  int32_t FBufferCount = 1;
  bool FOutputDirty = false;
};

class KELBOX_API TGIFEncoder : public TObject {
 public:
  void SetOnWarning(TGIFWarningProc Value) { FOnWarning = std::move(Value); }
  // Writes the code size byte, the sub-blocks and the terminator. A pixel
  // at or above MaxColor raises GIFException after the sub-blocks of the
  // codes before it (no end code, no terminator).
  void Compress(TStream* AStream, int32_t ABitsPerPixel, int32_t AWidth, int32_t AHeight, bool AInterlace,
                const Byte* AData, int32_t AMaxColor);

 protected:
  virtual void Output(int32_t Value);
  virtual void Clear();
  virtual void DoCompress() = 0;
  // The next pixel of the scan, checked against MaxColor; false at the end.
  bool NextPixel(int32_t& C);

  TGIFWarningProc FOnWarning;
  int32_t MaxColor = 0;
  Byte BitsPerPixel = 0;
  TStream* Stream = nullptr;
  int32_t Width = 0, Height = 0;
  bool Interlace = false;
  const Byte* Data = nullptr;
  TGIFWriter* GIFStream = nullptr;
  uint32_t OutputBucket = 0;
  int32_t OutputBits = 0;
  bool ClearFlag = false;
  int32_t BitsPerCode = 0, InitialBitsPerCode = 0;
  int32_t MaxCode = 0, ClearCode = 0, EOFCode = 0, BaseCode = 0;
  const Byte* Pixel = nullptr;
  int32_t cX = 0, Y = 0, Pass = 0;
  bool ScanDone = false;
};

class KELBOX_API TLZWEncoder : public TGIFEncoder {
 protected:
  void Output(int32_t Value) override;
  void Clear() override;
  void DoCompress() override;

 private:
  int32_t Prefix = 0;
  int32_t FreeEntry = 0;
  std::unique_ptr<THashTable> HashTable;
};

class KELBOX_API TRLEEncoder : public TGIFEncoder {
 protected:
  void Clear() override;
  void DoCompress() override;

 private:
  void OutputPlain(int32_t C);
  void FlushRun(int32_t Count);
  void FlushFromClear(int32_t Count);
  void FlushWithTable(int32_t Count);
  void ResetOutClear();
  int32_t ComputeTriangleCount(int32_t Count) const;

  int32_t MaxCodes = 0, OutBumpInit = 0, OutClearInit = 0, Prefix = -1;
  int32_t RunLengthTableMax = 0, RunLengthTablePixel = 0, OutCount = 0, OutClear = 0, OutBump = 0;
};

}  // namespace kelbox
