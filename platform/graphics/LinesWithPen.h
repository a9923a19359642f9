// Lines of one look drawn with a pen of their own, leaving the device
// context as it was: what a painter of many short lines (cell frames) would
// otherwise do with two selections and two mode changes per line.
#pragma once

#include "platform/graphics/GDI.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// As selecting pen and the transparent background mode, MoveToEx to the
// first point and LineTo to each further one, then selecting the DC's own
// pen and mode again (the current position ends at the last point). On a
// raster DC the selections' bookkeeping is spared; a metafile DC or an open
// path takes the single calls, each with its record. False for a DC, pen or
// point list that is not there.
KELBOX_API BOOL LinesWithPen(HDC hdc, HPEN pen, const TPoint* points, int count);

}  // namespace kelbox
