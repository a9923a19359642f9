// Helpers for controls placed on grid cells: the hit test that lets a
// control be sized at its edges and dragged with Ctrl, and setting a
// window's text as the platform's wide or single-byte form would.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/windows/Window.h"

namespace kelbox {

// The hit-test code for the screen point (ScreenX, ScreenY) over the window
// with a sizing border of Border pixels: the edges and corners size it, the
// inside with the Ctrl key down drags it (HTCAPTION), elsewhere HTCLIENT.
KELBOX_API LRESULT GetSizingHitTest(HWND Control, int ScreenX, int ScreenY, int Border);

// Sets the window's text. When UnicodePlatform is false the text passes
// through the process ANSI code page first, so characters it cannot hold
// arrive as "?", as a single-byte window text would show them.
KELBOX_API void PlatformSetWindowText(HWND Handle, const String& Text, bool UnicodePlatform = true);

}  // namespace kelbox
