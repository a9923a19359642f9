// Sorting 100,000 rows x 10 columns by a numeric column beside
// std::stable_sort of the same numbers, and by a text column under a real
// locale (English, United States; Chinese, China) beside sorting the ICU
// collation keys of the same texts, made and sorted on one thread (the
// goal: at most twice that); grouping the same sheet; filtering 1,000,000
// rows by a text value, the row totals included (goal: under 0.1 s);
// copying a 100,000 x 10 block to the clipboard beside building the same
// tab- and comma-separated texts alone (goal: at most 2x), both timed by
// the CPU time of every thread of the process.
// The grid may sort on several threads: each line gives its wall time and
// the CPU time of all its threads, beside the peer's on one thread, the two
// run in turn in each iteration and timed alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QCollator>
#include <QLocale>
#include <unicode/ucol.h>

#include "grid/cellmodel/KelColumn.h"
#include "bench/common/InTurn.h"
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

// std::stable_sort of a copy of Keys, the copy included: what a program
// sorting these numbers by itself would do.
void StableSortCopy(const std::vector<double>& Keys) {
  std::vector<double> v = Keys;
  std::stable_sort(v.begin(), v.end());
  benchmark::DoNotOptimize(v.data());
}

// The ICU collation keys of Texts made with C and stable-sorted, on one
// thread: what a program sorting these texts in C's locale by itself would
// do.
void IcuKeySort(const std::vector<String>& Texts, const UCollator* C) {
  std::vector<std::string> keys(Texts.size());
  for (size_t k = 0; k < Texts.size(); ++k) {
    const auto* chars = reinterpret_cast<const UChar*>(Texts[k].data());
    const auto length = static_cast<int32_t>(Texts[k].size());
    keys[k].resize(64);
    int32_t need = ucol_getSortKey(C, chars, length, reinterpret_cast<uint8_t*>(keys[k].data()), 64);
    if (need > 64) {
      keys[k].resize(static_cast<size_t>(need));
      need = ucol_getSortKey(C, chars, length, reinterpret_cast<uint8_t*>(keys[k].data()), need);
    }
    keys[k].resize(static_cast<size_t>(std::max(need, 0)));
  }
  std::stable_sort(keys.begin(), keys.end());
  benchmark::DoNotOptimize(keys.data());
}

// An ICU collator, closed when it goes.
struct TCollator {
  explicit TCollator(const char* Locale) {
    UErrorCode status = U_ZERO_ERROR;
    C = ucol_open(Locale, &status);
    if (U_FAILURE(status)) {
      if (C != nullptr) ucol_close(C);
      C = nullptr;
    }
  }
  ~TCollator() {
    if (C != nullptr) ucol_close(C);
  }
  TCollator(const TCollator&) = delete;
  TCollator& operator=(const TCollator&) = delete;
  UCollator* C = nullptr;
};

// Sorts the grid by its first column and has Peer do the same keys' work
// alone on one thread, in turn within each iteration (the two take turns at
// going first, so that neither always finds the other's freed memory), both
// timed alike in wall time and in the CPU time of the process, after one
// untimed round of each. Prints the medians and their ratios (goal: at most
// 2).
void SortGrid(benchmark::State& state, const std::vector<String>& Keys, const char* What, const char* PeerName,
              const std::function<void()>& Peer) {
  bench::TTimes grid, peer;
  {
    auto g = MakeGrid(Keys);
    benchmark::DoNotOptimize(g->Sort(0, true));
    Peer();
  }
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = MakeGrid(Keys);
    state.ResumeTiming();
    bench::TimeInTurn(
        round, grid, [&] { benchmark::DoNotOptimize(g->Sort(0, true)); }, peer, Peer);
    state.PauseTiming();
    g.reset();
    state.ResumeTiming();
  }
  const double w = grid.WallMs(), c = grid.CpuMs(), pw = peer.WallMs(), pc = peer.CpuMs();
  state.counters["peer_wall_ms"] = pw;
  state.counters["peer_cpu_ms"] = pc;
  state.counters["grid_wall_ms"] = w;
  state.counters["grid_cpu_ms"] = c;
  state.counters["grid_wall_over_peer"] = w / pw;
  state.counters["grid_cpu_over_peer"] = c / pc;
  std::printf(
      "sort by %s, medians of %zu in turn: grid %.1f ms wall, %.1f ms CPU of all threads (%d cores) vs %s on one "
      "thread %.1f ms wall, %.1f ms CPU: %.2fx wall, %.2fx CPU (goal <= 2)\n",
      What, grid.Runs(), w, c, kelbox::UsableCores(), PeerName, pw, pc, w / pw, c / pc);
}

