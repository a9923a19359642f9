// Opens a grid file through the installed package, in a process of its own,
// and prints each cell that has a text as "A1<TAB>text"; a formula cell
// also prints its value as "A1=<TAB>value", computed on loading.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Variant.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: read_grid FILE.kld\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  kelbox::TKelGrid grid(nullptr);
  try {
    grid.LoadFromFile(kelbox::Utf8ToString(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], e.what());
    return 1;
  }
  for (kelbox::Integer row = 0; row < grid.GetRows(); ++row)
    for (kelbox::Integer col = 0; col < grid.GetCols(); ++col) {
      kelbox::TCellInfo* cell = grid.Cells(row, col);
      const kelbox::String text = cell->GetText();
      if (text.empty()) continue;
      const std::string label = kelbox::StringToUtf8(kelbox::CellLabelText(row, col));
      std::printf("%s\t%s\n", label.c_str(), kelbox::StringToUtf8(text).c_str());
      if (kelbox::IsFormulaText(text))
        std::printf("%s=\t%s\n", label.c_str(),
                    kelbox::StringToUtf8(kelbox::VarToStr(cell->GetFormulaValue())).c_str());
    }
  return 0;
}
