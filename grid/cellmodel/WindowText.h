// Setting a window's text in the wide or the single-byte form, as the grid
// unit's platform flag says.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"
#include "platform/windows/Window.h"

namespace kelbox {

// Sets the window's text. When Win32PlatformIsUnicode is false the text
// passes through the process ANSI code page first, so characters it cannot
// hold arrive as "?", as a single-byte window text would show them.
KELBOX_API void PlatformSetWindowText(HWND Handle, const String& Text);

}  // namespace kelbox
