// The mouse wheel through the host widget: a line per notch down and up,
// sideways over the horizontal scroll bar, the application's handler
// first, and the editor's open list instead of the sheet. Drags past the
// window: the sheet scrolls as the pointer moves, not while it is held
// still, and a drag out of the frozen rows first shows the first scrolling
// row.
#include <QApplication>
#include <QWheelEvent>

#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/ScrollBars.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A turn of Delta (120 a notch) over the widget W.
void Turn(NavSheet& S, QWidget* W, int Delta, QPoint Global) {
  QWheelEvent e(W->mapFromGlobal(QPointF(Global)), QPointF(Global), QPoint(), QPoint(0, Delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(W, &e);
  S.Flush();
}

// The wheel turned over the grid (Focus: the grid has the keyboard too).
void Wheel(NavSheet& S, int Notches, QPoint Global, bool Focus = true) {
  if (Focus) S.G->SetFocus();
  Turn(S, S.W(), Notches * 120, Global);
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

// Fractions of a notch, as high-resolution wheels and touchpads send them,
// add up to a line, over the sheet and over its open editor; the
// application's notch handler comes first.
TEST(AutoScrollWheelTest, FractionsOfANotchAddUpToALine) {
  struct Case {
    const char* Name;
    int Start;  // lines scrolled down first
    std::vector<int> Deltas;
    bool OverEditor;
    bool DownHandled;  // the application's OnMouseWheelDown takes the notch
    int Lines, Downs, Ups;
  };
  const Case cases[] = {
      {"three quarters move nothing yet", 0, {-30, -30, -30}, false, false, 0, 0, 0},
      {"four quarters move a line", 0, {-30, -30, -30, -30}, false, false, 1, 1, 0},
      {"six turns of a third move two lines", 0, {-40, -40, -40, -40, -40, -40}, false, false, 2, 2, 0},
      {"down, then halves back up", 0, {-120, 60, 60}, false, false, 0, 1, 1},
      {"the application takes the notch", 0, {-120}, false, true, 0, 1, 0},
      {"halves over the open editor", 0, {-60, -60}, true, false, 1, 1, 0},
      {"up over the open editor leaves the sheet", 1, {60, 60, 120}, true, false, 1, 0, 2},
  };
  // Where a line and two lines down put the sheet.
  std::vector<Integer> lines;
  {
    NavSheet ref(200, 40, gtExcel);
    for (int i = 0; i < 3; ++i) {
      lines.push_back(GetScrollPos(ref.G->GetHandle(), SB_VERT));
      SendMessage(ref.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
      ref.Flush();
    }
  }
  ASSERT_LT(lines[0], lines[1]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    NavSheet s(200, 40, gtExcel);
    int downs = 0, ups = 0;
    s.G->SetOnMouseWheelDown([&](TObject*, TShiftState, TPoint, bool& Handled) {
      ++downs;
      Handled = c.DownHandled;
    });
    s.G->SetOnMouseWheelUp([&](TObject*, TShiftState, TPoint, bool&) { ++ups; });
    for (int i = 0; i < c.Start; ++i) SendMessage(s.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    s.Flush();
    QWidget* w = s.W();
    if (c.OverEditor) {
      TKelGridOptions o = s.G->GetOptions();
      o.Include(kgoEditing);
      s.G->SetOptions(o);
      s.Focus(3, 1);
      s.Key(Qt::Key_F2);
      ASSERT_TRUE(s.G->GetEditorMode());
      auto* editor = dynamic_cast<TWinControl*>(s.G->GetInplaceEditor());
      ASSERT_NE(editor, nullptr);
      w = GetWindowWidget(editor->GetHandle());
    }
    TRect win;
    GetWindowRect(s.G->GetHandle(), &win);
    const QPoint at(win.Left + 100, win.Top + 100);
    for (int d : c.Deltas) Turn(s, w, d, at);
    EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_VERT), lines[static_cast<size_t>(c.Lines)]);
    EXPECT_EQ(downs, c.Downs);
    EXPECT_EQ(ups, c.Ups);
  }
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

TEST(AutoScrollWheelTest, APointerHeldStillOutsideTheWindowScrollsNoFurther) {
  NavSheet s(200, 30, gtExcel);
  const HWND h = s.G->GetHandle();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(2, 1));
  const QPoint below(s.Center(2, 1).x(), s.G->GetClientHeight() + 30);
  QTest::mouseMove(s.W(), below);
  s.Flush();
  const Integer v = GetScrollPos(h, SB_VERT);
  ASSERT_GT(v, 0);
  auto tick = [&] {
    SendMessage(h, WM_TIMER, 1, 0);
    s.Flush();
  };
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(GetScrollPos(h, SB_VERT), v) << "the ticks of a still pointer";
  // Two pixels are still "still"; three are a move.
  QTest::mouseMove(s.W(), below + QPoint(2, 2));
  tick();
  EXPECT_EQ(GetScrollPos(h, SB_VERT), v);
  QTest::mouseMove(s.W(), below + QPoint(0, 3));
  tick();
  EXPECT_GT(GetScrollPos(h, SB_VERT), v);
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, below + QPoint(0, 3));
  s.Flush();
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

TEST(AutoScrollWheelTest, ADragOutOfTheFrozenRowsShowsTheFirstScrollingRow) {
  NavSheet s(60, 6, gtExcel);
  s.G->SetFixRowCount(2);
  s.Flush();
  for (int i = 0; i < 10; ++i) SendMessage(s.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  s.Flush();
  ASSERT_GT(s.G->GetLeftTop().Row, 5);
  const Integer shown = s.G->GetLeftTop().Row;
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(1, 1));
  QTest::mouseMove(s.W(), s.Center(shown + 2, 1));
  s.Flush();
  EXPECT_EQ(s.G->GetLeftTop().Row, 2) << "the sheet goes back to its first scrolling row";
  // From there the drag selects as usual.
  QTest::mouseMove(s.W(), s.Center(4, 2));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(4, 2));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {1, 1, 4, 2}));
}

