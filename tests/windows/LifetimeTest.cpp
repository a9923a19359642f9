// Windows whose procedure destroys them (or their parent) while the layer
// is still creating or painting them: creation gives no handle, the window
// records, procedures and widgets go, and nothing reaches the dead handle
// afterwards.
#include <QApplication>
#include <QScrollBar>
#include <QThread>
#include <optional>

#include "platform/windows/ScrollBars.h"
#include "platform/windows/Timers.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr UINT kPing = WM_USER + 77;

const char* Name(UINT msg) {
  switch (msg) {
    case WM_NCCREATE: return "WM_NCCREATE";
    case WM_CREATE: return "WM_CREATE";
    case WM_SIZE: return "WM_SIZE";
    case WM_MOVE: return "WM_MOVE";
    case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
    case WM_PAINT: return "WM_PAINT";
    case WM_ERASEBKGND: return "WM_ERASEBKGND";
    default: return "?";
  }
}

// A window procedure that learns its handle from WM_NCCREATE, posts itself
// a message, starts a timer and invalidates itself there (all of which must
// die with the window), and destroys its window or its parent when the
// chosen message arrives.
struct Doomed {
  UINT KillAt = 0;
  int KillCode = -1;      // when not negative, only a message with this low word of WParam
  HWND Victim = nullptr;  // nullptr: the window itself
  HWND Handle = nullptr;
  bool Armed = true;
  bool BeginPaintFirst = false;  // at WM_PAINT: destroy between BeginPaint and EndPaint
  std::vector<UINT> Log;
  std::weak_ptr<int> Procedure;  // expires when the layer lets go of the procedure
  // What painting saw after the window died.
  HDC PaintDC = reinterpret_cast<HDC>(1);
  BOOL Filled = -1, Ended = -1;

  HWND Create(HWND parent, DWORD style) {
    auto token = std::make_shared<int>(0);
    Procedure = token;
    TCreateWindowParams p;
    p.Style = style;
    p.X = 10;
    p.Y = 10;
    p.Width = 120;
    p.Height = 80;
    p.Parent = parent;
    p.WndProc = [this, token](TMessage& m) { Handle_(m); };
    return CreateWindowEx(p);
  }

  void Kill() { DestroyWindow(Victim ? Victim : Handle); }

  void Handle_(TMessage& m) {
    Log.push_back(m.Msg);
    if (m.Msg == WM_NCCREATE) {
      Handle = reinterpret_cast<const TCreateWindowParams*>(m.LParam)->Handle;
      PostMessage(Handle, kPing, 0, 0);
      SetTimer(Handle, 1, 1, nullptr);
      InvalidateRect(Handle, nullptr, 1);
    }
    if (Armed && m.Msg == WM_PAINT) {
      if (!BeginPaintFirst && KillAt == WM_PAINT) Kill();
      PAINTSTRUCT ps{};
      PaintDC = BeginPaint(Handle, &ps);
      if (BeginPaintFirst) Kill();
      TRect all = Rect(0, 0, 50, 50);
      HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
      Filled = FillRect(PaintDC, &all, brush);
      DeleteObject(brush);
      Ended = EndPaint(Handle, &ps);
      return;
    }
    if (Armed && m.Msg == KillAt && (KillCode < 0 || LOWORD(m.WParam) == static_cast<WORD>(KillCode))) Kill();
    if (m.Result == 0) DefWindowProc(Handle, m);
  }

  size_t Count(UINT msg) const { return static_cast<size_t>(std::count(Log.begin(), Log.end(), msg)); }
};

// Runs the event loop long enough for a 1 ms timer to have fired.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    ProcessMessages();
    QThread::msleep(5);
  }
  ProcessMessages();
}

