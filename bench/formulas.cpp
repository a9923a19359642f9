// Formula recalculation on a large sheet, side by side with the ixion
// formula engine when it is installed. One run prints one table:
//   build     parse, register and evaluate 400,000 formulas (100,000 rows:
//             A a number 1..1000, B =A*2, C =B+A, D =SUM(A:C of the row),
//             E =D-B)
//   full      recalculation after every A value changed
//   edit 4    one edit of A1 with its 4 dependents recalculated
//   edit 10k  one edit of A1 read by 10,000 cells =$A$1+<row number>,
//             recalculated
// The grid recalculates the readers of an edit when a value of one is read,
// the peer in its calculate step: the grid's edits are timed with the
// reading of every dependent, so that both sides recalculate each edit.
//   memory    each side's whole document per formula cell, by resident
//             memory and by what the allocator (and the grid's cell pools)
//             handed out; and the grid's formula cell beyond the same text
//             held as plain text
// Each side is timed in the CPU time of the one thread it runs on, and the
// fan-out is timed on a document holding only its own 10,001 cells: the
// large sheet of the other cases is gone by then on both sides.
// A second table shows how the grid's costs grow: each case at n, 2n and 4n
// with the ratios of the times (about 2 where the cost is linear):
//   chain      a chain of n cells (each =the cell above+1) entered one cell
//              at a time from its end, then its last value read
//   cycle      the same chain closed into a cycle, entered from its end
//   formula    a cell set to a formula of n bytes of 1+1+..., and read
//   evaluator  the evaluator given the same text
//   open       a grid file holding that cell, opened
// Usage: bench_formulas [rows] [kelbox|growth]   ("kelbox": leave ixion
// out; "growth": the second table alone; EDITS=n in the environment
// repeats the small edit n times)
#include <QApplication>
#include <malloc.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/common/Memory.h"
#include "engines/kelexp/KelExp.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#ifdef KELBOX_HAVE_IXION
#include <ixion/address.hpp>
#include <ixion/document.hpp>
#endif

using namespace kelbox;

