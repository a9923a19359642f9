// Sending, posting, peeking, and messages to destroyed windows.
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// All three values lie between WM_USER and WM_USER + 200, the range the tests pass to Messages(),
// so a new constant must stay inside it to be seen. They ascend from kA to kC, which lets a test
// post them in another order and tell queue order from numeric order.
constexpr UINT kA = WM_USER + 113, kB = WM_USER + 115, kC = WM_USER + 118;

TEST(Messages, PostedMessageRunsOnlyAfterTheCurrentHandlerReturns) {
  Recorder r;
  std::vector<String> trace;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == kA) {
      trace.push_back(u"handler begins");
      // Posting only queues kB. Its branch runs when ProcessMessages pumps the queue, so the trace
      // checked before that call holds just the two handler entries.
      PostMessage(r.Handle, kB, 7, 9);
      trace.push_back(u"handler ends");
    } else if (m.Msg == kB) {
      trace.push_back(u"posted");
      EXPECT_EQ(m.WParam, 7u);
      EXPECT_EQ(m.LParam, 9);
    }
  };
  SendMessage(r.Handle, kA, 0, 0);
  EXPECT_EQ(trace, (std::vector<String>{u"handler begins", u"handler ends"}));
  ProcessMessages();
  EXPECT_EQ(trace, (std::vector<String>{u"handler begins", u"handler ends", u"posted"}));
}

TEST(Messages, PostedMessagesKeepTheirOrderAndSendAnswersAtOnce) {
  Recorder r;
  r.OnMessage = [](TMessage& m) {
    if (m.Msg == kA) m.Result = 42;
  };
  PostMessage(r.Handle, kC, 1, 0);
  PostMessage(r.Handle, kA, 2, 0);
  PostMessage(r.Handle, kB, 3, 0);
  // The three posted messages are still queued here. The send bypasses them and brings back the
  // handler's 42 directly.
  EXPECT_EQ(SendMessage(r.Handle, kA, 0, 0), 42);
  // The sent kA was recorded too; left in, it would stand before the three posted ones in the list
  // compared below.
  r.Clear();
  ProcessMessages();
  EXPECT_EQ(r.Messages(WM_USER, WM_USER + 200), (std::vector<UINT>{kC, kA, kB}));
}

TEST(Messages, MessageToADestroyedWindowIsDropped) {
  int calls = 0;
  TCreateWindowParams p;
  p.Width = 50;
  p.Height = 50;
  p.WndProc = [&calls](TMessage& m) {
    // Creation and destruction messages reach this procedure as well but are numbered below
    // WM_USER, so they don't count.
    if (m.Msg >= WM_USER) ++calls;
  };
  HWND h = CreateWindowEx(p);
  ASSERT_TRUE(IsWindow(h));
  EXPECT_TRUE(PostMessage(h, kA, 0, 0));
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
  ProcessMessages();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(SendMessage(h, kA, 0, 0), 0);
  EXPECT_FALSE(PostMessage(h, kA, 0, 0));
  EXPECT_EQ(calls, 0);
  // A new window never gets the old handle.
  HWND h2 = CreateWindowEx(p);
  EXPECT_NE(h2, h);
  DestroyWindow(h2);
}

TEST(Messages, WindowDestroyingItselfInItsHandlerGetsNothingMore) {
  Recorder r;
  SetFocus(r.Handle);
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_KEYDOWN) DestroyWindow(r.Handle);
  };
  HWND h = r.Handle;
  Key(h, QEvent::KeyPress, Qt::Key_A, "a");
  EXPECT_FALSE(IsWindow(h));
  // Pressing a printable key normally brings WM_CHAR after WM_KEYDOWN. Here the window is gone
  // before the character could be delivered.
  EXPECT_TRUE(r.Only(WM_CHAR).empty());
  EXPECT_EQ(r.Only(WM_DESTROY).size(), 1u);
  ProcessMessages();
}

TEST(Messages, DestroyReachesChildrenAfterTheParent) {
  std::vector<String> order;
  Recorder parent;
  Recorder child(50, 50, parent.Handle);
  parent.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) order.push_back(u"parent destroy");
    if (m.Msg == WM_NCDESTROY) order.push_back(u"parent ncdestroy");
  };
  child.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_DESTROY) order.push_back(u"child destroy");
    if (m.Msg == WM_NCDESTROY) order.push_back(u"child ncdestroy");
  };
  HWND c = child.Handle;
  DestroyWindow(parent.Handle);
  EXPECT_FALSE(IsWindow(c));
  // WM_DESTROY travels from parent to child, while WM_NCDESTROY comes back from child to parent,
  // so the parent's is the last message of all.
  EXPECT_EQ(order, (std::vector<String>{u"parent destroy", u"child destroy", u"child ncdestroy",
                                        u"parent ncdestroy"}));
}

