// Any bytes read as a grid stream, twice into one grid: each load ends with
// the sheet taken over or with an exception that leaves the grid as it was,
// never a crash, a read outside the input, an allocation of a size the input
// cannot justify or a broken invariant of the grid when a load ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzGrid.h"
#include "fuzz/GridLoadCheck.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"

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

// Every structure operation checks the grid's invariants as it returns, in
// a build without assertions too.
void Broken(const TCustomKelGrid&, const std::string& What) {
  std::fprintf(stderr, "grid invariant broken: %s\n", What.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  TCustomKelGrid::SetInvariantReport(&Broken);
  Grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzz::DeclaresMoreRowsThanChecked(data, size)) return 0;
  if (!fuzz::LoadTwice(Grid(), data, size)) std::abort();
  return 0;
}
