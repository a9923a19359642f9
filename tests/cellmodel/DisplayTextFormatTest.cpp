/*
 * Checks how a stored cell text becomes the text a grid shows: grouping, decimals, percent,
 * Chinese dates and money, password masks, and the removal of grouping for editing. A text goes by
 * reference into the grid, which rewrites it from the attributes of a cell object or, where there
 * is none, of a column. A passed attribute record or the host's OnGetCellData answer is laid over
 * those attributes. The tests therefore set attributes first, then convert, then compare. The
 * closing tests cover string variants and the repaint count of the currency settings.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/NumericText.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// One conversion: the four attributes put on the cell or column, the text as stored, and the text
// expected on display. A new row needs no other setup, since the test using the table assigns all
// four attributes each time.
struct FormatCase {
  TValueType Type;
  Boolean Separators;
  Integer Digits;
  Boolean TrimZero;
  const char16_t* Stored;
  const char16_t* Shown;
};

// The integer rows pin the order of rounding and cutting. 1234.5 becomes 1,234.50 and loses its
// decimals, giving 1,234, while 1234.999 has already rounded to 1,235.00 before the cut. With
// grouping off, integer and word texts come back as stored, so even 70000 is not reduced for
// vtWord.
const FormatCase kFormatCases[] = {
    // Integers: rounded to two decimals by the grouped form, then cut.
    {vtInteger, true, 2, false, u"1234567", u"1,234,567"},
    {vtInteger, true, 2, false, u"1234.5", u"1,234"},
    {vtInteger, true, 2, false, u"1234.999", u"1,235"},
    {vtInteger, false, 2, false, u"1234.5", u"1234.5"},
    {vtNegInt, true, 2, false, u"-1234.4", u"-1,234"},
    {vtInteger, true, 2, false, u"1,234", u"0"},  // grouping in the stored text is no number
    {vtWord, true, 2, false, u"70000", u"4,464"},  // modulo 65536
    {vtWord, true, 2, false, u"abc", u"0"},
    {vtWord, false, 2, false, u"70000", u"70000"},
    // Floating-point types.
    {vtFloat, true, 2, false, u"-1234.5", u"-1,234.50"},
    {vtFloat, true, 2, true, u"-1234.5", u"-1,234.5"},
    {vtFloat, true, 2, true, u"12.00", u"12"},
    {vtFloat, true, 0, false, u"1200", u"1,200"},
    {vtFloat, true, 0, true, u"1200", u"1,200"},  // nothing trimmed without a point
    {vtFloat, true, 2, false, u"abc", u"0.00"},
    {vtFloat, true, 2, false, u"0.125", u"0.13"},    // halves away from zero
    {vtFloat, true, 2, false, u"-0.125", u"-0.13"},
    {vtPosFloat, false, 2, false, u"1234.5", u"1234.50"},
    {vtNegFloat, false, 3, true, u"-1234.5", u"-1234.5"},
    {vtCurrency, true, 2, false, u"1234", u"1,234.00"},
    {vtFloat, true, -3, false, u"2.5", u"3"},  // a negative digit count shows no decimals
    // Percent: two decimals fewer than Digits, never below none.
    {vtPercent, true, 4, false, u"0.1234", u"12.34%"},
    {vtPercent, true, 2, false, u"0.5", u"50%"},
    {vtPercent, true, 1, false, u"0.123", u"12%"},
    {vtPercent, true, 0, false, u"0.123", u"12%"},
    {vtPercent, false, 4, false, u"0.1234", u"12.34%"},
    {vtPercent, false, 4, true, u"0.5", u"50%"},
    {vtPercent, true, 5, false, u"123.4", u"12,340.000%"},
    // Texts left as stored.
    {vtString, true, 2, false, u"1234.5", u"1234.5"},
    {vtChineseCurrency, true, 2, false, u"123", u"123"},
    {vtChineseCurrency, false, 2, false, u"abc", u"abc"},
    {vtBarCode, true, 2, false, u"00123", u"00123"},
    {vtBarCode, false, 2, false, u"00123", u"00123"},
    // Chinese dates.
    {vtChineseDate, true, 2, false, u"2024-03-15", u"二○二四年三月十五日"},
    {vtChineseDate, false, 2, false, u"not a date", u"一八九九年十二月三十日"},
    {vtChineseDate, true, 2, false, u"0987-01-31", u"○九八七年一月三十一日"},
};

class DisplayTextFormat : public ::testing::Test {
 protected:
  TKelGrid g;
};

TEST_F(DisplayTextFormat, CellObjectAndColumnGiveTheSameDisplayText) {
  for (const FormatCase& k : kFormatCases) {
    SCOPED_TRACE(testing::Message() << "type " << int(k.Type) << " stored " << StringToUtf8(k.Stored));
    // The same cell serves every row of the table, so each attribute has to be set again; one left
    // out would keep the previous row's value.
    TCellInfo* c = CellAt(g, 0, 0);
    c->SetValueType(k.Type);
    c->SetThousandSeparators(k.Separators);
    c->SetDigits(k.Digits);
    c->SetTrimZero(k.TrimZero);
    String text = k.Stored;
    // No record is passed and no host handler is assigned, so the cell's own attributes alone
    // decide the result.
    g.AddThousandSept(c, text, nullptr);
    EXPECT_EQ(StringToUtf8(text), StringToUtf8(k.Shown));

    // The second path has no cell object: the column carries the attributes, and row and column
    // are passed as plain numbers. Both paths must agree on every row of the table.
    TKelColumn* col = g.Columns(1);
    col->SetValueType(k.Type);
    col->SetThousandSeparators(k.Separators);
    col->SetDigits(k.Digits);
    col->SetTrimZero(k.TrimZero);
    String empty = k.Stored;
    g.AddEmptyCellThousandSept(0, 1, col, empty, nullptr);
    EXPECT_EQ(StringToUtf8(empty), StringToUtf8(k.Shown));
  }
}

TEST_F(DisplayTextFormat, ATextShownAgainFollowsItsAttributesAndTheSeparators) {
  TKelColumn* col = g.Columns(1);
  col->SetValueType(vtFloat);
  col->SetThousandSeparators(true);
  col->SetDigits(2);
  auto shown = [&](const char16_t* Stored) {
    String text = Stored;
    g.AddEmptyCellThousandSept(0, 1, col, text, nullptr);
    return StringToUtf8(text);
  };
  TFormatSettings& fs = FormatSettings();
  // A copy, not a reference: the settings are shared by the process and are changed below. The
  // restore object is declared after it and so is destroyed first, while the copy still exists,
  // putting the separators back even on an early exit.
  const TFormatSettings saved = fs;
  struct TRestore {
    TFormatSettings& Fs;
    const TFormatSettings& Saved;
    ~TRestore() {
      Fs.DecimalSeparator = Saved.DecimalSeparator;
      Fs.ThousandSeparator = Saved.ThousandSeparator;
    }
  } restore{fs, saved};
  // The second pass repeats the same texts after every attribute and separator has changed, so a
  // result wrongly kept from an earlier setting would show. This needs the loop body to end with
  // the type, trimming and separators it began with.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    col->SetDigits(2);
    EXPECT_EQ(shown(u"1234.5"), "1,234.50");
    col->SetDigits(3);
    EXPECT_EQ(shown(u"1234.5"), "1,234.500");
    col->SetTrimZero(true);
    EXPECT_EQ(shown(u"1234.5"), "1,234.5");
    col->SetTrimZero(false);
    col->SetValueType(vtPercent);
    // 1234.5 times 100 is 123450, and three digits less two leave one decimal.
    EXPECT_EQ(shown(u"1234.5"), "123,450.0%");
    col->SetValueType(vtFloat);
    // Only the process setting changes here; no column setter runs, so the new text cannot depend
    // on one being called.
    fs.ThousandSeparator = u' ';
    EXPECT_EQ(shown(u"1234.5"), "1 234.500");
    // The stored text is read with the process's decimal separator.
    fs.ThousandSeparator = u',';
    fs.DecimalSeparator = u',';
    // The decimal comma applies to reading only: the shown text still has a point before its
    // decimals. Read the same way, 1234.5 is no number and shows as zero with three decimals.
    EXPECT_EQ(shown(u"1234,5"), "1,234.500");
    EXPECT_EQ(shown(u"1234.5"), "0.000");
    // Needed by the second pass, whose first texts are written with a point.
    fs.DecimalSeparator = u'.';
  }
}

TEST_F(DisplayTextFormat, MoneyFormsUseTheMoneyTexts) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetValueType(vtChineseLongCurr);
  String text = u"1234.5";
  g.AddThousandSept(c, text, nullptr);
  EXPECT_EQ(text, ChineseFullMoney(Currency::FromDouble(1234.5)));
  c->SetValueType(vtChineseShortCurr);
  text = u"1234.5";
  g.AddThousandSept(c, text, nullptr);
  EXPECT_EQ(text, ChineseMoney(Currency::FromDouble(1234.5)));
  text = u"abc";  // no number: the text of 0
  g.AddThousandSept(c, text, nullptr);
  EXPECT_EQ(text, ChineseMoney(Currency()));
}

TEST_F(DisplayTextFormat, EmptyTextStaysEmptyButTheHostIsAskedExceptForChineseCurrency) {
  int asked = 0;
  g.SetOnGetCellData([&](TObject*, Integer, Integer, TCellData*) { ++asked; });
  TCellInfo* c = CellAt(g, 0, 0);
  // Covers every value type by number, so a type added within ValueTypeCount is tested too and
  // must ask the host once for an empty text.
  for (int t = 0; t < ValueTypeCount; ++t) {
    c->SetValueType(static_cast<TValueType>(t));
    String text;
    const int before = asked;
    g.AddThousandSept(c, text, nullptr);
    EXPECT_TRUE(text.empty()) << t;
    EXPECT_EQ(asked - before, t == vtChineseCurrency ? 0 : 1) << t;
  }
  // The word forms of a non-empty text are finished without asking.
  c->SetValueType(vtChineseDate);
  String text = u"2024-01-01";
  const int before = asked;
  g.AddThousandSept(c, text, nullptr);
  EXPECT_EQ(asked, before);
}

TEST_F(DisplayTextFormat, AttributeRecordOverridesOnlyWhatItAssigns) {
  TCellInfo* c = CellAt(g, 2, 1);
  c->SetValueType(vtFloat);
  c->SetThousandSeparators(true);
  c->SetDigits(2);

  TCellData separatorsOff;
  separatorsOff.SetThousandSeparators(false);
  String text = u"1234.5";
  g.AddThousandSept(c, text, &separatorsOff);
  // The record switches grouping off, while the two decimals still come from the cell.
  EXPECT_EQ(text, u"1234.50");

  TCellData other;
  other.SetBackColor(clRed);
  text = u"1234.5";
  g.AddThousandSept(c, text, &other);
  EXPECT_EQ(text, u"1,234.50");

  // Without a record the host's answer for this very cell is used.
  Integer askedRow = -1, askedCol = -1;
  g.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* Data) {
    askedRow = Row;
    askedCol = Col;
    Data->SetDigits(3);
    Data->SetTrimZero(true);
  });
  text = u"1234.5";
  g.AddThousandSept(c, text, nullptr);
  // Three digits give 1,234.500, which trimming shortens to 1,234.5; the grouping comes from the
  // cell, as the host did not assign it.
  EXPECT_EQ(text, u"1,234.5");
  EXPECT_EQ(askedRow, 2);
  EXPECT_EQ(askedCol, 1);
  // A passed record keeps the host out.
  askedRow = -1;
  text = u"1234.5";
  g.AddThousandSept(c, text, &other);
  EXPECT_EQ(askedRow, -1);
  // Marks left by an earlier answer do not leak into the next one.
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData*) {});
  text = u"1234.5";
  g.AddThousandSept(c, text, nullptr);
  EXPECT_EQ(text, u"1,234.50");

  // A cell without an object is asked for with the position given.
  g.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* Data) {
    askedRow = Row;
    askedCol = Col;
    Data->SetThousandSeparators(false);
  });
  TKelColumn* col = g.Columns(3);
  col->SetValueType(vtFloat);
  text = u"1234.5";
  g.AddEmptyCellThousandSept(1, 3, col, text, nullptr);
  EXPECT_EQ(text, u"1234.50");
  EXPECT_EQ(askedRow, 1);
  EXPECT_EQ(askedCol, 3);
}

TEST_F(DisplayTextFormat, NilCellLeavesTheText) {
  String text = u"1234";
  g.AddThousandSept(nullptr, text, nullptr);
  EXPECT_EQ(text, u"1234");
}

TEST_F(DisplayTextFormat, GroupingRemovedForTheEditorOfNumericCellsOnly) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetValueType(vtInteger);
  c->SetThousandSeparators(true);
  String text = u"1,234,567";
  g.DeleteThousandSept(c, text);
  EXPECT_EQ(text, u"1234567");

  // The type is still vtInteger, so the separator flag alone keeps the comma in place.
  c->SetThousandSeparators(false);
  text = u"1,234";
  g.DeleteThousandSept(c, text);
  EXPECT_EQ(text, u"1,234");

  c->SetValueType(vtString);
  c->SetThousandSeparators(true);
  text = u"1,234,567";
  g.DeleteThousandSept(c, text);
  EXPECT_EQ(text, u"1,234,567");

  text = u"1,2";
  g.DeleteThousandSept(nullptr, text);
  EXPECT_EQ(text, u"1,2");
}

TEST(DisplayTextPassword, MaskHasOneCharacterPerUnit) {
  String text = u"abc";
  TCustomKelGrid::AddPassWord('*', text);
  EXPECT_EQ(text, u"***");
  text = u"";
  TCustomKelGrid::AddPassWord('*', text);
  EXPECT_EQ(text, u"");
  text = u"中文";
  TCustomKelGrid::AddPassWord('#', text);
  EXPECT_EQ(text, u"##");

  TKelGrid g;
  TKelColumn* col = g.Columns(0);
  text = u"secret";
  g.AddEmptyCellPassWord(col, text);
  // Without a password character on the column the text stays readable.
  EXPECT_EQ(text, u"secret");
  col->SetPasswordChar('x');
  g.AddEmptyCellPassWord(col, text);
  EXPECT_EQ(text, u"xxxxxx");
}

TEST(DisplayTextStringValue, OnlyWideAndCodePageStringsCount) {
  EXPECT_TRUE(TCustomKelGrid::IsStringValue(Variant::FromString(u"a", varOleStr)));
  EXPECT_TRUE(TCustomKelGrid::IsStringValue(Variant::FromString(u"a", varString)));
  EXPECT_FALSE(TCustomKelGrid::IsStringValue(Variant::FromString(u"a", varUString)));
  EXPECT_FALSE(TCustomKelGrid::IsStringValue(Variant(1.5)));
  EXPECT_FALSE(TCustomKelGrid::IsStringValue(Variant()));
}

TEST_F(DisplayTextFormat, CurrencySettingsRepaintOnlyOnChangeAndOutsideBatches) {
  EXPECT_EQ(g.GetCurrencyDigits(), 2);
  EXPECT_EQ(g.GetCurrencyCellWidth(), 12);
  EXPECT_EQ(g.GetDecimalSeparatorColor(), TColor(0x0000FF));
  EXPECT_EQ(g.GetThousandSeparatorColor(), TColor(0x008000));
  EXPECT_EQ(g.GetCurrencySeparatorColor(), TColor(0xC0C0C0));
  EXPECT_TRUE(g.GetCurrencySymbol().empty());

  Integer count = GridAccess::InvalidateCount(g);
  // Both values equal the current ones, so neither call may add a repaint.
  g.SetCurrencyDigits(2);
  g.SetCurrencySymbol(u"");
  EXPECT_EQ(GridAccess::InvalidateCount(g), count);
  g.SetCurrencyDigits(3);
  g.SetCurrencySymbol(u"$");
  g.SetCurrencyCellWidth(14);
  g.SetDecimalSeparatorColor(clBlack);
  g.SetThousandSeparatorColor(clBlack);
  g.SetCurrencySeparatorColor(clBlack);
  // Six setters, each given a new value, add exactly one repaint apiece.
  EXPECT_EQ(GridAccess::InvalidateCount(g), count + 6);

  g.BeginUpdate();
  // Read after BeginUpdate and compared before EndUpdate, so that only the setter's own effect is
  // measured. The new value is readable at once, even though no repaint is counted.
  count = GridAccess::InvalidateCount(g);
  g.SetCurrencyDigits(4);
  EXPECT_EQ(g.GetCurrencyDigits(), 4);
  EXPECT_EQ(GridAccess::InvalidateCount(g), count);
  g.EndUpdate();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
