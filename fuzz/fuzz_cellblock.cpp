// Any bytes read as a cell block: the cells take the block or an exception
// leaves the grid as it was, never a crash, a read outside the input or an
// allocation of a size the input cannot justify.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzGrid.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {

TKelGrid* Grid() {
  static TKelGrid* grid = [] {
    auto* g = new TKelGrid;
    g->SetRows(4);
    g->SetCols(4);
    g->SetColVisible(1, false);
    g->BeginUpdate();
    return g;
  }();
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  Grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TKelGrid* g = Grid();
  const std::vector<uint8_t> before = fuzz::GridImage(g);
  // The first byte picks the reader and the destination.
  const uint8_t mode = data[0];
  TMemoryStream s;
  s.WriteBuffer(data + 1, static_cast<int64_t>(size - 1));
  s.SetPosition(0);
  try {
    if (mode & 1) g->LoadCellsFromStream_OnlyText(&s, (mode >> 1) & 3, (mode >> 3) & 3);
    else g->LoadCellsFromStream(&s, (mode >> 1) & 3, (mode >> 3) & 3, (mode & 0x20) != 0, (mode & 0x40) != 0);
  } catch (const Exception&) {
    // A rejected block leaves the grid as it was.
    if (fuzz::GridImage(g) != before) std::abort();
  }
  return 0;
}
