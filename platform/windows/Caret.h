// The caret: one blinking mark per application, owned by one window and
// drawn over its client area.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/Window.h"

namespace kelbox {

// bitmap nullptr: a solid caret; (HBITMAP)1: a grey one. The new caret is
// hidden until ShowCaret. A caret of another window is destroyed first.
KELBOX_API BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
KELBOX_API BOOL DestroyCaret();
// Hide counts nest: it shows again after as many ShowCaret calls.
KELBOX_API BOOL ShowCaret(HWND hwnd);
KELBOX_API BOOL HideCaret(HWND hwnd);
KELBOX_API BOOL SetCaretPos(int x, int y);
KELBOX_API BOOL GetCaretPos(TPoint* point);
KELBOX_API UINT GetCaretBlinkTime();

}  // namespace kelbox
