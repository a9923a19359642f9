// Texts remembered as the pixels they leave. A window of cells draws the
// same few hundred short texts on the same few back colours on every
// repaint, and blending each glyph into the image costs more than all the
// rest of a cell. Drawn on a plain colour, a line of text leaves pixels
// that depend only on the text, the font, the two colours and the painter's
// hints, never on where it stands (a line starts on a whole pixel), so the
// box the glyphs may touch is kept once drawn and copied wherever the line
// is drawn again on that colour. Drawing changes each pixel apart from the
// others, so the parts of the box inside the clip are copied, and only
// where every pixel of them holds that one colour: exactly the conditions
// under which the copy equals drawing the glyphs.
#pragma once

#include <QColor>
#include <QPainter>
#include <cstddef>
#include <cstdint>

class QFont;
class QPoint;
class QPointF;
class QRect;
class QString;

namespace kelbox::gdi {

struct DC;

// What a line looks like, apart from where it stands.
struct TStampLook {
  const QFont* Font = nullptr;
  QColor Pen;
  QPainter::RenderHints Hints;
  int Ascent = 0, Height = 0;  // of the font on the device, rounded as the line's box is
};

// Draws Text from its glyphs' outlines when its font is poster-sized on a
// painter of pixels, and tells whether it did. Qt keeps the pixels of some
// glyphs (those of fallback fonts) in a cache whatever their size, and one
// poster-sized glyph fills a texture of hundreds of megabytes; its outline
// costs what the image shows of it and gives the same pixels at such sizes.
bool DrawPosterGlyphs(QPainter& Painter, const QFont& Font, const QColor& Pen, const QPointF& Baseline,
                      const QString& Text);

// Draws a line of text as every line without per-character advances is
// drawn on a painter: from remembered glyph runs, from the font's table of
// number glyphs, or shaped anew.
void DrawLineGlyphs(QPainter& Painter, const QFont& Font, const QColor& Pen, const QPointF& Baseline,
                    const QString& Text);

// Puts Text with its baseline's left end at Baseline on dc's image from a
// remembered box: the parts of the box inside the image, Clip (when given)
// and the DC's clip region, when every pixel of them has the colour the box
// was made on; answers false, having changed nothing, otherwise (the caller
// then draws the text).
// A text seen for the first time is only noted: one drawn once costs what
// plain drawing costs.
bool DrawTextStamp(DC* dc, const TStampLook& Look, const QPoint& Baseline, const QString& Text, const QRect* Clip);

}  // namespace kelbox::gdi

namespace kelbox {

// Forgets every remembered box and glyph.
void ForgetTextStamps();
// Turns the remembered boxes and glyphs off (on by default) for a test that
// compares them with drawn glyphs.
void SetTextStampsEnabled(bool Enabled);
// Lines put from a remembered box since the process started.
uint64_t TextStampsUsed();
// What the remembered boxes hold now: bytes (estimated, the remembered
// glyphs of GlyphStamps.h included) and boxes.
size_t TextStampBytes();
size_t TextStampCount();

}  // namespace kelbox
