// The size of a text on a canvas, remembered. A sheet paints the same texts
// in the same few fonts on every repaint, and laying a text out is the
// dearest part of measuring it. The size depends only on the font selected
// into the canvas, the device context's mapping and the text, which make the
// key together: a changed cell text, column font, cell font or zoom finds a
// key of its own, so nothing has to be forgotten when they change.
#pragma once

#include <cstddef>

#include "platform/graphics/Canvas.h"

namespace kelbox::paint {

// As GetTextExtentPoint32 of the canvas's font answers it for Text.
TSize MeasureText(TCanvas* Canvas, const String& Text);

// How much of Text[0, Count), word-wrapped by DrawText with Format into a
// box Width wide, lays out every line that starts above Height exactly as
// the whole text does: Count when the whole text is no taller, else a start
// of it whose lines run at least two past Height (only the last line of a
// start can differ from the whole text's). Starts of doubling length are
// laid out, so the work follows what fills Height, not the text's length.
size_t WrappedLength(HDC DC, const Char* Text, size_t Count, Integer Width, UINT Format, Integer Height);

// Forgets every remembered size (a test paints a reference picture from
// nothing remembered).
void ForgetTextMeasures();

// What the remembered sizes hold now (bytes, estimated) and how many there
// are; for the paint benchmark's memory counters.
size_t TextMeasureBytes();
size_t TextMeasureCount();

}  // namespace kelbox::paint
