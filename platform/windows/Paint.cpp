// Update regions, WM_PAINT, device contexts on the backing image, and
// scrolling the image.
#include "platform/windows/Paint.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/graphics/GdiInternal.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/ScrollImage.h"
#include "platform/windows/ShowInStore.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

using wnd::Window;

namespace {

const QEvent::Type kPaintEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B1);
const QEvent::Type kShowDrawnEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B2);

class TPaintRequest : public QEvent {
 public:
  explicit TPaintRequest(HWND h, QEvent::Type t = kPaintEvent) : QEvent(t), Handle(h) {}
  HWND Handle;
};

// WM_PAINT comes after the posted messages and input waiting now, as the
// platform generates it only when nothing else is queued.
unsigned long gShowingsDelivered = 0;

// The windows whose WM_PAINT is due, in the order they became due. One
// posted request serves them all, and one is posted exactly while the list
// is not empty: every posted event wakes the event loop with a system call,
// and a line scroll makes the sheet and its header strip due together.
std::vector<HWND>& DuePaints() {
  static std::vector<HWND> due;
  return due;
}

class TPaintPump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kShowDrawnEvent) {
      if (std::shared_ptr<Window> w = wnd::Find(static_cast<TPaintRequest*>(e)->Handle)) {
        w->ShowDrawnQueued = false;
        wnd::ShowDrawn(*w);
        ++gShowingsDelivered;
      }
      return true;
    }
    if (e->type() != kPaintEvent) return QObject::event(e);
    // A paint may make other windows due: they wait for a request of their
    // own.
    std::vector<HWND> due;
    due.swap(DuePaints());
    for (HWND h : due) {
      std::shared_ptr<Window> w = wnd::Find(h);
      if (!w || !w->PaintQueued) continue;
      w->PaintQueued = false;
      wnd::DeliverPaint(h);
    }
    return true;
  }
};

TPaintPump* PaintPump() {
  static TPaintPump* pump = new TPaintPump();  // lives as long as the process
  return pump;
}

QRegion ClientRegion(const Window& w) { return QRegion(0, 0, w.Image.width(), w.Image.height()); }

QRegion ToQRegion(HRGN rgn, bool* ok) {
  QRegion r;
  *ok = GetQRegion(rgn, &r) != 0;
  return r;
}

