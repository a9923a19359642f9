// The cells a grid load has made, remembered by column so that later ones
// can copy them. A sheet's records mostly repeat: in a column, a new cell
// whose record differs from an earlier new cell's in the text alone ends
// with that cell's format, so it takes a copy of it (and its font) instead
// of having its record parsed and applied field by field. Only records
// whose applying depends on nothing but their bytes and the column are
// remembered: no names, side texts, items, pictures, rich text, spans,
// edges, 3-D look or automatic height, and no type whose setters rewrite
// the text.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kelbox {

class TCellInfo;

class KELBOX_API TCellTemplates {
 public:
  TCellTemplates();
  ~TCellTemplates();
  TCellTemplates(const TCellTemplates&) = delete;
  TCellTemplates& operator=(const TCellTemplates&) = delete;

  // Reads the record of Size bytes at Data into Cell, which the load has
  // just made (it has no side block yet): from a remembered cell when one
  // matches, else as InternalLoadFromStream2 does for a fresh cell, then
  // remembering Cell when its record qualifies. Raises EReadError on a
  // damaged record as that does.
  void Load(TCellInfo& Cell, const uint8_t* Data, int32_t Size);

  struct TEntry;

 private:
  std::vector<std::vector<std::unique_ptr<TEntry>>> FColumns;
};

}  // namespace kelbox
