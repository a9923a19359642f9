// The number a spin cell or spin editor shows, read and written by the
// cell's value type: the integer types read an integer and write the value
// rounded half to even; the others read and write a floating-point number
// with 15 significant digits. A text that is not a number reads as 0.
#pragma once

#include <algorithm>
#include <cmath>

#include "grid/cellmodel/CellTypes.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

inline bool SpinIntegerType(TValueType T) { return T == vtWord || T == vtInteger || T == vtNegInt; }

inline double SpinTextValue(const String& Text, TValueType Type) {
  if (SpinIntegerType(Type)) return StrToIntDef(Trim(Text), 0);
  const double v = StrToFloatDef(Trim(Text), 0);
  return std::isfinite(v) ? v : 0;
}

inline String SpinValueText(double Value, TValueType Type) {
  // Round takes halves to the even neighbour: 5.5 and 6.5 both give 6.
  if (SpinIntegerType(Type)) return IntToStr(Round(std::clamp(Value, -2147483648.0, 2147483647.0)));
  return FloatToStrF(Value, ffGeneral, 15, 0);
}

}  // namespace kelbox
