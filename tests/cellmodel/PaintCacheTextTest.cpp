// Remembered glyph runs draw what shaping the text anew draws: the same
// pixels as QPainter::drawText, for the first drawing (shaped now) and the
// next (from memory), over a table of texts and fonts; and a changed font
// or size is a text of its own.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QPdfWriter>
#include <QImage>
#include <QPainter>
#include <utility>

#include "platform/graphics/TextRuns.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

QFont Face(const char* Family, int Pixels, bool Bold = false, bool Italic = false) {
  QFont f(QString::fromLatin1(Family));
  f.setPixelSize(Pixels);
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setKerning(false);
  return f;
}

QImage Blank() {
  QImage image(260, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The text as drawText draws it, and as the remembered runs draw it; Drawn
// says whether the runs were used.
void DrawBoth(const QFont& Font, const QString& Text, QImage& Direct, QImage& Runs, bool& Drawn) {
  const QPointF baseline(7, 25);
  Direct = Blank();
  {
    QPainter p(&Direct);
    p.setFont(Font);
    p.setPen(QColor(20, 40, 200));
    p.drawText(baseline, Text);
  }
  Runs = Blank();
  QPainter p(&Runs);
  p.setFont(Font);
  p.setPen(QColor(20, 40, 200));
  Drawn = gdi::DrawRememberedLine(p, Font, baseline, Text);
  if (!Drawn) p.drawText(baseline, Text);
}

TEST(PaintCacheText, RememberedRunsDrawTheSamePixelsAsDrawText) {
  const QString texts[] = {
      QStringLiteral("1,234,567.89"),
      QStringLiteral("-0.05"),
      QStringLiteral("Row A"),
      QStringLiteral("  leading and trailing  "),
      QStringLiteral("office fifty WAVE"),
      QString::fromUtf8("合计 1,000 元"),
      QString::fromUtf8("Ünïcødé ĉĥàřś"),
      QString::fromUtf8("שלום 123"),
      QStringLiteral("a\tb"),
  };
  const QFont fonts[] = {Face("DejaVu Sans", 11), Face("DejaVu Sans", 11, true), Face("DejaVu Serif", 14, false, true),
                         Face("DejaVu Sans", 23)};
  ForgetTextRuns();
  for (const QFont& font : fonts)
    for (const QString& text : texts)
      for (int pass = 0; pass < 2; ++pass) {
        QImage direct, runs;
        bool drawn = false;
        DrawBoth(font, text, direct, runs, drawn);
        EXPECT_TRUE(direct == runs) << text.toStdString() << " in " << font.toString().toStdString() << ", pass "
                                    << pass << (drawn ? " (remembered runs)" : " (drawn anew)");
      }
  EXPECT_GT(TextRunCount(), 0u);
  EXPECT_GT(TextRunBytes(), 0u);
}

// What the runs cannot reproduce is left to the caller.
TEST(PaintCacheText, DecoratedFontsAndTransformedPaintersAreLeftToTheCaller) {
  QImage image = Blank();
  QPainter p(&image);
  QFont underlined = Face("DejaVu Sans", 11);
  underlined.setUnderline(true);
  EXPECT_FALSE(gdi::DrawRememberedLine(p, underlined, QPointF(5, 20), QStringLiteral("under")));
  QFont struck = Face("DejaVu Sans", 11);
  struck.setStrikeOut(true);
  EXPECT_FALSE(gdi::DrawRememberedLine(p, struck, QPointF(5, 20), QStringLiteral("struck")));
  p.rotate(30);
  EXPECT_FALSE(gdi::DrawRememberedLine(p, Face("DejaVu Sans", 11), QPointF(5, 20), QStringLiteral("turned")));
  p.resetTransform();
  EXPECT_FALSE(gdi::DrawRememberedLine(p, Face("DejaVu Sans", 11), QPointF(5, 20), QString()));
  // A PDF keeps the characters of its text.
  QBuffer pdfBytes;
  pdfBytes.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&pdfBytes);
  QPainter onPdf(&pdf);
  EXPECT_FALSE(gdi::DrawRememberedLine(onPdf, Face("DejaVu Sans", 11), QPointF(5, 20), QStringLiteral("text")));
}

// One text in two sizes or weights is two lines: the second is not drawn
// with the first one's glyphs. A line is shaped and kept the second time it
// is drawn; the first time it is left to plain drawing.
TEST(PaintCacheText, EachFontKeepsItsOwnRuns) {
  ForgetTextRuns();
  const QString text = QStringLiteral("12,345.00");
  QImage direct, runs;
  bool drawn = false;
  for (int pass = 0; pass < 2; ++pass)
    for (const QFont& font :
         {Face("DejaVu Sans", 11), Face("DejaVu Sans", 17), Face("DejaVu Sans", 11, true), Face("DejaVu Serif", 11)}) {
      DrawBoth(font, text, direct, runs, drawn);
      EXPECT_EQ(drawn, pass == 1) << font.toString().toStdString() << ", pass " << pass;
      EXPECT_TRUE(direct == runs) << font.toString().toStdString();
    }
  EXPECT_EQ(TextRunCount(), 4u);
}

// A line drawn once is only noted, so texts that keep changing (a cell
// counting up) leave no lines behind; one drawn again, also after others
// came between, is kept from its second drawing; a forgotten one starts
// over.
TEST(PaintCacheText, LinesDrawnOnceAreNotKept) {
  ForgetTextRuns();
  const QFont font = Face("DejaVu Sans", 11);
  QImage direct, runs;
  bool drawn = false;
  for (int i = 0; i < 3000; ++i) {
    DrawBoth(font, QString::number(1000000 + i * 7), direct, runs, drawn);
    ASSERT_FALSE(drawn) << i;
  }
  EXPECT_EQ(TextRunCount(), 0u);
  const QString a = QStringLiteral("Total A"), b = QStringLiteral("Total B");
  for (const auto& [text, kept] : {std::pair{a, false}, std::pair{b, false}, std::pair{a, true}, std::pair{b, true}}) {
    DrawBoth(font, text, direct, runs, drawn);
    EXPECT_EQ(drawn, kept) << text.toStdString();
    EXPECT_TRUE(direct == runs) << text.toStdString();
  }
  EXPECT_EQ(TextRunCount(), 2u);
  const QString c = QStringLiteral("Total C");
  DrawBoth(font, c, direct, runs, drawn);
  ForgetTextRuns();
  DrawBoth(font, c, direct, runs, drawn);
  EXPECT_FALSE(drawn);
  DrawBoth(font, c, direct, runs, drawn);
  EXPECT_TRUE(drawn);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
