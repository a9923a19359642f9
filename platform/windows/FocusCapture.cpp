// The keyboard focus and the mouse capture.
#include <QWidget>

#include "platform/windows/GuiThread.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace {

HWND g_Focus = nullptr;
HWND g_Capture = nullptr;
bool g_SettingFocus = false;
int g_KeyDepth = 0;

}  // namespace

namespace wnd {

KeyScope::KeyScope() { ++g_KeyDepth; }
KeyScope::~KeyScope() { --g_KeyDepth; }

void ForgetInputWindow(HWND h) {
  if (g_Focus == h) g_Focus = nullptr;
  if (g_Capture == h) g_Capture = nullptr;
}

void FocusFromQt(HWND h) {
  if (!g_SettingFocus && h != g_Focus && IsWindow(h)) SetFocus(h);
}

}  // namespace wnd

HWND SetFocus(HWND hwnd) {
  if (!wnd::GuiThreadOnly("SetFocus")) return nullptr;
  if (hwnd && !IsWindow(hwnd)) return nullptr;
  HWND old = g_Focus;
  if (hwnd == old) return old;
  if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  // The handler of WM_KILLFOCUS may destroy the window about to receive it.
  if (hwnd && !IsWindow(hwnd)) hwnd = nullptr;
  g_Focus = hwnd;
  if (std::shared_ptr<wnd::Window> w = wnd::Find(hwnd)) {
    if (w->Client) {
      // Qt's focus change ends the widget of the window losing the focus
      // with a focus-out, which the controls hosted there may answer.
      g_SettingFocus = true;
      // Styles draw the focus of buttons and boxes only in a window whose
      // focus the keyboard moved (Tab, an access key).
      if (g_KeyDepth > 0) w->Client->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      w->Client->setFocus(Qt::OtherFocusReason);
      g_SettingFocus = false;
    }
    if (!w->Dead) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(IsWindow(old) ? old : nullptr), 0);
  }
  return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() { return IsWindow(g_Focus) ? g_Focus : nullptr; }

HWND SetCapture(HWND hwnd) {
  if (!wnd::GuiThreadOnly("SetCapture")) return nullptr;
  HWND old = GetCapture();
  if (!IsWindow(hwnd)) return old;
  if (old == hwnd) return old;
  g_Capture = hwnd;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  if (!wnd::GuiThreadOnly("ReleaseCapture")) return 0;
  HWND old = GetCapture();
  g_Capture = nullptr;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() { return IsWindow(g_Capture) ? g_Capture : nullptr; }

}  // namespace kelbox
