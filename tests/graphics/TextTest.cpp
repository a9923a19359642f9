#include <QImage>
#include <climits>
#include <functional>

#include "tests/graphics/GdiFixture.h"

namespace kelbox::test {

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    img = QImage(300, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    dc = CreateDCOnImage(&img);
    LOGFONT lf;
    lf.lfHeight = -12;
    SetLogFontFaceName(lf, u"宋体");
    font = CreateFontIndirect(&lf);
    old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
  }
  int Width(const String& s) {
    TSize sz;
    GetTextExtentPoint32(dc, s.data(), static_cast<int>(s.size()), &sz);
    return sz.cx;
  }
  // the ink's bounding box inside r
  QRect Ink(QRect r) {
    QImage* i = GetDCImage(dc);
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(i->pixel(x, y)) < 128) {
          x0 = std::min(x0, x); y0 = std::min(y0, y); x1 = std::max(x1, x); y1 = std::max(y1, y);
        }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
  }
  QImage img;
  HDC dc = nullptr;
  HFONT font = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(Text, MetricsAndExtents) {
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_GE(tm.tmHeight, 12);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GT(Width(u"WWWW"), Width(u"iiii"));
  EXPECT_EQ(Width(u"中文"), 2 * Width(u"中"));
  TSize sz;
  EXPECT_FALSE(GetTextExtentPoint32(dc, u"x", -1, &sz));
  EXPECT_TRUE(GetTextExtentPoint32(dc, nullptr, 0, &sz));
  EXPECT_EQ(sz.cx, 0);
}

TEST_F(Text, DrawTextAlignment) {
  const String s = u"Abc";
  const int w = Width(s);
  struct Case { UINT fmt; int left; };
  const Case cases[] = {{DT_LEFT, 10}, {DT_CENTER, 10 + (200 - w) / 2}, {DT_RIGHT, 210 - w}};
  int row = 0;
  for (const Case& c : cases) {
    TRect r{10, 10 + row * 50, 210, 50 + row * 50};
    EXPECT_GT(DrawText(dc, s, &r, c.fmt | DT_SINGLELINE | DT_VCENTER), 0);
    QRect ink = Ink(QRect(0, r.Top, 300, 40));
    EXPECT_NEAR(ink.left(), c.left, 2) << c.fmt;
    EXPECT_NEAR(ink.center().y(), r.Top + 20, 4) << c.fmt;  // vertically centred
    ++row;
  }
  // DT_BOTTOM puts the text at the bottom edge
  TRect b{10, 160, 210, 200};
  DrawText(dc, s, &b, DT_SINGLELINE | DT_BOTTOM);
  EXPECT_GT(Ink(QRect(0, 160, 300, 40)).top(), 180);
}

