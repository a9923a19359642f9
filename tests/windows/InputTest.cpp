// Mouse and keyboard input arrive as the platform's messages, in its order.
#include <QWheelEvent>

#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr UINT kMouseLo = WM_MOUSEFIRST, kMouseHi = WM_MOUSELAST;

TEST(Input, ClickGivesDownThenUpWithClientCoordinatesAndKeys) {
  Recorder r;
  Mouse(r.Handle, QEvent::MouseButtonPress, QPoint(30, 40), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Mouse(r.Handle, QEvent::MouseButtonRelease, QPoint(30, 40), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  auto v = r.Messages(kMouseLo, kMouseHi);
  ASSERT_EQ(v, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  auto down = r.Only(WM_LBUTTONDOWN)[0];
  EXPECT_EQ(down.WParam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
  EXPECT_EQ(GET_X_LPARAM(down.LParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(down.LParam), 40);
  EXPECT_EQ(r.Only(WM_LBUTTONUP)[0].WParam, static_cast<WPARAM>(MK_SHIFT));
  // The platform asks for the hit area and the cursor before the button.
  auto all = r.Messages();
  auto pos = [&](UINT m) { return std::find(all.begin(), all.end(), m) - all.begin(); };
  EXPECT_LT(pos(WM_NCHITTEST), pos(WM_SETCURSOR));
  EXPECT_LT(pos(WM_SETCURSOR), pos(WM_LBUTTONDOWN));
}

TEST(Input, DoubleClickIsDownUpDblClkUp) {
  Recorder r;
  // A widget gets Qt's double-click event in place of the second press.
  Click(r.Handle, QPoint(10, 10), 1000);
  Mouse(r.Handle, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 1100);
  Mouse(r.Handle, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 1100);
  // A third click starts over.
  Click(r.Handle, QPoint(10, 10), 1200);
  EXPECT_EQ(r.Messages(kMouseLo, kMouseHi),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN,
                               WM_LBUTTONUP}));
  // The right button's double click too.
  r.Clear();
  Mouse(r.Handle, QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::RightButton, Qt::RightButton, Qt::NoModifier, 1300);
  EXPECT_EQ(r.Messages(kMouseLo, kMouseHi), (std::vector<UINT>{WM_RBUTTONDBLCLK}));
}

// Whether two presses are a double click is Qt's decision (by the desktop's
// interval and distance): presses on their own, however close, are clicks.
TEST(Input, SlowOrDistantSecondClickIsNoDoubleClick) {
  Recorder r;
  Click(r.Handle, QPoint(10, 10), 1000);
  Click(r.Handle, QPoint(10, 10), 1000 + GetDoubleClickTime() + 1);
  Click(r.Handle, QPoint(40, 10), 1000 + GetDoubleClickTime() + 50);
  Click(r.Handle, QPoint(40, 10), 1000 + GetDoubleClickTime() + 51);
  for (UINT m : r.Messages(kMouseLo, kMouseHi)) EXPECT_NE(m, static_cast<UINT>(WM_LBUTTONDBLCLK));
}

TEST(Input, CaptureKeepsMouseMessagesComingOutsideTheWindow) {
  Recorder a, b;
  SetWindowPos(b.Handle, nullptr, 400, 100, 100, 100, SWP_NOZORDER);
  SetCapture(a.Handle);
  a.Clear();
  // Outside a, to the left and above: negative client coordinates.
  Mouse(a.Handle, QEvent::MouseMove, QPoint(-25, -7), Qt::NoButton, Qt::LeftButton);
  // Over window b: still a's, in a's coordinates.
  Mouse(b.Handle, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
  auto moves = a.Only(WM_MOUSEMOVE);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].LParam), -25);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].LParam), -7);
  TPoint bp{5, 5};
  ClientToScreen(b.Handle, &bp);
  ScreenToClient(a.Handle, &bp);
  EXPECT_EQ(GET_X_LPARAM(moves[1].LParam), bp.X);
  EXPECT_EQ(GET_Y_LPARAM(moves[1].LParam), bp.Y);
  EXPECT_TRUE(b.Only(WM_MOUSEMOVE).empty());
  EXPECT_TRUE(a.Only(WM_NCHITTEST).empty());

  ReleaseCapture();
  EXPECT_EQ(a.Only(WM_CAPTURECHANGED).size(), 1u);
  Mouse(b.Handle, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(b.Only(WM_MOUSEMOVE).size(), 1u);
}

