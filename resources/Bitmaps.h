// The module's bitmap resources: small glyphs the grid and its strips draw
// (sort marks, filter buttons). Each is a picture in rows of characters with
// a colour per character, so the pictures live in the source and need no
// resource compiler.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelbox {

struct TResourceColor {
  char Key;
  uint32_t Rgb;  // 0xRRGGBB
};

struct TResourceBitmap {
  std::string_view Name;
  int Width, Height;
  const char* const* Rows;  // Height rows of Width characters
  const TResourceColor* Colors;
  int ColorCount;
};

// The resource of that name (compared without regard to ASCII case, as
// resource names are), or nullptr.
const TResourceBitmap* FindResourceBitmap(std::string_view Name);

}  // namespace kelbox
