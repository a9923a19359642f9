/*
 * Flag-word routines return a changed copy, while array routines write into the caller's words and
 * cannot check their length. The hit test grows a copy of its rectangle. Name data travels as an
 * untyped pointer, cast back here to its real type.
 */
#include "grid/cellmodel/Bits.h"

#include <cstdlib>
#include <new>

namespace kelbox {

namespace {

struct MaskTable {
  Cardinal M[32];
  constexpr MaskTable() : M{} {
    for (int i = 0; i < 32; ++i) M[i] = 1u << i;
  }
};
constexpr MaskTable Masks;

}  // namespace

// Masking N keeps the table index in range: 33 acts on bit 1.
Cardinal SetBit(Cardinal Value, Integer N) { return Value | Masks.M[N & 31]; }
Cardinal ClearBit(Cardinal Value, Integer N) { return Value & ~Masks.M[N & 31]; }
Integer TestBit(Cardinal Value, Integer N) { return (Value >> (N & 31)) & 1u; }

Integer TestAndSetBit(uint32_t* Bits, Integer N) {
  if (N < 0) return 0;
  uint32_t& word = Bits[N / 32];
  uint32_t mask = 1u << (N % 32);
  Integer previous = (word & mask) != 0 ? 1 : 0;
  word |= mask;
  return previous;
}

Integer TestBitInArray(const uint32_t* Bits, Integer N) {
  if (N < 0) return 0;
  return (Bits[N / 32] >> (N % 32)) & 1u;
}

void SetBitRange(uint32_t* Bits, Integer Lo, Integer Hi) {
  if (Lo < 0) Lo = 0;
  if (Hi < Lo) return;
  // At most eight bits go one by one. The 64-bit sum keeps Lo + 8 from overflowing near the top of
  // Integer.
  if (static_cast<int64_t>(Hi) < static_cast<int64_t>(Lo) + 8) {
    for (Integer n = Lo; n <= Hi; ++n) Bits[n / 32] |= 1u << (n % 32);
    return;
  }
  Integer firstWord = Lo / 32;
  Integer lastWord = Hi / 32;
  uint32_t lowMask = ~0u << (Lo % 32);             // bits Lo mod 32 .. 31
  // For Lo 5 and Hi 40, lowMask is 0xFFFFFFE0 in word 0 and highMask 0x1FF in word 1.
  uint32_t highMask = ~0u >> (31 - Hi % 32);       // bits 0 .. Hi mod 32
  if (firstWord == lastWord) {
    Bits[firstWord] |= lowMask & highMask;
    return;
  }
  Bits[firstWord] |= lowMask;
  for (Integer w = firstWord + 1; w < lastWord; ++w) Bits[w] = ~0u;
  Bits[lastWord] |= highMask;
}

bool PtInInflatedRect(const TRect& Rect, const TPoint& Point) {
  TRect r = Rect;
  // A vertical line at X 10 becomes 9..11 here and 8..12 below, so X 8 to 11 hits.
  if (r.Width() == 0) {
    --r.Left;
    ++r.Right;
  }
  if (r.Height() == 0) {
    --r.Top;
    ++r.Bottom;
  }
  --r.Left;
  --r.Top;
  ++r.Right;
  ++r.Bottom;
  return Point.X >= r.Left && Point.X < r.Right && Point.Y >= r.Top && Point.Y < r.Bottom;
}

namespace {
struct NameData {
  void* Obj;
};
}  // namespace

void* NewNameData(void* Obj) { return new NameData{Obj}; }
void* NameDataObject(const void* Data) { return Data != nullptr ? static_cast<const NameData*>(Data)->Obj : nullptr; }
// Frees only the block; the object it refers to stays alive.
void DisposeNameData(void* Data) { delete static_cast<NameData*>(Data); }
void DisposeNameData2(void* Data) { delete static_cast<NameData*>(Data); }

}  // namespace kelbox