// Scrolled far down, a drag from a scrolling cell up over the frozen rows
// reaches the first scrolling row in one move, not the rows the frozen
// part hides, and the sheet shows it at once.
TEST(AutoScrollWheelTest, ADragUpIntoTheFrozenRowsReachesTheFirstScrollingRowAtOnce) {
  for (TGridType type : {gtGrid, gtExcel}) {
    SCOPED_TRACE(static_cast<int>(type));
    NavSheet s(60, 6, type);
    s.G->SetFixRowCount(2);
    s.Flush();
    for (int i = 0; i < 30; ++i) SendMessage(s.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
    s.Flush();
    const Integer shown = s.G->GetLeftTop().Row;
    ASSERT_GT(shown, 10);
    QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(shown + 3, 2));
    QTest::mouseMove(s.W(), s.Center(0, 2));
    s.Flush();
    EXPECT_EQ(s.G->GetLeftTop().Row, 2);
    EXPECT_TRUE(SameArea(s.Sel(), {2, 2, shown + 3, 2}));
    QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(0, 2));
    s.Flush();
    EXPECT_TRUE(SameArea(s.Sel(), {2, 2, shown + 3, 2}));
  }
}

TEST(AutoScrollWheelTest, TheWheelScrollsTheEditorsOpenListALine) {
  NavSheet s(100, 6);
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoEditing);
  s.G->SetOptions(o);
  TCellInfo* c = NavCellAt(*s.G, 2, 1);
  c->SetCellType(ctCombo);
  for (int i = 0; i < 20; ++i) c->GetItems()->Add(u"item " + IntToStr(i));
  s.Focus(2, 1);
  s.Key(Qt::Key_F2);
  auto* editor = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(s.G->GetInplaceEditor()));
  ASSERT_NE(editor, nullptr);
  const TRect button = editor->ButtonRect();
  QTest::mouseClick(GetWindowWidget(editor->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                    QPoint((button.Left + button.Right) / 2, button.Bottom / 2));
  s.Flush();
  ASSERT_TRUE(editor->GetListVisible());
  TPopupEditListbox* list = editor->GetPickList();
  const Integer top = list->GetTopIndex();
  TRect win;
  GetWindowRect(s.G->GetHandle(), &win);
  Wheel(s, -1, QPoint(win.Left + 300, win.Top + 300), false);
  EXPECT_TRUE(editor->GetListVisible());
  EXPECT_TRUE(s.G->GetEditorMode());
  EXPECT_EQ(list->GetTopIndex(), top + 1);
  EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_VERT), 0);
  Wheel(s, 1, QPoint(win.Left + 300, win.Top + 300), false);
  EXPECT_EQ(list->GetTopIndex(), top);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
