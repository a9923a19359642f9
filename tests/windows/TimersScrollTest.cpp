// Timers and the window scroll bars.
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "platform/windows/ScrollBars.h"
#include "platform/windows/Timers.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Runs window timers and scroll bars through the message loop and checks what reaches the window.
// The timer tests pump messages in real time and count ticks. The scroll bar tests find the
// QScrollBar that belongs to a window, send it mouse events or change its range and position
// through the window calls, then compare the recorded messages, the reported position and the
// bar's own value or pixels. A Recorder supplies the window in each test, and its log is cleared
// after setup where messages are counted.
void PumpFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) ProcessMessages();
}

TEST(Timers, WmTimerArrivesAndStopsAfterKillTimer) {
  Recorder r;
  int ticks = 0;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == 1) ++ticks;
  };
  EXPECT_EQ(SetTimer(r.Handle, 1, 10, nullptr), 1u);
  QElapsedTimer t;
  // The two second limit turns a timer that never fires into a failed check instead of an endless
  // loop.
  t.start();
  while (ticks < 2 && t.elapsed() < 2000) ProcessMessages();
  EXPECT_GE(ticks, 2);
  EXPECT_TRUE(KillTimer(r.Handle, 1));
  int after = ticks;
  // Six periods of the 10 ms timer pass here, so one that was still running would have raised the
  // count.
  PumpFor(60);
  EXPECT_EQ(ticks, after);
  EXPECT_FALSE(KillTimer(r.Handle, 1));
}

TEST(Timers, TimerOfADestroyedWindowStops) {
  // Allocated on the heap so that the window can be destroyed in the middle of the test; the
  // handle is copied first because r dangles after the delete.
  auto* r = new Recorder();
  HWND h = r->Handle;
  SetTimer(h, 5, 10, nullptr);
  delete r;
  PumpFor(40);  // nothing is delivered to the freed recorder
  EXPECT_FALSE(KillTimer(h, 5));
  EXPECT_EQ(SetTimer(h, 5, 10, nullptr), 0u);
}

// Asks the style where the thumb is, in the bar's own coordinates. The option is filled by hand
// from the bar's public getters, since QScrollBar's initStyleOption is protected.
QRect SliderRect(QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// Searches below the parent of the window's widget, so the bar may sit beside that widget. Returns
// null when no vertical bar is visible, which callers must check.
QScrollBar* VerticalBar(HWND h) {
  for (QScrollBar* b : Widget(h)->parentWidget()->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical && b->isVisible()) return b;
  return nullptr;
}

TEST(ScrollBars, RangeShowsTheBarAndShrinksTheClientArea) {
  Recorder r(200, 150);
  TRect rc;
  GetClientRect(r.Handle, &rc);
  EXPECT_EQ(rc.Right, 200);
  r.Clear();
  SetScrollRange(r.Handle, SB_VERT, 0, 500, 1);
  EXPECT_NE(GetWindowLong(r.Handle, GWL_STYLE) & WS_VSCROLL, 0);
  GetClientRect(r.Handle, &rc);
  EXPECT_EQ(rc.Right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  auto sizes = r.Only(WM_SIZE);
  // Showing the bar must report the narrower client area once, with the new width in the low word
  // of LParam.
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sizes[0].LParam)), rc.Right);
  // Positions stay inside the range; a zero range hides the bar again.
  EXPECT_EQ(SetScrollPos(r.Handle, SB_VERT, 900, 1), 0);
  EXPECT_EQ(GetScrollPos(r.Handle, SB_VERT), 500);
  SetScrollPos(r.Handle, SB_VERT, -5, 1);
  EXPECT_EQ(GetScrollPos(r.Handle, SB_VERT), 0);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  // The highest position is nMax - nPage + 1 = 99 - 10 + 1 = 90, so 95 is cut to 90. SetScrollInfo
  // returns the resulting position, whereas SetScrollPos above returned the previous one.
  si.nPos = 95;
  EXPECT_EQ(SetScrollInfo(r.Handle, SB_VERT, &si, 1), 90);  // the page covers the last ten
  SetScrollRange(r.Handle, SB_VERT, 0, 0, 1);
  EXPECT_EQ(GetWindowLong(r.Handle, GWL_STYLE) & WS_VSCROLL, 0);
  GetClientRect(r.Handle, &rc);
  EXPECT_EQ(rc.Right, 200);
}

