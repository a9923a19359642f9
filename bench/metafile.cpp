// One screen of a formatted grid (1920 x 1080, 10 columns x 45 rows of
// numbers with thousands separators, every fifth row bold, about one cell
// in seven coloured, frames round every cell and dashed ones round some)
// painted three ways in one run: directly onto a bitmap, recorded through a
// metafile canvas, and the recording played onto a bitmap. The counters
// give each in milliseconds and play_over_direct, whose goal is 1.5 or less.
// Times are CPU time of the process, as the machine may be shared.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "content/metafile/MetafileEn.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

namespace {

using namespace kelbox;

constexpr int kWinW = 1920, kWinH = 1080;
constexpr Integer kRows = 45, kCols = 10;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<TKelGrid> Sheet() {
  auto g = std::make_unique<TKelGrid>();
  g->SetRows(kRows + 1);
  g->SetCols(kCols + 1);
  g->BeginUpdate();
  for (Integer c = 1; c <= kCols; ++c) g->SetColWidth(c, 184);
  for (Integer r = 1; r <= kRows; ++r)
    for (Integer c = 1; c <= kCols; ++c) {
      TCellInfo* cell = g->Cells(r, c);
      cell->SetText(FormatFloat(u"#,##0.00", (r * 7919 + c * 104729) % 1000000 / 100.0));
      cell->SetAlignment(taRightJustify);
      if (r % 5 == 0) {
        TFont bold;
        TFontStyles s;
        s.Include(fsBold);
        bold.SetStyle(s);
        cell->SetFont(bold);
      }
      if ((r * kCols + c) % 7 == 0) cell->SetBackColor(RGB(255, 242, 204));
      cell->SetLeftFrame(true);
      cell->SetTopFrame(true);
      cell->SetRightFrame(true);
      cell->SetBottomFrame(true);
      if ((r + c) % 11 == 0) cell->SetBottomFrameStyle(psDash);
    }
  g->EndUpdate();
  g->SetBounds(0, 0, kWinW, kWinH);
  g->CalViewRegion();
  return g;
}

void BM_OneScreenDirectRecordPlay(benchmark::State& state) {
  auto g = Sheet();
  TBitmap target;
  target.SetSize(kWinW, kWinH);
  double direct = 0, record = 0, play = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    double t0 = CpuSeconds();
    g->DrawTo(target.GetCanvas(), 0, 0, false);
    GetDCImage(target.GetCanvas()->GetHandle());  // the pixels are in the image
    double t1 = CpuSeconds();
    TMetafileEn mf;
    mf.SetSize(kWinW, kWinH);
    {
      TMetafileCanvasEn rec(&mf, nullptr);
      g->DrawTo(&rec, 0, 0, false);
    }
    double t2 = CpuSeconds();
    target.GetCanvas()->StretchDraw(TRect{0, 0, kWinW, kWinH}, &mf);
    GetDCImage(target.GetCanvas()->GetHandle());
    double t3 = CpuSeconds();
    direct += t1 - t0;
    record += t2 - t1;
    play += t3 - t2;
    bytes = GetEnhMetaFileBits(mf.GetHandle(), 0, nullptr);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["direct_ms"] = direct / n * 1e3;
  state.counters["record_ms"] = record / n * 1e3;
  state.counters["play_ms"] = play / n * 1e3;
  state.counters["play_over_direct"] = direct > 0 ? play / direct : 0;
  state.counters["emf_KB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_OneScreenDirectRecordPlay)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Windows-metafile bits of 34 bytes whose window claims 12,841 x 15,276
// units: converting them records a picture of the image ceiling's size
// with nothing in it. The goal is well under a millisecond: the recording
// makes no pixels that nothing reads.
void BM_HugeWindowWindowsMetafile(benchmark::State& state) {
  static const BYTE bits[] = {0x02, 0x00, 0x09, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0x54,
                              0xc4, 0xba, 0x59, 0x1c, 0xa0, 0x04, 0x08, 0x00, 0x00, 0x00, 0x0c, 0x02,
                              0x54, 0xc4, 0xd7, 0xcd, 0xc6, 0x9a, 0x1c, 0xa0, 0x9f, 0x9f};
  for (auto _ : state) {
    HENHMETAFILE emf = SetWinMetaFileBits(sizeof(bits), bits, nullptr, nullptr);
    benchmark::DoNotOptimize(emf);
    DeleteEnhMetaFile(emf);
  }
}
BENCHMARK(BM_HugeWindowWindowsMetafile)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
