/*
 * Checks amounts written out in Chinese numerals, the filter that admits or refuses a typed key in
 * a numeric cell, and small helpers that recognise and convert number texts. Money builds exact
 * Currency values from decimal texts, so the expected wording never depends on floating-point
 * rounding. The tests are tables of inputs and results. MxFormatKeyPress answers through its key
 * argument, which it sets to zero to refuse a key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grid/cellmodel/NumericText.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {
// Works on integers throughout: "1.5" gives whole 1 and fraction "5000", so raw is 10000 + 5000 =
// 15000.
Currency Money(const char* text) {
  // Exact amounts: "1.239" -> 12390 ten-thousandths
  std::string s(text);
  size_t dot = s.find('.');
  // Without a point, dot is npos and substr returns the whole text.
  int64_t whole = std::stoll(s.substr(0, dot));
  std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  // Pads short fractions with zeros and cuts longer ones, leaving exactly four digits.
  frac.resize(4, '0');
  // The fraction must carry the sign of the amount. The first character is tested as well because
  // "-0.5" has the whole part 0, which has lost its minus.
  int64_t raw = whole * 10000 + (whole < 0 || s[0] == '-' ? -1 : 1) * std::stoll(frac);
  return Currency::FromRaw(raw);
}

TEST(ChineseMoney, CompactForm) {
  struct Case { const char* amount; const char16_t* text; };
  // A run of zeros is spoken as one 零: 100010000 is 壹亿, then 零, then 壹万. 整 closes an amount
  // without 角 or 分, and that is decided after cutting to two decimals, so 1.001 ends in 整 while
  // 1.101 keeps only 壹角.
  std::vector<Case> cases{
      {"0", u"零元"},
      {"100", u"壹佰元整"},
      {"1001", u"壹仟零壹元整"},
      {"10000", u"壹万元整"},
      {"100000000", u"壹亿元整"},
      {"1.5", u"壹元.伍角"},
      {"1.05", u"壹元.零角伍分"},
      {"1.23", u"壹元.贰角叁分"},
      {"1.239", u"壹元.贰角叁分"},  // truncated, not rounded
      {"1.001", u"壹元整"},
      {"1.101", u"壹元.壹角"},
      {"10010", u"壹万零壹拾元整"},
      {"100010000", u"壹亿零壹万元整"},
      {"120000305", u"壹亿贰仟万零叁佰零伍元整"},
      {"300000000000000", u"叁佰兆元整"},
      {"-12", u"负壹拾贰元整"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChineseMoney(Money(c.amount)), c.text) << c.amount;
}

TEST(ChineseMoney, FullForm) {
  struct Case { const char* amount; const char16_t* text; };
  // Here every place from the highest down to 分 is written, zeros included: 100 names 拾, 元, 角 and
  // 分 as well. Zero itself stays the short 零元. Decimals beyond the second are cut, so 20.239 ends
  // in 叁分.
  std::vector<Case> cases{
      {"0", u"零元"},
      {"100", u"壹佰零拾零元零角零分"},
      {"1.5", u"壹元伍角零分"},
      {"1.05", u"壹元零角伍分"},
      {"20.239", u"贰拾零元贰角叁分"},
      {"10001", u"壹万零仟零佰零拾壹元零角零分"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChineseFullMoney(Money(c.amount)), c.text) << c.amount;
  // The largest and smallest amounts a Currency holds stay orderly texts.
  EXPECT_FALSE(ChineseFullMoney(Currency::FromRaw(INT64_MAX)).empty());
  // INT64_MIN has no positive counterpart in 64 bits, which makes it the edge case for code that
  // drops the sign.
  EXPECT_FALSE(ChineseMoney(Currency::FromRaw(INT64_MIN)).empty());
}

TEST(MxFormatKeyPress, Vectors) {
  struct Case {
    const char16_t* text;
    // The key would replace selLength characters from selStart on; with length 0 it is inserted
    // there.
    int selStart, selLength;
    char16_t key;
    TValueType type;
    // The most decimals allowed for vtFloat and vtPosFloat; 0 sets no limit, so "1.25" takes
    // another digit.
    int digits;
    // Decides whether a point may be typed at position 0 of a vtCurrency text.
    bool leadingPoint;
    bool admitted;
  };
  // The text is judged as it would be after the key. With two decimals allowed, a 7 at the end of
  // "1.25" is refused as a third decimal, but passes before the point or when it replaces the
  // selected 5. In the same way a minus before "-12" is refused unless the old sign is selected.
  // The negative types want a minus or an equals sign first.
  std::vector<Case> cases{
      // control characters always pass
      {u"12", 2, 0, 8, vtWord, 0, false, true},
      // integer: digits, but no point and no sign after position 0
      {u"12", 2, 0, u'3', vtInteger, 0, false, true},
      {u"12", 2, 0, u'.', vtInteger, 0, false, false},
      {u"12", 2, 0, u'-', vtInteger, 0, false, false},
      {u"12", 0, 0, u'-', vtInteger, 0, false, true},
      {u"-12", 0, 0, u'-', vtInteger, 0, false, false},
      {u"-12", 0, 1, u'-', vtInteger, 0, false, true},  // replaces the selected sign
      {u"+12", 0, 0, u'-', vtInteger, 0, false, false},
      // decimals
      {u"1.25", 4, 0, u'7', vtFloat, 2, false, false},
      {u"1.25", 1, 0, u'7', vtFloat, 2, false, true},
      {u"1.2", 3, 0, u'7', vtFloat, 2, false, true},
      {u"1.25", 3, 1, u'7', vtFloat, 2, false, true},
      {u"1.25", 4, 0, u'7', vtFloat, 0, false, true},
      {u"1.25", 4, 0, u'7', vtPosFloat, 2, false, false},
      // decimal point
      {u"1.2", 3, 0, u'.', vtFloat, 2, false, false},
      {u"12", 0, 0, u'.', vtCurrency, 2, false, false},
      {u"12", 0, 0, u'.', vtCurrency, 2, true, true},
      {u"12", 2, 0, u'.', vtChineseCurrency, 2, false, true},
      {u"1.2", 3, 0, u'.', vtPosFloat, 0, false, true},  // no point rule for it
      {u"1", 1, 0, u'-', vtPosFloat, 0, false, false},
      // negative types on an empty text
      {u"", 0, 0, u'5', vtNegInt, 0, false, false},
      {u"", 0, 0, u'-', vtNegInt, 0, false, true},
      {u"", 0, 0, u'=', vtNegInt, 0, false, true},
      {u"-", 1, 0, u'5', vtNegInt, 0, false, true},
      {u"", 0, 0, u'5', vtNegFloat, 0, false, false},
      {u"-1", 2, 0, u'.', vtNegFloat, 0, false, true},
      // formulas
      {u"12", 0, 0, u'=', vtWord, 0, false, true},
      {u"=12", 0, 0, u'=', vtWord, 0, false, false},
      {u"=A", 2, 0, u'x', vtWord, 0, false, true},
      {u"==", 2, 0, u'x', vtWord, 0, false, false},
      {u"12", 1, 0, u'=', vtWord, 0, false, false},
      // word: digits only
      {u"12", 2, 0, u'a', vtWord, 0, false, false},
      {u"12", 0, 0, u'+', vtWord, 0, false, false},
      // free types
      {u"x", 1, 0, u'z', vtString, 0, false, true},
      {u"x", 1, 0, u'-', vtChineseDate, 0, false, true},
      {u"AB", 2, 0, u'z', vtBarCode, 0, false, true},
      {u"AB", 2, 0, u'-', vtBarCode, 0, false, false},
  };
  for (const Case& c : cases) {
    // A copy, because the call overwrites a refused key and c.key is still needed for the
    // comparison.
    Char key = c.key;
    MxFormatKeyPress(c.text, c.selStart, c.selLength, key, c.type, c.digits, c.leadingPoint);
    EXPECT_EQ(key, c.admitted ? c.key : u'\0')
        << "text " << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)).c_str() << " key "
        << static_cast<char>(c.key) << " type " << int(c.type);
  }
}

TEST(NumericText, IsNumberAndRemoveCommas) {
  // A lone point counts as a number, but a lone sign does not. Grouping commas do not pass, so
  // such a text has to go through RemoveCommas first.
  struct Case { const char* text; bool number; };
  for (Case c : std::vector<Case>{{"-1.5", true}, {".", true}, {"+3", true}, {"42", true}, {"-", false},
                                  {"1-", false}, {"1.2.3", false}, {"", false}, {"1,000", false}, {"1e5", false}})
    EXPECT_EQ(IsNumber(c.text), c.number) << c.text;
  EXPECT_EQ(RemoveCommas("1,234,567.5"), "1234567.5");
  EXPECT_EQ(RemoveCommas(""), "");
}

TEST(NumericText, AnsiStrToCurrDef) {
  // No text below parses to this amount, so seeing it proves that the fallback was returned.
  Currency fallback = Currency::FromRaw(-7);
  EXPECT_EQ(AnsiStrToCurrDef("12.5", fallback), Currency::FromRaw(125000));
  // One ten-thousandth is the smallest step of a Currency, so the raw value is -1.
  EXPECT_EQ(AnsiStrToCurrDef("-0.0001", fallback), Currency::FromRaw(-1));
  EXPECT_EQ(AnsiStrToCurrDef("abc", fallback), fallback);
  EXPECT_EQ(AnsiStrToCurrDef("", fallback), fallback);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
