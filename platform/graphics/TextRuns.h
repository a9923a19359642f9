// Laid-out text lines, remembered. A window of cells draws the same few
// hundred short texts in the same few fonts on every repaint, and shaping a
// text (finding its glyphs and their advances) costs more than putting the
// glyphs on the device. A line shaped once keeps its glyph runs, keyed on
// the text and the device font (face, pixel size after the mapping's scale,
// weight, style), so a changed text, font or zoom finds a key of its own and
// nothing has to be forgotten when they change.
#pragma once

#include <cstddef>

class QFont;
class QPainter;
class QPointF;
class QString;

namespace kelbox::gdi {

// Draws Text as QPainter::drawText(Baseline, Text) would with Font selected,
// from remembered glyph runs. Answers false, having drawn nothing, where the
// runs would not give the same result (a transformed painter, a device that
// is not an image, underlined or struck-out fonts, a thread other than the
// application's); the caller then draws the text itself.
bool DrawRememberedLine(QPainter& Painter, const QFont& Font, const QPointF& Baseline, const QString& Text);

}  // namespace kelbox::gdi

namespace kelbox {

// Forgets every remembered line (a test paints a reference picture from
// nothing remembered).
void ForgetTextRuns();
// What the remembered lines hold now: bytes (estimated) and lines; for the
// paint benchmark's memory counters.
size_t TextRunBytes();
size_t TextRunCount();

}  // namespace kelbox
