// The fuzz input read as a stream of choices: each call takes the next byte,
// and an input that has run out answers 0 (or, for targets that must keep
// making pixels, a fill that still varies), so a short input still drives a
// whole run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox::fuzz {

class TFuzzBytes {
 public:
  TFuzzBytes(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool Empty() const { return FPos >= FSize; }
  uint8_t Next() { return FPos < FSize ? FData[FPos++] : 0; }
  // After the end, bytes that still vary (37 times their position).
  uint8_t NextOrFill() { return FPos < FSize ? FData[FPos++] : static_cast<uint8_t>(FPos++ * 37); }
  // A choice among N (0 when there is none).
  Integer Below(Integer N) { return N <= 0 ? 0 : Next() % N; }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

}  // namespace kelbox::fuzz
