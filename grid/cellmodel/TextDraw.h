// The grid unit's text routines: every text the grid, its strips, editors
// and print code put on a device goes through these, which take UTF-16 text
// and use the wide text functions, or go through the ANSI code page when the
// platform flag says the wide ones are missing. Also the rotated-font and
// rotated-box arithmetic for cells whose text has an angle.
#pragma once

#include <functional>

#include <cstddef>
#include <cstdint>

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// DrawText on UTF-16 text (Count -1: up to the terminating zero). Returns
// the text height; with DT_CALCRECT Rect is updated.
KELBOX_API Integer KelDrawText(HDC DC, const Char* Text, Integer Count, TRect& Rect, UINT Format);
// Text at X, Y in the canvas font; the pen ends at the end of the text.
KELBOX_API void CanvasTextOut(TCanvas* Canvas, Integer X, Integer Y, const String& Text);
// Text at X, Y clipped to Rect, on the brush colour unless the brush is clear.
// Of a long line only the start that reaches past Rect's right edge goes to
// the device: the rest would be clipped away after being laid out.
KELBOX_API void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, Integer X, Integer Y, const String& Text);
KELBOX_API Integer CanvasTextWidth(TCanvas* Canvas, const String& Text);
// A number cut at an edge, broken into lines or spread over columns reads as
// another number: where a number does not show whole, its cell shows a row
// of '#' instead. Any other text shows as it is (it is clipped or wrapped).
//
// Where a cell's text goes: one line turned by Angle degrees, or (Stacked)
// its characters one under another, Space apart, in a Width x Height box.
struct TNumberBox {
  Integer Width = 0, Height = 0, Angle = 0;
  bool Stacked = false;
  Integer Space = 0;
};
// Whether Text of a cell of ValueType and CellType is a value that reads as
// another once cut: a number type, a date cell, a text cell's number or time
// ("0.3333333", "18:00:00") or (Coded) a value shown through the cell's
// number format code; and a digit.
KELBOX_API bool IsNumberText(TValueType ValueType, const String& Text, TCellType CellType = ctEdit, bool Coded = false);
// Whether the number Text shows whole in Box. Measured in Font on one
// reference canvas of the screen's resolution, its lengths times Scale (a
// print zoom), against Box in the screen's pixels: the screen, the preview
// and paper pass the cell's font and its box there and decide alike.
KELBOX_API bool NumberFits(const TFont& Font, const String& Text, const TNumberBox& Box, double Scale = 1.0);
// The '#' marks that fill Box on Canvas along the text's direction (at
// least one), in Canvas's units.
KELBOX_API String NumberMarks(TCanvas* Canvas, const TNumberBox& Box);
// Number V as a sheet's General format shows it where Fits tells whether
// a text fits: as many significant digits as fit, up to the fifteen of
// FloatToStr, rounded, and in the scientific form where its whole digits
// do not fit; empty when no form fits.
KELBOX_API String GeneralNumberToFit(double V, const std::function<bool(const String&)>& Fits);
// What a cell of ValueType shows of Text in Box on Canvas, decided with the
// canvas's font. A number shown in a sheet's General format (General)
// shows fewer digits where all do not fit, before it shows marks.
KELBOX_API String NumberTextToFit(TCanvas* Canvas, TValueType ValueType, const String& Text, const TNumberBox& Box,
                                  TCellType CellType = ctEdit, bool Coded = false, bool General = false);
// The same for a line measured on Canvas as it is (a font shrunk to fit).
KELBOX_API String NumberTextToFit(TCanvas* Canvas, TValueType ValueType, const String& Text, Integer Width,
                                  TCellType CellType = ctEdit, bool Coded = false, bool General = false);
KELBOX_API Integer CanvasTextHeight(TCanvas* Canvas, const String& Text);
// A new font handle for text at Angle whole degrees counter-clockwise; the
// caller selects and deletes it.
KELBOX_API HFONT CreateAngleFont(TFont* Font, Integer Angle);
// Bounding box of a Width x Height text box turned by Angle degrees, and
// the text origin inside it. Nothing changes when Width is 0.
KELBOX_API void RotatedTextExtent(Integer& Width, Integer& Height, Integer Angle, Integer& X, Integer& Y);
KELBOX_API void RotatedTextOrigin(Integer Width, Integer Height, Integer Angle, Integer& X, Integer& Y);

// How many characters this thread has handed to the device for laying out
// or measuring through these routines and the grid's text measures: the
// tests check that showing a long text in a small cell costs what the cell
// shows, not what the text holds.
KELBOX_API uint64_t TextCharsLaidOut();
// Lines longer than this are cut to what their box can show before they are
// laid out; shorter ones go to the device whole.
inline constexpr size_t LongTextLine = 4096;
// The length of the shortest start of Text[0, Count) (at least Min, growing
// by doubling, never ending inside a surrogate pair) for which Wider(Length)
// says true; Count when none does. The work is a few times that of the
// answer, however long the text.
template <typename F>
size_t GrowingStart(const Char* Text, size_t Count, size_t Min, F&& Wider) {
  for (size_t k = Min; k < Count; k *= 2) {
    if (k >= 1 && Text[k - 1] >= 0xD800 && Text[k - 1] <= 0xDBFF) ++k;
    if (k >= Count) break;
    if (Wider(k)) return k;
  }
  return Count;
}
KELBOX_API void CountTextCharsLaidOut(uint64_t Chars);

}  // namespace kelbox