TEST(Input, KeyDownOfALetterIsFollowedByItsChar) {
  Recorder r;
  SetFocus(r.Handle);
  r.Clear();
  Key(r.Handle, QEvent::KeyPress, Qt::Key_A, "a");
  Key(r.Handle, QEvent::KeyRelease, Qt::Key_A, "a");
  ASSERT_EQ(r.Messages(WM_KEYFIRST, WM_KEYLAST), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  auto down = r.Only(WM_KEYDOWN)[0];
  EXPECT_EQ(down.WParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(down.LParam & 0xFFFF, 1);  // repeat count
  EXPECT_EQ(down.LParam & KF_UP_BIT, 0);
  EXPECT_EQ(r.Only(WM_CHAR)[0].WParam, static_cast<WPARAM>(u'a'));
  auto up = r.Only(WM_KEYUP)[0];
  EXPECT_NE(static_cast<DWORD>(up.LParam) & KF_UP_BIT, 0u);
  EXPECT_NE(static_cast<DWORD>(up.LParam) & KF_REPEAT_BIT, 0u);
}

TEST(Input, KeyDataAndCharactersFollowThePlatform) {
  Recorder r;
  SetFocus(r.Handle);
  r.Clear();
  Key(r.Handle, QEvent::KeyPress, Qt::Key_Left, "");                       // no character
  Key(r.Handle, QEvent::KeyPress, Qt::Key_Delete, "\x7f");                 // no character either
  Key(r.Handle, QEvent::KeyPress, Qt::Key_Return, "\r");                   // a character
  Key(r.Handle, QEvent::KeyPress, Qt::Key_X, "x", Qt::AltModifier);       // the system forms
  Key(r.Handle, QEvent::KeyPress, Qt::Key_B, "b", Qt::NoModifier, true);  // held down
  auto v = r.Messages(WM_KEYFIRST, WM_KEYLAST);
  EXPECT_EQ(v, (std::vector<UINT>{WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR,
                                  WM_KEYDOWN, WM_CHAR}));
  auto downs = r.Only(WM_KEYDOWN);
  EXPECT_EQ(downs[0].WParam, static_cast<WPARAM>(VK_LEFT));
  EXPECT_NE(static_cast<DWORD>(downs[0].LParam) & KF_EXTENDED_BIT, 0u);
  EXPECT_EQ(downs[1].WParam, static_cast<WPARAM>(VK_DELETE));
  EXPECT_EQ(downs[2].WParam, static_cast<WPARAM>(VK_RETURN));
  EXPECT_EQ(static_cast<DWORD>(downs[2].LParam) & KF_EXTENDED_BIT, 0u);
  EXPECT_NE(static_cast<DWORD>(downs[3].LParam) & KF_REPEAT_BIT, 0u);
  EXPECT_NE(static_cast<DWORD>(r.Only(WM_SYSKEYDOWN)[0].LParam) & KF_ALTDOWN_BIT, 0u);
}

TEST(Input, KeyStateFollowsTheInput) {
  Recorder r;
  SetFocus(r.Handle);
  SHORT seen = 0;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_KEYDOWN && m.WParam == 'C') seen = GetKeyState(VK_CONTROL);
  };
  Key(r.Handle, QEvent::KeyPress, Qt::Key_C, "\x03", Qt::ControlModifier);
  EXPECT_LT(seen, 0);
  Key(r.Handle, QEvent::KeyRelease, Qt::Key_C, "\x03", Qt::NoModifier);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_GE(GetKeyState('C'), 0);
}

// Ctrl with a letter types its control character; Ctrl with a digit or a
// punctuation key types nothing: it is a command (Ctrl+1), which the
// handlers see as its key-down with Ctrl held.
TEST(Input, CtrlWithADigitOrPunctuationIsAKeyDownWithoutACharacter) {
  Recorder r;
  SetFocus(r.Handle);
  SHORT ctrl = 0;
  r.OnMessage = [&](TMessage& m) {
    if (m.Msg == WM_KEYDOWN) ctrl = GetKeyState(VK_CONTROL);
  };
  struct Case {
    int Key;
    const char* Text;
    Qt::KeyboardModifiers Mods;
    WPARAM Vk;
    int Char;  // -1: none
  };
  const Case cases[] = {
      {Qt::Key_1, "1", Qt::ControlModifier, '1', -1},
      {Qt::Key_Comma, ",", Qt::ControlModifier, VK_OEM_COMMA, -1},
      {Qt::Key_Exclam, "!", Qt::ControlModifier | Qt::ShiftModifier, '1', -1},
      {Qt::Key_V, "v", Qt::ControlModifier, 'V', 22},
      {Qt::Key_1, "1", Qt::NoModifier, '1', '1'},
      {Qt::Key_Space, " ", Qt::ControlModifier, VK_SPACE, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    r.Clear();
    Key(r.Handle, QEvent::KeyPress, c.Key, c.Text, c.Mods);
    const std::vector<TMessage> downs = r.Only(WM_KEYDOWN), chars = r.Only(WM_CHAR);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].WParam, c.Vk);
    if (c.Char < 0) {
      EXPECT_TRUE(chars.empty());
    } else {
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars[0].WParam, static_cast<WPARAM>(c.Char));
    }
    EXPECT_EQ(ctrl < 0, (c.Mods & Qt::ControlModifier) != 0) << "Ctrl is down while its key is handled";
    Key(r.Handle, QEvent::KeyRelease, c.Key, c.Text, Qt::NoModifier);
  }
}