namespace {

using bench::HeapBytes;

// What the program has been handed: the allocator's blocks and the blocks of
// the grid's cell pools, which take their memory from the system directly.
long long AllocatedBytes() { return HeapBytes() + static_cast<long long>(SmallBlockUsage().BlockBytes); }

// Resident memory once the allocator has given back the free memory it
// keeps: without this the figure depends on which freed blocks happen to
// sit below the top of the heap. Both sides read it this way.
long long ResidentBytes() {
  malloc_trim(0);
  return bench::ResidentBytes();
}

// A start of CPU time; Seconds(t) is the time spent since.
struct TCpu {
  double Start = bench::ThreadCpuSeconds();
};
TCpu Now() { return TCpu{}; }
double Seconds(const TCpu& Start) { return bench::ThreadCpuSeconds() - Start.Start; }

String Num(Integer V) { return IntToStr(V); }

// The five columns of one row; Plain puts "'" in place of "=" so the same
// texts are stored without being formulas.
void FillRow(TCustomKelGrid& G, Integer R, bool Plain) {
  const String n = Num(R + 1), eq = Plain ? u"'" : u"=";
  G.Cells(R, 0)->SetText(Num(R % 1000 + 1));
  G.Cells(R, 1)->SetText(eq + u"A" + n + u"*2");
  G.Cells(R, 2)->SetText(eq + u"B" + n + u"+A" + n);
  G.Cells(R, 3)->SetText(eq + u"SUM(A" + n + u":C" + n + u")");
  G.Cells(R, 4)->SetText(eq + u"D" + n + u"-B" + n);
}

struct Figures {
  double Build = 0, Full = 0, Edit4 = 0, Edit10k = 0;
  // Per formula cell: the whole document, by the allocator and by resident
  // memory.
  double Bytes = -1, RssBytes = -1;
  // The grid's formula cell beyond the same text held plain.
  double BeyondBytes = -1, BeyondRssBytes = -1;
  double Check = 0;  // E of the last row, to see both engines agree
};

Figures RunGrid(Integer Rows) {
  Figures f;
  // Memory, the whole document: from before the grid is made until its
  // sheet is built and calculated, as ixion's is counted from before its
  // document.
  const long long wholeHeap = AllocatedBytes(), wholeRss = ResidentBytes();
  auto g = std::make_unique<TKelGrid>();
  g->SetRows(Rows);
  g->SetCols(5);
  g->SetDelayFireEvent(false);
  // Then the formulas beyond the same texts stored plain in a second grid
  // beside them, so that neither reuses memory the other freed.
  long long heap = AllocatedBytes(), rss = ResidentBytes();
  auto t = Now();
  g->BeginUpdate();
  for (Integer r = 0; r < Rows; ++r) FillRow(*g, r, false);
  g->EndUpdate();
  f.Build = Seconds(t);
  const long long allocated = AllocatedBytes(), resident = ResidentBytes();
  f.Bytes = static_cast<double>(allocated - wholeHeap) / (4.0 * Rows);
  f.RssBytes = static_cast<double>(resident - wholeRss) / (4.0 * Rows);
  const long long formulaHeap = allocated - heap, formulaRss = resident - rss;
  {
    // Its rows and columns are made before the reading starts, as the
    // formula grid's were: only the cells count on both sides.
    TKelGrid plain;
    plain.SetRows(Rows);
    plain.SetCols(5);
    heap = AllocatedBytes();
    rss = ResidentBytes();
    plain.BeginUpdate();
    for (Integer r = 0; r < Rows; ++r) FillRow(plain, r, true);
    plain.EndUpdate();
    f.BeyondBytes = static_cast<double>(formulaHeap - (AllocatedBytes() - heap)) / (4.0 * Rows);
    f.BeyondRssBytes = static_cast<double>(formulaRss - (ResidentBytes() - rss)) / (4.0 * Rows);
  }
  TKelGrid& G = *g;

  t = Now();
  G.BeginUpdate();
  for (Integer r = 0; r < Rows; ++r) G.Cells(r, 0)->SetText(Num((r + 7) % 1000 + 1));
  G.EndUpdate();
  f.Full = Seconds(t);

  const int edits = getenv("EDITS") ? atoi(getenv("EDITS")) : 200;
  double read = 0;
  t = Now();
  for (int i = 0; i < edits; ++i) {
    G.Cells(0, 0)->SetText(Num(i + 2));
    for (Integer c = 1; c <= 4; ++c) read += G.Cells(0, c)->GetFormulaValue().AsDouble();
  }
  f.Edit4 = Seconds(t) / edits;
  f.Check = G.Cells(Rows - 1, 4)->GetFormulaValue().AsDouble();
  g.reset();

  TKelGrid d;
  d.SetRows(10001);
  d.SetCols(1);
  d.SetDelayFireEvent(false);
  d.BeginUpdate();
  d.Cells(0, 0)->SetText(u"1");
  for (Integer r = 1; r <= 10000; ++r) d.Cells(r, 0)->SetText(u"=$A$1+" + Num(r + 1));
  d.EndUpdate();
  constexpr int bigEdits = 20;
  t = Now();
  for (int i = 0; i < bigEdits; ++i) {
    d.Cells(0, 0)->SetText(Num(i + 2));
    for (Integer r = 1; r <= 10000; ++r) read += d.Cells(r, 0)->GetFormulaValue().AsDouble();
  }
  f.Edit10k = Seconds(t) / bigEdits;
  // What was read, so that no reading can be left out.
  if (read < 0) std::puts("");
  return f;
}

#ifdef KELBOX_HAVE_IXION

Figures RunIxion(Integer Rows) {
  Figures f;
  const long long heap = HeapBytes(), rss = ResidentBytes();
  auto t = Now();
  auto doc = std::make_unique<ixion::document>();
  doc->append_sheet("S");
  for (Integer r = 0; r < Rows; ++r) {
    const std::string n = std::to_string(r + 1);
    doc->set_numeric_cell(ixion::abs_address_t(0, r, 0), r % 1000 + 1);
    doc->set_formula_cell(ixion::abs_address_t(0, r, 1), "A" + n + "*2");
    doc->set_formula_cell(ixion::abs_address_t(0, r, 2), "B" + n + "+A" + n);
    doc->set_formula_cell(ixion::abs_address_t(0, r, 3), "SUM(A" + n + ":C" + n + ")");
    doc->set_formula_cell(ixion::abs_address_t(0, r, 4), "D" + n + "-B" + n);
  }
  doc->calculate(0);
  f.Build = Seconds(t);
  // Its whole document per formula cell.
  f.Bytes = static_cast<double>(HeapBytes() - heap) / (4.0 * Rows);
  f.RssBytes = static_cast<double>(ResidentBytes() - rss) / (4.0 * Rows);

  t = Now();
  for (Integer r = 0; r < Rows; ++r) doc->set_numeric_cell(ixion::abs_address_t(0, r, 0), (r + 7) % 1000 + 1);
  doc->calculate(0);
  f.Full = Seconds(t);

  constexpr int edits = 200;
  t = Now();
  for (int i = 0; i < edits; ++i) {
    doc->set_numeric_cell(ixion::abs_address_t(0, 0, 0), i + 2);
    doc->calculate(0);
  }
  f.Edit4 = Seconds(t) / edits;
  f.Check = doc->get_numeric_value(ixion::abs_address_t(0, Rows - 1, 4));
  doc.reset();

  ixion::document d;
  d.append_sheet("S");
  d.set_numeric_cell(ixion::abs_address_t(0, 0, 0), 1);
  for (Integer r = 1; r <= 10000; ++r)
    d.set_formula_cell(ixion::abs_address_t(0, r, 0), "$A$1+" + std::to_string(r + 1));
  d.calculate(0);
  constexpr int bigEdits = 20;
  t = Now();
  for (int i = 0; i < bigEdits; ++i) {
    d.set_numeric_cell(ixion::abs_address_t(0, 0, 0), i + 2);
    d.calculate(0);
  }
  f.Edit10k = Seconds(t) / bigEdits;
  return f;
}
#endif

// ---- growth

// A chain of N cells in column A, each reading the one above (the first
// reads the last in a cycle), entered from its end; then the last value.
double EnterChainFromItsEnd(Integer N, bool Cycle) {
  TKelGrid g;
  g.SetRows(N);
  g.SetCols(1);
  g.SetDelayFireEvent(false);
  const auto t = Now();
  for (Integer r = N - 1; r >= 0; --r)
    if (r > 0) g.Cells(r, 0)->SetText(u"=A" + Num(r) + u"+1");
    else if (Cycle) g.Cells(0, 0)->SetText(u"=A" + Num(N) + u"+1");
  (void)g.Cells(N - 1, 0)->GetFormulaValue();
  return Seconds(t);
}

std::string FlatSum(Integer Bytes) {
  std::string s = "1";
  while (static_cast<Integer>(s.size()) + 2 <= Bytes) s += "+1";
  return s;
}

double SetLongFormula(Integer Bytes) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  const String text = u"=" + Utf8ToString(FlatSum(Bytes));
  const auto t = Now();
  g.Cells(0, 0)->SetText(text);
  (void)g.Cells(0, 0)->GetFormulaValue();
  return Seconds(t);
}

