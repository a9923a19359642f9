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

#include <QtGlobal>
#include <cstdint>

#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

class QFont;
class QPaintDevice;
class QPainter;
class QPointF;
class QRawFont;
class QString;

namespace kelbox::gdi {

// Width, as QFontMetricsF(Font, Device).horizontalAdvance(Text) answers
// it, when every character of Text is in Font's table and Device (a
// printer, a PDF; nullptr: none) lays them out as the table has them;
// false otherwise (Width is then unchanged).
bool TableAdvance(const QFont& Font, const QString& Text, double& Width, const QPaintDevice* Device = nullptr);
// The same for Count characters at Text, without making a string of them.
bool TableAdvance(const QFont& Font, const char16_t* Text, qsizetype Count, double& Width,
                  const QPaintDevice* Device = nullptr);
// Draws Text as QPainter::drawText(Baseline, Text) would with Font
// selected, when every character is in Font's table and the painter is
// one that glyph runs draw on alike: an image's, or a PDF's whose device
// lays the characters out as the table has them; false, having drawn
// nothing, otherwise.
bool DrawTableLine(QPainter& Painter, const QFont& Font, const QPointF& Baseline, const QString& Text);

// How many characters a table holds.
constexpr int kTableChars = 21;
// A character of a line as its font's table gives it: its place among the
// table's characters, its glyph and its advance.
struct TTableGlyph {
  int Index = 0;
  uint32_t Glyph = 0;
  double Advance = 0;
};
// Fills Out (one entry per character of Text) and answers the raw font the
// glyphs are drawn with, when every character of Text is in Font's table
// (the same conditions as TableAdvance's); nullptr otherwise. The raw font
// lives until the tables are next emptied.
const QRawFont* TableGlyphs(const QFont& Font, const QString& Text, TTableGlyph* Out);

}  // namespace kelbox::gdi

namespace kelbox {

// GetTextExtentPoint32's answer where it comes from the selected font's
// table of number characters on a device of pixels, costing no more than
// finding a remembered size; FALSE, with *size untouched, for any other
// text, font or device.
BOOL GetTableTextExtent(HDC hdc, const Char* text, int count, TSize* size);

}  // namespace kelbox
