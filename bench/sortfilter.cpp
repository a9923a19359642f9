// Sorting 100,000 rows x 10 columns by a numeric and by a text column,
// each beside std::stable_sort of the same keys alone in the same run (the
// goal: at most twice that); grouping the same sheet; filtering 1,000,000 rows by a text value, the
// row totals included (goal: under 0.1 s); copying a 100,000 x 10 block to
// the clipboard (goal: under 0.5 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QCollator>
#include <QLocale>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/KelGridTestAccess.h"

namespace {

using namespace kelbox;

constexpr int kRows = 100000;
constexpr int kCols = 10;

std::vector<String> NumberKeys() {
  std::mt19937 rng(7);
  std::vector<String> keys(kRows);
  for (auto& k : keys) k = IntToStr(static_cast<int64_t>(rng() % 1000000)) + u"." + IntToStr(rng() % 100);
  return keys;
}

std::vector<String> TextKeys() {
  std::mt19937 rng(11);
  std::vector<String> keys(kRows);
  for (auto& k : keys) {
    k.clear();
    for (int i = 0; i < 8; ++i) k += static_cast<char16_t>(u'a' + rng() % 26);
  }
  return keys;
}

std::unique_ptr<TKelGrid> MakeGrid(const std::vector<String>& Keys) {
  auto g = std::make_unique<TKelGrid>();
  g->SetCols(kCols);
  g->SetRows(kRows);
  for (int r = 0; r < kRows; ++r) {
    GridAccess::SetStoredText(g->Cells(r, 0), Keys[static_cast<size_t>(r)]);
    for (int c = 1; c < kCols; ++c) GridAccess::SetStoredText(g->Cells(r, c), u"cell");
  }
  return g;
}

std::vector<double> NumberValues(const std::vector<String>& Texts) {
  std::vector<double> keys(Texts.size());
  for (size_t i = 0; i < Texts.size(); ++i) keys[i] = StrToFloatDef(Texts[i], 0);
  return keys;
}

// Milliseconds std::stable_sort takes over a copy of Keys, the copy
// included, as the benchmarks of the keys alone time it; the mean of a few
// runs after one that warms the memory up, as theirs is.
template <class T>
double StableSortMs(const std::vector<T>& Keys) {
  constexpr int runs = 5;
  double total = 0;
  for (int i = -1; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<T> v = Keys;
    std::stable_sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
    if (i >= 0) total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  return total / runs;
}

// Sorts the grid by its first column and, in the same run, the keys alone
// with std::stable_sort; prints both and their ratio (goal: at most 2).
void SortGrid(benchmark::State& state, const std::vector<String>& Keys, const char* What, double PeerMs) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = MakeGrid(Keys);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(g->Sort(0, true));
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  const double grid = total / static_cast<double>(state.iterations());
  state.counters["stable_sort_ms"] = PeerMs;
  state.counters["grid_over_stable_sort"] = grid / PeerMs;
  std::printf("sort by %s: grid %.1f ms vs std::stable_sort of the keys %.1f ms: %.2fx (goal <= 2)\n", What, grid,
              PeerMs, grid / PeerMs);
}

void BM_SortGridByNumber(benchmark::State& state) {
  const std::vector<String> keys = NumberKeys();
  SortGrid(state, keys, "number", StableSortMs(NumberValues(keys)));
}

void BM_SortGridByText(benchmark::State& state) {
  const std::vector<String> keys = TextKeys();
  SortGrid(state, keys, "text", StableSortMs(keys));
}

// The same texts in the Chinese collation, which needs prepared keys.
void BM_SortGridByTextChinese(benchmark::State& state) {
  const QLocale old;
  const QLocale zh(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(zh);
  // Without the Chinese collation data, 李 (li) would not come before 张 (zhang).
  if (QCollator(zh).compare(QStringLiteral("\u674E"), QStringLiteral("\u5F20")) >= 0) {
    state.SkipWithError("the Chinese collation is not available");
  } else {
    const std::vector<String> keys = TextKeys();
    SortGrid(state, keys, "text in the Chinese collation", StableSortMs(keys));
  }
  QLocale::setDefault(old);
}

// Grouping the same sheet by a column of 100 regions, with a sum footer
// per group: the outline, the new rows and the footer formulas.
void BM_GroupGridByRegion(benchmark::State& state) {
  std::vector<String> regions(kRows);
  std::mt19937 rng(5);
  for (auto& r : regions) r = u"region " + IntToStr(static_cast<int64_t>(rng() % 100));
  for (auto _ : state) {
    state.PauseTiming();
    auto g = MakeGrid(NumberKeys());
    for (int r = 0; r < kRows; ++r) GridAccess::SetStoredText(g->Cells(r, 1), regions[static_cast<size_t>(r)]);
    g->Columns(0)->SetFormulaType(ftSum);
    state.ResumeTiming();
    benchmark::DoNotOptimize(g->Group(u"1", -1, true));
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
}

void BM_StableSortNumberKeysAlone(benchmark::State& state) {
  const std::vector<double> keys = NumberValues(NumberKeys());
  for (auto _ : state) {
    std::vector<double> v = keys;
    std::stable_sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_StableSortTextKeysAlone(benchmark::State& state) {
  const std::vector<String> keys = TextKeys();
  for (auto _ : state) {
    std::vector<String> v = keys;
    std::stable_sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
}

void BM_FilterMillionRowsByText(benchmark::State& state) {
  constexpr int rows = 1000000;
  auto g = std::make_unique<TKelGrid>();
  g->SetCols(1);
  g->SetRows(rows);
  const String values[] = {u"北京", u"上海", u"广州", u"深圳", u"杭州"};
  for (int r = 0; r < rows; ++r) GridAccess::SetStoredText(g->Cells(r, 0), values[r % 5]);
  TKelColumn* c = g->Columns(0);
  c->SetFilterType(ftByText);
  TStrings* l = c->GetCustomFilterTextList();
  l->AddObject(u"(all)", nullptr);
  for (const String& v : values) l->AddObject(v, nullptr);
  l->AddObject(u"(blanks)", nullptr);
  int which = 0;
  for (auto _ : state) {
    // A different value each time, so that rows change state every pass.
    for (int i = 1; i <= 5; ++i)
      l->PutObject(i, reinterpret_cast<TObject*>(static_cast<intptr_t>(i == 1 + which % 5 ? 2 : 0)));
    ++which;
    g->DoFilter();
    benchmark::DoNotOptimize(g->GetRowVisible(0));
  }
}

// The first copy is reported apart: it finds the clipboard empty and the
// process's memory not yet grown to the size of a block.
void BM_CopyBlockToClipboard(benchmark::State& state) {
  auto g = MakeGrid(NumberKeys());
  GridAccess::MultiSelBegin(*g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(*g) = TRowCol{kRows - 1, kCols - 1};
  double first = -1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g->CopyToClipBoard();
    if (first < 0) first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["first_copy_ms"] = first;
}

}  // namespace

BENCHMARK(BM_SortGridByNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortNumberKeysAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGridByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortTextKeysAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGridByTextChinese)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupGridByRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterMillionRowsByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlockToClipboard)->Unit(benchmark::kMillisecond)->Iterations(3);
