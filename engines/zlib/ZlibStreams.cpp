#include "engines/zlib/ZlibStreams.h"

#include "engines/zlib/Adler32.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KELBOX_ADLER_SIMD 1
#endif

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

[[noreturn]] void Damaged(const z_stream& z) {
  std::string text = "Compressed data is damaged";
  if (z.msg != nullptr) {
    text += ": ";
    text += z.msg;
  }
  throw EDecompressionError(text);
}

[[noreturn]] void Truncated() { throw EDecompressionError("Compressed data ends too soon"); }

// A whole-buffer inflate is handed one zlib stream: bytes left over after
// its end are not part of it, and taking the buffer as read would hide
// whatever was appended or spliced behind it.
void CheckNothingAfter(const z_stream& z) {
  if (z.avail_in > 0)
    throw EDecompressionError("Compressed data is followed by " + std::to_string(z.avail_in) +
                              " bytes that are not part of it");
}

// Any code below 0 other than a lack of buffer space, and a request for a
// preset dictionary (which this format never uses), mean damaged input.
int DCheck(int code, const z_stream& z) {
  if (code == Z_NEED_DICT || (code < 0 && code != Z_BUF_ERROR)) Damaged(z);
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

TDecompressionStream::TDecompressionStream(TStream* Source) : TCustomZlibStream(Source), FStrmStart(FStrmPos) {
  FZRec.next_in = FBuffer.get();
  FZRec.avail_in = 0;
  if (inflateInit(&FZRec) < 0) throw EDecompressionError("error");
}

TDecompressionStream::~TDecompressionStream() {
  try {
    if (FZRec.avail_in > 0) FStrm->SetPosition(FStrmPos - static_cast<int64_t>(FZRec.avail_in));
  } catch (...) {
  }
  inflateEnd(&FZRec);
}

int32_t TDecompressionStream::Read(void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  FZRec.next_out = static_cast<Bytef*>(Buffer);
  FZRec.avail_out = static_cast<uInt>(Count);
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  while (FZRec.avail_out > 0) {
    bool sourceEmpty = false;
    if (FZRec.avail_in == 0) {
      int32_t got = FStrm->Read(FBuffer.get(), ZlibBufferSize);
      if (got > 0) {
        FZRec.next_in = FBuffer.get();
        FZRec.avail_in = static_cast<uInt>(got);
        FStrmPos = FStrm->GetPosition();
        Progress(this);
      } else {
        sourceEmpty = true;  // inflate may still hold output of its own
      }
    }
    int code = DCheck(inflate(&FZRec, Z_NO_FLUSH), FZRec);
    if (code == Z_STREAM_END && FZRec.avail_out > 0)
      throw EDecompressionError("Compressed data holds fewer bytes than were asked for");
    if (code == Z_BUF_ERROR) {
      if (sourceEmpty) Truncated();
      Damaged(FZRec);
    }
  }
  return Count;
}

void TDecompressionStream::Finish() {
  // One byte of room: any output at all means the data is longer than the
  // caller was told.
  Bytef extra = 0;
  if (FStrm->GetPosition() != FStrmPos) FStrm->SetPosition(FStrmPos);
  for (;;) {
    FZRec.next_out = &extra;
    FZRec.avail_out = 1;
    bool sourceEmpty = false;
    if (FZRec.avail_in == 0) {
      int32_t got = FStrm->Read(FBuffer.get(), ZlibBufferSize);
      if (got > 0) {
        FZRec.next_in = FBuffer.get();
        FZRec.avail_in = static_cast<uInt>(got);
        FStrmPos = FStrm->GetPosition();
      } else {
        sourceEmpty = true;
      }
    }
    int code = DCheck(inflate(&FZRec, Z_NO_FLUSH), FZRec);
    if (FZRec.avail_out == 0) throw EDecompressionError("Compressed data holds more bytes than were announced");
    if (code == Z_STREAM_END) return;
    if (code == Z_BUF_ERROR || sourceEmpty) {
      if (sourceEmpty) Truncated();
      Damaged(FZRec);
    }
  }
}

int32_t TDecompressionStream::Write(const void*, int32_t) { throw EDecompressionError(sInvalidStreamOp); }

int64_t TDecompressionStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin == soBeginning) {
    if (inflateReset(&FZRec) < 0) throw EDecompressionError("error");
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
      int code = DCheck(inflate(&z, Z_FINISH), z);
      if (code == Z_STREAM_END) {
        CheckNothingAfter(z);
        break;
      }
      if (z.avail_out > 0) Truncated();  // all input used, output space left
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
    int code = DCheck(inflate(&z, Z_FINISH), z);
    if (code != Z_STREAM_END) {
      if (z.avail_out == 0) throw EDecompressionError(sTargetBufferTooSmall);
      Truncated();
    }
    CheckNothingAfter(z);
  } catch (...) {
    inflateEnd(&z);
    throw;
  }
  int32_t produced = static_cast<int32_t>(z.total_out);
  inflateEnd(&z);
  return produced;
}

}  // namespace kelbox

