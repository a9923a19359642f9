// The printed form of a cell's text: the screen's display form with the
// attributes printing resolves, and password masks.
#include <gtest/gtest.h>

#include "grid/cellmodel/NumericText.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Feeds one stored text to the two print paths, a cell object's and that of a position with only
// its column's attributes, and compares both results with the expected form. Each test gets a 3 by
// 3 grid linked to the print component. The calls rewrite the String they are given, so every path
// needs its own copy.
class PrintNumberText : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetPrinter hands back the printer it replaces and the caller deletes it; TearDown frees this
    // one the same way, by setting null.
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(3);
    grid.SetCols(3);
    print.SetKelGrid(&grid);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  // The printed text of a cell object at (0, 0) and of the position (1, 1)
  // without one, both given the same attributes.
  std::pair<String, String> Printed(TValueType Type, Boolean Separators, Integer Digits, Boolean TrimZero,
                                    const String& Stored) {
    TCellInfo* cell = grid.Cells(0, 0);
    cell->SetValueType(Type);
    cell->SetThousandSeparators(Separators);
    cell->SetDigits(Digits);
    cell->SetTrimZero(TrimZero);
    // The second path reads column 1, so the attributes set on the cell in column 0 cannot reach
    // it.
    TKelColumn* column = grid.Columns(1);
    column->SetValueType(Type);
    column->SetThousandSeparators(Separators);
    column->SetDigits(Digits);
    column->SetTrimZero(TrimZero);
    String a = Stored, b = Stored;
    print.AddThousandSept(cell, a);
    // Checked on both sides of the call: the position has no cell object beforehand, and
    // formatting its text must not create one.
    EXPECT_FALSE(grid.PeekCell(1, 1));
    print.AddEmptyCellThousandSept(1, 1, column, b);
    EXPECT_FALSE(grid.PeekCell(1, 1));
    return {a, b};
  }
  TKelGrid grid;
  TKelPrint print{nullptr};
};

// Two rows need arithmetic: 70000 - 65536 = 4464 for the word, and 0.126 as a percentage with one
// digit gives 13%, not 12.6%, so Digits does not count places after the point of the percentage
// shown.
TEST_F(PrintNumberText, CellAndPositionWithoutCellPrintTheScreensForm) {
  const struct {
    TValueType Type;
    Boolean Separators;
    Integer Digits;
    Boolean TrimZero;
    const char16_t* Stored;
    const char16_t* Shown;
  } cases[] = {
      {vtInteger, true, 2, false, u"1234567", u"1,234,567"},
      {vtWord, true, 2, false, u"70000", u"4,464"},  // its low 16 bits
      {vtFloat, true, 2, false, u"1234.5", u"1,234.50"},
      {vtFloat, true, 2, true, u"1234", u"1,234"},
      {vtFloat, false, 2, false, u"1234.5", u"1234.50"},
      {vtFloat, true, 0, true, u"1000", u"1,000"},  // no point: nothing is trimmed
      {vtPercent, true, 4, true, u"0.5", u"50%"},
      {vtPercent, true, 1, false, u"0.126", u"13%"},
      // Negative integers print as stored, grouped or not on the screen.
      {vtNegInt, true, 2, false, u"-123456", u"-123456"},
      {vtNegInt, false, 2, true, u"-1234.50", u"-1234.50"},
      {vtChineseCurrency, true, 2, false, u"1234.5", u"1234.5"},  // the money ruling prints it
      {vtChineseDate, true, 2, false, u"2024-03-15", u"二○二四年三月十五日"},
      {vtString, true, 2, false, u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << " " << StringToUtf8(c.Stored));
    const auto [cell, position] = Printed(c.Type, c.Separators, c.Digits, c.TrimZero, c.Stored);
    EXPECT_EQ(StringToUtf8(cell), StringToUtf8(c.Shown));
    EXPECT_EQ(StringToUtf8(position), StringToUtf8(c.Shown));
  }
}

