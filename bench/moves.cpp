// Moving a column and a row on a large sheet, beside the same permutation
// done on a plain array of pointers in the same run.
//
// The sheet: 100,000 rows x 10 columns with a cell object in every slot
// (text "r,c"), not shown. The cases:
//   - MoveCol: column 0 to column 9 (and back, so every iteration starts
//     from the same layout);
//   - MoveRow: row 0 to row 99,999 (and back);
//   - PlainCol, PlainRow: the same rotations on a std::vector<void*> of
//     1,000,000 entries laid out as the grid's cell list, setting an int
//     per moved entry as the grid sets the cell's column or row.
// ms_per_move is the CPU time of one move (half an iteration).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"

namespace {

using namespace kelbox;

constexpr Integer kRows = 100000;
constexpr Integer kCols = 10;

std::unique_ptr<TKelGrid> Sheet() {
  auto g = std::make_unique<TKelGrid>(nullptr);
  g->SetGridType(gtExcel);
  g->BeginUpdate();
  g->SetRows(kRows);
  g->SetCols(kCols);
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) g->Cells(r, c)->SetText(u"x");
  g->EndUpdate();
  return g;
}

void MoveCol(benchmark::State& State) {
  auto g = Sheet();
  for (auto _ : State) {
    g->MoveCol(0, 1, kCols - 1);
    g->MoveCol(kCols - 1, 1, 0);
  }
  State.counters["ms_per_move"] =
      benchmark::Counter(State.iterations() * 2.0 / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MoveRow(benchmark::State& State) {
  auto g = Sheet();
  for (auto _ : State) {
    g->MoveRow(0, 1, kRows - 1);
    g->MoveRow(kRows - 1, 1, 0);
  }
  State.counters["ms_per_move"] =
      benchmark::Counter(State.iterations() * 2.0 / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Plain {
  std::vector<void*> Slots;
  std::vector<int> Index;
  Plain() : Slots(static_cast<size_t>(kRows) * kCols), Index(Slots.size()) {
    for (size_t i = 0; i < Slots.size(); ++i) Slots[i] = &Index[i];
  }
};

void PlainCol(benchmark::State& State) {
  Plain p;
  for (auto _ : State) {
    for (int dir = 0; dir < 2; ++dir)
      for (Integer r = 0; r < kRows; ++r) {
        void** row = p.Slots.data() + static_cast<size_t>(r) * kCols;
        if (dir == 0) std::rotate(row, row + 1, row + kCols);
        else std::rotate(row, row + kCols - 1, row + kCols);
        for (Integer c = 0; c < kCols; ++c) *static_cast<int*>(row[c]) = c;
      }
    benchmark::DoNotOptimize(p.Slots.data());
  }
  State.counters["ms_per_move"] =
      benchmark::Counter(State.iterations() * 2.0 / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PlainRow(benchmark::State& State) {
  Plain p;
  for (auto _ : State) {
    auto* b = p.Slots.data();
    auto* e = b + p.Slots.size();
    std::rotate(b, b + kCols, e);
    for (size_t i = 0; i < p.Slots.size(); ++i) *static_cast<int*>(b[i]) = static_cast<int>(i / kCols);
    std::rotate(b, e - kCols, e);
    for (size_t i = 0; i < p.Slots.size(); ++i) *static_cast<int*>(b[i]) = static_cast<int>(i / kCols);
    benchmark::DoNotOptimize(b);
  }
  State.counters["ms_per_move"] =
      benchmark::Counter(State.iterations() * 2.0 / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(MoveCol)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveRow)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCol)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainRow)->Unit(benchmark::kMillisecond);
