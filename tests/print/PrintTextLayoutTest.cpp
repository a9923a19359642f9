// Text laid out in printed cells: the block a text takes, word-wrapped
// text and vertical text, checked on pictures of what is drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <utility>
#include <vector>

#include "print/KelPrint.h"
#include "print/PrintText.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class PrintTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(6);
    grid.SetCols(4);
    print.SetKelGrid(&grid);
    grid.SetColWidth(1, 120);
    grid.SetRowHeight(1, 40);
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

// Cell (1, 1) is 120 x 40 print pixels. Drawn at scale 1.5 with its corner
// at (30, 20) on the page.
class PrintAutoText : public PrintTextLayout {
 protected:
  void SetUp() override {
    PrintTextLayout::SetUp();
    cell = grid.Cells(1, 1);
    p = grid.GetCellPrintRect(1, 1);
  }
  // The cell's rectangle on the page.
  TRect Device() const {
    const auto at = [](Integer V, Integer O, Integer D) {
      return static_cast<Integer>(RoundHalfAway((V - O) * 1.5)) + D;
    };
    return Rect(at(p.Left, p.Left, 30), at(p.Top, p.Top, 20), at(p.Right, p.Left, 30), at(p.Bottom, p.Top, 20));
  }
  void Draw() { print.DrawAutoText(C(), cell, p.Left, p.Top, 30, 20, 1.5, 1.5); }
  void DrawEmpty(const String& Text) {
    print.DrawEmptyCellAutoText(C(), 1, 1, grid.Columns(1), Text, p, taLeftJustify, p.Left, p.Top, 30, 20, 1.5, 1.5);
  }
  QImage Picture() { return page.GetImage().copy(); }
  TCellInfo* cell = nullptr;
  TRect p;
};

TEST_F(PrintAutoText, OnlyAWrappingOrGrowingCellIsDrawnAndNeverOutsideItself) {
  cell->SetText(u"several words that need more than one line in this cell");
  Draw();
  EXPECT_EQ(Ink(), TRect{});  // neither word wrap nor automatic height

  cell->SetWordWrap(true);
  Draw();
  const TRect ink = Ink();
  const TRect d = Device();
  EXPECT_GE(ink.Left, d.Left);
  EXPECT_LE(ink.Right, d.Right);
  EXPECT_GE(ink.Top, d.Top);
  EXPECT_LE(ink.Bottom, d.Bottom);
  EXPECT_GT(ink.Height(), C()->TextHeight(u"W"));  // more than one line
  EXPECT_LT(ink.Left, d.Left + 9);                 // left aligned, after its 3-pixel margin
  // The clip region is given back: none, as before.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(C()->GetHandle(), rgn), 0);
  DeleteObject(rgn);

  // Growing with its text is as good as wrapping.
  Blank();
  cell->SetWordWrap(false);
  cell->SetAutoHeight(true);
  p = grid.GetCellPrintRect(1, 1);  // the row may have grown
  Draw();
  EXPECT_GT(Ink().Height(), C()->TextHeight(u"W"));
}

TEST_F(PrintAutoText, TooTallTextShowsItsStartMiddleOrEnd) {
  // Five lines, each wider than the one before, in a cell with room for
  // about two: which lines show is told by how wide the ink is.
  C()->GetFont()->SetHeight(-24);
  cell->SetText(u"i\r\nWW\r\nWWW\r\nWWWW\r\nWWWWW");
  cell->SetWordWrap(true);
  Integer width[3] = {};
  const TVerAlignment alignments[3] = {vtaTop, vtaCenter, vtaBottom};
  for (int i = 0; i < 3; ++i) {
    Blank();
    cell->SetVerAlignment(alignments[i]);
    Draw();
    const TRect ink = Ink();
    EXPECT_GE(ink.Top, Device().Top);
    EXPECT_LE(ink.Bottom, Device().Bottom);
    width[i] = ink.Width();
  }
  EXPECT_LT(width[0], C()->TextWidth(u"WWW"));  // the first lines
  EXPECT_GT(width[1], C()->TextWidth(u"WWW"));  // the middle, cut at both ends
  EXPECT_LT(width[1], C()->TextWidth(u"WWWWW"));
  EXPECT_GE(width[2], C()->TextWidth(u"WWWWW") - 2);  // the last lines
}

