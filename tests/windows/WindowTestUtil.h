// A window that records the messages it receives, and synthetic Qt input
// sent to a window's widget.
#pragma once

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <vector>

#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox::test {

struct Recorder {
  HWND Handle = nullptr;
  std::vector<TMessage> Log;
  std::function<void(TMessage&)> OnMessage;  // runs before the default handling

  explicit Recorder(int w = 200, int h = 150, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
    TCreateWindowParams p;
    p.Style = style;
    p.X = parent ? 10 : 100;
    p.Y = parent ? 10 : 100;
    p.Width = w;
    p.Height = h;
    p.Parent = parent;
    p.WndProc = [this](TMessage& m) {
      Log.push_back(m);
      if (OnMessage) OnMessage(m);
      if (m.Result == 0) DefWindowProc(Handle, m);
    };
    // The procedure records from WM_NCCREATE on; Handle is known afterwards.
    Handle = CreateWindowEx(p);
  }
  ~Recorder() {
    if (IsWindow(Handle)) DestroyWindow(Handle);
    ProcessMessages();
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The messages in the range (0, 0: all) in their order.
  std::vector<UINT> Messages(UINT lo = 0, UINT hi = 0) const {
    std::vector<UINT> v;
    for (auto& m : Log)
      if ((lo == 0 && hi == 0) || (m.Msg >= lo && m.Msg <= hi)) v.push_back(m.Msg);
    return v;
  }
  std::vector<TMessage> Only(UINT msg) const {
    std::vector<TMessage> v;
    for (auto& m : Log)
      if (m.Msg == msg) v.push_back(m);
    return v;
  }
  void Clear() { Log.clear(); }
};

inline QWidget* Widget(HWND h) { return GetWindowWidget(h); }

// The pixels of the window's client area that the screen (the top-level
// window's backing store) shows otherwise than the window's image; -1 when
// the backing store cannot be read.
inline int ScreenDiffers(HWND h) {
  QWidget* client = Widget(h);
  QBackingStore* store = client->window()->backingStore();
  if (!store || store->paintDevice()->devType() != QInternal::Image) return -1;
  const QImage screen = static_cast<QImage*>(store->paintDevice())->convertToFormat(QImage::Format_RGB32);
  const QImage& image = *GetWindowImage(h);
  const QPoint at = client->mapTo(client->window(), QPoint(0, 0));
  int differ = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((screen.pixel(at.x() + x, at.y() + y) & 0xFFFFFF) != (image.pixel(x, y) & 0xFFFFFF)) ++differ;
  return differ;
}

inline void Mouse(HWND h, QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier, ulong timestamp = 0) {
  QWidget* w = Widget(h);
  QMouseEvent e(type, QPointF(client), QPointF(w->mapToGlobal(client)), button, buttons, mods);
  if (timestamp) e.setTimestamp(timestamp);
  QCoreApplication::sendEvent(w, &e);
}

inline void Click(HWND h, QPoint p, ulong timestamp = 0) {
  Mouse(h, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, timestamp);
  Mouse(h, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, timestamp);
}

inline void Key(HWND h, QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
                bool autoRepeat = false) {
  QKeyEvent e(type, key, mods, text, autoRepeat);
  QCoreApplication::sendEvent(Widget(h), &e);
}

inline void Commit(HWND h, const QString& text) {
  QInputMethodEvent e;
  e.setCommitString(text);
  QCoreApplication::sendEvent(Widget(h), &e);
}

}  // namespace kelbox::test
