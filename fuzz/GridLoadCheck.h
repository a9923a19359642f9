// What the grid-file fuzz target checks of each input, kept apart from the
// headless application so that a test can run the very same check: the
// grid's whole state as bytes, and two loads of the input into one grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox::fuzz {

// The grid as a plain, uncompressed grid stream; a grid whose save refuses
// (a picture it holds cannot be written back) is the refusal's message.
inline std::vector<uint8_t> GridImage(TCustomKelGrid* g) {
  TMemoryStream s;
  try {
    g->SaveToStream(&s, false, true);
  } catch (const Exception& e) {
    const std::string why = "refused: " + StringToUtf8(e.Message());
    return std::vector<uint8_t>(why.begin(), why.end());
  }
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// Loads the bytes into G twice, as a user opens the same file again: the
// second load starts from the sheet and settings the first one left. Each
// load takes the sheet over or raises leaving the grid as it was; false
// when a refused load changed the grid.
inline bool LoadTwice(TCustomKelGrid* g, const uint8_t* Data, size_t Size) {
  TMemoryStream s;
  s.WriteBuffer(Data, static_cast<int64_t>(Size));
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<uint8_t> before = GridImage(g);
    s.SetPosition(0);
    try {
      g->LoadFromStream(&s);
    } catch (const Exception&) {
      if (GridImage(g) != before) return false;
    }
  }
  return true;
}

}  // namespace kelbox::fuzz
