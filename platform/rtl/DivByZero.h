// The integer division by zero of the runtime, apart from the
// floating-point one (EZeroDivide): what an integer operation whose divisor
// is 0 raises.
#pragma once

#include "platform/rtl/Exceptions.h"

namespace kelbox {

KELBOX_EXCEPTION(EDivByZero, Exception);

// Raises EDivByZero with the runtime's text, "Division by zero".
[[noreturn]] inline void RaiseDivByZero() { throw EDivByZero(u"Division by zero"); }

}  // namespace kelbox
