// Window timers: WM_TIMER to the window every interval until KillTimer.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/Window.h"

namespace kelbox {

// Called instead of the window procedure when given to SetTimer.
using TIMERPROC = void (*)(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
constexpr UINT USER_TIMER_MINIMUM = 10;

// Starts (or restarts) timer id of the window; with hwnd nullptr a new id is
// chosen. Returns the id, 0 on failure (a handle that is not a window).
KELBOX_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
KELBOX_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace kelbox
