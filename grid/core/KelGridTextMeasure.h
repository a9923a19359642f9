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

// Forgets every remembered size (a test paints a reference picture from
// nothing remembered).
void ForgetTextMeasures();

// What the remembered sizes hold now (bytes, estimated) and how many there
// are; for the paint benchmark's memory counters.
size_t TextMeasureBytes();
size_t TextMeasureCount();

}  // namespace kelbox::paint
