// The pixel steps of the broken pen styles, for drawing that lays a broken
// line out itself (a printed frame keeps the screen's dashes at the
// printer's resolution).
#pragma once

#include <vector>

#include "platform/rtl/Export.h"

namespace kelbox {

// On and off lengths, in pixels, of a one-pixel pen of Style (PS_DASH,
// PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_ALTERNATE), starting with a dash;
// empty for a style drawn unbroken.
KELBOX_API const std::vector<int>& PenStyleDashes(int Style);

}  // namespace kelbox
