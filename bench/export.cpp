// Exporting a 1,000,000-cell sheet (100,000 x 10, texts and numbers, one
// cell in ten formatted) as an .xlsx workbook, beside libxlsxwriter alone
// writing the same values and formats in the same run. Counters: export /
// raw (1.0: as fast as the library alone; goal at most 1.25) and the peak
// resident memory of the export against the grid's own (goal: the grid plus
// 64 MiB), read from the kernel's high-water mark after resetting it. And
// the same export into a workbook that exists, beside one into a new file.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace {
using namespace kelbox;
using Clock = std::chrono::steady_clock;

constexpr Integer kRows = 100000;
constexpr Integer kCols = 10;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The process's CPU time in seconds: on a machine shared with other work,
// what each side costs apart from the time it waits for a processor.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long long StatusKb(const char* Key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(Key) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
  return 0;
}

// The high-water mark starts again from the present size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool Text(Integer C) { return C % 2 == 0; }
String TextOf(Integer R, Integer C) { return u"Item " + IntToStr(R) + u"-" + IntToStr(C); }
double NumberOf(Integer R, Integer C) { return (R * 7919 + C * 104729) % 1000000 + 0.25; }
// 0: plain, 1: filled, 2: bold.
int Look(Integer R, Integer C) {
  switch ((R * kCols + C) % 20) {
    case 3: return 1;
    case 13: return 2;
    default: return 0;
  }
}

void Fill(TKelGrid& g) {
  g.SetGridType(gtExcel);
  g.SetCols(kCols);
  g.SetRows(kRows);
  for (Integer r = 0; r < kRows; ++r) {
    for (Integer c = 0; c < kCols; ++c) {
      TCellInfo* cell = g.Cells(r, c);
      if (Text(c)) {
        cell->SetText(TextOf(r, c));
      } else {
        cell->SetValueType(vtFloat);
        cell->SetDigits(2);
        cell->SetText(IntToStr((r * 7919 + c * 104729) % 1000000) + u".25");
      }
      if (Look(r, c) == 1) cell->SetBackColor(clYellow);
      if (Look(r, c) == 2) cell->GetFont()->SetStyle(TFontStyles{fsBold});
    }
  }
}

// The values as a program that writes with the library alone holds them:
// texts in UTF-8 and numbers, made before either side is timed, as the
// grid's cells are.
struct TRawValues {
  std::vector<std::string> Texts;
  std::vector<double> Numbers;
};

TRawValues RawValues() {
  TRawValues v;
  v.Texts.reserve(static_cast<size_t>(kRows * kCols));
  v.Numbers.reserve(static_cast<size_t>(kRows * kCols));
  for (Integer r = 0; r < kRows; ++r)
    for (Integer c = 0; c < kCols; ++c) {
      v.Texts.push_back(Text(c) ? StringToUtf8(TextOf(r, c)) : std::string());
      v.Numbers.push_back(Text(c) ? 0.0 : NumberOf(r, c));
    }
  return v;
}

// The same values and looks through the library alone, in its
// constant-memory mode.
bool RawWrite(const std::string& Path, const std::string& TmpDir, const TRawValues& Values) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(TmpDir.c_str());
  lxw_workbook* book = workbook_new_opt(Path.c_str(), &options);
  if (!book) return false;
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* formats[2][3];
  for (int number = 0; number < 2; ++number)
    for (int look = 0; look < 3; ++look) {
      lxw_format* f = workbook_add_format(book);
      format_set_font_name(f, "Tahoma");
      format_set_font_size(f, 8);
      format_set_align(f, LXW_ALIGN_LEFT);
      format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
      format_set_num_format(f, number ? "#,##0.00_ " : "@");
      if (look == 1) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, 0xFFFF00);
      }
      if (look == 2) format_set_bold(f);
      formats[number][look] = f;
    }
  for (Integer c = 0; c < kCols; ++c) worksheet_set_column_pixels(sheet, c, c, 64, nullptr);
  for (Integer r = 0; r < kRows; ++r) {
    worksheet_set_row(sheet, r, 13, nullptr);
    for (Integer c = 0; c < kCols; ++c) {
      lxw_format* f = formats[Text(c) ? 0 : 1][Look(r, c)];
      const size_t at = static_cast<size_t>(r * kCols + c);
      if (Text(c)) worksheet_write_string(sheet, r, c, Values.Texts[at].c_str(), f);
      else worksheet_write_number(sheet, r, c, Values.Numbers[at], f);
    }
  }
  return workbook_close(book) == LXW_NO_ERROR;
}

