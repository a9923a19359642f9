// Keys met once, noted without keeping them. A cache of drawn texts keeps a
// text only from its second drawing, so that a text drawn once (a cell whose
// value keeps changing) costs what plain drawing costs; noting each such
// text in the cache itself would allocate a node and grow the cache by one
// for every value shown. A fixed table of fingerprints, one slot per hash,
// notes them instead: a text whose slot another one took since is simply
// noted again, and the rare key whose fingerprint matches another's is kept
// a drawing early; either way only when a cache entry is made changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kelbox::gdi {

class TSeenOnce {
 public:
  // True when a key of this hash was noted before and its slot still holds
  // it; notes the key otherwise (taking its slot).
  bool SeenBefore(size_t Hash) {
    const uint64_t mixed = static_cast<uint64_t>(Hash) * 0x9E3779B97F4A7C15ull;
    const size_t slot = static_cast<size_t>(mixed >> (64 - kSlotBits));
    // Never 0, the mark of an empty slot.
    const uint32_t print = static_cast<uint32_t>(mixed) | 1u;
    if (FSlots[slot] == print) return true;
    FSlots[slot] = print;
    return false;
  }
  void Clear() { FSlots.fill(0); }
  static constexpr size_t Bytes() { return sizeof(FSlots); }

 private:
  static constexpr int kSlotBits = 12;
  std::array<uint32_t, size_t{1} << kSlotBits> FSlots{};
};

}  // namespace kelbox::gdi
