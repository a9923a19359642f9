// Running totals, cell rectangles, view regions and hit tests of the grid.
#include <gtest/gtest.h>

#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// Marks (Row, Col) as the origin of a Rows x Cols block and the other
// positions as covered, the way the span setters leave them.
void MarkBlock(TCustomKelGrid& g, Integer Row, Integer Col, Integer Rows, Integer Cols) {
  TCellInfo* origin = CellAt(g, Row, Col);
  origin->CheckNil();
  GridAccess::Record(origin)->FRows = static_cast<uint32_t>(Rows);
  GridAccess::Record(origin)->FCols = static_cast<uint32_t>(Cols);
  for (Integer r = Row; r < Row + Rows; ++r) {
    for (Integer c = Col; c < Col + Cols; ++c) {
      if (r == Row && c == Col) continue;
      TCellInfo* cell = CellAt(g, r, c);
      cell->CheckNil();
      GridAccess::Record(cell)->SetFlag(cfNeedDraw, false);
      GridAccess::Record(cell)->FMergeRow = Row;
      GridAccess::Record(cell)->FMergeCol = Col;
    }
  }
}

// A gtExcel sheet with header strips 40 x 20, Rows x Cols cells of 60 x 18.
void MakeExcel(TKelGrid& g, Integer Rows, Integer Cols) {
  g.SetGridType(gtExcel);
  g.SetRows(Rows);
  g.SetCols(Cols);
}

TEST(GeometryTest, InvoiceRectanglesFollowMarginsSpacesAndShadow) {
  TKelGrid g;
  EXPECT_EQ(g.GetGridWidth(), 300);
  EXPECT_EQ(g.GetGridHeight(), 132);
  EXPECT_EQ(g.GetCellRect(0, 0), Rect(40, 40, 100, 58));  // space 10 + margin 30
  EXPECT_EQ(g.GetCellRect(3, 3), Rect(220, 94, 280, 112));
  EXPECT_EQ(g.GetCellRect(-1, -1), Rect(40, 40, 40, 40)) << "totals outside the sheet read 0";

  g.SetLeftSpace(25);
  g.SetTopMargin(12);
  EXPECT_EQ(g.GetCellRect(0, 0), Rect(55, 22, 115, 40));
  g.SetLeftSpace(-1);
  EXPECT_EQ(g.GetLeftSpace(), 25);

  // Frozen rows mean nothing on a page-like sheet: scrolling moves every row.
  GridAccess::FixRowCount(g) = 2;
  GridAccess::TopOff(g) = -50;
  EXPECT_EQ(g.GetCellRect(0, 0).Top, 12 - 50);

  GridAccess::Options(g).Include(kgoShadow);
  g.SetWidthHeight();
  EXPECT_EQ(g.GetShadowWidth(), 3);
  EXPECT_EQ(GridAccess::GridWidth(g), 240 + 30 + 30 + 3);
  EXPECT_EQ(GridAccess::GridHeight(g), 72 + 12 + 30 + 3);
}

TEST(GeometryTest, HeaderStripSheetsKeepFrozenRowsAndColumnsInPlace) {
  for (TGridType type : {gtExcel, gtGrid}) {
    SCOPED_TRACE(type == gtExcel ? "gtExcel" : "gtGrid");
    TKelGrid g;
    g.SetGridType(type);
    g.SetRows(10);
    g.SetCols(5);
    GridAccess::FixRowCount(g) = 2;
    GridAccess::FixColCount(g) = 1;
    g.SetLeftSpace(99);  // spaces belong to page-like sheets only
    EXPECT_EQ(g.GetLeftSpace(), 40);
    EXPECT_EQ(g.GetGridWidth(), 300) << "no margins";
    EXPECT_EQ(g.GetCellRect(0, 0), Rect(40, 20, 100, 38));
    EXPECT_EQ(g.GetCellRect(2, 1), Rect(100, 56, 160, 74));

    GridAccess::TopOff(g) = 20 - 54;  // scrolled down by three rows
    GridAccess::LeftOff(g) = 40 - 60;
    EXPECT_EQ(g.GetCellRect(1, 0), Rect(40, 38, 100, 56)) << "frozen rows keep their place";
    EXPECT_EQ(g.GetCellRect(5, 1), Rect(40, 56, 100, 74));
    EXPECT_EQ(GridAccess::InternalCellRect(g, 1, 0), Rect(-20, -16, 40, 2)) << "the internal form ignores freezing";
    EXPECT_EQ(g.GetTopFixSpace(), 56);
    EXPECT_EQ(g.GetLeftFixSpace(), 100);
    EXPECT_EQ(g.GetTSpace(), 56);
    Integer row, col;
    g.RealCellFromPoint(Point(50, 40), row, col);
    EXPECT_EQ(row, 1) << "frozen rows are searched first";
    EXPECT_EQ(col, 0);
    g.RealCellFromPoint(Point(130, 60), row, col);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, 2);
  }
}

