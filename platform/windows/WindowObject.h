// Private to the window layer: the window record behind a handle, the
// handle table and the widgets that host a window.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/windows/Cursor.h"
#include "platform/windows/ScrollBars.h"
#include "platform/windows/Window.h"

class QScrollBar;

namespace kelbox::wnd {

class TFrameWidget;
class TClientWidget;
class TImageStore;

struct ScrollBarState {
  int32_t Min = 0;
  int32_t Max = 0;
  UINT Page = 0;
  int32_t Pos = 0;
  int32_t TrackPos = 0;
  bool Shown = false;
  bool Enabled = true;
  bool Tracking = false;   // the thumb is being dragged
  bool Stepping = false;   // an arrow or the trough is held
  QScrollBar* Bar = nullptr;
  // The last position the range reaches (the page covers the rest).
  int32_t MaxPos() const {
    int64_t m = static_cast<int64_t>(Max) - (Page > 0 ? static_cast<int64_t>(Page) - 1 : 0);
    return static_cast<int32_t>(m < Min ? Min : m);
  }
  bool Scrollable() const { return Max > Min && MaxPos() > Min; }
};

struct Window {
  HWND Handle = nullptr;
  HWND Parent = nullptr;
  std::vector<HWND> Children;  // z-order, bottom first
  DWORD Style = 0;
  DWORD ExStyle = 0;
  LONG_PTR Id = 0;
  LONG_PTR UserData = 0;
  String Text;
  // Shared so that a procedure replaced while it runs (a subclass removing
  // itself) lives until it returns.
  std::shared_ptr<const TWndMethod> Proc;
  TRect Bounds;  // in the parent's client coordinates; screen for top-level windows
  QPointer<TFrameWidget> Frame;
  QPointer<TClientWidget> Client;
  QImage Image;  // the client area's pixels
  // The block Image may live in, with spare rows for scrolling it (made by
  // the first scroll that gains by it; ScrollImage.h).
  std::shared_ptr<TImageStore> Store;
  // What was asked to be shown from Image and has not reached the widget's
  // backing store yet: a scroll of the backing store moves those parts with
  // it, stale, so they are asked for again where they land.
  QRegion ToShow;
  QRegion Update;
  QRegion Painted;  // the update region BeginPaint took, shown by EndPaint
  bool Erase = false;
  bool PaintQueued = false;
  bool ShowDrawnQueued = false;  // a request to show what GetDC's DCs drew is queued
  bool Redraw = true;
  bool Painting = false;  // inside BeginPaint .. EndPaint
  bool PaintTaken = false;  // BeginPaint ran during the current WM_PAINT
  ScrollBarState HBar, VBar;
  std::vector<HDC> DCs;  // handed out and not yet released
  bool HasRgn = false;
  QRegion Rgn;
  bool Destroying = false;
  bool Dead = false;
  TSize ClientSize;   // as last announced with WM_SIZE
  QRect ClientInFrame;  // the client area inside the frame widget
  // The frame is asked for its client area (WM_NCCALCSIZE) once the window
  // procedure has seen WM_NCCREATE. A window that answers with another area
  // than its styles' border gives paints its non-client area itself: window
  // DCs draw into NonClient, shown by the frame widget around the client,
  // and NcDirty asks it for a WM_NCPAINT at the frame's next paint.
  bool NcReady = false;
  bool OwnNonClient = false;
  bool NcDirty = false;
  QImage NonClient;
  std::vector<HDC> NcDCs;  // the window DCs among DCs

  int Border() const;
};

// The table. A handle is a number that is never given out twice.
//
// A record found here lives as long as the caller holds it, so a window
// procedure that destroys its window cannot free the record under the code
// that sent it the message. The window may still be dead when that code
// resumes: after any call that can run a window procedure (sending,
// dispatching, showing, sizing, moving, focus, painting, destroying, and
// the Qt calls that move the focus or deliver widget events), check Dead
// before touching the window again. There is no raw-pointer lookup on
// purpose.
//
// The table belongs to the GUI thread (GuiThread.h); IsLiveHandle is the
// one question any thread may ask, and its answer may be stale by the time
// the caller acts on it.
std::shared_ptr<Window> Find(HWND h);
HWND Register(std::shared_ptr<Window> w);
void Unregister(HWND h);
std::vector<HWND> AllWindows();
bool IsLiveHandle(HWND h);

// Lays out border, scroll bars and client area after a change of size or
// frame; resizes the image (the whole client area is then invalid) and
// sends WM_SIZE when the client size changed.
void Layout(Window& w, bool notify);
// Queues the paint request of the window (once).
void SchedulePaint(Window& w);
// Drops the DCs handed out for the window's image.
void DropDCs(Window& w);
// Shows on the widget what the window's DCs from GetDC drew since it was
// last shown, and only that: now, at the next turn of the event loop (once
// however often asked), or then only when something is left to show.
void ShowDrawn(Window& w);
void QueueShowDrawn(Window& w);
void ShowDrawnLater(Window& w);
// How many queued showings were delivered so far: a turn of the loop that
// delivered one asked the widget to paint, which takes a further turn.
unsigned long ShowingsDelivered();
// The client area's origin in the screen.
QPoint ClientOrigin(const Window& w);
QRect FrameRectOnScreen(const Window& w);

// Hooks run when a window leaves the table.
void ForgetTimers(HWND h);
void ForgetCaret(HWND h);
void ForgetInputWindow(HWND h);
// Focus bookkeeping from the widgets (a Qt-side focus change).
void FocusFromQt(HWND h);
// While a key press is handled: a focus change it makes is the keyboard's,
// and the window it lands in shows the focus as the style does for one.
struct KeyScope {
  KeyScope();
  ~KeyScope();
  KeyScope(const KeyScope&) = delete;
  KeyScope& operator=(const KeyScope&) = delete;
};
// Deliver a message to the window's procedure now (the validated send).
LRESULT Dispatch(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
// Time and pointer of the message being dispatched.
void SetMessageContext(DWORD time, TPoint pt);

// Caret drawing for the client widget.
bool CaretRectFor(HWND h, QRect* rect);
// The update region of a window's paint request: sends WM_PAINT if due.
void DeliverPaint(HWND h);

// The widget presenting the frame (border, scroll bars) of a window.
class TFrameWidget : public QWidget {
 public:
  TFrameWidget(HWND h, QWidget* parent);
  HWND Handle() const { return FHandle; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  HWND FHandle;
};

// The widget presenting the client area's image; it receives the input.
class TClientWidget : public QWidget {
 public:
  TClientWidget(HWND h, QWidget* parent);
  HWND Handle() const { return FHandle; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  HWND FHandle;
};

// Input translation (Input.cpp): returns true when the event was taken.
bool TranslateInput(HWND h, QWidget* receiver, QEvent* e);

}  // namespace kelbox::wnd