// Adler-32 over 32 bytes a step: for a run of bytes b[0..n) the two sums
// grow by s1 += sum(b) and s2 += n * s1 + sum((n - i) * b[i]), which the
// vector unit forms as byte sums and byte-by-weight dot products. Runs are
// short enough (NMAX) that no 32-bit lane overflows before the sums are
// reduced modulo 65521.
namespace kelbox {

namespace {

constexpr uint32_t AdlerBase = 65521;
// The most bytes before s2 could overflow 32 bits (zlib's NMAX), in whole
// steps of 32.
constexpr size_t AdlerStep = 32;
constexpr size_t AdlerStepsPerRun = 5552 / AdlerStep;

uint32_t AdlerPlain(uint32_t Adler, const uint8_t* Data, size_t Count) {
  return static_cast<uint32_t>(adler32(Adler, Data, static_cast<uInt>(Count)));
}

#ifdef KELBOX_ADLER_SIMD
__attribute__((target("ssse3"))) uint32_t HorizontalSum(__m128i V) {
  V = _mm_add_epi32(V, _mm_shuffle_epi32(V, _MM_SHUFFLE(1, 0, 3, 2)));
  V = _mm_add_epi32(V, _mm_shuffle_epi32(V, _MM_SHUFFLE(2, 3, 0, 1)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(V));
}

__attribute__((target("ssse3"))) uint32_t AdlerVector(uint32_t Adler, const uint8_t* Data, size_t Count) {
  uint32_t s1 = Adler & 0xFFFF, s2 = Adler >> 16;
  const __m128i weightsHigh = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
  const __m128i weightsLow = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i zero = _mm_setzero_si128();
  size_t steps = Count / AdlerStep;
  while (steps > 0) {
    const size_t n = std::min(steps, AdlerStepsPerRun);
    steps -= n;
    // Every step adds 32 times the s1 it starts with to s2: s1 of the run's
    // start n times, and the sums of the steps before it in the run.
    __m128i before = _mm_cvtsi32_si128(static_cast<int>(s1 * n));
    __m128i sum1 = zero;
    __m128i sum2 = _mm_cvtsi32_si128(static_cast<int>(s2));
    for (size_t i = 0; i < n; ++i) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + 16));
      Data += AdlerStep;
      before = _mm_add_epi32(before, sum1);
      sum1 = _mm_add_epi32(sum1, _mm_add_epi32(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(a, weightsHigh), ones));
      sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(b, weightsLow), ones));
    }
    sum2 = _mm_add_epi32(sum2, _mm_slli_epi32(before, 5));
    s1 += HorizontalSum(sum1);
    s2 = HorizontalSum(sum2);
    s1 %= AdlerBase;
    s2 %= AdlerBase;
  }
  return AdlerPlain(s1 | (s2 << 16), Data, Count % AdlerStep);
}

bool HasVectorAdler() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

uint32_t Adler32(uint32_t Adler, const uint8_t* Data, size_t Count) {
#ifdef KELBOX_ADLER_SIMD
  if (Count >= AdlerStep && HasVectorAdler()) return AdlerVector(Adler, Data, Count);
#endif
  // zlib takes at most 4 GiB a call.
  while (Count > 0) {
    const size_t n = std::min<size_t>(Count, size_t{1} << 30);
    Adler = AdlerPlain(Adler, Data, n);
    Data += n;
    Count -= n;
  }
  return Adler;
}

}  // namespace kelbox
