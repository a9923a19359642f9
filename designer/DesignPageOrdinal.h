// The value an enumeration row of a designer page delivers, checked against
// the choices the row offers, so a value from elsewhere (a stored layout, a
// typed number) never reaches a setter as a kind that does not exist.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

// V as a choice 0..Last; What names the kind in the error.
inline Integer PageOrdinal(const Variant& V, Integer Last, const char16_t* What) {
  const Integer v = V.AsInteger();
  if (v < 0 || v > Last) throw EConvertError(IntToStr(v) + u" is not a " + What + u" value");
  return v;
}

}  // namespace kelbox
