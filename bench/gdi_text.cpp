// A 1920x1080 window's worth of short cell texts with frames (about 2,000
// cells of 64x16 pixels), drawn through the DC routines and, for
// comparison, with plain QPainter calls. Time per frame.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "platform/graphics/GDI.h"

namespace {
using namespace kelbox;

// Both benchmarks walk the same grid of whole cells: 1920 / 64 = 30 columns by 1080 / 16 = 67
// rows, 2,010 cells a frame. The last 8 pixel rows are filled but get no cell.
constexpr int kW = 1920, kH = 1080, kCellW = 64, kCellH = 16;

// Row 2, column 5 gives "205.25". The text is ASCII, so widening each char gives valid UTF-16.
// Both sides build it inside the timed loop.
String CellText(int r, int c) {
  const std::string s = std::to_string(r * 100 + c) + ".25";
  return String(s.begin(), s.end());
}

void BM_DeviceContext(benchmark::State& state) {
  QImage img(kW, kH, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&img);
  LOGFONT lf;
  // A negative height asks for the character height in pixels, matching setPixelSize(12) below.
  lf.lfHeight = -12;
  SetLogFontFaceName(lf, u"宋体");
  HFONT font = CreateFontIndirect(&lf);
  SelectObject(dc, font);
  HBRUSH back = CreateSolidBrush(RGB(255, 255, 255));
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  SelectObject(dc, grid);
  SetBkMode(dc, TRANSPARENT);
  int cells = 0;
  for (auto _ : state) {
    TRect all{0, 0, kW, kH};
    FillRect(dc, &all, back);
    cells = 0;
    for (int y = 0, r = 0; y + kCellH <= kH; y += kCellH, ++r)
      for (int x = 0, c = 0; x + kCellW <= kW; x += kCellW, ++c) {
        // LineTo leaves out its end point. For the cell at 0,0 the first line covers x = 63, y = 0
        // to 14, and the second starts on the corner pixel and runs along y = 15 from x = 63 to 0.
        // The QPainter lines include both ends, hence their different coordinates.
        MoveToEx(dc, x + kCellW - 1, y, nullptr);
        LineTo(dc, x + kCellW - 1, y + kCellH - 1);
        LineTo(dc, x - 1, y + kCellH - 1);
        // Right and bottom are exclusive: 59 x 14 pixels, as in the QRect of the other side.
        TRect cell{x + 2, y + 1, x + kCellW - 3, y + kCellH - 1};
        DrawText(dc, CellText(r, c), &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        ++cells;
      }
    benchmark::DoNotOptimize(GetDCImage(dc)->constBits());
  }
  state.counters["cells"] = cells;
  // The DC goes first: a font or pen must not be deleted while selected into one.
  DeleteDC(dc);
  DeleteObject(font);
  DeleteObject(back);
  DeleteObject(grid);
}
BENCHMARK(BM_DeviceContext)->Unit(benchmark::kMillisecond);

void BM_PlainQPainter(benchmark::State& state) {
  QImage img(kW, kH, QImage::Format_RGB32);
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  int cells = 0;
  for (auto _ : state) {
    // A painter is begun and ended within each frame, so that cost is timed; the DC above lives
    // across frames.
    QPainter p(&img);
    p.fillRect(0, 0, kW, kH, Qt::white);
    p.setFont(font);
    cells = 0;
    for (int y = 0, r = 0; y + kCellH <= kH; y += kCellH, ++r)
      for (int x = 0, c = 0; x + kCellW <= kW; x += kCellW, ++c) {
        // QPainter uses one pen for lines and text, so it changes twice per cell.
        p.setPen(QColor(192, 192, 192));
        p.drawLine(x + kCellW - 1, y, x + kCellW - 1, y + kCellH - 2);
        p.drawLine(x + kCellW - 1, y + kCellH - 1, x, y + kCellH - 1);
        p.setPen(Qt::black);
        const String t = CellText(r, c);
        p.drawText(QRect(x + 2, y + 1, kCellW - 5, kCellH - 2), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromUtf16(t.data(), static_cast<qsizetype>(t.size())));
        ++cells;
      }
    p.end();
    benchmark::DoNotOptimize(img.constBits());
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_PlainQPainter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks the platform plugin. The 0 keeps a value
  // already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