int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Whether a window is shown and hides everything within its bounds (one
// shaped by a window region lets what lies under it show).
bool Covers(const std::shared_ptr<Window>& W) { return W && W->Frame && W->Frame->isVisible() && !W->HasRgn; }

// The part of R that the window's widget paints. A shown child window's
// widget is opaque, so Qt leaves what it covers out of the parent's paint
// events: a part under it would never be shown and so never forgotten, and
// every later paint and scroll would carry it along. (A window whose widget
// is not inside this one's, a top-level one, covers nothing of it here.)
// Children over a band at a side of the rectangle (header strips) narrow
// it; only others cut holes in it.
QRegion Showable(const Window& W, const QRect& R) {
  QRect left = R;
  std::vector<QRect> holes;
  for (HWND c : W.Children) {
    const std::shared_ptr<Window> cw = wnd::Find(c);
    if (!Covers(cw) || cw->Frame->parentWidget() != W.Client.data()) continue;
    const QRect b(cw->Bounds.Left, cw->Bounds.Top, cw->Bounds.Width(), cw->Bounds.Height());
    if (!b.intersects(left)) continue;
    if (b.contains(left)) return QRegion();
    if (b.left() <= left.left() && b.right() >= left.right()) {
      if (b.top() <= left.top()) {
        left.setTop(b.bottom() + 1);
        continue;
      }
      if (b.bottom() >= left.bottom()) {
        left.setBottom(b.top() - 1);
        continue;
      }
    } else if (b.top() <= left.top() && b.bottom() >= left.bottom()) {
      if (b.left() <= left.left()) {
        left.setLeft(b.right() + 1);
        continue;
      }
      if (b.right() >= left.right()) {
        left.setRight(b.left() - 1);
        continue;
      }
    }
    holes.push_back(b);
  }
  QRegion part(left);
  for (const QRect& h : holes)
    if (h.intersects(left)) part -= QRegion(h);
  return part;
}

void Present(Window& w, const QRect& r = QRect()) {
  if (!w.Client) return;
  const QRect whole(0, 0, w.Image.width(), w.Image.height());
  const QRect part = r.isNull() ? whole : r.intersected(whole);
  if (!part.isEmpty()) w.ToShow += Showable(w, part);
  if (r.isNull()) w.Client->update();
  else w.Client->update(r);
}

// Takes what a DC drew since it was last asked, in client pixels.
QRect TakeDrawn(HDC hdc) {
  gdi::DC* dc = gdi::FindDC(hdc);
  if (!dc) return QRect();
  const QRect r = dc->drawn;
  dc->drawn = QRect();
  return r;
}

void AddUpdate(Window& w, const QRegion& r, bool erase) {
  QRegion add = r.intersected(ClientRegion(w));
  if (add.isEmpty()) return;
  w.Update += add;
  if (erase) w.Erase = true;
  wnd::SchedulePaint(w);
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
TRect FromQRect(const QRect& r) { return Rect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

QImage& ScreenImage() {
  static QImage image;
  if (image.isNull()) {
    QSize s(800, 600);
    if (QScreen* screen = QGuiApplication::primaryScreen()) s = screen->size();
    image = QImage(s, QImage::Format_RGB32);
    image.fill(Qt::white);
  }
  return image;
}
std::vector<HDC>& ScreenDCs() {
  static std::vector<HDC> dcs;
  return dcs;
}

// The part of Area whose pixels the backing store has to move for a scroll.
// A shown child window, or a window above this one among its siblings, that
// covers a band across the whole of what is left of Area at one of its
// sides (a header strip beside a sheet, or one strip over the end of the
// other) keeps its own pixels there: moving them with the area's would only
// have them painted again, and a sibling over the moved part keeps Qt from
// moving the pixels at all (it paints the whole area anew instead). Pixels
// the smaller move does not bring in are painted from the image as Qt
// uncovers them. What is left is a rectangle still, moved in one piece.
QRect StoreMoveArea(const Window& W, const QRect& Area) {
  std::vector<QRect> over;
  for (HWND c : W.Children)
    if (std::shared_ptr<Window> cw = wnd::Find(c); Covers(cw)) over.push_back(ToQRect(cw->Bounds));
  if (std::shared_ptr<Window> parent = W.Parent ? wnd::Find(W.Parent) : nullptr) {
    const QPoint origin = QPoint(W.Bounds.Left, W.Bounds.Top) + W.ClientInFrame.topLeft();
    const auto self = std::find(parent->Children.begin(), parent->Children.end(), W.Handle);
    if (self != parent->Children.end())
      for (auto it = std::next(self); it != parent->Children.end(); ++it)
        if (std::shared_ptr<Window> sw = wnd::Find(*it); Covers(sw))
          over.push_back(ToQRect(sw->Bounds).translated(-origin));
  }
  QRect left = Area;
  // Each pass can only narrow the rectangle, so as many passes as there are
  // windows over it reach every band.
  for (size_t pass = 0; pass < over.size() && !left.isEmpty(); ++pass) {
    const QRect before = left;
    for (const QRect& b : over) {
      if (!b.intersects(left)) continue;
      if (b.left() <= left.left() && b.right() >= left.right()) {
        if (b.top() <= left.top()) left.setTop(b.bottom() + 1);
        else if (b.bottom() >= left.bottom()) left.setBottom(b.top() - 1);
      } else if (b.top() <= left.top() && b.bottom() >= left.bottom()) {
        if (b.left() <= left.left()) left.setLeft(b.right() + 1);
        else if (b.right() >= left.right()) left.setRight(b.left() - 1);
      }
      if (left.isEmpty()) return QRect();
    }
    if (left == before) break;
  }
  return left;
}

}  // namespace

namespace wnd {

void ShowDrawn(Window& w) {
  QRect drawn;
  for (HDC dc : w.DCs) drawn |= TakeDrawn(dc);
  if (!drawn.isEmpty()) Present(w, drawn);
}

void QueueShowDrawn(Window& w) {
  if (w.ShowDrawnQueued) return;
  w.ShowDrawnQueued = true;
  QCoreApplication::postEvent(PaintPump(), new TPaintRequest(w.Handle, kShowDrawnEvent));
}

unsigned long ShowingsDelivered() { return gShowingsDelivered; }

void ShowDrawnLater(Window& w) {
  for (HDC hdc : w.DCs)
    if (gdi::DC* dc = gdi::FindDC(hdc); dc && !dc->drawn.isEmpty()) {
      QueueShowDrawn(w);
      return;
    }
}

void SchedulePaint(Window& w) {
  if (w.PaintQueued || !w.Redraw || w.Update.isEmpty()) return;
  w.PaintQueued = true;
  std::vector<HWND>& due = DuePaints();
  due.push_back(w.Handle);
  if (due.size() > 1) return;
  QCoreApplication::postEvent(PaintPump(), new TPaintRequest(nullptr), Qt::LowEventPriority);
}

void DeliverPaint(HWND h) {
  std::shared_ptr<Window> w = Find(h);
  if (!w || !w->Redraw || w->Update.isEmpty()) return;
  w->PaintTaken = false;
  Dispatch(h, WM_PAINT, 0, 0);
  // A procedure that never began painting would get WM_PAINT for ever;
  // its update region counts as painted.
  if (!w->Dead && !w->PaintTaken) {
    w->Update = QRegion();
    w->Erase = false;
  }
}

}  // namespace wnd

BOOL InvalidateRect(HWND hwnd, const TRect* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : wnd::AllWindows()) InvalidateRect(h, rect, erase);
    return 1;
  }
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  AddUpdate(*w, rect ? QRegion(ToQRect(*rect)) : ClientRegion(*w), erase != 0);
  return 1;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  bool ok;
  QRegion r = ToQRegion(rgn, &ok);
  if (!ok) return 0;
  AddUpdate(*w, r, erase != 0);
  return 1;
}

