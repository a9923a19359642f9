// Drawing a picture made for the screen at a larger scale. Under a scaling
// mapping a device context normally centres a line on the scaled point and
// keeps a one-pixel pen one device pixel wide; a picture drawn that way
// shows hairlines and a gap of half a scaled pixel between a line and the
// fill beside it. With enlarged strokes on, a pen is as wide as its logical
// width scaled (a zero or one pixel pen one scaled pixel) and a line through
// logical pixel x covers the device pixels that pixel grows into, so the
// strokes come out as the unscaled picture enlarged; so do the borders of
// FrameRect and the rims of radio buttons. Fills, text and pictures are
// unaffected; without a scaling mapping nothing changes.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/GdiTypes.h"

namespace kelbox {

// Turns enlarged strokes on or off; kept and put back by SaveDC/RestoreDC.
// False for an unknown device context.
KELBOX_API BOOL SetEnlargedStrokes(HDC hdc, BOOL on);
KELBOX_API BOOL GetEnlargedStrokes(HDC hdc);

}  // namespace kelbox
