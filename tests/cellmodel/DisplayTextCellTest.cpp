#include <gtest/gtest.h>

#include <QImage>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/GridFixture.h"
#include "tests/cellmodel/InkBounds.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::BoundGrid;
using test::CellAt;
using test::FakeField;

TEST(DisplayTextCell, FormulaCellShowsItsValue) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetText(u"=1+2");
  GridAccess::Record(c)->SetFormulaValue(Variant(3.0));
  EXPECT_EQ(g.CellDisplayText(0, 0), u"3");
  // An escaped "=" is shown without its apostrophe.
  c->SetText(u"'=1+2");
  EXPECT_EQ(g.CellDisplayText(0, 0), u"=1+2");
}

// A spreadsheet's format code shows the cell's value, whatever its value
// type would show: numbers, the grid's date and time texts, a formula's
// value; a text goes through the code's section for texts.
TEST(DisplayTextCell, FormatCodeShowsTheValueAsTheSheetDoes) {
  struct Case {
    const char16_t* Stored;
    const char16_t* Code;
    const char16_t* Shown;
  };
  const Case cases[] = {{u"1.25", u"# ?/?", u"1 1/4"},
                        {u"2024-02-29", u"d-mmm-yy", u"29-Feb-24"},
                        {u"2024-02-29 18:30:00", u"m/d/yy h:mm", u"2/29/24 18:30"},
                        {u"12:30:00", u"h:mm AM/PM", u"12:30 PM"},
                        {u"36:00:00", u"[h]:mm", u"36:00"},
                        {u"0", u"0;-0;\"zero\"", u"zero"},
                        {u"42", u"@", u"42"},
                        {u"apple", u"0;0;0;\"(\"@\")\"", u"(apple)"},
                        {u"=2*3", u"0.00E+00", u"6.00E+00"}};
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  for (const Case& k : cases) {
    c->SetText(k.Stored);
    c->SetNumberFormat(k.Code);
    g.RefreshFormula();
    EXPECT_EQ(g.CellDisplayText(0, 0), k.Shown) << StringToUtf8(k.Code);
  }
  // The code wins over the value type; without it the value type shows.
  c->SetText(u"0.5");
  c->SetValueType(vtPercent);
  c->SetNumberFormat(u"0.0");
  EXPECT_EQ(g.CellDisplayText(0, 0), u"0.5");
  c->SetNumberFormat(u"");
  EXPECT_EQ(g.CellDisplayText(0, 0), u"50%");
}

TEST(DisplayTextCell, DecimalsBeyondTheDigitsAreCutNotRounded) {
  struct Case {
    Integer Digits;
    const char16_t* Stored;
    const char16_t* Shown;
  };
  const Case cases[] = {{2, u"3.14159", u"3.14"}, {2, u"3.999", u"3.99"}, {0, u"3.14159", u"3."},
                        {2, u"314159", u"314159"}, {4, u"3.14", u"3.14"}};
  TKelGrid g;
  TCellInfo* c = CellAt(g, 1, 1);
  for (const Case& k : cases) {
    c->SetDigits(k.Digits);
    c->SetText(k.Stored);
    c->SetNumber(true);  // a string cell that counts as a number: no format of its own
    EXPECT_EQ(g.CellDisplayText(1, 1), k.Shown) << k.Digits;
  }
  c->SetNumber(false);
  c->SetText(u"3.14159");
  EXPECT_EQ(g.CellDisplayText(1, 1), u"3.14159");
}

TEST(DisplayTextCell, HostTextThenFormatThenPasswordMask) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 1);
  c->SetValueType(vtFloat);
  c->SetDigits(2);
  c->SetText(u"1");
  g.SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Row == 0 && Col == 1) Text += u"234.5";
  });
  EXPECT_EQ(g.CellDisplayText(0, 1), u"1,234.50");
  c->SetPasswordChar('*');
  EXPECT_EQ(g.CellDisplayText(0, 1), u"********");
  EXPECT_EQ(g.CellDisplayText(-1, 0), u"");
  EXPECT_EQ(g.CellDisplayText(0, 99), u"");
}

