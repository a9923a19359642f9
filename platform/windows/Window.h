// Windows: creation and destruction, the window procedure, styles and
// window words, geometry and coordinate mapping, visibility, enabling,
// parents, texts, window regions, focus and mouse capture.
//
// Each window is hosted by a QWidget that presents a backing image of the
// client area (see Paint.h) and turns Qt's input into messages (Input.h).
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <vector>

#include "platform/windows/Messages.h"

class QWidget;

namespace kelbox {

// Window styles.
enum : DWORD {
  WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
  WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
  WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
  WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
};
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008, WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_TOOLWINDOW = 0x00000080, WS_EX_WINDOWEDGE = 0x00000100, WS_EX_CLIENTEDGE = 0x00000200,
  WS_EX_CONTROLPARENT = 0x00010000, WS_EX_STATICEDGE = 0x00020000, WS_EX_APPWINDOW = 0x00040000,
  WS_EX_LEFTSCROLLBAR = 0x00004000,
};
// The reading order's extended styles.
enum : DWORD { WS_EX_RIGHT = 0x00001000, WS_EX_RTLREADING = 0x00002000 };
// Window words.
enum : int { GWL_EXSTYLE = -20, GWL_STYLE = -16, GWLP_ID = -12, GWL_ID = -12, GWLP_USERDATA = -21 };

// ShowWindow commands.
enum : int {
  SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8, SW_RESTORE = 9,
};
// SetWindowPos flags and z-order places.
enum : UINT {
  SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010, SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080, SWP_NOCOPYBITS = 0x0100, SWP_NOOWNERZORDER = 0x0200,
  SWP_NOSENDCHANGING = 0x0400,
};
inline HWND HWND_TOP() { return nullptr; }
inline HWND HWND_BOTTOM() { return reinterpret_cast<HWND>(1); }
inline HWND HWND_TOPMOST() { return reinterpret_cast<HWND>(-1); }
inline HWND HWND_NOTOPMOST() { return reinterpret_cast<HWND>(-2); }

// The window procedure. It receives every message of its window; what it
// does not handle goes to DefWindowProc (or, for a subclass, to the
// procedure it replaced).
using TWndMethod = std::function<void(TMessage& Message)>;

// What CreateWindowEx needs. Bounds are in the parent's client coordinates
// (in screen coordinates for a window without parent).
struct KELBOX_API TCreateWindowParams {
  DWORD ExStyle = 0;
  DWORD Style = 0;
  String Caption;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  HWND Parent = nullptr;
  LONG_PTR Id = 0;
  TWndMethod WndProc;  // empty: DefWindowProc only
  // Filled in by CreateWindowEx in the copy that WM_NCCREATE and WM_CREATE
  // carry (in LParam): the window's procedure learns its handle there, before
  // CreateWindowEx returns it. Ignored on input.
  HWND Handle = nullptr;
};

// Creates the window and its host widget, then sends WM_NCCREATE, WM_CREATE
// (a result of -1 destroys it again and gives nullptr), WM_SIZE and WM_MOVE,
// and shows it when WS_VISIBLE is given (WM_SHOWWINDOW). A procedure that
// destroys its window (or the parent) while answering any of these ends the
// creation: the result is nullptr. A parent handle that is not a window
// gives nullptr.
KELBOX_API HWND CreateWindowEx(const TCreateWindowParams& params);
// Sends WM_DESTROY to the window and then to its descendants, WM_NCDESTROY
// to the descendants and then the window, and removes them all. Posted
// messages, timers and device contexts of the removed windows die with them.
KELBOX_API BOOL DestroyWindow(HWND hwnd);
KELBOX_API BOOL IsWindow(HWND hwnd);

