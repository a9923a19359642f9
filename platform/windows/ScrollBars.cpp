// The window scroll bars: state, visibility, and the scroll messages their
// clicks and drags send.
#include "platform/windows/ScrollBars.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

using wnd::ScrollBarState;
using wnd::Window;

namespace wnd {
extern int g_InputDepth;
void NotifyPosChanged(HWND h, UINT flags, TSize oldClient, QPoint oldClientPos);
QPoint ClientPosInParent(const Window& w);
}  // namespace wnd

namespace {

// The state lives in the record: it stays valid while the caller holds the
// record (see Find).
ScrollBarState* Bar(Window* w, int bar) {
  if (!w) return nullptr;
  if (bar == SB_HORZ) return &w->HBar;
  if (bar == SB_VERT) return &w->VBar;
  return nullptr;
}
ScrollBarState* Bar(const std::shared_ptr<Window>& w, int bar) { return Bar(w.get(), bar); }
// A record found just for this call could be freed before the state is used.
ScrollBarState* Bar(std::shared_ptr<Window>&& w, int bar) = delete;

void Send(HWND h, bool vertical, WORD code, int pos) {
  ++wnd::g_InputDepth;
  SendMessage(h, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(static_cast<SHORT>(pos))), 0);
  --wnd::g_InputDepth;
}

// Shows what the state says; the bar itself never moves the position.
void Refresh(ScrollBarState& s) {
  if (!s.Bar) return;
  QSignalBlocker block(s.Bar);
  s.Bar->setRange(s.Min, s.MaxPos());
  s.Bar->setPageStep(s.Page > 0 ? static_cast<int>(s.Page) : 1);
  if (!s.Tracking) s.Bar->setValue(s.Pos);
  s.Bar->setEnabled(s.Enabled);
}

// Watches button releases on a bar: the end of a click on an arrow or the
// trough is SB_ENDSCROLL; wheels over the bar belong to the window.
class TBarFilter : public QObject {
 public:
  TBarFilter(HWND h, bool vertical, QObject* parent) : QObject(parent), FHandle(h), FVertical(vertical) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    std::shared_ptr<Window> w = wnd::Find(FHandle);
    ScrollBarState* s = Bar(w, FVertical ? SB_VERT : SB_HORZ);
    if (!s) return false;
    if (e->type() == QEvent::Wheel) {
      if (w->Client) {
        QWidget* client = w->Client;
        return wnd::TranslateInput(FHandle, client, e);
      }
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && s->Stepping) {
      s->Stepping = false;
      Send(FHandle, FVertical, SB_ENDSCROLL, 0);
    }
    (void)o;
    return false;
  }

 private:
  HWND FHandle;
  bool FVertical;
};

// A window scrolled by a line over a long range moves its position but
// rarely the thumb by a pixel: such a move leaves the bar's pixels as they
// are, so it is not painted again. Anything else that shows (range, page,
// enabled state, a press, the arrows greyed at either end) still repaints.
class TWindowScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override {
    if (change == SliderValueChange && FPainted && Look() == FShown &&
        !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this))
      return;
    QScrollBar::sliderChange(change);
  }
  void paintEvent(QPaintEvent* e) override {
    FShown = Look();
    FPainted = true;
    QScrollBar::paintEvent(e);
  }

 private:
  struct TLook {
    QRect Thumb;
    bool AtMin = false, AtMax = false, Down = false;
    bool operator==(const TLook&) const = default;
  };
  TLook Look() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return TLook{style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this),
                 value() == minimum(), value() == maximum(), isSliderDown()};
  }
  TLook FShown;
  bool FPainted = false;
};

void EnsureBar(Window& w, bool vertical) {
  ScrollBarState& s = vertical ? w.VBar : w.HBar;
  if (s.Bar || !w.Frame) return;
  QScrollBar* bar = new TWindowScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, w.Frame);
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setTracking(false);
  bar->hide();
  s.Bar = bar;
  HWND h = w.Handle;
  bar->installEventFilter(new TBarFilter(h, vertical, bar));
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [h, vertical, bar](int action) {
    std::shared_ptr<Window> win = wnd::Find(h);
    ScrollBarState* st = Bar(win, vertical ? SB_VERT : SB_HORZ);
    if (!st) return;
    if (action == QAbstractSlider::SliderMove) {
      // Moves come through sliderMoved while the thumb is dragged; any
      // other move (the release after a drag) shows the window's position.
      if (!bar->isSliderDown()) bar->setSliderPosition(st->Pos);
      return;
    }
    WORD code;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      default: return;
    }
    // Undo the bar's own step: the position is the window's to set.
    bar->setSliderPosition(st->Pos);
    st->Stepping = true;
    Send(h, vertical, code, st->Pos);
  });
  QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [h, vertical, bar] {
    std::shared_ptr<Window> win = wnd::Find(h);
    ScrollBarState* st = Bar(win, vertical ? SB_VERT : SB_HORZ);
    if (!st) return;
    st->Tracking = true;
    st->TrackPos = bar->sliderPosition();
  });
  QObject::connect(bar, &QAbstractSlider::sliderMoved, bar, [h, vertical](int pos) {
    std::shared_ptr<Window> win = wnd::Find(h);
    ScrollBarState* st = Bar(win, vertical ? SB_VERT : SB_HORZ);
    if (!st) return;
    st->Tracking = true;
    st->TrackPos = pos;
    Send(h, vertical, SB_THUMBTRACK, pos);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [h, vertical, bar] {
    std::shared_ptr<Window> win = wnd::Find(h);
    ScrollBarState* st = Bar(win, vertical ? SB_VERT : SB_HORZ);
    if (!st) return;
    int pos = bar->sliderPosition();
    st->TrackPos = pos;
    Send(h, vertical, SB_THUMBPOSITION, pos);
    if (win->Dead) return;
    st->Tracking = false;
    Send(h, vertical, SB_ENDSCROLL, 0);
    if (!win->Dead) Refresh(*st);
  });
}

