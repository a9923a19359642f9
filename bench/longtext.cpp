// A long text in one small cell at n, 2n and 4n characters: drawn word-
// wrapped, measured for the row's automatic height, and drawn as one line.
// Only what the cell shows is laid out, so doubling the text should leave
// the time about where it was (what grows is copying and scanning the text
// itself); the fitted complexity is printed after each run of three.
#include <benchmark/benchmark.h>

#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"

using namespace kelbox;

namespace {

String Words(int64_t Length) {
  static const char16_t* const kWords[] = {u"alpha ", u"be ", u"gamma ", u"delta ", u"epsilon ", u"z "};
  String s;
  s.reserve(static_cast<size_t>(Length) + 8);
  for (size_t i = 0; static_cast<int64_t>(s.size()) < Length; ++i) s += kWords[i % 6];
  s.resize(static_cast<size_t>(Length));
  return s;
}

void BM_WrappedCell(benchmark::State& state) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  TCellInfo* cell = g.Cells(0, 0);
  cell->SetWordWrap(true);
  cell->SetText(Words(state.range(0)));
  TBitmap bmp;
  bmp.SetSize(200, 120);
  for (auto _ : state) benchmark::DoNotOptimize(g.DrawAutoText(bmp.GetCanvas(), cell, Rect(0, 0, 150, 80), 0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrappedCell)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_RowAutoHeight(benchmark::State& state) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  const String text = Words(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(g.GetRowAutoHeight(0, 0, text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RowAutoHeight)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SingleLineCell(benchmark::State& state) {
  TKelGrid g;
  const String text = Words(state.range(0));
  TBitmap bmp;
  bmp.SetSize(200, 60);
  const TRect box = Rect(10, 10, 150, 40);
  for (auto _ : state) {
    const TRect at = g.GetTextRect(bmp.GetCanvas(), text, box, taLeftJustify, vtaCenter, 0);
    CanvasTextRect(bmp.GetCanvas(), box, at.Left, at.Top, text);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SingleLineCell)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