TEST_F(Text, CalcRectAndWordBreak) {
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  TRect r{0, 0, 1000, 0};
  int h = DrawText(dc, u"Hello world", &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(h, tm.tmHeight);
  EXPECT_EQ(r, (TRect{0, 0, Width(u"Hello world"), tm.tmHeight}));
  EXPECT_TRUE(Ink(QRect(0, 0, 300, 200)).isNull());  // measuring draws nothing

  // Latin: breaks at spaces; a word longer than the line stays whole unless edit-control breaking
  const int wWorld = Width(u"world");
  TRect w{0, 0, Width(u"Hello wor"), 0};
  EXPECT_EQ(DrawText(dc, u"Hello world again", &w, DT_CALCRECT | DT_WORDBREAK), 3 * tm.tmHeight);
  TRect narrow{0, 0, wWorld / 2, 0};
  EXPECT_EQ(DrawText(dc, u"world", &narrow, DT_CALCRECT | DT_WORDBREAK), tm.tmHeight);
  EXPECT_EQ(narrow.Right, wWorld);
  TRect edit{0, 0, wWorld / 2, 0};
  EXPECT_GE(DrawText(dc, u"world", &edit, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 2 * tm.tmHeight);
  // CJK: breaks between any two ideographs, never before a closing comma
  const int han = Width(u"中");
  TRect c{0, 0, 3 * han, 0};
  EXPECT_EQ(DrawText(dc, u"中文文本换行", &c, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  TRect p{0, 0, 3 * han, 0};
  EXPECT_EQ(DrawText(dc, u"中文文，本", &p, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
  EXPECT_LE(p.Right, 2 * han + Width(u"，") + 1);  // "文，" moved down together
  // line breaks in the text
  TRect m{0, 0, 1000, 0};
  EXPECT_EQ(DrawText(dc, u"a\r\nb\nc", &m, DT_CALCRECT), 3 * tm.tmHeight);
  TRect e{0, 0, 1000, 0};
  EXPECT_EQ(DrawText(dc, u"", &e, DT_CALCRECT), 0);
}

TEST_F(Text, PrefixesTabsAndEllipsis) {
  TRect r{0, 0, 1000, 0};
  DrawText(dc, u"&File", &r, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r.Right, Width(u"File"));
  TRect n{0, 0, 1000, 0};
  DrawText(dc, u"&File", &n, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(n.Right, Width(u"&File"));
  TRect d{0, 0, 1000, 0};
  DrawText(dc, u"a&&b", &d, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(d.Right, Width(u"a&b"));
  // the prefixed letter is underlined: ink below the baseline under "F" only
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  TRect draw{20, 20, 200, 60};
  DrawText(dc, u"&File", &draw, DT_SINGLELINE);
  QRect under = Ink(QRect(20, 20 + tm.tmAscent + 1, 100, 1));
  ASSERT_FALSE(under.isNull());
  EXPECT_LE(under.right(), 20 + Width(u"F"));
  TRect t{0, 0, 1000, 0};
  DrawText(dc, u"a\tb", &t, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_GE(t.Right, 8 * tm.tmAveCharWidth);
  TRect el{0, 0, Width(u"Hello world") / 2, 0};
  DrawText(dc, u"Hello world", &el, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(el.Right, Width(u"Hello world") / 2);
}

TEST_F(Text, DrawTextClipsUnlessNoClip) {
  TRect r{10, 10, 20, 40};
  DrawText(dc, u"WWWWWWWW", &r, DT_SINGLELINE);
  EXPECT_LE(Ink(QRect(0, 0, 300, 60)).right(), 19);
  TRect n{10, 100, 20, 140};
  DrawText(dc, u"WWWWWWWW", &n, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Ink(QRect(0, 90, 300, 60)).right(), 40);
}

TEST_F(Text, ExtTextOutOpaqueClippedAndSpacing) {
  SetBkColor(dc, RGB(255, 0, 0));
  TRect r{10, 10, 40, 30};
  ASSERT_TRUE(ExtTextOut(dc, 12, 12, ETO_OPAQUE | ETO_CLIPPED, &r, u"WWWWWWW", 7, nullptr));
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 39, 29), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 40, 29), RGB(255, 255, 255));
  EXPECT_LE(Ink(QRect(0, 0, 300, 60)).right(), 39);
  // spacing array places each character
  int dx[3] = {30, 30, 30};
  ExtTextOut(dc, 10, 100, 0, nullptr, u"iii", 3, dx);
  QRect ink = Ink(QRect(0, 90, 300, 40));
  EXPECT_GE(ink.width(), 60);
  // text alignment: TA_RIGHT ends at x
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOut(dc, 280, 150, u"Wj");
  EXPECT_NEAR(Ink(QRect(150, 140, 150, 50)).right(), 279, 2);
  SetTextAlign(dc, TA_LEFT | TA_UPDATECP);
  MoveToEx(dc, 5, 170, nullptr);
  TextOut(dc, 0, 0, u"ab");
  TPoint p;
  GetCurrentPositionEx(dc, &p);
  EXPECT_EQ(p.X, 5 + Width(u"ab"));
}

// An opaque background box spans exactly the text's width, whichever way the
// text is aligned and whether the width comes from the font or the caller's
// spacing array; the width is worked out once and handed along.
TEST_F(Text, OpaqueBackgroundSpansTheTextWidthInEveryAlignment) {
  struct Case {
    UINT align;
    bool spacing;
    int left;  // the box's left edge for a text of width w drawn at x = 150
  };
  const int dx[4] = {9, 11, 13, 7};
  const int w = Width(u"Wide");
  const Case cases[] = {
      {TA_LEFT, false, 150},      {TA_RIGHT, false, 150 - w},  {TA_CENTER, false, 150 - w / 2},    {TA_LEFT, true, 150},
      {TA_RIGHT, true, 150 - 40}, {TA_CENTER, true, 150 - 20}, {TA_LEFT | TA_UPDATECP, false, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "align " << c.align << " spacing " << c.spacing);
    img.fill(Qt::white);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextAlign(dc, c.align);
    MoveToEx(dc, 150, 50, nullptr);
    ExtTextOut(dc, 150, 50, 0, nullptr, u"Wide", 4, c.spacing ? dx : nullptr);
    const int width = c.spacing ? 40 : w;
    QImage* i = GetDCImage(dc);
    int blueLeft = -1, blueRight = -1;
    for (int x = 0; x < 300; ++x)
      if ((i->pixel(x, 51) & 0xFFFFFF) == 0x0000FFu) {
        if (blueLeft < 0) blueLeft = x;
        blueRight = x;
      }
    EXPECT_EQ(blueLeft, c.left);
    EXPECT_EQ(blueRight, c.left + width - 1);
    if (c.align & TA_UPDATECP) {
      TPoint p;
      GetCurrentPositionEx(dc, &p);
      EXPECT_EQ(p.X, 150 + width);
    }
  }
  // DrawText's right-aligned line: the box ends at the right edge.
  img.fill(Qt::white);
  SetTextAlign(dc, TA_LEFT);
  TRect r{20, 100, 220, 130};
  DrawText(dc, u"Wide", &r, DT_SINGLELINE | DT_RIGHT);
  EXPECT_EQ(GetPixel(dc, 219, 100), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 220 - w, 100), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 219 - w, 100), RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
}

// A character outside the basic plane takes two UTF-16 units. Spaced
// apart, cut off before an ellipsis or broken onto lines it stays one
// character, drawn as its glyph: each half drawn alone would show a
// stand-in, and a page's text layer would hold two of them.
TEST_F(Text, CharactersOfTwoUnitsStayWhole) {
  const String bold = u"\U0001D400";  // MATHEMATICAL BOLD CAPITAL A
  const int w = Width(bold);
  ASSERT_GT(w, 0);
  const auto shot = [&](const std::function<void()>& draw) {
    img.fill(Qt::white);
    draw();
    return GetDCImage(dc)->copy();
  };
  const QImage alone = shot([&] { TextOut(dc, 20, 20, bold); });
  // One glyph, its advance given for its first unit or shared by both, or
  // spaced by the DC.
  const int first[2] = {w, 0}, shared[2] = {w / 2, w - w / 2};
  for (const int* dx : {first, shared}) {
    EXPECT_EQ(shot([&] { ExtTextOut(dc, 20, 20, 0, nullptr, bold.data(), 2, dx); }), alone) << dx[0];
  }
  SetTextCharacterExtra(dc, 3);
  EXPECT_EQ(shot([&] { TextOut(dc, 20, 20, bold); }), alone);
  SetTextCharacterExtra(dc, 0);

  // Eight of them in a box three and a half wide: cut off, the line keeps
  // whole characters before its dots; broken at any character, each line
  // holds whole ones.
  String eight;
  for (int i = 0; i < 8; ++i) eight += bold;
  TRect box{20, 20, 20 + 3 * w + w / 2, 190};
  const QImage cut = shot([&] {
    TRect r = box;
    DrawText(dc, eight, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
  });
  bool matched = false;
  for (int k = 0; k <= 8 && !matched; ++k) {
    String prefix;
    for (int i = 0; i < k; ++i) prefix += bold;
    matched = shot([&] {
                TRect r = box;
                DrawText(dc, prefix + u"...", &r, DT_SINGLELINE);
              }) == cut;
  }
  EXPECT_TRUE(matched) << "the ellipsis follows whole characters";
  const QImage broken = shot([&] {
    TRect r = box;
    DrawText(dc, eight, &r, DT_WORDBREAK | DT_EDITCONTROL);
  });
  const String three = bold + bold + bold;
  EXPECT_EQ(broken, shot([&] {
              TRect r = box;
              DrawText(dc, three + u"\n" + three + u"\n" + bold + bold, &r, 0);
            }));
}

TEST_F(Text, RotatedText) {
  LOGFONT lf;
  lf.lfHeight = -16;
  lf.lfEscapement = 900;  // upwards
  lf.lfWeight = FW_BOLD;
  SetLogFontFaceName(lf, u"Arial");
  HFONT up = CreateFontIndirect(&lf);
  SelectObject(dc, up);
  TextOut(dc, 100, 150, u"Rotated");
  QRect ink = Ink(QRect(0, 0, 300, 200));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.height(), 2 * ink.width());  // tall, narrow
  EXPECT_LE(ink.bottom(), 151);              // runs upwards from the reference point
  EXPECT_GE(ink.left(), 100);                // the glyph tops face left, the cell lies right of x
  SelectObject(dc, font);
  DeleteObject(up);
  // an escapement a file can hold, however far past a turn, is that turn:
  // INT_MIN tenths is -214,748,364.8 degrees, 28.8 short of a whole turn
  lf.lfEscapement = INT_MIN;
  HFONT far = CreateFontIndirect(&lf);
  SelectObject(dc, far);
  EXPECT_TRUE(TextOut(dc, 100, 150, u"Rotated"));
  SelectObject(dc, font);
  DeleteObject(far);
}

}  // namespace kelbox::test