// Replaces the window procedure and returns the previous one (a subclass
// calls it for what it does not handle).
KELBOX_API TWndMethod SetWindowProcedure(HWND hwnd, TWndMethod proc);
KELBOX_API TWndMethod GetWindowProcedure(HWND hwnd);
// The default handling of every message (painting validates, texts are
// stored, hit tests and cursors follow the window's areas, ...).
KELBOX_API LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
KELBOX_API void DefWindowProc(HWND hwnd, TMessage& message);

// Styles (GWL_STYLE, GWL_EXSTYLE), the id and the user word. Setting a
// style that changes the frame (border, client edge, scroll bars) lays the
// window out again.
KELBOX_API LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
KELBOX_API LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

// ---- geometry ----------------------------------------------------------------

// Client area: (0, 0, width, height), without border and scroll bars.
KELBOX_API BOOL GetClientRect(HWND hwnd, TRect* rect);
// The whole window in screen coordinates.
KELBOX_API BOOL GetWindowRect(HWND hwnd, TRect* rect);
KELBOX_API BOOL ClientToScreen(HWND hwnd, TPoint* point);
KELBOX_API BOOL ScreenToClient(HWND hwnd, TPoint* point);
// Maps points from one window's client coordinates to another's (nullptr:
// the screen). Returns the horizontal offset in the low word and the
// vertical one in the high word, 0 on error.
KELBOX_API int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count);
// The deepest visible window at a screen point, nullptr when none.
KELBOX_API HWND WindowFromPoint(TPoint point);
KELBOX_API HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint);

KELBOX_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
KELBOX_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Returns whether the window was visible before.
KELBOX_API BOOL ShowWindow(HWND hwnd, int cmd);
// The window and all its ancestors are shown.
KELBOX_API BOOL IsWindowVisible(HWND hwnd);
KELBOX_API BOOL IsWindowEnabled(HWND hwnd);
// Returns whether the window was disabled before. Disabling the window
// that holds the mouse capture cancels its mode (WM_CANCELMODE).
KELBOX_API BOOL EnableWindow(HWND hwnd, BOOL enable);
KELBOX_API HWND SetParent(HWND child, HWND newParent);
KELBOX_API HWND GetParent(HWND hwnd);
KELBOX_API BOOL IsChild(HWND parent, HWND hwnd);
// The children in z-order, bottom first.
KELBOX_API std::vector<HWND> GetChildWindows(HWND parent);

// ---- text --------------------------------------------------------------------

// Through WM_SETTEXT / WM_GETTEXT, so a window procedure can take them over.
KELBOX_API BOOL SetWindowText(HWND hwnd, const String& text);
KELBOX_API String GetWindowText(HWND hwnd);
KELBOX_API int GetWindowTextLength(HWND hwnd);

// ---- window regions ----------------------------------------------------------

// The window takes the region over (the caller must not delete it);
// nullptr removes the window region. Outside the region nothing is shown
// and no mouse input arrives.
KELBOX_API int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
// Copies the window region into rgn: its kind, or ERROR when none.
KELBOX_API int GetWindowRgn(HWND hwnd, HRGN rgn);

// ---- focus and capture -------------------------------------------------------

// WM_KILLFOCUS goes to the window losing the focus, then WM_SETFOCUS to
// the one receiving it. Returns the previous focus window.
KELBOX_API HWND SetFocus(HWND hwnd);
KELBOX_API HWND GetFocus();
// All mouse input goes to this window, wherever the pointer is, until the
// capture is released; the window losing the capture gets
// WM_CAPTURECHANGED.
KELBOX_API HWND SetCapture(HWND hwnd);
KELBOX_API BOOL ReleaseCapture();
KELBOX_API HWND GetCapture();

// ---- the seam to Qt ----------------------------------------------------------

// The widget hosting the window (the controls layer places its Qt widgets
// inside it); nullptr for a bad handle.
KELBOX_API QWidget* GetWindowWidget(HWND hwnd);
// The window a widget hosts or lies in, nullptr when none.
KELBOX_API HWND WindowFromWidget(const QWidget* widget);

}  // namespace kelbox
