// What the grid-file fuzz target checks of each input, kept apart from the
// headless application so that a test can run the very same check: the
// grid's whole state as bytes, and two loads of the input into one grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"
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

// A sheet declares its rows in its head, and the grid keeps a size record
// for every one of them whether the file fills it or not: a load walks them
// all several times, which an unoptimised build under the sanitizers does
// some hundred times slower than the release library. A few bytes declaring
// millions of rows would then outlast an input's time by that cost alone,
// so such heads go no further in the grid-file targets; the release tests
// load and check a sheet declaring millions of rows through this same
// check.
inline constexpr int32_t MostRowsChecked = 1 << 16;

inline bool DeclaresMoreRowsThanChecked(const uint8_t* data, size_t size) {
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

}  // namespace kelbox::fuzz
