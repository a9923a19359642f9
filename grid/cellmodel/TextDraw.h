// The grid unit's text routines: every text the grid, its strips, editors
// and print code put on a device goes through these, which take UTF-16 text
// and use the wide text functions, or go through the ANSI code page when the
// platform flag says the wide ones are missing. Also the rotated-font and
// rotated-box arithmetic for cells whose text has an angle.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"

namespace kelbox {

// DrawText on UTF-16 text (Count -1: up to the terminating zero). Returns
// the text height; with DT_CALCRECT Rect is updated.
Integer KelDrawText(HDC DC, const Char* Text, Integer Count, TRect& Rect, UINT Format);
// Text at X, Y in the canvas font; the pen ends at the end of the text.
void CanvasTextOut(TCanvas* Canvas, Integer X, Integer Y, const String& Text);
// Text at X, Y clipped to Rect, on the brush colour unless the brush is clear.
void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text);
Integer CanvasTextWidth(TCanvas* Canvas, const String& Text);
Integer CanvasTextHeight(TCanvas* Canvas, const String& Text);
// A new font handle for text at Angle whole degrees counter-clockwise; the
// caller selects and deletes it.
HFONT CreateAngleFont(TFont* Font, Integer Angle);
// Bounding box of a Width x Height text box turned by Angle degrees, and
// the text origin inside it. Nothing changes when Width is 0.
void RotatedTextExtent(Integer& Width, Integer& Height, Integer Angle, Integer& X, Integer& Y);
void RotatedTextOrigin(Integer Width, Integer Height, Integer Angle, Integer& X, Integer& Y);

}  // namespace kelbox