TEST(DisplayTextCell, GroupedGridHidesGroupedColumnsAndColumnsBeforeTheGroupingColumn) {
  TKelGrid g;
  g.SetRows(6);
  g.SetCols(3);
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 3; ++c) CellAt(g, r, c)->SetText(u"x");
  GridAccess::SetColGrouped(g.Columns(0), true);
  GridAccess::GroupHeaderRow(g) = 1;
  GridAccess::GroupFooterRow(g) = 3;
  GridAccess::RowHeights(g)[4].RowType = 2;
  GridAccess::RowHeights(g)[4].GroupedCol = 2;
  struct Case {
    Integer Row, Col;
    bool Shown;
  };
  const Case cases[] = {{0, 0, true}, {1, 0, false}, {3, 0, false}, {2, 1, true}, {5, 0, true},
                        {4, 0, false}, {4, 1, false}, {4, 2, true}};
  for (const Case& k : cases) {
    EXPECT_EQ(g.CellTextCanDraw(k.Row, k.Col), k.Shown) << k.Row << "," << k.Col;
    EXPECT_EQ(g.CellDisplayText(k.Row, k.Col), k.Shown ? u"x" : u"") << k.Row << "," << k.Col;
  }
  // A group header row shows everything.
  GridAccess::RowHeights(g)[2].RowType = 1;
  EXPECT_TRUE(g.CellTextCanDraw(2, 0));
}

TEST(DisplayTextCell, CellWithoutObjectTakesTheColumnFormat) {
  BoundGrid g;
  g.SetRows(4);
  g.SetCols(3);
  TKelColumn* col = g.Columns(1);
  col->SetValueType(vtFloat);
  col->SetDigits(2);
  String hostText = u"1234.5";
  String seen;
  g.SetOnGetText([&](TObject*, Integer, Integer, WideString& Text) {
    seen = Text;
    Text = hostText;
  });
  EXPECT_EQ(g.CellDisplayText(2, 1), u"1,234.50");

  // The currency line shows the number as given.
  col->SetValueType(vtCurrency);
  col->SetShowCurrencyLine(true);
  EXPECT_EQ(g.CellDisplayText(2, 1), u"1234.5");
  col->SetShowCurrencyLine(false);
  EXPECT_EQ(g.CellDisplayText(2, 1), u"1,234.50");

  col->SetPasswordChar('*');
  EXPECT_EQ(g.CellDisplayText(2, 1), u"********");
  hostText = u"";
  EXPECT_EQ(g.CellDisplayText(2, 1), u"");  // an empty text is never masked
}

TEST(DisplayTextCell, BoundCheckBoxColumnsShowNoText) {
  BoundGrid g;
  g.SetRows(3);
  g.SetCols(2);
  g.Bound = true;
  FakeField boolean(ftBoolean);
  TKelColumn* col = g.Columns(0);
  GridAccess::SetField(col, &boolean);
  String seen = u"unset";
  g.SetOnGetText([&](TObject*, Integer, Integer, WideString& Text) { seen = Text; });
  g.CellDisplayText(1, 0);
  EXPECT_EQ(seen, u"");
  FakeField text(ftString);
  GridAccess::SetField(col, &text);
  col->SetValueChecked(u"Y");
  col->SetValueUnChecked(u"N");
  seen = u"unset";
  g.CellDisplayText(1, 0);
  EXPECT_EQ(seen, u"");
  GridAccess::SetField(col, nullptr);
}

// ---- drawing the text of a cell object

class DisplayTextDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(200, 100);
    C()->GetBrush()->SetStyle(bsSolid);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 200, 100));
    C()->GetFont()->SetColor(clBlack);
    C()->GetBrush()->SetStyle(bsClear);
    GridAccess::CellData(g)->Init();
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  // The bounding box of every non-white pixel; empty when there is none.
  TRect Ink() { return test::InkBounds(bmp.GetImage().copy()); }
  TKelGrid g;
  TBitmap bmp;
};

