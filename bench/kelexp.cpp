// Evaluator throughput: short formulas of the kind cells hold, each parsed,
// built and evaluated anew as every read of Value does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engines/kelexp/KelExp.h"
#include "platform/rtl/Classes.h"

using namespace kelbox;

namespace {

void BM_ShortFormulas(benchmark::State& state) {
  const std::vector<std::string> formulas = {
      "SUM(1.5,2,3)*4-ABS(-2)", "(12.5+7)*3/2", "ROUND(2.567)+MAX(1,9,3)", "LEN([abc])+FIND([b],[abc])",
      "2^10-SQRT(144)",
  };
  TKelExpression e;
  size_t i = 0;
  for (auto _ : state) {
    e.SetText(formulas[i++ % formulas.size()]);
    benchmark::DoNotOptimize(e.GetValue());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShortFormulas);

void BM_UserFunction(benchmark::State& state) {
  TKelExpression e;
  TStringList lines;
  lines.Add(u"AREA(W,H)=W*H");
  lines.Add(u"RATE=7");
  e.SetFunctions(&lines);
  e.SetText("AREA(3,4)+RATE");
  for (auto _ : state) benchmark::DoNotOptimize(e.GetValue());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UserFunction);

}  // namespace
