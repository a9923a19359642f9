// Creating and destroying windows, window words, geometry, visibility,
// parents and texts.
#include "platform/windows/Window.h"

#include <QApplication>
#include <QScrollBar>

#include "platform/graphics/GdiInternal.h"
#include "platform/windows/GuiThread.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBars.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

using wnd::Window;

namespace wnd {

// Sends WM_WINDOWPOSCHANGED describing what changed; the default handling
// turns it into WM_SIZE and WM_MOVE.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

void NotifyPosChanged(HWND h, UINT flags, TSize oldClient, QPoint oldClientPos) {
  std::shared_ptr<Window> w = Find(h);
  if (!w || w->Dead) return;
  QSize now = w->ClientInFrame.size();
  if (now.width() == oldClient.cx && now.height() == oldClient.cy) flags |= SWP_NOCLIENTSIZE;
  QPoint pos = w->ClientInFrame.topLeft() + QPoint(w->Bounds.Left, w->Bounds.Top);
  if (pos == oldClientPos) flags |= SWP_NOCLIENTMOVE;
  WINDOWPOS wp;
  wp.hwnd = h;
  wp.x = w->Bounds.Left;
  wp.y = w->Bounds.Top;
  wp.cx = w->Bounds.Width();
  wp.cy = w->Bounds.Height();
  wp.flags = flags;
  Dispatch(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

void InitScrollBars(Window& w);

QPoint ClientPosInParent(const Window& w) {
  return w.ClientInFrame.topLeft() + QPoint(w.Bounds.Left, w.Bounds.Top);
}

void PlaceFrame(Window& w) {
  if (!w.Frame) return;
  w.Frame->setGeometry(w.Bounds.Left, w.Bounds.Top, std::max(0, w.Bounds.Width()),
                       std::max(0, w.Bounds.Height()));
}

// Windows whose widgets are in the middle of handling a Qt event are
// deleted later, so no widget is freed under its own event handler.
int g_InputDepth = 0;

void RemoveWidgets(Window& w) {
  QPointer<TFrameWidget> frame = w.Frame;
  w.Frame = nullptr;
  w.Client = nullptr;
  w.HBar.Bar = nullptr;
  w.VBar.Bar = nullptr;
  if (!frame) return;
  // Hiding may move Qt's focus to another window, whose procedure may
  // destroy an ancestor and take this frame with it.
  frame->hide();
  if (!frame) return;
  if (g_InputDepth > 0) frame->deleteLater();
  else delete frame.data();
}

void DestroyTree(HWND h, bool top) {
  std::shared_ptr<Window> w = Find(h);
  // A window already on its way out (a handler of its WM_DESTROY destroyed
  // an ancestor) gets its messages once, from the destruction under way.
  if (!w || w->Destroying) return;
  w->Destroying = true;
  if (GetCapture() == h) ReleaseCapture();
  Dispatch(h, WM_DESTROY, 0, 0);
  std::vector<HWND> children = w->Children;
  for (HWND c : children) DestroyTree(c, false);
  Dispatch(h, WM_NCDESTROY, 0, 0);
  if (std::shared_ptr<Window> parent = Find(w->Parent)) {
    auto& v = parent->Children;
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
  }
  ForgetTimers(h);
  ForgetCaret(h);
  ForgetInputWindow(h);
  DropDCs(*w);
  gdi::ReleaseImage(&w->Image);
  w->Dead = true;
  Unregister(h);
  // A child's widgets go with its parent's; only the top of the tree
  // removes them, after every window in it has left the table.
  if (top) RemoveWidgets(*w);
  else {
    w->Frame = nullptr;
    w->Client = nullptr;
  }
}

}  // namespace wnd

HWND CreateWindowEx(const TCreateWindowParams& p) {
  if (!wnd::GuiThreadOnly("CreateWindowEx")) return nullptr;
  std::shared_ptr<Window> parent;
  if (p.Parent) {
    parent = wnd::Find(p.Parent);
    if (!parent || parent->Destroying) return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->Parent = p.Parent;
  w->Style = (p.Style & ~WS_VISIBLE) | (p.Parent ? static_cast<DWORD>(WS_CHILD) : 0u);
  if (!p.Parent) w->Style &= ~WS_CHILD;
  w->ExStyle = p.ExStyle;
  w->Id = p.Id;
  w->Text = p.Caption;
  if (p.WndProc) w->Proc = std::make_shared<const TWndMethod>(p.WndProc);
  w->Bounds = Bounds(p.X, p.Y, std::max(0, p.Width), std::max(0, p.Height));
  HWND h = wnd::Register(w);
  w->Frame = new wnd::TFrameWidget(h, parent ? static_cast<QWidget*>(parent->Client.data()) : nullptr);
  w->Client = new wnd::TClientWidget(h, w->Frame);
  if (!parent) {
    w->Frame->setWindowTitle(QString::fromStdU16String(w->Text));
    // A pop-up without a caption (a drop-down palette, a borderless form)
    // has no frame of the window manager either: a title bar would say
    // what the window is not.
    if ((w->Style & WS_POPUP) && (w->Style & WS_CAPTION) == 0 && (w->Style & WS_THICKFRAME) == 0)
      w->Frame->setWindowFlags(w->Frame->windowFlags() | Qt::FramelessWindowHint);
  }
  if (parent) parent->Children.push_back(h);
  if (w->Style & WS_DISABLED) w->Frame->setEnabled(false);
  wnd::PlaceFrame(*w);
  wnd::InitScrollBars(*w);
  wnd::Layout(*w, false);
  w->ClientSize = TSize{w->ClientInFrame.width(), w->ClientInFrame.height()};

  // From here on every step runs the window procedure, which may destroy
  // the window (or its parent, and the window with it). The record stays
  // ours; a window that died during its creation gives no handle.
  TCreateWindowParams copy = p;
  copy.Handle = h;
  // The answer to WM_NCCREATE is not looked at: procedures that leave it
  // unhandled answer 0, and creation has always gone on for them.
  wnd::Dispatch(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&copy));
  if (w->Dead) return nullptr;
  if (wnd::Dispatch(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (w->Dead) return nullptr;
  // From now on the procedure is asked for the client area, before its
  // first WM_SIZE.
  w->NcReady = true;
  wnd::Layout(*w, false);
  if (w->Dead) return nullptr;
  w->ClientSize = TSize{w->ClientInFrame.width(), w->ClientInFrame.height()};
  wnd::Dispatch(h, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(w->ClientSize.cx), static_cast<WORD>(w->ClientSize.cy)));
  if (w->Dead) return nullptr;
  QPoint cp = wnd::ClientPosInParent(*w);
  wnd::Dispatch(h, WM_MOVE, 0, PointToLParam(cp.x(), cp.y()));
  if (w->Dead) return nullptr;
  if (p.Style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return w->Dead ? nullptr : h;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!wnd::GuiThreadOnly("DestroyWindow")) return 0;
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || w->Destroying) return 0;
  wnd::DestroyTree(hwnd, true);
  return 1;
}

BOOL IsWindow(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  return w != nullptr && !w->Dead;
}

TWndMethod SetWindowProcedure(HWND hwnd, TWndMethod proc) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return {};
  TWndMethod old = w->Proc ? *w->Proc : TWndMethod{};
  // The replaced procedure may be the one running now; the dispatch that
  // called it holds its own reference until it returns.
  w->Proc = proc ? std::make_shared<const TWndMethod>(std::move(proc)) : nullptr;
  return old;
}

TWndMethod GetWindowProcedure(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  return w && w->Proc ? *w->Proc : TWndMethod{};
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->Style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->ExStyle));
    case GWLP_ID: return w->Id;
    case GWLP_USERDATA: return w->UserData;
    default: return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      DWORD v = static_cast<DWORD>(value);
      TSize oldClient{w->ClientInFrame.width(), w->ClientInFrame.height()};
      QPoint oldPos = wnd::ClientPosInParent(*w);
      if (index == GWL_STYLE) {
        // Visibility and enabling keep following ShowWindow / EnableWindow.
        DWORD keep = WS_VISIBLE | WS_DISABLED | WS_CHILD;
        w->Style = (v & ~keep) | (w->Style & keep);
        if ((v & WS_HSCROLL) != (static_cast<DWORD>(old) & WS_HSCROLL)) ShowScrollBar(hwnd, SB_HORZ, (v & WS_HSCROLL) != 0);
        if (w->Dead) return old;
        if ((v & WS_VSCROLL) != (static_cast<DWORD>(old) & WS_VSCROLL)) ShowScrollBar(hwnd, SB_VERT, (v & WS_VSCROLL) != 0);
      } else {
        w->ExStyle = v;
      }
      if (w->Dead) return old;
      wnd::Layout(*w, false);
      wnd::NotifyPosChanged(hwnd, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED, oldClient, oldPos);
      break;
    }
    case GWLP_ID: w->Id = value; break;
    case GWLP_USERDATA: w->UserData = value; break;
    default: return 0;
  }
  return old;
}

