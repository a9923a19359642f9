// Drawing a cell's barcode: the settings of a cell (or of a print job)
// gathered in one record and drawn through TKelBarcode.
#pragma once

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/Export.h"

namespace kelbox {

struct KELBOX_API TBarCodeInfo {
  String Text;
  Integer Modul = 1;         // narrow element width in pixels
  double Ratio = 2.0;        // wide-to-narrow ratio
  TKelBarcodeType Typ = bcCodeEAN13;
  Boolean Checksum = false;
  TKelCheckSumMethod CheckSumMethod = csmModulo10;
  double Angle = 0.0;        // degrees, counter-clockwise
  TColor Color = 0x00FFFFFF; // background
  TColor ColorBar = 0;       // bars and text
  Boolean ShowText = false;
  Integer Height = 0;        // pixels across the bars' length
};

// Sizes Graphic to the barcode's extent (at 90 and 270 degrees Info.Height
// wide and the barcode's width high), fills it with Info.Color and, unless
// the text is blank, draws the bars and with ShowText the text under them.
// Canvas is where it is drawn; when it is nullptr the graphic must be a
// TBitmap, whose own canvas is used (EInvalidGraphicOperation otherwise).
// The barcode's own errors ("Barcode must be numeric", ...) pass through.
KELBOX_API void DrawBarCode(TGraphic* Graphic, TCanvas* Canvas, const TBarCodeInfo& Info);

}  // namespace kelbox
