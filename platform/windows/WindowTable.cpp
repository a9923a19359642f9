// The handle table and the layout of a window's frame, scroll bars and
// client area.
#include <QPainter>
#include <QScrollBar>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/graphics/GdiInternal.h"
#include "platform/windows/GuiThread.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollImage.h"
#include "platform/windows/WindowObject.h"

namespace kelbox::wnd {

namespace {

std::unordered_map<uintptr_t, std::shared_ptr<Window>>& Table() {
  static std::unordered_map<uintptr_t, std::shared_ptr<Window>> table;
  return table;
}
uintptr_t g_NextHandle = 0x10000;

// The handles in the table, for the one question other threads may ask
// (PostMessage: is this a window?).
struct LiveHandles {
  std::mutex Lock;
  std::unordered_set<uintptr_t> Set;
};
LiveHandles& Live() {
  static LiveHandles live;
  return live;
}

}  // namespace

int Window::Border() const {
  int b = 0;
  if (Parent == nullptr && (Style & WS_CHILD) == 0) return 0;  // the desktop draws top-level frames
  if (Style & WS_THICKFRAME) b += GetSystemMetrics(SM_CXFRAME);
  else if (Style & WS_BORDER) b += GetSystemMetrics(SM_CXBORDER);
  if (ExStyle & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
  return b;
}

std::shared_ptr<Window> Find(HWND h) {
  if (h == nullptr || !GuiThreadOnly("The window handle table")) return nullptr;
  auto& t = Table();
  auto it = t.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.end()) return nullptr;
  return it->second;
}

HWND Register(std::shared_ptr<Window> w) {
  if (!GuiThreadOnly("The window handle table")) return nullptr;
  HWND h = reinterpret_cast<HWND>(g_NextHandle++);
  w->Handle = h;
  Table().emplace(reinterpret_cast<uintptr_t>(h), std::move(w));
  std::lock_guard<std::mutex> lock(Live().Lock);
  Live().Set.insert(reinterpret_cast<uintptr_t>(h));
  return h;
}

void Unregister(HWND h) {
  if (!GuiThreadOnly("The window handle table")) return;
  Table().erase(reinterpret_cast<uintptr_t>(h));
  std::lock_guard<std::mutex> lock(Live().Lock);
  Live().Set.erase(reinterpret_cast<uintptr_t>(h));
}

bool IsLiveHandle(HWND h) {
  std::lock_guard<std::mutex> lock(Live().Lock);
  return Live().Set.count(reinterpret_cast<uintptr_t>(h)) != 0;
}

std::vector<HWND> AllWindows() {
  if (!GuiThreadOnly("The window handle table")) return {};
  std::vector<HWND> v;
  for (auto& [k, w] : Table()) v.push_back(w->Handle);
  return v;
}

QPoint ClientOrigin(const Window& w) {
  if (w.Client) return w.Client->mapToGlobal(QPoint(0, 0));
  return QPoint(0, 0);
}

QRect FrameRectOnScreen(const Window& w) {
  if (!w.Frame) return QRect();
  return QRect(w.Frame->mapToGlobal(QPoint(0, 0)), w.Frame->size());
}

void Layout(Window& w, bool notify) {
  (void)notify;
  if (!w.Frame) return;
  int width = std::max(0, w.Bounds.Width());
  int height = std::max(0, w.Bounds.Height());
  int b = w.Border();
  const QRect styled(b, b, std::max(0, width - 2 * b), std::max(0, height - 2 * b));
  QRect inner = styled;
  if (w.NcReady) {
    // Proposed: the area inside the styles' border, which a procedure that
    // leaves the message to the default keeps (also while a control is
    // still being created and does not yet pass messages on).
    TRect proposed{styled.left(), styled.top(), styled.left() + styled.width(), styled.top() + styled.height()};
    Dispatch(w.Handle, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&proposed));
    if (w.Dead) return;
    inner = QRect(proposed.Left, proposed.Top, std::max(0, proposed.Width()), std::max(0, proposed.Height()));
    const bool own = inner != styled;
    if (own != w.OwnNonClient || (own && w.NonClient.size() != QSize(width, height))) {
      w.NonClient = own ? QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) : QImage();
      if (own) w.NonClient.fill(Qt::white);
      w.NcDirty = own;
    }
    w.OwnNonClient = own;
  }
  QRect client = inner;
  int cx = GetSystemMetrics(SM_CXVSCROLL);
  int cy = GetSystemMetrics(SM_CYHSCROLL);
  bool left = (w.ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
  if (w.VBar.Shown) {
    if (left) client.setLeft(client.left() + cx);
    else client.setRight(client.right() - cx);
  }
  if (w.HBar.Shown) client.setBottom(client.bottom() - cy);
  if (client.width() < 0) client.setWidth(0);
  if (client.height() < 0) client.setHeight(0);
  w.ClientInFrame = client;
  if (w.VBar.Bar) {
    w.VBar.Bar->setGeometry(left ? inner.left() : client.right() + 1, inner.top(), cx, client.height());
    w.VBar.Bar->setVisible(w.VBar.Shown);
  }
  if (w.HBar.Bar) {
    w.HBar.Bar->setGeometry(client.left(), client.bottom() + 1, client.width(), cy);
    w.HBar.Bar->setVisible(w.HBar.Shown);
  }
  if (w.Client) w.Client->setGeometry(client);
  if (w.Frame) w.Frame->update();

  QSize size(client.width(), client.height());
  if (w.Image.size() != size) {
    gdi::ReleaseImage(&w.Image);
    // The block made for the old size goes with the old image. A window
    // with scroll bars is one that scrolls: a large one gets a block with
    // its image (others get one when they first scroll).
    std::shared_ptr<TImageStore> store;
    QImage next = w.VBar.Bar || w.HBar.Bar ? ImageInStore(store, size) : QImage();
    if (next.isNull()) next = QImage(size, QImage::Format_RGB32);
    if (!next.isNull()) {
      next.fill(QColor(255, 255, 255));
      if (!w.Image.isNull()) {
        QPainter p(&next);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, w.Image);
      }
    }
    w.Image = next;
    w.Store = std::move(store);
    // The whole client area is painted again after a change of size.
    w.Update = QRegion(0, 0, size.width(), size.height());
    if (!w.Update.isEmpty()) SchedulePaint(w);
  }
}

void DropDCs(Window& w) {
  std::vector<HDC> dcs;
  dcs.swap(w.DCs);
  for (HDC dc : dcs) DeleteDC(dc);
}

}  // namespace kelbox::wnd
