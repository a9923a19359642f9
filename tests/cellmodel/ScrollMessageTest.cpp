// Line, page, end and thumb scrolling through real WM_VSCROLL/WM_HSCROLL
// messages, with the snapping of Excel-style sheets to whole rows.
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

TEST(ScrollMessageTest, LineStepsAreTheSizeOfTheNextShownRowOrColumn) {
  ScrollSheet s(gtExcel, 60, 30);
  TKelGrid& g = *s.G;
  g.SetRowHeight(0, 30);
  // With row 1 hidden the visible heights run 30, 0, 25, 18, so two steps down go 0, 30, 55 and
  // the way back takes off 25, then 30. The third step up finds no row before the first and must
  // stay at 0.
  g.SetRowVisible(1, false);  // skipped: it takes no room
  g.SetRowHeight(2, 25);

  s.V(SB_LINEDOWN);
  EXPECT_EQ(s.VPos(), 30);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - 30) << "the offset follows the bar";
  EXPECT_EQ(s.TopRow(), 2) << "the hidden row is passed over";
  s.V(SB_LINEDOWN);
  EXPECT_EQ(s.VPos(), 55);
  EXPECT_EQ(s.TopRow(), 3);
  s.V(SB_LINEUP);
  EXPECT_EQ(s.VPos(), 30);
  s.V(SB_LINEUP);
  EXPECT_EQ(s.VPos(), 0);
  s.V(SB_LINEUP);
  EXPECT_EQ(s.VPos(), 0);

  // Column 0 is widened from the default 60 so that a step of 45 can only come from that column's
  // own width. The horizontal message uses the same step codes as the vertical one.
  g.Columns(0)->SetWidth(45);
  s.H(SB_LINEDOWN);
  EXPECT_EQ(s.HPos(), 45);
  EXPECT_EQ(GridAccess::LeftOff(g), g.GetLeftSpace() - 45);
  EXPECT_EQ(GridAccess::LeftTop(g).Col, 1);
  s.H(SB_LINEUP);
  EXPECT_EQ(s.HPos(), 0);
}

TEST(ScrollMessageTest, PageStepsCoverEighteenRowsAndFewerAtTheEnd) {
  ScrollSheet s(gtExcel, 100, 10, 400, 300);
  TKelGrid& g = *s.G;
  s.V(SB_PAGEDOWN);
  // A page is counted in rows, not in window height: 18 rows of 18 pixels make 324, more than the
  // 300-pixel window.
  EXPECT_EQ(s.VPos(), 18 * 18);
  EXPECT_EQ(s.TopRow(), 18);
  s.V(SB_PAGEUP);
  EXPECT_EQ(s.VPos(), 0);

  // Near the end the step sums only the rows that are left, and the
  // position is taken back to the end of the range and snapped: the first
  // row starts at the edge, the last ends inside the window.
  for (int i = 0; i < 10; ++i) s.V(SB_PAGEDOWN);
  const Integer top = s.TopRow();
  EXPECT_EQ(g.GetCellRect(top, 0).Top, g.GetTSpace());
  const TRect last = g.GetCellRect(99, 0);
  EXPECT_LE(last.Bottom, g.GetClientHeight());
  EXPECT_GT(last.Bottom + 18, g.GetClientHeight()) << "no whole row more would fit";
  // Fewer than 18 rows must be left here, otherwise the next check would see a full page of 324
  // pixels and not the shortened sum. With row 85 on top, for example, 15 rows remain and the sum
  // is 270.
  ASSERT_LT(99 - top + 1, 18);
  EXPECT_EQ(g.GetNext18RowHeight(), (99 - top + 1) * 18) << "only the rows that exist";
}

TEST(ScrollMessageTest, BottomSnapsToWholeRowsAndGrowsTheRangeForIt) {
  // 18-pixel rows against a scrolling area that is no multiple of 18.
  ScrollSheet s(gtExcel, 50, 10, 400, 311);
  TKelGrid& g = *s.G;
  const Integer area = g.GetClientHeight() - g.GetTSpace();
  // If the area held whole rows exactly, the unsnapped end would already lie on a row edge and the
  // test would show nothing about snapping.
  ASSERT_NE(area % 18, 0);
  s.V(SB_BOTTOM);
  const Integer top = s.TopRow();
  EXPECT_EQ(g.GetCellRect(top, 0).Top, g.GetTSpace()) << "the first row starts at the edge";
  EXPECT_LE(g.GetCellRect(49, 0).Bottom, g.GetClientHeight());
  EXPECT_EQ(s.VPos(), top * 18);
  // Snapping moves forward, past the plain end of the range. In an area of 280 pixels the end
  // would be 900 - 280 = 620, inside row 34; the next row edge is 630, so the maximum has to grow
  // for the bar to hold it.
  EXPECT_GE(s.VMax(), s.VPos()) << "the range took the snapped position";
  s.V(SB_TOP);
  EXPECT_EQ(s.VPos(), 0);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());
}

TEST(ScrollMessageTest, NothingScrollsForwardWhenTheSheetFits) {
  ScrollSheet s(gtExcel, 3, 2);
  TKelGrid& g = *s.G;
  // The 54 pixels of rows and 120 of columns fit the 400 x 300 window. One sheet serves all the
  // codes, so a wrong move would also show in the later passes.
  for (WORD code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM}) {
    s.V(code);
    s.H(code);
    EXPECT_EQ(s.VPos(), 0) << code;
    EXPECT_EQ(s.HPos(), 0) << code;
    EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());
  }
}