double EvaluateLongFormula(Integer Bytes) {
  TKelExpression e;
  e.SetText(FlatSum(Bytes));
  const auto t = Now();
  (void)e.GetValue();
  return Seconds(t);
}

double OpenLongFormula(Integer Bytes) {
  TMemoryStream file;
  {
    TKelGrid g;
    g.SetRows(2);
    g.SetCols(2);
    g.Cells(0, 0)->SetText(u"=" + Utf8ToString(FlatSum(Bytes)));
    g.SaveToStream(&file, true, true);
  }
  TKelGrid opened;
  file.SetPosition(0);
  const auto t = Now();
  opened.LoadFromStream(&file);
  (void)opened.Cells(0, 0)->GetFormulaValue();
  return Seconds(t);
}

// The process's peak resident memory since the last ResetPeak.
void ResetPeak() {
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
}
long long PeakBytes() {
  long long kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
    std::fclose(f);
  }
  return kb * 1024;
}

void GrowthTable() {
  struct Case {
    const char* Name;
    const char* Unit;
    Integer N;
    double (*Run)(Integer);
  };
  const Case cases[] = {
      {"chain", "cells", 8000, [](Integer N) { return EnterChainFromItsEnd(N, false); }},
      {"cycle", "cells", 8000, [](Integer N) { return EnterChainFromItsEnd(N, true); }},
      {"formula", "bytes", 1 << 18, SetLongFormula},
      {"evaluator", "bytes", 1 << 18, EvaluateLongFormula},
      {"open", "bytes", 1 << 18, OpenLongFormula},
  };
  std::printf(
      "\ngrowth: CPU time at n, 2n and 4n, the ratios (about 2 where the cost is linear), and the\n"
      "peak memory the run at 4n added, per unit of n\n");
  std::printf("%-10s %10s %-5s %10s %10s %10s %7s %7s %9s\n", "", "n", "", "t(n) s", "t(2n) s", "t(4n) s", "2n/n",
              "4n/2n", "peak B/n");
  for (const Case& c : cases) {
    const double t1 = c.Run(c.N), t2 = c.Run(2 * c.N);
    malloc_trim(0);
    ResetPeak();
    const long long base = PeakBytes();
    const double t4 = c.Run(4 * c.N);
    const double peak = static_cast<double>(PeakBytes() - base) / (4.0 * c.N);
    std::printf("%-10s %10d %-5s %10.4f %10.4f %10.4f %7.2f %7.2f %9.1f\n", c.Name, c.N, c.Unit, t1, t2, t4, t2 / t1,
                t4 / t2, peak);
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const Integer rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::string mode = argc > 2 ? argv[2] : "";
  if (mode == "growth") {
    GrowthTable();
    return 0;
  }
  const Figures k = RunGrid(rows);
  std::printf("CPU time of the one thread each side runs on (kelbox 1 thread, ixion calculate(0): 1 thread)\n");
  std::printf("%-10s %14s %14s %8s  %s\n", "", "kelbox", "ixion", "ratio", "goal");
#ifdef KELBOX_HAVE_IXION
  const bool alone = mode == "kelbox";
  const Figures x = alone ? Figures{} : RunIxion(rows);
#else
  const Figures x{};
#endif
  auto line = [&](const char* Name, double K, double X, const char* Unit, double Scale, const char* Goal) {
    if (X > 0)
      std::printf("%-10s %11.3f %-2s %11.3f %-2s %8.2f  %s\n", Name, K * Scale, Unit, X * Scale, Unit, K / X, Goal);
    else std::printf("%-10s %11.3f %-2s %14s %8s  %s\n", Name, K * Scale, Unit, "-", "-", Goal);
  };
  line("build", k.Build, x.Build, "s", 1, "< 2 s");
  line("full", k.Full, x.Full, "s", 1, "<= 0.5x ixion");
  line("edit 4", k.Edit4, x.Edit4, "ms", 1000, "< 0.2 ms");
  line("edit 10k", k.Edit10k, x.Edit10k, "ms", 1000, "<= 1x ixion");
  // Memory: each side's whole document per formula cell.
  line("memory", k.RssBytes, x.RssBytes, "B", 1, "whole document per formula cell, resident");
  line("", k.Bytes, x.Bytes, "B", 1, "the same from the allocator, the grid's cell pools included");
  std::printf("%-10s %11.0f B  per formula cell beyond the same text held plain, resident (goal <= 120)\n", "",
              k.BeyondRssBytes);
  std::printf("%-10s %11.0f B  the same from the allocator, the cell pools included\n", "", k.BeyondBytes);
  std::printf("check: E%d = %.0f (kelbox) %.0f (ixion)\n", rows, k.Check, x.Check);
  GrowthTable();
  return 0;
}
