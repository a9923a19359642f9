#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "platform/rtl/Extended.h"
#include "platform/rtl/Streams.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::array<uint8_t, 10>;

Bytes ToExt(double v) {
  Bytes b{};
  DoubleToExtended(v, b.data());
  return b;
}

// Little-endian mantissa and sign/exponent word.
Bytes Ext(uint64_t mantissa, uint16_t signExp) {
  Bytes b{};
  for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(mantissa >> (8 * i));
  b[8] = uint8_t(signExp);
  b[9] = uint8_t(signExp >> 8);
  return b;
}

double FromExt(const Bytes& b) { return ExtendedToDouble(b.data()); }

TEST(Extended, KnownEncodings) {
  struct Case {
    double value;
    Bytes bytes;
  };
  const Case cases[] = {
      {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.5, {0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0xC0}},
      // 0.1 as a double, widened exactly: its 53 bits followed by zeros
      {0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
      {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
      {-std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
      // smallest double denormal, 2^-1074 = 1.0 * 2^(15309 - 16383)
      {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ToExt(c.value), c.bytes);
    double back = FromExt(c.bytes);
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.value));
  }
}

TEST(Extended, NaNStaysNaN) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  Bytes b = ToExt(nan);
  EXPECT_EQ(b[9] & 0x7F, 0x7F);
  EXPECT_EQ(b[8], 0xFF);
  EXPECT_TRUE(std::isnan(FromExt(b)));
  // a NaN whose payload lies only in the low mantissa bits is still a NaN
  EXPECT_TRUE(std::isnan(FromExt(Ext(0x8000000000000001ULL, 0x7FFF))));
  // pseudo-infinity without the integer bit
  EXPECT_TRUE(std::isinf(FromExt(Ext(0, 0x7FFF))));
}

TEST(Extended, OutOfDoubleRange) {
  // 2^1024 and beyond become infinity, keeping the sign
  EXPECT_EQ(FromExt(Ext(0x8000000000000000ULL, 16383 + 1024)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(FromExt(Ext(0x8000000000000000ULL, 0x8000 | 0x7FFE)), -std::numeric_limits<double>::infinity());
  // the largest double plus less than half an ulp rounds down to it; rounding up overflows
  EXPECT_EQ(FromExt(Ext(0xFFFFFFFFFFFFFBFFULL, 16383 + 1023)), std::numeric_limits<double>::max());
  EXPECT_TRUE(std::isinf(FromExt(Ext(0xFFFFFFFFFFFFFC00ULL, 16383 + 1023))));
  // far below the smallest denormal: signed zero
  double tiny = FromExt(Ext(0x8000000000000000ULL, 0x8000 | 1));
  EXPECT_EQ(tiny, 0.0);
  EXPECT_TRUE(std::signbit(tiny));
  EXPECT_EQ(FromExt(Ext(0x0000000000000001ULL, 0)), 0.0);  // an extended denormal
  // half the smallest denormal rounds to even (0); a bit more rounds up
  EXPECT_EQ(FromExt(Ext(0x8000000000000000ULL, 16383 - 1075)), 0.0);
  EXPECT_EQ(FromExt(Ext(0x8000000000000001ULL, 16383 - 1075)), std::numeric_limits<double>::denorm_min());
  // the rounding carry out of the denormal range gives the smallest normal
  EXPECT_EQ(FromExt(Ext(0xFFFFFFFFFFFFFFFFULL, 16383 - 1023)), std::numeric_limits<double>::min());
}

TEST(Extended, RoundsMantissaToNearestEven) {
  // 1 + 2^-53 exactly between 1 and the next double: stays 1; a hair above goes up
  EXPECT_EQ(FromExt(Ext(0x8000000000000400ULL, 0x3FFF)), 1.0);
  EXPECT_EQ(FromExt(Ext(0x8000000000000401ULL, 0x3FFF)), std::nextafter(1.0, 2.0));
  // (1 + 3*2^-53) is a tie between odd and even neighbours: goes to the even one
  EXPECT_EQ(FromExt(Ext(0x8000000000000C00ULL, 0x3FFF)), 1.0 + 4 * std::ldexp(1.0, -53));
  // an unnormal (integer bit clear) still has its value
  EXPECT_EQ(FromExt(Ext(0x4000000000000000ULL, 0x3FFF)), 0.5);
}

TEST(Extended, RandomDoublesRoundTrip) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    double v = std::bit_cast<double>(bits);
    if (std::isnan(v)) continue;
    EXPECT_EQ(std::bit_cast<uint64_t>(FromExt(ToExt(v))), bits) << std::hex << bits;
  }
}

TEST(Extended, StreamHelpers) {
  TMemoryStream m;
  WriteExtended(&m, 1.0);
  WriteExtended(&m, -123.456);
  EXPECT_EQ(m.GetSize(), 20);
  m.SetPosition(0);
  EXPECT_EQ(ReadExtended(&m), 1.0);
  EXPECT_EQ(ReadExtended(&m), -123.456);
  m.SetSize(25);
  m.SetPosition(20);
  EXPECT_THROW(ReadExtended(&m), EReadError);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
