// The grid's public members at the limits of their arguments: huge sizes
// times many rows, extreme indices and coordinates through the geometry and
// the hit tests, huge merges and spans, and scrolling to the end of a huge
// sheet and painting there. Sizes, totals and coordinates saturate or are
// refused; nothing wraps (the suite runs under the sanitizers too).
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridGraphics.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// The two ends of the Integer range, -2147483648 and 2147483647. kMax has a second role in the
// checks below: it is the value that a total too large for the range must hold.
constexpr Integer kMax = INT_MAX, kMin = INT_MIN;

// The view region is worked out before the paint, so a change just made to the grid is taken into
// account. UpdateWindow paints at once instead of waiting for the message loop, and copy()
// detaches the image, so a later paint does not alter one already returned.
QImage PaintNow(TCustomKelGrid& g) {
  g.CalViewRegion();
  InvalidateRect(g.GetHandle(), nullptr, 0);
  UpdateWindow(g.GetHandle());
  return GetWindowImage(g.GetHandle())->copy();
}

// The extreme indices every query is asked about.
const std::vector<Integer>& Extremes() {
  // Values one step inside each end and on both sides of zero catch arithmetic that fails only
  // after adding or subtracting one. Two nested loops over the list give 64 pairs.
  static const std::vector<Integer> v = {kMin, kMin + 1, -2, -1, 0, 1, kMax - 1, kMax};
  return v;
}

// What holds whatever was done to the grid: sizes and totals are never
// negative, totals never fall from one line to the next, every cell
// rectangle has its near edge before its far one, and the queries about
// extreme positions and points answer without wrapping.
void ExpectSaneGeometry(TKelGrid& g) {
  EXPECT_GE(g.GetGridWidth(), 0);
  EXPECT_GE(g.GetGridHeight(), 0);
  const Integer rows = g.GetRows(), cols = g.GetCols();
  // A sample of lines: the first ones, the last ones and some between.
  std::vector<Integer> rowSample, colSample;
  // Takes about fifty rows however tall the sheet is: 3000 rows give a step of 60, so rows 0 to
  // 2940, and the next line adds 2999. Below 100 rows the step is 1 and the last row is listed
  // twice, which the checks accept because they allow equal totals.
  for (Integer i = 0; i < rows; i += std::max(1, rows / 50)) rowSample.push_back(i);
  if (rows > 0) rowSample.push_back(rows - 1);
  for (Integer i = 0; i < cols; ++i) colSample.push_back(i);
  // Starting from 0 makes the first comparison also prove that the total is not negative. Equal
  // neighbours have to pass, since a row of height 0 adds nothing and a saturated total stays at
  // kMax.
  Integer prev = 0;
  for (Integer r : rowSample) {
    EXPECT_GE(g.GetRowHeight(r), 0) << r;
    EXPECT_GE(g.GetRowsH(r), prev) << "row totals grow, row " << r;
    prev = g.GetRowsH(r);
  }
  prev = 0;
  for (Integer c : colSample) {
    EXPECT_GE(g.GetColWidth(c), 0) << c;
    EXPECT_GE(g.GetColsW(c), prev) << "column totals grow, column " << c;
    prev = g.GetColsW(c);
  }
  for (Integer r : rowSample) {
    for (Integer c : colSample) {
      // An empty rectangle is allowed: a cell of no size, or one whose two edges are both held at
      // the end of the range, has equal edges.
      const TRect R = g.GetCellRect(r, c);
      EXPECT_LE(R.Left, R.Right) << r << "," << c;
      EXPECT_LE(R.Top, R.Bottom) << r << "," << c;
    }
  }
  for (Integer a : Extremes()) {
    for (Integer b : Extremes()) {
      // The results of calls like this one are dropped on purpose; running the arithmetic is the
      // test, and a wrap would be reported by the sanitizers.
      g.GetCellRect(a, b);
      GridAccess::InternalCellRect(g, a, b);
      g.GetCellPrintRect(a, b);
      // Outside the grid the right side is false, so PeekCell must answer false there. Inside the
      // grid the right side is PeekCell's own answer, so either result passes.
      EXPECT_EQ(g.PeekCell(a, b), false || (a >= 0 && b >= 0 && a < rows && b < cols && g.PeekCell(a, b)));
      g.Selected(a, b);
      // -1 is accepted as "no row" or "no column", and each of the two is judged by itself,
      // because a point can miss in one direction only.
      Integer row = -1, col = -1;
      // Here the same pair serves as pixel coordinates, with a as X and b as Y, not as a row and a
      // column.
      const TPoint p = Point(a, b);
      g.PeekCell(p);
      g.RealCellFromPoint(p, row, col);
      EXPECT_TRUE(row == -1 || (row >= 0 && row < rows)) << a << "," << b;
      EXPECT_TRUE(col == -1 || (col >= 0 && col < cols)) << a << "," << b;
      g.InternalCellFromPoint(p, row, col);
      g.GetFirstCell(a, false, -1, -1);
      g.GetFirstCell(a, true, -1, -1);
      g.GetFirstCell(a, false, b, b);
    }
    // These queries depend on one index only, so they run once per value, outside the inner loop.
    g.GetRowsH(a);
    g.GetColsW(a);
    g.GetRowHeight(a);
    g.GetColWidth(a);
    g.GetMinRowsH(a);
    g.GetMinColsW(a);
    g.GetNextVisibleRow(a);
    g.GetPriorVisibleRow(a);
    g.GetNextVisibleCol(a);
    g.GetPriorVisibleCol(a);
    g.GetFirstNoHeightRow(a);
    g.GetLastNoHeightRow(a);
    g.GetFirstNoWidthCol(a);
    g.GetLastNoWidthCol(a);
    g.GetRowByIndex(a);
    g.GetColByIndex(a);
  }
}

