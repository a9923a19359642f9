#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/InkBounds.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(DisplayTextLayout, BoxPlacementByAlignments) {
  struct Case {
    TRect R;
    Integer W, H;
    TAlignment A;
    TVerAlignment V;
    TRect Expected;
  };
  const TRect r = Rect(10, 20, 110, 70);
  const Case cases[] = {
      {r, 40, 10, taLeftJustify, vtaTop, Rect(10, 20, 50, 30)},
      {r, 40, 10, taRightJustify, vtaBottom, Rect(70, 60, 110, 70)},
      {r, 40, 10, taCenter, vtaCenter, Rect(40, 40, 80, 50)},
      {Rect(10, 20, 111, 71), 40, 10, taCenter, vtaCenter, Rect(40, 40, 80, 50)},  // halves truncated
      // Wider or higher than the rectangle: right/bottom run out at the
      // start, centred ones start at the edge.
      {r, 150, 80, taRightJustify, vtaBottom, Rect(-40, -10, 110, 70)},
      {r, 150, 80, taCenter, vtaCenter, Rect(10, 20, 160, 100)},
      {r, 0, 0, taCenter, vtaCenter, Rect(60, 45, 60, 45)},
  };
  for (const Case& k : cases) {
    const TRect got = TCustomKelGrid::GetDrawRect(k.R, k.W, k.H, k.A, k.V);
    EXPECT_EQ(got, k.Expected) << k.W << "x" << k.H << " " << int(k.A) << int(k.V);
  }
}

class DisplayTextCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(300, 200);
    C()->GetBrush()->SetStyle(bsSolid);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 300, 200));
    C()->GetBrush()->SetStyle(bsClear);
    C()->GetFont()->SetColor(clBlack);
    C()->GetFont()->SetSize(12);
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  Integer W(const String& S) { return CanvasTextWidth(C(), S); }
  Integer H(const String& S) { return CanvasTextHeight(C(), S); }
  // Inked columns of x between X1 and X2 and rows between Y1 and Y2.
  TRect Ink(Integer X1 = 0, Integer Y1 = 0, Integer X2 = 300, Integer Y2 = 200) {
    return test::InkBounds(bmp.GetImage().copy(), X1, Y1, X2, Y2);
  }
  TBitmap bmp;
  TKelGrid g;
};

TEST_F(DisplayTextCanvas, TextBlockOfSeveralLines) {
  const TRect r = Rect(0, 0, 200, 100);
  const Integer w = W(u"abc"), h = H(u"ab") + H(u"abc");
  EXPECT_EQ(g.GetTextRect(C(), u"ab\r\nabc", r, taLeftJustify, vtaTop, 0), Rect(0, 0, w, h));
  // Empty lines add nothing, whatever the break.
  EXPECT_EQ(g.GetTextRect(C(), u"ab\n\r\nabc\r", r, taLeftJustify, vtaTop, 0), Rect(0, 0, w, h));
  EXPECT_EQ(g.GetTextRect(C(), u"ab\r\nabc", r, taRightJustify, vtaBottom, 360), Rect(200 - w, 100 - h, 200, 100));
  EXPECT_EQ(g.GetTextRect(C(), u"", r, taLeftJustify, vtaTop, 0), Rect(0, 0, 0, 0));
  // A turned line takes its turned box.
  Integer tw = W(u"abcdef"), th = H(u"abcdef"), x = 0, y = 0;
  RotatedTextExtent(tw, th, 90, x, y);
  EXPECT_EQ(g.GetTextRect(C(), u"abcdef", r, taLeftJustify, vtaTop, 90), Rect(0, 0, tw, th));
  EXPECT_GT(th, tw);
}

TEST_F(DisplayTextCanvas, VerticalTextBreaksIntoColumnsTwoPixelsApart) {
  const Integer space = 3;
  const Integer h = H(u"H"), m = W(u"H");
  // Exactly three characters high: "HHHH" makes a column of three and a
  // last column of one, centred vertically.
  const TRect r = Rect(10, 10, 200, 10 + 3 * h + 2 * space);
  g.DrawVerticalText(space, C(), r, u"HHHH", taLeftJustify, vtaTop);
  const TRect first = Ink(10, 0, 10 + m, 200);
  const TRect second = Ink(10 + m + 2, 0, 10 + 2 * m + 2, 200);
  ASSERT_FALSE(first.IsEmpty());
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_TRUE(Ink(10 + 2 * m + 2, 0, 300, 200).IsEmpty());
  // The first column spans three glyphs, the second one glyph in the middle.
  EXPECT_GT(first.Bottom - first.Top, 2 * h);
  EXPECT_LT(second.Bottom - second.Top, h);
  const Integer tallest = 3 * h + 2 * space;
  const Integer top2 = 10 + (tallest - h) / 2;
  EXPECT_EQ(second.Top - top2, first.Top - 10);  // same glyph offset within its cell

  // A character taller than the rectangle forms a column of its own.
  SetUp();
  g.DrawVerticalText(space, C(), Rect(10, 10, 200, 10 + h / 2), u"HH", taLeftJustify, vtaTop);
  EXPECT_FALSE(Ink(10, 0, 10 + m, 200).IsEmpty());
  EXPECT_FALSE(Ink(10 + m + 2, 0, 10 + 2 * m + 2, 200).IsEmpty());
}

TEST_F(DisplayTextCanvas, VerticalTextTurnsBracketsAndSpacesMoveByTheSpacingPlusOne) {
  const Integer space = 4, h = H(u"H");
  g.DrawVerticalText(space, C(), Rect(10, 10, 200, 190), u"H H", taLeftJustify, vtaTop);
  const TRect a = Ink(0, 0, 300, 10 + h);
  const TRect b = Ink(0, 10 + h + space, 300, 200);
  ASSERT_FALSE(a.IsEmpty());
  ASSERT_FALSE(b.IsEmpty());
  EXPECT_EQ(b.Top - a.Top, h + space + space + 1);

  // A bracket standing upright is tall and narrow; turned, it lies flat.
  SetUp();
  g.DrawVerticalText(space, C(), Rect(10, 10, 200, 190), u"(", taLeftJustify, vtaTop);
  const TRect turned = Ink();
  ASSERT_FALSE(turned.IsEmpty());
  EXPECT_GT(turned.Right - turned.Left, turned.Bottom - turned.Top);
  SetUp();
  g.DrawVerticalText(space, C(), Rect(10, 10, 200, 190), u"\xFF1A", taLeftJustify, vtaTop);
  const TRect colon = Ink();
  ASSERT_FALSE(colon.IsEmpty());
  EXPECT_GE(colon.Right - colon.Left, colon.Bottom - colon.Top);
}

TEST_F(DisplayTextCanvas, VerticalTextAlignsItsBox) {
  const Integer h = H(u"H"), m = W(u"H");
  g.DrawVerticalText(0, C(), Rect(10, 10, 210, 190), u"H", taRightJustify, vtaBottom);
  const TRect corner = Ink();
  ASSERT_FALSE(corner.IsEmpty());
  EXPECT_GE(corner.Left, 210 - m);
  EXPECT_LE(corner.Right, 210);
  EXPECT_GE(corner.Top, 190 - h);
  EXPECT_LE(corner.Bottom, 190);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
