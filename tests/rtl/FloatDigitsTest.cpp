// The number formatting routines against exact decimal arithmetic: every
// double is m * 2^e, so its decimal expansion is finite and a small big
// integer here computes it digit for digit, independently of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// value = 0.Digits * 10^Exponent, Digits without leading zeros.
struct Decimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// Little-endian limbs of base 10^9.
class BigInt {
 public:
  explicit BigInt(uint64_t v) {
    do {
      FLimbs.push_back(static_cast<uint32_t>(v % kBase));
      v /= kBase;
    } while (v != 0);
  }
  void Multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : FLimbs) {
      const uint64_t t = uint64_t(limb) * factor + carry;
      limb = static_cast<uint32_t>(t % kBase);
      carry = t / kBase;
    }
    while (carry != 0) {
      FLimbs.push_back(static_cast<uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string Text() const {
    std::string s = std::to_string(FLimbs.back());
    for (size_t i = FLimbs.size() - 1; i-- > 0;) {
      const std::string part = std::to_string(FLimbs[i]);
      s += std::string(9 - part.size(), '0') + part;
    }
    return s;
  }

 private:
  static constexpr uint64_t kBase = 1000000000;
  std::vector<uint32_t> FLimbs;
};

Decimal Exact(double v) {
  Decimal d;
  d.Negative = std::signbit(v);
  int e = 0;
  const double f = std::frexp(std::fabs(v), &e);
  uint64_t m = static_cast<uint64_t>(std::ldexp(f, 53));
  e -= 53;
  BigInt n(m);
  int shift = 0;  // n * 10^shift is the value
  for (; e >= 29; e -= 29) n.Multiply(1u << 29);
  if (e > 0) n.Multiply(1u << e);
  // m * 2^-k = m * 5^k / 10^k
  for (int k = -e; k > 0; k -= 13) {
    uint32_t p = 1;
    for (int i = 0; i < std::min(k, 13); ++i) p *= 5;
    n.Multiply(p);
  }
  if (e < 0) shift = e;
  d.Digits = n.Text();
  d.Exponent = static_cast<int>(d.Digits.size()) + shift;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Rounds half away from zero, keeping `keep` digits from the start of the
// digit string (keep may reach past its end or before its start).
void RoundAt(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.Digits.size())) return;
  if (keep < 0) {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[static_cast<size_t>(keep)] >= '5';
  d.Digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

Decimal Fifteen(double v) {
  Decimal d = Exact(v);
  RoundAt(d, 15);
  return d;
}

// "d.ddddddddddddddE+x" as ffExponent writes it with precision 15 and no
// minimum exponent digits.
std::string ExponentText(const Decimal& d) {
  std::string digits = d.Digits;
  digits.resize(15, '0');
  const int e = d.Exponent - 1;
  return std::string(d.Negative ? "-" : "") + digits[0] + "." + digits.substr(1) + "E" + (e < 0 ? "-" : "+") +
         std::to_string(std::abs(e));
}

// The value with `decimals` digits after the point, halves away from zero.
std::string FixedText(Decimal d, int decimals) {
  RoundAt(d, d.Exponent + decimals);
  std::string all = d.Digits;
  int point = d.Exponent;
  if (all.empty()) point = 0;
  if (point < 0) {
    all.insert(0, static_cast<size_t>(-point), '0');
    point = 0;
  }
  all.resize(static_cast<size_t>(std::max<int>(point + decimals, static_cast<int>(all.size()))), '0');
  std::string integer = all.substr(0, static_cast<size_t>(point));
  if (integer.empty()) integer = "0";
  std::string text = integer;
  if (decimals > 0) text += "." + all.substr(static_cast<size_t>(point), static_cast<size_t>(decimals));
  const bool zero = d.Digits.empty();
  return (d.Negative && !zero ? "-" : "") + text;
}

// FloatToStr's output read back as sign, digits and exponent.
Decimal Parse(const std::string& text) {
  Decimal d;
  size_t i = 0;
  if (text[0] == '-') {
    d.Negative = true;
    i = 1;
  }
  const size_t e = text.find('E');
  const std::string mantissa = text.substr(i, e == std::string::npos ? std::string::npos : e - i);
  int point = static_cast<int>(mantissa.find('.'));
  if (point < 0) point = static_cast<int>(mantissa.size());
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  int exponent = point + (e == std::string::npos ? 0 : std::stoi(text.substr(e + 1)));
  while (!digits.empty() && digits[0] == '0') {
    digits.erase(0, 1);
    --exponent;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  d.Digits = digits;
  d.Exponent = digits.empty() ? 0 : exponent;
  return d;
}

std::string Narrow(const String& s) { return std::string(s.begin(), s.end()); }

double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// A few thousand doubles over the whole range: random bit patterns (every
// magnitude, subnormals included), plain numbers in [0.1, 1000), numbers of
// every decimal magnitude, neighbours of the powers of ten, and subnormals.
std::vector<double> Sample() {
  std::mt19937_64 rng(20240514);
  std::vector<double> values;
  while (values.size() < 2000) {
    const double v = FromBits(rng());
    if (std::isfinite(v)) values.push_back(v);
  }
  std::uniform_real_distribution<double> plain(0.1, 1000);
  for (int i = 0; i < 1500; ++i) values.push_back(plain(rng));
  std::uniform_real_distribution<double> unit(1, 10);
  for (int k = -40; k <= 40; ++k)
    for (int i = 0; i < 12; ++i) values.push_back((i % 2 ? -1 : 1) * unit(rng) * std::pow(10.0, k));
  for (int k = -30; k <= 30; ++k) {
    double p = std::pow(10.0, k), up = p, down = p;
    for (int i = 0; i < 4; ++i) {
      values.push_back(up = std::nextafter(up, INFINITY));
      values.push_back(down = std::nextafter(down, 0.0));
    }
    values.push_back(p);
  }
  for (int i = 0; i < 300; ++i) values.push_back(FromBits(rng() & ((uint64_t(1) << 52) - 1)));
  values.push_back(DBL_MIN);
  values.push_back(DBL_MAX);
  values.push_back(DBL_TRUE_MIN);
  return values;
}

TEST(FloatDigits, FifteenDigitsOfTheExactValue) {
  const std::vector<double> values = Sample();
  int wrong = 0;
  for (double v : values) {
    if (v == 0) continue;
    const Decimal expected = Fifteen(v);
    const std::string exponent = Narrow(FloatToStrF(v, ffExponent, 15, 0));
    const std::string general = Narrow(FloatToStr(v));
    const Decimal shown = Parse(general);
    const bool same = exponent == ExponentText(expected) && shown.Negative == expected.Negative &&
                      shown.Digits == expected.Digits && shown.Exponent == expected.Exponent;
    if (!same && ++wrong <= 10)
      ADD_FAILURE() << "bits " << std::hexfloat << v << ": " << exponent << " / " << general << ", exact rounds to "
                    << ExponentText(expected);
  }
  EXPECT_EQ(wrong, 0) << "of " << values.size();
}

TEST(FloatDigits, DecimalsRoundTheFifteenDigitValue) {
  std::vector<double> values;
  for (double v : Sample())
    if (std::fabs(v) >= 1e-9 && std::fabs(v) < 1e12) values.push_back(v);
  ASSERT_GT(values.size(), 2000u);
  int wrong = 0;
  for (double v : values) {
    for (int decimals : {0, 2, 5}) {
      const std::string expected = FixedText(Fifteen(v), decimals);
      const std::string pattern = decimals == 0 ? "0" : "0." + std::string(static_cast<size_t>(decimals), '0');
      const std::string results[] = {
          Narrow(FloatToStrF(v, ffFixed, 15, decimals)),
          Narrow(Format(u"%.*f", {decimals, v})),
          Narrow(FormatFloat(Utf8ToString(pattern), v)),
      };
      for (const std::string& r : results)
        if (r != expected && ++wrong <= 10)
          ADD_FAILURE() << std::hexfloat << v << " with " << decimals << " decimals: " << r << ", expected "
                        << expected;
    }
  }
  EXPECT_EQ(wrong, 0) << "of " << values.size() * 3;
}

// The cases that told the old rounding (shortest text first, then 15
// digits) from the exact one, and halves in the 16th and the last digit.
TEST(FloatDigits, KnownValues) {
  const std::pair<double, const char*> general[] = {
      {0.8626903632435095, "0.862690363243509"},  // shortest "...095" rounded up; exact is ...0945
      {5.808558537447885, "5.80855853744788"},    // 17 digits read ...8850, exact ...884973
      {17.96273437571255, "17.9627343757126"},    // 17 digits read ...2550, exact ...255016
      {DBL_TRUE_MIN, "4.94065645841247E-324"},
      {-DBL_TRUE_MIN, "-4.94065645841247E-324"},
      {DBL_MIN, "2.2250738585072E-308"},
      {FromBits(0x000FFFFFFFFFFFFFull), "2.2250738585072E-308"},  // the largest subnormal
      {DBL_MAX, "1.79769313486232E308"},
      {100000000000000.5, "100000000000001"},  // exactly halfway at the 16th digit: away from zero
      {-100000000000000.5, "-100000000000001"},
      {999999999999999.5, "1E15"},
      {0.1 + 0.2, "0.3"},
      {1e23, "1E23"},
  };
  for (const auto& [v, text] : general) EXPECT_EQ(FloatToStr(v), Utf8ToString(text)) << std::hexfloat << v;

  // What was typed survives the decimals: 1.005 and 2.675 are stored a
  // little below the half, and their 15 digits are the half itself.
  EXPECT_EQ(FormatFloat(u"0.00", 1.005), u"1.01");
  EXPECT_EQ(FormatFloat(u"0.00", 2.675), u"2.68");
  EXPECT_EQ(Format(u"%.2f", {2.675}), u"2.68");
  EXPECT_EQ(FloatToStrF(1.005, ffNumber, 15, 2), u"1.01");
  EXPECT_EQ(FloatToStrF(0.8626903632435095, ffExponent, 15, 2), u"8.62690363243509E-01");
  EXPECT_EQ(FloatToStrF(0.8626903632435095, ffGeneral, 15, 0), u"0.862690363243509");
  // Precision beyond 15 shows the 15 digits and zeros after them.
  EXPECT_EQ(Format(u"%.17f", {0.1}), u"0.10000000000000000");
  EXPECT_EQ(FloatToStrF(1.0 / 3.0, ffExponent, 18, 0), u"3.33333333333333000E-1");
  EXPECT_EQ(FormatFloat(u"0.0000000000000000000E+0", 2.0 / 3.0), u"6.6666666666666700000E-1");
}

TEST(FloatDigits, CurrencyArgumentsKeepAllTheirDigits) {
  EXPECT_EQ(Format(u"%.4f", {Currency::FromRaw(1234567890123456)}), u"123456789012.3456");
  EXPECT_EQ(Format(u"%.4n", {Currency::FromRaw(INT64_MAX)}), u"922,337,203,685,477.5807");
  EXPECT_EQ(Format(u"%.2f", {Currency::FromRaw(-12345)}), u"-1.23");
  EXPECT_EQ(Format(u"%.3f", {Currency::FromRaw(-12345)}), u"-1.235");  // a half rounds away from zero
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
