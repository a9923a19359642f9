// Text laid out in printed cells: the block a text takes, word-wrapped
// text and vertical text, checked on pictures of what is drawn.
#include <gtest/gtest.h>

#include "print/KelPrint.h"
#include "print/PrintText.h"

namespace kelbox {
namespace {

class PrintTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(6);
    grid.SetCols(4);
    print.SetKelGrid(&grid);
    page.SetSize(400, 300);
    Blank();
    C()->GetFont()->SetName(u"Arial");
    C()->GetFont()->SetHeight(-14);
    C()->GetFont()->SetColor(clBlack);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  TCanvas* C() { return page.GetCanvas(); }
  void Blank() {
    C()->GetBrush()->SetStyle(bsSolid);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 400, 300));
    C()->GetBrush()->SetStyle(bsClear);
  }
  // The box around the pixels that are not white; empty when there are none.
  TRect Ink(const TRect& Within = Rect(0, 0, 400, 300)) {
    TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = Within.Top; y < Within.Bottom; ++y)
      for (int x = Within.Left; x < Within.Right; ++x)
        if (C()->GetPixel(x, y) != clWhite) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    return box.Left == INT32_MAX ? TRect{} : box;
  }
  TKelGrid grid;
  TKelPrint print{nullptr};
  TBitmap page;
};

TEST_F(PrintTextLayout, TextRectMeasuresLinesAndPlacesTheBlock) {
  const Integer wAb = C()->TextWidth(u"ab"), wC = C()->TextWidth(u"c"), h = C()->TextHeight(u"ab");
  // The empty middle line adds no height.
  EXPECT_EQ(print.GetTextRect(C(), u"ab\r\n\r\nc", Rect(10, 20, 200, 100), taLeftJustify, vtaTop, 0),
            Rect(10, 20, 10 + wAb, 20 + h + C()->TextHeight(u"c")));
  const TRect r = Rect(10, 20, 110, 100);
  struct Case {
    TAlignment Align;
    TVerAlignment VerAlign;
    Integer Left, Top;
  };
  const Case cases[] = {
      {taRightJustify, vtaBottom, 110 - wC, 100 - h},
      {taCenter, vtaCenter, 10 + (100 - wC) / 2, 20 + (80 - h) / 2},
  };
  for (const Case& c : cases) {
    const TRect t = print.GetTextRect(C(), u"c", r, c.Align, c.VerAlign, 0);
    EXPECT_EQ(t, Rect(c.Left, c.Top, c.Left + wC, c.Top + h));
  }
  // Wider than the rectangle: centred text starts at its left edge, right
  // aligned text left of it.
  const String wide = u"a text much wider than the cell";
  EXPECT_EQ(print.GetTextRect(C(), wide, r, taCenter, vtaTop, 0).Left, 10);
  EXPECT_EQ(print.GetTextRect(C(), wide, r, taRightJustify, vtaTop, 0).Left, 110 - C()->TextWidth(wide));
  // Turned a quarter: the line's width becomes the block's height.
  const TRect turned = print.GetTextRect(C(), wide, Rect(0, 0, 400, 300), taLeftJustify, vtaTop, 90);
  EXPECT_EQ(turned.Width(), h);
  EXPECT_EQ(turned.Height(), C()->TextWidth(wide));
  EXPECT_EQ(print.GetTextRect(C(), u"", r, taCenter, vtaBottom, 0), Rect(60, 100, 60, 100));
}

}  // namespace
}  // namespace kelbox
