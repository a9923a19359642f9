#include "engines/zlib/ZlibStreams.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace kelbox {

namespace {

// zlib's blocks come zero-filled from the C heap.
voidpf ZAlloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void ZFree(voidpf, voidpf address) { std::free(address); }

void PrepareRecord(z_stream& z) {
  z = z_stream{};
  z.zalloc = ZAlloc;
  z.zfree = ZFree;
  z.opaque = nullptr;
}

// A fresh record that reads InBytes from InBuf and writes up to OutSize bytes
// to Out.
void PrepareBufferRecord(z_stream& z, const void* InBuf, int32_t InBytes, Bytef* Out, size_t OutSize) {
  PrepareRecord(z);
  z.next_in = static_cast<Bytef*>(const_cast<void*>(InBuf));
  z.avail_in = static_cast<uInt>(InBytes);
  z.next_out = Out;
  z.avail_out = static_cast<uInt>(OutSize);
}

// Grows OutBuf to Size bytes; the record goes on writing after what it has
// written already.
void GrowOutput(z_stream& z, std::vector<uint8_t>& OutBuf, size_t Size) {
  const size_t used = static_cast<size_t>(z.next_out - OutBuf.data());
  OutBuf.resize(Size);
  z.next_out = OutBuf.data() + used;
  z.avail_out = static_cast<uInt>(Size - used);
}

int ZlibLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return 0;
    case TCompressionLevel::clFastest: return 1;
    case TCompressionLevel::clDefault: return Z_DEFAULT_COMPRESSION;
    case TCompressionLevel::clMax: return 9;
  }
  return Z_DEFAULT_COMPRESSION;
}

// Method 8, window bits 15 (zlib header), memory level 8, default strategy.
int InitDeflate(z_stream& z, int level) {
  return deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

int CCheck(int code) {
  if (code < 0) throw ECompressionError("error");
  return code;
}

// Every failure of the compressed data (damaged, cut short, or holding a
// size other than the one asked for) raises the same plain "error", as zlib
// failures always have here; callers tell them apart by where they arose.
[[noreturn]] void DataError() { throw EDecompressionError("error"); }

// Any code below 0 other than a lack of buffer space is a failure; so is a
// request for a preset dictionary, which this format never uses and which
// would otherwise have inflate answer the same forever.
int DCheck(int code) {
  if (code == Z_NEED_DICT || (code < 0 && code != Z_BUF_ERROR)) DataError();
  return code;
}

size_t RoundUp256(int64_t n) { return static_cast<size_t>((n + 255) / 256 * 256); }

}  // namespace

// ---- TCustomZlibStream ----

TCustomZlibStream::TCustomZlibStream(TStream* Strm)
    : FStrm(Strm), FStrmPos(Strm->GetPosition()), FBuffer(std::make_unique_for_overwrite<uint8_t[]>(ZlibBufferSize)) {
  PrepareRecord(FZRec);
}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::Progress(TObject* Sender) {
  if (FOnProgress) FOnProgress(Sender);
}

// ---- TCompressionStream ----

TCompressionStream::TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest) : TCustomZlibStream(Dest) {
  FZRec.next_out = FBuffer.get();
  FZRec.avail_out = ZlibBufferSize;
  CCheck(InitDeflate(FZRec, ZlibLevel(CompressionLevel)));
}

TCompressionStream::~TCompressionStream() {
  // A destructor cannot pass an error on; a failing destination has
  // already raised on the Write calls before in every ordinary case.
  try {
    Finish();
  } catch (...) {
  }
  deflateEnd(&FZRec);
}

void TCompressionStream::Finish() {
  FZRec.next_in = nullptr;
  FZRec.avail_in = 0;
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  int code;
  while ((code = CCheck(deflate(&FZRec, Z_FINISH))) != Z_STREAM_END && FZRec.avail_out == 0) {
    FStrm->WriteBuffer(FBuffer.get(), ZlibBufferSize);
    FZRec.next_out = FBuffer.get();
    FZRec.avail_out = ZlibBufferSize;
  }
  if (FZRec.avail_out < static_cast<uInt>(ZlibBufferSize))
    FStrm->WriteBuffer(FBuffer.get(), ZlibBufferSize - FZRec.avail_out);
}

int32_t TCompressionStream::Read(void*, int32_t) { throw ECompressionError(sInvalidStreamOp); }

int32_t TCompressionStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  FZRec.next_in = static_cast<Bytef*>(const_cast<void*>(Buffer));
  FZRec.avail_in = static_cast<uInt>(Count);
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  while (FZRec.avail_in > 0) {
    CCheck(deflate(&FZRec, Z_NO_FLUSH));
    if (FZRec.avail_out == 0) {
      FStrm->WriteBuffer(FBuffer.get(), ZlibBufferSize);
      FZRec.next_out = FBuffer.get();
      FZRec.avail_out = ZlibBufferSize;
      FStrmPos = FStrm->GetPosition();
      Progress(this);
    }
  }
  return Count;
}

