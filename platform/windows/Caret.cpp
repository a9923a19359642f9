// The caret, drawn inverted over the client image by the window's widget.
#include "platform/windows/Caret.h"

#include <QObject>
#include <QTimerEvent>

#include "platform/windows/GuiThread.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace {

// The one caret state shared by all functions here. A null Owner means that no caret exists; the
// caret is visible only while Hide is 0.
struct CaretState {
  HWND Owner = nullptr;
  int Width = 1, Height = 1;
  int Hide = 1;  // a new caret is hidden
  TPoint Pos;
  bool BlinkOn = true;
} g_Caret;

void Repaint() {
  std::shared_ptr<wnd::Window> w = wnd::Find(g_Caret.Owner);
  // update() only queues a paint, so callers may change g_Caret right after this call and the
  // later paint sees the new state.
  if (w && w->Client) w->Client->update(QRect(g_Caret.Pos.X, g_Caret.Pos.Y, g_Caret.Width, g_Caret.Height));
}

class TBlinker : public QObject {
 public:
  int TimerId = 0;
  void Start() {
    // A running timer is kept, so repeated Start calls never leave a second one behind.
    if (!TimerId) TimerId = startTimer(static_cast<int>(GetCaretBlinkTime()));
  }
  void Stop() {
    if (TimerId) killTimer(TimerId);
    TimerId = 0;
  }

 protected:
  void timerEvent(QTimerEvent*) override {
    g_Caret.BlinkOn = !g_Caret.BlinkOn;
    Repaint();
  }
};

TBlinker* Blinker() {
  static TBlinker* b = new TBlinker();  // lives as long as the process
  return b;
}

}  // namespace

namespace wnd {

// Resets the state without a repaint or a thread check, unlike DestroyCaret.
void ForgetCaret(HWND h) {
  if (g_Caret.Owner == h) {
    g_Caret = CaretState{};
    Blinker()->Stop();
  }
}

bool CaretRectFor(HWND h, QRect* rect) {
  if (h != g_Caret.Owner || g_Caret.Hide > 0 || !g_Caret.BlinkOn) return false;
  *rect = QRect(g_Caret.Pos.X, g_Caret.Pos.Y, g_Caret.Width, g_Caret.Height);
  return true;
}

}  // namespace wnd

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!wnd::GuiThreadOnly("CreateCaret") || !IsWindow(hwnd)) return 0;
  (void)bitmap;
  // Removes an existing caret first, so its area is repainted and its timer stopped; with none, it
  // just returns 0.
  DestroyCaret();
  g_Caret.Owner = hwnd;
  g_Caret.Width = width > 0 ? width : 1;
  g_Caret.Height = height > 0 ? height : 1;
  g_Caret.Hide = 1;
  g_Caret.Pos = TPoint{};
  return 1;
}

BOOL DestroyCaret() {
  if (!wnd::GuiThreadOnly("DestroyCaret") || !g_Caret.Owner) return 0;
  // Must precede the reset, because Repaint takes the owner and the rectangle from g_Caret.
  Repaint();
  g_Caret = CaretState{};
  Blinker()->Stop();
  return 1;
}

BOOL ShowCaret(HWND hwnd) {
  if (!wnd::GuiThreadOnly("ShowCaret") || !g_Caret.Owner || (hwnd && hwnd != g_Caret.Owner)) return 0;
  // The count stops at 0, so surplus ShowCaret calls do not offset a later HideCaret.
  if (g_Caret.Hide > 0) --g_Caret.Hide;
  if (g_Caret.Hide == 0) {
    g_Caret.BlinkOn = true;
    Blinker()->Start();
    Repaint();
  }
  return 1;
}

BOOL HideCaret(HWND hwnd) {
  if (!wnd::GuiThreadOnly("HideCaret") || !g_Caret.Owner || (hwnd && hwnd != g_Caret.Owner)) return 0;
  ++g_Caret.Hide;
  // Only the step from shown to hidden has anything to stop or erase; deeper calls just count.
  if (g_Caret.Hide == 1) {
    Blinker()->Stop();
    Repaint();
  }
  return 1;
}

BOOL SetCaretPos(int x, int y) {
  if (!wnd::GuiThreadOnly("SetCaretPos") || !g_Caret.Owner) return 0;
  // The first repaint covers the old place, the second the new one.
  Repaint();
  g_Caret.Pos = TPoint{x, y};
  g_Caret.BlinkOn = true;
  Repaint();
  return 1;
}

BOOL GetCaretPos(TPoint* point) {
  if (!g_Caret.Owner || !point) return 0;
  *point = g_Caret.Pos;
  return 1;
}

// In milliseconds, as startTimer takes it; a full on and off cycle lasts 1060.
UINT GetCaretBlinkTime() { return 530; }

}  // namespace kelbox