// Shows or hides a bar; the client area changes and WM_SIZE follows.
void SetShown(HWND h, int bar, bool shown) {
  std::shared_ptr<Window> w = wnd::Find(h);
  ScrollBarState* s = Bar(w, bar);
  if (!s || s->Shown == shown) return;
  EnsureBar(*w, bar == SB_VERT);
  TSize oldClient{w->ClientInFrame.width(), w->ClientInFrame.height()};
  QPoint oldPos = wnd::ClientPosInParent(*w);
  s->Shown = shown;
  DWORD style = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (shown) w->Style |= style;
  else w->Style &= ~style;
  Refresh(*s);
  wnd::Layout(*w, false);
  wnd::NotifyPosChanged(h, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED, oldClient, oldPos);
}

void Clamp(ScrollBarState& s) {
  if (s.Pos > s.MaxPos()) s.Pos = s.MaxPos();
  if (s.Pos < s.Min) s.Pos = s.Min;
}

}  // namespace

namespace wnd {

// Scroll bars asked for by the window style at creation: shown, with the
// platform's initial range 0..100, and no messages yet.
void InitScrollBars(Window& w) {
  for (bool vertical : {false, true}) {
    if (!(w.Style & (vertical ? WS_VSCROLL : WS_HSCROLL))) continue;
    EnsureBar(w, vertical);
    ScrollBarState& s = vertical ? w.VBar : w.HBar;
    s.Max = 100;
    s.Shown = true;
    Refresh(s);
  }
}

}  // namespace wnd

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  ScrollBarState* s = Bar(w, bar);
  if (!s || !info) return 0;
  (void)redraw;
  if (info->fMask & SIF_RANGE) {
    s->Min = info->nMin;
    s->Max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) {
    int64_t span = static_cast<int64_t>(s->Max) - s->Min + 1;
    s->Page = static_cast<UINT>(std::min<int64_t>(info->nPage, std::max<int64_t>(span, 0)));
  }
  if (info->fMask & SIF_POS) s->Pos = info->nPos;
  Clamp(*s);
  int pos = s->Pos;
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool scrollable = s->Scrollable();
    if (info->fMask & SIF_DISABLENOSCROLL) {
      s->Enabled = scrollable;
      if (scrollable || s->Shown) SetShown(hwnd, bar, true);
    } else {
      s->Enabled = true;
      SetShown(hwnd, bar, scrollable);
    }
  }
  // Showing or hiding the bar sent WM_SIZE, whose handler may have
  // destroyed the window.
  if (!w->Dead) Refresh(*s);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  ScrollBarState* s = Bar(w, bar);
  if (!s || !info) return 0;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->Min;
    info->nMax = s->Max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->Page;
  if (info->fMask & SIF_POS) info->nPos = s->Pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->Tracking ? s->TrackPos : s->Pos;
  return 1;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  ScrollBarState* s = Bar(w, bar);
  if (!s) return 0;
  (void)redraw;
  int old = s->Pos;
  s->Pos = pos;
  Clamp(*s);
  Refresh(*s);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  ScrollBarState* s = Bar(w, bar);
  return s ? s->Pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO si;
  si.fMask = SIF_RANGE;
  si.nMin = min;
  si.nMax = max;
  if (!Bar(wnd::Find(hwnd).get(), bar)) return 0;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return 1;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  ScrollBarState* s = Bar(w, bar);
  if (!s) return 0;
  if (min) *min = s->Min;
  if (max) *max = s->Max;
  return 1;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return 0;
  if (bar == SB_BOTH) {
    SetShown(hwnd, SB_HORZ, show != 0);
    SetShown(hwnd, SB_VERT, show != 0);
    return 1;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  SetShown(hwnd, bar, show != 0);
  return 1;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  std::shared_ptr<Window> w = wnd::Find(hwnd);
  if (!w) return 0;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
    ScrollBarState* s = Bar(w, b);
    s->Enabled = arrows == ESB_ENABLE_BOTH;
    Refresh(*s);
  }
  return 1;
}

}  // namespace kelbox
