// The scroll ranges follow the laid-out size of the sheet; positions are
// clamped to what the bars can reach.
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

TEST(ScrollRangeTest, RangesAreWhatTheSheetExceedsTheClientAreaBy) {
  ScrollSheet s(gtExcel, 40, 12);
  TKelGrid& g = *s.G;
  EXPECT_EQ(GridAccess::GridHeight(g), 40 * 18);
  EXPECT_EQ(s.VMax(), g.GetTopSpace() + GridAccess::GridHeight(g) - g.GetClientHeight());
  EXPECT_EQ(s.HMax(), g.GetLeftSpace() + GridAccess::GridWidth(g) - g.GetClientWidth());
  EXPECT_TRUE(GridAccess::ShowW(g));
  EXPECT_TRUE(GridAccess::ShowH(g));
  // The bars took their room from the client area before the ranges were
  // measured against it.
  EXPECT_LT(g.GetClientWidth(), 400);
  EXPECT_LT(g.GetClientHeight(), 300);

  // A taller row and a wider column grow the ranges by as much.
  const Integer v = s.VMax(), h = s.HMax();
  g.SetRowHeight(3, 18 + 50);
  EXPECT_EQ(s.VMax(), v + 50);
  g.Columns(2)->SetWidth(60 + 25);
  EXPECT_EQ(s.HMax(), h + 25);

  // Inside a batch nothing is remeasured until its end.
  g.BeginUpdate();
  g.AppendRow(10, false);
  g.EndUpdate();
  EXPECT_EQ(s.VMax(), g.GetTopSpace() + GridAccess::GridHeight(g) - g.GetClientHeight());

  // A larger window shrinks them.
  const Integer before = s.VMax();
  g.SetBounds(0, 0, 400, 400);
  EXPECT_EQ(s.VMax(), before - 100);
}

TEST(ScrollRangeTest, ARangeThatVanishesTakesTheSheetBackToItsStart) {
  ScrollSheet s(gtExcel, 40, 20);
  TKelGrid& g = *s.G;
  s.V(SB_PAGEDOWN);
  s.H(SB_PAGEDOWN);
  ASSERT_GT(s.VPos(), 0);
  ASSERT_GT(s.HPos(), 0);
  ASSERT_LT(GridAccess::LeftOff(g), g.GetLeftSpace());

  // Shrunk until everything fits, both bars go and the offsets return to
  // the spaces.
  g.SetCols(2);
  g.SetRows(3);
  EXPECT_EQ(s.HMax(), 0);
  EXPECT_EQ(s.VMax(), 0);
  EXPECT_EQ(s.HPos(), 0);
  EXPECT_EQ(s.VPos(), 0);
  EXPECT_EQ(GridAccess::LeftOff(g), g.GetLeftSpace());
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace());
  EXPECT_FALSE(GridAccess::ShowW(g));
  EXPECT_FALSE(GridAccess::ShowH(g));
  EXPECT_EQ(GridAccess::LeftTop(g).Row, 0);
  EXPECT_EQ(GridAccess::LeftTop(g).Col, 0);
}

TEST(ScrollRangeTest, WidthChangeWhileScrolledKeepsThePositionAndItsOffset) {
  ScrollSheet s(gtExcel, 60, 20);
  TKelGrid& g = *s.G;
  s.V(SB_PAGEDOWN);
  const Integer pos = s.VPos();
  ASSERT_GT(pos, 0);
  g.Columns(0)->SetWidth(90);
  EXPECT_EQ(s.VPos(), pos);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - pos);
}

// A window grown under a sheet scrolled to its end cuts the position
// short; a sheet of whole rows and columns then starts at a row (column)
// again instead of showing a sliver of one under the header strip.
TEST(ScrollRangeTest, APositionTheRangeCutsShortStartsAtAWholeRowOrColumn) {
  for (TGridType type : {gtExcel, gtGrid}) {
    ScrollSheet s(type, 40, 20, 400, 300);
    TKelGrid& g = *s.G;
    s.V(SB_BOTTOM);
    s.H(SB_BOTTOM);
    for (Integer grow : {9, 5, 13}) {
      g.SetBounds(0, 0, g.GetWidth() + grow, g.GetHeight() + grow);
      EXPECT_EQ(g.GetCellRect(s.TopRow(), 0).Top, g.GetTSpace())
          << "type " << static_cast<int>(type) << " grown by " << grow;
      const Integer left = GridAccess::InternalFirstCell(g, g.GetLSpace(), true, 0, -1);
      EXPECT_EQ(g.GetCellRect(0, left).Left, g.GetLSpace())
          << "type " << static_cast<int>(type) << " grown by " << grow;
    }
  }
  // The page look keeps the pixel position the range leaves it.
  ScrollSheet s(gtInvoice, 40, 20, 400, 300);
  s.V(SB_BOTTOM);
  s.G->SetBounds(0, 0, 400, 309);
  EXPECT_EQ(s.VPos(), s.VMax());
}

