// Moving a column and a row on a large sheet, beside the same permutation
// done on a plain array of pointers in the same run.
//
// The sheet: 100,000 rows x 10 columns with a cell object in every slot
// (text "r,c"), not shown. The cases:
//   - MoveCol: column 0 to column 9 (and back, so every iteration starts
//     from the same layout);
//   - MoveRow: row 0 to row 99,999 (and back);
//   - beside each, the same rotation on a std::vector<void*> of 1,000,000
//     entries laid out as the grid's cell list, setting an int per moved
//     entry as the grid sets the cell's column or row.
// ms_per_move and plain_ms_per_move are milliseconds of the calling
// thread's CPU time per move (the work is single-threaded); ratio is the
// grid's time over the plain rotation's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/Memory.h"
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

// CPU time of the calling thread, in milliseconds.
double ThreadMs() { return bench::ThreadCpuSeconds() * 1e3; }

struct Plain {
  std::vector<void*> Slots;
  std::vector<int> Index;
  Plain() : Slots(static_cast<size_t>(kRows) * kCols), Index(Slots.size()) {
    for (size_t i = 0; i < Slots.size(); ++i) Slots[i] = &Index[i];
  }
  // Column 0 to the last column (Dir 0) or back (Dir 1) in every row.
  void RotateCols(int Dir) {
    for (Integer r = 0; r < kRows; ++r) {
      void** row = Slots.data() + static_cast<size_t>(r) * kCols;
      if (Dir == 0) std::rotate(row, row + 1, row + kCols);
      else std::rotate(row, row + kCols - 1, row + kCols);
      for (Integer c = 0; c < kCols; ++c) *static_cast<int*>(row[c]) = c;
    }
    benchmark::DoNotOptimize(Slots.data());
  }
  // Row 0 to the last row (Dir 0) or back (Dir 1).
  void RotateRows(int Dir) {
    auto* b = Slots.data();
    auto* e = b + Slots.size();
    if (Dir == 0) std::rotate(b, b + kCols, e);
    else std::rotate(b, e - kCols, e);
    for (size_t i = 0; i < Slots.size(); ++i) *static_cast<int*>(b[i]) = static_cast<int>(i / kCols);
    benchmark::DoNotOptimize(b);
  }
};

// Each iteration moves there and back with the grid, then does the same two
// rotations on the plain array; the counters are milliseconds of CPU time
// per move (one way) and the grid's time over the plain array's.
template <class GridMove, class PlainMove>
void Compare(benchmark::State& State, GridMove&& grid, PlainMove&& plain) {
  double gridMs = 0, plainMs = 0;
  for (auto _ : State) {
    double t = ThreadMs();
    grid(0);
    grid(1);
    gridMs += ThreadMs() - t;
    t = ThreadMs();
    plain(0);
    plain(1);
    plainMs += ThreadMs() - t;
  }
  const double moves = static_cast<double>(State.iterations()) * 2.0;
  State.counters["ms_per_move"] = gridMs / moves;
  State.counters["plain_ms_per_move"] = plainMs / moves;
  State.counters["ratio"] = gridMs / plainMs;
  State.counters["threads"] = 1;
}

void MoveCol(benchmark::State& State) {
  auto g = Sheet();
  Plain p;
  Compare(
      State, [&](int Dir) { Dir == 0 ? g->MoveCol(0, 1, kCols - 1) : g->MoveCol(kCols - 1, 1, 0); },
      [&](int Dir) { p.RotateCols(Dir); });
}

void MoveRow(benchmark::State& State) {
  auto g = Sheet();
  Plain p;
  Compare(
      State, [&](int Dir) { Dir == 0 ? g->MoveRow(0, 1, kRows - 1) : g->MoveRow(kRows - 1, 1, 0); },
      [&](int Dir) { p.RotateRows(Dir); });
}

}  // namespace

BENCHMARK(MoveCol)->Unit(benchmark::kMillisecond);
BENCHMARK(MoveRow)->Unit(benchmark::kMillisecond);