void BM_SortGridByNumber(benchmark::State& state) {
  const std::vector<String> keys = NumberKeys();
  const std::vector<double> numbers = NumberValues(keys);
  SortGrid(state, keys, "number", "std::stable_sort of the numbers", [&] { StableSortCopy(numbers); });
}

// Text under a locale's collation: the grid's default locale is set as a
// program running in that locale would have it, whatever the machine's.
void SortTextIn(benchmark::State& state, const QLocale& Locale, const char* IcuName, const std::vector<String>& Keys,
                const char* What) {
  const QLocale old;
  QLocale::setDefault(Locale);
  const TCollator collator(IcuName);
  if (collator.C == nullptr) state.SkipWithError("the collation is not available");
  else SortGrid(state, Keys, What, "ICU collation keys made and sorted", [&] { IcuKeySort(Keys, collator.C); });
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
  for (auto _ : state) StableSortCopy(keys);
}

// The peer of the en_US text sort alone: ICU keys made and sorted.
void BM_IcuKeySortTextAlone(benchmark::State& state) {
  const std::vector<String> keys = TextKeys();
  const TCollator collator("en_US");
  if (collator.C == nullptr) state.SkipWithError("the collation is not available");
  else
    for (auto _ : state) IcuKeySort(keys, collator.C);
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
  const double start = bench::ProcessCpuSeconds();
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
  return (bench::ProcessCpuSeconds() - start) * 1e3;
}

// The first copy is reported apart: it finds the clipboard empty and the
// process's memory not yet grown to the size of a block. The grid's time is
// the CPU time of all its threads: for a large block a helper thread has
// the system provide its pages ahead of the thread writing it (on a loaded
// machine, where the helper finds no core, the writer meets those pages
// itself); the writing thread's own share is printed beside it.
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
  double first = -1, grid = 0, writer = 0, peer = 0;
  for (auto _ : state) {
    const double start = bench::ProcessCpuSeconds(), writerStart = bench::ThreadCpuSeconds();
    g->CopyToClipBoard();
    const double writerMs = (bench::ThreadCpuSeconds() - writerStart) * 1e3;
    const double ms = (bench::ProcessCpuSeconds() - start) * 1e3;
    if (first < 0) first = ms;
    grid += ms;
    writer += writerMs;
    peer += BuildTextsMs(cells, kCols);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_copy_ms"] = first;
  state.counters["grid_ms"] = grid / n;
  state.counters["grid_writer_thread_ms"] = writer / n;
  state.counters["texts_alone_ms"] = peer / n;
  state.counters["grid_over_texts"] = grid / peer;
  std::printf(
      "copy %d x %d: grid %.1f ms of all threads (%.1f ms the writing thread; every form placed) vs the two texts "
      "built alone %.1f ms: %.2fx (goal <= 2)\n",
      kRows, kCols, grid / n, writer / n, peer / n, grid / peer);
}

}  // namespace

BENCHMARK(BM_SortGridByNumber)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StableSortNumberKeysAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortGridByText)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IcuKeySortTextAlone)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SortGridByTextChinese)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GroupGridByRegion)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterMillionRowsByText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlockToClipboard)->Unit(benchmark::kMillisecond)->Iterations(3);
