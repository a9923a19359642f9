/*
 * Checks how spreadsheet format codes turn numbers and texts into what a cell shows, and which
 * colour a code's section gives. A table of value, code and expected text drives FormatNumberCode
 * through digits, grouping, sections, conditions, fractions, dates and scientific form. Further
 * tests cover texts, questions about a code such as whether it shows a date, damaged codes and
 * extreme values. Padding blanks are part of the expected texts, so they must be kept exactly when
 * a case is edited.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "grid/cellmodel/NumberFormatCode.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

struct CodeCase {
  // For date codes this counts days, with the time as the fraction: 45351.5 is noon on 29 February
  // 2024.
  double Value;
  const char16_t* Code;
  // Blanks count here: 5 through # ?/? is "5" and four blanks, one for the literal space and three
  // for the fraction that is not shown.
  const char16_t* Shown;
};

// What a sheet shows for a value in a format code.
const CodeCase kCodeCases[] = {
    // Digits, halves away from zero from the shortest decimal form.
    {1234.5, u"0", u"1235"},
    {-1234.5, u"0", u"-1235"},
    {2.675, u"0.00", u"2.68"},
    {9.995, u"0.00", u"10.00"},
    {0.5, u"#.##", u".5"},
    {5, u"#.##", u"5."},
    {0, u"#", u""},
    {1.5, u"0.0#", u"1.5"},
    {1.25, u"0.0#", u"1.25"},
    {5, u"000", u"005"},
    {1.5, u"??.??", u" 1.5 "},
    {-0.001, u"0.00", u"0.00"},  // rounds to nothing: no minus
    // Grouping and scaling.
    {1234567.891, u"#,##0.00", u"1,234,567.89"},
    {5, u"#,##0", u"5"},
    {5, u"0,000", u"0,005"},
    {1234567, u"#,##0,", u"1,235"},
    {1234567, u"0.0,,", u"1.2"},
    {123456789, u"#,##0,,\" M\"", u"123 M"},
    // Per cent.
    {0.1234, u"0.0%", u"12.3%"},
    {0.5, u"0%", u"50%"},
    // Sections: negative, zero, text.
    {5, u"0;-0;\"zero\"", u"5"},
    {-5, u"0;-0;\"zero\"", u"-5"},
    {0, u"0;-0;\"zero\"", u"zero"},
    {-1234.5, u"#,##0_);(#,##0)", u"(1,235)"},
    {1234.5, u"#,##0_);(#,##0)", u"1,235"},
    {-5, u"0;", u""},
    {-5, u"0;0", u"5"},
    // Conditions and colours.
    {150, u"[Red][>100]\"big\";[<=100]\"small\"", u"big"},
    {50, u"[Red][>100]\"big\";[<=100]\"small\"", u"small"},
    {-3, u"[Blue]0;[Red]0", u"3"},
    // Literals, escapes, spacing, fill, currency brackets.
    {2.5, u"0 \"pcs\"", u"3 pcs"},
    {42, u"\\$0.00", u"$42.00"},
    {42, u"[$\u20ac-407] #,##0.00", u"\u20ac 42.00"},
    {42, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", u"$42.00"},
    {-42, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", u"$(42.00)"},
    {0, u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)", u"$-  "},
    {12345, u"000-00", u"123-45"},
    // Scientific.
    {12345, u"0.00E+00", u"1.23E+04"},
    {0.000123, u"0.00E+00", u"1.23E-04"},
    {0.000123, u"0.0E-0", u"1.2E-4"},
    {12345, u"0.0E-0", u"1.2E4"},
    {99999, u"0.00E+00", u"1.00E+05"},
    {0, u"0.00E+00", u"0.00E+00"},
    {12345, u"##0.0E+0", u"12.3E+3"},
    {-12345, u"0.00E+00", u"-1.23E+04"},
    // Fractions.
    {1.25, u"# ?/?", u"1 1/4"},
    {0.5, u"# ?/?", u" 1/2"},
    {5, u"# ?/?", u"5    "},
    {0.333, u"# ?\?/??", u"  1/3 "},
    {3.14159, u"# ?\?/??", u"3 14/99"},
    {1.25, u"?/?", u"5/4"},
    {0.3, u"# ?/4", u" 1/4"},
    {-1.5, u"# ?/?", u"-1 1/2"},
    // Dates and times (days from 1899-12-30).
    {45351, u"mm-dd-yy", u"02-29-24"},
    {45351, u"d-mmm-yy", u"29-Feb-24"},
    {45351, u"dddd, mmmm d, yyyy", u"Thursday, February 29, 2024"},
    {45351, u"yyyy/m/d", u"2024/2/29"},
    {45351.5, u"m/d/yy h:mm", u"2/29/24 12:00"},
    {0.5, u"h:mm", u"12:00"},
    {0.75, u"h:mm AM/PM", u"6:00 PM"},
    {0.25, u"hh:mm:ss am/pm", u"06:00:00 am"},
    {0.0000115741, u"mm:ss.0", u"00:01.0"},
    {1.5, u"[h]:mm:ss", u"36:00:00"},
    {12.0 / 24 + 34.0 / 1440 + 56.9 / 86400, u"h:mm", u"12:34"},
    {12.0 / 24 + 34.0 / 1440 + 56.6 / 86400, u"h:mm:ss", u"12:34:57"},
    // General.
    {1.5, u"General", u"1.5"},
    {-1.5, u"", u"-1.5"},
    {1.5, u"General\" kg\"", u"1.5 kg"},
};

TEST(NumberFormatCode, ShowsValuesAsTheSheetShowsThem) {
  for (const CodeCase& c : kCodeCases)
    EXPECT_EQ(StringToUtf8(FormatNumberCode(c.Code, c.Value)), StringToUtf8(c.Shown))
        << StringToUtf8(c.Code) << " " << c.Value;
}

TEST(NumberFormatCode, TextsDatesAndDamagedCodes) {
  EXPECT_EQ(FormatTextCode(u"@", u"007"), u"007");
  // The fourth section is the one for texts, and @ stands for the text itself.
  EXPECT_EQ(FormatTextCode(u"0;0;0;\"<\"@\">\"", u"a"), u"<a>");
  // A code without a text section leaves a text unchanged.
  EXPECT_EQ(FormatTextCode(u"0.00", u"a"), u"a");
  EXPECT_TRUE(NumberCodeIsText(u"@"));
  EXPECT_FALSE(NumberCodeIsText(u"0;@"));
  EXPECT_TRUE(NumberCodeShowsDate(u"[h]:mm"));
  EXPECT_TRUE(NumberCodeShowsDate(u"yyyy-mm-dd"));
  // A quoted d is literal text, not a day.
  EXPECT_FALSE(NumberCodeShowsDate(u"\"d\"0"));
  // Unclosed quotes and brackets, a lone escape, huge and odd values: text,
  // never a fault.
  for (const char16_t* code :
       {u"\"abc", u"[Red", u"0\\", u"_", u"*", u";;;;;", u"E+", u"0/", u"/0", u"[h", u"?/??????"})
    for (double v : {0.0, -1.0, 1e300, -1e-300, 1e15, 2958466.0, std::nan("")}) (void)FormatNumberCode(code, v);
  // Over this denominator the numerator would be about 1e21, more than 64 bits hold, so the plain
  // number is expected.
  EXPECT_EQ(FormatNumberCode(u"?/999999999", 1e12), u"1000000000000");
  // A negative day count has no date here and shows as a number.
  EXPECT_EQ(FormatNumberCode(u"yyyy", -1), u"-1");
  // 1e20 lies beyond the 64-bit integers but must still be written out in full.
  EXPECT_EQ(FormatNumberCode(u"0.00", 1e20), u"100000000000000000000.00");
}

TEST(NumberFormatCode, TextSections) {
  EXPECT_EQ(ShowCellThroughCode(u"\"Text: \"@", u"abc"), u"Text: abc");
  EXPECT_EQ(ShowCellThroughCode(u"@\" (txt)\"", u"abc"), u"abc (txt)");
  for (const char16_t* code : {u"@", u"\"Text: \"@", u"0;-0;0;@"}) EXPECT_TRUE(NumberCodeHasTextSection(code));
  // The @ in 0;@ sits in the second section, which serves negative numbers, so it makes no text
  // section.
  for (const char16_t* code : {u"0.00", u"0;@", u""}) EXPECT_FALSE(NumberCodeHasTextSection(code));
}

TEST(NumberFormatCode, SectionColours) {
  // The colour (as the grid holds it: blue, green, red from the high
  // byte) of the section each value shows through; -1: none.
  struct ColourCase {
    const char16_t* Code;
    // The cell's text, not a value: the number or date in it decides the section, so "0" picks the
    // third and "abc" the fourth.
    const char16_t* Text;
    // Red is 0x0000FF and blue 0xFF0000 in this byte order.
    TColor Colour;
  };
  // Cannot be 0, because 0 is black, which one of the cases expects as a real colour.
  const TColor none = -1;
  // Numbered colours run from 1 to 56, so Color57 gives none. A section without a colour also
  // gives none, even where its neighbours have one: "abc" through a plain @ after three coloured
  // sections.
  const ColourCase cases[] = {
      {u"0.00;[Red]-0.00", u"-1.5", 0x0000FF},
      {u"0.00;[Red]-0.00", u"1.5", none},
      {u"#,##0;[Red]-#,##0", u"-1234", 0x0000FF},
      {u"[Blue]0;[Red]-0;[Green]0;@", u"5", 0xFF0000},
      {u"[Blue]0;[Red]-0;[Green]0;@", u"0", 0x00FF00},
      {u"[Blue]0;[Red]-0;[Green]0;[Magenta]@", u"abc", 0xFF00FF},
      {u"[Blue]0;[Red]-0;[Green]0;@", u"abc", none},
      {u"[color10]0", u"1", 0x008000},
      {u"[Color46]0", u"1", 0x0066FF},
      {u"[Color57]0", u"1", none},
      {u"[CYAN]0;[yellow]0;[White]0;[Black]@", u"x", 0x000000},
      {u"[>100][Red]0;[Blue]0", u"150", 0x0000FF},
      {u"[>100][Red]0;[Blue]0", u"50", 0xFF0000},
      {u"[Red]yyyy-mm-dd", u"2024-02-29", 0x0000FF},
  };
  for (const ColourCase& c : cases) {
    TColor got = none;
    // A false result means no colour, whatever was left in got.
    if (!NumberCodeColor(c.Code, c.Text, got)) got = none;
    EXPECT_EQ(got, c.Colour) << StringToUtf8(c.Code) << " " << StringToUtf8(c.Text);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
