// Puts a grid into a Qt layout through the installed package, floats a
// chart over its cells and fills it, and reads back what both were given.
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "content/chart/KelChart.h"
#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellBarcode.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlHost.h"
#include "platform/graphics/Bitmap.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new kelbox::TKelGrid(nullptr);
  layout->addWidget(new kelbox::TControlHost(grid, &window));
  grid->SetRows(5);
  grid->SetCols(3);
  grid->Cells(2, 1)->SetText(u"installed");
  kelbox::TKelChart* chart = grid->InsertChart(u"Totals", 1, 1, false);
  if (chart == nullptr) {
    std::puts("the grid made no chart");
    return 1;
  }
  kelbox::TKelSeries* series = chart->AddSeries(kelbox::stVertBar);
  series->Add(3.0, u"north");
  series->Add(5.0, u"south");
  window.resize(400, 300);
  window.show();
  app.processEvents();
  if (grid->Cells(2, 1)->GetText() != u"installed") {
    std::puts("the grid lost its text");
    return 1;
  }
  if (grid->GetChart(u"Totals") != chart || chart->Series(0)->Count() != 2) {
    std::puts("the chart lost its series");
    return 1;
  }
  // The cell model's unit routines come with their headers, exported.
  kelbox::TBitmap scratch;
  if (kelbox::ColToColText(27) != u"AB" || kelbox::SetBit(0, 3) != 8 ||
      kelbox::CanvasTextWidth(scratch.GetCanvas(), u"installed") <= 0) {
    std::puts("the cell model's routines answer wrongly");
    return 1;
  }
  // A barcode drawn from its settings, as a program prints one of its own.
  kelbox::TBarCodeInfo code;
  code.Text = u"4006381333931";
  code.Height = 40;
  kelbox::TBitmap bars;
  kelbox::DrawBarCode(&bars, nullptr, code);
  int dark = 0;
  for (int x = 0; x < bars.GetWidth(); ++x) dark += bars.GetCanvas()->GetPixel(x, 10) == 0 ? 1 : 0;
  if (bars.GetHeight() != 40 || dark == 0) {
    std::puts("the barcode was not drawn");
    return 1;
  }
  std::puts("ok");
  return 0;
}
