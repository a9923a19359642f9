// Moving through a large sheet by keys, with the repaints each key causes.
//
// The sheet: 100,000 rows x 20 columns (60 x 20 pixel cells), one frozen row
// and one frozen column, in a shown 1280 x 800 window, text in every tenth
// row's first column. The cases:
//   - FocusDown: Down 10,000 times from the first scrolling row (the view
//     follows the focus from the first page on, so most steps also scroll
//     one line);
//   - GrowBlockByRow: Shift+Down on a block that is already 10,000 x 20,
//     one row a step (the key table gives Shift+End to scrolling, so the
//     block is first set from code, and the step is what a user repeats).
// Each step is Qt's key event sent to the grid's window (which makes it
// WM_KEYDOWN) and the paint it asks for (UpdateWindow), so a step ends with
// its pixels in the window's backing image.
//
// Counters per step: the time (ms_per_step, CPU time of the process, over
// the steps not sampled) and, on every 100th step (outside the timing), the
// area its WM_PAINT messages repainted (wm_paint_px: their update regions;
// cells the focus change repaints at once are not in it) and the pixels
// that changed in the backing image (changed_px: what the user sees
// change). A cell is 1,200 pixels; the window 1,024,000.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <ctime>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace {

using namespace kelbox;

constexpr Integer kRows = 100000;
constexpr Integer kCols = 20;
constexpr int kSteps = 10000;

// Adds up the area the WM_PAINT messages repaint while Counting is set:
// the update region is sampled every 4 pixels in each direction.
class CountingGrid : public TKelGrid {
 public:
  explicit CountingGrid(TComponent* Owner) : TKelGrid(Owner) {}
  bool Counting = false;
  int64_t Painted = 0;

 protected:
  void WMPaint(TWMPaint& Message) override {
    if (Counting) {
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      if (GetUpdateRgn(GetHandle(), rgn, 0) > NULLREGION) {
        TRect box{};
        GetRgnBox(rgn, &box);
        for (Integer y = box.Top; y < box.Bottom; y += 4)
          for (Integer x = box.Left; x < box.Right; x += 4)
            if (PtInRegion(rgn, x, y)) Painted += 16;
      }
      DeleteObject(rgn);
    }
    TKelGrid::WMPaint(Message);
  }
};

struct Sheet {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  CountingGrid* G = nullptr;
  Sheet() {
    Form->SetBounds(0, 0, 1300, 820);
    G = new CountingGrid(Form.get());
    G->SetParent(Form.get());
    G->SetGridType(gtExcel);
    G->SetDefaultColWidth(60);
    G->SetDefaultRowHeight(20);
    G->SetCols(kCols);
    G->SetRows(kRows);
    for (Integer r = 0; r < kRows; r += 10) G->Cells(r, 0)->SetText(u"row");
    G->SetFixRowCount(1);
    G->SetFixColCount(1);
    G->SetBounds(0, 0, 1280, 800);
    Form->Show();
    ProcessMessages();
    G->UpdateScrollRange();
    G->SetFocus();
    G->Invalidate();
    UpdateWindow(G->GetHandle());
  }
  // The key as Qt delivers it to the grid's window.
  void Key(Qt::Key K, Qt::KeyboardModifiers Mods) {
    QKeyEvent press(QEvent::KeyPress, K, Mods);
    QCoreApplication::sendEvent(GetWindowWidget(G->GetHandle()), &press);
    QKeyEvent release(QEvent::KeyRelease, K, Mods);
    QCoreApplication::sendEvent(GetWindowWidget(G->GetHandle()), &release);
  }
  QImage Image() { return GetWindowImage(G->GetHandle())->copy(); }
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int64_t ChangedPixels(const QImage& A, const QImage& B) {
  int64_t n = 0;
  for (int y = 0; y < A.height(); ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(A.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(B.constScanLine(y));
    for (int x = 0; x < A.width(); ++x) n += a[x] != b[x];
  }
  return n;
}

template <typename Step>
void RunSteps(benchmark::State& state, Sheet& s, Step step) {
  int64_t invalidated = 0, changed = 0, sampled = 0, steps = 0, timed = 0;
  double ms = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) {
      const bool sample = i % 100 == 50;
      QImage before;
      const int64_t painted = s.G->Painted;
      if (sample) {
        state.PauseTiming();
        before = s.Image();
        s.G->Counting = true;
        step(s);
        UpdateWindow(s.G->GetHandle());
        s.G->Counting = false;
        invalidated += s.G->Painted - painted;
        changed += ChangedPixels(before, s.Image());
        ++sampled;
        state.ResumeTiming();
        continue;
      }
      const double t0 = CpuMs();
      step(s);
      UpdateWindow(s.G->GetHandle());
      ms += CpuMs() - t0;
      ++timed;
    }
    steps += kSteps;
  }
  state.counters["ms_per_step"] = timed ? ms / static_cast<double>(timed) : 0.0;
  state.counters["wm_paint_px"] = sampled ? static_cast<double>(invalidated) / static_cast<double>(sampled) : 0.0;
  state.counters["changed_px"] = sampled ? static_cast<double>(changed) / static_cast<double>(sampled) : 0.0;
}

void BM_FocusDown(benchmark::State& state) {
  Sheet s;
  s.G->SetFocusCell(1, 1);
  UpdateWindow(s.G->GetHandle());
  RunSteps(state, s, [](Sheet& x) { x.Key(Qt::Key_Down, Qt::NoModifier); });
  state.counters["final_row"] = s.G->GetCurrentRow();
}
BENCHMARK(BM_FocusDown)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GrowBlockByRow(benchmark::State& state) {
  Sheet s;
  s.G->SetFocusCell(1, 0);
  s.G->SelectCells(1, 0, 10000, kCols - 1);
  s.G->ShowCell(10000, 0);
  UpdateWindow(s.G->GetHandle());
  RunSteps(state, s, [](Sheet& x) { x.Key(Qt::Key_Down, Qt::ShiftModifier); });
  state.counters["final_rows"] = s.G->GetSelectionArea().Row2 - s.G->GetSelectionArea().Row1 + 1;
}
BENCHMARK(BM_GrowBlockByRow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
