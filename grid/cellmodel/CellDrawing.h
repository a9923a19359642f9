// Canvas routines shared by the cell painter, the header strips, the
// selection outline and the print code: header cells, button faces,
// shrink-to-fit fonts, the hint mark, geometric pen lines, the selection and
// copy frames (not-xor, so drawing one twice erases it), transparent
// bitmaps, tiled pictures and a bitmap's outline as a region. Each leaves
// the canvas's pen, brush and font as its comment says.
#pragma once

#include <functional>

#include "grid/cellmodel/PlatformEnums.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// How DrawTitleCell paints the grid's title background. The grid sets it:
// when its OnDrawTitle event is assigned it paints Rect (in Control's
// coordinates) of its title background into Canvas and returns true. Unset,
// or returning false, the plain fill stays.
using TTitleBackgroundPainter =
    std::function<bool(TObject* Grid, TObject* Control, TCanvas* Canvas, const TRect& Rect)>;
extern KELBOX_API TTitleBackgroundPainter TitleBackgroundPainter;

// Where DrawTitleCell draws the filter button of a header cell at Rect: at
// the left edge when a sort mark takes the corner, at the right edge
// otherwise; 12 pixels above the bottom edge either way.
KELBOX_API TPoint TitleFilterGlyphOrigin(const TRect& Rect, bool HasSortGlyph);

// One header cell: the fill (not when NoFillColor is not -1 and equals the
// fill colour), Glyph (the sort mark) 3 pixels in from the right and bottom
// edges without the colour of its pixel (2, 2), Glyph2 (the filter button)
// where TitleFilterGlyphOrigin puts it without the colour of its top-left
// pixel, the right and bottom border, and the caption in one line in the
// room the glyphs leave. Leaves the brush clear, the pen in the border
// colour and the font as the caption was drawn.
KELBOX_API void DrawTitleCell(TObject* Grid, TObject* Control, TCanvas* Canvas, TColor NoFillColor, bool Is3D,
                              bool Selected, TBitmap* Glyph, TColor CellColor, TBitmap* Glyph2, TFont* Font,
                              TAlignment Alignment, TColor LineColor, bool BottomAligned, const String& Caption,
                              const TRect& Rect);
// A raised face filled with Color; pen and brush are restored.
KELBOX_API void DrawButtonFace(TCanvas* Canvas, const TRect& Rect, TColor Color);
// Shrinks the canvas font until Text fits the width of Rect.
KELBOX_API void ShrinkFontToFit(TCanvas* Canvas, const String& Text, const TRect& Rect);
// The red triangle in the top-right corner of a cell with a hint; pen and
// brush stay red.
KELBOX_API void DrawHintSymbol(TCanvas* Canvas, const TRect& Rect);
// P1-P2 with a flat-capped geometric pen of the canvas pen's width, colour
// and style. Dashed styles get a white underlay first, and the canvas pen
// stays white.
KELBOX_API void DrawExtPenLine(TCanvas* Canvas, TPoint P1, TPoint P2);
// MoveTo(P1), LineTo(P2) with the pen selected in the canvas's DC.
KELBOX_API void DrawLineSegment(TCanvas* Canvas, TPoint P1, TPoint P2);
// The selection frame with its fill handle, drawn in not-xor mode.
KELBOX_API void DrawSelectionFocusFrame(TCanvas* Canvas, const TRect& Rect);
// The dotted copy/cut frame, three lines per side, drawn in not-xor mode.
KELBOX_API void DrawSelectionHotFrame(TCanvas* Canvas, const TRect& Rect);

// TransparentColor: clNone ($1FFFFFFF) draws opaquely; clDefault
// ($20000000) takes the bitmap's bottom-left pixel; a monochrome bitmap's
// transparent colour is white.
KELBOX_API void DrawBitmapTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor TransparentColor);
// Source of Bitmap (width or height below 1: the whole bitmap) stretched to
// DestSize (below 1: the bitmap's size) at DestOrigin.
KELBOX_API void BlitBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor TransparentColor, const TRect& Source,
                                      TPoint DestOrigin, TSize DestSize);
// Stretches the source onto the destination, leaving the destination alone
// where the source has MaskColor. A palette, when given, is selected and
// realized in every DC and put back afterwards.
KELBOX_API void TransparentStretchBlt(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC,
                                      Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, COLORREF MaskColor,
                                      HPALETTE Palette);
// The colour as RGB with the palette-relative flag $02000000.
KELBOX_API TColor PaletteColor(TColor Color);
// Draws Graphic (W x H pixels) so that picture point Src.TopLeft lands on
// Dest.TopLeft, clipped to Dest; with Tile the picture repeats.
KELBOX_API void DrawTiledGraphic(bool Tile, TCanvas* Canvas, TGraphic* Graphic, Integer W, Integer H, const TRect& Src,
                                 const TRect& Dest);
// The region of the pixels whose colour is not TransparentColor; the
// caller owns it. nullptr for an empty bitmap.
KELBOX_API HRGN BitmapToRegion(TBitmap* Bitmap, TColor TransparentColor);

}  // namespace kelbox
