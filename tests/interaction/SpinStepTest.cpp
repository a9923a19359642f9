// Value stepping of spin cells: the text read by the cell's value type,
// stepped by its increment and written back (integers rounded half to
// even), and the in-cell spin button that steps once at the press and
// repeats while held (400 ms, then every 100 ms) until the release.
#include <QElapsedTimer>
#include <QTest>

#include "grid/core/KelGridCells.h"
#include "platform/controls/Timer.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(SpinStep, CellValueSteppedByTypeAndIncrement) {
  TKelGrid g;
  g.SetRows(2);
  g.SetCols(2);
  struct Case {
    TValueType Type;
    double Increment;
    const char16_t* Text;
    Boolean Up;
    const char16_t* Expected;
  };
  const Case cases[] = {
      {vtInteger, 1, u"5", true, u"6"},
      {vtInteger, 1, u"5", false, u"4"},
      {vtFloat, 0.25, u"1.5", true, u"1.75"},
      // Halves go to the even neighbour: 5.5 gives 6, and so does 6.5.
      {vtInteger, 0.5, u"5", true, u"6"},
      {vtInteger, 0.5, u"6", true, u"6"},
      {vtWord, 0.5, u"3", false, u"2"},
      // Not a number reads as 0.
      {vtInteger, 1, u"abc", true, u"1"},
      {vtFloat, 2, u"", false, u"-2"},
      // Fifteen significant digits hide the binary error of the sum.
      {vtFloat, 0.2, u"0.1", true, u"0.3"},
      {vtString, 1, u" 7 ", true, u"8"},
  };
  TCellInfo* cell = g.Cells(0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value type " << c.Type << " text " << QString::fromUtf16(c.Text).toStdString());
    cell->SetValueType(c.Type);
    cell->SetIncrement(c.Increment);
    cell->SetText(c.Text);
    if (c.Up) g.IncCellText(cell);
    else g.DecCellText(cell);
    EXPECT_EQ(cell->GetText(), String(c.Expected));
  }
}

struct SpinSheet : NavSheet {
  SpinSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoAlwaysShowButton);
    o.Include(kgoEditing);
    G->SetOptions(o);
    G->Columns(4)->SetCellType(ctSpinEdit);
    G->Columns(4)->SetValueType(vtInteger);
    Focus(1, 1);
    G->Invalidate();
    Flush();
  }
  QPoint Half(Integer R, Boolean Up) {
    const TRect r = G->CellRect(R, 4);
    return QPoint(r.Right - 8, Up ? r.Top + 4 : r.Bottom - 4);
  }
  String Text(Integer R) {
    TCellInfo* c = PeekCellAt(*G, R, 4);
    return c ? c->GetText() : String();
  }
};

TEST(SpinStep, HeldButtonStepsAtOnceThenRepeatsUntilReleased) {
  SpinSheet s;
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Half(3, true));
  s.Flush();
  EXPECT_EQ(s.Text(3), u"1") << "one step at the press";
  TTimer* timer = s.G->GetSpinTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->GetEnabled());
  EXPECT_EQ(timer->GetInterval(), 400u);
  // The repeat runs on the message loop; wait (generously) for two more steps.
  QElapsedTimer clock;
  clock.start();
  while (s.Text(3) != u"3" && clock.elapsed() < 10000) QTest::qWait(20);
  EXPECT_EQ(s.Text(3), u"3");
  EXPECT_EQ(timer->GetInterval(), 100u) << "after the first repeat the steps come faster";
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Half(3, true));
  s.Flush();
  EXPECT_FALSE(timer->GetEnabled());
  const String after = s.Text(3);
  QTest::qWait(250);
  EXPECT_EQ(s.Text(3), after) << "no step after the release";
  // The lower half steps down.
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.Half(5, false));
  s.Flush();
  EXPECT_EQ(s.Text(5), u"-1");
}

TEST(SpinStep, ReadOnlyCellIsNotStepped) {
  SpinSheet s;
  NavCellAt(*s.G, 3, 4)->SetText(u"5");
  NavCellAt(*s.G, 3, 4)->SetReadOnly(true);
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.Half(3, true));
  s.Flush();
  EXPECT_EQ(s.Text(3), u"5");
  EXPECT_TRUE(s.G->GetSpinTimer() == nullptr || !s.G->GetSpinTimer()->GetEnabled());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
