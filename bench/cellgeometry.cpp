// Cell geometry on a 1,000,000-row sheet: the cell under a point (binary
// search over the running row totals) and the rectangle of a cell near the
// end of the sheet, beside a linear scan over the rows for the same point
// in the same run.
#include <benchmark/benchmark.h>

#include <memory>

#include "grid/core/KelGrid.h"
#include "tests/common/KelGridTestAccess.h"

namespace {

using namespace kelbox;

constexpr Integer kRows = 1000000;

// One sheet for every benchmark: 1,000,000 rows x 4 columns, every 7th row
// hidden by a zero height so the search meets hidden rows too.
TKelGrid& Sheet() {
  static std::unique_ptr<TKelGrid> grid = [] {
    auto g = std::make_unique<TKelGrid>();
    g->SetRows(kRows);
    g->BeginUpdate();
    for (Integer r = 0; r < kRows; r += 7) g->SetRowHeight(r, 0);
    g->EndUpdate();
    return g;
  }();
  return *grid;
}

// Client y of the middle of row Row.
Integer YOfRow(const TKelGrid& g, Integer Row) {
  const TRect r = g.GetCellRect(Row, 0);
  return (r.Top + r.Bottom) / 2;
}

// Rows probed: spread over the sheet, ending near its end.
Integer ProbeRow(int64_t i) { return static_cast<Integer>((i * 7919 + kRows - 11) % kRows) | 1; }

void BM_CellFromPoint_BinarySearch(benchmark::State& state) {
  TKelGrid& g = Sheet();
  int64_t i = 0;
  for (auto _ : state) {
    Integer row, col;
    g.RealCellFromPoint(Point(150, YOfRow(g, ProbeRow(i++))), row, col);
    benchmark::DoNotOptimize(row);
    benchmark::DoNotOptimize(col);
  }
}
BENCHMARK(BM_CellFromPoint_BinarySearch);

// The same question answered by walking the rows from the top until one
// contains the point: what the search replaces.
void BM_CellFromPoint_LinearScan(benchmark::State& state) {
  TKelGrid& g = Sheet();
  int64_t i = 0;
  for (auto _ : state) {
    const Integer y = YOfRow(g, ProbeRow(i++));
    Integer found = -1;
    for (Integer r = 0; r < g.GetRows(); ++r) {
      const TRect rect = g.GetCellRect(r, 0);
      if (rect.Top <= y && y < rect.Bottom) {
        found = r;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_CellFromPoint_LinearScan);

void BM_CellRectNearEnd(benchmark::State& state) {
  TKelGrid& g = Sheet();
  Integer row = kRows - 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.GetCellRect(row, 3));
    row = row == kRows - 1 ? kRows - 10 : row + 1;
  }
}
BENCHMARK(BM_CellRectNearEnd);

// A merged cell object near the end answers its rectangle with its span.
void BM_MergedCellGetRectNearEnd(benchmark::State& state) {
  TKelGrid& g = Sheet();
  static TCellInfo* cell = [&g] {
    TCellInfo* c = g.Cells(kRows - 5, 1);
    c->CheckNil();
    c->SetRows(3);
    c->SetCols(2);
    return c;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(cell->GetRect());
}
BENCHMARK(BM_MergedCellGetRectNearEnd);

void BM_ViewRegionScrolledToEnd(benchmark::State& state) {
  TKelGrid& g = Sheet();
  g.SetClientWidth(800);
  g.SetClientHeight(600);
  GridAccess::TopOff(g) = -(g.GetRowsH(kRows - 1) - 500);
  for (auto _ : state) {
    g.CalViewRegion();
    benchmark::DoNotOptimize(GridAccess::RightBottom(g));
  }
}
BENCHMARK(BM_ViewRegionScrolledToEnd);

}  // namespace