int64_t TCompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soCurrent) return static_cast<int64_t>(FZRec.total_in);
  throw ECompressionError(sInvalidStreamOp);
}

double TCompressionStream::GetCompressionRate() const {
  if (FZRec.total_in == 0) return 0;
  return (1.0 - static_cast<double>(FZRec.total_out) / static_cast<double>(FZRec.total_in)) * 100.0;
}

// ---- TDecompressionStream ----

TDecompressionStream::TDecompressionStream(TStream* Source, TAdlerCheck Check)
    : TCustomZlibStream(Source), FStrmStart(FStrmPos), FCallerSums(Check == TAdlerCheck::ByCaller) {
  FZRec.next_in = FBuffer.get();
  FZRec.avail_in = 0;
  // Summed by the caller, the body is inflated raw and the header and the
  // checksum are read here. The window is the largest either way: zlib
  // keeps it so whatever smaller one a header claims.
  const int code = FCallerSums ? inflateInit2(&FZRec, -MAX_WBITS) : inflateInit(&FZRec);
  if (code < 0) throw EDecompressionError("error");
}

TDecompressionStream::~TDecompressionStream() {
  try {
    if (FZRec.avail_in > 0) FStrm->SetPosition(FStrmPos - static_cast<int64_t>(FZRec.avail_in));
  } catch (...) {
  }
  inflateEnd(&FZRec);
}

bool TDecompressionStream::FillInput() {
  const int32_t got = FStrm->Read(FBuffer.get(), ZlibBufferSize);
  if (got <= 0) return false;
  FZRec.next_in = FBuffer.get();
  FZRec.avail_in = static_cast<uInt>(got);
  FStrmPos = FStrm->GetPosition();
  return true;
}

void TDecompressionStream::ReadHeader() {
  uint8_t h[2];
  for (uint8_t& b : h) {
    if (FZRec.avail_in == 0 && !FillInput()) DataError();
    b = *FZRec.next_in++;
    --FZRec.avail_in;
  }
  FHeaderRead = true;
  // The checks and their order are zlib's own, so that either way of
  // summing refuses the same headers.
  const bool problem = ((h[0] << 8) | h[1]) % 31 != 0 || (h[0] & 0x0F) != Z_DEFLATED || (h[0] >> 4) + 8 > MAX_WBITS;
  // A preset dictionary, which nothing here ever uses, fails too.
  if (problem || (h[1] & 0x20) != 0) DataError();
}

uint32_t TDecompressionStream::ReadStoredAdler() {
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) {
    if (FZRec.avail_in == 0 && !FillInput()) DataError();
    stored = (stored << 8) | *FZRec.next_in++;
    --FZRec.avail_in;
  }
  return stored;
}

int32_t TDecompressionStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  FZRec.next_out = static_cast<Bytef*>(Buffer);
  FZRec.avail_out = static_cast<uInt>(Count);
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  if (FCallerSums && !FHeaderRead) ReadHeader();
  while (FZRec.avail_out > 0) {
    // An empty source may still leave inflate output of its own.
    if (FZRec.avail_in == 0 && FillInput()) Progress(this);
    // The end of the data, or of the source, before Count bytes came.
    const int code = DCheck(inflate(&FZRec, Z_NO_FLUSH));
    if ((code == Z_STREAM_END && FZRec.avail_out > 0) || code == Z_BUF_ERROR) DataError();
  }
  return Count;
}

void TDecompressionStream::FinishInflating() {
  // One byte of room: any output at all means the data is longer than the
  // caller was told.
  Bytef extra = 0;
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  if (FCallerSums && !FHeaderRead) ReadHeader();
  for (;;) {
    FZRec.next_out = &extra;
    FZRec.avail_out = 1;
    bool sourceEmpty = false;
    if (FZRec.avail_in == 0) sourceEmpty = !FillInput();
    const int code = DCheck(inflate(&FZRec, Z_NO_FLUSH));
    if (FZRec.avail_out == 0) DataError();
    if (code == Z_STREAM_END) return;
    if (code == Z_BUF_ERROR || sourceEmpty) DataError();
  }
}

void TDecompressionStream::Finish() {
  // Without the caller's sum the stored one could not be checked.
  if (FCallerSums) throw EDecompressionError(sInvalidStreamOp);
  FinishInflating();
}

void TDecompressionStream::Finish(uint32_t Adler) {
  if (!FCallerSums) throw EDecompressionError(sInvalidStreamOp);
  FinishInflating();
  if (ReadStoredAdler() != Adler) DataError();
}

int32_t TDecompressionStream::Write(const void*, int32_t) { throw EDecompressionError(sInvalidStreamOp); }

