// Deeply nested parentheses, parsed by the expression evaluator and by the
// grid's formula compiler, at n, 2n and 4n layers: doubling the nesting
// should about double the time (the fitted complexity is printed last).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engines/kelexp/KelExp.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {

std::string Nested(int64_t Depth) {
  const auto d = static_cast<size_t>(Depth);
  return std::string(d, '(') + "1+2" + std::string(d, ')');
}

void BM_EvaluatorNestedParentheses(benchmark::State& state) {
  const std::string text = Nested(state.range(0));
  TKelExpression e;
  e.SetText(text);
  for (auto _ : state) benchmark::DoNotOptimize(e.GetValue());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EvaluatorNestedParentheses)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_FormulaNestedParentheses(benchmark::State& state) {
  const String text = Utf8ToString(Nested(state.range(0)));
  for (auto _ : state) {
    TFormulaPool pool;
    std::vector<TFormulaOp> code;
    String error;
    benchmark::DoNotOptimize(CompileFormula(text, pool, code, error));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FormulaNestedParentheses)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