TEST(Messages, CreationMessagesComeInOrderAndTellTheHandle) {
  std::vector<UINT> order;
  std::vector<HWND> told;
  TCreateWindowParams p;
  p.Style = WS_VISIBLE;
  p.Width = 50;
  p.Height = 40;
  // Answers 0 to everything, WM_NCCREATE included: creation goes on.
  p.WndProc = [&](TMessage& m) {
    order.push_back(m.Msg);
    // Both messages carry the creation parameters in LParam, with Handle already filled in before
    // CreateWindowEx has returned.
    if (m.Msg == WM_NCCREATE || m.Msg == WM_CREATE)
      told.push_back(reinterpret_cast<const TCreateWindowParams*>(m.LParam)->Handle);
  };
  HWND h = CreateWindowEx(p);
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(order, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_NCCALCSIZE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_EQ(told, (std::vector<HWND>{h, h}));
  EXPECT_EQ(DefWindowProc(h, WM_NCCREATE, 0, 0), 1);
  DestroyWindow(h);
}

TEST(Messages, PeekMessageTakesPostedMessagesByRange) {
  Recorder r;
  PostMessage(r.Handle, kA, 1, 0);
  PostMessage(r.Handle, kB, 2, 0);
  MSG m;
  // The range skips kA, which was posted first, and PM_NOREMOVE leaves kB queued for the next call
  // to take.
  ASSERT_TRUE(PeekMessage(&m, r.Handle, kB, kB, PM_NOREMOVE));
  EXPECT_EQ(m.message, kB);
  ASSERT_TRUE(PeekMessage(&m, nullptr, kB, kB, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, nullptr, kB, kB, PM_REMOVE));
  r.Clear();
  ProcessMessages();
  EXPECT_EQ(r.Messages(WM_USER, WM_USER + 200), (std::vector<UINT>{kA}));
  // This relies on the failed peek having left m untouched: it still holds the kB removed before.
  // Dispatching hands it straight to the window, after the kA that ProcessMessages delivered.
  EXPECT_EQ(DispatchMessage(&m), 0);
  EXPECT_EQ(r.Messages(WM_USER, WM_USER + 200), (std::vector<UINT>{kA, kB}));
}

TEST(Messages, RegisteredMessagesAreUniquePerName) {
  UINT a = RegisterWindowMessage(u"commdlg_help");
  EXPECT_GE(a, 0xC000u);
  // Names are matched without regard to case, so both spellings share one number.
  EXPECT_EQ(RegisterWindowMessage(u"COMMDLG_HELP"), a);
  EXPECT_NE(RegisterWindowMessage(u"commdlg_FindReplace"), a);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST(Messages, WindowTextGoesThroughTheProcedure) {
  Recorder r;
  EXPECT_TRUE(SetWindowText(r.Handle, u"表格"));
  EXPECT_EQ(GetWindowText(r.Handle), u"表格");
  EXPECT_EQ(r.Only(WM_SETTEXT).size(), 1u);
  EXPECT_EQ(GetWindowText(nullptr), u"");
}

TEST(Messages, GeometryAndSizeMessages) {
  Recorder parent(300, 200);
  Recorder child(100, 60, parent.Handle, WS_VISIBLE | WS_BORDER);
  TRect rc;
  ASSERT_TRUE(GetClientRect(child.Handle, &rc));
  EXPECT_EQ(rc, Rect(0, 0, 98, 58));  // the border takes a pixel on each side
  TPoint p{0, 0};
  ClientToScreen(child.Handle, &p);
  TPoint q{0, 0};
  ClientToScreen(parent.Handle, &q);
  // One of the 11 pixels is the child's own border; the other 10 are the offset of its outer edge
  // within the parent's client area.
  EXPECT_EQ(p.X - q.X, 11);
  EXPECT_EQ(p.Y - q.Y, 11);
  TPoint m{0, 0};
  MapWindowPoints(child.Handle, parent.Handle, &m, 1);
  EXPECT_EQ(m, (TPoint{11, 11}));
  // Drops the messages recorded since creation, so the counts below cover the move alone.
  child.Clear();
  MoveWindow(child.Handle, 20, 30, 150, 80, 1);
  auto sizes = child.Only(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  // WM_SIZE reports the client size, width in the low word and height in the high: 150 - 2 = 148
  // and 80 - 2 = 78.
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(sizes[0].LParam)), 148);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(sizes[0].LParam)), 78);
  EXPECT_EQ(child.Only(WM_MOVE).size(), 1u);
  EXPECT_EQ(ChildWindowFromPoint(parent.Handle, TPoint{25, 35}), child.Handle);
  ShowWindow(child.Handle, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(child.Handle));
  // The point still lies within the child's rectangle, but a hidden child is passed over and the
  // parent itself is the answer.
  EXPECT_EQ(ChildWindowFromPoint(parent.Handle, TPoint{25, 35}), parent.Handle);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
