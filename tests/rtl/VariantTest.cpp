/*
 * Checks a value that carries its own type: which type each constructor gives, how it reads as
 * text or number, and how operators choose the type of their result. Conversions raise
 * EVariantError when the value does not fit. Arithmetic and comparison agree with them, so true
 * acts as -1 and a numeric string beside a number counts as that number. Empty reads as zero or
 * empty text, whereas Null raises when converted and spreads through arithmetic. String parsing
 * follows the process-wide format settings, which one test changes and restores.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Runs f and returns the message of the EVariantError it raises. If nothing is raised, the marker
// text makes the comparison fail visibly; other exceptions pass through and fail the test.
String ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EVariantError& e) {
    return e.Message();
  }
  return u"<no error>";
}

TEST(Variant, KindsAndPredicates) {
  EXPECT_EQ(VarType(Variant()), varEmpty);
  EXPECT_EQ(VarType(Null()), varNull);
  EXPECT_EQ(VarType(Variant(int16_t{3})), varSmallint);
  EXPECT_EQ(VarType(Variant(3)), varInteger);
  EXPECT_EQ(VarType(Variant(int64_t{3})), varInt64);
  EXPECT_EQ(VarType(Variant(1.5)), varDouble);
  // Raw currency counts ten-thousandths: 15000 is 1.5.
  EXPECT_EQ(VarType(Variant(Currency::FromRaw(15000))), varCurrency);
  EXPECT_EQ(VarType(Variant::FromDate(2.0)), varDate);
  EXPECT_EQ(VarType(Variant(true)), varBoolean);
  EXPECT_EQ(VarType(Variant(u"x")), varString);
  EXPECT_EQ(VarType(Variant::FromString(u"x", varUString)), varUString);
  EXPECT_EQ(VarType(Variant(AnsiString("abc"))), varString);
  EXPECT_EQ(Variant(AnsiString("abc")).AsString(), u"abc");

  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_TRUE(VarIsNumeric(Variant(true)));
  EXPECT_TRUE(VarIsNumeric(Variant::FromDate(1)));
  EXPECT_FALSE(VarIsNumeric(Variant(u"1")));
  EXPECT_TRUE(VarIsStr(Variant::FromString(u"", varOleStr)));
  EXPECT_FALSE(VarIsStr(Variant(1)));
}

TEST(Variant, TextOfEachKind) {
  EXPECT_EQ(VarToStr(Null()), u"");
  EXPECT_EQ(VarToStr(Variant()), u"");
  EXPECT_EQ(VarToStr(Variant(-42)), u"-42");
  EXPECT_EQ(VarToStr(Variant(int64_t{1} << 40)), u"1099511627776");
  EXPECT_EQ(VarToStr(Variant(1.5)), u"1.5");
  EXPECT_EQ(VarToStr(Variant(true)), u"True");
  EXPECT_EQ(VarToStr(Variant(Currency::FromRaw(12345))), u"1.2345");
  // VarToStr turns Null into empty text, but AsString refuses it.
  EXPECT_THROW(Null().AsString(), EVariantError);
}

TEST(Variant, StringsConvertUnderProcessSettings) {
  EXPECT_DOUBLE_EQ(Variant(u"1.5").AsDouble(), 1.5);
  EXPECT_DOUBLE_EQ(Variant(u" -2.25 ").AsDouble(), -2.25);
  EXPECT_EQ(Variant(u"$FF").AsInteger(), 255);
  EXPECT_EQ(Variant(u"2.5").AsInteger(), 2);  // halves to even
  EXPECT_EQ(Variant(u"3.5").AsInteger(), 4);
  EXPECT_EQ(Variant(u"9000000000").AsInt64(), 9000000000LL);
  EXPECT_TRUE(Variant(u"TRUE").AsBoolean());
  EXPECT_FALSE(Variant(u"false").AsBoolean());
  EXPECT_TRUE(Variant(u"2").AsBoolean());
  EXPECT_EQ(Variant(u"True").AsInteger(), -1);
  EXPECT_EQ(Variant(u"1.25").AsCurrency(), Currency::FromRaw(12500));

  // The settings are shared by the whole process. The result is kept in a variable so that they
  // are restored before the check runs.
  TFormatSettings saved = FormatSettings();
  FormatSettings().DecimalSeparator = u',';
  FormatSettings().ThousandSeparator = u'.';
  double comma = Variant(u"1,5").AsDouble();
  FormatSettings() = saved;
  EXPECT_DOUBLE_EQ(comma, 1.5);
}

TEST(Variant, NumbersConvert) {
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(false).AsDouble(), 0.0);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(-2.5).AsInt64(), -2);
  EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);
  EXPECT_EQ(Variant(Currency::FromRaw(35000)).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency::FromRaw(-35000)).AsInteger(), -4);
  // The test is for nonzero, without rounding; rounding first would turn 0.1 into 0 and false.
  EXPECT_TRUE(Variant(0.1).AsBoolean());
  EXPECT_EQ(Variant(7).AsCurrency(), Currency::FromRaw(70000));
  EXPECT_DOUBLE_EQ(Variant(3).AsDateTime(), 3.0);
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), u"");
}

TEST(Variant, FailedConversionsNameBothTypes) {
  EXPECT_EQ(ErrorOf([] { (void)Variant(u"abc").AsDouble(); }),
            u"Could not convert variant of type (String) into type (Double)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(u"abc").AsInteger(); }),
            u"Could not convert variant of type (String) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { (void)Variant::FromString(u"x", varUString).AsBoolean(); }),
            u"Could not convert variant of type (UnicodeString) into type (Boolean)");
  EXPECT_EQ(ErrorOf([] { (void)Null().AsInteger(); }),
            u"Could not convert variant of type (Null) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(int64_t{1} << 40).AsInteger(); }),
            u"Could not convert variant of type (Int64) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(1e300).AsInt64(); }),
            u"Could not convert variant of type (Double) into type (Int64)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(std::nan("")).AsInteger(); }),
            u"Could not convert variant of type (Double) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(1e300).AsCurrency(); }),
            u"Could not convert variant of type (Double) into type (Currency)");
  EXPECT_EQ(ErrorOf([] { (void)Variant(u"x").AsDateTime(); }),
            u"Could not convert variant of type (String) into type (Date)");
}

TEST(Variant, ArithmeticPromotesAndKeepsTypes) {
  // Each row is a finished result with the type and value it must have. The type is checked apart
  // because the value alone cannot tell an Integer 3 from a Double or Currency 3.
  struct Case {
    Variant result;
    TVarType type;
    double value;
  };
  // Integer results widen when they overflow: 2147483647 + 1 becomes Int64, INT64_MAX + 1 becomes
  // Double. An Int64 operand keeps Int64 even for a small result such as 5 - 7. A string beside a
  // number gives Double, currency with an integer stays currency but with a double gives Double,
  // and two dates subtract to a plain number of days. True is -1, so true + 1 is 0.
  const Case cases[] = {
      {Variant(2) + Variant(3), varInteger, 5},
      {Variant(int16_t{2}) * Variant(int16_t{3}), varInteger, 6},
      {Variant(2147483647) + Variant(1), varInt64, 2147483648.0},
      {Variant(int64_t{5}) - Variant(7), varInt64, -2},
      {Variant(int64_t{INT64_MAX}) + Variant(1), varDouble, 9223372036854775808.0},
      {Variant(7) / Variant(2), varDouble, 3.5},
      {Variant(2) * Variant(1.5), varDouble, 3},
      {Variant(u"1.5") + Variant(1), varDouble, 2.5},
      {Variant(4) - Variant(u"1"), varDouble, 3},
      {Variant(u"6") * Variant(u"7"), varDouble, 42},
      {Variant() + Variant(4), varInteger, 4},
      {Variant(true) + Variant(1), varInteger, 0},
      {Variant(Currency::FromRaw(15000)) + Variant(2), varCurrency, 3.5},
      {Variant(Currency::FromRaw(15000)) * Variant(Currency::FromRaw(20000)), varCurrency, 3},
      {Variant(Currency::FromRaw(15000)) + Variant(0.25), varDouble, 1.75},
      {Variant::FromDate(10) + Variant(2), varDate, 12},
      {Variant::FromDate(10) - Variant::FromDate(4), varDouble, 6},
      {-Variant(5), varInteger, -5},
      {-Variant(-2147483647 - 1), varInt64, 2147483648.0},
      {-Variant(u"2.5"), varDouble, -2.5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(VarType(cases[i].result), cases[i].type);
    EXPECT_DOUBLE_EQ(cases[i].result.AsDouble(), cases[i].value);
  }
}

TEST(Variant, StringsConcatenateNullPropagatesDivisionByZeroRaises) {
  // Plus joins two strings even when one looks numeric; multiplying two strings, as in the table
  // above, reads both as numbers.
  Variant s = Variant(u"ab") + Variant(u"12");
  EXPECT_EQ(VarType(s), varString);
  EXPECT_EQ(s.AsString(), u"ab12");
  EXPECT_TRUE(VarIsNull(Null() + Variant(1)));
  // Null wins before the string is read: x is not a number, yet nothing is raised.
  EXPECT_TRUE(VarIsNull(Variant(u"x") * Null()));
  EXPECT_TRUE(VarIsNull(-Null()));
  EXPECT_THROW(Variant(u"abc") - Variant(1), EVariantError);
  EXPECT_THROW(Variant(u"abc") + Variant(1), EVariantError);
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  EXPECT_THROW(Variant(0) / Variant(0.0), EInvalidOperation);
}

TEST(Variant, Comparisons) {
  EXPECT_TRUE(Variant(2) == Variant(2.0));
  // These differ by one, but a double has 53 significant bits and would round both to the same
  // value, so Int64 operands must compare as integers.
  EXPECT_TRUE(Variant(int64_t{1} << 60) != Variant((int64_t{1} << 60) + 1));
  EXPECT_TRUE(Variant(1) < Variant(1.5));
  EXPECT_TRUE(Variant(u"10") > Variant(9));  // the string is read as a number
  EXPECT_TRUE(Variant(u"abc") < Variant(u"abd"));
  EXPECT_TRUE(Variant(u"abc") != Variant(u"ABC"));
  EXPECT_TRUE(Variant(u"10") < Variant(u"9"));  // two strings compare as text
  EXPECT_TRUE(Variant(Currency::FromRaw(10000)) == Variant(1));
  EXPECT_TRUE(Variant(true) == Variant(-1));
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant() == Variant(u""));
  EXPECT_TRUE(Null() == Null());
  EXPECT_FALSE(Null() == Variant(0));
  EXPECT_TRUE(Null() < Variant(-100));
  EXPECT_TRUE(Variant(u"x") >= Null());
  // Equality too raises when text beside a number cannot be read as one; it does not answer false.
  EXPECT_THROW((void)(Variant(u"abc") == Variant(1)), EVariantError);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
