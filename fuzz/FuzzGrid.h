// What the grid's fuzz targets share besides the headless application
// (FuzzQt.h): the grid's whole state as bytes, so a target can tell that a
// rejected input changed nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz/FuzzQt.h"
#include "grid/core/KelGrid.h"

namespace kelbox::fuzz {

// The grid as a plain, uncompressed grid stream.
inline std::vector<uint8_t> GridImage(TKelGrid* g) {
  TMemoryStream s;
  g->SaveToStream(&s, false, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

}  // namespace kelbox::fuzz