BOOL ValidateRect(HWND hwnd, const TRect* rect) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  if (rect) w->Update -= QRegion(ToQRect(*rect));
  else w->Update = QRegion();
  if (w->Update.isEmpty()) w->Erase = false;
  return 1;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  if (!rgn) return ValidateRect(hwnd, nullptr);
  bool ok;
  QRegion r = ToQRegion(rgn, &ok);
  if (!ok) return 0;
  w->Update -= r;
  return 1;
}

BOOL GetUpdateRect(HWND hwnd, TRect* rect, BOOL erase) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  (void)erase;
  if (rect) *rect = w->Update.isEmpty() ? TRect{} : FromQRect(w->Update.boundingRect());
  return !w->Update.isEmpty();
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !rgn) return ERROR;
  (void)erase;
  HRGN copy = CreateRgnFromQRegion(w->Update);
  CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return RegionKind(w->Update);
}

BOOL UpdateWindow(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  wnd::DeliverPaint(hwnd);
  return 1;
}

BOOL RedrawWindow(HWND hwnd, const TRect* rect, HRGN rgn, UINT flags) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  QRegion area;
  if (rgn) {
    bool ok;
    area = ToQRegion(rgn, &ok);
    if (!ok) return 0;
  } else if (rect) {
    area = QRegion(ToQRect(*rect));
  } else {
    area = ClientRegion(*w);
  }
  if (flags & RDW_INVALIDATE) AddUpdate(*w, area, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) {
    w->Update -= area;
    if (w->Update.isEmpty()) w->Erase = false;
  }
  if ((flags & RDW_FRAME) && w->Frame) {
    if (w->OwnNonClient) w->NcDirty = true;
    w->Frame->update();
  }
  if ((flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN)) {
    for (HWND c : std::vector<HWND>(w->Children)) {
      std::shared_ptr<Window> cw = wnd::Find(c);
      if (!cw) continue;
      // The area in the child's client coordinates.
      QRegion childArea = area.translated(-(cw->Bounds.Left + cw->ClientInFrame.left()),
                                          -(cw->Bounds.Top + cw->ClientInFrame.top()));
      HRGN r = CreateRgnFromQRegion(childArea);
      // With RDW_UPDATENOW the child paints now, and its procedure may
      // destroy this window.
      RedrawWindow(c, nullptr, r, flags);
      DeleteObject(r);
      if (w->Dead) return 1;
    }
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(hwnd);
  return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return nullptr;
  QRegion region = w->Update.intersected(ClientRegion(*w));
  bool erase = w->Erase;
  w->Update = QRegion();
  w->Erase = false;
  w->Painted = region;
  w->PaintTaken = true;
  w->Painting = true;
  HDC dc = CreateDCOnImage(&w->Image);
  if (dc) {
    w->DCs.push_back(dc);
    HRGN clip = CreateRgnFromQRegion(region);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
  }
  BOOL mustErase = 0;
  if (erase && dc) mustErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
  // A window destroyed while erasing took its DCs with it.
  if (w->Dead) dc = nullptr;
  if (ps) {
    ps->hdc = dc;
    ps->fErase = mustErase;
    ps->rcPaint = region.isEmpty() ? TRect{} : FromQRect(region.boundingRect());
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  w->Painting = false;
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  // What was painted, not its bounding box: after a scroll the update
  // region is a band at one edge and a seam at the other, and their box is
  // the whole window.
  const QRegion painted = std::exchange(w->Painted, QRegion());
  if (!ps) Present(*w);
  else if (!painted.isEmpty() && QRegion(ToQRect(ps->rcPaint)).contains(painted.boundingRect()))
    for (const QRect& r : painted) Present(*w, r);
  else Present(*w, ToQRect(ps->rcPaint));
  return 1;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd) {
    HDC dc = CreateDCOnImage(&ScreenImage());
    if (dc) ScreenDCs().push_back(dc);
    return dc;
  }
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return nullptr;
  HDC dc = CreateDCOnImage(&w->Image);
  if (!dc) return nullptr;
  w->DCs.push_back(dc);
  // What is drawn now is shown at the next turn of the event loop, and
  // only what was drawn: a cell drawn on its own shows the cell, not the
  // window.
  gdi::FindDC(dc)->trackDrawn = true;
  wnd::QueueShowDrawn(*w);
  return dc;
}

