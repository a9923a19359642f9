// Lines put from their remembered pixels leave exactly what drawing their
// glyphs leaves: over a table of texts, fonts, colours, alignments and
// clips, the first drawing of a line, the one that remembers it and the
// ones that copy it match a drawing with the memory off, also where the
// line is cut by the clip (its seen parts are copied) and where it stands
// on mixed pixels (the copy steps aside there).
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QString>
#include <sys/resource.h>
#include <string>
#include <utility>

#include "platform/graphics/GlyphStamps.h"
#include "platform/graphics/TextStamps.h"
#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct TStampCase {
  const char16_t* Face;
  int Height;  // of the font, in pixels
  bool Bold, Italic, Underline;
  const char16_t* Text;
  COLORREF Pen, Back;
  UINT Align;
  // The clip rectangle of ETO_CLIPPED, when Clipped; a narrow one cuts the
  // line.
  bool Clipped;
  TRect Clip;
  // A stripe of another colour across the line's box; a clip region of two
  // rectangles with a one-pixel gap through the line.
  bool Stripe, Seam;
};

const TRect kStampWide{5, 5, 295, 55}, kStampNarrow{40, 5, 70, 55};

// Lines put from remembered pixels: whole boxes, or numbers from their
// glyphs.
uint64_t LinesPut() { return TextStampsUsed() + GlyphStampLinesUsed(); }

const TStampCase kStampCases[] = {
    {u"DejaVu Sans", 11, false, false, false, u"1,234,567.89", RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, true,
     kStampWide, false, false},
    {u"DejaVu Sans", 11, true, false, false, u"-98,765.43", RGB(0, 0, 0), RGB(204, 242, 255), TA_RIGHT, true,
     kStampWide, false, false},
    {u"DejaVu Serif", 17, false, true, false, u"office fifty WAVE", RGB(200, 20, 40), RGB(255, 255, 255), TA_CENTER,
     false, kStampWide, false, false},
    {u"DejaVu Sans", 13, false, false, false, u"Ärger ſ fi ffl", RGB(20, 40, 200), RGB(0, 0, 0), TA_LEFT | TA_BASELINE,
     true, kStampWide, false, false},
    {u"WenQuanYi Micro Hei", 12, false, false, false, u"合计 1,000 元", RGB(0, 0, 0), RGB(240, 240, 240), TA_LEFT, true,
     kStampWide, false, false},
    {u"DejaVu Sans", 14, false, false, false, u"مرحبا بالعالم 123", RGB(0, 90, 0), RGB(255, 255, 255), TA_RIGHT, true,
     kStampWide, false, false},
    {u"DejaVu Sans", 14, false, false, false, u"שלום עולם", RGB(0, 0, 0), RGB(255, 255, 200), TA_LEFT, true, kStampWide,
     false, false},
    {u"DejaVu Sans", 11, false, false, true, u"underlined 42", RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, true,
     kStampWide, false, false},
    // Cut by the clip, standing on a stripe, split by the clip region.
    {u"DejaVu Sans", 11, false, false, false, u"1,234,567.89", RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, true,
     kStampNarrow, false, false},
    {u"DejaVu Sans", 11, false, false, false, u"1,234,567.89", RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, true,
     kStampWide, true, false},
    {u"DejaVu Sans", 11, false, false, false, u"1,234,567.89", RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, true,
     kStampWide, false, true},
};

// The case drawn at (X, Y) on a fresh image.
QImage DrawStampCase(const TStampCase& C, int X, int Y = 30) {
  QImage image(300, 60, QImage::Format_RGB32);
  image.fill(QColor(GetRValue(C.Back), GetGValue(C.Back), GetBValue(C.Back)));
  if (C.Stripe) {
    QPainter p(&image);
    p.fillRect(QRect(0, 27, 300, 1), Qt::red);
  }
  HDC dc = CreateDCOnImage(&image);
  LOGFONT lf;
  lf.lfHeight = -C.Height;
  lf.lfWeight = C.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = C.Italic ? 1 : 0;
  lf.lfUnderline = C.Underline ? 1 : 0;
  SetLogFontFaceName(lf, C.Face);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, C.Pen);
  SetTextAlign(dc, C.Align);
  if (C.Seam) {
    HRGN rgn = CreateRectRgn(0, 0, 60, 60);
    HRGN right = CreateRectRgn(61, 0, 300, 60);
    CombineRgn(rgn, rgn, right, RGN_OR);
    ExtSelectClipRgn(dc, rgn, RGN_COPY);
    DeleteObject(right);
    DeleteObject(rgn);
  }
  const String text(C.Text);
  ExtTextOut(dc, X, Y - (C.Align & TA_BASELINE ? 0 : C.Height / 2), C.Clipped ? UINT{ETO_CLIPPED} : UINT{0},
             C.Clipped ? &C.Clip : nullptr, text.data(), static_cast<int>(text.size()), nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return image;
}

