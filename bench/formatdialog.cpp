// Formatting a 1,000 x 100 selection: a bold 12-point font and a frame on
// all four sides, once through the cell-format dialog's apply path (the
// record loaded from a cell, the whole selection written in one update
// batch, every attribute of the dialog compared and written as OK does) and
// once with the grid's own setters for the same attributes inside one batch.
// Each iteration builds two fresh sheets and times one side on each, so a
// changing load on the machine falls on both alike; the counters are the
// milliseconds of each side and their ratio (goal: at most 1.2), of the
// best run of each side and of the means.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "dialogs/CellFormatState.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"

namespace {
using namespace kelbox;

constexpr Integer kRows = 1000;
constexpr Integer kCols = 100;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double Timed(F Work) {
  const double t0 = CpuSeconds();
  Work();
  return CpuSeconds() - t0;
}

std::unique_ptr<TKelGrid> MakeSheet() {
  auto g = std::make_unique<TKelGrid>(nullptr);
  g->SetCols(kCols);
  g->SetRows(kRows);
  g->SelectCells(0, 0, kRows - 1, kCols - 1);
  return g;
}

void ThroughDialog(TKelGrid& G) {
  TCellFormatState s;
  LoadCellFormat(s, G, 0, 0);
  s.FontStyleIndex = 2;
  s.FontSizeText = u"12";
  for (TFormatFrame& f : s.Frames) f = TFormatFrame{true, 1, psSolid, clBlack};
  if (!ApplyCellFormat(s, G, 0, 0, nullptr).empty()) std::abort();
}

void WithSetters(TKelGrid& G) {
  TFont font;
  font.Assign(*G.GetFont());
  font.SetStyle({fsBold});
  font.SetSize(12);
  TUpdateBatch batch(G);
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) {
      TCellInfo* cell = G.Cells(r, c);
      cell->SetFont(font);
      cell->SetLeftFrame(true);
      cell->SetTopFrame(true);
      cell->SetRightFrame(true);
      cell->SetBottomFrame(true);
      cell->SetLeftFrameWidth(1);
      cell->SetRightFrameWidth(1);
      cell->SetTopFrameWidth(1);
      cell->SetBottomFrameWidth(1);
      cell->SetLeftFrameStyle(psSolid);
      cell->SetLeftFrameColor(clBlack);
      cell->SetTopFrameStyle(psSolid);
      cell->SetTopFrameColor(clBlack);
      cell->SetRightFrameStyle(psSolid);
      cell->SetRightFrameColor(clBlack);
      cell->SetBottomFrameStyle(psSolid);
      cell->SetBottomFrameColor(clBlack);
    }
  batch.Close();
}

void BM_FormatSelection(benchmark::State& state) {
  double dialog = 0, setters = 0;
  double bestDialog = 1e9, bestSetters = 1e9;
  int turn = 0;
  {
    // A round untimed, so that neither side pays for the memory the cell
    // pools take from the system the first time.
    auto a = MakeSheet();
    auto b = MakeSheet();
    ThroughDialog(*a);
    WithSetters(*b);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto a = MakeSheet();
    auto b = MakeSheet();
    state.ResumeTiming();
    // Taking turns at going first: the first side of an iteration may pay
    // for memory the allocator has not handed out before.
    const bool dialogFirst = (++turn % 2) == 1;
    double d = 0, w = 0;
    if (!dialogFirst) w = Timed([&] { WithSetters(*b); });
    d = Timed([&] { ThroughDialog(*a); });
    if (dialogFirst) w = Timed([&] { WithSetters(*b); });
    dialog += d;
    setters += w;
    bestDialog = std::min(bestDialog, d);
    bestSetters = std::min(bestSetters, w);
    state.PauseTiming();
    if (!a->Cells(kRows - 1, kCols - 1)->GetFont()->GetStyle().Contains(fsBold)) std::abort();
    a.reset();
    b.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["dialog_ms"] = dialog / n * 1e3;
  state.counters["setters_ms"] = setters / n * 1e3;
  state.counters["dialog_over_setters"] = dialog / setters;
  // The best run of each side is the figure least moved by other work on
  // the machine.
  state.counters["best_dialog_over_setters"] = bestDialog / bestSetters;
  std::printf(
      "format dialog: %.1f ms through the dialog, %.1f ms with the setters (best runs), ratio %.2f (goal <= 1.2); "
      "mean ratio %.2f\n",
      bestDialog * 1e3, bestSetters * 1e3, bestDialog / bestSetters, dialog / setters);
}
BENCHMARK(BM_FormatSelection)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