TEST(ScrollMessageTest, PageLookStepsEighteenPixelsWhereNoRowGivesAStep) {
  ScrollSheet s(gtInvoice, 4, 3);
  TKelGrid& g = *s.G;
  for (Integer r = 0; r < 4; ++r) g.SetRowVisible(r, false);
  g.SetTopSpace(600);  // a range without any row to step over
  g.UpdateScrollRange();
  // Two steps of 18 must fit below the maximum, or clamping would hide the size of the second one.
  ASSERT_GT(s.VMax(), 40);
  EXPECT_EQ(g.GetNextRowHeight(), 0);
  s.V(SB_LINEDOWN);
  EXPECT_EQ(s.VPos(), 18);
  // A page also moves by 18 pixels here, not by 18 rows, because there are no row heights to add
  // up.
  s.V(SB_PAGEDOWN);
  EXPECT_EQ(s.VPos(), 36);
  s.V(SB_LINEUP);
  EXPECT_EQ(s.VPos(), 18);
  EXPECT_EQ(GridAccess::TopOff(g), 600 - 18);
}

TEST(ScrollMessageTest, EndScrollNeitherMovesNorClosesTheEditor) {
  ScrollSheet s(gtExcel, 60, 10);
  TKelGrid& g = *s.G;
  GridAccess::SetEditorMode(g, true);
  s.V(SB_ENDSCROLL);
  EXPECT_TRUE(GridAccess::EditorMode(g));
  EXPECT_EQ(s.VPos(), 0);
  s.V(SB_LINEDOWN);
  EXPECT_FALSE(GridAccess::EditorMode(g)) << "a real scroll closes the editor";
  EXPECT_TRUE(GridAccess::VScrolling(g));

  // Scroll messages that arrive while the grid paints are dropped.
  {
    // The guard counts as painting until the block closes, so the message has to be sent inside
    // it.
    const auto painting = GridAccess::Counters(g).Guard(TUpdateCounters::gkPainting);
    s.V(SB_LINEDOWN);
  }
  // This is the one accepted line step; 36 would mean that the message sent during painting was
  // applied too.
  EXPECT_EQ(s.VPos(), 18);
}

// ---- the thumb, dragged on the real scroll bar

QScrollBar* Bar(TKelGrid& g, Qt::Orientation O) {
  // The search includes nested children, and hidden bars are passed over. Callers must check for
  // null, which means that no such bar is showing.
  for (QScrollBar* b : g.GetHostWidget()->findChildren<QScrollBar*>())
    if (b->orientation() == O && b->isVisible()) return b;
  return nullptr;
}

// The thumb's rectangle in the bar's own coordinates, as the style lays it out. The option is
// filled by hand from the public getters because the bar's own method for it is protected.
QRect SliderRect(QScrollBar* bar) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.subControls = QStyle::SC_All;
  opt.orientation = bar->orientation();
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
}

// Presses the thumb, moves it by Dy pixels and calls During before
// letting go.
template <class F>
void Drag(QScrollBar* bar, int Dy, F During) {
  const QPoint start = SliderRect(bar).center();
  const QPoint end = start + QPoint(0, Dy);
  auto send = [&](QEvent::Type t, QPoint p, Qt::MouseButtons b) {
    QMouseEvent e(t, QPointF(p), QPointF(bar->mapToGlobal(p)), Qt::LeftButton, b, Qt::NoModifier);
    // Delivery is synchronous, so the bar has handled each event before the next step runs, and
    // During sees the effect of the move with the button still held.
    QCoreApplication::sendEvent(bar, &e);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, end, Qt::LeftButton);
  During();
  send(QEvent::MouseButtonRelease, end, Qt::NoButton);
}

TEST(ScrollMessageTest, ThumbDragFollowsOnlyWithTrackingAndSnapsWhenLetGo) {
  for (const Boolean tracking : {false, true}) {
    SCOPED_TRACE(tracking ? "tracking" : "no tracking");
    ScrollSheet s(gtExcel, 200, 10);
    TKelGrid& g = *s.G;
    g.SetVertScrollTracking(tracking);
    QScrollBar* bar = Bar(g, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    // No scroll position is -1, so a callback that never ran fails in both branches.
    Integer during = -1;
    Drag(bar, 60, [&] { during = s.VPos(); });
    if (tracking) {
      EXPECT_GT(during, 0) << "the sheet follows the thumb";
      EXPECT_EQ(during % 18, 0) << "snapped to a row";
    } else {
      EXPECT_EQ(during, 0) << "the drag itself was refused";
    }
    EXPECT_GT(s.VPos(), 0);
    EXPECT_EQ(s.VPos() % 18, 0);
    EXPECT_EQ(g.GetCellRect(s.TopRow(), 0).Top, g.GetTSpace());
    EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - s.VPos());
  }
}

TEST(ScrollMessageTest, PageLookFollowsTheThumbOnlyBelowFiveThousandRows) {
  for (const Integer rows : {4999, 5000}) {
    ScrollSheet s(gtInvoice, rows, 3);
    TKelGrid& g = *s.G;
    QScrollBar* bar = Bar(g, Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    Integer during = -1;
    Drag(bar, 40, [&] { during = s.VPos(); });
    // Compares two truth values: at 4999 rows the position must have moved during the drag, at
    // 5000 it must not have.
    EXPECT_EQ(during > 0, rows < 5000) << rows;
    EXPECT_GT(s.VPos(), 0) << "letting go applies the position";
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
