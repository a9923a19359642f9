// The money ruling on a printed page: its lines, their colours, and the
// digits in their columns.
#include <vector>

#include "tests/print/PrintPage.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr TColor Decimal = clRed, Thousand = clBlue, Separator = 0xC0C0C0;

class PrintMoney : public test::PrintPage {
 protected:
  void SetUp() override {
    PrintPage::SetUp();
    grid.SetCurrencyCellWidth(12);
    grid.SetCurrencyDigits(2);
    grid.SetCurrencySeparatorColor(Separator);
    Canvas()->GetFont()->SetColor(clBlack);
  }
  // The cell (10, 2)-(130, 22) in print pixels, drawn at Scale from
  // (DestLeft, 0); its text 5 print pixels down.
  void Draw(Boolean Ruled, const String& Text, double Value, double Scale = 1.0, Integer DestLeft = 0, char Mask = 0,
            const AnsiString& Symbol = "$", Boolean Chinese = false) {
    const TRect cell{10, 2, 130, 22};
    const TRect clip = Device(cell, Scale, DestLeft);
    print.DrawCurrenyCell(Ruled, Canvas(), DestLeft, 0, Scale, Scale, cell, clip, Dev(5, Scale), Decimal, Thousand,
                          Symbol, Text, Value, Mask, Chinese);
  }
  static Integer Dev(Integer X, double Scale, Integer Dest = 0) {
    return static_cast<Integer>(RoundHalfAway(X * Scale)) + Dest;
  }
  static TRect Device(const TRect& R, double Scale, Integer DestLeft) {
    return TRect{Dev(R.Left, Scale, DestLeft), Dev(R.Top, Scale), Dev(R.Right, Scale, DestLeft), Dev(R.Bottom, Scale)};
  }
  // Whether a line of Color crosses the middle of the cell at device x
  // (one pixel either way: wide pens are centred).
  bool LineAt(Integer X, double Scale, TColor Color) {
    const Integer y = Dev(12, Scale);
    return Pixel(X - 1, y) == Color || Pixel(X, y) == Color || Pixel(X + 1, y) == Color;
  }
  // Ink between the lines of the slot whose left line is at print x.
  Integer SlotInk(Integer X, Integer Width, double Scale, Integer DestLeft = 0) {
    return Ink(
        TRect{Dev(X, Scale, DestLeft) + 2, Dev(3, Scale), Dev(X + Width, Scale, DestLeft) - 1, Dev(22, Scale) - 1});
  }
};

TEST_F(PrintMoney, RulingColoursDecimalLineThenEveryThirdAndFillsTheCell) {
  const struct {
    Integer Digits, Zoom;
    double Scale;
    Integer DestLeft;
    std::vector<TColor> Lines;  // from the right, 12 zoomed pixels apart
  } cases[] = {
      {2,
       100,
       1.0,
       0,
       {Separator, Decimal, Separator, Separator, Thousand, Separator, Separator, Thousand, Separator, Separator}},
      {2,
       100,
       2.0,
       7,
       {Separator, Decimal, Separator, Separator, Thousand, Separator, Separator, Thousand, Separator, Separator}},
      {2, 200, 1.0, 0, {Separator, Decimal, Separator, Separator, Thousand}},
      // Without decimals the decimal line is the right edge: thousands at once.
      {0,
       100,
       1.0,
       0,
       {Separator, Separator, Thousand, Separator, Separator, Thousand, Separator, Separator, Thousand, Separator}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Digits << " digits, zoom " << c.Zoom << ", scale " << c.Scale);
    grid.SetCurrencyDigits(c.Digits);
    print.SetPrintZoom(c.Zoom);
    Blank(300, 60);
    Draw(true, u"", 0, c.Scale, c.DestLeft);
    const Integer w = 12 * c.Zoom / 100;
    for (size_t k = 0; k < c.Lines.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(LineAt(Dev(130 - Integer(k + 1) * w, c.Scale, c.DestLeft), c.Scale, c.Lines[k]));
    }
    // Nothing left of the cell, and no digits for a zero value.
    EXPECT_EQ(Count(TRect{0, 0, Dev(10, c.Scale, c.DestLeft) - 1, 60}, [](TColor p) { return p != clWhite; }), 0);
    EXPECT_EQ(Ink(TRect{0, 0, 300, 60}), 0);
  }
}

