// Any bytes read as a grid stream: the load ends with the sheet taken over
// or with an exception that leaves the grid as it was, never a crash, a read
// outside the input or an allocation of a size the input cannot justify.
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
    g->SetRows(3);
    g->SetCols(3);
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
  TKelGrid* g = Grid();
  const std::vector<uint8_t> before = fuzz::GridImage(g);
  TMemoryStream s;
  s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  try {
    g->LoadFromStream(&s);
  } catch (const Exception&) {
    // A rejected stream leaves the grid as it was.
    if (fuzz::GridImage(g) != before) std::abort();
  }
  return 0;
}