// Scrolls to the last cell, paints there and into a bitmap at extreme
// offsets.
void ExpectPaintsAtTheEnd(TKelGrid& g) {
  // Without the guard an empty grid would be asked to show row or column -1.
  if (g.GetRows() > 0 && g.GetCols() > 0) g.ShowCell(g.GetRows() - 1, g.GetCols() - 1);
  PaintNow(g);
  TBitmap bmp;
  bmp.SetSize(200, 100);
  // Each offset is used for both directions. With kMin and kMax the drawing starts far outside the
  // 200 x 100 bitmap, so adding a cell position to the offset must not wrap. Nothing is compared;
  // the call only has to return.
  for (Integer off : {kMin, -1, 0, kMax}) g.DrawTo(bmp.GetCanvas(), off, off, false);
}

// Turns a Qt pixel into a TColor, which keeps red in the lowest byte and blue in the third: pure
// red reads as 0x0000FF. Alpha is dropped, so the result can be compared directly with the colours
// set on brushes and columns. The point must lie inside the image.
TColor At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Brings the cell into view and answers the middle of its part in view.
TPoint ShownMiddle(TKelGrid& g, Integer Row, Integer Col) {
  // Scrolling comes first, because the cell's rectangle is compared with the client area as it
  // stands after the scroll.
  g.ShowCell(Row, Col);
  const TRect client = g.GetClientRect();
  const TRect r = g.GetCellRect(Row, Col);
  // A cell can be far larger than the window: the middle of a row 1000000 pixels high lies 500000
  // pixels down, where nothing can be sampled. Cutting the rectangle to the client area first
  // keeps the point on the painted image.
  const TRect seen{std::max(r.Left, client.Left), std::max(r.Top, client.Top), std::min(r.Right, client.Right),
                   std::min(r.Bottom, client.Bottom)};
  // This has to be an EXPECT, since a fatal ASSERT cannot be used in a function that returns a
  // value. After a failure the caller still gets a point, which may lie outside the image.
  EXPECT_FALSE(seen.IsEmpty()) << "cell " << Row << "," << Col << " is in view after ShowCell";
  return Point((seen.Left + seen.Right) / 2, (seen.Top + seen.Bottom) / 2);
}

