// What the selection looks like and what a change of it repaints: the
// outline with its handle gap, the focus cell marked inside a block, a focus
// move that touches only the two cells, a grown block that repaints only
// the new cells, and a full repaint that leaves the picture as it was.
#include <QImage>

#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QRgb Px(const QImage& I, Integer X, Integer Y) { return I.pixel(X, Y) & 0xFFFFFF; }
QRgb Inverted(QRgb C) { return ~C & 0xFFFFFF; }

// The bounding rectangle of the pixels that differ between two pictures
// (empty when none does).
TRect Changed(const QImage& A, const QImage& B) {
  TRect r{A.width(), A.height(), 0, 0};
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x)
      if (A.pixel(x, y) != B.pixel(x, y)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r.IsEmpty() ? TRect{} : r;
}

Boolean Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.IsEmpty() || (Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
                             Inner.Bottom <= Outer.Bottom);
}

TRect Union(const TRect& A, const TRect& B) {
  return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom)};
}

TEST(SelPictureTest, TheFocusCellInsideABlockIsVisible) {
  NavSheet s;
  s.Focus(3, 2);
  s.G->SelectCells(2, 1, 4, 3);
  s.Flush();
  const QImage img = s.Image();
  const TRect block = s.G->RegionRect(2, 1, 4, 3);
  const TRect focus = s.G->CellRect(3, 2);
  const TRect other = s.G->CellRect(3, 1);
  ASSERT_EQ(s.At(), std::make_pair(3, 2));
  const QRgb tint = Px(img, (other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2);
  const QRgb plain = Px(img, s.Center(8, 4).x(), s.Center(8, 4).y());
  EXPECT_NE(tint, plain) << "the block is tinted";
  // The outline inverts three pixels inside the block's edges, on all sides.
  const Integer midX = (block.Left + block.Right) / 2, midY = (other.Top + other.Bottom) / 2;
  EXPECT_EQ(Px(img, block.Left + 1, midY), Inverted(tint));
  EXPECT_EQ(Px(img, block.Right - 2, midY), Inverted(tint));
  EXPECT_EQ(Px(img, midX, block.Top + 1), Inverted(tint));
  EXPECT_EQ(Px(img, midX, block.Bottom - 2), Inverted(tint));
  // The fill handle's gap at the bottom-right corner.
  EXPECT_EQ(Px(img, block.Right - 2, block.Bottom - 2), tint);
  EXPECT_EQ(Px(img, block.Right - 2, block.Bottom - 10), Inverted(tint));
  // The focus cell shows a dotted frame the other cells do not have.
  const QRgb focusFill = Px(img, (focus.Left + focus.Right) / 2, (focus.Top + focus.Bottom) / 2);
  Integer marked = 0;
  for (Integer x = focus.Left + 4; x < focus.Right - 4; ++x)
    if (Px(img, x, focus.Top + 4) == Inverted(focusFill)) ++marked;
  EXPECT_GE(marked, (focus.Width() - 8) / 2 - 1);
  for (Integer x = other.Left + 4; x < other.Right - 4; ++x) EXPECT_NE(Px(img, x, other.Top + 4), Inverted(tint));

  // Painting the whole grid again gives the same picture.
  s.G->Invalidate();
  s.Flush();
  EXPECT_TRUE(Changed(img, s.Image()).IsEmpty());
}

TEST(SelPictureTest, AFocusMoveTouchesOnlyTheOldAndTheNewCell) {
  NavSheet s;
  s.Focus(2, 2);
  const QImage before = s.Image();
  const Integer invalidated = GridAccess::InvalidateCount(*s.G);
  QTest::keyClick(s.W(), Qt::Key_Down);
  EXPECT_TRUE(Inside(s.Pending(), Union(s.G->CellRect(2, 2), s.G->CellRect(3, 2))));
  EXPECT_EQ(GridAccess::InvalidateCount(*s.G), invalidated) << "nothing waits for a paint";
  s.Flush();
  // Cells paint their grid lines one pixel beyond their rectangle.
  TRect both = Union(s.G->CellRect(2, 2), s.G->CellRect(3, 2));
  both = TRect{both.Left - 1, both.Top - 1, both.Right + 1, both.Bottom + 1};
  const TRect changed = Changed(before, s.Image());
  EXPECT_FALSE(changed.IsEmpty());
  EXPECT_TRUE(Inside(changed, both)) << changed.Left << "," << changed.Top << "," << changed.Right << ","
                                     << changed.Bottom;
}

TEST(SelPictureTest, GrowingABlockByARowRepaintsOnlyThatRow) {
  NavSheet s;
  s.Focus(2, 1);
  s.Key(Qt::Key_Down, Qt::ShiftModifier);
  s.Key(Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_TRUE(SameArea(s.Sel(), {2, 1, 3, 2}));
  QTest::keyClick(s.W(), Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_TRUE(SameArea(s.Sel(), {2, 1, 4, 2}));
  EXPECT_EQ(s.Pending(), s.G->RegionRect(4, 1, 4, 2));
  s.Flush();
  const QImage grown = s.Image();
  s.G->Invalidate();
  s.Flush();
  const TRect diff = Changed(grown, s.Image());
  EXPECT_TRUE(diff.IsEmpty()) << "the partial repaint left another picture at " << diff.Left << "," << diff.Top << ","
                              << diff.Right << "," << diff.Bottom;
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
