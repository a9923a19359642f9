// Any bytes read as a grid file and, when the load takes them, the sheet
// painted: at its top left and again scrolled to its last cell, which brings
// the footer rows, the right-hand columns and the merged blocks there into
// view. A stored sheet of any shape paints without a crash, a read outside
// the cells or an unbounded loop.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzGrid.h"
#include "fuzz/GridLoadCheck.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/Paint.h"

using namespace kelbox;

namespace {

// One grid window for every input: a window per input would make the run
// crawl. A load that is refused leaves the previous sheet, which paints
// again at no harm.
TKelGrid* Grid() {
  static TKelGrid* grid = [] {
    auto* g = new TKelGrid;
    g->SetBounds(0, 0, 320, 200);
    return g;
  }();
  return grid;
}

void PaintNow(TKelGrid* g) {
  g->CalViewRegion();
  InvalidateRect(g->GetHandle(), nullptr, 0);
  UpdateWindow(g->GetHandle());
  const QImage* img = GetWindowImage(g->GetHandle());
  if (img == nullptr || img->isNull()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  PaintNow(Grid());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A few bytes declaring millions of rows cost their walk alone, which the
  // grid-file target and the release tests check.
  if (fuzz::DeclaresMoreRowsThanChecked(data, size)) return 0;
  TKelGrid* g = Grid();
  TMemoryStream s;
  s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  try {
    g->LoadFromStream(&s);
  } catch (const Exception&) {
    return 0;
  }
  PaintNow(g);
  if (g->GetRows() > 0 && g->GetCols() > 0) {
    g->SetFocusCell(g->GetRows() - 1, g->GetCols() - 1);
    PaintNow(g);
    g->SetFocusCell(0, 0);
  }
  return 0;
}