TEST_F(PrintAutoText, TheCellsTextIsPreparedAsItIsShown) {
  cell->SetWordWrap(true);
  grid.Columns(2)->SetWordWrap(true);
  // Each case: a picture of the cell, and one of the bare position given the
  // text the cell should have printed.
  struct Case {
    const char16_t* Text;
    TValueType Type;
    Boolean Number;
    Integer Digits;
    const char16_t* Printed;
  };
  const Case cases[] = {
      {u"3.14159", vtString, true, 2, u"3.14"},  // cut, not rounded
      {u"3.99", vtString, true, 0, u"3."},       // the point stays
      {u"3.14159", vtString, false, 2, u"3.14159"},
      {u"", vtCurrency, false, 2, u""},  // no symbol before nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    cell->SetValueType(c.Type);
    cell->SetText(c.Text);
    cell->SetNumber(c.Number);
    cell->SetDigits(c.Digits);
    Blank();
    Draw();
    const QImage drawn = Picture();
    Blank();
    DrawEmpty(c.Printed);
    EXPECT_EQ(drawn, Picture());
    EXPECT_EQ(Ink() == TRect{}, String(c.Printed).empty());
  }
  // Currency text gets the grid's symbol.
  grid.SetCurrencySymbol(u"$");
  cell->SetValueType(vtCurrency);
  cell->SetText(u"12.50");
  Blank();
  Draw();
  const QImage drawn = Picture();
  Blank();
  DrawEmpty(u"$12.50");
  EXPECT_EQ(drawn, Picture());
}

TEST_F(PrintAutoText, TheAlignmentEventAndTheMarginsPlaceTheText) {
  cell->SetText(u"ab");
  cell->SetWordWrap(true);
  cell->SetTextLMargin(10);
  Draw();
  const Integer left = Ink().Left;
  EXPECT_GE(left, Device().Left + 15);  // 10 print pixels at scale 1.5

  Blank();
  grid.SetOnGetAlignment([](TObject*, Integer, Integer, TAlignment& Horz, TVerAlignment& Vert) {
    Horz = taRightJustify;
    Vert = vtaBottom;
  });
  Draw();
  const TRect ink = Ink();
  EXPECT_GT(ink.Right, Device().Right - 10);  // before the 4-pixel right margin
  EXPECT_LE(ink.Right, Device().Right - 6);
  EXPECT_GT(ink.Bottom, Device().Bottom - 10);
}

TEST_F(PrintAutoText, APositionWithoutCellObjectWrapsByItsColumn) {
  const String text = u"several words that need more than one line in this cell";
  DrawEmpty(text);
  EXPECT_EQ(Ink(), TRect{});
  grid.Columns(1)->SetAutoHeight(true);
  DrawEmpty(text);
  EXPECT_GT(Ink().Height(), C()->TextHeight(u"W"));
  EXPECT_FALSE(grid.PeekCell(2, 1));
  // No column given: its automatic height is not known, word wrap still is.
  Blank();
  grid.Columns(2)->SetWordWrap(true);
  print.DrawEmptyCellAutoText(C(), 1, 2, nullptr, text, grid.GetCellPrintRect(1, 2), taLeftJustify, 0, 0, 0, 0, 1, 1);
  EXPECT_NE(Ink(), TRect{});
}

// Vertical text, drawn black on white with the clear brush of the cell
// printing unless a test says otherwise.
class PrintVerticalText : public PrintTextLayout {
 protected:
  void SetUp() override {
    PrintTextLayout::SetUp();
    grid.GetFont()->Assign(*C()->GetFont());
    h = C()->TextHeight(u"W");
    w = C()->TextWidth(u"W");
  }
  void Draw(const String& Text, const TRect& R, Integer Space = 0, TAlignment Align = taLeftJustify,
            TVerAlignment VerAlign = vtaTop) {
    print.DrawVerticalText(Space, C(), nullptr, R, Text, Align, VerAlign, 10, 10, 1.0, 1.0);
  }
  // The x ranges that hold ink, left to right.
  std::vector<std::pair<int, int>> InkColumns() {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 400; ++x) {
      bool any = false;
      for (int y = 0; y < 300 && !any; ++y) any = C()->GetPixel(x, y) != clWhite;
      if (!any) continue;
      if (!runs.empty() && runs.back().second == x) runs.back().second = x + 1;
      else runs.emplace_back(x, x + 1);
    }
    return runs;
  }
  Integer h = 0, w = 0;
};

