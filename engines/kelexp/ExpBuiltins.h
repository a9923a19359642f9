// The built-in function library, in two groups: numbers and texts.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Variant.h"

namespace kelbox::kelexp {

using TBuiltin = Variant (*)(const std::vector<Variant>& Args);

struct TBuiltinEntry {
  const char* Name;  // upper case
  int32_t MinArgs;
  TBuiltin Fn;
};

// Each group lists its entries; the table ends at an entry without a name.
const TBuiltinEntry* MathBuiltins();
const TBuiltinEntry* TextBuiltins();

}  // namespace kelbox::kelexp
