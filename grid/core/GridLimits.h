// The saturating arithmetic that keeps the grid's running totals, offsets
// and client coordinates inside the 32-bit range. Sizes are taken as given
// (0 .. INT32_MAX), but a sheet can be far taller than 2^31 pixels
// (millions of rows, or a few huge ones): its totals and edges then stop at
// the end of the range instead of wrapping, so everything past that point
// lies at the far edge, out of view.
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox {

// V held inside the 32-bit range.
constexpr Integer ClampToInt(int64_t V) {
  return V > INT32_MAX ? INT32_MAX : V < INT32_MIN ? INT32_MIN : static_cast<Integer>(V);
}

// The sum of 32-bit values, taken in 64 bits and held inside the 32-bit
// range.
template <class... T>
constexpr Integer SaturatedSum(T... V) {
  return ClampToInt((int64_t{0} + ... + static_cast<int64_t>(V)));
}

// Coordinates handed to the painting routines stay within +-MaxPaintCoord:
// far outside any device, and what painting does with an edge (adds lines,
// margins or a second width, takes halves) cannot leave the 32-bit range. A
// cell reaching beyond it is cut there, out of sight.
constexpr Integer MaxPaintCoord = 1 << 29;

constexpr Integer PaintCoord(int64_t V) {
  return V > MaxPaintCoord ? MaxPaintCoord : V < -MaxPaintCoord ? -MaxPaintCoord : static_cast<Integer>(V);
}

}  // namespace kelbox
