// The print preview of a large formatted sheet (1,000,000 rows x 10
// columns, the sheet of the printing benchmark: no cell objects, the text
// and the formats from the grid's events) beside the grid's own painting of
// a full screen of the same sheet, in the same run.
//
// BM_PreviewVsScreen measures, in wall-clock time as a person waits for it:
// - open_ms: the print component's preview command until page 1 is painted
//   (the pagination of the whole sheet included); the goal is under 1 s;
// - page_ms: each of the next 20 pages turned to and painted, against
//   screen_ms, one full paint of a 1280 x 960 grid window; the goal is
//   page_over_screen at most 2;
// - cached_ms: each of those 20 pages turned back to (drawn already, so
//   taken from the page cache) and painted; the goal is cached_over_page at
//   most 0.1.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/Printers.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"

namespace {

using namespace kelbox;

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kCols = 10;
constexpr int kCellW = 64, kCellH = 20;
constexpr int kTurns = 20;

long long Cents(int Row, int Col) {
  uint64_t x = static_cast<uint64_t>(Row) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(Col) * 0xC2B2AE3D27D4EB4Full;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<long long>(x % 10000000ull);
}

void BuildSheet(TKelGrid* G, Integer Rows) {
  G->SetBorderStyle(bsNone);
  G->SetDefaultRowHeight(kCellH);
  G->SetDefaultColWidth(kCellW);
  G->SetCols(kCols);
  G->SetRows(Rows);
  for (Integer c = 0; c < kCols; ++c) {
    TKelColumn* column = G->Columns(c);
    column->SetValueType(vtFloat);
    column->SetDigits(2);
    column->SetThousandSeparators(true);
    column->SetAlignment(taRightJustify);
  }
  G->SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    char buf[32];
    const long long v = Cents(Row, Col);
    const int n = std::snprintf(buf, sizeof buf, "%lld.%02lld", v / 100, v % 100);
    Text.assign(buf, buf + n);
  });
  G->SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* Data) {
    if (Row % 10 == 0) Data->SetFontBold(true);
    if ((Row * kCols + Col) % 7 == 0) Data->SetBackColor(static_cast<TColor>(0xCCF2FF));
    Data->SetLeftFrame(true);
    Data->SetTopFrame(true);
    Data->SetRightFrame(true);
    Data->SetBottomFrame(true);
  });
}

void BM_PreviewVsScreen(benchmark::State& state) {
  delete SetPrinter(new TPrinter(tpkNone));
  TForm form(nullptr);
  auto* grid = new TKelGrid(&form);
  grid->SetParent(&form);
  BuildSheet(grid, 1000000);
  form.SetBounds(0, 0, 1300, 1000);
  grid->SetBounds(0, 0, 1280, 960);
  form.Show();
  ProcessMessages();
  grid->UpdateScrollRange();
  TKelPrint print(nullptr);
  print.SetKelGrid(grid);
  print.SetModalPreview(false);

  double open = 0, pages = 0, cached = 0, screen = 0;
  for (auto _ : state) {
    double t0 = Seconds();
    auto* preview = static_cast<TfrmKelPreview*>(print.ShowReport());
    preview->SetBounds(0, 0, 1000, 1000);
    ProcessMessages();
    open += Seconds() - t0;
    if (preview->GetCache().GetDraws() != 1) state.SkipWithError("page 1 was not drawn once");

    t0 = Seconds();
    for (int i = 0; i < kTurns; ++i) {
      preview->NextPage();
      UpdateWindow(preview->GetPaintBox()->GetHandle());
      ProcessMessages();
    }
    pages += Seconds() - t0;
    t0 = Seconds();
    for (int i = 0; i < kTurns; ++i) {
      preview->PriorPage();
      UpdateWindow(preview->GetPaintBox()->GetHandle());
      ProcessMessages();
    }
    cached += Seconds() - t0;
    if (preview->GetCache().GetDraws() != kTurns + 1) state.SkipWithError("a page was drawn twice");
    delete preview;

    for (int i = 0; i < kTurns; ++i) {
      grid->ShowCell(std::min(i * 2000 + 200, grid->GetRows() - 1), 0);
      grid->ShowCell(i * 2000, 0);
      ProcessMessages();
      t0 = Seconds();
      grid->Invalidate();
      UpdateWindow(grid->GetHandle());
      QCoreApplication::sendPostedEvents();
      screen += Seconds() - t0;
    }
  }
  const double n = static_cast<double>(state.iterations());
  const double openMs = open / n * 1e3, pageMs = pages / n / kTurns * 1e3, cachedMs = cached / n / kTurns * 1e3,
               screenMs = screen / n / kTurns * 1e3;
  state.counters["open_ms"] = openMs;
  state.counters["page_ms"] = pageMs;
  state.counters["cached_ms"] = cachedMs;
  state.counters["screen_ms"] = screenMs;
  state.counters["page_over_screen"] = pageMs / screenMs;
  state.counters["cached_over_page"] = cachedMs / pageMs;
  std::printf(
      "preview: page 1 shown in %.0f ms (goal < 1000); a further page %.2f ms, %.2fx a screen paint of %.2f ms "
      "(goal <= 2); a page from the cache %.3f ms, %.3fx drawing it (goal <= 0.1)\n",
      openMs, pageMs, pageMs / screenMs, screenMs, cachedMs, cachedMs / pageMs);
  delete SetPrinter(nullptr);
}
BENCHMARK(BM_PreviewVsScreen)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
