// The caret: one blinking mark per application, owned by one window and
// drawn over its client area.
#pragma once

#include "platform/windows/Window.h"

namespace kelbox {

// bitmap nullptr: a solid caret; (HBITMAP)1: a grey one. The new caret is
// hidden until ShowCaret. A caret of another window is destroyed first.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
// Hide counts nest: it shows again after as many ShowCaret calls.
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(TPoint* point);
UINT GetCaretBlinkTime();

}  // namespace kelbox
