#include "platform/graphics/Colors.h"

namespace kelbox {

namespace {
// One fixed table (the classic grey scheme), so that a picture drawn here is
// the same on every machine whatever the desktop theme.
constexpr COLORREF kSysColors[SysColorCount] = {
    RGB(0xC8, 0xC8, 0xC8),  // scroll bar
    RGB(0x00, 0x00, 0x00),  // background
    RGB(0x00, 0x54, 0xE3),  // active caption
    RGB(0x7A, 0x96, 0xDF),  // inactive caption
    RGB(0xFF, 0xFF, 0xFF),  // menu
    RGB(0xFF, 0xFF, 0xFF),  // window
    RGB(0x00, 0x00, 0x00),  // window frame
    RGB(0x00, 0x00, 0x00),  // menu text
    RGB(0x00, 0x00, 0x00),  // window text
    RGB(0xFF, 0xFF, 0xFF),  // caption text
    RGB(0xD4, 0xD0, 0xC8),  // active border
    RGB(0xD4, 0xD0, 0xC8),  // inactive border
    RGB(0x80, 0x80, 0x80),  // app workspace
    RGB(0x31, 0x6A, 0xC5),  // highlight
    RGB(0xFF, 0xFF, 0xFF),  // highlight text
    RGB(0xD4, 0xD0, 0xC8),  // button face
    RGB(0x80, 0x80, 0x80),  // button shadow
    RGB(0x80, 0x80, 0x80),  // grey text
    RGB(0x00, 0x00, 0x00),  // button text
    RGB(0xD8, 0xE4, 0xF8),  // inactive caption text
    RGB(0xFF, 0xFF, 0xFF),  // button highlight
    RGB(0x40, 0x40, 0x40),  // 3D dark shadow
    RGB(0xD4, 0xD0, 0xC8),  // 3D light
    RGB(0x00, 0x00, 0x00),  // info text
    RGB(0xFF, 0xFF, 0xE1),  // info background
    RGB(0xB5, 0xB5, 0xB5),  // (unused index 25)
    RGB(0x00, 0x00, 0x80),  // hot light
    RGB(0x3D, 0x95, 0xFF),  // gradient active caption
    RGB(0x9D, 0xB9, 0xEB),  // gradient inactive caption
    RGB(0x31, 0x6A, 0xC5),  // menu highlight
    RGB(0xEC, 0xE9, 0xD8),  // menu bar
};
}  // namespace

COLORREF GetSysColor(int32_t index) {
  if (index < 0 || index >= SysColorCount) return 0;
  return kSysColors[index];
}

COLORREF ColorToRGB(TColor color) {
  const uint32_t c = static_cast<uint32_t>(color);
  if ((c & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int32_t>(c & 0xFF));
  if (color == clNone) return RGB(0, 0, 0);
  if (color == clDefault) return GetSysColor(COLOR_WINDOW);
  return c & 0x00FFFFFFu;
}

}  // namespace kelbox