TEST(ScrollRangeTest, ADeletionThatCutsThePositionShortStartsAtAWholeRowOrColumn) {
  // 18-pixel rows and 60-pixel columns against areas that are no multiple
  // of them.
  for (TGridType type : {gtExcel, gtGrid}) {
    ScrollSheet s(type, 40, 20, 411, 311);
    TKelGrid& g = *s.G;
    s.V(SB_BOTTOM);
    s.H(SB_BOTTOM);
    const Integer v = s.VPos(), h = s.HPos();
    g.DeleteRow(3);
    g.DeleteCol(3);
    EXPECT_LT(s.VPos(), v) << "type " << static_cast<int>(type);
    EXPECT_LT(s.HPos(), h) << "type " << static_cast<int>(type);
    EXPECT_EQ(g.GetCellRect(s.TopRow(), 0).Top, g.GetTSpace()) << "type " << static_cast<int>(type);
    const Integer left = GridAccess::InternalFirstCell(g, g.GetLSpace(), true, 0, -1);
    EXPECT_EQ(g.GetCellRect(0, left).Left, g.GetLSpace()) << "type " << static_cast<int>(type);
    EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - s.VPos()) << "the offset follows the bar";
  }
}

TEST(ScrollRangeTest, RemeasuringLeavesTheFocusWhereItIsButAScrollTakesIt) {
  ScrollSheet s(gtExcel, 60, 20);
  auto* other = new TKelGrid(&s.Form);
  other->SetParent(&s.Form);
  other->SetBounds(500, 0, 100, 100);
  ProcessMessages();
  other->SetFocus();
  ASSERT_TRUE(other->Focused());
  s.G->SetRowHeight(3, 60);
  s.G->SetBounds(0, 0, 380, 290);
  EXPECT_TRUE(other->Focused()) << "a size change is no reason to take the focus";
  s.V(SB_LINEDOWN);
  EXPECT_TRUE(s.G->Focused());
}

TEST(ScrollRangeTest, SetPositionClampsToTheReachableRange) {
  ScrollSheet s(gtExcel, 40, 12);
  TKelGrid& g = *s.G;
  const Integer max = s.VMax();
  EXPECT_EQ(g.RealRange(sbVertical), max + 1) << "no page is set: one past the range maximum";
  g.SetPosition(-5, sbVertical);
  EXPECT_EQ(s.VPos(), 0);
  g.SetPosition(37, sbVertical);
  EXPECT_EQ(g.Position(sbVertical), 37);
  g.SetPosition(max + 500, sbVertical);
  EXPECT_EQ(s.VPos(), max);

  // CalPosition pulls an offset scrolled past the end back into range.
  GridAccess::TopOff(g) = g.GetTopSpace() - (max + 200);
  EXPECT_TRUE(g.CalPosition(sbVertical));
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace() - g.RealRange(sbVertical));
  GridAccess::TopOff(g) = g.GetTopSpace() - 10;
  EXPECT_FALSE(g.CalPosition(sbVertical));
  EXPECT_EQ(s.VPos(), 10);

  // A page set through SetScrollPageSize covers the client extent.
  g.SetScrollPageSize(sbVertical, 100);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  GetScrollInfo(s.Handle(), SB_VERT, &si);
  EXPECT_EQ(si.nPage, static_cast<UINT>(g.GetClientHeight() + 1));
  EXPECT_EQ(si.nMax, 100 + g.GetClientHeight());
  EXPECT_EQ(g.RealRange(sbVertical), 100) << "the page's worth of positions is not reachable";
  g.SetScrollPageSize(sbVertical, 0);
  GetScrollInfo(s.Handle(), SB_VERT, &si);
  EXPECT_EQ(si.nPage, 0u);
  // The bar vanished for a moment; the size change that followed measured
  // the grid's own range again.
  EXPECT_EQ(si.nMax, g.GetTopSpace() + GridAccess::GridHeight(g) - g.GetClientHeight());
}

TEST(ScrollRangeTest, ScrollBarStyleDecidesWhichRangesAreSet) {
  ScrollSheet s(gtExcel, 40, 20);
  TKelGrid& g = *s.G;
  s.V(SB_PAGEDOWN);
  ASSERT_GT(s.VPos(), 0);
  g.SetScrollBars(ssHorizontal);
  EXPECT_EQ(g.GetScrollBars(), ssHorizontal);
  EXPECT_EQ(GridAccess::TopOff(g), g.GetTopSpace()) << "the sheet went back to its top first";
  const LONG style = GetWindowLong(s.Handle(), GWL_STYLE);
  EXPECT_FALSE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);
  g.UpdateScrollRange();
  EXPECT_EQ(s.VMax(), 0);
  EXPECT_GT(s.HMax(), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
