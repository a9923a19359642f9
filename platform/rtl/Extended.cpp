/*
 * Converts between double and the 10-byte extended format with integer operations on the bit
 * patterns. Reading assembles mantissa, exponent and sign from the bytes, normalises the mantissa
 * and then rounds it once to what a double can hold at that magnitude. Writing needs no rounding,
 * since it just widens the fraction and rebiases the exponent. The stream functions pass ten bytes
 * through a local buffer and leave short transfers to ReadBuffer and WriteBuffer.
 */
#include "platform/rtl/Extended.h"

#include <bit>

#include "platform/rtl/Streams.h"

namespace kelbox {

namespace {

constexpr int kExtBias = 16383;
constexpr int kDblBias = 1023;
constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kFracMask = (uint64_t{1} << 52) - 1;

// m / 2^shift rounded to nearest, halves to even.
uint64_t RoundShift(uint64_t m, int shift) {
  if (shift <= 0) return m;
  if (shift > 64) return 0;  // m < 2^64 <= half of the unit
  // Shifting a 64-bit value by 64 is undefined in C++, so that case is spelled out: the quotient
  // is 0 and the whole of m is the remainder. For m = 6 and shift = 2, q is 1 and the remainder is
  // exactly half, so the odd q goes up to 2.
  uint64_t q = shift == 64 ? 0 : m >> shift;
  uint64_t rem = shift == 64 ? m : m & ((uint64_t{1} << shift) - 1);
  uint64_t half = uint64_t{1} << (shift - 1);
  if (rem > half || (rem == half && (q & 1))) ++q;
  return q;
}

}  // namespace

double ExtendedToDouble(const uint8_t bytes[10]) {
  uint64_t mant = 0;
  for (int i = 7; i >= 0; --i) mant = (mant << 8) | bytes[i];
  uint16_t se = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  uint64_t sign = static_cast<uint64_t>(se >> 15) << 63;
  int exp = se & 0x7FFF;

  if (exp == 0x7FFF) {
    // The integer bit is ignored in telling infinity from NaN.
    if ((mant & ~kIntegerBit) == 0) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    uint64_t frac = (mant >> 11) & kFracMask;
    if (frac == 0) frac = uint64_t{1} << 51;  // the payload lay below double's reach
    return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52) | frac);
  }
  if (mant == 0) return std::bit_cast<double>(sign);

  // value = mant * 2^(e - bias - 63); a zero exponent reads as 1 (denormals)
  int e = exp == 0 ? 1 : exp;
  // Brings the leading one up to bit 63. The loop ends because a zero mantissa has already
  // returned.
  while (!(mant & kIntegerBit)) {
    mant <<= 1;
    --e;
  }
  int unbiased = e - kExtBias;  // value = 1.f * 2^unbiased
  if (unbiased > kDblBias) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
  if (unbiased >= 1 - kDblBias) {
    uint64_t q = RoundShift(mant, 11);  // 53 significant bits
    // Rounding a mantissa of all ones carries into bit 53. Halving it and raising the exponent
    // keeps the value, but may push it past the largest double.
    if (q >> 53) {
      q >>= 1;
      ++unbiased;
      if (unbiased > kDblBias) return std::bit_cast<double>(sign | (uint64_t{0x7FF} << 52));
    }
    uint64_t biased = static_cast<uint64_t>(unbiased + kDblBias);
    return std::bit_cast<double>(sign | (biased << 52) | (q & kFracMask));
  }
  // denormal in double: units of 2^-1074; a carry into bit 52 gives the
  // smallest normal, which the same bit pattern already encodes
  int shift = 11 + (1 - kDblBias - unbiased);
  // At an exponent of -1074 the shift is 63, which leaves 1, the smallest denormal.
  return std::bit_cast<double>(sign | RoundShift(mant, shift));
}

void DoubleToExtended(double value, uint8_t bytes[10]) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  int exp = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t frac = bits & kFracMask;
  uint64_t mant = 0;
  int ext = 0;
  if (exp == 0x7FF) {
    ext = 0x7FFF;
    mant = kIntegerBit | (frac << 11);
  } else if (exp == 0) {
    // A zero leaves mantissa and exponent at 0, so the sign alone is stored.
    if (frac != 0) {
      int top = 63 - std::countl_zero(frac);  // 0..51
      // Extended has the range to hold a double's denormals as normal numbers, so the top set bit
      // moves to bit 63. A fraction of 1 gets the exponent -1074 + 16383 = 15309.
      mant = frac << (63 - top);
      ext = top - 1074 + kExtBias;
    }
  } else {
    ext = exp - kDblBias + kExtBias;
    mant = kIntegerBit | (frac << 11);
  }
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(mant >> (8 * i));
  uint16_t se = static_cast<uint16_t>(sign | ext);
  bytes[8] = static_cast<uint8_t>(se & 0xFF);
  bytes[9] = static_cast<uint8_t>(se >> 8);
}

double ReadExtended(TStream* stream) {
  uint8_t b[10];
  stream->ReadBuffer(b, sizeof b);
  return ExtendedToDouble(b);
}

void WriteExtended(TStream* stream, double value) {
  uint8_t b[10];
  DoubleToExtended(value, b);
  stream->WriteBuffer(b, sizeof b);
}

}  // namespace kelbox
