// Scrolling a cell into view, with frozen rows and columns, and the partial
// repaint that spares the frozen part.
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

// A sheet of 80 x 30 with two frozen rows and one frozen column.
struct Frozen : ScrollSheet {
  Frozen() : ScrollSheet(gtExcel, 80, 30) {
    G->SetFixRowCount(2);
    G->SetFixColCount(1);
    G->UpdateScrollRange();
  }
};

TEST(ScrollIntoViewTest, CellBelowEndsInsideTheWindowWithWholeRowsAtTheTop) {
  Frozen s;
  TKelGrid& g = *s.G;
  EXPECT_TRUE(g.ShowCell(40, 0));
  const TRect r = g.GetCellRect(40, 0);
  EXPECT_LE(r.Bottom, g.GetClientHeight());
  EXPECT_GE(r.Top, g.GetTopFixSpace());
  EXPECT_EQ(g.GetCellRect(s.TopRow(), 0).Top, g.GetTopFixSpace()) << "the first scrolling row is whole";
  EXPECT_EQ(s.HPos(), 0) << "column 0 is frozen: nothing horizontal";
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - s.VPos());
  EXPECT_FALSE(GridAccess::ShowingCell(g));
  // The frozen rows stay where they were.
  EXPECT_EQ(g.GetCellRect(1, 0).Top, g.GetTitleHeight() + 18);

  // A cell above the scrolling area comes to its first pixel.
  EXPECT_TRUE(g.ShowCell(5, 3));
  EXPECT_EQ(g.GetCellRect(5, 3).Top, g.GetTopFixSpace());
  // A frozen row scrolls nothing vertically; the column still comes in.
  const Integer v = s.VPos();
  EXPECT_TRUE(g.ShowCell(1, 25));
  EXPECT_EQ(s.VPos(), v);
  const TRect c = g.GetCellRect(1, 25);
  EXPECT_LE(c.Right, g.GetClientWidth());
  EXPECT_GE(c.Left, g.GetLeftFixSpace());
  EXPECT_EQ(g.GetCellRect(0, GridAccess::LeftTop(g).Col).Left, g.GetLeftFixSpace());
}

TEST(ScrollIntoViewTest, CellAlreadyInViewChangesNothingButABottomOnTheEdgeScrolls) {
  Frozen s;
  TKelGrid& g = *s.G;
  EXPECT_FALSE(g.ShowCell(4, 2));
  EXPECT_EQ(s.VPos(), 0);
  EXPECT_EQ(s.HPos(), 0);

  // Scrolled so that row 14 ends exactly on the window's bottom edge, in a
  // window whose scrolling area holds whole rows (a scroll starts at one).
  g.SetBounds(0, 0, g.GetWidth(), g.GetHeight() - (g.GetClientHeight() - g.GetTopFixSpace()) % 18);
  const Integer p = g.GetTopSpace() + g.GetRowsH(14) - g.GetClientHeight();
  ASSERT_GT(p, 0);
  g.SetPosition(p, sbVertical);
  s.V(TCustomKelGrid::SB_RESNAP);
  ASSERT_EQ(g.GetCellRect(14, 2).Bottom, g.GetClientHeight());
  ASSERT_GT(g.GetCellRect(13, 2).Top, g.GetTopFixSpace());
  EXPECT_FALSE(g.ShowCell(13, 2));
  EXPECT_EQ(s.VPos(), p);
  EXPECT_TRUE(g.ShowCell(14, 2)) << "a bottom on the edge counts as not shown";
  EXPECT_LT(g.GetCellRect(14, 2).Bottom, g.GetClientHeight());
}

TEST(ScrollIntoViewTest, InvalidRowOrColumnScrollsOnlyTheOtherDirection) {
  Frozen s;
  TKelGrid& g = *s.G;
  EXPECT_FALSE(g.ShowCell(-1, -1));
  EXPECT_TRUE(g.ShowCell(-1, 20));
  EXPECT_EQ(s.VPos(), 0);
  EXPECT_GT(s.HPos(), 0);
  EXPECT_LE(g.GetCellRect(0, 20).Right, g.GetClientWidth());
  EXPECT_TRUE(g.ShowCell(60, 99));
  EXPECT_GT(s.VPos(), 0);
  EXPECT_LE(g.GetCellRect(60, 0).Bottom, g.GetClientHeight());
}