TEST_F(PrintMoney, DigitsAndSymbolTakeOneSlotEachFromTheRight) {
  Draw(true, u"1234.50", 1234.5);
  // Slots from the right: 0 5 | 4 3 2 | 1 $ and three empty ones.
  for (Integer slot = 0; slot < 10; ++slot) {
    SCOPED_TRACE(slot);
    const Integer left = 130 - (slot + 1) * 12;
    if (slot < 7) EXPECT_GT(SlotInk(left, 12, 1.0), 0);
    else EXPECT_EQ(SlotInk(left, 12, 1.0), 0);
  }
  // The ruling stands for the point: nothing on the decimal line but the line.
  EXPECT_TRUE(LineAt(106, 1.0, Decimal));
}

TEST_F(PrintMoney, WithoutRulingThePointIsPrintedOnTheDecimalLine) {
  Draw(false, u"12.50", 12.5, 1.0, 0, 0, "");
  EXPECT_EQ(Count(TRect{0, 0, 200, 60}, [](TColor p) { return p == Separator || p == Decimal; }), 0);
  EXPECT_GT(Ink(TRect{104, 3, 107, 21}), 0);  // the point at x - 1 of the decimal line
  EXPECT_GT(SlotInk(94, 12, 1.0), 0);
  EXPECT_GT(SlotInk(82, 12, 1.0), 0);
  EXPECT_EQ(SlotInk(70, 12, 1.0), 0);
}

TEST_F(PrintMoney, APasswordCharacterHidesEveryDigitAndThePoint) {
  auto drawn = [&](Boolean Ruled, const String& Text) {
    Blank(200, 60);
    Draw(Ruled, Text, 1, 1.0, 0, '*');
    EXPECT_GT(Ink(TRect{0, 0, 200, 60}), 0);
    return page.GetImage().copy();
  };
  EXPECT_EQ(drawn(true, u"1234.50"), drawn(true, u"9876.12"));
  EXPECT_EQ(drawn(false, u"1.5"), drawn(false, u"7.3"));
  EXPECT_NE(drawn(false, u"1.5"), drawn(false, u"15"));  // the point shows as a mask too
}

TEST_F(PrintMoney, ChineseMoneyPrintsCapitalDigitsAndKeepsOtherCharacters) {
  auto drawn = [&](const String& Text) {
    Blank(200, 60);
    Draw(true, Text, 12.5, 1.0, 0, 0, "", true);
    return page.GetImage().copy();
  };
  EXPECT_EQ(drawn(u"12.50"), drawn(u"壹贰.伍零"));
  EXPECT_NE(drawn(u"12.50"), drawn(u"13.50"));
}

// The cell has ten slots: an amount needing more would print with its
// leading digits cut away, so every slot prints '#' and the symbol none;
// at half the scale the slots are as many, and ten digits still fit.
TEST_F(PrintMoney, AnAmountWiderThanItsSlotsPrintsHashes) {
  auto drawn = [&](const String& Text, const AnsiString& Symbol, double Scale = 1.0) {
    Blank(200, 60);
    Draw(true, Text, 1, Scale, 0, 0, Symbol);
    return page.GetImage().copy();
  };
  const QImage hashes = drawn(u"##########", "");
  EXPECT_EQ(drawn(u"123,456,789.50", "$"), hashes);
  EXPECT_EQ(drawn(u"-12,345,678.50", "$"), hashes);
  EXPECT_NE(drawn(u"12,345,678.50", ""), hashes);
  EXPECT_EQ(drawn(u"123,456,789.50", "$", 0.5), drawn(u"##########", "", 0.5));
}

TEST_F(PrintMoney, AColumnNarrowerThanAPixelDrawsNothing) {
  grid.SetCurrencyCellWidth(0);
  Draw(true, u"12.50", 12.5);
  EXPECT_EQ(Count(TRect{0, 0, 200, 60}, [](TColor p) { return p != clWhite; }), 0);
  grid.SetCurrencyCellWidth(12);
  Draw(true, u"12.50", 12.5, 0.0);  // a vanishing scale does not run on either
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
