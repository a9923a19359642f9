// The marker of a title drag: an arrow shaped from its bitmap (the white
// left out), shown once the title has travelled more than 2 pixels,
// following the dragged title's leading edge, hidden on the drop, never
// taking the focus; a release over the marker is the strip's release.
#include "grid/interaction/DragControl.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/graphics/GDI.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QPoint Mid(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

struct DragSheet : NavSheet {
  DragSheet() : NavSheet(12, 6, gtExcel) {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoColMoving);
    o.Include(kgoRowMoving);
    o.Exclude(kgoSorting);
    G->SetOptions(o);
    for (Integer c = 0; c < 6; ++c) NavCellAt(*G, 0, c)->SetText(String(1, char16_t(u'a' + c)));
    Flush();
  }
  QWidget* Top() { return GetWindowWidget(G->GetTopPanel()->GetHandle()); }
  QWidget* Left() { return GetWindowWidget(G->GetLeftPanel()->GetHandle()); }
  static bool Shown(TDragControl* D) { return D != nullptr && D->HandleAllocated() && IsWindowVisible(D->GetHandle()); }
  // The marker's top-left corner in the strip's coordinates.
  static TPoint Where(TInnerPanel* Strip, TDragControl* D) {
    return Strip->ScreenToClient(D->ClientToScreen(TPoint{0, 0}));
  }
};

TEST(DragControlTest, TheMarkerFollowsAColumnTitleAndGoesOnTheDrop) {
  DragSheet s;
  TInnerPanel* top = s.G->GetTopPanel();
  const TRect title = top->TopCellRect(1);
  const QPoint press = Mid(title);
  QTest::mousePress(s.Top(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(s.Top(), press + QPoint(2, 0));
  EXPECT_FALSE(DragSheet::Shown(top->GetDrag())) << "2 pixels are not a drag yet";
  QTest::mouseMove(s.Top(), press + QPoint(5, 0));
  TDragControl* d = top->GetDrag();
  ASSERT_TRUE(DragSheet::Shown(d));
  EXPECT_EQ(DragSheet::Where(top, d), (TPoint{title.Left + 5, 0}));
  QTest::mouseMove(s.Top(), press + QPoint(90, 0));
  EXPECT_EQ(DragSheet::Where(top, d), (TPoint{title.Left + 90, 0}));
  EXPECT_EQ(GetFocus(), s.G->GetHandle()) << "the marker never takes the focus";
  QTest::mouseRelease(s.Top(), Qt::LeftButton, Qt::NoModifier, press + QPoint(90, 0));
  s.Flush();
  EXPECT_FALSE(DragSheet::Shown(d));
  EXPECT_EQ(s.G->GetCellText(0, 2), u"b") << "the drop still moves the column";

  // The shape: the arrow without its white background.
  TBitmap* bmp = d->GetBackBmp();
  ASSERT_GT(bmp->GetWidth(), 0);
  EXPECT_EQ(d->GetWidth(), bmp->GetWidth());
  EXPECT_EQ(d->GetHeight(), bmp->GetHeight());
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(d->GetHandle(), rgn), ERROR);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0)) << "white corner";
  EXPECT_TRUE(PtInRegion(rgn, bmp->GetWidth() / 2, 2)) << "the arrow's shaft";
  EXPECT_TRUE(PtInRegion(rgn, bmp->GetWidth() / 2, bmp->GetHeight() - 1)) << "its tip, pointing down";
  DeleteObject(rgn);
}

TEST(DragControlTest, ARowTitleGetsTheRightArrowAndAReleaseOverTheMarkerDrops) {
  DragSheet s;
  for (Integer r = 0; r < 6; ++r) NavCellAt(*s.G, r, 0)->SetText(String(1, char16_t(u'p' + r)));
  TInnerPanel* left = s.G->GetLeftPanel();
  const TRect title = left->LeftCellRect(1);
  const QPoint press = Mid(title);
  QTest::mousePress(s.Left(), Qt::LeftButton, Qt::NoModifier, press);
  QTest::mouseMove(s.Left(), press + QPoint(0, 4));
  const QPoint to = press + QPoint(0, 22 * 2 + 16);
  QTest::mouseMove(s.Left(), to);
  TDragControl* d = left->GetDrag();
  ASSERT_TRUE(DragSheet::Shown(d));
  EXPECT_EQ(DragSheet::Where(left, d), (TPoint{0, title.Top + 22 * 2 + 16}));
  EXPECT_EQ(d->GetBackBmp()->GetWidth(), 11);
  EXPECT_NE(d->GetBackBmp(), s.G->GetTopPanel()->GetDrag() ? s.G->GetTopPanel()->GetDrag()->GetBackBmp() : nullptr);
  // The button goes up over the marker: the strip drops the row all the same.
  QWidget* marker = GetWindowWidget(d->GetHandle());
  ASSERT_NE(marker, nullptr);
  QTest::mouseRelease(marker, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
  s.Flush();
  EXPECT_FALSE(DragSheet::Shown(d));
  EXPECT_FALSE(left->GetDowned());
  EXPECT_EQ(s.G->GetCellText(3, 0), u"q") << "row 1 lands after row 3 (its lower half)";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
