// System metrics and small system services.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/WinTypes.h"

namespace kelbox {

enum : int {
  SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
  SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
  SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_MOUSEPRESENT = 19,
  SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29,
  SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXEDGE = 45, SM_CYEDGE = 46,
  SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CXDRAG = 68, SM_CYDRAG = 69, SM_CXMENUCHECK = 71,
  SM_CYMENUCHECK = 72, SM_MOUSEWHEELPRESENT = 75, SM_CMONITORS = 80,
};
// Fixed sizes (a scroll bar is 17 pixels, an edge 2, ...) so that layouts
// are the same on every machine; the screen size comes from the primary
// screen.
KELBOX_API int GetSystemMetrics(int index);

// Milliseconds since an arbitrary start, wrapping at 2^32.
KELBOX_API DWORD GetTickCount();
// The interval within which a second click is a double click.
KELBOX_API UINT GetDoubleClickTime();

// type: a message-box icon code (0xFFFFFFFF: the simple beep); every kind
// sounds the same beep.
KELBOX_API BOOL MessageBeep(UINT type);

}  // namespace kelbox
