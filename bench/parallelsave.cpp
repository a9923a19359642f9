// Saving a 1,000,000-cell sheet (100,000 x 10, texts and numbers, one cell
// in ten formatted) on one thread and on every core, beside zlib's
// single-thread deflate of the same plain image at the same level (9) and
// zlib alone deflating the save's blocks on as many threads, and opening the
// file (on helper threads, and on the reading thread alone) beside zlib's
// single-thread inflate of its body, all in the same run. Single-threaded
// work is timed in the thread's CPU time, work on several threads in wall
// time with the threads printed.
//
// BM_HugeRoundTrip saves and opens a sheet of more than 1 GiB of image. It
// takes minutes and several GB of memory, so it runs only when asked:
//   build/bench/bench_parallelsave --benchmark_filter=HugeRoundTrip
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <zlib.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/Memory.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SysUtils.h"

namespace {
using namespace kelbox;
using Clock = std::chrono::steady_clock;

constexpr Integer kCols = 10;
constexpr int kLevel = 9;  // the level of the grid's compressed stream

double Wall(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
  return V[V.size() / 2];
}

using bench::ProcessCpuSeconds;
using bench::ThreadCpuSeconds;
double ThreadCpu() { return ThreadCpuSeconds(); }
// All threads of the program: beside the wall time, how many cores the
// work had (the machine may be busy with other work).
double ProcessCpu() { return ProcessCpuSeconds(); }
// Minor page faults of the whole program so far: fresh memory a save
// touches costs a fault per page, on whichever thread touches it.
double PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

void Fill(TKelGrid& g, Integer Rows) {
  g.SetCols(kCols);
  g.SetRows(Rows);
  for (Integer r = 0; r < Rows; ++r) {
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

// The sheet and the zlib figures of its plain image, made once.
struct TSheet {
  TKelGrid Grid;
  std::vector<uint8_t> Body;  // the plain image without its trailer
  std::vector<uint8_t> Raw;   // zlib's deflate of Body
  TSheet() {
    Fill(Grid, 100000);
    TMemoryStream plain;
    Grid.SaveToStream(&plain, false, true);
    Body = Bytes(plain);
    Body.resize(Body.size() - 7);
    Raw.resize(compressBound(static_cast<uLong>(Body.size())));
    uLongf n = static_cast<uLongf>(Raw.size());
    if (compress2(Raw.data(), &n, Body.data(), static_cast<uLong>(Body.size()), kLevel) != Z_OK) std::abort();
    Raw.resize(n);
  }
};

TSheet& Sheet() {
  static TSheet s;
  return s;
}

// zlib alone doing the deflating a save on several threads does: the image
// cut into the save's blocks, each deflated raw at the grid's settings and
// primed with the 32 KiB before it, ended on a byte boundary (the last one
// finished), the blocks shared out over Threads threads in one process, each
// with a compressor of its own that is reset between blocks. No checksum, no
// cells written, no stitching: what is left is the least wall time a save on
// as many threads can take on this machine.
class TBlockDeflate {
 public:
  explicit TBlockDeflate(const std::vector<uint8_t>& Body)
      : FBody(Body), FCount((Body.size() + gridstream::PackBlockSize - 1) / gridstream::PackBlockSize) {}
  size_t Count() const { return FCount; }
  // Deflates block I with Z into Out (room for deflateBound of a block);
  // answers the bytes written, 0 on failure.
  size_t Block(z_stream& Z, size_t I, std::vector<uint8_t>& Out) const {
    const size_t at = I * gridstream::PackBlockSize, n = std::min(gridstream::PackBlockSize, FBody.size() - at);
    if (deflateReset(&Z) != Z_OK) return 0;
    if (at > 0 && deflateSetDictionary(&Z, FBody.data() + at - kDict, kDict) != Z_OK) return 0;
    Z.next_in = const_cast<Bytef*>(FBody.data() + at);
    Z.avail_in = static_cast<uInt>(n);
    Z.next_out = Out.data();
    Z.avail_out = static_cast<uInt>(Out.size());
    const bool last = I + 1 == FCount;
    const int code = deflate(&Z, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (last ? code != Z_STREAM_END : code != Z_OK || Z.avail_in != 0 || Z.avail_out == 0) return 0;
    return Out.size() - Z.avail_out;
  }
  // The whole zlib stream the blocks make, deflated here on one thread.
  std::vector<uint8_t> Stream() const {
    std::vector<uint8_t> stream = {0x78, 0xDA}, out(Room());
    TZ z;
    for (size_t i = 0; i < FCount; ++i) {
      const size_t n = z.Ok ? Block(z.Z, i, out) : 0;
      if (n == 0) return {};
      stream.insert(stream.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    }
    const uLong sum = adler32(1, FBody.data(), static_cast<uInt>(FBody.size()));
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<uint8_t>(sum >> shift));
    return stream;
  }
  // Deflates every block on Threads threads at once; Sizes gets each
  // block's deflated size (0: failed).
  void OnThreads(int Threads, std::vector<size_t>& Sizes) const {
    Sizes.assign(FCount, 0);
    std::atomic<size_t> next{0};
    auto work = [&] {
      TZ z;
      std::vector<uint8_t> out(Room());
      for (size_t i; (i = next.fetch_add(1)) < FCount;) Sizes[i] = z.Ok ? Block(z.Z, i, out) : 0;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
  }

 private:
  static constexpr size_t kDict = 32 << 10;
  struct TZ {
    z_stream Z{};
    bool Ok = deflateInit2(&Z, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    TZ() = default;
    TZ(const TZ&) = delete;
    TZ& operator=(const TZ&) = delete;
    ~TZ() {
      if (Ok) deflateEnd(&Z);
    }
  };
  static size_t Room() { return compressBound(static_cast<uLong>(gridstream::PackBlockSize)) + 16; }
  const std::vector<uint8_t>& FBody;
  const size_t FCount;
};

void BM_ParallelSave(benchmark::State& state) {
  TSheet& s = Sheet();
  const int threads = gridstream::SaveThreads();
  // A save on every core takes about a second, so one of them is at the
  // mercy of the machine: each round saves on one thread, on every core and
  // deflates the plain image with zlib, in turn, and the medians are
  // compared. The first save on every core is printed beside them: it
  // finds less of its memory ready than later ones (more page faults).
  std::vector<double> one, many, manyCpu, manyOwn, oneFaults, manyFaults, deflate, blocks, blocksCpu;
  std::vector<uint8_t> fileOne, fileMany;
  std::vector<uint8_t> raw(compressBound(static_cast<uLong>(s.Body.size())));
  const TBlockDeflate cut(s.Body);
  std::vector<size_t> sizes, blockSizes;
  bool same = true;
  for (auto _ : state) {
    gridstream::SetSaveThreads(1);
    TMemoryStream a;
    const double c0 = ThreadCpu(), f0 = PageFaults();
    s.Grid.SaveToStream(&a, true, true);
    one.push_back(ThreadCpu() - c0);
    oneFaults.push_back(PageFaults() - f0);
    gridstream::SetSaveThreads(0);
    TMemoryStream b;
    const auto t0 = Clock::now();
    const double p0 = ProcessCpu(), m0 = ThreadCpu(), f1 = PageFaults();
    s.Grid.SaveToStream(&b, true, true);
    manyOwn.push_back(ThreadCpu() - m0);
    manyFaults.push_back(PageFaults() - f1);
    manyCpu.push_back(ProcessCpu() - p0);
    many.push_back(Wall(t0, Clock::now()));
    uLongf n = static_cast<uLongf>(raw.size());
    const double c1 = ThreadCpu();
    if (compress2(raw.data(), &n, s.Body.data(), static_cast<uLong>(s.Body.size()), kLevel) != Z_OK ||
        n != s.Raw.size())
      state.SkipWithError("zlib could not deflate the body");
    deflate.push_back(ThreadCpu() - c1);
    const auto t1 = Clock::now();
    const double p1 = ProcessCpu();
    cut.OnThreads(threads, sizes);
    blocksCpu.push_back(ProcessCpu() - p1);
    blocks.push_back(Wall(t1, Clock::now()));
    if (blockSizes.empty()) blockSizes = sizes;
    same = same && sizes == blockSizes;
    fileOne = Bytes(a);
    fileMany = Bytes(b);
    same = same && fileOne == fileMany;
  }
  if (!same) state.SkipWithError("the file depends on the threads");
  // zlib alone must have done the very deflating the save did: its blocks
  // make the file's zlib stream, which stands right before the trailer.
  const std::vector<uint8_t> stream = cut.Stream();
  size_t streamBytes = 6;
  for (size_t n : blockSizes) streamBytes += n;
  if (stream.empty() || stream.size() != streamBytes || fileMany.size() < stream.size() + 7 ||
      !std::equal(stream.begin(), stream.end(), fileMany.end() - 7 - static_cast<std::ptrdiff_t>(stream.size())))
    state.SkipWithError("zlib's blocks are not the file's stream");
  const double zlib = Median(deflate), single = Median(one), wall = Median(many), first = many.front();
  const double cells = 100000.0 * kCols;
  state.counters["threads"] = threads;
  state.counters["plain_MB"] = static_cast<double>(s.Body.size()) / 1e6;
  state.counters["file_MB"] = static_cast<double>(fileMany.size()) / 1e6;
  state.counters["zlib_deflate_1t_cpu_s"] = zlib;
  state.counters["grid_save_1t_cpu_s"] = single;
  state.counters["grid_save_wall_s"] = wall;
  state.counters["grid_save_first_wall_s"] = first;
  state.counters["grid_save_cores_busy"] = Median(manyCpu) / wall;
  // What the saving thread itself spends: the part no other core can take,
  // which bounds the wall time however many cores are free.
  state.counters["grid_save_saving_thread_cpu_s"] = Median(manyOwn);
  state.counters["grid_save_1t_page_faults"] = Median(oneFaults);
  state.counters["grid_save_page_faults"] = Median(manyFaults);
  state.counters["save_1t_vs_deflate"] = single / zlib;
  state.counters["save_vs_deflate"] = wall / zlib;  // goal: at most 0.25 with 4 cores or more
  state.counters["cells_per_s"] = cells / wall;     // goal: at least 1,000,000
  state.counters["first_cells_per_s"] = cells / first;
  // The ceiling this machine sets: zlib's own single-thread deflate of the
  // image shared out over the save's threads with nothing lost. A save
  // cannot pass it while zlib's deflate is most of its work, so the cells
  // per second read against it say what the save leaves on the table.
  const double ceiling = cells / (zlib / threads);
  state.counters["zlib_spread_cells_per_s"] = ceiling;
  // The ceiling measured: zlib alone deflating the same blocks on as many
  // threads at once. Beside the one above it shows what the machine loses
  // when its cores all deflate, which no save can win back.
  const double blocksWall = Median(blocks);
  state.counters["zlib_blocks_wall_s"] = blocksWall;
  state.counters["zlib_blocks_cells_per_s"] = cells / blocksWall;
  std::printf(
      "\nplain image %.1f MB, file %.1f MB (zlib alone %.1f MB)\nmedians of %zu rounds:\n"
      "zlib deflate, 1 thread: %.3f s CPU\n"
      "grid save,    1 thread: %.3f s CPU  = %.2fx\n"
      "grid save, %2d threads: %.3f s wall = %.2fx (goal <= 0.25 with >= 4 cores), %.2f M cells/s (goal >= 1);"
      " %.3f s CPU, %.1f cores busy, %.3f s CPU on the saving thread\n"
      "first save, %2d threads: %.3f s wall, %.2f M cells/s\n"
      "zlib's deflate spread over %d threads with nothing lost: %.3f s, %.2f M cells/s; the save reaches %.2f of it\n"
      "zlib alone deflating the save's blocks on %d threads at once: %.3f s wall, %.3f s CPU, %.2f M cells/s;"
      " the save reaches %.2f of it\n"
      "page faults of a save: %.0f on 1 thread, %.0f on %d threads\n",
      static_cast<double>(s.Body.size()) / 1e6, static_cast<double>(fileMany.size()) / 1e6,
      static_cast<double>(s.Raw.size()) / 1e6, many.size(), zlib, single, single / zlib, threads, wall, wall / zlib,
      cells / wall / 1e6, Median(manyCpu), Median(manyCpu) / wall, Median(manyOwn), threads, first, cells / first / 1e6,
      threads, zlib / threads, ceiling / 1e6, cells / wall / ceiling, threads, blocksWall, Median(blocksCpu),
      cells / blocksWall / 1e6, blocksWall / wall, Median(oneFaults), Median(manyFaults), threads);
  std::printf("saves on %d threads, in turn:", threads);
  for (size_t i = 0; i < many.size(); ++i) std::printf(" %.3f s (%.0f page faults)", many[i], manyFaults[i]);
  std::printf("\n");
}
BENCHMARK(BM_ParallelSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StreamedOpen(benchmark::State& state) {
  TSheet& s = Sheet();
  TMemoryStream file;
  s.Grid.SaveToStream(&file, true, true);
  const int threads = gridstream::LoadThreads();
  // An open takes a fifth of a second, so one of each is at the mercy of the
  // machine: each iteration opens on several threads, on one, and inflates
  // the body with zlib, in turn, and the medians are compared.
  std::vector<double> open, openCpu, openOwn, one, inflate;
  std::vector<uint8_t> back(s.Body.size());
  auto opened = [&](TKelGrid& g) {
    if (g.GetRows() != 100000 || g.Cells(99999, 0)->GetText() != s.Grid.Cells(99999, 0)->GetText())
      state.SkipWithError("the sheet did not come back");
  };
  for (auto _ : state) {
    {
      file.SetPosition(0);
      TKelGrid target;
      const auto t0 = Clock::now();
      const double p0 = ProcessCpu(), m0 = ThreadCpu();
      target.LoadFromStream(&file);
      openOwn.push_back(ThreadCpu() - m0);
      openCpu.push_back(ProcessCpu() - p0);
      open.push_back(Wall(t0, Clock::now()));
      opened(target);
    }
    // The same open with every part of it on the reading thread. It comes
    // second, so it may find memory the first one gave back: its figure is
    // the work of the open, the threaded one what a user waits for.
    {
      gridstream::SetLoadThreads(1);
      file.SetPosition(0);
      TKelGrid target;
      const double c0 = ThreadCpu();
      target.LoadFromStream(&file);
      one.push_back(ThreadCpu() - c0);
      gridstream::SetLoadThreads(0);
      opened(target);
    }
    uLongf m = static_cast<uLongf>(back.size());
    const double c1 = ThreadCpu();
    if (uncompress(back.data(), &m, s.Raw.data(), static_cast<uLong>(s.Raw.size())) != Z_OK || m != s.Body.size())
      state.SkipWithError("zlib could not inflate the body");
    inflate.push_back(ThreadCpu() - c1);
  }
  const double zlib = Median(inflate), wall = Median(open), single = Median(one);
  // The reading and inflating threads; helpers that make the sheet's
  // memory ready come on top.
  state.counters["threads"] = threads;
  state.counters["zlib_inflate_1t_cpu_s"] = zlib;
  state.counters["grid_open_1t_cpu_s"] = single;
  state.counters["open_1t_vs_inflate"] = single / zlib;
  state.counters["grid_open_wall_s"] = wall;
  state.counters["open_vs_inflate"] = wall / zlib;  // goal: at most 1.3
  state.counters["grid_open_cpu_s"] = Median(openCpu);
  // The reading thread's own share: below the inflate, the open waits on
  // the inflating thread alone.
  state.counters["grid_open_reading_thread_cpu_s"] = Median(openOwn);
  std::printf(
      "\nmedians of %zu opens each:\nzlib inflate, 1 thread: %.3f s CPU\n"
      "grid open,    1 thread: %.3f s CPU  = %.2fx (opened second)\n"
      "grid open,  %2d threads: %.3f s wall = %.2fx (goal <= 1.3); %.3f s CPU, %.3f s CPU on the reading thread\n",
      open.size(), zlib, single, single / zlib, threads, wall, wall / zlib, Median(openCpu), Median(openOwn));
}
BENCHMARK(BM_StreamedOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// A sheet of more than 1 GiB of image saved on every core and opened again.
void BM_HugeRoundTrip(benchmark::State& state) {
  const Integer rows = 320000;
  TKelGrid source;
  Fill(source, rows);
  double save = 0, open = 0;
  int64_t image = 0, packed = 0;
  bool same = true;
  for (auto _ : state) {
    TMemoryStream file;
    const auto t0 = Clock::now();
    source.SaveToStream(&file, true, true);
    save = Wall(t0, Clock::now());
    packed = file.GetSize();
    int32_t length = 0;
    file.SetPosition(0);
    file.ReadBuffer(&length, 4);
    image = length;
    file.SetPosition(0);
    TKelGrid back;
    const auto t1 = Clock::now();
    back.LoadFromStream(&file);
    open = Wall(t1, Clock::now());
    same = back.GetRows() == rows &&
           back.Cells(rows - 1, kCols - 1)->GetText() == source.Cells(rows - 1, kCols - 1)->GetText();
  }
  if (image <= (int64_t{1} << 30)) state.SkipWithError("the image is not larger than 1 GiB");
  if (!same) state.SkipWithError("the sheet did not come back");
  state.counters["threads"] = gridstream::SaveThreads();
  state.counters["plain_GB"] = static_cast<double>(image) / 1e9;
  state.counters["file_MB"] = static_cast<double>(packed) / 1e6;
  state.counters["save_wall_s"] = save;
  state.counters["open_wall_s"] = open;
  std::printf("\n%d x %d cells: image %.3f GB, file %.1f MB, save %.2f s on %d threads, open %.2f s\n", rows, kCols,
              static_cast<double>(image) / 1e9, static_cast<double>(packed) / 1e6, save, gridstream::SaveThreads(),
              open);
}
BENCHMARK(BM_HugeRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// The round trip of more than 1 GiB runs only when a filter names it.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  bool filtered = false;
  for (int i = 1; i < argc; ++i) filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
  std::string skipHuge = "--benchmark_filter=-HugeRoundTrip";
  if (!filtered) args.push_back(skipHuge.data());
  int n = static_cast<int>(args.size());
  ::benchmark::Initialize(&n, args.data());
  if (::benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
