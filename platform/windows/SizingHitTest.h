// The hit test that lets a control placed on a grid cell be sized at its
// edges and dragged with Ctrl.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/windows/Window.h"

namespace kelbox {

// The hit-test code for the screen point (ScreenX, ScreenY) over the window
// with a sizing border of Border pixels: the edges and corners size it, the
// inside with the Ctrl key down drags it (HTCAPTION), elsewhere HTCLIENT.
KELBOX_API LRESULT GetSizingHitTest(HWND Control, int ScreenX, int ScreenY, int Border);

}  // namespace kelbox
