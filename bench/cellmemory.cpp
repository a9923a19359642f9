// Memory per cell of a 1,000 x 100 sheet: plain text cells (a text and no
// format record) and formatted cells (a format record made from the column
// defaults plus a few attributes). A counting allocator replaces the global
// operator new/delete of this program, so the figures are the bytes the cell
// model asks for; "usable" adds the allocator's rounding. The cell list slot
// (one pointer per position) is counted; the texts' own bytes are reported
// apart.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/KelGridTestAccess.h"

namespace {
std::atomic<long long> gRequested{0};
std::atomic<long long> gUsable{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  gRequested += static_cast<long long>(size);
  gUsable += static_cast<long long>(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  gUsable -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t size) noexcept {
  if (p == nullptr) return;
  gRequested -= static_cast<long long>(size);
  gUsable -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

namespace {
using namespace kelbox;

constexpr Integer kRows = 1000;
constexpr Integer kCols = 100;
constexpr long long kCells = static_cast<long long>(kRows) * kCols;

// Gives a fresh grid the sheet's size; the cell list then has a slot for
// every position, all empty.
void SizeSheet(TKelGrid& g) {
  g.SetCols(kCols);
  g.SetRows(kRows);
}

String TextOf(Integer r, Integer c) { return u"R" + IntToStr(r) + u"C" + IntToStr(c); }

// Bytes of the text blocks themselves: a 32-bit length and the code units.
long long TextBytes() {
  long long total = 0;
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) total += 4 + 2 * static_cast<long long>(TextOf(r, c).size());
  return total;
}

void Fill(TKelGrid& g, bool formatted) {
  for (Integer r = 0; r < kRows; ++r) {
    for (Integer c = 0; c < kCols; ++c) {
      // The stored text alone: the text setter would also make a format
      // record, and a plain text cell has none.
      TCellInfo* cell = g.Cells(r, c);
      GridAccess::SetStoredText(cell, TextOf(r, c));
      if (formatted) {
        cell->SetBackColor(clYellow);
        cell->SetAlignment(taRightJustify);
        cell->SetWordWrap(true);
      }
    }
  }
}

void Measure(benchmark::State& state, bool formatted) {
  const long long textBytes = TextBytes();
  long long requested = 0;
  long long usable = 0;
  for (auto _ : state) {
    auto* g = new TKelGrid;
    SizeSheet(*g);
    const long long r0 = gRequested;
    const long long u0 = gUsable;
    const long long b0 = static_cast<long long>(SmallBlockUsage().BlockBytes);
    Fill(*g, formatted);
    // The cell list keeps its slots in a block of its own (not through
    // operator new); count them here. Cells, records and texts come from
    // the small-block pools, whose blocks carry no header: their size
    // class is both what is asked for and what is used.
    const long long blocks = static_cast<long long>(SmallBlockUsage().BlockBytes) - b0;
    requested = gRequested - r0 + blocks + static_cast<long long>(g->GetCellList()->GetCapacity()) * sizeof(void*);
    usable = gUsable - u0 + blocks + static_cast<long long>(malloc_usable_size(g->GetCellList()->GetList()));
    delete g;
  }
  state.counters["bytes_per_cell"] = static_cast<double>(requested - textBytes) / kCells;
  state.counters["usable_bytes_per_cell"] = static_cast<double>(usable - textBytes) / kCells;
  state.counters["text_bytes_per_cell"] = static_cast<double>(textBytes) / kCells;
}

void BM_PlainTextCells(benchmark::State& state) { Measure(state, false); }
void BM_FormattedCells(benchmark::State& state) { Measure(state, true); }

BENCHMARK(BM_PlainTextCells)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormattedCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
