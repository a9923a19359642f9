// TCurrencyLook: how the grid shows currency cells: the symbol put before
// the amount, the digits after the decimal point, the width of one digit's
// column in a ruled currency cell and the colours of its rules. A record of
// settings; the grid's setters repaint when one changes.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct TCurrencyLook {
  TColor SeparatorColor = 0xC0C0C0;
  Integer Digits = 2, CellWidth = 12;
  String Symbol;
  TColor DecimalSeparatorColor = 0x0000FF, ThousandSeparatorColor = 0x008000;
};

}  // namespace kelbox
