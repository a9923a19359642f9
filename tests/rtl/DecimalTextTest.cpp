// Plain numerals formatted from their digits must read exactly as the same
// text read into a double and formatted from it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/rtl/DecimalText.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

String U(const std::string& s) { return String(s.begin(), s.end()); }

// The way through the double, with Read as the decimal separator.
String ThroughDouble(const String& Text, Char Read, TFloatFormat Format, int Digits, Char Decimal, Char Thousand) {
  TFormatSettings in = FormatSettings();
  in.DecimalSeparator = Read;
  double v = 0;
  EXPECT_TRUE(TryStrToFloat(Text, v, in));
  TFormatSettings out = FormatSettings();
  out.DecimalSeparator = Decimal;
  out.ThousandSeparator = Thousand;
  return FloatToStrF(v, Format, 18, Digits, out);
}

void ExpectSame(const String& Text, Char Read, TFloatFormat Format, int Digits, Char Decimal = u'.',
                Char Thousand = u',') {
  String fast;
  ASSERT_TRUE(TryFormatDecimalText(Text, Read, Format, 18, Digits, Decimal, Thousand, fast))
      << std::string(Text.begin(), Text.end());
  EXPECT_EQ(fast, ThroughDouble(Text, Read, Format, Digits, Decimal, Thousand))
      << std::string(Text.begin(), Text.end()) << " format " << Format << " digits " << Digits;
}

TEST(DecimalText, PlainNumeralsFormatAsTheirDoubleDoes) {
  // Zeros and signs, halves that round away from zero, carries through nines
  // into a new digit, grouping, more integer digits than the precision holds
  // (scientific), 15 significant digits, and leading and trailing zeros.
  const char* const texts[] = {"0",
                               "-0",
                               "0.000",
                               "-0.004",
                               "7",
                               "007.50",
                               "1.005",
                               "2.675",
                               "-2.5",
                               "0.125",
                               "9.995",
                               "999999.995",
                               "-999.9999",
                               "1234567.89",
                               "100000000000000",
                               "123456789012345",
                               "1234567890123450000",
                               "0.000123456789012345",
                               "0.0000000000000000000000000000001",
                               "99999999999999.9",
                               "1000000000000000000000000000000000000000"};
  for (const char* t : texts)
    for (TFloatFormat f : {ffFixed, ffNumber, ffGeneral, ffExponent})
      for (int digits : {0, 1, 2, 3, 18}) ExpectSame(U(t), u'.', f, digits);
  // Other separators: a comma read, and written back with a dot and spaces.
  ExpectSame(u"-1234,5", u',', ffNumber, 2, u'.', u' ');
  ExpectSame(u"98765,4321", u',', ffFixed, 3, u',', u'.');
}

TEST(DecimalText, RandomNumeralsFormatAsTheirDoubleDoes) {
  std::mt19937_64 random(20261214);
  for (int i = 0; i < 20000; ++i) {
    // Up to 15 significant digits placed anywhere among up to 40.
    const int significant = 1 + static_cast<int>(random() % 15);
    const int lead = static_cast<int>(random() % 12), trail = static_cast<int>(random() % 12);
    std::string digits(static_cast<size_t>(lead), '0');
    for (int k = 0; k < significant; ++k) digits += static_cast<char>('0' + random() % 10);
    digits += std::string(static_cast<size_t>(trail), '0');
    const size_t point = random() % (digits.size() + 1);
    std::string text = (random() % 3 == 0 ? "-" : "") + digits.substr(0, point == 0 ? 1 : point);
    if (point != 0 && point < digits.size()) text += "." + digits.substr(point);
    const TFloatFormat format = static_cast<TFloatFormat>(random() % 4);
    ExpectSame(U(text), u'.', format, static_cast<int>(random() % 19));
  }
}

TEST(DecimalText, OtherTextsAreLeftToTheDouble) {
  // Blanks, a plus, an exponent, separators out of place, a foreign
  // separator, 16 significant digits, more than 40 digits, and currency.
  const char* const texts[] = {"",
                               " 1",
                               "1 ",
                               "+1",
                               "1e3",
                               "1.",
                               ".5",
                               "-",
                               "1.2.3",
                               "1,5",
                               "1-",
                               "0x10",
                               "12a",
                               "1234567890123456",
                               "-0.12345678901234567",
                               "00000000000000000000000000000000000000001"};
  String out = u"kept";
  for (const char* t : texts) EXPECT_FALSE(TryFormatDecimalText(U(t), u'.', ffNumber, 18, 2, u'.', u',', out)) << t;
  EXPECT_FALSE(TryFormatDecimalText(u"12.5", u'.', ffCurrency, 18, 2, u'.', u',', out));
  EXPECT_EQ(out, u"kept");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
