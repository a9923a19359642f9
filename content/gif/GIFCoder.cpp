#include "content/gif/GIFCoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kelbox {

// ---- decoder ----------------------------------------------------------------

namespace {

constexpr int32_t MaxCodes = 4096;

// Codes least-significant bit first out of a chain of data sub-blocks, one
// sub-block read at a time.
class TCodeReader {
 public:
  TCodeReader(TStream* Stream, const TGIFWarningProc& Warning) : FStream(Stream), FWarning(Warning) {}

  // The next code of CodeSize bits; -1 when the data has run out.
  int32_t Read(int32_t CodeSize) {
    while (FBits < CodeSize) {
      if (FPos < FLen) {
        FBucket |= uint32_t(FBlock[FPos++]) << FBits;
        FBits += 8;
        continue;
      }
      if (FEndSeen) {
        Warn(u"Decoder bit buffer under-run");
        return -1;
      }
      const int size = ReadByteOrEnd(FStream);
      if (size < 0) {
        FEndSeen = true;
        FStreamEnded = true;
        return -1;
      }
      if (size == 0) {
        FEndSeen = true;
        continue;
      }
      const int32_t got = FStream->Read(FBlock, size);
      if (got < size) {
        Warn(u"Premature end of data");
        FStreamEnded = true;
      }
      FLen = std::max(got, 0);
      FPos = 0;
      if (FLen == 0) FEndSeen = true;
    }
    const int32_t code = static_cast<int32_t>(FBucket & ((1u << CodeSize) - 1));
    FBucket >>= CodeSize;
    FBits -= CodeSize;
    return code;
  }

  // Skips what is left of the sub-blocks, up to and including the terminator.
  void SkipRest() {
    if (FEndSeen || FStreamEnded) return;
    for (;;) {
      const int size = ReadByteOrEnd(FStream);
      if (size <= 0) break;
      const int64_t left = FStream->Remaining();
      if (left < size) {
        FStream->Seek(0, soEnd);
        break;
      }
      FStream->Seek(size, soCurrent);
    }
    FEndSeen = true;
  }

 private:
  void Warn(const String& Message) {
    if (FWarning) FWarning(gsWarning, Message);
  }
  TStream* FStream;
  const TGIFWarningProc& FWarning;
  Byte FBlock[256];
  int32_t FLen = 0, FPos = 0;
  uint32_t FBucket = 0;
  int32_t FBits = 0;
  bool FEndSeen = false;  // the zero-size terminator (or the stream end) was met
  bool FStreamEnded = false;
};

}  // namespace

