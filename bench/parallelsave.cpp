// Saving a 1,000,000-cell sheet (100,000 x 10, texts and numbers, one cell
// in ten formatted) on one thread and on every core, beside zlib alone
// deflating the save's own blocks on as many threads (the headline: the
// same work on the same threads), and zlib's single-thread deflate of the
// same plain image at the same level (9); and opening the file (on helper
// threads, and on the reading thread alone) beside zlib inflating its body
// raw and summing it with the grid's own Adler-32, as the open does, all in
// the same run. Work on one thread is timed in the thread's CPU time, work
// on several threads in wall time with the threads printed; the open and
// its peer are timed both ways. A cold first open, each side in a fresh
// process of this program, is printed beside the opens that follow one
// another.
//
// BM_HugeRoundTrip saves and opens a sheet of more than 1 GiB of image. It
// takes minutes and several GB of memory, so it runs only when asked:
//   build/bench/bench_parallelsave --benchmark_filter=HugeRoundTrip
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <zlib.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/common/Median.h"
#include "bench/common/Memory.h"
#include "bench/common/ZlibPeer.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SysUtils.h"

namespace {
using namespace kelbox;
using Clock = std::chrono::steady_clock;

constexpr Integer kCols = 10;
constexpr int kLevel = 9;  // the level of the grid's compressed stream

double Wall(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

using bench::Median;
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
// finished) and summed with the grid's Adler-32 on its thread, the sums
// combined in order, the blocks shared out over Threads threads in one
// process, each with a compressor of its own that is reset between blocks.
// No cells written, no stitching: what is left is the least wall time a
// save on as many threads can take on this machine.
class TBlockDeflate {
 public:
  explicit TBlockDeflate(const std::vector<uint8_t>& Body)
      : FBody(Body), FCount((Body.size() + gridstream::PackBlockSize - 1) / gridstream::PackBlockSize) {}
  size_t Count() const { return FCount; }
  // Deflates block I with Z into Out (room for deflateBound of a block);
  // answers the bytes written, 0 on failure.
  size_t Block(z_stream& Z, size_t I, std::vector<uint8_t>& Out) const {
    const size_t at = I * gridstream::PackBlockSize, n = Length(I);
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
  // Deflates and sums every block on Threads threads at once; Sizes gets
  // each block's deflated size (0: failed). Answers the image's Adler-32.
  uint32_t OnThreads(int Threads, std::vector<size_t>& Sizes) const {
    Sizes.assign(FCount, 0);
    std::vector<uint32_t> sums(FCount, 1);
    std::atomic<size_t> next{0};
    auto work = [&] {
      TZ z;
      std::vector<uint8_t> out(Room());
      for (size_t i; (i = next.fetch_add(1)) < FCount;) {
        Sizes[i] = z.Ok ? Block(z.Z, i, out) : 0;
        sums[i] = Adler32(1, FBody.data() + i * gridstream::PackBlockSize, Length(i));
      }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    uint32_t sum = 1;
    for (size_t i = 0; i < FCount; ++i) sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(Length(i)));
    return sum;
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
  size_t Length(size_t I) const {
    return std::min(gridstream::PackBlockSize, FBody.size() - I * gridstream::PackBlockSize);
  }
  const std::vector<uint8_t>& FBody;
  const size_t FCount;
};

void BM_ParallelSave(benchmark::State& state) {
  TSheet& s = Sheet();
  const int threads = gridstream::SaveThreads();
  // A save on every core takes about a second, so one of them is at the
  // mercy of the machine: each round saves on one thread and on every core,
  // deflates the plain image with zlib on one thread and has zlib deflate
  // the save's blocks on as many threads as the save, in turn, and the
  // medians are compared. The first save on every core is printed beside
  // them: it finds less of its memory ready than later ones (more page
  // faults).
  std::vector<double> one, many, manyCpu, manyOwn, oneFaults, manyFaults, deflate, blocks, blocksCpu;
  std::vector<uint8_t> fileOne, fileMany;
  std::vector<uint8_t> raw(compressBound(static_cast<uLong>(s.Body.size())));
  const TBlockDeflate cut(s.Body);
  std::vector<size_t> sizes, blockSizes;
  uint32_t blocksSum = 0;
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
    blocksSum = cut.OnThreads(threads, sizes);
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
  // Their sums, combined, are the sum the stream ends with.
  const uint8_t* stored = stream.data() + stream.size() - 4;
  if (stream.size() < 4 ||
      blocksSum != (uint32_t{stored[0]} << 24 | uint32_t{stored[1]} << 16 | uint32_t{stored[2]} << 8 | stored[3]))
    state.SkipWithError("zlib's blocks do not sum to the file's checksum");
  const double zlib = Median(deflate), single = Median(one), wall = Median(many), first = many.front();
  const double blocksWall = Median(blocks);
  const double cells = 100000.0 * kCols;
  state.counters["threads"] = threads;
  state.counters["plain_MB"] = static_cast<double>(s.Body.size()) / 1e6;
  state.counters["file_MB"] = static_cast<double>(fileMany.size()) / 1e6;
  // The headline: the save against zlib alone deflating and summing the
  // same blocks on as many threads, both in wall time (1.0: as fast as
  // zlib alone; the format fixes level 9, most of the work).
  state.counters["save_vs_zlib_same_threads"] = wall / blocksWall;
  state.counters["zlib_blocks_wall_s"] = blocksWall;
  state.counters["zlib_blocks_cells_per_s"] = cells / blocksWall;
  state.counters["grid_save_wall_s"] = wall;
  state.counters["grid_save_first_wall_s"] = first;
  state.counters["cells_per_s"] = cells / wall;  // goal: at least 1,000,000
  state.counters["first_cells_per_s"] = cells / first;
  state.counters["grid_save_cores_busy"] = Median(manyCpu) / wall;
  // What the saving thread itself spends: the part no other core can take,
  // which bounds the wall time however many cores are free.
  state.counters["grid_save_saving_thread_cpu_s"] = Median(manyOwn);
  state.counters["grid_save_1t_page_faults"] = Median(oneFaults);
  state.counters["grid_save_page_faults"] = Median(manyFaults);
  // On one thread, the save against zlib's deflate of the whole image, both
  // in the thread's CPU time.
  state.counters["zlib_deflate_1t_cpu_s"] = zlib;
  state.counters["grid_save_1t_cpu_s"] = single;
  state.counters["save_1t_vs_deflate"] = single / zlib;
  // The wall time on every core against zlib's single-thread CPU time: not
  // alike (other threads, other clocks), kept for the figures of earlier
  // runs.
  state.counters["save_vs_deflate"] = wall / zlib;
  state.counters["zlib_spread_cells_per_s"] = cells / (zlib / threads);
  std::printf(
      "\nplain image %.1f MB, file %.1f MB (zlib alone %.1f MB)\nmedians of %zu rounds:\n"
      "grid save, %2d threads: %.3f s wall vs zlib alone deflating and summing the save's blocks on %d threads:"
      " %.3f s wall = %.2fx (1.0: as fast as zlib alone)\n"
      "  %.2f M cells/s (goal >= 1; zlib alone %.2f M cells/s); %.3f s CPU, %.1f cores busy,"
      " %.3f s CPU on the saving thread; zlib alone %.3f s CPU\n"
      "grid save,    1 thread: %.3f s CPU vs zlib deflate, 1 thread: %.3f s CPU = %.2fx\n"
      "first save, %2d threads: %.3f s wall, %.2f M cells/s\n"
      "(earlier runs' figure, wall on %d threads over zlib's 1-thread CPU: %.2fx)\n"
      "page faults of a save: %.0f on 1 thread, %.0f on %d threads\n",
      static_cast<double>(s.Body.size()) / 1e6, static_cast<double>(fileMany.size()) / 1e6,
      static_cast<double>(s.Raw.size()) / 1e6, many.size(), threads, wall, threads, blocksWall, wall / blocksWall,
      cells / wall / 1e6, cells / blocksWall / 1e6, Median(manyCpu), Median(manyCpu) / wall, Median(manyOwn),
      Median(blocksCpu), single, zlib, single / zlib, threads, first, cells / first / 1e6, threads, wall / zlib,
      Median(oneFaults), Median(manyFaults), threads);
  std::printf("saves on %d threads, in turn:", threads);
  for (size_t i = 0; i < many.size(); ++i) std::printf(" %.3f s (%.0f page faults)", many[i], manyFaults[i]);
  std::printf("\n");
}
BENCHMARK(BM_ParallelSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// The compressed file's zlib stream: after the image's length, before the
// trailer.
struct TPacked {
  const uint8_t* Stream = nullptr;
  size_t Count = 0;
  size_t Plain = 0;  // the image's length
};
TPacked PackedOf(const uint8_t* File, size_t Size) {
  TPacked p;
  int32_t plain = 0;
  if (Size < 4 + 6 + 7) return p;
  std::memcpy(&plain, File, 4);
  if (plain <= 0) return p;
  return TPacked{File + 4, Size - 4 - 7, static_cast<size_t>(plain)};
}

// A cold first open: in a fresh process of this program, the file read
// into memory first, outside the time; then either the grid opens it or
// zlib inflates its body raw and sums it.
// The child prints its wall and CPU seconds. Answers false, with nothing
// printed, when the open failed.
bool ColdOpenChild(const char* Path, const std::string& Side) {
  QFile f(QString::fromLocal8Bit(Path));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t size = static_cast<size_t>(bytes.size());
  bool ok = false;
  double wall = 0, cpu = 0;
  if (Side == "grid") {
    TMemoryStream file;
    file.WriteBuffer(data, static_cast<int64_t>(size));
    file.SetPosition(0);
    TKelGrid target;
    const auto t0 = Clock::now();
    const double c0 = ProcessCpu();
    target.LoadFromStream(&file);
    cpu = ProcessCpu() - c0;
    wall = Wall(t0, Clock::now());
    ok = target.GetRows() == 100000;
  } else {
    const TPacked packed = PackedOf(data, size);
    if (packed.Stream == nullptr) return false;
    std::vector<uint8_t> window;
    const auto t0 = Clock::now();
    const double c0 = ProcessCpu();
    ok = bench::RawInflateAndSum(packed.Stream, packed.Count, packed.Plain, window);
    cpu = ProcessCpu() - c0;
    wall = Wall(t0, Clock::now());
  }
  if (ok) std::printf("%.6f %.6f\n", wall, cpu);
  return ok;
}

// Runs one cold open in a fresh process; false when it failed.
bool ColdOpen(const QString& Path, const char* Side, double& Wall, double& Cpu) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {"--cold-open", Path, QString::fromLatin1(Side)});
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return false;
  const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
  bool a = false, b = false;
  if (figures.size() == 2) {
    Wall = figures[0].toDouble(&a);
    Cpu = figures[1].toDouble(&b);
  }
  return a && b;
}

void BM_StreamedOpen(benchmark::State& state) {
  TSheet& s = Sheet();
  TMemoryStream file;
  s.Grid.SaveToStream(&file, true, true);
  const TPacked packed = PackedOf(file.Memory(), static_cast<size_t>(file.GetSize()));
  if (packed.Plain != s.Body.size()) {
    state.SkipWithError("the file holds no compressed image of the sheet");
    return;
  }
  const int threads = gridstream::LoadThreads();
  // An open takes a fifth of a second, so one of each is at the mercy of the
  // machine: each iteration opens on helper threads, opens on the reading
  // thread alone and has zlib inflate the body raw and sum it, in turn; each
  // is timed in wall time and in CPU time, and the medians are compared.
  // These opens find memory the ones before gave back; the cold first opens
  // below find none.
  std::vector<double> open, openCpu, openOwn, one, peer, peerCpu;
  std::vector<uint8_t> window;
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
    // The same open with every part of it on the reading thread.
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
    const auto t1 = Clock::now();
    const double c1 = ThreadCpu();
    if (!bench::RawInflateAndSum(packed.Stream, packed.Count, packed.Plain, window))
      state.SkipWithError("zlib could not inflate the body, or its sum differs");
    peerCpu.push_back(ThreadCpu() - c1);
    peer.push_back(Wall(t1, Clock::now()));
  }
  const double wall = Median(open), single = Median(one), zlibWall = Median(peer), zlibCpu = Median(peerCpu);

  // Cold first opens, the two sides in turn, each in a process of its own.
  std::vector<double> coldGrid, coldGridCpu, coldZlib, coldZlibCpu;
  QTemporaryDir dir;
  const QString path = dir.path() + "/sheet.kgrd";
  {
    QFile out(path);
    if (!dir.isValid() || !out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(file.Memory()), file.GetSize()) != file.GetSize())
      state.SkipWithError("the file for the cold opens could not be written");
  }
  for (int round = 0; round < 3 && dir.isValid(); ++round) {
    double w = 0, c = 0;
    if (!ColdOpen(path, "grid", w, c)) {
      state.SkipWithError("a cold open failed");
      break;
    }
    coldGrid.push_back(w);
    coldGridCpu.push_back(c);
    if (!ColdOpen(path, "zlib", w, c)) {
      state.SkipWithError("a cold inflate failed");
      break;
    }
    coldZlib.push_back(w);
    coldZlibCpu.push_back(c);
  }
  const double coldWall = Median(coldGrid), coldPeer = Median(coldZlib);

  // The reading and inflating threads; helpers that make the sheet's
  // memory ready come on top.
  state.counters["threads"] = threads;
  state.counters["zlib_raw_inflate_sum_wall_s"] = zlibWall;
  state.counters["zlib_raw_inflate_sum_cpu_s"] = zlibCpu;
  state.counters["grid_open_wall_s"] = wall;
  state.counters["open_vs_inflate"] = wall / zlibWall;  // goal: at most 1.3
  state.counters["grid_open_1t_cpu_s"] = single;
  state.counters["open_1t_vs_inflate"] = single / zlibCpu;
  state.counters["grid_open_cpu_s"] = Median(openCpu);
  // The reading thread's own share: below the inflate, the open waits on
  // the inflating thread alone.
  state.counters["grid_open_reading_thread_cpu_s"] = Median(openOwn);
  state.counters["cold_grid_open_wall_s"] = coldWall;
  state.counters["cold_zlib_wall_s"] = coldPeer;
  state.counters["cold_open_vs_inflate"] = coldPeer > 0 ? coldWall / coldPeer : 0;
  std::printf(
      "\nthe peer: zlib inflating the body raw a window at a time and summing it with the grid's Adler-32, as the"
      " open does\n"
      "medians of %zu opens each:\n"
      "grid open,  %2d threads: %.3f s wall vs the peer %.3f s wall = %.2fx (goal <= 1.3);"
      " %.3f s CPU, %.3f s CPU on the reading thread\n"
      "grid open,    1 thread: %.3f s CPU vs the peer %.3f s CPU = %.2fx\n"
      "cold first open, each in a fresh process (medians of %zu): grid %.3f s wall (%.3f s CPU)"
      " vs the peer %.3f s wall (%.3f s CPU) = %.2fx\n",
      open.size(), threads, wall, zlibWall, wall / zlibWall, Median(openCpu), Median(openOwn), single, zlibCpu,
      single / zlibCpu, coldGrid.size(), coldWall, Median(coldGridCpu), coldPeer, Median(coldZlibCpu),
      coldPeer > 0 ? coldWall / coldPeer : 0.0);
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
  // A cold first open's side, run in a fresh process by BM_StreamedOpen.
  if (argc == 4 && std::string(argv[1]) == "--cold-open") return ColdOpenChild(argv[2], argv[3]) ? 0 : 1;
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
