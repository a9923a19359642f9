// Handle and parameter types of the window layer, and the word-packing
// helpers that message parameters are built with.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// A window handle is an opaque key into the layer's window table: it is
// never dereferenced, and a handle of a destroyed window is never given to a
// new one, so a stale handle is looked up, found missing and refused.
struct KELBOX_API HWND__ {};
using HWND = HWND__*;
struct KELBOX_API HCURSOR__ {};
using HCURSOR = HCURSOR__*;
struct KELBOX_API HINSTANCE__ {};
using HINSTANCE = HINSTANCE__*;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using SHORT = int16_t;
using WORD = uint16_t;
using ATOM = uint16_t;

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
// The value is the 32-bit word sign-extended, as a packed pair of signed
// coordinates is read back through GET_X_LPARAM/GET_Y_LPARAM.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<int32_t>(MAKELONG(lo, hi))); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(static_cast<int32_t>(MAKELONG(lo, hi))); }
constexpr int32_t GET_X_LPARAM(LPARAM l) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(l))); }
constexpr int32_t GET_Y_LPARAM(LPARAM l) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(l))); }
constexpr LPARAM PointToLParam(int32_t x, int32_t y) {
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}
constexpr TPoint LParamToPoint(LPARAM l) { return TPoint{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

}  // namespace kelbox
