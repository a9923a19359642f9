// The grid's name table against the standard hash map: inserting and then
// finding 1,000,000 keys of the "row-col" form the formula tables use. The
// comparison benchmark reports both times and their ratio from one run
// (ratio = name table time / map time; below 1 the name table is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid/cellmodel/NameList.h"

using namespace kelbox;

namespace {

constexpr int KeyCount = 1000000;

const std::vector<String>& Keys() {
  static const std::vector<String> keys = [] {
    std::vector<String> k;
    k.reserve(KeyCount);
    for (int i = 0; i < KeyCount; ++i) {
      std::string s = std::to_string(i / 100) + "-" + std::to_string(i % 100);
      k.emplace_back(s.begin(), s.end());
    }
    return k;
  }();
  return keys;
}

void* Data(size_t i) { return reinterpret_cast<void*>(i + 1); }

// Insert every key, then find every key; answers the number found.
size_t RunNameList() {
  const auto& keys = Keys();
  TNameList table(10000, HashKey, nullptr);
  for (size_t i = 0; i < keys.size(); ++i) table.Insert(keys[i], Data(i));
  size_t found = 0;
  for (const String& k : keys) {
    void* d;
    found += table.Find(k, d) ? 1 : 0;
  }
  return found;
}

size_t RunUnorderedMap() {
  const auto& keys = Keys();
  std::unordered_map<std::u16string, void*> map;
  for (size_t i = 0; i < keys.size(); ++i) map.emplace(keys[i], Data(i));
  size_t found = 0;
  for (const String& k : keys) found += map.find(k) != map.end() ? 1 : 0;
  return found;
}

double Seconds(size_t (*run)(), size_t& found) {
  auto t0 = std::chrono::steady_clock::now();
  found = run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_NameList(benchmark::State& state) {
  Keys();
  for (auto _ : state) benchmark::DoNotOptimize(RunNameList());
  state.SetItemsProcessed(state.iterations() * KeyCount * 2);
}

void BM_UnorderedMap(benchmark::State& state) {
  Keys();
  for (auto _ : state) benchmark::DoNotOptimize(RunUnorderedMap());
  state.SetItemsProcessed(state.iterations() * KeyCount * 2);
}

void BM_NameListVsUnorderedMap(benchmark::State& state) {
  Keys();
  double names = 0, map = 0;
  for (auto _ : state) {
    size_t a = 0, b = 0;
    names += Seconds(RunNameList, a);
    map += Seconds(RunUnorderedMap, b);
    if (a != KeyCount || b != KeyCount) state.SkipWithError("a key went missing");
  }
  double n = static_cast<double>(state.iterations());
  state.counters["namelist_ms"] = names / n * 1000;
  state.counters["unordered_map_ms"] = map / n * 1000;
  state.counters["ratio"] = map > 0 ? names / map : 0;
}

}  // namespace

BENCHMARK(BM_NameList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameListVsUnorderedMap)->Unit(benchmark::kMillisecond)->Iterations(3);
