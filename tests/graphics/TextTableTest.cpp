// Lines of digits, signs and separators measured and drawn from a font's
// table: the same widths as the font's metrics and the same pixels as
// drawing the text, over fonts with and without kerning and for texts the
// table must leave to shaping.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include "platform/graphics/GDI.h"
#include "platform/graphics/TextTable.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using gdi::DrawTableLine;
using gdi::TableAdvance;

QFont TextTableFont(const char* Family, int PixelSize, bool Bold, bool Italic) {
  QFont f(QString::fromLatin1(Family));
  f.setPixelSize(PixelSize);
  f.setBold(Bold);
  f.setItalic(Italic);
  return f;
}

struct TTextTableFont {
  const char* Family;
  int PixelSize;
  bool Bold, Italic;
};

const TTextTableFont kTextTableFonts[] = {
    {"DejaVu Sans", 13, false, false},         {"DejaVu Sans", 13, true, false},   {"DejaVu Serif", 21, false, true},
    {"DejaVu Sans Mono", 9, false, false},     {"Nimbus Roman", 16, false, false}, {"Nimbus Sans", 40, true, false},
    {"WenQuanYi Micro Hei", 12, false, false}, {"URW Bookman", 15, false, true},
};

const char16_t* const kTextTableTexts[] = {
    u"0", u"1,234,567.89", u"-0.01", u"(12.50)", u"+7%", u"12/31/2024 10:30", u"$ 1 1 1", u"  42  ", u"1111.1111",
};

TEST(TextTable, WidthsAndPixelsMatchShapedText) {
  int answered = 0;
  for (const TTextTableFont& spec : kTextTableFonts) {
    const QFont font = TextTableFont(spec.Family, spec.PixelSize, spec.Bold, spec.Italic);
    const QFontMetricsF metrics(font);
    for (const char16_t* text : kTextTableTexts) {
      const QString s = QString::fromUtf16(text);
      SCOPED_TRACE(QString("%1 %2px: \"%3\"").arg(spec.Family).arg(spec.PixelSize).arg(s).toStdString());
      double width = -1;
      const bool measured = TableAdvance(font, s, width);
      if (measured) {
        EXPECT_EQ(width, metrics.horizontalAdvance(s));
      }

      QImage shaped(220, 60, QImage::Format_RGB32), table(220, 60, QImage::Format_RGB32);
      shaped.fill(Qt::white);
      table.fill(Qt::white);
      // A baseline off the pixel grid, as scaled pages place text.
      const QPointF baseline(3.25, 41.5);
      {
        QPainter p(&shaped);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(baseline, s);
      }
      bool drawn = false;
      {
        QPainter p(&table);
        p.setFont(font);
        p.setPen(Qt::black);
        drawn = DrawTableLine(p, font, baseline, s);
      }
      // Measuring and drawing go by the same table.
      EXPECT_EQ(drawn, measured);
      if (drawn) {
        EXPECT_EQ(table, shaped);
      }
      answered += drawn ? 1 : 0;
    }
  }
  // The common sans fonts keep digits apart: the table is in use at all.
  EXPECT_GT(answered, 0);
}

// A font changed in place after a line was drawn with it is a font of its
// own: the next lines, longer and shorter, draw and measure in the new size
// and weight, and the old font still in the old ones.
TEST(TextTable, AFontChangedInPlaceDrawsWithItsOwnTable) {
  QFont font = TextTableFont("DejaVu Sans", 11, false, false);
  const QFont before = font;
  auto check = [](const QFont& f, const QString& s) {
    QImage shaped(220, 60, QImage::Format_RGB32), table(220, 60, QImage::Format_RGB32);
    shaped.fill(Qt::white);
    table.fill(Qt::white);
    {
      QPainter p(&shaped);
      p.setFont(f);
      p.setPen(Qt::black);
      p.drawText(QPointF(3, 41), s);
    }
    QPainter p(&table);
    p.setFont(f);
    p.setPen(Qt::black);
    ASSERT_TRUE(DrawTableLine(p, f, QPointF(3, 41), s)) << s.toStdString();
    p.end();
    EXPECT_EQ(table, shaped) << s.toStdString() << " at " << f.pixelSize() << " px";
    double width = -1;
    ASSERT_TRUE(TableAdvance(f, s, width));
    EXPECT_EQ(width, QFontMetricsF(f).horizontalAdvance(s));
  };
  check(font, u"1,234,567.89"_qs);
  font.setPixelSize(23);
  check(font, u"12"_qs);
  font.setBold(true);
  check(font, u"-98,765.43"_qs);
  check(before, u"7.5"_qs);
}

