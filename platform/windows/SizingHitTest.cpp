// The sizing hit test of controls on cells.
#include "platform/windows/SizingHitTest.h"

#include "platform/windows/Input.h"

namespace kelbox {

// Turns the screen point into the control's client coordinates and sorts it against bands Border
// wide along the sides. If either lookup fails, the answer is HTCLIENT.
LRESULT GetSizingHitTest(HWND Control, int ScreenX, int ScreenY, int Border) {
  TPoint p{ScreenX, ScreenY};
  TRect r;
  if (!ScreenToClient(Control, &p) || !GetWindowRect(Control, &r)) return HTCLIENT;
  int x = p.X, y = p.Y;
  int W = r.Width(), H = r.Height(), B = Border;
  // The middle excludes both limits: with Border 4 and width 100, x from 5 to 95 is middle, 4 is
  // left and 96 is right.
  bool midX = B < x && x < W - B;
  bool midY = B < y && y < H - B;
  bool left = x <= B, right = x >= W - B, top = y <= B, bottom = y >= H - B;
  if (left && midY) return HTLEFT;
  if (right && midY) return HTRIGHT;
  if (midX && top) return HTTOP;
  if (left && top) return HTTOPLEFT;
  if (right && top) return HTTOPRIGHT;
  if (midX && bottom) return HTBOTTOM;
  if (left && bottom) return HTBOTTOMLEFT;
  if (right && bottom) return HTBOTTOMRIGHT;
  if (midX && midY && GetKeyState(VK_CONTROL) < 0) return HTCAPTION;
  return HTCLIENT;
}

}  // namespace kelbox
