// The window's own scroll bars: real scroll bars placed beside the client
// area, shown while their range can scroll and hidden otherwise (the client
// area shrinks and grows with them, with WM_SIZE). They never move by
// themselves: a click or drag sends WM_HSCROLL / WM_VSCROLL with an SB_ code
// (a drag: SB_THUMBTRACK while moving, then SB_THUMBPOSITION and
// SB_ENDSCROLL), and the window sets the new position.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/Window.h"

namespace kelbox {

enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : UINT {
  SIF_RANGE = 0x0001, SIF_PAGE = 0x0002, SIF_POS = 0x0004, SIF_DISABLENOSCROLL = 0x0008,
  SIF_TRACKPOS = 0x0010, SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS,
};
enum : UINT { ESB_ENABLE_BOTH = 0, ESB_DISABLE_BOTH = 3 };

struct SCROLLINFO {
  UINT cbSize = sizeof(SCROLLINFO);
  UINT fMask = 0;
  int32_t nMin = 0;
  int32_t nMax = 0;
  UINT nPage = 0;
  int32_t nPos = 0;
  int32_t nTrackPos = 0;
};

// Returns the new position.
KELBOX_API int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
// SIF_TRACKPOS answers the thumb position of a drag in progress (the
// position otherwise).
KELBOX_API BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
// Returns the previous position; the position is kept inside the range.
KELBOX_API int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
KELBOX_API int GetScrollPos(HWND hwnd, int bar);
KELBOX_API BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw);
KELBOX_API BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max);
KELBOX_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
KELBOX_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

}  // namespace kelbox