// The wheel scrolls the window under the pointer, whichever window has the
// keyboard; one the window leaves unhandled goes on to its parent, and a
// window holding the mouse has it wherever the pointer is.
TEST(Input, TheWheelGoesToTheWindowUnderThePointer) {
  Recorder focused, under;
  SetWindowPos(under.Handle, nullptr, 400, 100, 200, 150, SWP_NOZORDER);
  Recorder child(50, 50, under.Handle, WS_VISIBLE | WS_CHILD);
  const auto wheel = [](HWND h) {
    QWidget* w = Widget(h);
    QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  };
  const auto clear = [&] {
    focused.Clear();
    under.Clear();
    child.Clear();
  };
  SetFocus(focused.Handle);
  clear();
  wheel(under.Handle);
  EXPECT_TRUE(focused.Only(WM_MOUSEWHEEL).empty());
  ASSERT_EQ(under.Only(WM_MOUSEWHEEL).size(), 1u);
  EXPECT_EQ(static_cast<SHORT>(HIWORD(under.Only(WM_MOUSEWHEEL)[0].WParam)), -120);

  clear();
  wheel(child.Handle);
  EXPECT_EQ(child.Only(WM_MOUSEWHEEL).size(), 1u);
  EXPECT_EQ(under.Only(WM_MOUSEWHEEL).size(), 1u) << "unhandled, it goes to the parent";
  EXPECT_TRUE(focused.Only(WM_MOUSEWHEEL).empty());

  SetCapture(focused.Handle);
  clear();
  wheel(under.Handle);
  EXPECT_EQ(focused.Only(WM_MOUSEWHEEL).size(), 1u);
  EXPECT_TRUE(under.Only(WM_MOUSEWHEEL).empty());
  ReleaseCapture();
}

TEST(Input, InputMethodTextArrivesAsCharsEvenWhenTheFirstOpensAnEditor) {
  // The first character opens an "editor" window, gives it the focus and
  // hands itself on by posting; the rest must follow it there, in order.
  Recorder grid;
  std::unique_ptr<Recorder> editor;
  String typed;
  grid.OnMessage = [&](TMessage& m) {
    if (m.Msg != WM_CHAR) return;
    if (!editor) {
      editor = std::make_unique<Recorder>(80, 20, grid.Handle);
      editor->OnMessage = [&](TMessage& em) {
        if (em.Msg == WM_CHAR) typed += static_cast<Char>(em.WParam);
      };
      SetFocus(editor->Handle);
      PostMessage(editor->Handle, WM_CHAR, m.WParam, m.LParam);
    }
  };
  SetFocus(grid.Handle);
  Commit(grid.Handle, QString::fromUtf8("你好吗"));
  ProcessMessages();
  EXPECT_EQ(typed, u"你好吗");
  EXPECT_EQ(grid.Only(WM_CHAR).size(), 1u);
  editor.reset();
}

TEST(Input, InputMethodTextWithoutEditorReachesTheFocusWindow) {
  Recorder r;
  SetFocus(r.Handle);
  r.Clear();
  Commit(r.Handle, QString::fromUtf8("中文"));
  ProcessMessages();
  auto chars = r.Only(WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].WParam, static_cast<WPARAM>(u'中'));
  EXPECT_EQ(chars[1].WParam, static_cast<WPARAM>(u'文'));
}

TEST(Input, FocusChangeSendsKillThenSet) {
  Recorder a, b;
  SetFocus(a.Handle);
  a.Clear();
  b.Clear();
  EXPECT_EQ(SetFocus(b.Handle), a.Handle);
  ASSERT_EQ(a.Only(WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(a.Only(WM_KILLFOCUS)[0].WParam, reinterpret_cast<WPARAM>(b.Handle));
  ASSERT_EQ(b.Only(WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(b.Only(WM_SETFOCUS)[0].WParam, reinterpret_cast<WPARAM>(a.Handle));
  EXPECT_EQ(GetFocus(), b.Handle);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
