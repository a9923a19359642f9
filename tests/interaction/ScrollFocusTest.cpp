// Scrolling a grid takes the keyboard only inside the active window: a grid
// scrolled in another window leaves the keys where the user types them.
#include <QApplication>
#include <QScrollBar>

#include "grid/cellmodel/CellInfo.h"
#include "platform/windows/ScrollBars.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QScrollBar* VerticalBar(NavSheet& S) {
  for (QScrollBar* b : S.W()->parentWidget()->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) return b;
  return nullptr;
}

void Editing(NavSheet& S) {
  TKelGridOptions o = S.G->GetOptions();
  o.Include(kgoEditing);
  S.G->SetOptions(o);
}

void Activate(NavSheet& S) {
  QApplication::setActiveWindow(S.W()->window());
  S.G->SetFocus();
  S.Flush();
}

// A click on the lower end of the grid's vertical scroll bar.
void ClickBarDown(NavSheet& S) {
  QScrollBar* bar = VerticalBar(S);
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 4));
  S.Flush();
}

TEST(ScrollFocus, AGridScrolledInAnotherWindowLeavesTheKeysToTheActiveOne) {
  NavSheet a(60), b(60);
  Editing(a);
  Editing(b);
  b.Focus(1, 1);
  Activate(b);
  ASSERT_EQ(QApplication::activeWindow(), b.W()->window());

  ClickBarDown(a);
  EXPECT_GT(GetScrollPos(a.G->GetHandle(), SB_VERT), 0) << "the grid in the other window scrolled";
  EXPECT_EQ(QApplication::activeWindow(), b.W()->window());
  EXPECT_EQ(GetFocus(), b.G->GetHandle());

  // What the user types goes into the active window's grid.
  QTest::keyClicks(QApplication::focusWidget(), "5");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  b.Flush();
  a.Flush();
  EXPECT_FALSE(a.G->GetEditorMode());
  EXPECT_EQ(b.G->Cells(1, 1)->GetText(), u"5");
  EXPECT_EQ(a.G->Cells(1, 1)->GetText(), u"");
}

// In its own, active window a scrolled grid still takes the keyboard.
TEST(ScrollFocus, AGridScrolledInTheActiveWindowTakesTheKeys) {
  NavSheet a(60), b(60);
  TCustomControl other(&a.Form);
  other.SetParent(&a.Form);
  other.SetBounds(0, 420, 100, 30);
  Activate(a);
  other.SetFocus();
  a.Flush();
  ASSERT_EQ(GetFocus(), other.GetHandle());
  ClickBarDown(a);
  EXPECT_GT(GetScrollPos(a.G->GetHandle(), SB_VERT), 0);
  EXPECT_EQ(GetFocus(), a.G->GetHandle());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
