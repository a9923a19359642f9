// The plain stored image of a grid, for tests that compare a grid before
// and after something that must leave it alone.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"

namespace kelbox::test {

inline std::vector<uint8_t> Image(TCustomKelGrid& g, bool Compress = false) {
  TMemoryStream s;
  g.SaveToStream(&s, Compress, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

}  // namespace kelbox::test
