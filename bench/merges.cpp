// Merged blocks at n, 2n and 4n: merging n blocks of 2 x 2 one call at a
// time, loading a sheet that holds them from a stored image, and taking
// them apart again. Doubling the blocks should about double the time (the
// fitted complexity is printed after each run of three).
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"

using namespace kelbox;

namespace {

constexpr int kCols = 8;

// n blocks, four to a band of two rows.
std::unique_ptr<TKelGrid> EmptySheet(int64_t Blocks) {
  auto g = std::make_unique<TKelGrid>();
  g->SetCols(kCols);
  g->SetRows(static_cast<Integer>((Blocks + 3) / 4 * 2));
  return g;
}

void MergeAll(TKelGrid& g, int64_t Blocks) {
  for (int64_t i = 0; i < Blocks; ++i) {
    const auto row = static_cast<Integer>(i / 4 * 2), col = static_cast<Integer>(i % 4 * 2);
    g.MergeCells(row, col, row + 1, col + 1);
  }
}

void BM_MergeBlocks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = EmptySheet(state.range(0));
    state.ResumeTiming();
    MergeAll(*g, state.range(0));
    benchmark::DoNotOptimize(g->GetMergeCells()->GetCount());
    state.PauseTiming();
    if (g->GetMergeCells()->GetCount() != state.range(0)) state.SkipWithError("blocks missing");
    g.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeBlocks)->Arg(16384)->Arg(32768)->Arg(65536)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_LoadMergedSheet(benchmark::State& state) {
  auto source = EmptySheet(state.range(0));
  MergeAll(*source, state.range(0));
  TMemoryStream image;
  source->SaveToStream(&image, false, true);
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<TKelGrid>();
    image.SetPosition(0);
    state.ResumeTiming();
    g->LoadFromStream(&image);
    benchmark::DoNotOptimize(g->GetMergeCells()->GetCount());
    state.PauseTiming();
    if (g->GetMergeCells()->GetCount() != state.range(0)) state.SkipWithError("blocks missing");
    g.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadMergedSheet)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every block back to single cells, the first merged first.
void BM_UnmergeBlocks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = EmptySheet(state.range(0));
    MergeAll(*g, state.range(0));
    state.ResumeTiming();
    for (int64_t i = 0; i < state.range(0); ++i) {
      TCellInfo* origin = g->Cells(static_cast<Integer>(i / 4 * 2), static_cast<Integer>(i % 4 * 2));
      origin->SetRows(1);
      origin->SetCols(1);
    }
    benchmark::DoNotOptimize(g->GetMergeCells()->GetCount());
    state.PauseTiming();
    if (g->GetMergeCells()->GetCount() != 0) state.SkipWithError("blocks left");
    g.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnmergeBlocks)
    ->Arg(16384)
    ->Arg(32768)
    ->Arg(65536)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