TEST(ScrollIntoViewTest, CellTallerThanTheViewShowsFromItsTop) {
  Frozen s;
  TKelGrid& g = *s.G;
  g.SetRowHeight(30, 1000);
  g.UpdateScrollRange();
  EXPECT_TRUE(g.ShowCell(30, 2));
  EXPECT_EQ(g.GetCellRect(30, 2).Top, g.GetTopFixSpace());
  // From below, the top edge wins too.
  g.ShowCell(50, 2);
  EXPECT_TRUE(g.ShowCell(30, 2));
  EXPECT_EQ(g.GetCellRect(30, 2).Top, g.GetTopFixSpace());
}

// ---- the partial repaint

const QRgb Marker = qRgb(255, 0, 255);

void Mark(HWND h, const TRect& R) {
  HDC dc = GetDC(h);
  HBRUSH b = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &R, b);
  DeleteObject(b);
  ReleaseDC(h, dc);
}

TEST(ScrollIntoViewTest, ScrollingRepaintsOnlyBelowTheFrozenRowsWhenNothingCrossesThem) {
  Frozen s;
  TKelGrid& g = *s.G;
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  const TRect fixedCell = g.GetCellRect(0, 3);
  const TRect bodyCell = g.GetCellRect(5, 3);
  Mark(s.Handle(), fixedCell);
  Mark(s.Handle(), bodyCell);

  s.V(SB_LINEDOWN);
  TRect update;
  ASSERT_TRUE(GetUpdateRect(s.Handle(), &update, 0));
  EXPECT_EQ(update.Top, g.GetCellRect(1, 0).Bottom - 1) << "from the last frozen row's closing line";
  QImage img = s.Painted();
  EXPECT_EQ(img.pixel(fixedCell.Left + 10, fixedCell.Top + 5), Marker) << "the frozen rows were not painted again";
  EXPECT_NE(img.pixel(bodyCell.Left + 10, bodyCell.Top + 5), Marker);

}

TEST(ScrollIntoViewTest, PartialRepaintMatchesAFullPaint) {
  Frozen s;
  TKelGrid& g = *s.G;
  test::CellAt(g, 6, 3)->SetText(u"moved");
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  s.V(SB_LINEDOWN);
  s.H(SB_LINEDOWN);
  const QImage partial = s.Painted();
  InvalidateRect(s.Handle(), nullptr, 0);
  EXPECT_TRUE(partial == s.Painted());
}

TEST(ScrollIntoViewTest, ABlockAcrossTheFrozenBorderRepaintsTheWholeGrid) {
  Frozen s;
  TKelGrid& g = *s.G;
  GridAccess::CrossFixRow(g) = true;
  GridAccess::CrossFixCol(g) = true;
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  const Integer before = GridAccess::InvalidateCount(g);
  s.V(SB_LINEDOWN);
  TRect update;
  ASSERT_TRUE(GetUpdateRect(s.Handle(), &update, 0));
  EXPECT_EQ(update, g.GetClientRect());
  s.Painted();
  s.H(SB_LINEDOWN);
  ASSERT_TRUE(GetUpdateRect(s.Handle(), &update, 0));
  EXPECT_EQ(update, g.GetClientRect());
  EXPECT_GT(GridAccess::InvalidateCount(g), before);

  // Without the crossing the horizontal scroll spares the frozen column.
  GridAccess::CrossFixCol(g) = false;
  s.Painted();
  s.H(SB_LINEDOWN);
  ASSERT_TRUE(GetUpdateRect(s.Handle(), &update, 0));
  EXPECT_EQ(update.Left, g.GetCellRect(0, 0).Right - 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