// Brings the cell into view and checks that a paint shows it there.
void ExpectShownAndPainted(TKelGrid& g, Integer Row, Integer Col) {
  constexpr TColor mark = 0x3070D0;
  // The colour is set on the whole column and is not taken back, so the cases that call this
  // several times name a different column each time.
  g.Columns(Col)->SetBackColor(mark);
  const TPoint p = ShownMiddle(g, Row, Col);
  const QImage img = PaintNow(g);
  EXPECT_EQ(At(img, p.X, p.Y), mark) << "cell " << Row << "," << Col << " is painted there";
}

// Every scroll request along both bars, painting after each.
void ScrollEveryWay(TKelGrid& g) {
  // The order matters: after SB_BOTTOM the line and page requests push against the far end, then
  // the sheet moves back, and after SB_TOP it travels down again. Only the two thumb requests use
  // the position passed with them.
  const WORD codes[] = {SB_BOTTOM, SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP,     SB_PAGEUP,
                        SB_TOP,    SB_PAGEDOWN, SB_BOTTOM,   SB_THUMBTRACK, SB_THUMBPOSITION};
  for (UINT msg : {WM_VSCROLL, WM_HSCROLL}) {
    for (WORD code : codes) {
      // The position travels in 16 bits. 0x7FFF is the largest value that is positive both signed
      // and unsigned, while 0xFFFF is 65535 unsigned but -1 if it is read as signed.
      for (WORD pos : {WORD{0}, WORD{0x7FFF}, WORD{0xFFFF}}) {
        SendMessage(g.GetHandle(), msg, MAKEWPARAM(code, pos), 0);
        PaintNow(g);
      }
    }
    // Leaves this direction at its far end, so the geometry checks that follow run on a fully
    // scrolled sheet.
    SendMessage(g.GetHandle(), msg, MAKEWPARAM(SB_BOTTOM, 0), 0);
  }
}

// One entry of the table: Act puts the grid into an extreme state, then Check tests exact values.
// Act is called without a test, so it must be set. Name becomes part of the test's name and so
// must be unique and hold only letters, digits and underscores.
struct LimitCase {
  std::string Name;
  std::function<void(TKelGrid&)> Act;
  // What the case expects beyond sane geometry (may be empty).
  std::function<void(TKelGrid&)> Check;
};

// GoogleTest finds this function through the argument's namespace, so it must stay in the same one
// as LimitCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.Name; }