void GIFDecompress(TStream* Stream, Byte* Data, int32_t Width, int32_t Height, bool Interlaced,
                   const TGIFWarningProc& Warning) {
  const int MinCodeSize = ReadByteOrEnd(Stream);
  if (MinCodeSize < 0) return;
  // Sizes below 2 are rare but decode like any other (a two-colour picture
  // may be written with 1); 12 and above leave no room for a string code.
  if (MinCodeSize > 11) GIFError("ClearCode too large");
  const int64_t total = int64_t(Width) * Height;

  std::vector<Byte> scan;
  Byte* out = Data;
  if (Interlaced && Height > 1 && total > 0) {
    scan.assign(Data, Data + total);
    out = scan.data();
  }

  // Codes not yet defined read as prefix 0 and suffix 0, so that an invalid
  // code in damaged data walks a short, defined chain.
  uint16_t prefix[MaxCodes] = {};
  Byte suffix[MaxCodes] = {};
  Byte stack[MaxCodes + 1];
  const int32_t ClearCode = 1 << MinCodeSize;
  const int32_t EOFCode = ClearCode + 1;
  for (int32_t i = 0; i < ClearCode; ++i) suffix[i] = static_cast<Byte>(i);
  int32_t CodeSize = MinCodeSize + 1;
  int32_t Limit = 2 * ClearCode;
  int32_t FreeCode = ClearCode + 2;
  int32_t OldCode = -1;
  Byte First = 0;
  int64_t pos = 0;

  TCodeReader reader(Stream, Warning);
  while (pos < total) {
    int32_t code = reader.Read(CodeSize);
    if (code < 0 || code == EOFCode) break;
    if (code == ClearCode) {
      CodeSize = MinCodeSize + 1;
      Limit = 2 * ClearCode;
      FreeCode = ClearCode + 2;
      OldCode = -1;
      continue;
    }
    if (OldCode < 0) {
      // The first code after a clear has no string before it: it is its own
      // pixel (its low byte, should damaged data name a table code).
      First = static_cast<Byte>(code);
      out[pos++] = First;
      OldCode = code;
      continue;
    }
    const int32_t in = code;
    int32_t sp = 0;
    // A code not in the table yet is the last string and its first
    // character; damaged data that names one further on reads the same way.
    if (code >= FreeCode) {
      stack[sp++] = First;
      code = OldCode;
    }
    // Every entry's prefix is an older entry, so chains shrink; the bound
    // still guards the stack against a table that says otherwise.
    while (code >= ClearCode) {
      if (sp >= MaxCodes || prefix[code] == code) GIFError("Circular decoder table entry");
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    First = static_cast<Byte>(code);
    stack[sp++] = First;
    if (FreeCode < MaxCodes) {
      prefix[FreeCode] = static_cast<uint16_t>(OldCode);
      suffix[FreeCode] = First;
      ++FreeCode;
      if (FreeCode >= Limit && Limit < MaxCodes) {
        Limit *= 2;
        ++CodeSize;
      }
    }
    OldCode = in;
    const int64_t n = std::min<int64_t>(sp, total - pos);
    Byte* dst = out + pos;
    for (int64_t i = 0; i < n; ++i) dst[i] = stack[sp - 1 - i];
    pos += n;
  }
  reader.SkipRest();

  if (!scan.empty()) {
    // Rows arrive in four passes: 0, 8, 16...; 4, 12...; 2, 6...; 1, 3...
    static const int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    int32_t k = 0;
    for (int p = 0; p < 4; ++p)
      for (int32_t y = start[p]; y < Height; y += step[p], ++k)
        std::memcpy(Data + int64_t(y) * Width, scan.data() + int64_t(k) * Width, static_cast<size_t>(Width));
  }
}

// ---- hash table ---------------------------------------------------------------

THashTable::THashTable() : HashTable(std::make_unique<uint32_t[]>(HashSize)) { Clear(); }

void THashTable::Clear() { std::fill_n(HashTable.get(), HashSize, 0xFFFFFFFFu); }

namespace {
// Stepping by a fixed displacement from the home slot visits every slot of
// a prime-sized table before it comes back.
inline int32_t HomeSlot(int32_t Key) { return ((Key >> 4) ^ Key) % THashTable::HashSize; }
inline int32_t Displacement(int32_t Home) { return Home == 0 ? 1 : THashTable::HashSize - Home; }
}  // namespace

void THashTable::Insert(int32_t Key, int32_t Code) {
  int32_t slot = HomeSlot(Key);
  const int32_t disp = Displacement(slot);
  for (int32_t probes = 0; probes < HashSize; ++probes) {
    if (HashTable[slot] == 0xFFFFFFFFu) {
      HashTable[slot] = (uint32_t(Key) << 12) | uint32_t(Code & 0xFFF);
      return;
    }
    slot -= disp;
    if (slot < 0) slot += HashSize;
  }
  GIFError("Hash table full");
}

int32_t THashTable::Lookup(int32_t Key) const {
  int32_t slot = HomeSlot(Key);
  const int32_t disp = Displacement(slot);
  for (int32_t probes = 0; probes < HashSize; ++probes) {
    const uint32_t e = HashTable[slot];
    if (e == 0xFFFFFFFFu) return -1;
    if ((e >> 12) == uint32_t(Key)) return static_cast<int32_t>(e & 0xFFF);
    slot -= disp;
    if (slot < 0) slot += HashSize;
  }
  return -1;
}

// ---- sub-block writer -----------------------------------------------------------

// A destructor may run while a failed write unwinds: it writes nothing, and
// what Finish did not write is dropped with the failed output.
TGIFWriter::~TGIFWriter() = default;

void TGIFWriter::Finish() {
  if (FOutputDirty) FlushBuffer();
}

int32_t TGIFWriter::Read(void*, int32_t) { throw Exception("Invalid stream operation"); }
int64_t TGIFWriter::Seek(int64_t, TSeekOrigin) { throw Exception("Invalid stream operation"); }

int32_t TGIFWriter::Write(const void* Buffer, int32_t Count) {
  const Byte* p = static_cast<const Byte*>(Buffer);
  for (int32_t i = 0; i < Count; ++i) WriteByte(p[i]);
  return Count;
}

void TGIFWriter::WriteByte(Byte Value) {
  FBuffer[FBufferCount++] = Value;
  FOutputDirty = true;
  if (FBufferCount > 255) FlushBuffer();
}

void TGIFWriter::FlushBuffer() {
  FBuffer[0] = static_cast<Byte>(FBufferCount - 1);
  FStream->WriteBuffer(FBuffer, FBufferCount);
  FBufferCount = 1;
  FOutputDirty = false;
}

// ---- encoders -------------------------------------------------------------------

void TGIFEncoder::Compress(TStream* AStream, int32_t ABitsPerPixel, int32_t AWidth, int32_t AHeight, bool AInterlace,
                           const Byte* AData, int32_t AMaxColor) {
  MaxColor = AMaxColor;
  Stream = AStream;
  Width = AWidth;
  Height = AHeight;
  Interlace = AInterlace;
  Data = AData;
  if (ABitsPerPixel < 2) ABitsPerPixel = 2;
  BitsPerPixel = static_cast<Byte>(ABitsPerPixel);
  InitialBitsPerCode = ABitsPerPixel + 1;
  kelbox::WriteByte(Stream, BitsPerPixel);
  BitsPerCode = InitialBitsPerCode;
  MaxCode = (1 << BitsPerCode) - 1;
  ClearCode = 1 << (InitialBitsPerCode - 1);
  EOFCode = ClearCode + 1;
  BaseCode = EOFCode + 1;
  OutputBucket = 0;
  OutputBits = 0;
  ClearFlag = false;
  Pixel = Data;
  Y = 0;
  Pass = 0;
  cX = Interlace ? Width : Width * Height;
  ScanDone = !(Data && Width >= 1 && Height >= 1);
  {
    TGIFWriter writer(Stream);
    GIFStream = &writer;
    if (!ScanDone) {
      try {
        DoCompress();
      } catch (const GIFException&) {
        // A pixel outside the colour map ends the frame: the codes before
        // it stay on the stream, up to the last whole byte.
        writer.Finish();
        throw;
      }
    }
    Output(EOFCode);
    writer.Finish();
    GIFStream = nullptr;
  }
  kelbox::WriteByte(Stream, 0);
}

bool TGIFEncoder::NextPixel(int32_t& C) {
  if (ScanDone) return false;
  C = *Pixel++;
  if (C >= MaxColor) GIFError("Color not in color table");
  if (--cX > 0) return true;
  if (!Interlace) {
    ScanDone = true;
    return true;
  }
  cX = Width;
  static const int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  Y += step[Pass];
  while (Y >= Height && Pass < 3) Y = start[++Pass];
  if (Y >= Height) ScanDone = true;
  else Pixel = Data + int64_t(Y) * Width;
  return true;
}

void TGIFEncoder::Output(int32_t Value) {
  OutputBucket &= (1u << OutputBits) - 1;
  OutputBucket |= uint32_t(Value) << OutputBits;
  OutputBits += BitsPerCode;
  while (OutputBits >= 8) {
    GIFStream->WriteByte(static_cast<Byte>(OutputBucket & 0xFF));
    OutputBucket >>= 8;
    OutputBits -= 8;
  }
  if (Value == EOFCode && OutputBits > 0) {
    GIFStream->WriteByte(static_cast<Byte>(OutputBucket & 0xFF));
    OutputBucket = 0;
    OutputBits = 0;
  }
}

void TGIFEncoder::Clear() {
  ClearFlag = true;
  Output(ClearCode);
}

void TLZWEncoder::Output(int32_t Value) {
  TGIFEncoder::Output(Value);
  if (FreeEntry > MaxCode || ClearFlag) {
    if (ClearFlag) {
      BitsPerCode = InitialBitsPerCode;
      MaxCode = (1 << BitsPerCode) - 1;
      ClearFlag = false;
    } else {
      ++BitsPerCode;
      // 4096 can never be passed: the code size stops at 12 bits.
      MaxCode = BitsPerCode == 12 ? 4096 : (1 << BitsPerCode) - 1;
    }
  }
}

void TLZWEncoder::Clear() {
  TGIFEncoder::Clear();
  HashTable->Clear();
  FreeEntry = ClearCode + 2;
}

void TLZWEncoder::DoCompress() {
  HashTable = std::make_unique<THashTable>();
  Clear();
  int32_t c;
  if (NextPixel(c)) {
    Prefix = c;
    while (NextPixel(c)) {
      const int32_t key = (Prefix << 8) + c;
      const int32_t code = HashTable->Lookup(key);
      if (code >= 0) {
        Prefix = code;
        continue;
      }
      Output(Prefix);
      Prefix = c;
      if (FreeEntry < 4095) HashTable->Insert(key, FreeEntry++);
      else Clear();
    }
    Output(Prefix);
  }
  HashTable.reset();
}

void TRLEEncoder::Clear() {
  OutBump = OutBumpInit;
  OutClear = OutClearInit;
  OutCount = 0;
  RunLengthTableMax = 0;
  TGIFEncoder::Clear();
  BitsPerCode = InitialBitsPerCode;
}

void TRLEEncoder::OutputPlain(int32_t C) {
  ClearFlag = false;
  Output(C);
  ++OutCount;
  if (OutCount >= OutBump) {
    ++BitsPerCode;
    OutBump += 1 << (BitsPerCode - 1);
  }
  if (OutCount >= OutClear) Clear();
}

int32_t TRLEEncoder::ComputeTriangleCount(int32_t Count) const {
  int32_t cost = 0;
  const int64_t perRep = int64_t(MaxCodes) * (MaxCodes + 1) / 2;
  int64_t count = Count;
  while (count >= perRep) {
    cost += MaxCodes;
    count -= perRep;
  }
  if (count > 0) {
    int64_t n = 1;
    while (n * n <= count) ++n;  // start near the square root
    while (n > 0 && n * (n + 1) >= 2 * count) --n;
    while (n * (n + 1) < 2 * count) ++n;
    cost += static_cast<int32_t>(n);
  }
  return cost;
}

void TRLEEncoder::ResetOutClear() {
  OutClear = OutClearInit;
  if (OutCount >= OutClear) Clear();
}

void TRLEEncoder::FlushFromClear(int32_t Count) {
  OutClear = MaxCodes;
  RunLengthTablePixel = Prefix;
  int32_t n = 1;
  while (Count > 0) {
    if (n == 1) {
      RunLengthTableMax = 1;
      OutputPlain(Prefix);
      --Count;
    } else if (Count >= n) {
      RunLengthTableMax = n;
      OutputPlain(BaseCode + n - 2);
      Count -= n;
    } else if (Count == 1) {
      ++RunLengthTableMax;
      OutputPlain(Prefix);
      Count = 0;
    } else {
      ++RunLengthTableMax;
      OutputPlain(BaseCode + Count - 2);
      Count = 0;
    }
    n = OutCount == 0 ? 1 : n + 1;
  }
  ResetOutClear();
}

void TRLEEncoder::FlushWithTable(int32_t Count) {
  int32_t repMax = Count / RunLengthTableMax;
  int32_t leftover = Count % RunLengthTableMax;
  int32_t repLeft = leftover ? 1 : 0;
  if (OutCount + repMax + repLeft > MaxCodes) {
    repMax = MaxCodes - OutCount;
    leftover = Count - repMax * RunLengthTableMax;
    repLeft = 1 + ComputeTriangleCount(leftover);
  }
  if (1 + ComputeTriangleCount(Count) < repMax + repLeft) {
    Clear();
    FlushFromClear(Count);
    return;
  }
  OutClear = MaxCodes;
  for (; repMax > 0; --repMax) OutputPlain(BaseCode + RunLengthTableMax - 2);
  if (leftover) {
    if (ClearFlag) FlushFromClear(leftover);
    else if (leftover == 1) OutputPlain(Prefix);
    else OutputPlain(BaseCode + leftover - 2);
  }
  ResetOutClear();
}

void TRLEEncoder::FlushRun(int32_t Count) {
  if (Count == 1) {
    OutputPlain(Prefix);
    return;
  }
  if (ClearFlag) {
    FlushFromClear(Count);
  } else if (RunLengthTableMax < 2 || RunLengthTablePixel != Prefix) {
    if (1 + ComputeTriangleCount(Count) < Count) {
      Clear();
      FlushFromClear(Count);
    } else {
      for (; Count > 0; --Count) OutputPlain(Prefix);
    }
  } else {
    FlushWithTable(Count);
  }
}

void TRLEEncoder::DoCompress() {
  OutBumpInit = ClearCode - 1;
  OutClearInit = BitsPerPixel <= 3 ? 9 : OutBumpInit - 1;
  MaxCodes = 4095 - BaseCode;
  Prefix = -1;
  Clear();
  int32_t c, count = 0;
  while (NextPixel(c)) {
    if (c == Prefix) {
      ++count;
      continue;
    }
    if (count > 0) FlushRun(count);
    Prefix = c;
    count = 1;
  }
  if (count > 0) FlushRun(count);
}

}  // namespace kelbox
