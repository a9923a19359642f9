// The mouse wheel through the host widget: a line per notch down and up,
// sideways over the horizontal scroll bar, and the application's handler
// first.
#include <QApplication>
#include <QWheelEvent>

#include "platform/windows/ScrollBars.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void Wheel(NavSheet& S, int Notches, QPoint Global) {
  // The wheel goes to the window with the focus.
  S.G->SetFocus();
  QWidget* w = S.W();
  QWheelEvent e(w->mapFromGlobal(QPointF(Global)), QPointF(Global), QPoint(), QPoint(0, Notches * 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
  S.Flush();
}

QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

TEST(AutoScrollWheelTest, ANotchScrollsOneLine) {
  NavSheet s(200, 40, gtExcel);
  NavSheet ref(200, 40, gtExcel);
  const HWND h = s.G->GetHandle();
  TRect win;
  GetWindowRect(h, &win);
  const QPoint inside(win.Left + 100, win.Top + 100);
  Wheel(s, -1, inside);
  SendMessage(ref.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  ref.Flush();
  EXPECT_GT(GetScrollPos(h, SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), GetScrollPos(ref.G->GetHandle(), SB_VERT)) << "as a line down";
  Wheel(s, -2, inside);
  SendMessage(ref.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  SendMessage(ref.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  ref.Flush();
  EXPECT_EQ(GetScrollPos(h, SB_VERT), GetScrollPos(ref.G->GetHandle(), SB_VERT)) << "two notches, two lines";
  Wheel(s, 3, inside);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);

  // Over the horizontal bar the sheet moves sideways.
  TRect bar;
  TCustomKelGrid::GetScrollBarRect(h, 0, bar);
  ASSERT_FALSE(bar.IsEmpty());
  EXPECT_LE(bar.Bottom, win.Bottom);
  EXPECT_GT(bar.Top, win.Top + 100);
  Wheel(s, -1, Centre(bar));
  EXPECT_GT(GetScrollPos(h, SB_HORZ), 0);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);

  // What the application handles stays with it.
  s.G->SetOnMouseWheel([](TObject*, TShiftState, Integer, TPoint, bool& Handled) { Handled = true; });
  Wheel(s, -1, inside);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
}

TEST(AutoScrollWheelTest, ADragPastTheWindowScrollsTheSheetAfterThePointer) {
  NavSheet s(200, 30, gtExcel);
  const HWND h = s.G->GetHandle();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(2, 1));
  s.Flush();
  const int below = s.G->GetClientHeight() + 30;
  QTest::mouseMove(s.W(), QPoint(s.Center(2, 1).x(), below));
  s.Flush();
  const Integer v = GetScrollPos(h, SB_VERT);
  EXPECT_GT(v, 0);
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);
  // The block follows down to the last row shown.
  EXPECT_GT(s.Sel().Row2, 10);
  QTest::mouseMove(s.W(), QPoint(s.G->GetClientWidth() + 30, below + 2));
  s.Flush();
  EXPECT_GT(GetScrollPos(h, SB_HORZ), 0) << "and right past the right edge";
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(s.G->GetClientWidth() + 30, below + 2));
  s.Flush();
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
