// Sorting 100,000 rows x 10 columns by a numeric column beside
// std::stable_sort of the same numbers, and by a text column under a real
// locale (English, United States; Chinese, China) beside sorting the ICU
// collation keys of the same texts, made and sorted on one thread (the
// goal: at most twice that); grouping the same sheet; filtering 1,000,000
// rows by a text value, the row totals included (goal: under 0.1 s);
// copying a 100,000 x 10 block to the clipboard beside building the same
// tab- and comma-separated texts alone (goal: at most 3x).
// The grid may sort on several threads: each line gives its wall time and
// the CPU time of all its threads, beside the peer's on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <unicode/ucol.h>

#include "grid/cellmodel/KelColumn.h"
#include "bench/common/Memory.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Cores.h"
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

// Names of two to four common Chinese characters.
std::vector<String> ChineseKeys() {
  std::mt19937 rng(13);
  std::vector<String> keys(kRows);
  for (auto& k : keys) {
    k.clear();
    const int n = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) k += static_cast<char16_t>(0x4E00 + rng() % 0x51A5);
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

// Milliseconds the ICU collator of Locale takes to make the keys of Texts
// and stable-sort them, on one thread: what a program sorting these texts
// in this locale by itself would do.
double IcuKeySortMs(const std::vector<String>& Texts, const char* Locale) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* c = ucol_open(Locale, &status);
  if (U_FAILURE(status)) return -1;
  constexpr int runs = 3;
  double total = 0;
  for (int i = -1; i < runs; ++i) {
    const double start = bench::ThreadCpuSeconds();
    std::vector<std::string> keys(Texts.size());
    for (size_t k = 0; k < Texts.size(); ++k) {
      const auto* chars = reinterpret_cast<const UChar*>(Texts[k].data());
      const auto length = static_cast<int32_t>(Texts[k].size());
      keys[k].resize(64);
      int32_t need = ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t*>(keys[k].data()), 64);
      if (need > 64) {
        keys[k].resize(static_cast<size_t>(need));
        need = ucol_getSortKey(c, chars, length, reinterpret_cast<uint8_t*>(keys[k].data()), need);
      }
      keys[k].resize(static_cast<size_t>(std::max(need, 0)));
    }
    std::stable_sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
    if (i >= 0) total += (bench::ThreadCpuSeconds() - start) * 1e3;
  }
  ucol_close(c);
  return total / runs;
}

using bench::ProcessCpuSeconds;

// Sorts the grid by its first column and prints its wall and CPU time
// beside the peer's time of the same keys on one thread, and their ratios
// (goal: at most 2).
void SortGrid(benchmark::State& state, const std::vector<String>& Keys, const char* What, const char* Peer,
              double PeerMs) {
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = MakeGrid(Keys);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessCpuSeconds();
    benchmark::DoNotOptimize(g->Sort(0, true));
    cpu += (ProcessCpuSeconds() - cpuStart) * 1e3;
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  wall /= n;
  cpu /= n;
  state.counters["peer_ms"] = PeerMs;
  state.counters["grid_wall_ms"] = wall;
  state.counters["grid_cpu_ms"] = cpu;
  state.counters["grid_wall_over_peer"] = wall / PeerMs;
  state.counters["grid_cpu_over_peer"] = cpu / PeerMs;
  std::printf(
      "sort by %s: grid %.1f ms wall, %.1f ms CPU of all threads (%d cores) vs %s %.1f ms on one thread: "
      "%.2fx wall, %.2fx CPU (goal <= 2)\n",
      What, wall, cpu, kelbox::UsableCores(), Peer, PeerMs, wall / PeerMs, cpu / PeerMs);
}

void BM_SortGridByNumber(benchmark::State& state) {
  const std::vector<String> keys = NumberKeys();
  SortGrid(state, keys, "number", "std::stable_sort of the numbers", StableSortMs(NumberValues(keys)));
}

// Text under a locale's collation: the grid's default locale is set as a
// program running in that locale would have it, whatever the machine's.
void SortTextIn(benchmark::State& state, const QLocale& Locale, const char* IcuName, const std::vector<String>& Keys,
                const char* What) {
  const QLocale old;
  QLocale::setDefault(Locale);
  const double peer = IcuKeySortMs(Keys, IcuName);
  if (peer < 0) state.SkipWithError("the collation is not available");
  else SortGrid(state, Keys, What, "ICU collation keys made and sorted", peer);
  QLocale::setDefault(old);
}

