// Printing a large formatted sheet: cutting 1,000,000 rows x 10 columns
// into pages, and printing its first 100 pages to a PDF beside painting
// the same cells on the screen.
//
// The sheet has no cell objects: the grid paints and prints a position
// without one from its column (value type, digits, thousands separators,
// alignment) and asks two events for the rest: OnGetText for the number and
// OnGetCellData for what differs per cell (every tenth row bold, about one
// cell in seven coloured, a frame round every cell). So the content is a
// function of (row, column), and memory stays that of an empty sheet.
//
// BM_Paginate cuts the sheet at 500,000 and 1,000,000 rows; us_per_row is
// the CPU time of one pagination per row (the goal is under 1 us a row, and
// the same figure at both sizes: the work is linear in rows and columns).
//
// BM_PrintVsScreen prints 100 pages to a PDF file (the printer's own device
// context on Qt's PDF engine, the document begun and ended in the time) and
// paints the same cells with the grid's own paint into its offscreen
// backing image: the grid's window is one page's grid area in size and is
// scrolled to each page's first row, outside the time and without painting,
// so that the timed paint is the first paint of those cells. Each iteration
// takes pages neither side has shown before, and the two sides take turns
// at going first, page by page. The counters are the milliseconds per page
// of each side, their ratio print_over_screen (the goal: at most 1.5) and
// the PDF's bytes per page. Times are CPU time of the process, as the
// machine may be shared.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/printing/PageUnits.h"
#include "platform/printing/Printers.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "print/KelPrint.h"

namespace {

using namespace kelbox;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kCols = 10;
constexpr int kCellW = 64, kCellH = 20;
constexpr int kPrintedPages = 100;

long long Cents(int Row, int Col) {
  uint64_t x = static_cast<uint64_t>(Row) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(Col) * 0xC2B2AE3D27D4EB4Full;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return static_cast<long long>(x % 10000000ull);
}

// A sheet of Rows formatted rows in a form, with a print component linked
// and printing to a PDF file of its own.
class TPrintSheet {
 public:
  explicit TPrintSheet(Integer Rows) {
    FPdf = (QDir::tempPath() + "/kelbox-bench-printing.pdf").toStdU16String();
    auto* printer = new TPrinter(tpkNone);
    printer->SetOutputFileName(FPdf);
    delete SetPrinter(printer);
    G = new TKelGrid(&FForm);
    G->SetParent(&FForm);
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
    Print = std::make_unique<TKelPrint>(nullptr);
    Print->SetKelGrid(G);
    Print->SetShowProgress(false);
  }
  ~TPrintSheet() {
    Print.reset();
    delete SetPrinter(nullptr);
    QFile::remove(QString::fromStdU16String(FPdf));
  }
  // The window as large as one page's grid area, shown.
  void ShowPageWindow() {
    const TRect page = Print->GetPages().front();
    const Integer w = page.Right - page.Left + G->GetLSpace(), h = page.Bottom - page.Top + G->GetTSpace();
    FForm.SetBounds(0, 0, w + 40, h + 80);
    G->SetBounds(0, 0, w, h);
    FForm.Show();
    ProcessMessages();
    G->UpdateScrollRange();
  }
  // The grid scrolled so that row Row is its first. Nothing is painted: the
  // window's paint waits for Repaint.
  void ScrollTo(Integer Row) {
    G->ShowCell(std::min(Row + 200, G->GetRows() - 1), 0);
    G->ShowCell(Row, 0);
  }
  void Repaint() {
    G->Invalidate();
    UpdateWindow(G->GetHandle());
    QCoreApplication::sendPostedEvents();
  }
  // The PDF's size in bytes.
  double PdfBytes() const { return static_cast<double>(QFileInfo(QString::fromStdU16String(FPdf)).size()); }
  TKelGrid* G = nullptr;  // the form owns it
  std::unique_ptr<TKelPrint> Print;

 private:
  TForm FForm{nullptr};
  String FPdf;
};

void BM_Paginate(benchmark::State& state) {
  const Integer rows = static_cast<Integer>(state.range(0));
  TPrintSheet sheet(rows);
  Integer pages = 0;
  double cpu = 0;
  for (auto _ : state) {
    sheet.Print->Init();
    const double t0 = CpuSeconds();
    pages = sheet.Print->GetPageCount();
    cpu += CpuSeconds() - t0;
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = pages;
  state.counters["us_per_row"] = cpu / static_cast<double>(state.iterations()) / rows * 1e6;
}
BENCHMARK(BM_Paginate)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PrintVsScreen(benchmark::State& state) {
  TPrintSheet sheet(1000000);
  TPrinter* printer = Printer();
  const Integer total = sheet.Print->GetPageCount();
  sheet.ShowPageWindow();
  double printCpu = 0, screenCpu = 0, pdfBytes = 0;
  Integer shown = 0;  // pages printed and painted so far
  for (auto _ : state) {
    const Integer pages = std::min<Integer>(kPrintedPages, total - shown);
    if (pages <= 0) {
      state.SkipWithError("every page of the sheet has been shown");
      break;
    }
    double t0 = CpuSeconds();
    printer->BeginDoc();
    printCpu += CpuSeconds() - t0;
    for (Integer k = 1; k <= pages; ++k) {
      const Integer p = shown + k;
      const auto print = [&] {
        const double t = CpuSeconds();
        sheet.Print->PrintPage(p, k > 1);
        printCpu += CpuSeconds() - t;
      };
      const auto paint = [&] {
        // Pages run down the sheet; each begins at a whole row.
        sheet.ScrollTo(sheet.Print->GetPages()[static_cast<size_t>(p - 1)].Top / kCellH);
        const double t = CpuSeconds();
        sheet.Repaint();
        screenCpu += CpuSeconds() - t;
      };
      if (k % 2 != 0) {
        print();
        paint();
      } else {
        paint();
        print();
      }
    }
    t0 = CpuSeconds();
    printer->EndDoc();
    printCpu += CpuSeconds() - t0;
    pdfBytes += sheet.PdfBytes();
    shown += pages;
  }
  const double n = static_cast<double>(shown);
  const double ratio = screenCpu > 0 ? printCpu / screenCpu : 0;
  state.counters["pages"] = static_cast<double>(shown);
  state.counters["print_ms_per_page"] = printCpu / n * 1e3;
  state.counters["screen_ms_per_page"] = screenCpu / n * 1e3;
  state.counters["print_over_screen"] = ratio;  // goal: at most 1.5
  state.counters["pdf_kB_per_page"] = pdfBytes / n / 1e3;
  std::printf(
      "printing: %.3f ms a page to PDF (%.1f kB a page), %.3f ms the first paint of the same cells on screen, "
      "ratio %.2f (goal <= 1.5)\n",
      printCpu / n * 1e3, pdfBytes / n / 1e3, screenCpu / n * 1e3, ratio);
}
BENCHMARK(BM_PrintVsScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
