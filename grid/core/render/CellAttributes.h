// What the painting of one cell reads, resolved once per cell: from the cell
// object, or for a position without one from its column and the defaults,
// with whatever the host assigned through OnGetCellData on top. The painter
// then works from these values instead of asking each source per step.
#pragma once

#include "platform/rtl/Export.h"

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct KELBOX_API TCellAttributes {
  // The kind the cell paints as: a bound body cell takes its editing kind
  // from its field (check box, date).
  TCellType CellType = ctEdit;
  TValueType ValueType = vtString;
  // The kind itself is a link (its text is blue whatever the font says).
  Boolean HyperLink = false;
  // A bound body cell shown as a check box: it has no text.
  Boolean CheckBoxField = false;

  // Background: the colour after OnDrawCellColor and the record, the brush
  // style (clear paints solid) and the hatch colour of a patterned brush.
  TColor BackColor = 0;
  TBrushStyle BrushStyle = bsSolid;
  TColor BiasColor = 0;
  // A raised button face instead of the frames.
  Boolean Ctl3D = false;
  // The hint mark shows (only resolved where marks are drawn at all).
  Boolean HasHint = false;

  // Text: margins inside the cell rectangle (screen pixels), layout.
  Integer TextLMargin = 0, TextTMargin = 0, TextRMargin = 0, TextBMargin = 0;
  Boolean WordWrap = false, AutoHeight = false, VerticalText = false, ShrinkToFit = false;
  Boolean ShowCurrencyLine = false;
  Integer FontAngle = 0;
  Integer Digits = 0;
  AnsiChar PasswordChar = 0;
  // The width an always-shown in-cell button takes off the text's right.
  Integer ButtonWidth = 0;

  // The numbers shown as ruled currency digits.
  Boolean CurrencyGrid() const {
    return (ValueType == vtCurrency && ShowCurrencyLine) || ValueType == vtChineseCurrency;
  }
  // The text goes through the word-wrapping layout.
  Boolean WrappedText() const {
    return !ShrinkToFit && FontAngle % 360 == 0 && !CurrencyGrid() && ValueType != vtBarCode &&
           (WordWrap || (AutoHeight && !VerticalText));
  }
};

}  // namespace kelbox