TEST_F(PrintVerticalText, CharactersStackIntoColumnsLeftToRight) {
  // Room for two characters a column: six make three columns.
  Draw(u"WWWWWW", Rect(0, 0, 200, h * 2 + h / 2));
  EXPECT_EQ(InkColumns().size(), 3u);
  const TRect ink = Ink();
  EXPECT_LE(ink.Bottom, 10 + h * 2 + 1);
  // All in one column when they fit.
  Blank();
  Draw(u"WWWWWW", Rect(0, 0, 200, h * 7));
  EXPECT_EQ(InkColumns().size(), 1u);
  EXPECT_GT(Ink().Height(), h * 5);
  // A character taller than the column still makes a column of its own.
  Blank();
  Draw(u"WW", Rect(0, 0, 200, h - 3));
  EXPECT_EQ(InkColumns().size(), 2u);
}

TEST_F(PrintVerticalText, BracketsLieOnTheirSideAndLettersStandUp) {
  Draw(u"(", Rect(0, 0, 200, 200));
  const TRect turned = Ink();
  EXPECT_GT(turned.Width(), turned.Height());
  EXPECT_GE(turned.Left, 10);  // turned inside its column, not left of it
  Blank();
  Draw(u"l", Rect(0, 0, 200, 200));
  EXPECT_GT(Ink().Height(), Ink().Width());
  // "(a)" fits one column: one stack, three characters tall.
  Blank();
  Draw(u"(a)", Rect(0, 0, 200, 200));
  EXPECT_EQ(InkColumns().size(), 1u);
  EXPECT_GT(Ink().Height(), turned.Height() * 2 + C()->TextHeight(u"a") / 2);
}

TEST_F(PrintVerticalText, ASpaceOnlyMovesDown) {
  Draw(u"WW", Rect(0, 0, 200, 200), 2);
  const TRect close = Ink();
  Blank();
  Draw(u"W W", Rect(0, 0, 200, 200), 2);
  const TRect apart = Ink();
  EXPECT_EQ(apart.Top, close.Top);
  EXPECT_EQ(apart.Bottom - close.Bottom, 3);  // one pixel and the spacing
  EXPECT_EQ(apart.Width(), close.Width());
}

TEST_F(PrintVerticalText, OnABrushEveryCharacterStays) {
  // Each character clipped to the cell would fill the whole cell with the
  // brush and wipe the ones above it.
  C()->GetBrush()->SetStyle(bsSolid);
  C()->GetBrush()->SetColor(clYellow);
  Draw(u"WWW", Rect(0, 0, 60, 200));
  int top = 300, bottom = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (C()->GetPixel(x, y) == clBlack) {
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  EXPECT_GT(bottom - top, h * 2);
  EXPECT_EQ(C()->GetPixel(65, 205), clYellow);  // the cell is filled once
  EXPECT_EQ(C()->GetBrush()->GetStyle(), bsSolid);
}

TEST_F(PrintVerticalText, WithoutCellObjectTheLayoutIsInPrintPixelsScaledAtTheEnd) {
  // At scale 1 with the grid's own font both ways agree.
  const TRect r = Rect(0, 0, 60, h * 2 + h / 2);
  Draw(u"W(W) W", r, 1, taCenter, vtaCenter);
  const QImage object = page.GetImage().copy();
  Blank();
  print.DrawEmptyCellVerticalText(1, C(), r, u"W(W) W", taCenter, vtaCenter, 10, 10, 1.0, 1.0);
  EXPECT_EQ(page.GetImage(), object);

  // At scale 3 the device font is three times the grid's: the characters
  // keep to their columns and their places, centred in the cell.
  Blank();
  C()->GetFont()->SetHeight(-42);
  print.DrawEmptyCellVerticalText(0, C(), Rect(0, 0, 40, 90), u"WW", taCenter, vtaTop, 0, 0, 3.0, 3.0);
  const TRect ink = Ink();
  const Integer wide = C()->TextWidth(u"W");
  EXPECT_NEAR(ink.Left, (120 - wide) / 2, 6);
  EXPECT_NEAR(ink.Right, (120 + wide) / 2, 6);
  EXPECT_LT(ink.Height(), C()->TextHeight(u"W") * 2 + 6);  // one below the other
  EXPECT_EQ(InkColumns().size(), 1u);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
