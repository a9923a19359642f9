// What of a sheet's look the grid shows otherwise than the sheet does,
// gathered cell by cell while an import makes the cells, and told in the
// import's note: a sentence for each kind, naming the first cells.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox::gridimport {

enum TLookLoss : uint8_t {
  llDoubleBorder,      // a double line shown as one thick line
  llDarkPattern,       // a heavy pattern shown with the grid's thin hatch
  llDotPattern,        // a dotted grey shown as a plain fill of its shade
  llScript,            // superscript or subscript shown on the line
  llLinkAddressShown,  // a link whose cell shows its address in place of its text
  llLinkOnValue,       // a link on a number or a formula, kept without it
  llLinkInWorkbook,    // a link to a place in the workbook, kept as plain text
  llLinkOtherScheme,   // a link to a file or another kind of address, kept as plain text
  LookLossCount
};

class TLookLosses {
 public:
  // The cell at (Row, Col) of the sheet (0-based) shows Kind otherwise.
  void Add(TLookLoss Kind, int32_t Row, int32_t Col);
  // A sentence for each kind that any cell had.
  void Notes(std::vector<String>& Out) const;

 private:
  static constexpr size_t Named = 20;
  std::array<std::vector<std::pair<int32_t, int32_t>>, LookLossCount> FCells;
  std::array<int64_t, LookLossCount> FCount{};
};

}  // namespace kelbox::gridimport
