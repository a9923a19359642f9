// Helpers shared by the date and time routines. Internal to the runtime library.
#pragma once

#include "platform/rtl/Types.h"

namespace kelbox::detail {

// A date and a time of day as one value; before 1899-12-30 the time is
// subtracted, so the fraction still reads as the time of day.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

}  // namespace kelbox::detail