TEST_F(DisplayTextDraw, AlignmentsAndMarginsPlaceTheText) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetText(u"II");
  c->SetTextLMargin(5);
  c->SetTextRMargin(7);
  c->SetTextTMargin(4);
  c->SetTextBMargin(6);
  const TRect cell = Rect(20, 10, 180, 90);

  c->SetAlignment(taLeftJustify);
  c->SetVerAlignment(vtaTop);
  EXPECT_FALSE(g.DrawAutoText(C(), c, cell, 0));
  const TRect left = Ink();
  ASSERT_FALSE(left.IsEmpty());
  EXPECT_GE(left.Left, 25);
  EXPECT_LT(left.Left, 25 + 4);
  EXPECT_LT(left.Top, 14 + 8);

  SetUp();
  c->SetAlignment(taRightJustify);
  c->SetVerAlignment(vtaBottom);
  g.DrawAutoText(C(), c, cell, 10);  // a button of 10 pixels keeps the text away
  const TRect right = Ink();
  EXPECT_LE(right.Right, 180 - 7 - 10);
  EXPECT_GT(right.Right, 180 - 7 - 10 - 4);
  EXPECT_LE(right.Bottom, 90 - 6);
  EXPECT_GT(right.Bottom, 90 - 6 - 8);

  // The host's alignment, and then the attribute record's, win.
  SetUp();
  g.SetOnGetAlignment([](TObject*, Integer, Integer, TAlignment& H, TVerAlignment& V) {
    H = taLeftJustify;
    V = vtaTop;
  });
  GridAccess::CellData(g)->SetAlignment(taCenter);
  GridAccess::CellData(g)->SetTextLMargin(0);
  GridAccess::CellData(g)->SetTextRMargin(0);
  g.DrawAutoText(C(), c, cell, 0);
  const TRect centred = Ink();
  EXPECT_NEAR((centred.Left + centred.Right) / 2, 100, 3);
  EXPECT_LT(centred.Top, 14 + 8);
}

TEST_F(DisplayTextDraw, TextIsClippedToTheMarginRectangleAndMaskedLast) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetText(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
  c->SetTextLMargin(2);
  c->SetTextRMargin(2);
  c->SetTextTMargin(2);
  c->SetTextBMargin(2);
  c->SetVerAlignment(vtaTop);
  const TRect cell = Rect(50, 20, 90, 40);
  g.DrawAutoText(C(), c, cell, 0);
  const TRect ink = Ink();
  ASSERT_FALSE(ink.IsEmpty());
  EXPECT_GE(ink.Left, 52);
  EXPECT_LE(ink.Right, 88);
  EXPECT_GE(ink.Top, 22);
  EXPECT_LE(ink.Bottom, 38);
  // The clipping of the canvas is back to none.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(C()->GetHandle(), rgn), 0);
  DeleteObject(rgn);

  // A currency cell gets the symbol in front, a password cell only the mask.
  SetUp();
  c->SetText(u"5");
  c->SetValueType(vtCurrency);
  c->SetDigits(0);
  g.SetCurrencySymbol(u"$");
  c->SetPasswordChar('I');
  g.DrawAutoText(C(), c, Rect(0, 0, 200, 100), 0);
  const TRect masked = Ink();
  C()->GetBrush()->SetStyle(bsSolid);
  EXPECT_NEAR(masked.Right - masked.Left, CanvasTextWidth(C(), u"II"), 3);
}