TEST(TextStamp, CopiedLinesMatchDrawnGlyphs) {
  uint64_t copied = 0;
  for (const TStampCase& c : kStampCases) {
    const int x = (c.Align & TA_CENTER) == TA_CENTER ? 150 : (c.Align & TA_RIGHT) ? 280 : 20;
    SCOPED_TRACE(QString::fromUtf16(c.Text).toStdString() + (c.Stripe ? " on a stripe" : "") +
                 (c.Seam ? " split by the clip" : ""));
    SetTextStampsEnabled(false);
    const QImage drawn = DrawStampCase(c, x);
    SetTextStampsEnabled(true);
    ForgetTextStamps();
    const uint64_t before = LinesPut();
    // Noted, remembered and copied, copied again; and at another place.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawStampCase(c, x), drawn) << "drawing " << i;
    const QImage moved = DrawStampCase(c, x - 3);
    SetTextStampsEnabled(false);
    EXPECT_EQ(moved, DrawStampCase(c, x - 3));
    SetTextStampsEnabled(true);
    copied += LinesPut() - before;
    // Lines on mixed pixels are drawn, never copied; so are decorated ones.
    // Lines cut by the clip are copied in their seen parts.
    if (c.Stripe || c.Underline) {
      EXPECT_EQ(LinesPut(), before);
    } else if (c.Clip == kStampNarrow || c.Seam) {
      EXPECT_GT(LinesPut(), before);
    }
  }
  EXPECT_GT(copied, 0u);
}

// A line drawn once is only noted: texts that keep changing (a cell
// counting up) leave no boxes behind, and numbers never do, however often
// they are drawn: they are put from their glyphs. A line of other text
// drawn again, also after others came between, is copied from its second
// drawing; a forgotten one starts over.
TEST(TextStamp, LinesDrawnOnceAreNotKept) {
  ForgetTextStamps();
  TStampCase c = kStampCases[0];
  const uint64_t before = TextStampsUsed(), glyphsBefore = GlyphStampLinesUsed();
  for (int i = 0; i < 3000; ++i) {
    const std::u16string text = QString::number(1000000 + i * 7 % 50).toStdU16String();
    c.Text = text.c_str();
    DrawStampCase(c, 20);
  }
  EXPECT_EQ(TextStampCount(), 0u);
  EXPECT_EQ(TextStampsUsed(), before);
  EXPECT_GT(GlyphStampLinesUsed() - glyphsBefore, 2900u);
  for (const auto& [text, copied] : {std::pair{u"Total", false}, std::pair{u"Sum due", false},
                                     std::pair{u"Total", true}, std::pair{u"Sum due", true}}) {
    c.Text = text;
    const uint64_t was = TextStampsUsed();
    SetTextStampsEnabled(false);
    const QImage drawn = DrawStampCase(c, 20);
    SetTextStampsEnabled(true);
    EXPECT_EQ(DrawStampCase(c, 20), drawn);
    EXPECT_EQ(TextStampsUsed() - was, copied ? 1u : 0u) << QString::fromUtf16(text).toStdString();
  }
  EXPECT_EQ(TextStampCount(), 2u);
  c.Text = u"Net";
  DrawStampCase(c, 20);
  ForgetTextStamps();
  const uint64_t was = TextStampsUsed();
  DrawStampCase(c, 20);
  EXPECT_EQ(TextStampsUsed(), was);
  DrawStampCase(c, 20);
  EXPECT_EQ(TextStampsUsed(), was + 1);
}

// A poster-sized line (a metafile may ask for any font size) is drawn
// each time instead of kept: making and scanning its box would cost more
// than drawing it.
TEST(TextStamp, PosterSizedLinesAreDrawnNotKept) {
  ForgetTextStamps();
  TStampCase c = kStampCases[0];
  c.Height = 900;
  c.Text = u"Poster line";
  SetTextStampsEnabled(false);
  const QImage drawn = DrawStampCase(c, 20);
  SetTextStampsEnabled(true);
  const uint64_t before = TextStampsUsed();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawStampCase(c, 20), drawn) << "drawing " << i;
  EXPECT_EQ(TextStampsUsed(), before);
}