TEST_F(PrintNumberText, ChineseMoneyThatIsNoNumberIsZeroInACellAndAConversionErrorWithoutOne) {
  for (const TValueType type : {vtChineseLongCurr, vtChineseShortCurr}) {
    SCOPED_TRACE(int(type));
    // The expected text comes from the conversion functions themselves, so this checks which one
    // each type selects and not its wording.
    const auto money = [&](double V) {
      return type == vtChineseLongCurr ? ChineseFullMoney(Currency::FromDouble(V))
                                       : ChineseMoney(Currency::FromDouble(V));
    };
    TCellInfo* cell = grid.Cells(0, 0);
    cell->SetValueType(type);
    TKelColumn* column = grid.Columns(1);
    column->SetValueType(type);
    String a = u"twelve", b = u"twelve";
    print.AddThousandSept(cell, a);
    EXPECT_EQ(a, money(0));
    // The throw must come before the text is changed: b still holds its input afterwards.
    EXPECT_THROW(print.AddEmptyCellThousandSept(1, 1, column, b), EConvertError);
    EXPECT_EQ(b, u"twelve");
    const auto printed = Printed(type, true, 2, false, u"12.5");
    EXPECT_EQ(printed.first, money(12.5));
    EXPECT_EQ(printed.second, money(12.5));
    // an empty text stays empty, no error
    EXPECT_EQ(Printed(type, true, 2, false, u"").second, u"");
  }
}

// The default of -7 differs from every number the valid rows yield, so a fallback cannot pass for
// a parsed value. An exponent is read, while a thousands separator makes the text no number.
TEST(PrintMoneyText, TextToCurrencyDefReadsANumberOrGivesTheDefault) {
  const Currency def = Currency::FromDouble(-7);
  const struct {
    const char* Text;
    double Value;
  } cases[] = {{"12.5", 12.5}, {"-3", -3}, {"1e3", 1000}, {"abc", -7}, {"", -7}, {"1,000", -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(TextToCurrencyDef(c.Text, def), Currency::FromDouble(c.Value));
  }
}

TEST_F(PrintNumberText, TheCellDataHandlerOfThePrintedCellWins) {
  // Row 0 overrides the digits and row 1 the separators, so each expected text mixes one handler
  // value with one stored attribute: 1234.5 becomes 1,234.5000 in row 0 and 1234.50 in row 1.
  grid.SetOnGetCellData([](TObject*, Integer Row, Integer, TCellData* Data) {
    if (Row == 0) Data->SetDigits(4);
    if (Row == 1) Data->SetThousandSeparators(false);
  });
  auto printedAt = [&](Integer Row, Integer Col, Boolean Object) {
    String text = u"1234.5";
    TKelColumn* column = grid.Columns(Col);
    column->SetValueType(vtFloat);
    column->SetDigits(2);
    if (Object) {
      TCellInfo* cell = grid.Cells(Row, Col);
      cell->SetValueType(vtFloat);
      cell->SetDigits(2);
      cell->SetThousandSeparators(true);
      print.AddThousandSept(cell, text);
    } else {
      // Separators are not set on the column here, so the comma expected in row 0 relies on the
      // column's default.
      print.AddEmptyCellThousandSept(Row, Col, column, text);
    }
    return StringToUtf8(text);
  };
  EXPECT_EQ(printedAt(0, 0, true), "1,234.5000");
  // Column 2 is used because no cell object is requested there, while column 0 gets them.
  EXPECT_EQ(printedAt(0, 2, false), "1,234.5000");
  EXPECT_EQ(printedAt(1, 0, true), "1234.50");
  EXPECT_EQ(printedAt(1, 2, false), "1234.50");
}

TEST_F(PrintNumberText, APasswordCharacterMasksEveryUnitOfTheText) {
  TCellInfo* cell = grid.Cells(0, 0);
  String text = u"12😀";  // a surrogate pair counts two
  print.AddPassWord(cell, text);
  EXPECT_EQ(text, u"12😀");  // no password character: unchanged
  cell->SetPasswordChar('*');
  // The mask is as long as the text in UTF-16 units: 1, 2 and the pair's two halves give four
  // asterisks.
  print.AddPassWord(cell, text);
  EXPECT_EQ(text, u"****");
  String empty;
  print.AddPassWord(cell, empty);
  EXPECT_TRUE(empty.empty());

  // Without a cell object the mask character comes from the column; until it is set the text
  // passes through unchanged.
  TKelColumn* column = grid.Columns(2);
  String value = u"secret";
  print.AddEmptyCellPassWord(column, value);
  EXPECT_EQ(value, u"secret");
  column->SetPasswordChar('#');
  print.AddEmptyCellPassWord(column, value);
  EXPECT_EQ(value, u"######");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