void BM_Export(benchmark::State& state) {
  const long long before = StatusKb("VmRSS");
  TKelGrid grid;
  Fill(grid);
  const long long gridKb = StatusKb("VmRSS") - before;
  const TRawValues values = RawValues();
  QTemporaryDir dir;
  const std::string tmp = dir.path().toStdString();
  double exportS = 0, rawS = 0, exportCpu = 0, rawCpu = 0;
  long long peakKb = 0, rawPeakKb = 0;
  for (auto _ : state) {
    ResetPeak();
    const long long base = StatusKb("VmRSS");
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    if (!grid.ExportToExcel(dir.filePath("grid.xlsx").toStdU16String()))
      state.SkipWithError(StringToUtf8(grid.GetExportError()).c_str());
    auto t1 = Clock::now();
    exportCpu += CpuSeconds() - c0;
    peakKb = StatusKb("VmHWM") - base;
    ResetPeak();
    const long long rawBase = StatusKb("VmRSS");
    const double c2 = CpuSeconds();
    auto t2 = Clock::now();
    if (!RawWrite(dir.filePath("raw.xlsx").toStdString(), tmp, values)) state.SkipWithError("libxlsxwriter failed");
    auto t3 = Clock::now();
    rawCpu += CpuSeconds() - c2;
    rawPeakKb = StatusKb("VmHWM") - rawBase;
    exportS += Seconds(t0, t1);
    rawS += Seconds(t2, t3);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["export_s"] = exportS / it;
  state.counters["raw_s"] = rawS / it;
  state.counters["export_vs_raw"] = exportS / rawS;  // goal: at most 1.25
  state.counters["export_cpu_s"] = exportCpu / it;
  state.counters["raw_cpu_s"] = rawCpu / it;
  state.counters["export_vs_raw_cpu"] = exportCpu / rawCpu;
  state.counters["grid_MiB"] = gridKb / 1024.0;
  state.counters["export_peak_MiB"] = peakKb / 1024.0;  // goal: at most 64 above the grid
  std::printf(
      "\nexport %.3f s vs raw libxlsxwriter %.3f s: %.2fx (goal <= 1.25)\n"
      "CPU time: export %.3f s vs raw libxlsxwriter %.3f s: %.2fx\n"
      "grid %.1f MiB; export peak %.1f MiB above it (raw writer alone %.1f MiB; goal <= 64)\n",
      exportS / it, rawS / it, exportS / rawS, exportCpu / it, rawCpu / it, exportCpu / rawCpu, gridKb / 1024.0,
      peakKb / 1024.0, rawPeakKb / 1024.0);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same sheet exported into a workbook the user has (three small sheets,
// the first of which it replaces) beside an export into a new file, in the
// same run. Counter: into /
// new (goal: at most 1.5), and the peak memory of each above the grid.
void BM_ExportIntoWorkbook(benchmark::State& state) {
  const long long before = StatusKb("VmRSS");
  TKelGrid grid;
  Fill(grid);
  const long long gridKb = StatusKb("VmRSS") - before;
  QTemporaryDir dir;
  // The workbook: three sheets of a few cells.
  const QString book = dir.filePath("book.xlsx");
  {
    TKelGrid small;
    small.SetRows(3);
    small.SetCols(3);
    small.Cells(0, 0)->SetText(u"kept");
    small.Cells(1, 1)->SetText(u"42");
    for (Integer sheet = 0; sheet < 3; ++sheet)
      if (!small.ExportToExcel(book.toStdU16String(), u"", nullptr, false, nullptr, true, sheet, u""))
        state.SkipWithError(StringToUtf8(small.GetExportError()).c_str());
  }
  double newS = 0, intoS = 0, newCpu = 0, intoCpu = 0;
  long long newPeakKb = 0, intoPeakKb = 0;
  for (auto _ : state) {
    const QString fresh = dir.filePath("new.xlsx"), into = dir.filePath("into.xlsx");
    QFile::remove(fresh);
    QFile::remove(into);
    QFile::copy(book, into);
    ResetPeak();
    long long base = StatusKb("VmRSS");
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    if (!grid.ExportToExcel(fresh.toStdU16String())) state.SkipWithError(StringToUtf8(grid.GetExportError()).c_str());
    auto t1 = Clock::now();
    newCpu += CpuSeconds() - c0;
    newPeakKb = StatusKb("VmHWM") - base;
    ResetPeak();
    base = StatusKb("VmRSS");
    const double c2 = CpuSeconds();
    auto t2 = Clock::now();
    if (!grid.ExportToExcel(into.toStdU16String(), u"", nullptr, false, nullptr, true, 0, u""))
      state.SkipWithError(StringToUtf8(grid.GetExportError()).c_str());
    auto t3 = Clock::now();
    intoCpu += CpuSeconds() - c2;
    intoPeakKb = StatusKb("VmHWM") - base;
    newS += Seconds(t0, t1);
    intoS += Seconds(t2, t3);
  }
  const double it = static_cast<double>(state.iterations());
  state.counters["new_s"] = newS / it;
  state.counters["into_s"] = intoS / it;
  state.counters["into_vs_new"] = intoS / newS;  // goal: at most 1.5
  state.counters["into_vs_new_cpu"] = intoCpu / newCpu;
  state.counters["new_peak_MiB"] = newPeakKb / 1024.0;
  state.counters["into_peak_MiB"] = intoPeakKb / 1024.0;
  std::printf(
      "\ninto a workbook %.3f s vs into a new file %.3f s: %.2fx (goal <= 1.5)\n"
      "CPU time: into a workbook %.3f s vs into a new file %.3f s: %.2fx\n"
      "grid %.1f MiB; peak above it: into a workbook %.1f MiB, into a new file %.1f MiB\n",
      intoS / it, newS / it, intoS / newS, intoCpu / it, newCpu / it, intoCpu / newCpu, gridKb / 1024.0,
      intoPeakKb / 1024.0, newPeakKb / 1024.0);
}
BENCHMARK(BM_ExportIntoWorkbook)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
