// The spin editor end to end: a spin cell opens the spin editor (and the
// next plain cell the drop-down editor again); Up and Down, the wheel and
// a held button step the value by the cell's increment; a read-only cell
// lets the arrows move the focus instead; Esc puts the text back.
#include <QElapsedTimer>
#include <QTest>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Timer.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct SpinEdSheet : NavSheet {
  SpinEdSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    TCellInfo* c = NavCellAt(*G, 2, 2);
    c->SetCellType(ctSpinEdit);
    c->SetValueType(vtFloat);
    c->SetIncrement(0.25);
    c->SetText(u"1.5");
    G->SetOnChange([this](TObject*, Integer, Integer) { ++Changes; });
    Focus(2, 2);
  }
  TInplaceSpinEditor* Spin() { return dynamic_cast<TInplaceSpinEditor*>(static_cast<TObject*>(G->GetInplaceEditor())); }
  QWidget* EdW() { return GetWindowWidget(Spin()->GetHandle()); }
  void EdKey(int K) {
    QTest::keyClick(EdW(), static_cast<Qt::Key>(K));
    Flush();
  }
  String Text() { return PeekCellAt(*G, 2, 2)->GetText(); }
  int Changes = 0;
};

TEST(SpinEditor, KeysWheelAndEsc) {
  SpinEdSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Spin(), nullptr);
  EXPECT_EQ(s.Spin()->GetIncrement(), 0.25);
  s.EdKey(Qt::Key_Up);
  EXPECT_EQ(s.Spin()->GetText(), u"1.75");
  EXPECT_EQ(s.Text(), u"1.75") << "each step is stored at once";
  EXPECT_EQ(s.Changes, 1);
  s.EdKey(Qt::Key_Down);
  s.EdKey(Qt::Key_Down);
  EXPECT_EQ(s.Text(), u"1.25");
  EXPECT_EQ(s.At(), std::make_pair(2, 2)) << "the arrows stepped, they did not move";
  // The wheel steps too: up adds, down takes away.
  const TRect r = s.Spin()->GetClientRect();
  QWheelEvent up(QPointF(r.Width() / 2.0, r.Height() / 2.0), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.EdW(), &up);
  s.Flush();
  EXPECT_EQ(s.Text(), u"1.5");
  // Halves of a notch make one step between them.
  QWheelEvent half(QPointF(r.Width() / 2.0, r.Height() / 2.0), QPointF(), QPoint(), QPoint(0, 60), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.EdW(), &half);
  s.Flush();
  EXPECT_EQ(s.Text(), u"1.5");
  QApplication::sendEvent(s.EdW(), &half);
  s.Flush();
  EXPECT_EQ(s.Text(), u"1.75");
  QWheelEvent down(QPointF(r.Width() / 2.0, r.Height() / 2.0), QPointF(), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(s.EdW(), &down);
  s.Flush();
  EXPECT_EQ(s.Text(), u"1.5");
  // Esc cancels the edit: the text from before the editor opened.
  s.EdKey(Qt::Key_Up);
  s.EdKey(Qt::Key_Escape);
  EXPECT_EQ(s.Text(), u"1.5");
}

// A step that changes the text is the user's change: the editor is
// modified when OnChange fires. A step whose text comes out the same (an
// integer cell stepping by 0.5 rounds 6.5 back to 6) neither.
TEST(SpinEditor, AStepThatChangesTheTextMarksTheEditorModified) {
  SpinEdSheet s;
  bool modifiedAtChange = false;
  s.G->SetOnChange([&](TObject*, Integer, Integer) {
    ++s.Changes;
    modifiedAtChange = s.Spin()->GetModified();
  });
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Spin(), nullptr);
  EXPECT_FALSE(s.Spin()->GetModified());
  s.EdKey(Qt::Key_Up);
  EXPECT_EQ(s.Text(), u"1.75");
  EXPECT_TRUE(s.Spin()->GetModified());
  EXPECT_TRUE(modifiedAtChange);
  EXPECT_EQ(s.Changes, 1);
  s.EdKey(Qt::Key_Escape);
  TCellInfo* c = PeekCellAt(*s.G, 2, 2);
  c->SetValueType(vtInteger);
  c->SetIncrement(0.5);
  c->SetText(u"6");
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Spin(), nullptr);
  s.Changes = 0;
  s.EdKey(Qt::Key_Up);
  EXPECT_EQ(s.Spin()->GetText(), u"6");
  EXPECT_FALSE(s.Spin()->GetModified());
  EXPECT_EQ(s.Changes, 0);
}

TEST(SpinEditor, HeldButtonRepeatsAndReadOnlyFallsThrough) {
  SpinEdSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Spin(), nullptr);
  const TRect b = s.Spin()->ButtonRect();
  const QPoint downHalf((b.Left + b.Right) / 2, b.Bottom - 3);
  QTest::mousePress(s.EdW(), Qt::LeftButton, Qt::NoModifier, downHalf);
  s.Flush();
  EXPECT_EQ(s.Text(), u"1.25") << "one step at the press";
  EXPECT_TRUE(s.Spin()->GetSpinPressed());
  EXPECT_FALSE(s.Spin()->GetPressUpBtn());
  EXPECT_EQ(s.Spin()->GetTimer()->GetInterval(), 400u);
  QElapsedTimer clock;
  clock.start();
  while (s.Text() != u"0.75" && clock.elapsed() < 10000) QTest::qWait(20);
  EXPECT_EQ(s.Text(), u"0.75");
  EXPECT_EQ(s.Spin()->GetTimer()->GetInterval(), 100u);
  QTest::mouseRelease(s.EdW(), Qt::LeftButton, Qt::NoModifier, downHalf);
  s.Flush();
  EXPECT_FALSE(s.Spin()->GetTimer()->GetEnabled());
  const String after = s.Text();
  QTest::qWait(250);
  EXPECT_EQ(s.Text(), after);
  // A cancel ends the repeat although the left button stays down.
  QTest::mousePress(s.EdW(), Qt::LeftButton, Qt::NoModifier, downHalf);
  s.Flush();
  const String pressed = s.Text();
  ASSERT_TRUE(s.Spin()->GetSpinPressed());
  SendMessage(s.Spin()->GetHandle(), WM_CANCELMODE, 0, 0);
  EXPECT_FALSE(s.Spin()->GetSpinPressed());
  EXPECT_FALSE(s.Spin()->GetTimer()->GetEnabled());
  QTest::qWait(600);
  EXPECT_EQ(s.Text(), pressed) << "no step after the cancel";
  QTest::mouseRelease(s.EdW(), Qt::LeftButton, Qt::NoModifier, downHalf);
  s.Flush();
  s.EdKey(Qt::Key_Escape);
  // A read-only spin cell: Down leaves the cell.
  PeekCellAt(*s.G, 2, 2)->SetReadOnly(true);
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(3, 2));
  EXPECT_EQ(s.Text(), u"1.5");
  // Another cell opens the drop-down editor again.
  s.Key(Qt::Key_F2);
  EXPECT_EQ(s.Spin(), nullptr);
  EXPECT_NE(dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(s.G->GetInplaceEditor())), nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