// A window that paints its own non-client area gets a DC on the whole
// window, (0, 0) at its top-left corner; any other draws on its client.
HDC GetWindowDC(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || !w->OwnNonClient || w->NonClient.isNull()) return GetDC(hwnd);
  HDC dc = CreateDCOnImage(&w->NonClient);
  if (!dc) return nullptr;
  w->DCs.push_back(dc);
  w->NcDCs.push_back(dc);
  return dc;
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  std::vector<HDC>* list = nullptr;
  std::shared_ptr<Window> w;
  if (!hwnd) {
    list = &ScreenDCs();
  } else {
    w = wnd::Find(hwnd);
    if (!w) return 0;
    list = &w->DCs;
  }
  auto it = std::find(list->begin(), list->end(), hdc);
  if (it == list->end()) return 0;
  list->erase(it);
  if (w) {
    auto nc = std::find(w->NcDCs.begin(), w->NcDCs.end(), hdc);
    if (nc != w->NcDCs.end()) {
      w->NcDCs.erase(nc);
      DeleteDC(hdc);
      if (w->Frame) w->Frame->update();
      return 1;
    }
  }
  const QRect drawn = TakeDrawn(hdc);
  DeleteDC(hdc);
  if (w && !drawn.isEmpty()) Present(*w, drawn);
  return 1;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect, HRGN updateRgn,
                   TRect* updateRect, UINT flags) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return ERROR;
  QRect client(0, 0, w->Image.width(), w->Image.height());
  QRect s = scrollRect ? ToQRect(*scrollRect).intersected(client) : client;
  QRect area = clipRect ? s.intersected(ToQRect(*clipRect)) : s;
  QRect dest = s.translated(dx, dy).intersected(area);

  const QRegion uncovered = QRegion(area).subtracted(QRegion(dest));
  if (!dest.isEmpty() && (dx != 0 || dy != 0)) {
    gdi::ReleaseImage(&w->Image);
    // What the move uncovers is invalidated and painted again: its old
    // pixels, no more right there than whatever the block holds, need not
    // be kept.
    const bool repainted = (flags & SW_INVALIDATE) != 0 && w->Redraw;
    if (!wnd::MoveInStore(w->Store, w->Image, dest, dx, dy, repainted ? uncovered : QRegion()))
      wnd::MoveInPlace(w->Image, dest, dx, dy);
  }
  // Pending invalid parts travel with the pixels they belong to.
  QRegion moved = w->Update.intersected(QRegion(s)).translated(dx, dy).intersected(QRegion(dest));
  w->Update = w->Update.subtracted(QRegion(dest)).united(moved);
  if (flags & SW_INVALIDATE) AddUpdate(*w, uncovered, (flags & SW_ERASE) != 0);
  else if (!w->Update.isEmpty()) wnd::SchedulePaint(*w);

  if (flags & SW_SCROLLCHILDREN) {
    for (HWND c : std::vector<HWND>(w->Children)) {
      std::shared_ptr<Window> cw = wnd::Find(c);
      if (!cw) continue;
      QRect b = ToQRect(cw->Bounds);
      if (scrollRect && !b.intersects(s)) continue;
      // Moving a child runs its procedure, which may destroy this window.
      SetWindowPos(c, nullptr, cw->Bounds.Left + dx, cw->Bounds.Top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (w->Dead) break;
    }
  }
  // Only the scrolled area changed. Where the scroll moves every pixel of
  // the area, the widget's backing store moves its copy the same way, which
  // is cheaper than copying the whole area over again; only the uncovered
  // part and whatever had not been shown yet are shown from the image.
  if (!w->Dead && !area.isEmpty()) {
    const bool sameMove = !clipRect || !scrollRect || ToQRect(*clipRect).intersected(client) == s;
    if (sameMove && w->Client && w->Client->isVisible() && !dest.isEmpty() && (dx != 0 || dy != 0)) {
      const QRegion stale = w->ToShow.intersected(QRegion(s)).translated(dx, dy).intersected(QRegion(dest));
      const QRect moved = StoreMoveArea(*w, area);
      if (!moved.isEmpty()) w->Client->scroll(dx, dy, moved);
      w->ToShow = w->ToShow.subtracted(QRegion(dest)).united(stale);
      // Child windows over the moved part stay where they are, but the store
      // moved their pixels with the area's: they are shown again there, and
      // where their pixels went, the window's own are shown.
      for (HWND c : w->Children) {
        std::shared_ptr<Window> cw = wnd::Find(c);
        if (!cw || !cw->Frame || !cw->Frame->isVisible()) continue;
        const QRect bounds = ToQRect(cw->Bounds);
        if (!bounds.intersects(moved)) continue;
        const QRect over = bounds.intersected(moved.adjusted(-1, -1, 1, 1));
        const QRect inFrame = over.translated(-cw->Bounds.Left, -cw->Bounds.Top);
        cw->Frame->update(inFrame);
        if (cw->Client) cw->Client->update(inFrame.translated(-cw->ClientInFrame.topLeft()));
        const QRect carried = bounds.intersected(moved).translated(dx, dy).intersected(moved);
        if (!carried.isEmpty()) Present(*w, carried);
      }
      // The bands the windows over the area cover show nothing of this one:
      // asking to show them would have them painted too, and a pending paint
      // keeps Qt from moving their own pixels when they scroll next.
      const QRegion hidden = QRegion(area).subtracted(QRegion(moved));
      for (const QRect& r : stale.subtracted(hidden)) Present(*w, r);
      for (const QRect& r : uncovered.subtracted(hidden)) Present(*w, r);
    } else {
      Present(*w, area);
    }
  }
  if (updateRgn) {
    HRGN r = CreateRgnFromQRegion(uncovered);
    CombineRgn(updateRgn, r, nullptr, RGN_COPY);
    DeleteObject(r);
  }
  if (updateRect) *updateRect = uncovered.isEmpty() ? TRect{} : FromQRect(uncovered.boundingRect());
  return RegionKind(uncovered);
}

