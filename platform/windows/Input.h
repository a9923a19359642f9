// Keyboard and mouse state: the virtual-key codes, the key state table the
// input messages keep up to date, and the pointer position.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/windows/Messages.h"

namespace kelbox {

// Virtual-key codes. Letters and digits are their upper-case ASCII codes.
enum : WORD {
  VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04, VK_XBUTTON1 = 0x05,
  VK_XBUTTON2 = 0x06, VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D,
  VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
  VK_SELECT = 0x29, VK_PRINT = 0x2A, VK_EXECUTE = 0x2B, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
  VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
  VK_NUMPAD0 = 0x60, VK_NUMPAD1 = 0x61, VK_NUMPAD2 = 0x62, VK_NUMPAD3 = 0x63, VK_NUMPAD4 = 0x64,
  VK_NUMPAD5 = 0x65, VK_NUMPAD6 = 0x66, VK_NUMPAD7 = 0x67, VK_NUMPAD8 = 0x68, VK_NUMPAD9 = 0x69,
  VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74,
  VK_F6 = 0x75, VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A,
  VK_F12 = 0x7B, VK_F24 = 0x87, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
  VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_PROCESSKEY = 0xE5, VK_PACKET = 0xE7,
};

// Bits of the key data (LParam) of key and character messages.
enum : DWORD {
  KF_EXTENDED_BIT = 1u << 24,  // arrows, Insert, Delete, Home, End, Page keys, right Ctrl/Alt
  KF_ALTDOWN_BIT = 1u << 29,   // context code: Alt is held
  KF_REPEAT_BIT = 1u << 30,    // previous state: the key was already down
  KF_UP_BIT = 1u << 31,        // transition state: the key is being released
};

// The state of a key as of the message being handled: the high bit
// (negative result) when it is down, bit 0 when a toggle key is on.
KELBOX_API SHORT GetKeyState(int vkey);
// The state now; the same table, since input is read from the messages.
KELBOX_API SHORT GetAsyncKeyState(int vkey);
// Key data and virtual key of a Qt key (the layer's translation, exposed
// for the controls that take keys from Qt widgets of their own).
KELBOX_API WORD VirtualKeyFromQtKey(int qtKey, bool keypad);
KELBOX_API bool IsExtendedKey(WORD vkey, bool keypad);

// The pointer position in screen coordinates, as the last input reported
// it or SetCursorPos put it.
KELBOX_API BOOL GetCursorPos(TPoint* point);
KELBOX_API BOOL SetCursorPos(int x, int y);

// What sees a key press before the window with the keyboard focus does:
// the dialog keys of the windows above it (Tab moving the focus to the
// next control) are taken there. Given the focus window and its
// WM_KEYDOWN or WM_SYSKEYDOWN, it answers true when it used the key, which
// then reaches that window neither as its key-down nor as its character.
using TKeyPreTranslate = std::function<bool(HWND Target, UINT Msg, WPARAM Key, LPARAM KeyData)>;
// Installs it (empty: none) and returns the one it replaces.
KELBOX_API TKeyPreTranslate SetKeyPreTranslate(TKeyPreTranslate Hook);

}  // namespace kelbox
