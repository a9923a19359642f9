// Rich cells against plain cells: 1,000 cells (100 rows x 10 columns of
// 120 x 40 pixels), each rich one holding ten formatted runs (bold,
// italic, underline, colours, sizes, a second font) and a text of its own,
// the plain ones the same words in the cell's font. Measured: drawing every
// cell once (a screen of cells painted cell by cell on a bitmap canvas, as
// the paint loop does) as a repaint and as the first paint, and measuring
// each rich cell's automatic height. The goal is that a repaint of rich
// cells takes within twice the time of plain ones; the counter
// rich_over_plain gives the ratio. Times are CPU time of the process.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "content/rtf/RtfDocumentCache.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;

namespace {

constexpr Integer kRows = 100, kCols = 10;

std::string TenRuns(Integer Seed) {
  std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}{\\f1 DejaVu Serif;}}"
      "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green100\\blue0;\\red0\\green0\\blue200;}";
  static const char* const kAttrs[] = {"\\b",  "\\i",    "\\ul",     "\\cf1",    "\\cf2\\b",
                                       "\\f1", "\\fs24", "\\cf3\\i", "\\strike", "\\super"};
  for (int i = 0; i < 10; ++i) {
    rtf += "{";
    rtf += kAttrs[(i + Seed) % 10];
    rtf += " w" + std::to_string(i) + (i == 0 ? "." + std::to_string(Seed) : std::string()) + " }";
  }
  return rtf + "\\par}";
}

struct TSheet {
  TKelGrid Grid;
  TBitmap Bmp;
  explicit TSheet(bool Rich) {
    Grid.SetRows(kRows);
    Grid.SetCols(kCols);
    for (Integer c = 0; c < kCols; ++c) Grid.SetColWidth(c, 120);
    for (Integer r = 0; r < kRows; ++r) Grid.SetRowHeight(r, 40);
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) {
        const Integer index = r * kCols + c;
        auto* cell = new TCellInfo(&Grid, r, c);
        Grid.GetCellList()->Put(index, cell);
        if (Rich) {
          cell->SetCellType(ctRichEdit);
          const std::string rtf = TenRuns(index);
          TMemoryStream m;
          m.WriteBuffer(rtf.data(), static_cast<int64_t>(rtf.size()));
          cell->LoadRichTextFromStream(&m);
        } else {
          cell->SetText(u"w0." + IntToStr(index) + u" w1 w2 w3 w4 w5 w6 w7 w8 w9");
        }
      }
    Bmp.SetSize(kCols * 120 + 40, 440);
  }
  // One screen's worth of drawing: every cell once.
  void DrawAll() {
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c)
        Grid.DrawCell(Bmp.GetCanvas(), Grid.GetCellList()->Get(r * kCols + c), 0, -((r / 10) * 400), false, false);
  }
};

TSheet& Rich() {
  static TSheet s(true);
  return s;
}
TSheet& Plain() {
  static TSheet s(false);
  return s;
}

// CPU time of the process: the machine may be shared.
double Cpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

double Seconds(TSheet& S) {
  const double t0 = Cpu();
  S.DrawAll();
  return Cpu() - t0;
}

void BM_DrawRichAgainstPlain(benchmark::State& state) {
  double rich = 0, plain = 0;
  Seconds(Rich());  // warm the caches of both
  Seconds(Plain());
  for (auto _ : state) {
    rich += Seconds(Rich());
    plain += Seconds(Plain());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rich_ms"] = rich / n * 1000;
  state.counters["plain_ms"] = plain / n * 1000;
  state.counters["rich_over_plain"] = rich / plain;
  state.counters["rich_us_per_cell"] = rich / n / (kRows * kCols) * 1e6;
}
BENCHMARK(BM_DrawRichAgainstPlain)->Unit(benchmark::kMillisecond);

// The first paint of contents never drawn before: every document read from
// its RTF and laid out.
void BM_DrawRichCold(benchmark::State& state) {
  double rich = 0;
  for (auto _ : state) {
    ClearRtfDocumentCache();
    rich += Seconds(Rich());
  }
  state.counters["rich_ms"] = rich / static_cast<double>(state.iterations()) * 1000;
}
BENCHMARK(BM_DrawRichCold)->Unit(benchmark::kMillisecond);

void BM_MeasureRich(benchmark::State& state) {
  TSheet& s = Rich();
  for (auto _ : state) {
    Integer sum = 0;
    for (Integer r = 0; r < kRows; ++r)
      for (Integer c = 0; c < kCols; ++c) sum += s.Grid.GetRowAutoHeight(r, c, u"");
    benchmark::DoNotOptimize(sum);
  }
  state.counters["us_per_cell"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * kCols,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeasureRich)->Unit(benchmark::kMillisecond);

}  // namespace
