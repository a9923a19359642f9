// Puts a grid into a Qt layout through the installed package and reads back
// what it was given.
#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "grid/core/KelGrid.h"
#include "platform/controls/ControlHost.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new kelbox::TKelGrid(nullptr);
  layout->addWidget(new kelbox::TControlHost(grid, &window));
  grid->SetRows(5);
  grid->SetCols(3);
  grid->Cells(2, 1)->SetText(u"installed");
  window.resize(400, 300);
  window.show();
  app.processEvents();
  if (grid->Cells(2, 1)->GetText() != u"installed") {
    std::puts("the grid lost its text");
    return 1;
  }
  std::puts("ok");
  return 0;
}
