// Lines of the characters numbers are written with, laid out without
// shaping. Printing a page draws a thousand numbers, each once, so the
// remembered lines of TextRuns.h never pay off there, and shaping each text
// to measure it and again to draw it costs most of the page. In most fonts
// digits, signs and separators never kern or join: each keeps its own glyph
// and advance wherever it stands. For each font a table of these is made
// from one shaped line holding every pair of them, and used only when the
// line showed no pair changing either glyph or advance; a line of those
// characters then measures and draws exactly as shaping it would.
#pragma once

class QFont;
class QPainter;
class QPointF;
class QString;

namespace kelbox::gdi {

// Width, as QFontMetricsF(Font).horizontalAdvance(Text) answers it, when
// every character of Text is in Font's table; false otherwise (Width is
// then unchanged).
bool TableAdvance(const QFont& Font, const QString& Text, double& Width);
// Draws Text as QPainter::drawText(Baseline, Text) would with Font
// selected, when every character is in Font's table and the painter is
// one that glyph runs draw on alike (as for DrawRememberedLine); false,
// having drawn nothing, otherwise.
bool DrawTableLine(QPainter& Painter, const QFont& Font, const QPointF& Baseline, const QString& Text);

}  // namespace kelbox::gdi