TEST(TextTable, LeavesOtherTextsAndDevicesToShaping) {
  const QFont font = TextTableFont("DejaVu Sans", 13, false, false);
  double width = -1;
  ASSERT_TRUE(TableAdvance(font, u"12.5"_qs, width));
  for (const QString& s : {QString(), u"12a"_qs, u"１２"_qs, u"Total 12"_qs, u"1\t2"_qs, u"€5"_qs}) {
    width = -1;
    EXPECT_FALSE(TableAdvance(font, s, width)) << s.toStdString();
    EXPECT_EQ(width, -1);
  }

  QImage image(100, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage blank = image;
  {
    QPainter p(&image);
    QFont underlined = font;
    underlined.setUnderline(true);
    EXPECT_FALSE(DrawTableLine(p, underlined, QPointF(2, 30), u"12"_qs));
    QFont struck = font;
    struck.setStrikeOut(true);
    EXPECT_FALSE(DrawTableLine(p, struck, QPointF(2, 30), u"12"_qs));
    EXPECT_FALSE(DrawTableLine(p, font, QPointF(2, 30), u"12 ab"_qs));
    p.rotate(30);
    EXPECT_FALSE(DrawTableLine(p, font, QPointF(2, 30), u"12"_qs));
  }
  EXPECT_EQ(image, blank);
  // A recording keeps characters, not glyphs.
  QPicture picture;
  QPainter p(&picture);
  EXPECT_FALSE(DrawTableLine(p, font, QPointF(2, 30), u"12"_qs));
}

// A DC answers a number's extent from its font's table exactly as it
// measures it in general, also under a scaled mapping and with character
// extra; texts the table does not hold are left to the general measure.
TEST(TextTable, TableExtentsMatchMeasuredExtents) {
  QImage image(40, 40, QImage::Format_RGB32);
  HDC dc = CreateDCOnImage(&image);
  struct TMapping {
    bool Scaled;
    int Extra;
  };
  int answered = 0;
  for (const TMapping mapping : {TMapping{false, 0}, TMapping{true, 0}, TMapping{false, 2}}) {
    SetMapMode(dc, mapping.Scaled ? MM_ANISOTROPIC : MM_TEXT);
    if (mapping.Scaled) {
      SetWindowExtEx(dc, 3, 3, nullptr);
      SetViewportExtEx(dc, 4, 4, nullptr);
    }
    SetTextCharacterExtra(dc, mapping.Extra);
    for (const TTextTableFont& spec : kTextTableFonts) {
      LOGFONT lf;
      lf.lfHeight = -spec.PixelSize;
      lf.lfWeight = spec.Bold ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = spec.Italic ? 1 : 0;
      SetLogFontFaceName(lf, QString::fromLatin1(spec.Family).toStdU16String());
      HFONT font = CreateFontIndirect(&lf);
      HGDIOBJ old = SelectObject(dc, font);
      for (const char16_t* text : {u"0", u"1,234,567.89", u"-0.01", u"(12.50)", u"12/31/2024 10:30", u"12 kg"}) {
        SCOPED_TRACE(QString("%1 %2px, scaled %3, extra %4: \"%5\"")
                         .arg(spec.Family)
                         .arg(spec.PixelSize)
                         .arg(mapping.Scaled)
                         .arg(mapping.Extra)
                         .arg(QString::fromUtf16(text))
                         .toStdString());
        const String s(text);
        TSize measured{}, table{-1, -1};
        ASSERT_TRUE(GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &measured));
        if (GetTableTextExtent(dc, s.data(), static_cast<int>(s.size()), &table)) {
          ++answered;
          EXPECT_EQ(table.cx, measured.cx);
          EXPECT_EQ(table.cy, measured.cy);
        } else {
          EXPECT_EQ(table.cx, -1);
        }
        if (s == u"12 kg") {
          EXPECT_EQ(table.cx, -1);
        }
      }
      SelectObject(dc, old);
      DeleteObject(font);
    }
  }
  DeleteDC(dc);
  EXPECT_GT(answered, 20);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
