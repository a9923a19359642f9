// Any bytes read as a spreadsheet workbook: the import ends with the sheet
// taken over or with an EImportError that leaves the grid as it was, never
// a crash, a read outside the input or an allocation the input cannot
// justify. The first byte chooses how the rest is read: odd as a .csv file,
// even as whatever kind of workbook it is. The area read is kept small so
// that a far cell, or a merged area over the whole sheet (the grid keeps a
// cell for each position it covers), costs no time in building the grid;
// the whole file is still parsed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/FuzzGrid.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"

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
  if (size < 1) return 0;
  TKelGrid* g = Grid();
  const std::vector<uint8_t> before = fuzz::GridImage(g);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    ImportWorkbookBytes(*g, bytes, (data[0] & 1) ? wfCsv : wfDetect, TImportArea{0, 0, 127, 15, 0});
  } catch (const EImportError&) {
    if (fuzz::GridImage(g) != before) std::abort();
  }
  return 0;
}