TEST(ScrollBars, DragSendsThumbTrackThenThumbPositionAndEndScroll) {
  Recorder r(200, 300);
  SetScrollRange(r.Handle, SB_VERT, 0, 1000, 1);
  QScrollBar* bar = VerticalBar(r.Handle);
  ASSERT_NE(bar, nullptr);
  // Starts below any valid position, so the later check for more than 0 also proves that the
  // tracking branch ran.
  int trackSeen = -1;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_VSCROLL && LOWORD(m.WParam) == SB_THUMBTRACK) {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(r.Handle, SB_VERT, &si);
      trackSeen = si.nTrackPos;
      EXPECT_EQ(GetScrollPos(r.Handle, SB_VERT), 0);  // the bar does not move by itself
    }
    // The window itself applies the position once the thumb is released; the range of 1000 fits
    // the 16 bits that the message carries.
    if (m.Msg == WM_VSCROLL && LOWORD(m.WParam) == SB_THUMBPOSITION)
      SetScrollPos(r.Handle, SB_VERT, static_cast<SHORT>(HIWORD(m.WParam)), 1);
  };
  r.Clear();
  // The press has to land on the thumb to begin a drag.
  QPoint start = SliderRect(bar).center();
  QPoint end = start + QPoint(0, 60);
  auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
    QMouseEvent e(t, QPointF(p), QPointF(bar->mapToGlobal(p)), Qt::LeftButton, b, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &e);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, end, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, end, Qt::NoButton);
  std::vector<WORD> codes;
  for (auto& m : r.Only(WM_VSCROLL)) codes.push_back(LOWORD(m.WParam));
  // Stops the test before codes.size() - 2 could index outside the vector. The number of tracking
  // messages is left open.
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), SB_THUMBTRACK);
  EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(codes.back(), SB_ENDSCROLL);
  EXPECT_GT(trackSeen, 0);
  int finalPos = static_cast<SHORT>(HIWORD(r.Only(WM_VSCROLL)[codes.size() - 2].WParam));
  EXPECT_EQ(finalPos, trackSeen);
  EXPECT_EQ(GetScrollPos(r.Handle, SB_VERT), finalPos);
  EXPECT_EQ(bar->value(), finalPos);
}

TEST(ScrollBars, ArrowClickSendsLineStepAndEndScrollWithoutMoving) {
  Recorder r(200, 300);
  SetScrollRange(r.Handle, SB_VERT, 0, 1000, 1);
  QScrollBar* bar = VerticalBar(r.Handle);
  ASSERT_NE(bar, nullptr);
  r.Clear();
  // Three pixels above the bottom edge, which falls on the down arrow.
  QPoint bottomArrow(bar->width() / 2, bar->height() - 3);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(bottomArrow), QPointF(bar->mapToGlobal(bottomArrow)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(bottomArrow), QPointF(bar->mapToGlobal(bottomArrow)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &release);
  std::vector<WORD> codes;
  for (auto& m : r.Only(WM_VSCROLL)) codes.push_back(LOWORD(m.WParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  // No handler is set here, so nothing answers SB_LINEDOWN and the position has to stay at 0.
  EXPECT_EQ(GetScrollPos(r.Handle, SB_VERT), 0);
  EXPECT_EQ(bar->value(), 0);
}

// Counts the paints a widget receives.
class TPaintCounter : public QObject {
 public:
  int Count = 0;
  // Returns false so that the bar still receives the event and paints as usual.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// A move that leaves the thumb where it was is not painted, and the bar's
// pixels are then exactly what a paint would give; a move of the thumb,
// reaching either end (greyed arrows), a new range or disabling paints.
TEST(ScrollBars, RepaintsOnlyWhatChangesItsPixels) {
  Recorder r(200, 300);
  // The bar is at most 300 pixels high, so a pixel stands for more than 3000 positions and a
  // single line cannot move the thumb visibly.
  SetScrollRange(r.Handle, SB_VERT, 0, 1000000, 1);
  QScrollBar* bar = VerticalBar(r.Handle);
  ASSERT_NE(bar, nullptr);
  SetScrollPos(r.Handle, SB_VERT, 500000, 1);
  // Delivers the paints left over from the setup before the counter is installed.
  ProcessMessages();
  TPaintCounter paints;
  bar->installEventFilter(&paints);
  struct TStep {
    const char* What;
    std::function<void()> Do;
    bool Paints;
  };
  // The order matters, as each step starts from the position the previous one left: 999999 counts
  // as leaving the end only because the bar stood at 1000000.
  const TStep steps[] = {
      {"one line down", [&] { SetScrollPos(r.Handle, SB_VERT, 500001, 1); }, false},
      {"one line up", [&] { SetScrollPos(r.Handle, SB_VERT, 500000, 1); }, false},
      {"a tenth down", [&] { SetScrollPos(r.Handle, SB_VERT, 600000, 1); }, true},
      {"to the end", [&] { SetScrollPos(r.Handle, SB_VERT, 1000000, 1); }, true},
      {"a line back from the end", [&] { SetScrollPos(r.Handle, SB_VERT, 999999, 1); }, true},
      {"a shorter range", [&] { SetScrollRange(r.Handle, SB_VERT, 0, 999999, 1); }, true},
      {"to the start", [&] { SetScrollPos(r.Handle, SB_VERT, 0, 1); }, true},
      {"a line from the start", [&] { SetScrollPos(r.Handle, SB_VERT, 1, 1); }, true},
      {"disabled", [&] { EnableScrollBar(r.Handle, SB_VERT, ESB_DISABLE_BOTH); }, true},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    const QImage before = bar->grab().toImage();
    // grab() paints the bar too, so the count is reset after it, and the second grab comes only
    // after the count has been checked.
    paints.Count = 0;
    step.Do();
    ProcessMessages();
    EXPECT_EQ(paints.Count > 0, step.Paints);
    if (!step.Paints) {
      EXPECT_EQ(bar->grab().toImage(), before);
    }
  }
  bar->removeEventFilter(&paints);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
