// Saving and opening a 1,000,000-cell sheet (100,000 x 10, texts and
// numbers, one cell in ten formatted) through a memory stream, beside zlib
// alone in the same run: compress2 of the same plain image at the grid's
// level beside a save on one thread, and its body inflated raw and summed
// with the grid's own Adler-32, the work of the grid's open (see
// bench/common/ZlibPeer.h). Counters: open / raw inflate and save / raw
// deflate (1.0: as fast as zlib alone), and the peak of the bytes the open
// asks for against the finished grid plus twice the compressed file. A
// counting operator new replaces the global one, so memory figures are what the
// program asks for through new (with the allocator's rounding), plus the
// chunks the cell pools take from the system.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/common/ZlibPeer.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/SysUtils.h"

namespace {
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};

void Count(long long n) {
  const long long now = gLive += n;
  long long peak = gPeak.load();
  while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {}
}
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  Count(static_cast<long long>(malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  gLive -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {
using namespace kelbox;
using Clock = std::chrono::steady_clock;

constexpr Integer kRows = 100000;
constexpr Integer kCols = 10;
constexpr int kLevel = 9;  // the level of the grid's compressed stream

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Fill(TKelGrid& g) {
  g.SetCols(kCols);
  g.SetRows(kRows);
  for (Integer r = 0; r < kRows; ++r) {
    for (Integer c = 0; c < kCols; ++c) {
      TCellInfo* cell = g.Cells(r, c);
      if (c % 2 == 0) cell->SetText(u"Item " + IntToStr(r) + u"-" + IntToStr(c));
      else cell->SetText(IntToStr((r * 7919 + c * 104729) % 1000000) + u".25");
      switch ((r * kCols + c) % 20) {
        case 3: cell->SetBackColor(clYellow); break;
        case 13: cell->GetFont()->SetStyle(TFontStyles{fsBold}); break;
        default: break;
      }
    }
  }
}

std::vector<uint8_t> Bytes(TMemoryStream& s) { return {s.Memory(), s.Memory() + s.GetSize()}; }

void BM_SaveAndOpen(benchmark::State& state) {
  TKelGrid source;
  Fill(source);
  // The body both roads compress: the plain image without its trailer.
  TMemoryStream plainStream;
  source.SaveToStream(&plainStream, false, true);
  std::vector<uint8_t> body = Bytes(plainStream);
  body.resize(body.size() - 7);
  std::vector<uint8_t> raw(compressBound(static_cast<uLong>(body.size())));
  std::vector<uint8_t> window;

  double save = 0, deflate = 0, open = 0, inflate = 0;
  long long packed = 0, rawPacked = 0, grid = 0, peak = 0;
  for (auto _ : state) {
    // On one thread, as compress2 deflates: bench_parallelsave sets a save
    // on every core beside zlib on as many.
    gridstream::SetSaveThreads(1);
    TMemoryStream file;
    auto t0 = Clock::now();
    source.SaveToStream(&file, true, true);
    auto t1 = Clock::now();
    gridstream::SetSaveThreads(0);
    uLongf n = static_cast<uLongf>(raw.size());
    if (compress2(raw.data(), &n, body.data(), static_cast<uLong>(body.size()), kLevel) != Z_OK)
      state.SkipWithError("compress2 failed");
    auto t2 = Clock::now();
    packed = file.GetSize();
    rawPacked = static_cast<long long>(n);

    file.SetPosition(0);
    {
      TKelGrid target;
      const long long before = gLive.load();
      const long long chunksBefore = static_cast<long long>(SmallBlockUsage().ChunkBytes);
      ResetSmallBlockPeak();
      gPeak = before;
      auto t3 = Clock::now();
      target.LoadFromStream(&file);
      auto t4 = Clock::now();
      // The cell pools take their chunks straight from the system: their
      // peak is added to the heap's (an upper bound of the two together).
      const TSmallBlockUsage pools = SmallBlockUsage();
      grid = gLive.load() - before + static_cast<long long>(pools.ChunkBytes) - chunksBefore;
      peak = gPeak.load() - before + static_cast<long long>(pools.PeakChunkBytes) - chunksBefore;
      open += Seconds(t3, t4);
      if (target.GetRows() != kRows || target.Cells(kRows - 1, 0)->GetText() != source.Cells(kRows - 1, 0)->GetText())
        state.SkipWithError("the sheet did not come back");
    }
    auto t5 = Clock::now();
    if (!bench::RawInflateAndSum(raw.data(), n, body.size(), window))
      state.SkipWithError("zlib could not inflate the body, or its sum differs");
    auto t6 = Clock::now();
    save += Seconds(t0, t1);
    deflate += Seconds(t1, t2);
    inflate += Seconds(t5, t6);
  }
  const double it = static_cast<double>(state.iterations());
  const double budget = static_cast<double>(grid + 2 * packed);
  state.counters["plain_MB"] = static_cast<double>(body.size()) / 1e6;
  state.counters["file_MB"] = static_cast<double>(packed) / 1e6;
  state.counters["save_s"] = save / it;
  state.counters["deflate_s"] = deflate / it;
  state.counters["open_s"] = open / it;
  state.counters["inflate_s"] = inflate / it;
  state.counters["save_vs_deflate"] = save / deflate;  // goal: at most 1.3
  state.counters["open_vs_inflate"] = open / inflate;  // goal: at most 2
  state.counters["grid_MB"] = static_cast<double>(grid) / 1e6;
  state.counters["open_peak_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_vs_budget"] = static_cast<double>(peak) / budget;  // goal: at most 1
  std::printf(
      "\nplain image %.1f MB, file %.1f MB (raw zlib %.1f MB)\n"
      "save on 1 thread %.3f s vs raw deflate %.3f s: %.2fx (goal <= 1.3)\n"
      "open %.3f s vs raw inflate %.3f s: %.2fx (goal <= 2)\n"
      "open peak %.1f MB vs finished grid %.1f MB + 2 x file = %.1f MB: %.2f (goal <= 1)\n",
      static_cast<double>(body.size()) / 1e6, static_cast<double>(packed) / 1e6, static_cast<double>(rawPacked) / 1e6,
      save / it, deflate / it, save / deflate, open / it, inflate / it, open / inflate, static_cast<double>(peak) / 1e6,
      static_cast<double>(grid) / 1e6, budget / 1e6, static_cast<double>(peak) / budget);
}
BENCHMARK(BM_SaveAndOpen)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
