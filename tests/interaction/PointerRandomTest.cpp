// Random gestures of either button over the body, the fill handle, the
// row and column edges and the header strips, with rows and columns
// inserted and deleted between them: after every press, move and release
// the grid's invariants hold (the pointer's among them: one gesture at a
// time, none of its fields outliving it), and once the buttons are up no
// gesture runs.
#include <algorithm>
#include <random>

#include "grid/interaction/InnerPanel.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(PointerRandomTest, EveryGestureEndsWithItsRelease) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng); };
    NavSheet s(14, 7, gtExcel);
    TKelGridOptions o = s.G->GetOptions();
    for (TKelGridOption on : {kgoMultiSelect, kgoColSizing, kgoRowSizing, kgoColMoving, kgoRowMoving}) o.Include(on);
    if (seed % 2 == 0) o.Exclude(kgoMultiSelect);  // a drag then pans the sheet
    s.G->SetOptions(o);
    s.G->SetFocusCell(2, 2);
    s.Flush();
    const auto check = [&s](int Step, const char* When) {
      ASSERT_EQ(s.G->CheckInvariants(), "") << When << " of step " << Step;
    };
    for (int step = 0; step < 120; ++step) {
      const Integer rows = s.G->GetRows(), cols = s.G->GetCols();
      const int what = pick(0, 9);
      if (what == 0) {
        if (rows < 20) s.G->InsertRow(pick(0, rows - 1), 1, false);
        else s.G->DeleteRow(pick(0, rows - 1));
        s.Flush();
        check(step, "the structure change");
        continue;
      }
      if (what == 1) {
        if (cols < 10) s.G->InsertCol(pick(0, cols - 1), 1);
        else s.G->DeleteCol(pick(0, cols - 1));
        s.Flush();
        check(step, "the structure change");
        continue;
      }
      // Where the gesture starts: a cell, the fill handle, a column or row
      // edge of the body, or a title edge or title on a strip.
      QWidget* target = s.W();
      QPoint at = s.Center(pick(0, rows - 1), pick(0, cols - 1));
      switch (pick(0, 4)) {
        case 0: {
          const TRect r = s.G->GetSelectionFocusRect();
          if (!r.IsEmpty()) at = QPoint(r.Right, r.Bottom);
          break;
        }
        case 1: at.setX(s.G->GetCellRect(0, pick(0, cols - 1)).Right); break;
        case 2: at.setY(s.G->GetCellRect(pick(0, rows - 1), 0).Bottom); break;
        case 3: {
          const bool top = pick(0, 1) == 0;
          TInnerPanel* strip = top ? s.G->GetTopPanel() : s.G->GetLeftPanel();
          if (strip == nullptr) break;
          target = GetWindowWidget(strip->GetHandle());
          // On an edge or anywhere along the strip, in the strip's coordinates.
          const bool edge = pick(0, 1) == 0;
          if (top)
            at = QPoint((edge ? s.G->GetCellRect(0, pick(0, cols - 1)).Right : pick(0, 400)) - strip->GetLeft(), 10);
          else at = QPoint(10, (edge ? s.G->GetCellRect(pick(0, rows - 1), 0).Bottom : pick(0, 300)) - strip->GetTop());
          break;
        }
        default: break;
      }
      if (what == 2) {
        // Qt's double-click event stands for the second press; its release follows.
        QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
        s.Flush();
        check(step, "a double click");
        ASSERT_EQ(GridAccess::Pointer(*s.G).Kind(), TPointerGesture::pgNone) << "after step " << step;
        ASSERT_TRUE(GridAccess::Counters(*s.G).Idle()) << "after step " << step;
        continue;
      }
      const Qt::MouseButton button = pick(0, 3) == 0 ? Qt::RightButton : Qt::LeftButton;
      const Qt::KeyboardModifiers mods = pick(0, 4) == 0   ? Qt::ShiftModifier
                                         : pick(0, 4) == 0 ? Qt::ControlModifier
                                                           : Qt::NoModifier;
      QTest::mousePress(target, button, mods, at);
      s.Flush();
      check(step, "the press");
      for (int m = pick(0, 3); m > 0; --m) {
        at += QPoint(pick(-90, 90), pick(-60, 60));
        // The grid captures the left button only: a right button released
        // outside the window is another window's release.
        if (button == Qt::RightButton)
          at = QPoint(std::clamp(at.x(), 0, s.G->GetClientWidth() - 1),
                      std::clamp(at.y(), 0, s.G->GetClientHeight() - 1));
        QTest::mouseMove(target, at);
        s.Flush();
        check(step, "a move");
      }
      QTest::mouseRelease(target, button, mods, at);
      s.Flush();
      // An editor a click opened takes the keys; the next gesture starts
      // from the grid again.
      s.G->HideEditor();
      check(step, "the release");
      ASSERT_EQ(GridAccess::Pointer(*s.G).Kind(), TPointerGesture::pgNone) << "after step " << step;
      ASSERT_TRUE(GridAccess::Counters(*s.G).Idle()) << "after step " << step;
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
