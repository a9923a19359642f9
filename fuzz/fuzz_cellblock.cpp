// Any bytes read as a cell block: the cells take the block, or an exception
// stops it where it is damaged and the cells before keep what they took;
// the grid stays whole (its size as it was, and it saves), never a crash,
// a read outside the input or an allocation of a size the input cannot
// justify.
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
  // The first byte picks the reader and the destination.
  const uint8_t mode = data[0];
  TMemoryStream s;
  s.WriteBuffer(data + 1, static_cast<int64_t>(size - 1));
  s.SetPosition(0);
  try {
    if (mode & 1) g->LoadCellsFromStream_OnlyText(&s, (mode >> 1) & 3, (mode >> 3) & 3);
    else g->LoadCellsFromStream(&s, (mode >> 1) & 3, (mode >> 3) & 3, (mode & 0x20) != 0, (mode & 0x40) != 0);
  } catch (const Exception&) {
    // A block stopped half way leaves a whole grid of its size: it saves.
    if (g->GetRows() != 4 || g->GetCols() != 4) std::abort();
    fuzz::GridImage(g);
  }
  return 0;
}