TEST(DisplayTextAutoHeight, DrawingChangesTheRowOnlyBeyondTwoPixels) {
  TKelGrid g;
  g.SetGridType(gtExcel);
  g.SetRows(3);
  g.SetCols(2);
  g.SetColWidth(0, 40);
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetText(u"one two three four five six");
  c->SetAutoHeight(true);
  const Integer need = g.GetRowAutoHeight(0, 0, g.CellDisplayText(0, 0));
  ASSERT_GT(need, g.GetDefaultRowHeight());
  g.SetRowHeight(0, g.GetDefaultRowHeight());
  TCanvas* own = g.GetCanvas();
  const TRect r = c->GetRect();
  // The rectangle passed is 2 pixels higher than the text needs: kept.
  TRect close = r;
  close.Bottom = close.Top + need + 2;
  EXPECT_FALSE(g.DrawAutoText(own, c, close, 0));
  EXPECT_EQ(g.GetRowHeight(0), g.GetDefaultRowHeight());
  // Another canvas (a printer's, say) never resizes rows.
  TBitmap other;
  other.SetSize(100, 100);
  EXPECT_FALSE(g.DrawAutoText(other.GetCanvas(), c, r, 0));
  EXPECT_EQ(g.GetRowHeight(0), g.GetDefaultRowHeight());
  // 3 pixels or more: the row takes the height and the pass stops.
  TRect far = r;
  far.Bottom = far.Top + need + 3;
  EXPECT_TRUE(g.DrawAutoText(own, c, far, 0));
  EXPECT_EQ(g.GetRowHeight(0), need);
}

// ---- the ruled accounting cell

class DisplayTextCurrency : public DisplayTextDraw {
 protected:
  TColor LineAt(Integer X) { return C()->GetPixel(X, 2); }
};

TEST_F(DisplayTextCurrency, RulingColoursFromTheRight) {
  g.SetCurrencySeparatorColor(clSilver);
  const TRect text = Rect(4, 0, 124, 20);  // ten columns of 12 pixels
  g.DrawCurrenyCell(C(), Rect(0, 0, 200, 20), text, 3, clRed, clGreen, u"", u"", 0, 0, false);
  // Lines stand at the left edge of each column: 114, 102, ..., 6.
  const TColor expected[] = {clSilver, clRed, clSilver, clSilver, clGreen, clSilver, clSilver, clGreen, clSilver, clSilver};
  for (int j = 0; j < 10; ++j) EXPECT_EQ(LineAt(126 - 12 * (j + 1)), expected[j]) << j;
  EXPECT_EQ(LineAt(126), clWhite);  // none at the right end
  EXPECT_EQ(LineAt(125), clWhite);
  // Value 0 draws no digits: only the line pixels are inked.
  for (int x = 0; x < 200; ++x) {
    if ((126 - x) % 12 == 0 && x < 126 && x >= 4) continue;
    EXPECT_EQ(C()->GetPixel(x, 10), clWhite) << x;
  }
}

// A number with more characters than there are columns would read as
// another amount with its leading digits (or its sign) cut away: every
// column shows '#' instead, and the symbol is left out; a number that
// fits shows its digits.
TEST_F(DisplayTextCurrency, DigitsFillColumnsFromTheRightOrShowHashesWhenTheyDoNotFit) {
  const TRect text = Rect(60, 0, 124, 20);  // room for five columns and a bit
  const auto picture = [&](const String& Digits, const WideString& Symbol) {
    SetUp();
    g.DrawCurrenyCell(C(), Rect(0, 0, 200, 20), text, 3, clRed, clGreen, Symbol, Digits, 1, 0, false);
    return bmp.GetImage().copy();
  };
  const QImage hashes = picture(u"#####", u"");
  for (const char16_t* digits : {u"1,234,567.89", u"1,234.50", u"-234.50"}) {
    SCOPED_TRACE(StringToUtf8(digits));
    EXPECT_EQ(picture(digits, u"$"), hashes);
  }
  EXPECT_NE(picture(u"234.50", u""), hashes);
  EXPECT_NE(picture(u"4.50", u"$"), picture(u"4.50", u""));  // the symbol where there is room
  EXPECT_GE(Ink().Left, 60);
  // A column width below one pixel draws nothing (and ends).
  SetUp();
  g.SetCurrencyCellWidth(0);
  g.DrawCurrenyCell(C(), Rect(0, 0, 200, 20), text, 3, clRed, clGreen, u"$", u"12", 12, 0, false);
  EXPECT_TRUE(Ink().IsEmpty());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