void PresentDrawing(HWND hwnd, HDC hdc) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w || std::find(w->DCs.begin(), w->DCs.end(), hdc) == w->DCs.end()) return;
  const QRect drawn = TakeDrawn(hdc);
  if (drawn.isEmpty() || !w->Client) return;
  const QRect part = drawn.intersected(QRect(0, 0, w->Image.width(), w->Image.height()));
  if (part.isEmpty()) return;
  // Shown now, as drawing on a window outside its painting is: a queued
  // update would cost a wake-up of the event loop and a turn of it for each
  // changed cell. Where nothing else shows in the part, its pixels are
  // copied into the backing store, which costs a cell what the cell's
  // pixels cost; what was waiting to be shown there is then shown as it is
  // now.
  if (wnd::ShowInStore(*w, part)) {
    if (!w->ToShow.isEmpty() && w->ToShow.intersects(part)) w->ToShow -= QRegion(part);
    return;
  }
  // Otherwise the widget paints it. While some widget of the same window
  // paints into the backing store, painting it again from inside would
  // fight that painter, so the part then waits for the next delivery.
  w->ToShow += Showable(*w, part);
  QBackingStore* store = w->Client->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (device && device->paintingActive()) w->Client->update(part);
  else w->Client->repaint(part);
}

void PresentDrawingLater(HWND hwnd) {
  if (std::shared_ptr<Window> w = wnd::Find(hwnd)) wnd::QueueShowDrawn(*w);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const TRect* scrollRect, const TRect* clipRect) {
  UINT flags = SW_INVALIDATE | (scrollRect ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN));
  return ScrollWindowEx(hwnd, dx, dy, scrollRect, clipRect, nullptr, nullptr, flags) != ERROR;
}

const QImage* GetWindowImage(HWND hwnd) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return nullptr;
  gdi::ReleaseImage(&w->Image);
  return &w->Image;
}

}  // namespace kelbox
