// TCurrencyLook: how the grid shows currency cells: the symbol put before
// the amount, the digits after the decimal point, the width of one digit's
// column in a ruled currency cell and the colours of its rules. A record of
// settings; the grid's setters repaint when one changes.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct TCurrencyLook {
  TColor SeparatorColor = 0xC0C0C0;
  Integer Digits = 2, CellWidth = 12;
  String Symbol;
  TColor DecimalSeparatorColor = 0x0000FF, ThousandSeparatorColor = 0x008000;
};

class TCanvas;

// The ruled look of a money cell in Look: Digits (the amount as text, its
// point and separators skipped) one per column from TextRect's right edge,
// the columns' lines across LineRect, Symbol in a column before them; a
// zero Value draws the lines alone. Every painter of money cells, and any
// sample of them, goes through this one routine.
KELBOX_API void DrawCurrencyColumns(TCanvas* Canvas, const TCurrencyLook& Look, const TRect& LineRect,
                                    const TRect& TextRect, Integer TextTop, TColor DecimalLineColor,
                                    TColor ThousandLineColor, const String& Symbol, const String& Digits, double Value,
                                    char MaskChar, bool Chinese);

}  // namespace kelbox