// What is left of a window that died: its last message was WM_NCDESTROY and
// nothing reaches it any more, and once the event loop ran, its record and
// procedure are freed.
void ExpectGone(Doomed& d) {
  EXPECT_FALSE(IsWindow(d.Handle));
  EXPECT_EQ(d.Count(WM_DESTROY), 1u);
  EXPECT_EQ(d.Count(WM_NCDESTROY), 1u);
  ASSERT_FALSE(d.Log.empty());
  EXPECT_EQ(d.Log.back(), static_cast<UINT>(WM_NCDESTROY));
  size_t logged = d.Log.size();
  EXPECT_EQ(SendMessage(d.Handle, kPing, 0, 0), 0);
  EXPECT_FALSE(PostMessage(d.Handle, kPing, 0, 0));
  EXPECT_FALSE(InvalidateRect(d.Handle, nullptr, 1));
  EXPECT_FALSE(ShowWindow(d.Handle, SW_SHOW));
  EXPECT_FALSE(SetWindowPos(d.Handle, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
  Settle();  // the ping, the timer and the paint queued before the end
  EXPECT_EQ(d.Log.size(), logged);
}

TEST(Lifetime, WindowDestroyedWhileBeingCreatedGivesNoHandle) {
  enum Shape { TopLevel, Child, ChildKillsParent };
  for (UINT msg : {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}) {
    for (Shape shape : {TopLevel, Child, ChildKillsParent}) {
      SCOPED_TRACE(::testing::Message() << Name(msg) << " shape " << shape);
      qsizetype widgets = QApplication::allWidgets().size();
      {
        std::optional<Recorder> parent;
        if (shape != TopLevel) parent.emplace(300, 200);
        HWND parentHandle = parent ? parent->Handle : nullptr;
        Doomed d;
        d.KillAt = msg;
        if (shape == ChildKillsParent) d.Victim = parentHandle;
        HWND h = d.Create(parentHandle, WS_VISIBLE | WS_BORDER | WS_VSCROLL);
        EXPECT_EQ(h, nullptr);
        ASSERT_NE(d.Handle, nullptr);
        EXPECT_EQ(d.Count(msg), 1u);
        ExpectGone(d);
        if (parent) {
          EXPECT_EQ(IsWindow(parentHandle) != 0, shape == Child);
          EXPECT_TRUE(GetChildWindows(parentHandle).empty());
          EXPECT_EQ(parent->Only(WM_DESTROY).size(), shape == ChildKillsParent ? 1u : 0u);
        }
        parent.reset();
        ProcessMessages();
        EXPECT_TRUE(d.Procedure.expired());
      }
      EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    }
  }
}

TEST(Lifetime, WindowDestroyedWhilePainting) {
  enum Where { AtWmPaint, AfterBeginPaint, AtEraseBackground };
  enum How { EventLoop, UpdateWindowNow, RedrawParentNow };
  for (Where where : {AtWmPaint, AfterBeginPaint, AtEraseBackground}) {
    for (How how : {EventLoop, UpdateWindowNow, RedrawParentNow}) {
      for (bool killParent : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "where " << where << " how " << how << " parent " << killParent);
        qsizetype widgets = QApplication::allWidgets().size();
        {
          Recorder parent(300, 200);
          Doomed d;
          d.Armed = false;
          HWND h = d.Create(parent.Handle, WS_VISIBLE);
          ASSERT_NE(h, nullptr);
          Settle();  // the first paint and the ping, before anything dies
          d.KillAt = where == AtEraseBackground ? WM_ERASEBKGND : WM_PAINT;
          d.BeginPaintFirst = where == AfterBeginPaint;
          if (killParent) d.Victim = parent.Handle;
          d.Armed = true;
          InvalidateRect(h, nullptr, 1);
          switch (how) {
            case EventLoop: ProcessMessages(); break;
            case UpdateWindowNow: EXPECT_TRUE(UpdateWindow(h)); break;
            case RedrawParentNow:
              EXPECT_TRUE(RedrawWindow(parent.Handle, nullptr, nullptr,
                                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW));
              break;
          }
          EXPECT_EQ(d.Count(WM_PAINT), 2u);
          // A DC handed out before the window died went with it; painting
          // on after that draws nothing and ends quietly.
          EXPECT_EQ(d.PaintDC != nullptr, where == AfterBeginPaint);
          EXPECT_FALSE(d.Filled);
          EXPECT_FALSE(d.Ended);
          EXPECT_EQ(IsWindow(parent.Handle) != 0, !killParent);
          ExpectGone(d);
          if (!killParent) {
            EXPECT_TRUE(GetChildWindows(parent.Handle).empty());
          }
          DestroyWindow(parent.Handle);
          ProcessMessages();
          EXPECT_TRUE(d.Procedure.expired());
        }
        EXPECT_EQ(QApplication::allWidgets().size(), widgets);
      }
    }
  }
}

// Every call of the layer that sends a window messages, with the window (or
// its parent) destroyed by the procedure while it answers one of them.
TEST(Lifetime, WindowDestroyedInsideACallThatSendsItMessages) {
  using Step = std::function<void(HWND child, HWND parent)>;
  auto none = [](HWND, HWND) {};
  auto vbar = [](HWND c) { return GetWindowWidget(c)->parentWidget()->findChild<QScrollBar*>(); };
  struct Case {
    const char* Name;
    UINT KillAt;
    int KillCode;
    Step Setup, Act;
  };
  const Case cases[] = {
      {"MoveWindow resizes", WM_SIZE, -1, none, [](HWND c, HWND) { MoveWindow(c, 10, 10, 150, 90, 1); }},
      {"MoveWindow moves", WM_MOVE, -1, none, [](HWND c, HWND) { MoveWindow(c, 30, 30, 120, 80, 1); }},
      {"SetWindowPos shows", WM_SHOWWINDOW, -1, [](HWND c, HWND) { ShowWindow(c, SW_HIDE); },
       [](HWND c, HWND) {
         SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
       }},
      {"ShowWindow hides", WM_SHOWWINDOW, -1, none, [](HWND c, HWND) { ShowWindow(c, SW_HIDE); }},
      {"SetScrollInfo shows a bar", WM_SIZE, -1, none,
       [](HWND c, HWND) {
         SCROLLINFO si;
         si.fMask = SIF_RANGE | SIF_PAGE;
         si.nMin = 0;
         si.nMax = 500;
         si.nPage = 50;
         SetScrollInfo(c, SB_HORZ, &si, 1);
       }},
      {"SetWindowLong swaps the bars", WM_SIZE, -1, none,
       [](HWND c, HWND) {
         LONG style = GetWindowLong(c, GWL_STYLE);
         SetWindowLong(c, GWL_STYLE, (style & ~static_cast<LONG>(WS_VSCROLL)) | static_cast<LONG>(WS_HSCROLL));
       }},
      {"ShowScrollBar hides both", WM_SIZE, -1, none, [](HWND c, HWND) { ShowScrollBar(c, SB_BOTH, 0); }},
      {"SetFocus gives the focus", WM_SETFOCUS, -1, [](HWND, HWND) { SetFocus(nullptr); },
       [](HWND c, HWND) { SetFocus(c); }},
      {"SetFocus takes the focus", WM_KILLFOCUS, -1, [](HWND c, HWND) { SetFocus(c); },
       [](HWND, HWND p) { SetFocus(p); }},
      {"EnableWindow cancels the capture", WM_CANCELMODE, -1, [](HWND c, HWND) { SetCapture(c); },
       [](HWND c, HWND) { EnableWindow(c, 0); }},
      {"EnableWindow", WM_ENABLE, -1, none, [](HWND c, HWND) { EnableWindow(c, 0); }},
      {"SetCapture moves the capture", WM_CAPTURECHANGED, -1, [](HWND c, HWND) { SetCapture(c); },
       [](HWND, HWND p) { SetCapture(p); }},
      {"ScrollWindowEx moves the children", WM_MOVE, -1, none,
       [](HWND, HWND p) {
         ScrollWindowEx(p, 0, 5, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE);
       }},
      {"a timer", WM_TIMER, -1, none, [](HWND, HWND) { Settle(); }},
      {"a posted message", kPing, -1, none,
       [](HWND c, HWND) {
         PostMessage(c, kPing, 0, 0);
         PostMessage(c, kPing, 1, 0);
         ProcessMessages();
       }},
      {"SetWindowText", WM_SETTEXT, -1, none, [](HWND c, HWND) { SetWindowText(c, u"x"); }},
      {"a click", WM_LBUTTONDOWN, -1, none,
       [](HWND c, HWND) { Mouse(c, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton); }},
      {"a scroll bar step", WM_VSCROLL, SB_LINEDOWN, none,
       [vbar](HWND c, HWND) { vbar(c)->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
      {"a scroll bar drag", WM_VSCROLL, SB_THUMBPOSITION, none,
       [vbar](HWND c, HWND) {
         QScrollBar* bar = vbar(c);
         bar->setSliderDown(true);
         bar->setSliderPosition(40);
         bar->setSliderDown(false);
       }},
  };
  for (const Case& c : cases) {
    for (bool killParent : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.Name << (killParent ? ", the parent destroyed" : ""));
      qsizetype widgets = QApplication::allWidgets().size();
      {
        Recorder parent(300, 200);
        Doomed d;
        d.Armed = false;
        HWND h = d.Create(parent.Handle, WS_VISIBLE | WS_VSCROLL);
        ASSERT_NE(h, nullptr);
        Settle();
        c.Setup(h, parent.Handle);
        d.KillAt = c.KillAt;
        d.KillCode = c.KillCode;
        if (killParent) d.Victim = parent.Handle;
        d.Armed = true;
        c.Act(h, parent.Handle);
        EXPECT_GE(d.Count(c.KillAt), 1u);
        EXPECT_EQ(IsWindow(parent.Handle) != 0, !killParent);
        ExpectGone(d);
        DestroyWindow(parent.Handle);
        ProcessMessages();
        EXPECT_TRUE(d.Procedure.expired());
      }
      EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    }
  }
  // The click left the left button down.
  Recorder tidy;
  Mouse(tidy.Handle, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
}

// A subclass that takes itself out while it handles a message finishes
// that message with its own state intact.
TEST(Lifetime, ProcedureReplacedWhileItRuns) {
  Recorder r;
  TWndMethod base = GetWindowProcedure(r.Handle);
  auto seen = std::make_shared<std::vector<String>>();
  auto state = std::make_shared<String>(u"subclass state");
  SetWindowProcedure(r.Handle, [base, seen, state](TMessage& m) {
    if (m.Msg == kPing) {
      HWND self = reinterpret_cast<HWND>(m.WParam);
      SetWindowProcedure(self, base);  // the replaced procedure is dropped here
      seen->push_back(*state);         // ... and still runs
      return;
    }
    base(m);
  });
  std::weak_ptr<String> alive = state;
  state.reset();
  SendMessage(r.Handle, kPing, reinterpret_cast<WPARAM>(r.Handle), 0);
  EXPECT_EQ(*seen, (std::vector<String>{u"subclass state"}));
  EXPECT_TRUE(alive.expired());  // gone once it returned
  r.Clear();
  SendMessage(r.Handle, kPing, 0, 0);
  EXPECT_EQ(r.Only(kPing).size(), 1u);  // the original procedure again
  EXPECT_EQ(seen->size(), 1u);
}

// A handler of WM_DESTROY that destroys another window of the tree being
// destroyed: every window still gets WM_DESTROY and WM_NCDESTROY once.
TEST(Lifetime, DestroyWithinDestroy) {
  for (bool fromChild : {false, true}) {
    SCOPED_TRACE(fromChild ? "a child destroys its parent" : "a parent destroys its child");
    qsizetype widgets = QApplication::allWidgets().size();
    {
      Recorder parent(300, 200);
      Recorder child(100, 60, parent.Handle);
      Recorder grandchild(40, 30, child.Handle);
      HWND p = parent.Handle, c = child.Handle, g = grandchild.Handle;
      if (fromChild) {
        child.OnMessage = [p](TMessage& m) {
          if (m.Msg == WM_DESTROY) DestroyWindow(p);
        };
        DestroyWindow(c);
      } else {
        parent.OnMessage = [c](TMessage& m) {
          if (m.Msg == WM_DESTROY) DestroyWindow(c);
        };
        DestroyWindow(p);
      }
      for (Recorder* r : {&parent, &child, &grandchild}) {
        EXPECT_FALSE(IsWindow(r->Handle));
        EXPECT_EQ(r->Only(WM_DESTROY).size(), 1u);
        EXPECT_EQ(r->Only(WM_NCDESTROY).size(), 1u);
      }
      (void)g;
    }
    ProcessMessages();
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
