/*
 * Tests how a cell's text is turned into typed values and back. Setting a value type rewrites the
 * text already there once, the typed getters parse the text on each call, and the typed setters
 * write text together with a flag that says whether it is a number. The text stays the one source
 * of the value, so a later plain SetText is neither converted to the type nor keeps the flag. The
 * last test covers the adapter that can be attached to a cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/cellmodel/CellTextFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;
using test::TextGrid;

TEST(CellTextValueTest, ChangingTheValueTypeRewritesAPlainText) {
  struct Case {
    const char16_t* Text;
    TValueType Type;
    const char16_t* Expected;
  };
  // Text that is no number, or lies outside the type's range, becomes "0": 9 is refused by
  // vtNegInt, while -9.6 fits and rounds to -10. The exception is a negative number in a vtWord
  // cell, which leaves the text empty. Types such as vtString, vtPercent and vtBarCode keep the
  // text as it is.
  const Case cases[] = {
      {u"12.7", vtInteger, u"13"},  // rounded, not replaced by 0
      {u"2.5", vtInteger, u"2"},    // halves to even
      {u"3.5", vtInteger, u"4"},
      {u"-2.5", vtInteger, u"-2"},
      {u"-0.4", vtInteger, u"0"},
      {u"abc", vtInteger, u"0"},
      {u"1,5", vtInteger, u"0"},
      {u"99999999999", vtInteger, u"0"},  // beyond 32 bits
      {u"42", vtInteger, u"42"},
      {u"-5", vtWord, u""},  // a negative number empties a word cell
      {u"7.5", vtWord, u"8"},
      {u"abc", vtWord, u"0"},
      {u"9", vtNegInt, u"0"},
      {u"-9.6", vtNegInt, u"-10"},
      {u"3.5", vtNegFloat, u"0"},
      {u"-3.5", vtNegFloat, u"-3.5"},
      {u"-1.25", vtPosFloat, u"0"},
      {u"1.25", vtPosFloat, u"1.25"},
      {u"abc", vtFloat, u"0"},
      {u"1e3", vtFloat, u"1000"},
      {u"0.10", vtCurrency, u"0.1"},
      {u"-0", vtFloat, u"0"},
      {u"12.7", vtString, u"12.7"},
      {u"abc", vtPercent, u"abc"},
      {u"abc", vtChineseCurrency, u"abc"},
      {u"x", vtBarCode, u"x"},
      {u"=A1+1", vtInteger, u"=A1+1"},  // a formula is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Text) + u" -> " + IntToStr(c.Type)));
    TextGrid g;
    TCellInfo* cell = CellAt(g, 0, 0);
    // The text goes in before the type, because only the change of type rewrites it.
    cell->SetText(c.Text);
    // Drops the event of the SetText above, so the last check sees only what SetValueType raises.
    g.Changes.clear();
    cell->SetValueType(c.Type);
    EXPECT_EQ(cell->GetValueType(), c.Type);
    EXPECT_EQ(cell->GetText(), c.Expected);
    EXPECT_TRUE(g.Changes.empty()) << "the rewrite fires no change event";
  }
}

// An empty cell stays empty and does not become "0". During a bulk copy "12.7" is kept although
// the type changes, so the copied text arrives as it was.
TEST(CellTextValueTest, ValueTypeOfEmptyCellOrDuringBulkCopyStoresOnlyTheType) {
  TextGrid g;
  TCellInfo* empty = CellAt(g, 0, 0);
  empty->SetValueType(vtInteger);
  EXPECT_EQ(empty->GetValueType(), vtInteger);
  EXPECT_EQ(empty->GetText(), u"");

  TCellInfo* copied = CellAt(g, 1, 0);
  copied->SetText(u"12.7");
  g.SetAssigning(true);
  copied->SetValueType(vtInteger);
  EXPECT_EQ(copied->GetText(), u"12.7");

  copied->SetValueType(static_cast<TValueType>(14));  // no such type
  EXPECT_EQ(copied->GetValueType(), vtInteger);
  // Later text is not normalised.
  g.SetAssigning(false);
  copied->SetText(u"abc");
  EXPECT_EQ(copied->GetText(), u"abc");
}

// GetAsInteger does not round: "2.5" gives 0 here, although a change to vtInteger would make it
// "2". The boolean is true for the word TRUE or a non-zero integer, so "2.5" is false and "-7" is
// true.
TEST(CellTextValueTest, TypedGettersReadTheText) {
  struct Case {
    const char16_t* Text;
    bool Bool;
    Integer Int;
    double Float;
    int64_t CurrencyRaw;  // value * 10000
  };
  const Case cases[] = {
      {u"TRUE", true, 0, 0, 0},    {u"false", false, 0, 0, 0},     {u"2", true, 2, 2, 20000},
      {u"abc", false, 0, 0, 0},    {u"1,5", false, 0, 0, 0},       {u"2.5", false, 0, 2.5, 25000},
      {u"-7", true, -7, -7, -70000}, {u"", false, 0, 0, 0},        {u"0", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Text)));
    TextGrid g;
    TCellInfo* cell = CellAt(g, 0, 0);
    GridAccess::SetStoredText(cell, c.Text);
    EXPECT_EQ(cell->GetAsBoolean(), c.Bool);
    EXPECT_EQ(cell->GetAsInteger(), c.Int);
    EXPECT_EQ(cell->GetAsFloat(), c.Float);
    EXPECT_EQ(cell->GetAsCurrency().Raw, c.CurrencyRaw);
  }
}

TEST(CellTextValueTest, TypedSettersWriteTextAndNumberFlag) {
  TextGrid g;
  TCellInfo* cell = CellAt(g, 0, 0);
  EXPECT_FALSE(cell->GetIsNumber());
  cell->SetAsFloat(2.5);
  EXPECT_EQ(cell->GetText(), u"2.5");
  EXPECT_TRUE(cell->GetIsNumber());
  cell->SetAsInteger(-12);
  EXPECT_EQ(cell->GetText(), u"-12");
  EXPECT_TRUE(cell->GetIsNumber());
  // The raw value counts ten-thousandths, so 12345 is written as 1.2345.
  cell->SetAsCurrency(Currency::FromRaw(12345));
  EXPECT_EQ(cell->GetText(), u"1.2345");
  EXPECT_TRUE(cell->GetIsNumber());
  cell->SetText(u"plain");
  EXPECT_FALSE(cell->GetIsNumber()) << "a plain text write clears the flag";
  // A boolean is written as "1" or "0" but does not count as a number, so the flag stays off.
  cell->SetAsBoolean(true);
  EXPECT_EQ(cell->GetText(), u"1");
  EXPECT_FALSE(cell->GetIsNumber());
  cell->SetAsBoolean(false);
  EXPECT_EQ(cell->GetText(), u"0");

  const TDateTime when = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0);
  cell->SetAsDateTime(when);
  EXPECT_FALSE(cell->GetIsNumber());
  // A TDateTime counts days, so 1e-6 allows less than a tenth of a second for the way through the
  // text.
  EXPECT_NEAR(cell->GetAsDateTime(), when, 1e-6);
  cell->SetText(u"no date");
  EXPECT_THROW(cell->GetAsDateTime(), EConvertError);
}

TEST(CellTextValueTest, SetNumberCreatesTheRecordOnlyForAChange) {
  TextGrid g;
  TCellInfo* cell = CellAt(g, 0, 0);
  // The flag is off already, so this write must not create a record.
  cell->SetNumber(false);
  EXPECT_EQ(GridAccess::Record(cell), nullptr);
  const Integer repaints = GridAccess::InvalidateCount(g);
  cell->SetNumber(true);
  EXPECT_TRUE(cell->GetIsNumber());
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "the number flag repaints nothing";
}

TEST(CellTextValueTest, CellAdapterIsDetachedAndAttached) {
  // Records the cell it was attached to and how often it was detached, which is enough to follow a
  // replacement.
  struct Adapter : ICellAdapter {
    void Attach(TCellInfo* Cell) override { Attached = Cell; }
    void Detach() override { ++Detached; }
    TCellInfo* Attached = nullptr;
    int Detached = 0;
  };
  TextGrid g;
  TCellInfo* cell = CellAt(g, 0, 0);
  cell->SetCellAdapter(nullptr);
  // Removing an adapter from a cell that has none must not create the side object.
  EXPECT_EQ(cell->Side(), nullptr);
  auto first = std::make_shared<Adapter>();
  auto second = std::make_shared<Adapter>();
  cell->SetCellAdapter(first);
  EXPECT_EQ(first->Attached, cell);
  // Replacing an adapter must detach the old one exactly once and attach the new one; otherwise
  // the first would go on believing that it serves this cell.
  cell->SetCellAdapter(second);
  EXPECT_EQ(first->Detached, 1);
  EXPECT_EQ(second->Attached, cell);
  EXPECT_EQ(cell->GetCellAdapter(), second);
  cell->SetCellAdapter(nullptr);
  EXPECT_EQ(second->Detached, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
