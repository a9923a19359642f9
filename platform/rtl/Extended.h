// The 10-byte extended real of stored records, read into and written from
// double without relying on the compiler's long double.
//
// Layout, little-endian: bytes 0..7 the 64-bit mantissa with an explicit
// integer bit, bytes 8..9 the 15-bit exponent (bias 16383) and the sign bit.
#pragma once

#include <cstdint>

namespace kelbox {

class TStream;

// Rounds to the nearest double (halves to even). Values beyond double's
// range become +-infinity, values below its smallest denormal +-0.
double ExtendedToDouble(const uint8_t bytes[10]);
// Exact: every double has an extended form.
void DoubleToExtended(double value, uint8_t bytes[10]);

// Read raises EReadError when fewer than 10 bytes are left.
double ReadExtended(TStream* stream);
void WriteExtended(TStream* stream, double value);

}  // namespace kelbox