// The largest the process has been, in kilobytes.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A poster-sized line of characters from fallback fonts, with and without
// per-character advances: Qt would keep the pixels of each such glyph in a
// cache texture of hundreds of megabytes, drawing its outlines costs what
// the small image shows of it.
TEST(TextStamp, PosterSizedFallbackGlyphsFillNoGlyphCache) {
  const std::u16string text = u"\uFF41\u7EFF\uA072\u0BB7";
  const int advances[] = {4000, 4000, 4000, 4000};
  const long before = PeakKilobytes();
  for (const int* dx : {static_cast<const int*>(nullptr), advances}) {
    QImage image(300, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    HDC dc = CreateDCOnImage(&image);
    LOGFONT lf;
    lf.lfHeight = -16000;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    EXPECT_TRUE(ExtTextOut(dc, -10600, 4030, 0, nullptr, text.data(), static_cast<int>(text.size()), dx));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_NE(image.pixel(150, 30), QColor(Qt::white).rgb()) << (dx ? "apart" : "whole");
  }
  EXPECT_LT(PeakKilobytes() - before, 128L << 10);
}

// Lines at the image's edges, partly or wholly off it (as the last row of a
// window cut by its bottom edge): what is seen matches drawn glyphs, and a
// line none of which can be seen is passed over once remembered.
TEST(TextStamp, LinesOffTheImageMatchDrawnGlyphs) {
  const TStampCase& c = kStampCases[0];
  struct TAt {
    int X, Y;
    bool Unseen;
  };
  const TAt places[] = {{20, 62, false},  {20, 75, true},  {20, -2, false}, {20, -20, true},
                        {-40, 30, false}, {320, 30, true}, {-200, 70, true}};
  for (const TAt& at : places) {
    SCOPED_TRACE(testing::Message() << "at " << at.X << ", " << at.Y);
    SetTextStampsEnabled(false);
    const QImage drawn = DrawStampCase(c, at.X, at.Y);
    SetTextStampsEnabled(true);
    ForgetTextStamps();
    const uint64_t before = LinesPut();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawStampCase(c, at.X, at.Y), drawn) << "drawing " << i;
    if (at.Unseen) {
      EXPECT_GT(LinesPut(), before);
    }
  }
}

// Lines laid out by DrawText are put from remembered pixels as well: over a
// table of formats (aligned, centred in both directions, cut by the box or
// not, several lines, a prefix underline, on a stripe), every drawing
// matches one with the memory off.
struct TStampBoxCase {
  const char16_t* Text;
  UINT Format;
  TRect Box;
  bool Stripe;
};

QImage DrawStampBox(const TStampBoxCase& C) {
  QImage image(200, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (C.Stripe) {
    QPainter p(&image);
    p.fillRect(QRect(0, 30, 200, 1), Qt::green);
  }
  HDC dc = CreateDCOnImage(&image);
  LOGFONT lf;
  lf.lfHeight = -11;
  SetLogFontFaceName(lf, u"DejaVu Sans");
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TRect box = C.Box;
  DrawText(dc, String(C.Text), &box, C.Format);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return image;
}

TEST(TextStamp, DrawTextLinesMatchDrawnGlyphs) {
  const TRect wide{10, 10, 190, 50}, narrow{60, 10, 95, 50};
  const TStampBoxCase cases[] = {
      {u"1,234", DT_SINGLELINE | DT_VCENTER | DT_CENTER, wide, false},
      {u"98,765.43", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, narrow, false},
      {u"98,765.43", DT_SINGLELINE | DT_NOCLIP, narrow, false},
      {u"two\nlines", DT_LEFT, wide, false},
      {u"&File 12", DT_SINGLELINE | DT_VCENTER, wide, false},
      {u"words that break into lines", DT_WORDBREAK, narrow, false},
      {u"1,234", DT_SINGLELINE | DT_VCENTER | DT_CENTER, wide, true},
  };
  for (const TStampBoxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << QString::fromUtf16(c.Text).toStdString() << ", format " << c.Format);
    SetTextStampsEnabled(false);
    const QImage drawn = DrawStampBox(c);
    SetTextStampsEnabled(true);
    ForgetTextStamps();
    const uint64_t before = LinesPut();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(DrawStampBox(c), drawn) << "drawing " << i;
    if (c.Format == (DT_SINGLELINE | DT_VCENTER | DT_CENTER) && !c.Stripe) {
      EXPECT_GT(LinesPut(), before);
    }
  }
}

