// Cell hints through the host widget: the balloon shows a cell's hint (its
// own, its column's, OnGetCellData's) as soon as the pointer reaches the
// cell, whatever the application's hint pause, only on the hint symbol
// when the grid shows the symbols, and goes away when the pointer moves to
// another cell, leaves the grid or a key is pressed.
#include <QApplication>
#include <QWheelEvent>

#include "grid/cellmodel/CellData.h"
#include "platform/controls/Application.h"
#include "platform/controls/BalloonHint.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The application's hint times for one test.
class HintTimes {
 public:
  HintTimes(Integer Pause, Integer HidePause)
      : FPause(Application->GetHintPause()), FHidePause(Application->GetHintHidePause()) {
    Application->SetHintPause(Pause);
    Application->SetHintHidePause(HidePause);
  }
  ~HintTimes() {
    Application->SetHintPause(FPause);
    Application->SetHintHidePause(FHidePause);
  }

 private:
  Integer FPause, FHidePause;
};

struct HintSheet : NavSheet {
  HintSheet() { G->SetShowHint(true); }
  // Two moves: a pointer already at P (left there by an earlier grid)
  // would bring no move at all.
  void MoveTo(QPoint P) {
    QTest::mouseMove(W(), P + QPoint(1, 0));
    QTest::mouseMove(W(), P);
    ProcessMessages();
  }
  bool Showing() { return G->GetKelHint()->HandleAllocated() && IsWindowVisible(G->GetKelHint()->GetHandle()); }
  String Caption() { return G->GetKelHint()->GetCaption(); }
};

TEST(CellHintTest, TheBalloonFollowsTheCellUnderThePointer) {
  HintTimes times(0, 60000);
  HintSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Exclude(kgoShowHintSymbol);
  s.G->SetOptions(o);
  NavCellAt(*s.G, 2, 2)->SetHint(u"a note");
  s.G->Columns(4)->SetHint(u"the column");
  NavCellAt(*s.G, 5, 1)->SetText(u"plain");

  s.MoveTo(s.Center(2, 2));
  ASSERT_TRUE(s.Showing());
  EXPECT_EQ(s.Caption(), u"a note");
  EXPECT_EQ(s.G->GetHintCell(), (TRowCol{2, 2}));
  // Moving inside the cell keeps it.
  s.MoveTo(s.Center(2, 2) + QPoint(5, 3));
  EXPECT_TRUE(s.Showing());

  s.MoveTo(s.Center(5, 1));
  EXPECT_FALSE(s.Showing()) << "a cell without a hint cancels it";
  EXPECT_EQ(s.G->GetHintCell().Row, -1);

  s.MoveTo(s.Center(7, 4));
  ASSERT_TRUE(s.Showing()) << "an empty cell shows its column's hint";
  EXPECT_EQ(s.Caption(), u"the column");
  s.MoveTo(s.Center(2, 2));
  EXPECT_TRUE(s.Showing());
  EXPECT_EQ(s.Caption(), u"a note") << "straight from one hinted cell to the next";

  // The application's cell data has the last word.
  s.G->SetOnGetCellData([](TObject*, Integer R, Integer C, TCellData* D) {
    if (R == 8 && C == 3) D->SetHint(u"from the data");
  });
  s.MoveTo(s.Center(8, 3));
  ASSERT_TRUE(s.Showing());
  EXPECT_EQ(s.Caption(), u"from the data");

  // A key ends it; the pointer leaving the grid too.
  QTest::keyClick(s.W(), Qt::Key_Shift);
  ProcessMessages();
  EXPECT_FALSE(s.Showing());
  s.MoveTo(s.Center(2, 2));
  ASSERT_TRUE(s.Showing());
  // So does the wheel that scrolls the sheet under it.
  const QPoint at = s.Center(2, 2);
  QWheelEvent wheel(QPointF(at), QPointF(s.W()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.W(), &wheel);
  ProcessMessages();
  EXPECT_FALSE(s.Showing());
  s.MoveTo(s.Center(8, 3));
  ASSERT_TRUE(s.Showing());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(s.W(), &leave);
  ProcessMessages();
  EXPECT_FALSE(s.Showing());
  EXPECT_EQ(s.G->GetHintCell().Row, -1);

  // Without ShowHint nothing shows.
  s.G->SetShowHint(false);
  s.MoveTo(s.Center(6, 4));
  s.MoveTo(s.Center(2, 2));
  EXPECT_FALSE(s.Showing());
}

TEST(CellHintTest, TheSymbolModeAndNoHoverDelay) {
  HintTimes times(0, 60000);
  HintSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoShowHintSymbol);
  o.Exclude(kgoQuickShowHint);
  s.G->SetOptions(o);
  NavCellAt(*s.G, 3, 3)->SetHint(u"symbol");
  const TRect r = s.G->CellRect(3, 3);
  s.MoveTo(s.Center(3, 3));
  EXPECT_FALSE(s.Showing()) << "only over the symbol";
  s.MoveTo(QPoint(r.Right - 3, r.Top + 3));
  ASSERT_TRUE(s.Showing());
  s.MoveTo(s.Center(3, 3));
  EXPECT_FALSE(s.Showing()) << "leaving the symbol cancels it";

  // The application's hint pause does not hold the balloon back: the
  // cursor's handling shows it as the pointer reaches the cell.
  HintTimes delayed(10000, 60000);
  o.Exclude(kgoShowHintSymbol);
  s.G->SetOptions(o);
  s.MoveTo(s.Center(6, 0));
  s.MoveTo(s.Center(3, 3));
  ASSERT_TRUE(s.Showing());
  EXPECT_EQ(s.Caption(), u"symbol");
  NavCellAt(*s.G, 9, 1)->SetHint(u"later");
  s.MoveTo(s.Center(9, 1));
  ASSERT_TRUE(s.Showing());
  EXPECT_EQ(s.Caption(), u"later");
  EXPECT_EQ(s.G->GetHintCell(), (TRowCol{9, 1}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
