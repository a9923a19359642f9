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
#include "grid/data/GridStreamFormat.h"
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

// A sheet declares its rows in its head, and the grid keeps a size record
// for every one of them whether the file fills it or not: a load walks them
// all several times, which an unoptimised build under the sanitizers does
// some hundred times slower than the release library. A few bytes declaring
// millions of rows would then outlast an input's time by that cost alone,
// so such heads go no further here; the release tests load and check a
// sheet declaring millions of rows through this same check.
constexpr int32_t MostRowsChecked = 1 << 16;

bool DeclaresMoreRowsThanChecked(const uint8_t* data, size_t size) {
  TMemoryStream s;
  s.WriteBuffer(data, static_cast<int64_t>(size));
  s.SetPosition(0);
  try {
    gridstream::TGridImage image;
    image.Reader = std::make_unique<gridstream::TImageReader>(&s);
    gridstream::ParseGridHead(image);
    return image.Block.Rows > MostRowsChecked;
  } catch (const Exception&) {
    return false;  // a head that does not read is the load's to refuse
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  TCustomKelGrid::SetInvariantReport(&Broken);
  Grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (DeclaresMoreRowsThanChecked(data, size)) return 0;
  if (!fuzz::LoadTwice(Grid(), data, size)) std::abort();
  return 0;
}