// Changing numbers, each drawn once, are put together from their glyphs'
// remembered pixels and leave exactly what drawing them leaves: over fonts,
// sizes, bold and italic, colours, alignments and clips, every line matches
// one drawn with the memory off; lines whose glyphs share pixels or that
// stand on mixed pixels are drawn instead. No line is kept as a whole.
TEST(TextStamp, ChangingNumbersFromGlyphsMatchDrawnGlyphs) {
  const TRect seamClip{5, 5, 295, 55};
  struct TGlyphCase {
    const char16_t* Face;
    int Height;
    bool Bold, Italic;
    COLORREF Pen, Back;
    UINT Align;
    TRect Clip;
    bool Stripe, Seam;
    bool Composed;  // most lines are put from glyphs, else none
  };
  const TGlyphCase cases[] = {
      {u"DejaVu Sans", 11, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_RIGHT, kStampWide, false, false, true},
      {u"DejaVu Sans", 11, true, false, RGB(0, 0, 0), RGB(204, 242, 255), TA_RIGHT, kStampWide, false, false, true},
      {u"DejaVu Sans", 11, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, kStampWide, false, false, true},
      {u"DejaVu Sans", 13, false, false, RGB(200, 20, 40), RGB(255, 255, 255), TA_CENTER, kStampWide, false, false,
       true},
      {u"DejaVu Sans Mono", 9, false, false, RGB(20, 40, 200), RGB(0, 0, 0), TA_LEFT, kStampWide, false, false, true},
      {u"DejaVu Serif", 17, true, false, RGB(0, 90, 0), RGB(255, 255, 200), TA_RIGHT, kStampWide, false, false, true},
      {u"Nimbus Sans", 24, false, false, RGB(0, 0, 0), RGB(240, 240, 240), TA_LEFT | TA_BASELINE, kStampWide, false,
       false, true},
      {u"DejaVu Serif", 17, false, true, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, kStampWide, false, false, true},
      // A script face: its digits reach into each other's pixels.
      {u"Z003", 20, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, kStampWide, false, false, false},
      {u"DejaVu Sans Condensed", 8, true, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, kStampWide, false, false,
       true},
      {u"DejaVu Sans", 11, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_RIGHT, kStampNarrow, false, false, true},
      {u"DejaVu Sans", 11, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, seamClip, false, true, true},
      {u"DejaVu Sans", 11, false, false, RGB(0, 0, 0), RGB(255, 255, 255), TA_LEFT, kStampWide, true, false, false},
  };
  for (const TGlyphCase& gc : cases) {
    SCOPED_TRACE(testing::Message() << QString::fromUtf16(gc.Face).toStdString() << " " << gc.Height << "px"
                                    << (gc.Bold ? " bold" : "") << (gc.Italic ? " italic" : "") << " align " << gc.Align
                                    << (gc.Stripe ? " on a stripe" : "") << (gc.Seam ? " seam" : ""));
    ForgetTextStamps();
    const uint64_t before = GlyphStampLinesUsed();
    TStampCase c{gc.Face, gc.Height, gc.Bold, gc.Italic, false,     nullptr, gc.Pen,
                 gc.Back, gc.Align,  true,    gc.Clip,   gc.Stripe, gc.Seam};
    const int x = (gc.Align & TA_CENTER) == TA_CENTER ? 150 : (gc.Align & TA_RIGHT) ? 280 : 20;
    // Values of every length and sign, each shown once, at pen positions
    // that move by their widths.
    for (int i = 0; i < 120; ++i) {
      const long long cents = (static_cast<long long>(i) * 7919 * 7919 * 13) % 1000000000 - (i % 5 == 0 ? 5000 : 0);
      const std::u16string text =
          QLocale(QLocale::English, QLocale::UnitedStates).toString(cents / 100.0, 'f', 2).toStdU16String();
      c.Text = text.c_str();
      SetTextStampsEnabled(false);
      const QImage drawn = DrawStampCase(c, x + i % 3);
      SetTextStampsEnabled(true);
      ASSERT_EQ(DrawStampCase(c, x + i % 3), drawn) << QString::fromUtf16(c.Text).toStdString();
    }
    EXPECT_EQ(TextStampCount(), 0u);
    if (gc.Composed) {
      EXPECT_GT(GlyphStampLinesUsed() - before, 60u);
    } else {
      EXPECT_EQ(GlyphStampLinesUsed(), before);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