TEST(GeometryTest, PrintRectanglesStartAtTheSheetAndStopAtItsEnd) {
  TKelGrid g;
  EXPECT_EQ(g.GetCellPrintRect(0, 0), Rect(0, 0, 60, 18));
  EXPECT_EQ(g.GetCellPrintRect(3, 9), Rect(0, 54, 0, 72)) << "a column past the end reads 0";
  GridAccess::PrintZoom(g) = 50;
  GridAccess::PrintRowHeights(g).resize(4);
  GridAccess::PrintColWidths(g).resize(4);
  for (Integer i = 0; i < 4; ++i) {
    GridAccess::PrintRowHeights(g)[i].TotalHeight = 9 * (i + 1);
    GridAccess::PrintColWidths(g)[i].TotalWidth = 30 * (i + 1);
  }
  EXPECT_EQ(g.GetCellPrintRect(1, 3), Rect(90, 9, 120, 18));
  EXPECT_EQ(g.GetInnerPrintWidth(), 120);
  // Copies that no longer match the sheet's counts are taken again from its
  // sizes at the zoom (60 x 18 cells at 50 per cent).
  GridAccess::PrintColWidths(g).clear();
  EXPECT_EQ(g.GetCellPrintRect(1, 3), Rect(90, 9, 120, 18));
  EXPECT_EQ(g.GetInnerPrintHeight(), 36);
}

// Client points on a 4 x 4 page-like sheet: cells at x 40..280, y 40..112.
TEST(GeometryTest, CellUnderAPoint) {
  TKelGrid g;
  g.SetRowHeight(2, 0);  // rows: 40..58, 58..76, (76..76 hidden), 76..94
  struct Case { TPoint p; Integer row, col; };
  const Case cases[] = {
      {Point(50, 45), 0, 0},    {Point(0, 0), 0, 0},     {Point(-500, 100), 3, 0},
      {Point(100, 58), 1, 1},   // on the line between rows: the lower row
      {Point(99, 57), 0, 0},    {Point(279, 93), 3, 3},
      {Point(150, 76), 3, 1},   // the hidden row at that line is skipped
      {Point(280, 94), 3, 3},   // the bottom-right corner of the last cell
      {Point(5000, 5000), 3, 3}};
  for (const Case& k : cases) {
    Integer row = -9, col = -9;
    g.RealCellFromPoint(k.p, row, col);
    EXPECT_EQ(row, k.row) << k.p.X << "," << k.p.Y;
    EXPECT_EQ(col, k.col) << k.p.X << "," << k.p.Y;
    EXPECT_EQ(g.GetFirstCell(k.p.Y, false, -1, -1) == k.row, k.p.Y >= 40 && k.p.Y <= 94);
  }
  EXPECT_EQ(g.GetFirstCell(39, false, -1, -1), -1);
  EXPECT_EQ(g.GetFirstCell(76, false, 1, 1), 3) << "a boundary answer may pass the searched range";
  EXPECT_EQ(g.GetFirstCell(70, false, 2, 3), -1);
  EXPECT_EQ(g.GetCellList()->Get(0), nullptr) << "the hit test created nothing";
}

TEST(GeometryTest, MergedBlocksResolveToTheirOrigin) {
  TKelGrid g;
  MarkBlock(g, 1, 1, 2, 2);
  Integer row, col;
  TCellInfo* origin = g.GetCellList()->Get(1 * 4 + 1);
  EXPECT_EQ(g.InternalCellFromPoint(Point(170, 80), row, col), origin);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  g.RealCellFromPoint(Point(170, 80), row, col);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(g.CellFromPoint(Point(170, 80)), origin);
  EXPECT_EQ(g.GetCellRect(1, 1), Rect(100, 58, 160, 76));
  EXPECT_EQ(origin->GetRect(), Rect(100, 58, 220, 94));
  EXPECT_EQ(g.GetCellList()->Get(2 * 4 + 2)->GetRect(), origin->GetRect()) << "a covered cell answers its origin's";
  EXPECT_EQ(origin->GetFR(), g.GetCellRect(1, 1));
  EXPECT_EQ(origin->GetPrintRect(), Rect(60, 18, 180, 54));

  EXPECT_FALSE(g.PeekCell(Point(45, 45)));
  TCellInfo* first = g.CellFromPoint(Point(45, 45));
  ASSERT_NE(first, nullptr) << "made on demand";
  EXPECT_EQ(g.GetCellList()->Get(0), first);
  EXPECT_TRUE(g.PeekCell(Point(45, 45)));
}

