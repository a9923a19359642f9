// The default handling of messages.
#include <QScrollBar>
#include <QWidget>
#include <cstring>

#include "platform/windows/Cursor.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace wnd {
void BeginSizeMove(HWND h, LRESULT Hit);
}

using wnd::Window;

namespace {

// Bits in WINDOWPOS::flags that hold back the WM_SIZE and WM_MOVE sent on WM_WINDOWPOSCHANGED.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// The first match wins, so the order matters: outside, client area, scroll bars, the corner
// between them, and the border as what is left.
LRESULT HitTest(Window& w, TPoint screen) {
  QRect frame = wnd::FrameRectOnScreen(w);
  QPoint p(screen.X, screen.Y);
  if (!frame.contains(p)) return HTNOWHERE;
  QPoint local = p - frame.topLeft();
  // With a window region set, points it leaves out count as outside, even within the frame
  // rectangle.
  if (w.HasRgn && !w.Rgn.contains(local)) return HTNOWHERE;
  if (w.ClientInFrame.contains(local)) return HTCLIENT;
  if (w.VBar.Shown && w.VBar.Bar && w.VBar.Bar->geometry().contains(local)) return HTVSCROLL;
  if (w.HBar.Shown && w.HBar.Bar && w.HBar.Bar->geometry().contains(local)) return HTHSCROLL;
  if (w.VBar.Shown && w.HBar.Shown) {
    int b = w.Border();
    // The client area and both bars are ruled out by now, so a point inside the border can only be
    // in the corner where the bars meet. A 200 by 100 frame with border 2 gives an inner area of
    // 196 by 96 at (2, 2).
    QRect inner(b, b, frame.width() - 2 * b, frame.height() - 2 * b);
    if (inner.contains(local)) return HTSIZE;
  }
  return HTBORDER;
}

uintptr_t CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

}  // namespace

void DefWindowProc(HWND hwnd, TMessage& m) {
  m.Result = DefWindowProc(hwnd, m.Msg, m.WParam, m.LParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the Window object alive through this call, even if a handler reached
  // by SendMessage destroys the window.
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return 1;  // creation goes on
    case WM_NCCALCSIZE: return 0;  // the area proposed is the one inside the styles' border
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;  // windows have no background brush of their own
    case WM_SETTEXT: {
      const Char* text = reinterpret_cast<const Char*>(lParam);
      w->Text = text ? String(text) : String();
      // Only a top-level window shows its text as a title; a child just stores it.
      if (!w->Parent && w->Frame) w->Frame->setWindowTitle(QString::fromStdU16String(w->Text));
      return 1;
    }
    case WM_GETTEXT: {
      Char* buf = reinterpret_cast<Char*>(lParam);
      if (!buf || wParam == 0) return 0;
      // wParam is the buffer size in characters, terminator included: with 5, the text "Caption"
      // is cut to "Capt" and 4 is returned. The test for 0 above keeps the subtraction from
      // wrapping around.
      size_t n = std::min(w->Text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(buf, w->Text.data(), n * sizeof(Char));
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->Text.size());
    case WM_SETREDRAW:
      w->Redraw = wParam != 0;
      if (w->Client) w->Client->setUpdatesEnabled(w->Redraw);
      // Switching updates back on asks for a paint, since changes made meanwhile were not drawn.
      if (w->Redraw) wnd::SchedulePaint(*w);
      return 0;
    case WM_NCHITTEST:
      return HitTest(*w, LParamToPoint(lParam));
    case WM_SETCURSOR: {
      // The parent decides first; then the cursor of the area under the
      // pointer.
      if (w->Parent && SendMessage(w->Parent, WM_SETCURSOR, wParam, lParam) != 0) return 1;
      // The cast to SHORT restores the sign, without which the negative HTERROR would not match.
      SHORT hit = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
      if (hit == HTERROR) return 0;
      // Hits other than edges and corners, the client area included, get the arrow.
      SetCursor(LoadCursor(nullptr, CursorForHit(hit)));
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Climbs from parent to parent until a window handles the wheel or has no parent.
      if (w->Parent) return SendMessage(w->Parent, msg, wParam, lParam);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      // Without a WINDOWPOS no flag is set, so both messages are sent.
      UINT flags = wp ? wp->flags : 0;
      if (!(flags & SWP_NOCLIENTSIZE)) {
        // Stored before WM_SIZE goes out, so handlers already find the new size.
        w->ClientSize = TSize{w->ClientInFrame.width(), w->ClientInFrame.height()};
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(w->ClientSize.cx), static_cast<WORD>(w->ClientSize.cy)));
      }
      // The WM_SIZE handler may have destroyed the window, hence the test of Dead before WM_MOVE.
      if (!w->Dead && !(flags & SWP_NOCLIENTMOVE)) {
        // The client origin is its offset in the frame plus the window position: offset (2, 2) in
        // a window at (100, 50) gives (102, 52).
        QPoint cp = w->ClientInFrame.topLeft() + QPoint(w->Bounds.Left, w->Bounds.Top);
        SendMessage(hwnd, WM_MOVE, 0, PointToLParam(cp.x(), cp.y()));
      }
      return 0;
    }
    // The range test relies on the edge and corner codes being consecutive from HTLEFT to
    // HTBOTTOMRIGHT.
    case WM_NCLBUTTONDOWN:
      // A press on a border or the caption moves or sizes the window.
      if (wParam == static_cast<WPARAM>(HTCAPTION) ||
          (wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT)))
        wnd::BeginSizeMove(hwnd, static_cast<LRESULT>(wParam));
      return 0;
    case WM_CANCELMODE:
      // Capture held by another window is left alone.
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    default:
      return 0;
  }
}

}  // namespace kelbox
