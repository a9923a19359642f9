/*
 * Drives the zlib stream classes and buffer routines in both directions and compares them with the
 * zlib library itself and with Python's zlib. Sample makes repeatable input and CompressInto packs
 * it; the result is then inflated by the code under test, by RawInflate or by another program.
 * Several tests rely on object lifetime: a compressor writes its last bytes when destroyed, and a
 * decompressor then puts its source right behind the compressed data. Others cover damaged input,
 * output limits, trailing bytes, and checksums summed by the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "engines/zlib/ZlibStreams.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// The compressible kind repeats a 12-letter text, raised by 0, 1 or 2 from one 4096-byte block to
// the next: index 4096 takes letter 4, 'o', plus 1 and becomes 'p'. The random kind takes the low
// byte of a seeded mt19937, whose sequence the C++ standard fixes, so a failure can be repeated.
std::vector<uint8_t> Sample(size_t size, bool compressible, uint32_t seed = 1) {
  std::vector<uint8_t> v(size);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < size; ++i) v[i] = compressible ? static_cast<uint8_t>("kelbox grid "[i % 12] + (i / 4096) % 3)
                                                       : static_cast<uint8_t>(rng());
  return v;
}

// Copies the whole content whatever the stream's current position.
std::vector<uint8_t> Bytes(TMemoryStream& m) { return {m.Memory(), m.Memory() + m.GetSize()}; }

// Compresses data through a TCompressionStream into dest at its position.
void CompressInto(TStream& dest, const std::vector<uint8_t>& data, TCompressionLevel level = TCompressionLevel::clMax,
                  int* progress = nullptr, size_t chunk = 65536) {
  // The destructor finishes the zlib stream, so dest holds complete data only after this function
  // returns. With empty data no write happens and the result is still a valid stream.
  TCompressionStream c(level, &dest);
  if (progress) c.SetOnProgress([progress](TObject*) { ++*progress; });
  for (size_t at = 0; at < data.size(); at += chunk)
    c.WriteBuffer(data.data() + at, static_cast<int64_t>(std::min(chunk, data.size() - at)));
  // A compressor's position counts the uncompressed bytes taken in, not those sent to dest.
  EXPECT_EQ(c.Seek(0, soCurrent), static_cast<int64_t>(data.size()));
}

std::vector<uint8_t> RawInflate(const std::vector<uint8_t>& z, size_t size) {
  // One byte more than expected, so surplus output shows up as a wrong length, and a size of 0
  // still gives a real buffer.
  std::vector<uint8_t> out(size + 1);
  // Goes in as the room available and comes back as the number of bytes produced.
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
  out.resize(n);
  return out;
}

TEST(ZlibStreams, RoundTripsThroughStreamsAndBuffers) {
  // From nothing at all to several times the 128 KB block, so buffers are both left part-filled
  // and refilled many times.
  for (size_t size : {size_t{0}, size_t{1}, size_t{1000}, size_t{300 * 1024}, size_t{5 * 1024 * 1024}}) {
    for (bool compressible : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (compressible ? " text" : " random"));
      auto data = Sample(size, compressible);
      TMemoryStream packed;
      CompressInto(packed, data);
      auto z = Bytes(packed);
      EXPECT_EQ(RawInflate(z, size), data);  // a standard zlib stream

      // Compressing left the position at the end; the decompressor starts reading wherever its
      // source stands.
      packed.SetPosition(0);
      std::vector<uint8_t> back(size);
      {
        TDecompressionStream d(&packed);
        d.ReadBuffer(back.data(), static_cast<int64_t>(size));
      }
      EXPECT_EQ(back, data);

      std::vector<uint8_t> buf, out;
      int32_t n = 0, m = 0;
      CompressBuf(data.data(), static_cast<int32_t>(size), buf, n);
      EXPECT_EQ(static_cast<size_t>(n), buf.size());
      DecompressBuf(buf.data(), n, 0, out, m);
      EXPECT_EQ(out, data);
      // Spare room, so the returned count has to be the data's size and not the buffer's.
      std::vector<uint8_t> user(size + 16);
      EXPECT_EQ(DecompressToUserBuf(buf.data(), n, user.data(), static_cast<int32_t>(user.size())),
                static_cast<int32_t>(size));
      EXPECT_TRUE(std::equal(data.begin(), data.end(), user.begin()));
    }
  }
}

TEST(ZlibStreams, EmptyStreamIsHeaderAndEndMarker) {
  TMemoryStream packed;
  { TCompressionStream c(TCompressionLevel::clDefault, &packed); }
  auto z = Bytes(packed);
  // Two header bytes, at least two for an empty deflate block (10 bits) and four of Adler-32 make
  // 8.
  ASSERT_GE(z.size(), 8u);
  // The first header byte for deflate with a 32 KB window.
  EXPECT_EQ(z[0], 0x78);
  EXPECT_EQ(RawInflate(z, 0).size(), 0u);
}

TEST(ZlibStreams, EveryLevelInflates) {
  auto data = Sample(50000, true);
  // CompressInto uses clMax unless told otherwise, so the other levels need this loop.
  for (auto level : {TCompressionLevel::clNone, TCompressionLevel::clFastest, TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
    TMemoryStream packed;
    CompressInto(packed, data, level);
    EXPECT_EQ(RawInflate(Bytes(packed), data.size()), data);
  }
}

TEST(ZlibStreams, StreamsEmbeddedAtAnOffset) {
  auto data = Sample(200000, true);
  TMemoryStream s;
  s.WriteBuffer("HEAD", 4);
  CompressInto(s, data);
  // CompressInto has destroyed its compressor by now, so this is the place behind the checksum,
  // where TAIL begins.
  const int64_t end = s.GetPosition();
  s.WriteBuffer("TAIL", 4);

  // Must come before the decompressor is built, because that position becomes its start and the
  // place it rewinds to.
  s.SetPosition(4);
  std::vector<uint8_t> part(1000);
  {
    TDecompressionStream d(&s);
    d.ReadBuffer(part.data(), 1000);
    // The position counts decompressed bytes; the four bytes of HEAD and the compressed size play
    // no part.
    EXPECT_EQ(d.Seek(0, soCurrent), 1000);
    // rewinding goes back to where the compressed data began, not to 0
    EXPECT_EQ(d.Seek(0, soBeginning), 0);
    d.ReadBuffer(part.data(), 1000);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
    // forward seeks skip by decompressing
    EXPECT_EQ(d.Seek(int64_t{50000}, soBeginning), 50000);
    // Relative to the 50000 just reached; the read that follows moves on to 61000, the figure used
    // below.
    EXPECT_EQ(d.Seek(int64_t{10000}, soCurrent), 60000);
    d.ReadBuffer(part.data(), 1000);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin() + 60000));
    EXPECT_THROW(d.Seek(int64_t{61000}, soBeginning), EDecompressionError);  // at total_out: rejected
    EXPECT_THROW(d.Seek(int64_t{-1}, soCurrent), EDecompressionError);
    EXPECT_THROW(d.Seek(int64_t{0}, soEnd), EDecompressionError);
    // The 139000 bytes left after 61000. That they still match shows that the three refused seeks
    // did not move the stream.
    std::vector<uint8_t> rest(data.size() - 61000);
    d.ReadBuffer(rest.data(), static_cast<int64_t>(rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), data.begin() + 61000));
  }
  // the destructor leaves the source right behind the compressed bytes
  EXPECT_EQ(s.GetPosition(), end);
  char tail[4];
  s.ReadBuffer(tail, 4);
  EXPECT_EQ(std::string(tail, 4), "TAIL");
}

// Each class works one way only. On a compressor the position may be asked for with a zero move
// from the current place, as CompressInto does, but the real moves tried here raise.
TEST(ZlibStreams, MisuseOfDirection) {
  TMemoryStream s;
  TCompressionStream c(TCompressionLevel::clDefault, &s);
  char b[4] = {};
  EXPECT_THROW(c.Read(b, 4), ECompressionError);
  EXPECT_THROW(c.Seek(int64_t{1}, soCurrent), ECompressionError);
  EXPECT_THROW(c.Seek(int64_t{0}, soBeginning), ECompressionError);
  try {
    c.Read(b, 4);
  } catch (const EZlibError& e) {
    EXPECT_EQ(e.Message(), u"Invalid stream operation");
  }
  TMemoryStream z;
  CompressInto(z, Sample(10, true));
  z.SetPosition(0);
  TDecompressionStream d(&z);
  EXPECT_THROW(d.Write(b, 4), EDecompressionError);
}

TEST(ZlibStreams, ProgressPerBlockAndCompressionRate) {
  // 300 KB of random bytes: two full 128 KB blocks reach the destination
  // during the writes, the rest when the stream is finished
  auto data = Sample(300 * 1024, false);
  int progress = 0;
  TMemoryStream packed;
  // Written in 300 pieces of 1024 bytes, yet progress is reported twice: it follows full output
  // blocks, not calls to write. The remainder, sent when the compressor is destroyed, adds no
  // report.
  CompressInto(packed, data, TCompressionLevel::clMax, &progress, 1024);
  EXPECT_EQ(progress, 2);

  packed.SetPosition(0);
  int reads = 0;
  std::vector<uint8_t> back(data.size());
  {
    TDecompressionStream d(&packed);
    d.SetOnProgress([&](TObject*) { ++reads; });
    d.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  }
  // One report for each block fetched from the source, rounded up: a little over 300 KB in blocks
  // of 128 KB makes 3, the last one partly filled.
  EXPECT_EQ(reads, static_cast<int>((packed.GetSize() + ZlibBufferSize - 1) / ZlibBufferSize));
  EXPECT_EQ(back, data);

  TMemoryStream sink;
  TCompressionStream c(TCompressionLevel::clMax, &sink);
  // Nothing has been written yet, so there are no sizes to compare.
  EXPECT_EQ(c.GetCompressionRate(), 0);
  auto text = Sample(1 << 20, true);
  c.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  // The rate is the percentage saved, so text that shrinks well comes close to 100.
  EXPECT_GT(c.GetCompressionRate(), 90);
  EXPECT_LE(c.GetCompressionRate(), 100);
}

// Runs each damaged copy through the two buffer routines and the stream class. All of them must
// raise and not hand back partial data as if it were whole.
TEST(ZlibStreams, DamagedInputRaisesCleanly) {
  auto data = Sample(100000, false, 7);
  std::vector<uint8_t> z;
  int32_t n = 0;
  CompressBuf(data.data(), static_cast<int32_t>(data.size()), z, n);

  std::vector<std::vector<uint8_t>> damaged;
  // The loop below treats index 1, the missing checksum, as a special case, so the order of these
  // entries matters.
  damaged.emplace_back(z.begin(), z.begin() + n / 2);      // truncated
  damaged.emplace_back(z.begin(), z.end() - 4);            // checksum missing
  damaged.emplace_back(z.begin(), z.begin() + 1);          // header cut
  damaged.emplace_back();                                  // nothing
  // Hits both header bytes, the first byte of the deflate data, its middle, and one of the four
  // checksum bytes at the end.
  for (size_t at : {size_t{0}, size_t{1}, size_t{2}, z.size() / 3, z.size() - 2}) {
    auto flipped = z;
    flipped[at] ^= 0x5A;
    damaged.push_back(flipped);
  }
  std::vector<uint8_t> dict = {0x78, 0xBB, 0, 0, 0, 0};  // asks for a preset dictionary
  // Raises the second byte until the header, read as one big-endian number, divides by 31, so only
  // the dictionary flag is left to object to. 0x78BB is 30907 = 31 * 997, so the remainder is 0;
  // the outer % 31 turns the 31 into 0 and the byte stays 0xBB.
  dict[1] = static_cast<uint8_t>(dict[1] + (31 - (0x78 * 256 + dict[1]) % 31) % 31);
  damaged.push_back(dict);

  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& bad = damaged[i];
    std::vector<uint8_t> out;
    int32_t m = 0;
    try {
      DecompressBuf(bad.data(), static_cast<int32_t>(bad.size()), 0, out, m);
      ADD_FAILURE() << "accepted";
    } catch (const EDecompressionError& e) {
      EXPECT_EQ(e.Message(), u"error");
    }
    // Exactly as large as the data, which is what makes the case of the missing checksum
    // ambiguous.
    std::vector<uint8_t> user(data.size());
    // Cut just behind the data that fills the buffer, it may as well be
    // data too large for it.
    try {
      DecompressToUserBuf(bad.data(), static_cast<int32_t>(bad.size()), user.data(), static_cast<int32_t>(user.size()));
      ADD_FAILURE() << "accepted";
    } catch (const EZlibError& e) {
      EXPECT_EQ(e.Message(), i == 1 ? u"ZLib error: target buffer may be too small" : u"error");
    }
    // the stream stops once it has produced the bytes asked for, so a lost
    // checksum behind complete data goes unnoticed there
    if (i == 1) continue;
    TMemoryStream s;
    if (!bad.empty()) s.WriteBuffer(bad.data(), static_cast<int64_t>(bad.size()));
    s.SetPosition(0);
    TDecompressionStream d(&s);
    try {
      d.ReadBuffer(user.data(), static_cast<int64_t>(user.size()));
      ADD_FAILURE() << "read";
    } catch (const EDecompressionError& e) {
      EXPECT_EQ(e.Message(), u"error");
    }
  }

  // asking a whole stream for more than it holds
  TMemoryStream s;
  s.WriteBuffer(z.data(), n);
  s.SetPosition(0);
  TDecompressionStream d(&s);
  // One byte too many is enough: ReadBuffer has to deliver the full count or raise.
  std::vector<uint8_t> more(data.size() + 1);
  EXPECT_THROW(d.ReadBuffer(more.data(), static_cast<int64_t>(more.size())), EDecompressionError);
}

// Every routine stops at the end of the compressed data: the buffer
// routines ignore what follows it, and the stream object stands right behind
// it.
TEST(ZlibStreams, BytesAfterTheCompressedDataAreIgnored) {
  auto data = Sample(5000, true);
  std::vector<uint8_t> z;
  int32_t n = 0;
  CompressBuf(data.data(), static_cast<int32_t>(data.size()), z, n);
  // The last kind of junk is a second complete zlib stream, which must not be unpacked as a
  // continuation of the first.
  for (const std::vector<uint8_t>& junk : {std::vector<uint8_t>{0}, std::vector<uint8_t>{'j', 'u', 'n', 'k'}, z}) {
    SCOPED_TRACE(junk.size());
    auto padded = z;
    padded.insert(padded.end(), junk.begin(), junk.end());
    const auto size = static_cast<int32_t>(padded.size());
    std::vector<uint8_t> out;
    int32_t m = 0;
    DecompressBuf(padded.data(), size, 0, out, m);
    EXPECT_EQ(m, static_cast<int32_t>(data.size()));
    EXPECT_EQ(out, data);
    std::vector<uint8_t> user(data.size() + 10);
    EXPECT_EQ(DecompressToUserBuf(padded.data(), size, user.data(), static_cast<int32_t>(user.size())),
              static_cast<int32_t>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), user.begin()));

    TMemoryStream s;
    s.WriteBuffer(padded.data(), size);
    s.SetPosition(0);
    {
      TDecompressionStream d(&s);
      d.ReadBuffer(user.data(), static_cast<int64_t>(data.size()));
      // Reading the exact data size may stop short of the end marker and checksum; Finish works
      // through them. The source may have been read well into the junk by then, and still has to
      // stand at n afterwards.
      d.Finish();
    }
    EXPECT_EQ(s.GetPosition(), n);
  }
}

TEST(ZlibStreams, OutputLimits) {
  auto data = Sample(1 << 20, true);
  std::vector<uint8_t> z, out;
  int32_t n = 0, m = 0;
  CompressBuf(data.data(), static_cast<int32_t>(data.size()), z, n);
  // The last argument caps the output. 1 MiB against a cap of 1000 raises, and out stays empty and
  // holds no first part.
  EXPECT_THROW(DecompressBuf(z.data(), n, 0, out, m, 1000), EDecompressionError);
  EXPECT_TRUE(out.empty());
  // The cap is inclusive: output of exactly that size passes.
  DecompressBuf(z.data(), n, 0, out, m, static_cast<int32_t>(data.size()));
  EXPECT_EQ(out, data);

  // One byte short of the data, the closest miss possible.
  std::vector<uint8_t> user(data.size() - 1);
  try {
    DecompressToUserBuf(z.data(), n, user.data(), static_cast<int32_t>(user.size()));
    ADD_FAILURE() << "no error";
  } catch (const EZlibError& e) {
    EXPECT_EQ(e.Message(), u"ZLib error: target buffer may be too small");
    EXPECT_EQ(dynamic_cast<const EDecompressionError*>(&e), nullptr);  // the base class itself
  }
}

// Data crosses between this code and an independent zlib user.
TEST(ZlibStreams, InteroperatesWithPython) {
  // A non-zero status means that either the interpreter or its zlib module is absent, and the test
  // is skipped, not failed.
  if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 with zlib missing";
  // mkdtemp overwrites the six X in place, so this has to be a writable array and not a string
  // literal.
  char dirTemplate[] = "/tmp/kelbox-zlibXXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  // The odd 17 bytes keep the size off any block boundary.
  auto data = Sample(3 * 1024 * 1024 + 17, true, 3);
  auto write = [](const std::string& path, const std::vector<uint8_t>& v) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
  };
  auto read = [](const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes; the formatted kind would skip those that look like
    // white space.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  };
  write(dir + "/plain", data);

  TMemoryStream packed;
  CompressInto(packed, data);
  write(dir + "/ours.z", Bytes(packed));
  // Python unpacks our stream and packs the plain file itself, which tests both directions in one
  // run. The script uses single quotes only, because the shell command wraps it in double quotes;
  // the directory arrives as its argument.
  const std::string script =
      "import zlib,sys; d=sys.argv[1]; "
      "open(d+'/theirs.out','wb').write(zlib.decompress(open(d+'/ours.z','rb').read())); "
      "open(d+'/theirs.z','wb').write(zlib.compress(open(d+'/plain','rb').read(), 6))";
  ASSERT_EQ(std::system(("python3 -c \"" + script + "\" " + dir).c_str()), 0);
  EXPECT_EQ(read(dir + "/theirs.out"), data);

  TMemoryStream theirs;
  auto tz = read(dir + "/theirs.z");
  theirs.WriteBuffer(tz.data(), static_cast<int64_t>(tz.size()));
  theirs.SetPosition(0);
  std::vector<uint8_t> back(data.size());
  {
    TDecompressionStream d(&theirs);
    d.ReadBuffer(back.data(), static_cast<int64_t>(back.size()));
  }
  EXPECT_EQ(back, data);
  std::system(("rm -rf " + dir).c_str());
}

// The vector sum is zlib's Adler-32 whatever the length and the alignment,
// continued from any value.
TEST(ZlibStreams, Adler32MatchesZlib) {
  // The 100 spare bytes leave room for the longest run, 1 MiB, from the furthest start, 7.
  const auto data = Sample((1 << 20) + 100, false, 9);
  // Odd starts upset the alignment. The lengths lie on and around 16 and 5552, the most bytes zlib
  // sums before it must reduce by 65521, where a slip in splitting the work would show.
  for (size_t at : {size_t{0}, size_t{1}, size_t{7}})
    for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{33}, size_t{5552}, size_t{5553},
                     size_t{65537}, size_t{1} << 20}) {
      SCOPED_TRACE(std::to_string(at) + "+" + std::to_string(n));
      // A fresh sum starts at 1. 0xFFF0FFF0 has 65520 in both halves, the largest reduced value,
      // and so comes closest to overflow.
      for (uLong from : {uLong{1}, uLong{0xFFF0FFF0}, uLong{0x12345678}})
        EXPECT_EQ(Adler32(static_cast<uint32_t>(from), data.data() + at, n),
                  static_cast<uint32_t>(adler32_z(from, data.data() + at, n)));
    }
}

// Hands out at most three bytes a read, so that headers and checksums
// straddle the reads.
class TZlibTrickleStream : public TStream {
 public:
  // Copies the bytes, so the caller's vector need not outlive the stream.
  explicit TZlibTrickleStream(const std::vector<uint8_t>& Bytes) {
    FBytes.WriteBuffer(Bytes.data(), Bytes.size());
    FBytes.SetPosition(0);
  }
  // Fewer bytes than asked for does not mean the end here; a reader has to keep asking until it
  // gets 0.
  int32_t Read(void* Buffer, int32_t Count) override { return FBytes.Read(Buffer, std::min(Count, 3)); }
  int32_t Write(const void*, int32_t) override { return 0; }
  // The position is kept in FBytes alone, so a reader that steps back over bytes it did not use
  // gets them again on the next read.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FBytes.Seek(Offset, Origin); }
  using TStream::Seek;

 private:
  TMemoryStream FBytes;
};

// A stream whose checksum the caller sums accepts and refuses exactly what
// zlib's own check does, whether the source hands out whole buffers or a
// few bytes at a time, and leaves the source right behind the zlib data.
TEST(ZlibStreams, ACallerSummedStreamChecksWhatZlibChecks) {
  const auto data = Sample(70000, true, 3);
  std::vector<uint8_t> z;
  int32_t n = 0;
  CompressBuf(data.data(), static_cast<int32_t>(data.size()), z, n);
  // A small window (256 bytes) declared in the header.
  std::vector<uint8_t> small(compressBound(static_cast<uLong>(data.size())) + 64);
  {
    z_stream d{};
    ASSERT_EQ(deflateInit2(&d, 9, Z_DEFLATED, 9, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // next_in is not const in zlib's interface, though deflate only reads through it.
    d.next_in = const_cast<Bytef*>(data.data());
    d.avail_in = static_cast<uInt>(data.size());
    d.next_out = small.data();
    d.avail_out = static_cast<uInt>(small.size());
    ASSERT_EQ(deflate(&d, Z_FINISH), Z_STREAM_END);
    small.resize(d.total_out);
    deflateEnd(&d);
  }
  auto flip = [&](size_t At, uint8_t Bits) {
    auto b = z;
    b[At] ^= Bits;
    return b;
  };
  auto header = [&](uint8_t Cmf) {  // a header with its check bits right
    auto b = z;
    b[0] = Cmf;
    // Keeps the top three bits and picks the low five so that the header divides by 31. For Cmf
    // 0x88 and top bits 0xC0: 35008 leaves 9, so 22 is added, giving 0xD6 and 35030 = 31 * 1130.
    // Without this the check bits would be refused before the window or the method was looked at.
    b[1] = static_cast<uint8_t>((b[1] & 0xE0) + (31 - (Cmf * 256 + (b[1] & 0xE0)) % 31) % 31);
    return b;
  };
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
    bool Good;
  } cases[] = {
      {"whole", z, true},
      {"a small window", small, true},
      {"a checksum byte flipped", flip(z.size() - 1, 0x01), false},
      {"the checksum's first byte flipped", flip(z.size() - 4, 0x80), false},
      {"a body byte flipped", flip(z.size() / 2, 0x5A), false},
      {"the header's check bits wrong", flip(1, 0x01), false},
      {"a window beyond 32 KiB", header(0x88), false},
      {"another method", header(0x77), false},
      {"a preset dictionary", flip(1, 0x20), false},
      {"the checksum cut short", {z.begin(), z.end() - 2}, false},
      {"the checksum missing", {z.begin(), z.end() - 4}, false},
      {"the header cut short", {z.begin(), z.begin() + 1}, false},
  };
  for (const auto& c : cases)
    for (bool trickle : {false, true}) {
      SCOPED_TRACE(std::string(c.What) + (trickle ? ", trickled" : ""));
      auto withTail = c.Bytes;
      // The tail shows whether the source ends up at the right place. It also follows the
      // shortened cases, so a checksum cut by two bytes is completed with 'T' and 'A' and has to
      // fail as wrong, not as missing.
      withTail.insert(withTail.end(), {'T', 'A', 'I', 'L'});
      bool ok[2] = {};
      int64_t after[2] = {};
      // Runs the same bytes once with the built-in check and once with the caller's sum; the two
      // verdicts must agree.
      for (int byCaller = 0; byCaller < 2; ++byCaller) {
        TMemoryStream whole;
        whole.WriteBuffer(withTail.data(), static_cast<int64_t>(withTail.size()));
        whole.SetPosition(0);
        TZlibTrickleStream few(withTail);
        // The cast gives both branches one type, so the reference binds to the object itself and
        // no copy is made.
        TStream& source = trickle ? static_cast<TStream&>(few) : whole;
        {
          TDecompressionStream d(&source, byCaller ? TAdlerCheck::ByCaller : TAdlerCheck::Inline);
          std::vector<uint8_t> out(data.size());
          try {
            d.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
            // The inner adler32 call with a null buffer returns the starting value, 1. The sum
            // covers the decompressed bytes, so it can be taken only after the read.
            if (byCaller)
              d.Finish(
                  static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), out.data(), static_cast<uInt>(out.size()))));
            else d.Finish();
            // Reached only if neither the read nor Finish raised.
            ok[byCaller] = out == data;
          } catch (const EDecompressionError&) {
            ok[byCaller] = false;
          }
        }
        // Read after the block above has destroyed the decompressor, which is when the source is
        // put back.
        after[byCaller] = source.GetPosition();
      }
      EXPECT_EQ(ok[0], c.Good);
      EXPECT_EQ(ok[1], c.Good);
      // The resting place is promised for good data only; after damage it is left open.
      if (c.Good) {
        EXPECT_EQ(after[0], static_cast<int64_t>(c.Bytes.size()));
        EXPECT_EQ(after[1], static_cast<int64_t>(c.Bytes.size()));
      }
    }

  // A wrong sum is damage; a caller-summed stream cannot be finished
  // without its sum, nor an ordinary one with one.
  for (int byCaller = 0; byCaller < 2; ++byCaller) {
    TMemoryStream s;
    s.WriteBuffer(z.data(), n);
    s.SetPosition(0);
    TDecompressionStream d(&s, byCaller ? TAdlerCheck::ByCaller : TAdlerCheck::Inline);
    std::vector<uint8_t> out(data.size());
    d.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
    if (byCaller) {
      EXPECT_THROW(d.Finish(), EDecompressionError);
      EXPECT_THROW(d.Finish(0x12345678), EDecompressionError);
    } else {
      EXPECT_THROW(d.Finish(1), EDecompressionError);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