const std::vector<LimitCase>& Cases() {
  static const std::vector<LimitCase> cases = {
      {"HugeDefaultRowHeightTimesManyRows",
       [](TKelGrid& g) {
         g.SetDefaultRowHeight(1000000);
         g.SetRows(3000);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetRows(), 3000);
         EXPECT_EQ(g.GetDefaultRowHeight(), 1000000);
         // GetRowsH includes the row asked about: rows 0 to 2146 are 2147 rows, so 2147000000,
         // still below 2147483647. One more row would make 2148000000, which does not fit.
         EXPECT_EQ(g.GetRowsH(2146), 2147000000) << "exact while the total fits";
         EXPECT_EQ(g.GetRowsH(2147), kMax) << "then held at the end of the range";
         EXPECT_EQ(g.GetRowsH(2999), kMax);
         EXPECT_EQ(g.GetGridHeight(), kMax);
         ScrollEveryWay(g);
       }},
      {"TallSheetJustInsideTheRange",
       [](TKelGrid& g) {
         // 2100 rows of 1000000 make 2100000000, about 47 million below the limit. No total is
         // clamped yet, so each cell still has a place of its own and the paint can be checked at
         // the end, the start and between.
         g.SetDefaultRowHeight(1000000);
         g.SetRows(2100);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetRowsH(2099), 2100000000);
         ExpectShownAndPainted(g, 2099, 3);
         ExpectShownAndPainted(g, 0, 0);
         ExpectShownAndPainted(g, 1500, 2);
       }},
      {"ManyRowsOfTheLargestHeight",
       [](TKelGrid& g) {
         // The first row alone fills the range, so every later total has to stay where it is, over
         // 100000 rows.
         g.SetDefaultRowHeight(kMax);
         g.SetRows(100000);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetDefaultRowHeight(), kMax);
         EXPECT_EQ(g.GetRowHeight(99999), kMax);
         EXPECT_EQ(g.GetRowsH(0), kMax);
         EXPECT_EQ(g.GetRowsH(99999), kMax);
         ScrollEveryWay(g);
       }},
      {"ManyRowsThenHugeDefaultRowHeight",
       [](TKelGrid& g) {
         // The reverse order of the cases above: the rows exist before the default height changes,
         // so the totals have to be worked out again for rows already there.
         g.SetRows(3000);
         g.SetDefaultRowHeight(kMax);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetDefaultRowHeight(), kMax);
         EXPECT_EQ(g.GetRowHeight(2999), kMax) << "rows of the default height follow it";
         EXPECT_EQ(g.GetRowsH(2999), kMax);
       }},
      {"HugeDefaultColWidthTimesManyColumns",
       [](TKelGrid& g) {
         g.SetDefaultColWidth(kMax);
         g.SetCols(100);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetColsW(0), kMax);
         EXPECT_EQ(g.GetColsW(99), kMax);
         EXPECT_EQ(g.GetGridWidth(), kMax);
         ScrollEveryWay(g);
       }},
      {"WideSheetJustInsideTheRange",
       [](TKelGrid& g) {
         // 100 columns of 20000000 make 2000000000, which still fits, so exact positions can be
         // tested across the sheet as they are down it.
         g.SetDefaultColWidth(20000000);
         g.SetCols(100);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetColsW(99), 2000000000);
         ExpectShownAndPainted(g, 2, 99);
         ExpectShownAndPainted(g, 1, 50);
         ExpectShownAndPainted(g, 3, 0);
       }},
      {"ManyColumnsThenHugeDefaultColWidth",
       [](TKelGrid& g) {
         g.SetCols(100);
         // kMax / 2 is 1073741823: two columns make 2147483646, one below the limit, and the third
         // goes past it.
         g.SetDefaultColWidth(kMax / 2);
       },
       {}},
      {"HugeRowHeightsAndColumnWidthsOneByOne",
       [](TKelGrid& g) {
         g.SetRows(50);
         g.SetCols(50);
         // Each line gets a size of its own, so reading back kMax - 7 shows that row 7 kept its
         // value and was not given a neighbour's or a clamped one.
         for (Integer r = 0; r < 50; ++r) g.SetRowHeight(r, kMax - r);
         for (Integer c = 0; c < 50; ++c) g.SetColWidth(c, kMax - c);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetRowHeight(7), kMax - 7);
         EXPECT_EQ(g.GetColWidth(7), kMax - 7);
         EXPECT_EQ(g.GetRowsH(49), kMax);
         EXPECT_EQ(g.GetColsW(49), kMax);
         ExpectShownAndPainted(g, 0, 0);
       }},
      {"HugeCellsWithContent",
       [](TKelGrid& g) {
         g.SetRowHeight(0, kMax);
         g.SetColWidth(0, kMax);
         g.SetColWidth(1, kMax / 2);
         g.SetRowHeight(2, kMax / 2);
         TBitmap tile;
         tile.SetSize(8, 8);
         tile.GetCanvas()->GetBrush()->SetColor(0x00FF00);
         tile.GetCanvas()->FillRect(TRect{0, 0, 8, 8});
         const TCellType kinds[] = {ctEdit, ctCheckBox, ctButton, ctCombo, ctRadioButton, ctSpinEdit};
         for (Integer r = 0; r < 4; ++r) {
           for (Integer c = 0; c < 4; ++c) {
             TCellInfo* cell = g.Cells(r, c);
             // The 16 cells run through the six kinds in turn, so each kind occurs at least twice:
             // cell 0,0 and cell 1,2 (1 * 4 + 2 = 6, remainder 0) are both ctEdit.
             cell->SetCellType(kinds[(r * 4 + c) % 6]);
             cell->SetText(u"some longer text that wraps over several lines 123.45");
             cell->SetWordWrap((r + c) % 2 == 0);
             cell->SetVerticalText(r == 3);
             cell->SetAlignment(c % 2 ? taCenter : taRightJustify);
             cell->SetVerAlignment(vtaCenter);
             cell->SetLeftFrame(true);
             cell->SetBottomFrame(true);
             cell->SetBottomFrameWidth(3);
             cell->GetGraphic()->SetGraphic(&tile);
             // Column 0 tiles its picture, column 1 stretches it and the others do neither, so all
             // three ways of drawing meet the huge sizes.
             cell->SetTileGraphic(c == 0);
             cell->SetStretch(c == 1);
             cell->SetBiasWidth(2);
             cell->SetBiasDirection(r % 2 ? bdDown : bdUp);
           }
         }
         // Merging comes last, so it works on cells that already have text, pictures and frames.
         g.MergeCells(1, 1, 3, 2);
       },
       [](TKelGrid& g) {
         const TPoint p = ShownMiddle(g, 0, 0);
         EXPECT_EQ(At(PaintNow(g), p.X, p.Y), 0x00FF00) << "the tiles cover the part in view";
         ScrollEveryWay(g);
       }},
      {"NegativeAndHugeSizesThroughThePhysicalUnit",
       [](TKelGrid& g) {
         // The unit is set first, because the sizes below are read in it. Converting 1e300,
         // infinity or NaN to an integer is undefined in C++, so each has to be dealt with before
         // the conversion.
         g.SetUnitType(utMillimeter);
         g.SetPhyRowHeight(0, 1e300);
         g.SetPhyRowHeight(1, -1e300);
         g.SetPhyColWidth(0, 1e300);
         g.SetPhyColWidth(1, std::numeric_limits<double>::infinity());
         g.SetPhyColWidth(2, std::numeric_limits<double>::quiet_NaN());
         g.SetPhyRowHeight(2, std::numeric_limits<double>::quiet_NaN());
       },
       [](TKelGrid& g) {
         // The largest pixel size in millimetres, at 96 pixels and 25.4 mm to the inch: about
         // 568188382 mm. The comparisons allow 1e-3 for floating-point rounding.
         const double endMm = kMax / 96.0 * 25.4;
         EXPECT_EQ(g.GetRowHeight(0), kMax) << "held at the end of the pixel range";
         EXPECT_NEAR(g.GetPhyRowHeight(0), endMm, 1e-3) << "and so is the physical size";
         EXPECT_EQ(g.GetRowHeight(1), 0);
         EXPECT_EQ(g.GetRowHeight(2), 0);
         EXPECT_EQ(g.GetColWidth(0), kMax);
         EXPECT_NEAR(g.GetPhyColWidth(0), endMm, 1e-3);
         EXPECT_EQ(g.GetColWidth(1), kMax);
         EXPECT_NEAR(g.GetPhyColWidth(1), endMm, 1e-3);
         EXPECT_EQ(g.GetColWidth(2), 0);
         EXPECT_EQ(g.GetPhyColWidth(2), 0.0) << "NaN is no size";
       }},
      {"HugeMarginsAndSpaces",
       [](TKelGrid& g) {
         // With every margin and space at kMax, adding any two of them already leaves the range,
         // before a single row or column is counted.
         g.SetLeftMargin(kMax);
         g.SetTopMargin(kMax);
         g.SetRightMargin(kMax);
         g.SetBottomMargin(kMax);
         g.SetLeftSpace(kMax);
         g.SetTopSpace(kMax);
         g.SetRightSpace(kMax);
         g.SetBottomSpace(kMax);
         g.SetDefaultRowHeight(kMax);
         g.SetDefaultColWidth(kMax);
         g.SetPhyLeftMargin(1e300);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetTopMargin(), kMax);
         EXPECT_EQ(g.GetLeftMargin(), kMax);
         // No unit is chosen in this case, and the physical margin is expected to be the same
         // number as the pixel one, unlike in the millimetre case above.
         EXPECT_EQ(g.GetPhyLeftMargin(), kMax) << "a physical margin is held at the end of the pixel range";
         EXPECT_EQ(g.GetGridWidth(), kMax);
         EXPECT_EQ(g.GetGridHeight(), kMax);
         ScrollEveryWay(g);
       }},
      {"FrozenPartOfHugeSizes",
       [](TKelGrid& g) {
         g.SetGridType(gtExcel);
         g.SetRows(100);
         g.SetCols(20);
         // kMax / 3 is 715827882, so three lines fit with one pixel to spare and a fourth does
         // not. The frozen part alone therefore goes past the range.
         g.SetDefaultRowHeight(kMax / 3);
         g.SetDefaultColWidth(kMax / 3);
         // Asks first for far more frozen lines than the grid has, then for 50 of 100 rows and 10
         // of 20 columns, so the scrolling in the check runs with a frozen and a moving part.
         g.SetFixRowCount(kMax);
         g.SetFixColCount(kMax);
         g.SetFixRowCount(50);
         g.SetFixColCount(10);
         g.SetTitleWidth(kMax);
         g.SetTitleHeight(kMax);
       },
       [](TKelGrid& g) {
         EXPECT_EQ(g.GetTitleWidth(), kMax);
         EXPECT_EQ(g.GetTitleHeight(), kMax);
         ScrollEveryWay(g);
       }},
      {"HugeMergesAndSpans",
       [](TKelGrid& g) {
         g.SetRows(40);
         g.SetCols(40);
         g.SetDefaultRowHeight(kMax / 7);
         // The merges reach past the far end, past both ends, and with the corners swapped; the
         // last is a valid one that overlaps what the first may have left.
         g.MergeCells(0, 0, kMax, kMax);
         g.MergeCells(kMin, kMin, kMax, kMax);
         g.MergeCells(kMax, kMax, kMin, kMin);
         g.MergeCells(5, 5, 39, 39);
         g.Cells(1, 1);
         // The pointer is tested because the merges may affect what Cells returns. A span of kMax
         // starting at index 2 would wrap if start and span were simply added.
         if (TCellInfo* c = g.Cells(2, 2)) {
           c->SetRows(kMax);
           c->SetCols(kMax);
         }
         if (TCellInfo* c = g.Cells(39, 39)) {
           c->SetRows(kMax);
           c->SetCols(kMax);
         }
       },
       {}},
      {"StructureOperationsWithExtremeArguments",
       [](TKelGrid& g) {
         g.SetRows(10);
         g.SetCols(10);
         // A delete outside the grid is refused with the list's error; an
         // insert takes the nearest row or column.
         auto within = [](Integer a, Integer last, const std::function<void()>& op) {
           if (a >= 0 && a <= last) op();
           else EXPECT_THROW(op(), EListError) << a;
         };
         for (Integer a : Extremes()) {
           // The extreme value goes into each of the first two arguments in turn, while the other
           // stays ordinary.
           g.InsertRow(a, 2, false);
           g.InsertRow(1, a, true);
           g.InsertCol(a, 2);
           g.InsertCol(1, a);
           within(a, g.GetRows() - 1, [&] { g.DeleteRow(a); });
           within(a, g.GetCols() - 1, [&] { g.DeleteCol(a); });
           g.AppendRow(a, false);
           g.AppendCol(a, false);
           g.SetRowVisible(a, false);
           g.SetColVisible(a, false);
           g.SetRowHeight(a, kMax);
           g.SetColWidth(a, kMax);
           g.SetRows(a);
           g.SetCols(a);
           // Brings the grid back to 10 x 10 after SetRows and SetCols took the extreme value, so
           // the next pass starts from a known size.
           g.SetRows(10);
           g.SetCols(10);
         }
       },
       {}},
      {"ExtremeCellIndicesThroughTheCellAccess",
       [](TKelGrid& g) {
         for (Integer a : Extremes())
           for (Integer b : Extremes()) {
             // Cells must give a cell exactly for the positions inside the grid and null for all
             // others.
             EXPECT_EQ(g.Cells(a, b) != nullptr, a >= 0 && b >= 0 && a < g.GetRows() && b < g.GetCols());
             g.RefreshCell(a, b);
             // A negative row or column must be reported as an error; -1,0 is one example. For two
             // indices of 0 or more either answer passes.
             EXPECT_TRUE(g.ErrorRowCol(a, b) || (a >= 0 && b >= 0));
           }
       },
       {}},
  };
  return cases;
}

class ApiLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ApiLimitsTest, SaturatesOrRefusesAndStillPaints) {
  const LimitCase& c = GetParam();
  // A grid shown on a form, so that its scroll bars follow the sheet.
  test::ScrollSheet sheet(gtInvoice, 4, 4);
  TKelGrid& g = *sheet.G;
  // Both bars are switched on before the case acts, since ScrollEveryWay sends requests to each of
  // them.
  g.SetScrollBars(ssBoth);
  c.Act(g);
  if (c.Check) c.Check(g);
  ExpectSaneGeometry(g);
  ExpectPaintsAtTheEnd(g);
  // The geometry is checked a second time because scrolling to the last cell and painting may have
  // changed the grid's state since the first.
  ExpectSaneGeometry(g);
}

// The name function shows the case's name in place of a running number.
INSTANTIATE_TEST_SUITE_P(Limits, ApiLimitsTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.Name; });

// Tiles of a cell far larger than the canvas are drawn only where the
// canvas's clipping lets them show, still anchored at the cell's corner.
TEST(ApiLimitsTilesTest, HugeAreaTilesOnlyTheClippedPartAnchoredAtItsCorner) {
  TBitmap canvas;
  canvas.SetSize(40, 40);
  TCanvas* c = canvas.GetCanvas();
  // A white ground, a colour the tile does not contain, makes pixels that were never drawn easy to
  // tell.
  c->GetBrush()->SetColor(0xFFFFFF);
  c->FillRect(TRect{0, 0, 40, 40});
  // A 10 x 10 tile: its left half red, its right half blue.
  TBitmap tile;
  tile.SetSize(10, 10);
  tile.GetCanvas()->GetBrush()->SetColor(0x0000FF);
  tile.GetCanvas()->FillRect(TRect{0, 0, 5, 10});
  tile.GetCanvas()->GetBrush()->SetColor(0xFF0000);
  tile.GetCanvas()->FillRect(TRect{5, 0, 10, 10});
  // The right and bottom edges are exclusive, so 29 is the last pixel drawn. The area spans
  // 199999999 tiles each way; drawing them all would not finish in any useful time, so the loop
  // has to start at the clipping.
  IntersectClipRect(c->GetHandle(), 10, 10, 30, 30);
  // x = 0 lies 999999995 pixels into the area: half way through a tile.
  DrawGraphicTiles(c, &tile, TRect{-999999995, -999999995, 999999995, 999999995}, 10, 10);
  // The clipping is lifted before the pixels are read, since Windows' GetPixel gives no colour for
  // a point outside it, and two of the points below lie there.
  SelectClipRgn(c->GetHandle(), nullptr);
  EXPECT_EQ(c->GetPixel(12, 12), 0xFF0000) << "x 12 is 7 pixels into a tile";
  EXPECT_EQ(c->GetPixel(16, 12), 0x0000FF) << "x 16 is 1 pixel into the next";
  // 999999995 + 29 is 1000000024, 4 pixels into a tile and so still in its red half, at the last
  // pixel inside the clipping.
  EXPECT_EQ(c->GetPixel(29, 29), 0x0000FF);
  EXPECT_EQ(c->GetPixel(5, 5), 0xFFFFFF) << "nothing outside the clipping";
  EXPECT_EQ(c->GetPixel(35, 20), 0xFFFFFF);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