// ---- geometry ------------------------------------------------------------------

BOOL GetClientRect(HWND hwnd, TRect* rect) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !rect) return 0;
  *rect = Rect(0, 0, w->ClientInFrame.width(), w->ClientInFrame.height());
  return 1;
}

BOOL GetWindowRect(HWND hwnd, TRect* rect) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !rect || !w->Frame) return 0;
  QRect r = wnd::FrameRectOnScreen(*w);
  *rect = Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  return 1;
}

BOOL ClientToScreen(HWND hwnd, TPoint* point) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !point) return 0;
  QPoint o = wnd::ClientOrigin(*w);
  point->X += o.x();
  point->Y += o.y();
  return 1;
}

BOOL ScreenToClient(HWND hwnd, TPoint* point) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !point) return 0;
  QPoint o = wnd::ClientOrigin(*w);
  point->X -= o.x();
  point->Y -= o.y();
  return 1;
}

int MapWindowPoints(HWND from, HWND to, TPoint* points, UINT count) {
  QPoint a, b;
  if (from) {
    std::shared_ptr<Window> w = wnd::Find(from);
    if (!w) return 0;
    a = wnd::ClientOrigin(*w);
  }
  if (to) {
    std::shared_ptr<Window> w = wnd::Find(to);
    if (!w) return 0;
    b = wnd::ClientOrigin(*w);
  }
  int dx = a.x() - b.x(), dy = a.y() - b.y();
  for (UINT i = 0; points && i < count; ++i) {
    points[i].X += dx;
    points[i].Y += dy;
  }
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

HWND WindowFromPoint(TPoint point) {
  QWidget* at = QApplication::widgetAt(QPoint(point.X, point.Y));
  HWND h = WindowFromWidget(at);
  if (h) return h;
  // Without a window system that knows the widgets' places, search the
  // visible top-level windows, newest first.
  std::vector<HWND> all = wnd::AllWindows();
  std::sort(all.begin(), all.end(), [](HWND x, HWND y) { return x > y; });
  for (HWND top : all) {
    std::shared_ptr<Window> w = wnd::Find(top);
    if (!w || w->Parent || !IsWindowVisible(top)) continue;
    if (!wnd::FrameRectOnScreen(*w).contains(QPoint(point.X, point.Y))) continue;
    HWND cur = top;
    for (;;) {
      TPoint cp = point;
      ScreenToClient(cur, &cp);
      HWND child = ChildWindowFromPoint(cur, cp);
      if (!child || child == cur) break;
      cur = child;
    }
    return cur;
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, TPoint clientPoint) {
  std::shared_ptr<Window> w = wnd::Find(parent);
  if (!w) return nullptr;
  if (clientPoint.X < 0 || clientPoint.Y < 0 || clientPoint.X >= w->ClientInFrame.width() ||
      clientPoint.Y >= w->ClientInFrame.height())
    return nullptr;
  for (auto it = w->Children.rbegin(); it != w->Children.rend(); ++it) {
    std::shared_ptr<Window> c = wnd::Find(*it);
    if (!c || !(c->Style & WS_VISIBLE)) continue;
    const TRect& b = c->Bounds;
    if (clientPoint.X >= b.Left && clientPoint.X < b.Right && clientPoint.Y >= b.Top && clientPoint.Y < b.Bottom) {
      if (c->HasRgn && !c->Rgn.contains(QPoint(clientPoint.X - b.Left, clientPoint.Y - b.Top))) continue;
      return *it;
    }
  }
  return parent;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  TSize oldClient{w->ClientInFrame.width(), w->ClientInFrame.height()};
  QPoint oldPos = wnd::ClientPosInParent(*w);
  TRect b = w->Bounds;
  if (!(flags & SWP_NOMOVE)) {
    b.Right = x + b.Width();
    b.Bottom = y + b.Height();
    b.Left = x;
    b.Top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    b.Right = b.Left + std::max(0, cx);
    b.Bottom = b.Top + std::max(0, cy);
  }
  UINT sent = flags;
  if (b.Left == w->Bounds.Left && b.Top == w->Bounds.Top) sent |= SWP_NOMOVE;
  if (b.Width() == w->Bounds.Width() && b.Height() == w->Bounds.Height()) sent |= SWP_NOSIZE;
  w->Bounds = b;
  // Placing a shown top-level frame delivers its resize at once, which may
  // reach the window procedure.
  wnd::PlaceFrame(*w);
  if (w->Dead) return 1;
  wnd::Layout(*w, false);
  if (!(flags & SWP_NOZORDER) && w->Frame) {
    std::shared_ptr<Window> parent = wnd::Find(w->Parent);
    if (insertAfter == HWND_BOTTOM()) {
      w->Frame->lower();
      if (parent) {
        auto& v = parent->Children;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        v.insert(v.begin(), hwnd);
      }
    } else if (insertAfter == HWND_TOP() || insertAfter == HWND_TOPMOST()) {
      w->Frame->raise();
      if (parent) {
        auto& v = parent->Children;
        v.erase(std::remove(v.begin(), v.end(), hwnd), v.end());
        v.push_back(hwnd);
      }
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (w->Dead) return 1;
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (w->Dead) return 1;
  if ((sent & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || (flags & SWP_FRAMECHANGED))
    wnd::NotifyPosChanged(hwnd, sent, oldClient, oldPos);
  return 1;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  bool was = (w->Style & WS_VISIBLE) != 0;
  bool show = cmd != SW_HIDE;
  if (was == show) return was;
  wnd::Dispatch(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (w->Dead) return was;
  if (show) w->Style |= WS_VISIBLE;
  else w->Style &= ~WS_VISIBLE;
  // Showing or hiding a widget may move Qt's focus, which reaches window
  // procedures through the focus messages.
  if (w->Frame) w->Frame->setVisible(show);
  if (w->Dead) return was;
  if (!show) {
    // The focus does not stay in a hidden window.
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
  } else if (!w->Update.isEmpty()) {
    wnd::SchedulePaint(*w);
  }
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  for (std::shared_ptr<Window> w = wnd::Find(hwnd); w; w = wnd::Find(w->Parent)) {
    if (!(w->Style & WS_VISIBLE)) return 0;
    if (!w->Parent) return 1;
  }
  return 0;
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  return w && !(w->Style & WS_DISABLED);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  bool wasDisabled = (w->Style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) w->Style &= ~WS_DISABLED;
  else w->Style |= WS_DISABLED;
  // Disabling a widget moves Qt's focus away from it (see ShowWindow).
  if (w->Frame) w->Frame->setEnabled(enable != 0);
  if (!enable && !w->Dead) {
    HWND cap = GetCapture();
    if (cap && (cap == hwnd || IsChild(hwnd, cap))) SendMessage(cap, WM_CANCELMODE, 0, 0);
    HWND f = GetFocus();
    if (f && (f == hwnd || IsChild(hwnd, f))) SetFocus(nullptr);
  }
  if (!w->Dead) wnd::Dispatch(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

HWND SetParent(HWND child, HWND newParent) {
  std::shared_ptr<Window> w = wnd::Find(child);
  if (!w) return nullptr;
  std::shared_ptr<Window> np;
  if (newParent) {
    np = wnd::Find(newParent);
    if (!np || newParent == child || IsChild(child, newParent)) return nullptr;
  }
  HWND old = w->Parent;
  if (std::shared_ptr<Window> op = wnd::Find(old)) {
    auto& v = op->Children;
    v.erase(std::remove(v.begin(), v.end(), child), v.end());
  }
  w->Parent = newParent;
  if (np) {
    np->Children.push_back(child);
    w->Style |= WS_CHILD;
  } else {
    w->Style &= ~WS_CHILD;
  }
  if (w->Frame) {
    // Each of these Qt calls may move the focus or deliver a resize, and so
    // reach a window procedure that destroys the window.
    w->Frame->setParent(np ? static_cast<QWidget*>(np->Client.data()) : nullptr);
    if (w->Dead) return old;
    wnd::PlaceFrame(*w);
    if (w->Dead) return old;
    wnd::Layout(*w, false);
    if (w->Frame) w->Frame->setVisible((w->Style & WS_VISIBLE) != 0);
  }
  return old;
}

HWND GetParent(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  return w ? w->Parent : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent) return 0;
  for (std::shared_ptr<Window> w = wnd::Find(hwnd); w; w = wnd::Find(w->Parent))
    if (w->Parent == parent) return 1;
  return 0;
}

std::vector<HWND> GetChildWindows(HWND parent) {
  std::shared_ptr<Window> w = wnd::Find(parent);
  return w ? w->Children : std::vector<HWND>{};
}

// ---- text ----------------------------------------------------------------------

BOOL SetWindowText(HWND hwnd, const String& text) {
  if (!IsWindow(hwnd)) return 0;
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

String GetWindowText(HWND hwnd) {
  int len = GetWindowTextLength(hwnd);
  if (len <= 0) return String();
  String buf(static_cast<size_t>(len) + 1, u'\0');
  LRESULT n = SendMessage(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()));
  if (n < 0) n = 0;
  buf.resize(std::min(static_cast<size_t>(n), buf.size() - 1));
  return buf;
}

int GetWindowTextLength(HWND hwnd) {
  if (!IsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- window regions ------------------------------------------------------------

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  QRegion r;
  bool has = rgn != nullptr && GetQRegion(rgn, &r);
  if (rgn && !has) return 0;
  w->HasRgn = has;
  w->Rgn = r;
  if (rgn) DeleteObject(rgn);  // the window owns it now
  if (w->Frame) {
    // An empty mask means "no mask" to Qt; a region that misses the widget
    // hides it all.
    if (has) w->Frame->setMask(r.isEmpty() ? QRegion(-2, -2, 1, 1) : r);
    else w->Frame->clearMask();
    if (redraw) w->Frame->update();
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !w->HasRgn || !rgn) return ERROR;
  HRGN copy = CreateRgnFromQRegion(w->Rgn);
  int kind = CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}

// ---- the seam to Qt ------------------------------------------------------------

QWidget* GetWindowWidget(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  return w ? static_cast<QWidget*>(w->Client.data()) : nullptr;
}

HWND WindowFromWidget(const QWidget* widget) {
  for (const QWidget* p = widget; p; p = p->parentWidget()) {
    if (auto* c = dynamic_cast<const wnd::TClientWidget*>(p)) return IsWindow(c->Handle()) ? c->Handle() : nullptr;
    if (auto* f = dynamic_cast<const wnd::TFrameWidget*>(p)) return IsWindow(f->Handle()) ? f->Handle() : nullptr;
  }
  return nullptr;
}

}  // namespace kelbox
