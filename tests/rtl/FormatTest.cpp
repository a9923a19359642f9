/*
 * Checks the conversions between numbers and text in both directions, and the rounding functions
 * beside them. The larger tests run a table of cases through one call and stream the input into
 * the failure message, so a failing row can be told from its neighbours. Expected text is kept as
 * UTF-8 and goes through Utf8ToString before it is compared. Two rounding rules are held apart:
 * formatting rounds halves away from zero, while Round takes them to the even neighbour. Calls
 * without a TFormatSettings expect "." for decimals and "," for thousands.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

struct FloatCase {
  double Value;
  const char* Expected;
};

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
// prints as 0.3. Rounding comes before the choice of notation, so 999999999999999.9 becomes 1E15
// rather than sixteen plain digits. Plain notation holds from 0.0001 up to, but not including,
// 1E15. Negative zero loses its sign.
TEST(FloatToStr, FifteenSignificantDigitsAndScientificLimits) {
  const FloatCase cases[] = {
      {0.1 + 0.2, "0.3"},
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e-5, "1E-5"},
      {0.0001, "0.0001"},
      {-0.0001, "-0.0001"},
      {1.5e-7, "1.5E-7"},
      {0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {100, "100"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {999999999999999.9, "1E15"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), Utf8ToString(c.Expected)) << c.Value;
}

TEST(FloatToStr, UsesTheSettingsDecimalSeparator) {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  EXPECT_EQ(FloatToStr(-1.25, fs), u"-1,25");
  EXPECT_EQ(FloatToStr(1.5e-9, fs), u"1,5E-9");
}

// Halves are judged on the decimal digits, not the stored binary value: 1.005 is held slightly
// below 1.005, yet two decimals must give 1.01. In ffExponent, Precision counts the mantissa's
// digits and Digits is the least number of exponent digits, so 4 and 2 give 1.235E+03. A value
// with more integer digits than Precision, such as 1e20 at 15, turns scientific even under
// ffFixed. The currency literals are split because a hex escape would otherwise swallow the "1"
// that follows.
TEST(FloatToStrF, FormatsRoundHalvesAwayFromZero) {
  struct Case {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
  } cases[] = {
      {2.5, ffFixed, 15, 0, "3"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {1.005, ffFixed, 15, 2, "1.01"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-1234.5, ffNumber, 15, 0, "-1,235"},
      {1e20, ffFixed, 15, 2, "1E20"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {0.00012, ffExponent, 3, 3, "1.20E-004"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {1234.5678, ffGeneral, 6, 0, "1234.57"},
      {1234.5, ffCurrency, 15, 2, "\xC2\xA5" "1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "-\xC2\xA5" "1,234.50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits), Utf8ToString(c.Expected))
        << c.Value << " " << c.Format;
}

// Sections serve positive, negative and zero values in that order, and the choice follows the
// rounded value: -0.001 under "0.00" counts as zero, taking the third section or, where there is
// none, the first. An empty negative section falls back to the first one with a minus sign. Digits
// past the fifteenth print as zeros. With "e-" the exponent shows a sign only when negative, and
// "#" drops a zero that "0" would keep.
TEST(FormatFloat, PlaceholdersSectionsAndLiterals) {
  struct Case {
    const char* Format;
    double Value;
    const char* Expected;
  } cases[] = {
      {"0", 2.5, "3"},
      {"0", 0.5, "1"},
      {"0", -2.5, "-3"},
      {"0", 1.5, "2"},
      {"0.00", -1.005, "-1.01"},
      {"0.00", 1.0049, "1.00"},
      {"0.00", 2.675, "2.68"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234567.891, "-1,234,567.89"},
      {"#,##0", 999.5, "1,000"},
      {"#,##0", 0, "0"},
      {"#.##", 0, ""},
      {"#.##", 1, "1"},
      {"0.##", 1.5, "1.5"},
      {"0.0#", 1.234, "1.23"},
      {"000", 7, "007"},
      {"#", 123456, "123456"},
      {".00", 0.5, ".50"},
      {"0.00;(0.00);zero", 12.345, "12.35"},
      {"0.00;(0.00);zero", -12.345, "(12.35)"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", -0.001, "zero"},
      {"0.00;(0.00)", -0.001, "0.00"},
      {"0.00;", -3, "-3.00"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.00e-0", 1234.5, "1.23e3"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.0\"%\"", 12.34, "12.3%"},
      {"'$'#,##0.00", 1234.5, "$1,234.50"},
      {"0.00 'kg'", -5, "-5.00 kg"},
      {"0-00", 123, "1-23"},
      {"", 1.5, "1.5"},
      {"0.000", 1e-10, "0.000"},
      {"0", 123456789012345678.0, "123456789012346000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(Utf8ToString(c.Format), c.Value), Utf8ToString(c.Expected)) << c.Format << " " << c.Value;
}

TEST(FormatFloat, UsesSettingsSeparators) {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  // The pattern itself keeps "," and "." as its placeholders whatever the settings say; only the
  // output changes.
  EXPECT_EQ(FormatFloat(u"#,##0.00", 1234567.891, fs), u"1.234.567,89");
}

// 1e15 + 0.5 is exact in a double, so it is a true tie and must go to the even 1000000000000000.
// Values outside int64_t, such as 1e19, and NaN raise instead of wrapping.
TEST(Round, HalvesToEvenAndRangeChecked) {
  const std::pair<double, int64_t> cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},  {-2.5, -2},
                                              {-0.5, 0}, {3.5, 4},   {2.4, 2},  {-2.6, -3},
                                              {1e15 + 0.5, 1000000000000000}};
  for (const auto& [v, r] : cases) EXPECT_EQ(Round(v), r) << v;
  EXPECT_THROW(Round(1e19), EInvalidOperation);
  EXPECT_THROW(Round(std::nan("")), EInvalidOperation);
  EXPECT_THROW(Trunc(-1e300), EInvalidOperation);
}

TEST(Round, TruncFracAndInt) {
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  // The fraction keeps the sign of its value, so Int and Frac add up to the input: -2.0 + -0.75 =
  // -2.75.
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
  EXPECT_DOUBLE_EQ(Int(-2.75), -2.0);
}

// The whole text must be a number, apart from spaces around it. Underflow is accepted, 1e-400
// giving 0, but overflow such as 1e400 is refused, and so is INF, although FloatToStr writes it.
TEST(StrToFloat, ParsesUnderTheSettings) {
  const std::pair<const char*, double> good[] = {
      {"1.5", 1.5}, {" -2.25 ", -2.25}, {"+3", 3}, {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1.5E-2", 0.015}, {"1e-400", 0}};
  for (const auto& [s, v] : good) EXPECT_DOUBLE_EQ(StrToFloat(Utf8ToString(s)), v) << s;
  for (const char* s : {"", " ", "1,5", "abc", "1.5x", "1e", "1e+", "--1", ".", "1e400", "1 2", "INF", "0x10"}) {
    // A failed parse must leave the caller's variable alone, which the 42 makes visible.
    double v = 42;
    EXPECT_FALSE(TryStrToFloat(Utf8ToString(s), v)) << s;
    EXPECT_EQ(v, 42);
  }
  EXPECT_THROW(StrToFloat(u"1,5"), EConvertError);
  EXPECT_EQ(StrToFloatDef(u"x", -1), -1);
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(u"1,5", v, fs));
  EXPECT_EQ(v, 1.5);
  EXPECT_FALSE(TryStrToFloat(u"1.5", v, fs));
}

TEST(StrToFloat, RoundTripsThroughFloatToStr) {
  // Each value has at most fifteen significant digits; one needing more would not survive the trip
  // through text.
  for (double v : {0.1, -123.456, 1e-5, 1.23456789012345e100, 98765.4321}) {
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v);
  }
}

// Raw counts ten-thousandths, so 15000 is 1.5 and -1 is -0.0001. The INT64_MAX case needs all
// nineteen digits, more than a double can carry.
TEST(Currency, ToStrAndBack) {
  EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), u"1.5");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), u"-0.0001");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MAX)), u"922337203685477.5807");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), ffNumber, 2), u"1,234.57");
  EXPECT_EQ(StrToCurr(u"12.3456").Raw, 123456);
  EXPECT_EQ(StrToCurrDef(u"1e300", Currency::FromRaw(7)).Raw, 7);
  EXPECT_THROW(StrToCurr(u"abc"), EConvertError);
}

// An index counts from zero and also moves the position: in "%1:s %0:s %s" the last directive
// follows argument 0 and takes argument 1. Each "*" uses up an argument ahead of the value, so {6,
// 1, -2.25} means width 6 and precision 1. A negative int prints as 32 bits under %u and %x, while
// wider values keep all their digits.
TEST(Format, DirectivesWidthPrecisionAndIndex) {
  EXPECT_EQ(Format(u"%5.2f|%-4d|%s|%x|%2:s", {3.14159, 42, u"abc", 255}), u" 3.14|42  |abc|FF|abc");
  struct Case {
    const char* Format;
    std::vector<TVarRec> Args;
    const char* Expected;
  } cases[] = {
      {"%d", {-5}, "-5"},
      {"%.3d", {-5}, "-005"},
      {"%5d|%-5d|", {12, 12}, "   12|12   |"},
      {"%*d", {4, 7}, "   7"},
      {"%-*d|", {4, 7}, "7   |"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%*.*f", {6, 1, -2.25}, "  -2.3"},
      {"%u", {-1}, "4294967295"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {0x123456789ALL}, "123456789A"},
      {"%d", {1LL << 40}, "1099511627776"},
      {"%f", {2.5}, "2.50"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-0.5}, "-1"},
      {"%.2f", {1.005}, "1.01"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234.5}, "1,235"},
      {"%m", {-1234.5}, "-\xC2\xA5" "1,234.50"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123}, "-1.23E-004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {1e20}, "1E20"},
      {"%.3s", {u"abcdef"}, "abc"},
      {"%6s|%-6s|", {u"ab", u"cd"}, "    ab|cd    |"},
      {"100%%", {}, "100%"},
      {"%1:s %0:s %s", {u"a", u"b"}, "b a b"},
      {"%s", {"plain"}, "plain"},
      {"%D %S", {1, u"x"}, "1 x"},
      {"%f", {Currency::FromRaw(12345)}, "1.23"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(Utf8ToString(c.Format), c.Args), Utf8ToString(c.Expected)) << c.Format;
}

TEST(Format, PointerIsSixteenHexDigits) {
  EXPECT_EQ(Format(u"%p", {static_cast<const void*>(nullptr)}), u"0000000000000000");
  EXPECT_EQ(Format(u"%p", {reinterpret_cast<const void*>(0xABCDEFu)}), u"0000000000ABCDEF");
}

// Arguments are not converted between kinds: an integer for %f raises just as a float for %d does.
// Directives cut short, unknown letters and indexes past the last argument raise too.
TEST(Format, WrongOrMissingArgumentRaisesConvertError) {
  struct Case {
    const char* Format;
    std::vector<TVarRec> Args;
  } cases[] = {
      {"%d", {1.5}},       {"%d", {u"1"}}, {"%f", {1}},    {"%s", {1}},  {"%x", {2.0}},
      {"%d %d", {1}},      {"%d", {}},     {"%", {1}},     {"%5", {1}},  {"%q", {1}},
      {"%*d", {u"x", 1}},  {"%p", {1}},    {"%3:d", {1}},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(Utf8ToString(c.Format), c.Args), EConvertError) << c.Format;
  try {
    Format(u"%d", {u"x"});
    // Reached only if nothing was thrown; without it a silent success would pass.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Format '%d' invalid or incompatible with argument");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
