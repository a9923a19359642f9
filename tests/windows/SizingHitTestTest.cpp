// The sizing hit test of controls on cells.
#include "platform/windows/SizingHitTest.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Probes points on a 100 by 50 child control, with and without Ctrl, and compares each hit code
// with a table of expected ones, setting Ctrl through key events because the call takes no
// modifier.
TEST(SizingHitTest, EdgesCornersAndCtrlDrag) {
  Recorder parent(300, 200);
  Recorder control(100, 50, parent.Handle);
  // The last four cases pin the inner edge of the border of 4: x = 4 still sizes on the left and 5
  // does not, while 96 (100 - 4) sizes on the right and 95 does not.
  struct Case {
    int x, y;
    bool ctrl;
    LRESULT code;
  } cases[] = {
      {2, 2, false, HTTOPLEFT},     {50, 2, false, HTTOP},        {2, 25, false, HTLEFT},
      {50, 25, false, HTCLIENT},    {50, 25, true, HTCAPTION},    {97, 25, false, HTRIGHT},
      {97, 2, false, HTTOPRIGHT},   {50, 47, false, HTBOTTOM},    {2, 47, false, HTBOTTOMLEFT},
      {97, 47, false, HTBOTTOMRIGHT}, {4, 25, false, HTLEFT},     {5, 25, false, HTCLIENT},
      {96, 25, false, HTRIGHT},     {95, 25, true, HTCAPTION},
  };
  for (const Case& c : cases) {
    // The Ctrl key's state comes from the input, as the user holds it.
    Key(control.Handle, QEvent::KeyPress, Qt::Key_Control, "", c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    Key(control.Handle, QEvent::KeyRelease, Qt::Key_Shift, "", c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
    TPoint p{c.x, c.y};
    ClientToScreen(control.Handle, &p);
    EXPECT_EQ(GetSizingHitTest(control.Handle, p.X, p.Y, 4), c.code) << c.x << "," << c.y << " ctrl " << c.ctrl;
  }
  Key(control.Handle, QEvent::KeyRelease, Qt::Key_Control, "", Qt::NoModifier);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