int64_t TDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soBeginning) {
    if (inflateReset(&FZRec) < 0) throw EDecompressionError("error");
    FHeaderRead = false;
    FZRec.next_in = FBuffer.get();
    FZRec.avail_in = 0;
    FStrm->SetPosition(FStrmStart);
    FStrmPos = FStrmStart;
  } else if ((Origin == soCurrent && Offset >= 0) ||
             (Origin == soBeginning && Offset > static_cast<int64_t>(FZRec.total_out))) {
    if (Origin == soBeginning) Offset -= static_cast<int64_t>(FZRec.total_out);
    uint8_t scratch[8192];
    while (Offset > 0) {
      int32_t n = static_cast<int32_t>(std::min<int64_t>(Offset, sizeof scratch));
      ReadBuffer(scratch, n);
      Offset -= n;
    }
  } else {
    throw EDecompressionError(sInvalidStreamOp);
  }
  return static_cast<int64_t>(FZRec.total_out);
}

uint32_t Adler32(uint32_t Adler, const void* Data, size_t Count) {
  return Count == 0 ? Adler : libdeflate_adler32(Adler, Data, Count);
}

// ---- whole buffers ----

void CompressBuf(const void* InBuf, int32_t InBytes, std::vector<uint8_t>& OutBuf, int32_t& OutBytes) {
  OutBytes = 0;
  if (InBytes < 0 || (InBytes > 0 && InBuf == nullptr)) throw ECompressionError("Invalid input buffer");
  size_t size = RoundUp256(static_cast<int64_t>(InBytes) + InBytes / 10 + 12);
  OutBuf.assign(size, 0);
  z_stream z;
  PrepareBufferRecord(z, InBuf, InBytes, OutBuf.data(), size);
  CCheck(InitDeflate(z, 9));
  try {
    while (CCheck(deflate(&z, Z_FINISH)) != Z_STREAM_END) {
      size += 256;
      GrowOutput(z, OutBuf, size);
    }
  } catch (...) {
    deflateEnd(&z);
    OutBuf.clear();
    throw;
  }
  uLong produced = z.total_out;
  if (CCheck(deflateEnd(&z)) < 0 || produced > static_cast<uLong>(std::numeric_limits<int32_t>::max())) {
    OutBuf.clear();
    throw ECompressionError("error");
  }
  OutBuf.resize(produced);
  OutBytes = static_cast<int32_t>(produced);
}

void DecompressBuf(const void* InBuf, int32_t InBytes, int32_t OutEstimate, std::vector<uint8_t>& OutBuf,
                   int32_t& OutBytes, int32_t MaxOutBytes) {
  OutBytes = 0;
  if (InBytes < 0 || (InBytes > 0 && InBuf == nullptr) || OutEstimate < 0 || MaxOutBytes < 0)
    throw EDecompressionError("Invalid input buffer");
  const size_t limit = MaxOutBytes > 0 ? static_cast<size_t>(MaxOutBytes)
                                       : static_cast<size_t>(std::numeric_limits<int32_t>::max());
  const size_t step = std::max<size_t>(RoundUp256(InBytes), 256);
  size_t size = std::min(OutEstimate > 0 ? static_cast<size_t>(OutEstimate) : step, limit);
  OutBuf.assign(size, 0);
  z_stream z;
  PrepareBufferRecord(z, InBuf, InBytes, OutBuf.data(), size);
  if (inflateInit(&z) < 0) throw EDecompressionError("error");
  try {
    for (;;) {
      // Bytes behind the end of the compressed data are not read.
      if (DCheck(inflate(&z, Z_FINISH)) == Z_STREAM_END) break;
      if (z.avail_out > 0) DataError();  // all input used, output space left
      if (size >= limit)
        throw EDecompressionError("Decompressed data would pass the limit of " + std::to_string(limit) + " bytes");
      // Grow by at least the step and at least half again, so that highly
      // compressed data does not copy the buffer over and over.
      size = std::min(limit, size + std::max(step, size / 2));
      GrowOutput(z, OutBuf, size);
    }
  } catch (...) {
    inflateEnd(&z);
    OutBuf.clear();
    throw;
  }
  uLong produced = z.total_out;
  inflateEnd(&z);
  OutBuf.resize(produced);
  OutBytes = static_cast<int32_t>(produced);
}

int32_t DecompressToUserBuf(const void* InBuf, int32_t InBytes, void* OutBuf, int32_t BufSize) {
  if (InBytes < 0 || BufSize < 0 || (InBytes > 0 && InBuf == nullptr) || (BufSize > 0 && OutBuf == nullptr))
    throw EDecompressionError("Invalid input buffer");
  z_stream z;
  Bytef none = 0;
  PrepareBufferRecord(z, InBuf, InBytes, OutBuf != nullptr ? static_cast<Bytef*>(OutBuf) : &none,
                      static_cast<size_t>(BufSize));
  if (inflateInit(&z) < 0) throw EDecompressionError("error");
  try {
    // One pass; bytes behind the end of the compressed data are not read.
    if (DCheck(inflate(&z, Z_FINISH)) != Z_STREAM_END) {
      if (z.avail_out == 0) throw EZlibError(sTargetBufferTooSmall);
      DataError();
    }
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  int32_t produced = static_cast<int32_t>(z.total_out);
  inflateEnd(&z);
  return produced;
}

}  // namespace kelbox
