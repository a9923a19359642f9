// Lines of number characters put together from the remembered pixels of
// their glyphs. A cell whose value keeps changing draws a line never seen
// before on every repaint, so the remembered lines of TextStamps.h never
// serve it, and blending its glyphs costs most of the repaint. Its
// characters are few, though (digits, signs, separators), and on a plain
// colour each glyph leaves pixels that depend only on the glyph, the
// 64th of a pixel its pen position falls on (where Qt places glyphs), the
// font, the two colours and the painter's hints. Where no pixel is touched
// by two glyphs of the line, the line leaves exactly its glyphs' pixels
// side by side; each glyph's are kept once drawn and copied wherever it
// stands again. A line whose glyphs share a pixel is drawn instead.
#pragma once

#include <QColor>
#include <cstddef>
#include <cstdint>

class QPoint;
class QRect;
class QString;

namespace kelbox::gdi {

struct DC;
struct TStampLook;

// Puts Text with its baseline's left end at Baseline on dc's image from
// its glyphs' remembered pixels, as DrawTextStamp puts a remembered line
// (the same conditions on the DC, the image and the font are the caller's
// to check), where every character is in the font's table of number
// glyphs, the glyphs of the line touch no pixel in common, and every pixel
// they touch that can be seen holds Back; answers false, having changed
// nothing, otherwise (the caller then draws the text).
// A glyph at a pen position seen for the first time is only noted: the line
// is drawn, and the glyph kept from its next use on.
bool DrawGlyphStamps(DC* dc, const TStampLook& Look, const QPoint& Baseline, const QString& Text, const QRect* Clip,
                     QRgb Back);

}  // namespace kelbox::gdi

namespace kelbox {

// Forgets every remembered glyph (with the remembered lines).
void ForgetGlyphStamps();
// Lines put from their glyphs' pixels since the process started.
uint64_t GlyphStampLinesUsed();
// What the remembered glyphs hold now: bytes (estimated) and glyphs.
size_t GlyphStampBytes();
size_t GlyphStampCount();

}  // namespace kelbox
