// Compression stream throughput beside zlib's own compress2/uncompress on
// the same buffer in the same run: MB/s for both and the ratio ours/raw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include <zlib.h>

#include "engines/zlib/ZlibStreams.h"

using namespace kelbox;

namespace {

using Clock = std::chrono::steady_clock;

// Grid-like content: repeated cell texts with some noise.
std::vector<uint8_t> Content(size_t size) {
  // The fixed seed gives the same bytes in each run, so results can be compared between runs.
  // About one byte in eight is random; the rest follow the 37-character phrase by position, so
  // noise replaces a character without shifting the pattern.
  std::vector<uint8_t> v(size);
  std::mt19937 rng(5);
  const char* words = "Total 1234.50 Kelbox grid row column ";
  for (size_t i = 0; i < size; ++i) v[i] = (rng() % 8 == 0) ? static_cast<uint8_t>(rng()) : words[i % 37];
  return v;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Both times are totals in seconds over all iterations, which is why the megabytes are multiplied
// by the iteration count. With ours = 4 s and raw = 2 s the ratio counter shows 0.5.
void Report(benchmark::State& state, size_t bytes, double ours, double raw) {
  const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0) * static_cast<double>(state.iterations());
  state.counters["ours_MBps"] = mb / ours;
  state.counters["raw_MBps"] = mb / raw;
  state.counters["ours_vs_raw"] = raw / ours;  // 1.0: as fast as raw zlib
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_Compress(benchmark::State& state) {
  const auto data = Content(static_cast<size_t>(state.range(0)));
  // compressBound is the worst-case output size, so compress2 cannot run out of room.
  std::vector<uint8_t> raw(compressBound(static_cast<uLong>(data.size())));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    TMemoryStream dest;
    {
      // The inner scope destroys the stream before t1 is read, so work done in its destructor
      // counts as compression time.
      TCompressionStream c(TCompressionLevel::clMax, &dest);
      c.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    }
    auto t1 = Clock::now();
    // compress2 reads the capacity from n and overwrites it with the compressed length, so n is
    // set anew each round.
    uLongf n = static_cast<uLongf>(raw.size());
    compress2(raw.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    auto t2 = Clock::now();
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, data.size(), ours, theirs);
}
// Manual time makes the benchmark use only the span given to SetIterationTime; otherwise the
// reference call would be counted too.
BENCHMARK(BM_Compress)->Arg(1 << 20)->Arg(4 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state) {
  const auto data = Content(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(data.size())));
  uLongf n = static_cast<uLongf>(packed.size());
  compress2(packed.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
  // n now holds the real compressed length; the unused tail must not reach either decompressor.
  packed.resize(n);
  TMemoryStream source;
  source.WriteBuffer(packed.data(), static_cast<int64_t>(packed.size()));
  std::vector<uint8_t> out(data.size());
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    // The previous round moved the read position, so each round rewinds to the first compressed
    // byte.
    source.SetPosition(0);
    {
      TDecompressionStream d(&source);
      d.ReadBuffer(out.data(), static_cast<int64_t>(out.size()));
    }
    auto t1 = Clock::now();
    uLongf m = static_cast<uLongf>(out.size());
    uncompress(out.data(), &m, packed.data(), static_cast<uLong>(packed.size()));
    auto t2 = Clock::now();
    ours += Seconds(t0, t1);
    theirs += Seconds(t1, t2);
    state.SetIterationTime(Seconds(t0, t1));
  }
  Report(state, data.size(), ours, theirs);
}
BENCHMARK(BM_Decompress)->Arg(1 << 20)->Arg(16 << 20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BufferRoutines(benchmark::State& state) {
  const auto data = Content(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> z, out;
  for (auto _ : state) {
    // One iteration is a full round trip, yet the byte count covers the input once. The vectors
    // live outside the loop and keep their storage between rounds.
    int32_t n = 0, m = 0;
    CompressBuf(data.data(), static_cast<int32_t>(data.size()), z, n);
    DecompressBuf(z.data(), n, 0, out, m);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(data.size()) * state.iterations());
}
BENCHMARK(BM_BufferRoutines)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
