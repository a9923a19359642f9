// Inserting 1,000 rows one at a time into the middle of a 100,000 x 20 grid
// (a text cell in the first column of every row, a merged block every 1,000
// rows), beside the floor under it: the same number of block moves of a cell
// list of that size, done with a plain vector in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "grid/core/KelGrid.h"
#include "tests/common/KelGridTestAccess.h"

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 20;
constexpr int kInserts = 1000;

std::unique_ptr<kelbox::TKelGrid> MakeGrid() {
  auto g = std::make_unique<kelbox::TKelGrid>();
  g->SetCols(kCols);
  g->SetRows(kRows);
  for (int r = 0; r < kRows; ++r) {
    kelbox::GridAccess::SetStoredText(g->Cells(r, 0), u"row");
  }
  for (int r = 500; r + 2 < kRows; r += 1000) g->MergeCells(r, 2, r + 2, 4);
  return g;
}

void BM_InsertRowOneAtATime(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto g = MakeGrid();
    state.ResumeTiming();
    for (int i = 0; i < kInserts; ++i) g->InsertRow(kRows / 2, 1, false);
    benchmark::DoNotOptimize(g->GetRows());
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_InsertRowOneAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);

// The block moves alone: make room for one row in the middle, 1,000 times.
void BM_MemmoveCellList(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<void*> list(static_cast<size_t>(kRows) * kCols, nullptr);
    list.reserve(static_cast<size_t>(kRows + kInserts) * kCols);
    state.ResumeTiming();
    for (int i = 0; i < kInserts; ++i) {
      const size_t at = static_cast<size_t>(kRows / 2) * kCols;
      const size_t tail = list.size() - at;
      list.resize(list.size() + kCols);
      std::memmove(list.data() + at + kCols, list.data() + at, tail * sizeof(void*));
      std::memset(list.data() + at, 0, kCols * sizeof(void*));
    }
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * kInserts);
}
BENCHMARK(BM_MemmoveCellList)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