TEST(GeometryTest, EmptySheetHasNoCellAndNoView) {
  TKelGrid g;
  g.Clear();
  Integer row = 5, col = 5;
  EXPECT_EQ(g.InternalCellFromPoint(Point(50, 50), row, col), nullptr);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(g.CellFromPoint(Point(50, 50)), nullptr);
  g.CalViewRegion();
  EXPECT_EQ(GridAccess::LeftTop(g).Row, -1);
  EXPECT_EQ(GridAccess::LeftTop(g).Col, -1);
  EXPECT_EQ(g.GetFirstCell(50, false, -1, -1), -1);
}

TEST(GeometryTest, ViewRegionFollowsScrollingAndWindowSize) {
  TKelGrid g;
  MakeExcel(g, 100, 20);
  g.SetClientWidth(300);  // client: columns 40..300, rows 20..200
  g.SetClientHeight(200);
  g.CalViewRegion();
  Integer changes = 0;
  g.SetOnLeftTopChange([&](TObject*) { ++changes; });
  EXPECT_EQ(GridAccess::LeftTop(g), (TRowCol{0, 0}));
  EXPECT_EQ(GridAccess::RightBottom(g), (TRowCol{9, 4})) << "row 9 is cut by the bottom edge at 200";

  GridAccess::TopOff(g) = 20 - 18 * 30 - 5;  // scrolled 30.3 rows down
  GridAccess::LeftOff(g) = 40 - 120;
  g.CalViewRegion();
  EXPECT_EQ(GridAccess::LeftTop(g), (TRowCol{30, 2}));
  EXPECT_EQ(GridAccess::RightBottom(g).Row, 40);
  EXPECT_EQ(changes, 1);

  GridAccess::FixRowCount(g) = 3;
  g.CalViewRegion();
  EXPECT_EQ(GridAccess::LeftTop(g).Row, 33) << "the scrolling part starts below the frozen rows";
  EXPECT_EQ(GridAccess::FixLeftTop(g), (TRowCol{0, 0}));
  EXPECT_EQ(GridAccess::FixRightBottom(g).Row, 2);

  g.SetRowHeight(32, 0);
  g.SetRowHeight(31, 0);
  GridAccess::TopOff(g) = 20 + 54 - 18 * 31;  // the first shown scrolling row is 33
  g.CalViewRegion();
  EXPECT_EQ(GridAccess::LeftTop(g).Row, 31) << "hidden rows just above the view belong to it";
}

// Two frozen rows and blocks that cross into the scrolling rows.
TEST(GeometryTest, SpansAreCutWherePartOfThemIsFrozen) {
  TKelGrid g;
  MakeExcel(g, 20, 3);
  GridAccess::FixRowCount(g) = 2;
  MarkBlock(g, 1, 0, 5, 1);   // rows 1..5
  MarkBlock(g, 12, 1, 4, 1);  // rows 12..15
  TCellInfo* a = g.GetCellList()->Get(1 * 3 + 0);
  TCellInfo* b = g.GetCellList()->Get(12 * 3 + 1);

  GridAccess::LeftTop(g).Row = 8;
  EXPECT_EQ(a->GetRect().Bottom, g.GetCellRect(1, 0).Bottom) << "its end is scrolled away";
  GridAccess::LeftTop(g).Row = 4;
  EXPECT_EQ(a->GetRect().Bottom, g.GetCellRect(5, 0).Bottom);
  GridAccess::LeftTop(g).Row = 14;
  EXPECT_EQ(b->GetRect().Top, g.GetCellRect(14, 1).Top) << "starts at the first row in view";
  EXPECT_EQ(b->GetRect().Bottom, g.GetCellRect(15, 1).Bottom);
  EXPECT_EQ(a->GetPrintRect(), Rect(0, 18, 60, 108)) << "print rectangles are never cut";
  EXPECT_EQ(b->GetPrintRect(), Rect(60, 216, 120, 288));
}

TEST(GeometryTest, DrawSelfRepaintsOutsideBatchesOnly) {
  TKelGrid g;
  g.SetClientWidth(400);
  g.SetClientHeight(300);
  TCellInfo* c = CellAt(g, 1, 0);
  GridAccess::RowHeights(g)[1].Caled = true;
  g.BeginUpdate();
  const Integer before = GridAccess::InvalidateCount(g);
  c->DrawSelf();
  EXPECT_EQ(GridAccess::InvalidateCount(g), before);
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled) << "the row is measured again either way";
  g.EndUpdate();

  g.CalViewRegion();
  c->CheckNil();
  c->SetLeftLineR(true);
  const Integer repaints = GridAccess::InvalidateCount(g);
  c->DrawSelf();
  // The cell, column 0's four visible cells, its two left diagonal positions
  // (outside the sheet), its two right ones and nothing on its left side.
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1 + 4 + 2);
  EXPECT_FALSE(c->GetLeftLineR());
  c->DrawSelf();
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 7 + 1) << "the flag was used up";

  g.SetClientWidth(10);  // the cell is outside the window now
  const Integer outside = GridAccess::InvalidateCount(g);
  c->DrawSelf();
  EXPECT_EQ(GridAccess::InvalidateCount(g), outside);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
