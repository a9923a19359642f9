// Lengths between screen pixels, printer pixels, millimetres and inches,
// the printer's page geometry and paper, and the rounding every printed
// position goes through. One inch is 25.4 mm throughout.
//
// The screen conversions are also the grid's own (column widths in
// millimetres, the designer's rulers), so their rounding is part of what
// stored sizes mean: a result "to nearest" rounds halves to even.
//
// Without any printer the page routines answer as an A4 page at 96 pixels
// per inch would: 793 x 1122 pixels, no offsets, paper index 9 of
// 2100 x 2970 tenths of a millimetre.
#pragma once

#include <cstdint>

#include "platform/printing/Printers.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Halves away from zero, decided on the value already rounded to 4
// decimals (0.49996 gives 1, 2.49994 gives 2). NaN gives 0; values beyond
// the 64-bit range are held at its ends.
KELBOX_API int64_t RoundHalfAway(double Value);

// The screen's logical pixels per inch. Tests pin it (0 gives the screen's
// own back) so that conversions do not depend on the desktop they run on.
KELBOX_API Integer ScreenPixelsPerInchX();
KELBOX_API Integer ScreenPixelsPerInchY();
KELBOX_API void SetScreenPixelsPerInch(Integer X, Integer Y);

// Pixels to a physical unit are not rounded.
KELBOX_API double PixelToXmm(Integer Value);
KELBOX_API double PixelToYmm(Integer Value);
KELBOX_API double PixelToXInch(Integer Value);
KELBOX_API double PixelToYInch(Integer Value);
KELBOX_API Integer XmmToPixel(double Value);
KELBOX_API Integer YmmToPixel(double Value);
KELBOX_API Integer XInchToPixel(double Value);
KELBOX_API Integer YInchToPixel(double Value);
// Halves away from zero, as the page composition places its bands.
KELBOX_API Integer MmToScreenPixelX(double Value);

// A size in pixels: halves to the even neighbour, NaN as 0, values beyond
// the 32-bit range held at its ends.
KELBOX_API Integer RoundPixels(double Value);

// The page of the application's printer (Printer()).
KELBOX_API bool PrinterExists();
KELBOX_API Integer PrinterWidth();
KELBOX_API Integer PrinterHeight();
KELBOX_API Integer PrinterOffsetX();
KELBOX_API Integer PrinterOffsetY();
// Pixels per inch of a device context; the printer's own resolution when
// DC is null; 96 without a printer (the context is then not consulted).
KELBOX_API Integer HPointsPerInch(HDC DC = nullptr);
KELBOX_API Integer VPointsPerInch(HDC DC = nullptr);
// The context the page is converted for: the printer's while it prints a
// document, else null, which the routines here read as the printer itself
// (a printer has no context between documents; none without a printer).
KELBOX_API HDC ConvertDC();
// Printer pixels per screen pixel.
KELBOX_API double ScalX(HDC DC = nullptr);
KELBOX_API double ScalY(HDC DC = nullptr);
KELBOX_API Integer PrinterPixelsPer100mm();
KELBOX_API Integer PrinterPixelsPer100mmY();
KELBOX_API Integer MmToPrinterPixelX(double Mm);
KELBOX_API Integer MmToPrinterPixelY(double Mm);

// The paper index (9 = A4, 256 = a size of its own) and in Size the width
// and length in tenths of a millimetre.
KELBOX_API SmallInt GetPrinterPaper(TSize& Size);
// The paper in whole millimetres (X width, Y length).
KELBOX_API TPoint GetPhicalPaperMM();
// Paper index, bin (0xFFFF keeps the printer's) and orientation (1
// portrait, 2 landscape, -1 keeps the printer's); nothing without a printer.
KELBOX_API void SetPrinterPaper(SmallInt PaperSize, SmallInt Bin, Integer Orientation);
// A paper of its own size in millimetres.
KELBOX_API void SetPrinterCustomPaper(SmallInt Bin, Integer Orientation, float Width, float Length);

}  // namespace kelbox
