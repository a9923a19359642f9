// Fonts for printed text.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// A font handle for Font scaled to Zoom per cent. Away from 100 per cent a
// face that does not scale (no outline font) asks for any character set
// that has the size. The caller selects it and deletes it.
KELBOX_API HFONT CreateZoomFont(TCanvas* Canvas, TFont* Font, Integer Zoom);

// Makes the canvas font just small enough for Text to fit Rect's width,
// every other attribute of the font kept; one pixel high at the least.
KELBOX_API void ShrinkFontToWidth(TCanvas* Canvas, const String& Text, const TRect& Rect);
// Text at (X, Y) clipped to Rect, its background filled unless the brush
// is clear.
KELBOX_API void TextOutClipped(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text);
// The same for a line whose box (from its measure) is Box: a line well
// inside Rect is drawn without the clip, which would change nothing there
// but costs a state change on every printed cell (a PDF page writes each
// clip out in full).
KELBOX_API void TextOutInside(TCanvas* Canvas, const TRect& Rect, const TRect& Box, const String& Text);
// The box of a Width x Height text turned by Angle degrees about its
// origin: Width and Height become the box's extent, OffsetX and OffsetY
// where the origin lies in it. A Width of 0 leaves the sizes as they are
// and gives offsets 0. Each corner is rounded as printed positions are
// (halves away from zero).
//
// The grid's text routines have a namesake with the same arguments that
// rounds halves to even and gives the offsets the other way round; the
// inline namespace keeps the two apart, and a file that sees both has to
// say which it means.
inline namespace print_text {
KELBOX_API void RotatedTextExtent(Integer& Width, Integer& Height, Integer Angle, Integer& OffsetY, Integer& OffsetX);
}  // namespace print_text
// The same offsets, the sizes left alone.
KELBOX_API void GetRotatedTextExtent(Integer Width, Integer Height, Integer Angle, Integer& OffsetY, Integer& OffsetX);

}  // namespace kelbox