void BM_SortGridByText(benchmark::State& state) {
  SortTextIn(state, QLocale(QLocale::English, QLocale::UnitedStates), "en_US", TextKeys(), "text in en_US");
}

// Chinese names in the Chinese collation.
void BM_SortGridByTextChinese(benchmark::State& state) {
  const QLocale zh(QLocale::Chinese, QLocale::China);
  // Without the Chinese collation data, 李 (li) would not come before 张 (zhang).
  if (QCollator(zh).compare(QStringLiteral("\u674E"), QStringLiteral("\u5F20")) >= 0)
    state.SkipWithError("the Chinese collation is not available");
  else SortTextIn(state, zh, "zh_CN", ChineseKeys(), "Chinese names in zh_CN");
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

// The peer of the en_US text sort alone: ICU keys made and sorted.
void BM_IcuKeySortTextAlone(benchmark::State& state) {
  const std::vector<String> keys = TextKeys();
  for (auto _ : state) benchmark::DoNotOptimize(IcuKeySortMs(keys, "en_US"));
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

// The peer of a copy: the same block's texts, already at hand, joined into
// a tab-separated and a comma-separated text (fields quoted where they
// need it), as a program placing plain text would build them.
double BuildTextsMs(const std::vector<String>& Cells, int Cols) {
  const double start = bench::ThreadCpuSeconds();
  std::u16string tab, csv;
  for (size_t i = 0; i < Cells.size(); ++i) {
    const String& t = Cells[i];
    const bool first = i % static_cast<size_t>(Cols) == 0;
    if (!first) {
      tab += u'\t';
      csv += u',';
    }
    tab += t;
    if (t.find_first_of(u",\"\r\n") == String::npos) {
      csv += t;
    } else {
      csv += u'"';
      for (char16_t ch : t) {
        if (ch == u'"') csv += u'"';
        csv += ch;
      }
      csv += u'"';
    }
    if (i % static_cast<size_t>(Cols) == static_cast<size_t>(Cols) - 1) {
      tab += u"\r\n";
      csv += u"\r\n";
    }
  }
  benchmark::DoNotOptimize(tab.data());
  benchmark::DoNotOptimize(csv.data());
  return (bench::ThreadCpuSeconds() - start) * 1e3;
}

// The first copy is reported apart: it finds the clipboard empty and the
// process's memory not yet grown to the size of a block.
void BM_CopyBlockToClipboard(benchmark::State& state) {
  const std::vector<String> keys = NumberKeys();
  auto g = MakeGrid(keys);
  std::vector<String> cells;
  cells.reserve(static_cast<size_t>(kRows) * kCols);
  for (int r = 0; r < kRows; ++r) {
    cells.push_back(keys[static_cast<size_t>(r)]);
    for (int c = 1; c < kCols; ++c) cells.push_back(u"cell");
  }
  GridAccess::MultiSelBegin(*g) = TRowCol{0, 0};
  GridAccess::MultiSelEnd(*g) = TRowCol{kRows - 1, kCols - 1};
  double first = -1, grid = 0, peer = 0;
  for (auto _ : state) {
    const double start = bench::ThreadCpuSeconds();
    g->CopyToClipBoard();
    const double ms = (bench::ThreadCpuSeconds() - start) * 1e3;
    if (first < 0) first = ms;
    grid += ms;
    peer += BuildTextsMs(cells, kCols);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_copy_ms"] = first;
  state.counters["grid_ms"] = grid / n;
  state.counters["texts_alone_ms"] = peer / n;
  state.counters["grid_over_texts"] = grid / peer;
  std::printf(
      "copy %d x %d: grid %.1f ms (every form placed) vs the two texts built alone %.1f ms: %.2fx (goal <= 3)\n", kRows,
      kCols, grid / n, peer / n, grid / peer);
}

}  // namespace

BENCHMARK(BM_SortGridByNumber)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StableSortNumberKeysAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGridByText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IcuKeySortTextAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortGridByTextChinese)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GroupGridByRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterMillionRowsByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlockToClipboard)->Unit(benchmark::kMillisecond)->Iterations(3);
