// A region of the grid on the page: which rows and columns it holds, which
// cells it draws (a merged block once), its clip, and the column titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grid/cellmodel/KelColumnTitle.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class GridArea : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    SetScreenPixelsPerInch(96, 96);
    print.SetKelGrid(&grid);
    bmp.SetSize(400, 300);
    Clear();
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  void Sizes(Integer Cols, Integer ColWidth, Integer Rows, Integer RowHeight) {
    grid.SetCols(Cols);
    grid.SetRows(Rows);
    for (Integer c = 0; c < Cols; ++c) grid.SetColWidth(c, ColWidth);
    for (Integer r = 0; r < Rows; ++r) grid.SetRowHeight(r, RowHeight);
    print.Init();
  }
  void Clear() {
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(TRect{0, 0, 400, 300});
  }
  Integer Count(TColor Color, const TRect& R) {
    Integer n = 0;
    for (Integer y = R.Top; y < R.Bottom; ++y)
      for (Integer x = R.Left; x < R.Right; ++x) n += C()->GetPixel(x, y) == Color;
    return n;
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  TKelGrid grid;
  TKelPrint print{nullptr};
  TBitmap bmp;
};

TEST_F(GridArea, TheRegionHoldsTheRowsAndColumnsItOverlaps) {
  Sizes(4, 100, 10, 20);  // 400 x 200
  const struct {
    const char* Name;
    Integer Width, Height, Left, Top;
    TRect Area;  // first row, first column, last row, last column
  } cases[] = {
      {"the corner", 200, 40, 0, 0, {0, 0, 1, 1}},
      {"a row ending at the top edge is not in it", 100, 40, 0, 40, {2, 0, 3, 0}},
      {"edges inside rows and columns", 100, 20, 150, 30, {1, 1, 2, 2}},
      {"a column ending at the left edge is not in it", 100, 20, 100, 0, {0, 1, 0, 1}},
      {"reaching past the grid", 1000, 1000, 0, 150, {7, 0, 9, 3}},
      // Past the grid's end the search finds nothing and starts at 0.
      {"wholly below and right of the grid", 50, 50, 900, 900, {0, 0, 9, 3}},
      {"below the grid only", 100, 40, 0, 250, {0, 0, 9, 0}},
      // No row holds the bottom edge of a region of no height, or of one
      // ending before the grid starts: the region runs to the grid's end.
      {"no height", 100, 0, 0, 40, {2, 0, 9, 0}},
      {"no width", 0, 40, 100, 0, {0, 1, 1, 3}},
      {"ending above the grid", 100, 30, 0, -50, {0, 0, 9, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(print.CalPrintViewRegion(c.Width, c.Height, c.Left, c.Top), c.Area);
  }
  // Drawing the region keeps it and tells the application, columns first.
  std::vector<TRect> told;
  print.OnPrintCell = [&](TObject*, const TRect& Area) { told.push_back(Area); };
  print.DrawPrn(C(), 100, 20, 150, 30, 0, 0, 1.0, 1.0, false);
  EXPECT_EQ(print.GetPrintCellArea(), (TRect{1, 1, 2, 2}));
  EXPECT_EQ(told, std::vector<TRect>{(TRect{1, 1, 2, 2})});
  told.clear();
  print.DrawPrn(C(), 100, 40, 0, 40, 0, 0, 1.0, 1.0, false);
  EXPECT_EQ(told, std::vector<TRect>{(TRect{0, 2, 0, 3})});
  // A region past the grid's end draws all rows from the first, and none
  // of them shows on the page.
  told.clear();
  Clear();
  print.CopyRect(C(), TRect{50, 250, 150, 300}, TRect{0, 250, 100, 300}, 0, true);
  EXPECT_EQ(told, std::vector<TRect>{(TRect{0, 0, 0, 9})});
  EXPECT_EQ(Count(clWhite, TRect{0, 0, 400, 300}), 400 * 300);
  // An empty grid has no cells to draw.
  Sizes(0, 100, 0, 20);
  EXPECT_TRUE(print.CellsToDraw(print.CalPrintViewRegion(100, 100, 0, 0)).empty());
}

// Hidden rows and columns right after a region's edge do not start it: the
// page looks as if they were not there (a hidden one drawn first would
// break the region's edge line at every junction).
TEST_F(GridArea, HiddenRowsAndColumnsAtTheEdgeDoNotStartTheRegion) {
  // The same ten rows and five columns, with or without rows 6 and 7 and
  // column 3 hidden among them (framed and with a text of their own).
  const auto build = [](TKelGrid& G, bool Hidden) {
    const std::vector<Integer> heights = {44, 17, 54, 34, 24, 10, 12, 14, 8, 10};
    const std::vector<Integer> widths = {40, 34, 30, 50, 45};
    G.SetRows(Hidden ? 12 : 10);
    G.SetCols(Hidden ? 6 : 5);
    for (Integer r = 0; r < G.GetRows(); ++r)
      for (Integer c = 0; c < G.GetCols(); ++c) {
        TCellInfo* cell = G.Cells(r, c);
        cell->SetText(u"hidden");
        cell->SetTopFrame(true);
        cell->SetBottomFrame(true);
        cell->SetLeftFrame(true);
        cell->SetRightFrame(true);
      }
    const auto row = [&](Integer R) { return Hidden && R >= 6 ? R + 2 : R; };
    const auto col = [&](Integer C) { return Hidden && C >= 3 ? C + 1 : C; };
    for (Integer r = 0; r < 10; ++r) {
      G.SetRowHeight(row(r), heights[static_cast<size_t>(r)]);
      for (Integer c = 0; c < 5; ++c) G.Cells(row(r), col(c))->SetText(IntToStr(r * 10 + c));
    }
    for (Integer c = 0; c < 5; ++c) G.SetColWidth(col(c), widths[static_cast<size_t>(c)]);
    if (Hidden) {
      G.SetRowVisible(6, false);
      G.SetRowVisible(7, false);
      G.SetColVisible(3, false);
    }
  };
  build(grid, true);
  print.Init();
  // Rows end at 44 61 115 149 173 183 183 183 195 209 217 227, columns at
  // 40 74 104 104 154 199.
  EXPECT_EQ(print.CalPrintViewRegion(100, 40, 104, 183), (TRect{8, 4, 11, 5}));
  EXPECT_EQ(print.CalPrintViewRegion(100, 40, 70, 160), (TRect{4, 1, 9, 5}));
  // A region starting at the grid's end: its last row.
  EXPECT_EQ(print.CalPrintViewRegion(100, 40, 0, 227).Left, 11);

  TKelGrid plain;
  build(plain, false);
  TKelPrint other{nullptr};
  other.SetKelGrid(&plain);
  for (const Integer left : {104, 110})
    for (const double scale : {1.0, 3.0}) {
      SCOPED_TRACE(testing::Message() << "left " << left << " scale " << scale);
      const auto picture = [&](TKelPrint& P) {
        Clear();
        P.DrawPrn(C(), 120, 40, left, 183, 10, 10, scale, scale, false);
        std::vector<TColor> pixels;
        for (Integer y = 0; y < 150; ++y)
          for (Integer x = 0; x < 390; ++x) pixels.push_back(C()->GetPixel(x, y));
        return pixels;
      };
      const std::vector<TColor> seen = picture(print);
      EXPECT_TRUE(seen == picture(other)) << "the page looks as if the hidden rows and column were not there";
      EXPECT_GT(std::count(seen.begin(), seen.end(), clBlack), 100) << "frames and texts were drawn";
    }
  other.SetKelGrid(nullptr);
}

// Title rows that are all hidden give a strip of no height above every
// page's body. Its region runs to the grid's end, yet the page shows no
// more than a grid ending at the strip's first row shown would.
TEST_F(GridArea, AStripOfNoHeightShowsNoRowsBelowItsFirst) {
  const auto build = [](TKelGrid& G, Integer Rows) {
    G.SetRows(Rows);
    G.SetCols(3);
    for (Integer c = 0; c < 3; ++c) G.SetColWidth(c, 60);
    for (Integer r = 0; r < Rows; ++r) {
      G.SetRowHeight(r, 20);
      for (Integer c = 0; c < 3; ++c) {
        TCellInfo* cell = G.Cells(r, c);
        cell->SetText(u"Wide text " + IntToStr(r));
        cell->SetBackColor(r % 2 ? clYellow : clAqua);
        cell->SetTopFrame(true);
        cell->SetBottomFrame(true);
        cell->SetLeftFrame(true);
        cell->SetRightFrame(true);
      }
    }
    G.SetRowVisible(0, false);
    G.SetRowVisible(1, false);
  };
  build(grid, 10);
  print.Init();
  TKelGrid cut;
  build(cut, 3);
  TKelPrint other{nullptr};
  other.SetKelGrid(&cut);
  other.Init();
  std::vector<TRect> told;
  print.OnPrintCell = [&](TObject*, const TRect& Area) { told.push_back(Area); };
  for (const double scale : {1.0, 3.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    print.SetScale(scale, scale);
    other.SetScale(scale, scale);
    const auto picture = [&](TKelPrint& P) {
      Clear();
      P.CopyRect(C(), TRect{20, 100, 200, 100}, TRect{0, 0, 180, 0}, 0, true);
      std::vector<TColor> pixels;
      for (Integer y = 0; y < 300; ++y)
        for (Integer x = 0; x < 400; ++x) pixels.push_back(C()->GetPixel(x, y));
      return pixels;
    };
    told.clear();
    const std::vector<TColor> seen = picture(print);
    EXPECT_EQ(told, std::vector<TRect>{(TRect{0, 2, 2, 9})});
    EXPECT_TRUE(seen == picture(other)) << "rows below the first shown reach the page";
    EXPECT_LT(std::count(seen.begin(), seen.end(), clWhite), 400 * 300) << "the strip's edge was drawn";
  }
  other.SetKelGrid(nullptr);
}

TEST_F(GridArea, AMergedBlockFromThePreviousPageIsDrawnOnce) {
  Sizes(4, 50, 10, 20);
  grid.MergeCells(3, 1, 6, 2);  // rows 3..6, columns 1..2
  grid.Cells(3, 1)->SetBackColor(clLime);
  // The page starts at row 5, inside the block.
  const TRect area = print.CalPrintViewRegion(200, 100, 0, 100);
  ASSERT_EQ(area, (TRect{5, 0, 9, 3}));
  const std::vector<TPoint> cells = print.CellsToDraw(area);
  auto has = [&](Integer Row, Integer Col) {
    return std::find(cells.begin(), cells.end(), TPoint{Col, Row}) != cells.end();
  };
  EXPECT_TRUE(has(5, 1)) << "the block's top-left visible position";
  EXPECT_FALSE(has(5, 2));
  EXPECT_FALSE(has(6, 1));
  EXPECT_FALSE(has(6, 2));
  EXPECT_EQ(cells.size(), 5u * 4u - 3u);
  // The whole block inside the region: drawn from its origin only.
  const std::vector<TPoint> whole = print.CellsToDraw(print.CalPrintViewRegion(200, 200, 0, 0));
  EXPECT_EQ(whole.size(), 40u - 7u);
  EXPECT_NE(std::find(whole.begin(), whole.end(), TPoint{1, 3}), whole.end());
  // On the page the block shows from the page's top down to its end.
  print.DrawPrn(C(), 200, 100, 0, 100, 0, 0, 1.0, 1.0, false);
  EXPECT_EQ(C()->GetPixel(75, 2), clLime);
  EXPECT_EQ(C()->GetPixel(125, 38), clLime);
  EXPECT_NE(C()->GetPixel(75, 42), clLime);
}

TEST_F(GridArea, FramesAreDrawnOverEveryCellsContents) {
  Sizes(4, 50, 4, 20);
  TCellInfo* framed = grid.Cells(1, 1);
  framed->SetRightFrame(true);
  framed->SetRightFrameWidth(4);
  framed->SetRightFrameColor(clRed);
  grid.Cells(1, 2)->SetBackColor(clBlue);
  print.DrawPrn(C(), 200, 80, 0, 0, 0, 0, 1.0, 1.0, false);
  // The frame reaches into the right neighbour, whose fill came before it.
  EXPECT_EQ(C()->GetPixel(100, 30), clRed);
  EXPECT_EQ(C()->GetPixel(101, 30), clRed);
  EXPECT_EQ(C()->GetPixel(120, 30), clBlue);
}

TEST_F(GridArea, ANegativeSpaceToBreakCutsThroughColumnsLikeNone) {
  // Three columns of 350 on pages 680 wide. Up to 400 pixels may stay
  // empty to keep a column whole: three pages, each ending at a column.
  Sizes(3, 350, 3, 20);
  print.SetHorzSpaceToBreak(400);
  print.Init();
  ASSERT_GT(print.GetPageCount(), 0);
  EXPECT_EQ(print.GetHorzPages(), 3);
  // None may stay empty, or less than none: the pages cut through.
  for (Integer space : {0, -1}) {
    print.SetHorzSpaceToBreak(space);
    print.Init();
    ASSERT_GT(print.GetPageCount(), 0) << space;
    EXPECT_EQ(print.GetHorzPages(), 2) << space;
  }
}

TEST_F(GridArea, TheClipKeepsOuterEdgesAndIsGivenBack) {
  // Three columns of 300 on pages 680 wide: two pages across, one down.
  Sizes(3, 300, 3, 20);
  grid.Columns(0)->SetBackColor(clRed);
  ASSERT_GT(print.GetPageCount(), 0);
  ASSERT_EQ(print.GetHorzPages(), 2);
  ASSERT_EQ(print.GetVertPages(), 1);
  // A region cut through the first column and the first row; the cell
  // goes on past it and is cut by the clip.
  const TRect dest{10, 10, 110, 20}, src{0, 0, 100, 10};
  const struct {
    const char* Name;
    Integer PageIndex;
    Boolean Last;
    Integer Right, Bottom;  // first pixel left unpainted
  } cases[] = {
      {"inner page, not last", 0, false, 111, 20},
      {"last page of the row of pages", 1, false, 112, 20},
      {"last region of the last row of pages", 0, true, 111, 22},
  };
  HDC dc = C()->GetHandle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Clear();
    print.CopyRect(C(), dest, src, c.PageIndex, c.Last);
    EXPECT_EQ(print.GetCopyToRect(), dest);
    EXPECT_EQ(C()->GetPixel(c.Right - 1, 12), clRed);
    EXPECT_EQ(C()->GetPixel(c.Right, 12), clWhite);
    EXPECT_EQ(C()->GetPixel(50, c.Bottom - 1), clRed);
    EXPECT_EQ(C()->GetPixel(50, c.Bottom), clWhite);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(dc, rgn), 0) << "no clip before, none after";
    DeleteObject(rgn);
  }
  // A clip there before is there after.
  IntersectClipRect(dc, 0, 0, 300, 200);
  print.CopyRect(C(), dest, src, 0, false);
  EXPECT_EQ(C()->GetClipRect(), (TRect{0, 0, 300, 200}));
  SelectClipRgn(dc, nullptr);
}

TEST_F(GridArea, ColumnTitlesPrintBlackWithoutAColourPrinter) {
  Sizes(2, 100, 3, 20);
  grid.SetTitleLineColor(clBlue);
  for (Integer c = 0; c < 2; ++c) {
    TKelColumnTitle* t = grid.Columns(c)->GetTitle();
    t->SetColor(clRed);
    t->SetCaption(u"WWW");
    t->GetFont()->SetColor(clLime);
  }
  const TRect band{0, 0, 200, 20};
  const TRect inside{2, 2, 98, 18};
  print.DrawColumnTitles(C(), band, 0);
  EXPECT_EQ(C()->GetPixel(0, 10), clBlue);
  EXPECT_EQ(C()->GetPixel(100, 10), clBlue);
  EXPECT_GT(Count(clRed, inside), 0);
  EXPECT_GT(Count(clLime, inside), 0);
  Clear();
  print.SetColorPrinter(false);
  print.DrawColumnTitles(C(), band, 0);
  EXPECT_EQ(C()->GetPixel(0, 10), clBlack);
  EXPECT_EQ(C()->GetPixel(50, 0), clBlack);
  EXPECT_EQ(Count(clRed, band) + Count(clLime, band) + Count(clBlue, band), 0);
  EXPECT_GT(Count(clBlack, inside), 0) << "the caption";
  // A column's grid position lands at the band's left.
  Clear();
  print.DrawColumnTitles(C(), TRect{10, 0, 110, 20}, 100);
  EXPECT_EQ(C()->GetPixel(10, 10), clBlack);
  EXPECT_EQ(C()->GetPixel(9, 0), clBlack) << "the first column drawn left of it, for the caller to clip";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
