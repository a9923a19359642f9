// The grid window's paint: what lies outside the sheet, the page shadow, the
// host's drawing events, the walk over the four areas, merged blocks, the
// early stop after a row height change, the update batch, and the repaint
// of a single cell.
#include <gtest/gtest.h>

#include <QImage>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// Paints the grid's whole window now and answers its backing image.
QImage PaintNow(TCustomKelGrid& g) {
  g.CalViewRegion();
  InvalidateRect(g.GetHandle(), nullptr, 0);
  UpdateWindow(g.GetHandle());
  return GetWindowImage(g.GetHandle())->copy();
}

// A pixel of an image as a TColor (BGR).
TColor At(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return static_cast<TColor>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

TPoint Mid(const TRect& r) { return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// A grid that records which cell objects the paint loop hands to DrawCell
// and which empty cells it paints (their OnGetCellData), in order.
class RecordingGrid : public TKelGrid {
 public:
  // Owner drawing is asked once for every empty cell painted; handling it
  // keeps the rest of the painting out.
  RecordingGrid() {
    SetOnDrawCell([this](TObject*, Integer r, Integer c, TCanvas*, const TRect&, Boolean& Handled) {
      Visits.push_back(Name(r, c, "e"));
      RowSeen = GetCurrentRow();
      Handled = true;
    });
  }
  Boolean DrawCell(TCanvas*, TCellInfo* Cell, Integer, Integer, Boolean, Boolean) override {
    Visits.push_back(Name(Cell->GetRow(), Cell->GetCol(), "o"));
    RowSeen = GetCurrentRow();
    return StopAt == Visits.back();
  }
  static std::string Name(Integer r, Integer c, const char* kind) {
    return kind + std::to_string(r) + std::to_string(c);
  }
  std::vector<std::string> Visits;
  std::string StopAt;
  Integer RowSeen = 99;
};

TEST(PaintLoopTest, SheetBackgroundShadowAndCells) {
  TKelGrid g;
  g.SetBounds(0, 0, 500, 300);
  g.SetBackColor(0x0000C0);
  g.SetColor(0xFFFFFF);
  GridAccess::ShadowColor(g) = 0xC00000;
  GridAccess::Options(g).Include(kgoShadow);
  g.SetGridType(gtInvoice);
  for (Integer c = 0; c < g.GetCols(); ++c) g.Columns(c)->SetBackColor(0x00E0E0);
  const QImage img = PaintNow(g);
  const Integer s = g.GetShadowWidth();
  ASSERT_EQ(s, 3);
  const Integer right = GridAccess::LeftOff(g) + GridAccess::GridWidth(g),
                bottom = GridAccess::TopOff(g) + GridAccess::GridHeight(g);
  ASSERT_LT(bottom, g.GetClientHeight()) << "the fixture needs the whole sheet on screen";

  EXPECT_EQ(At(img, 1, 1), 0x0000C0) << "outside the sheet: BackColor";
  EXPECT_EQ(At(img, GridAccess::LeftOff(g) + 1, GridAccess::TopOff(g) + 1), 0xFFFFFF)
      << "sheet margin: the control colour";
  EXPECT_EQ(At(img, GridAccess::LeftOff(g) + 10, bottom - 1), 0xC00000) << "bottom shadow";
  EXPECT_EQ(At(img, right - 1, GridAccess::TopOff(g) + 10), 0xC00000) << "right shadow";
  EXPECT_EQ(At(img, GridAccess::LeftOff(g) + s - 1, bottom - 1), 0x0000C0) << "the shadow starts S pixels in";
  EXPECT_EQ(At(img, right - 1, GridAccess::TopOff(g) + s - 1), 0x0000C0);
  EXPECT_EQ(At(img, right, bottom), 0x0000C0);
  for (Integer r = 0; r < g.GetRows(); ++r)
    for (Integer c = 0; c < g.GetCols(); ++c) {
      const TPoint p = Mid(g.GetCellRect(r, c));
      EXPECT_EQ(At(img, p.X, p.Y), 0x00E0E0) << "cell " << r << "," << c;
    }

  // Without the option, or on another grid type, there is no shadow.
  GridAccess::Options(g).Exclude(kgoShadow);
  const QImage plain = PaintNow(g);
  EXPECT_NE(At(plain, GridAccess::LeftOff(g) + 10, GridAccess::TopOff(g) + GridAccess::GridHeight(g) - 1), 0xC00000);
  EXPECT_NE(At(plain, GridAccess::LeftOff(g) + GridAccess::GridWidth(g) - 1, GridAccess::TopOff(g) + 10), 0xC00000);
}

TEST(PaintLoopTest, HostEventsComeInOrderWithTheirRectangles) {
  TKelGrid g;
  std::vector<std::string> log;
  TRect backRect, foreRect;
  g.SetOnDrawGridBackground([&](TObject*, TCanvas* c, const TRect& r) {
    log.push_back("back");
    backRect = r;
    c->GetBrush()->SetColor(0x00FF00);
    c->FillRect(r);  // the sheet is filled over it afterwards
  });
  g.SetOnDrawGridForeground([&](TObject*, TCanvas* c, const TRect& r) {
    log.push_back("fore");
    foreRect = r;
    c->GetBrush()->SetColor(0xFF00FF);
    c->FillRect(r);  // the cells are painted over it afterwards
  });
  g.SetOnGetCellData([&](TObject*, Integer, Integer, TCellData*) {
    if (log.empty() || log.back() != "cells") log.push_back("cells");
  });
  const QImage img = PaintNow(g);
  EXPECT_EQ(log, (std::vector<std::string>{"back", "fore", "cells"}));
  EXPECT_EQ(backRect, Rect(0, 0, g.GetClientWidth(), g.GetClientHeight()));
  EXPECT_EQ(foreRect.Left, GridAccess::LeftOff(g));
  EXPECT_EQ(foreRect.Top, GridAccess::TopOff(g));
  EXPECT_EQ(At(img, 1, 1), 0x00FF00) << "the background event's drawing stays outside the sheet";
  EXPECT_EQ(At(img, GridAccess::LeftOff(g) + 1, GridAccess::TopOff(g) + 1), 0xFF00FF)
      << "the foreground event's stays on the margins";
  const TPoint p = Mid(g.GetCellRect(0, 0));
  EXPECT_EQ(At(img, p.X, p.Y), g.Columns(0)->GetBackColor()) << "cells come last";

  // No rows: the background only.
  log.clear();
  g.SetRows(0);
  PaintNow(g);
  EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

TEST(PaintLoopTest, UpdateBatchPaintsNothing) {
  TKelGrid g;
  const QImage before = PaintNow(g);
  g.BeginUpdate();
  g.SetBackColor(0x123456);
  for (Integer c = 0; c < g.GetCols(); ++c) g.Columns(c)->SetBackColor(0x00FFFF);
  EXPECT_EQ(PaintNow(g), before) << "the sheet keeps its old image";
  g.EndUpdate();
  const QImage after = PaintNow(g);
  EXPECT_EQ(At(after, 1, 1), 0x123456);
  const TPoint p = Mid(g.GetCellRect(1, 1));
  EXPECT_EQ(At(after, p.X, p.Y), 0x00FFFF);
}

TEST(PaintLoopTest, RowsOuterColumnsInnerMergedBlocksDrawnOnce) {
  RecordingGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.MergeCells(0, 1, 1, 2);
  TBitmap bmp;
  bmp.SetSize(400, 300);
  g.CalViewRegion();
  ASSERT_EQ(GridAccess::RightBottom(g), (TRowCol{2, 2}));
  g.DrawTo(bmp.GetCanvas(), 0, 0, false);
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"e00", "o01", "e10", "e20", "e21", "e22"}));

  // A block whose origin is scrolled out above is drawn from its first
  // visible cell; the rest of it is still skipped.
  g.Visits.clear();
  GridAccess::LeftTop(g).Row = 1;
  g.DrawTo(bmp.GetCanvas(), 0, 0, false);
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"e10", "o11", "e20", "e21", "e22"}));

  // A row height change while a cell is drawn ends the pass there.
  g.Visits.clear();
  GridAccess::LeftTop(g).Row = 0;
  g.StopAt = "o01";
  g.DrawTo(bmp.GetCanvas(), 0, 0, false);
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"e00", "o01"}));
}

TEST(PaintLoopTest, FrozenCornerRowsThenBodyWithItsFrozenColumns) {
  RecordingGrid g;
  g.SetGridType(gtExcel);
  g.SetRows(3);
  g.SetCols(3);
  g.SetFixRowCount(1);
  g.SetFixColCount(1);
  // A block across the frozen-row border: drawn in each area from its
  // first cell there.
  g.MergeCells(0, 2, 1, 2);
  g.CalViewRegion();
  TBitmap bmp;
  bmp.SetSize(400, 300);
  g.DrawTo(bmp.GetCanvas(), 0, 0, false);
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"e00",                 // corner
                                                 "e01", "o02",          // frozen row
                                                 "e11", "o12", "e10",   // body row 1, then its frozen column
                                                 "e21", "e22", "e20"}));
}

// Scrolled on the window, the loop hands DrawCell the cells of the view
// region and the frozen parts only (the row above the view lies under the
// header strip or the frozen rows), and a merged block once per area.
TEST(PaintLoopTest, AScrolledWindowDrawsOnlyTheViewAndEachBlockOncePerArea) {
  struct Case {
    const char* Name;
    Integer FixRows, FixCols, Top, Left;
  };
  const Case cases[] = {{"scrolled", 0, 0, 6, 0},
                        {"frozen rows", 3, 0, 5, 0},
                        {"frozen columns", 0, 2, 6, 4},
                        {"both frozen", 3, 2, 7, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    RecordingGrid g;
    g.SetParent(&form);
    g.SetGridType(gtExcel);
    g.SetBounds(0, 0, 420, 260);
    form.Show();
    ProcessMessages();
    g.SetRows(60);
    g.SetCols(10);  // one digit each: the visit names stay unambiguous
    for (Integer r = 0; r < g.GetRows(); ++r)
      for (Integer col = 0; col < g.GetCols(); ++col) CellAt(g, r, col);
    g.MergeCells(3, 1, 12, 1);  // its origin scrolls away
    g.MergeCells(1, 2, 10, 2);  // across the frozen rows' edge
    g.MergeCells(8, 3, 8, 6);   // its origin scrolls away to the left
    g.SetFixRowCount(c.FixRows);
    g.SetFixColCount(c.FixCols);
    g.UpdateScrollRange();
    g.SetTopRow(c.Top);
    g.SetLeftCol(c.Left);
    PaintNow(g);
    g.Visits.clear();
    PaintNow(g);
    const TRowCol lt = g.GetLeftTop(), rb = GridAccess::RightBottom(g), fix = g.GetFixRightBottom();
    ASSERT_EQ(lt.Row, c.Top);
    ASSERT_EQ(lt.Col, c.Left);
    auto inView = [](Integer i, Integer Frozen, Integer FixLast, Integer First, Integer Last) {
      return (Frozen > 0 && i >= 0 && i <= FixLast) || (i >= First && i <= Last);
    };
    std::map<std::string, int> times;
    for (const std::string& v : g.Visits) ++times[v];
    for (Integer r = 0; r < g.GetRows(); ++r)
      for (Integer col = 0; col < g.GetCols(); ++col) {
        const std::string name = RecordingGrid::Name(r, col, "o");
        if (!times.count(name)) continue;
        EXPECT_TRUE(inView(r, c.FixRows, fix.Row, lt.Row, rb.Row)) << name << " lies outside the view's rows";
        EXPECT_TRUE(inView(col, c.FixCols, fix.Col, lt.Col, rb.Col)) << name << " lies outside the view's columns";
        EXPECT_EQ(times[name], 1) << name;
      }
    // One visit per block and area it shows in.
    auto visitsIn = [&](Integer R1, Integer C1, Integer R2, Integer C2) {
      int n = 0;
      for (Integer r = R1; r <= R2; ++r)
        for (Integer col = C1; col <= C2; ++col) n += times[RecordingGrid::Name(r, col, "o")];
      return n;
    };
    const int rowAreas = c.FixRows > 0 ? 2 : 1;  // frozen rows and body
    EXPECT_EQ(visitsIn(3, 1, 12, 1), 1) << "block (3,1)-(12,1)";
    EXPECT_EQ(visitsIn(1, 2, 10, 2), c.Left <= 2 ? rowAreas : 0) << "block (1,2)-(10,2)";
    EXPECT_EQ(times[RecordingGrid::Name(lt.Row, 1, "o")], 1) << "the block above is drawn from its first shown cell";
  }
}

TEST(PaintLoopTest, FillExcludeRectLeavesTheColumnAtTheRightEdge) {
  TKelGrid g;
  TBitmap bmp;
  bmp.SetSize(40, 40);
  TCanvas* c = bmp.GetCanvas();
  auto reset = [&] {
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 40, 40));
    c->GetBrush()->SetColor(clBlack);
  };
  reset();
  g.FillExcludeRect(c, Rect(0, 0, 30, 30), Rect(10, 10, 20, 20));
  EXPECT_EQ(c->GetPixel(5, 15), clBlack);   // left band
  EXPECT_EQ(c->GetPixel(15, 5), clBlack);   // top band
  EXPECT_EQ(c->GetPixel(15, 20), clBlack);  // the bottom band starts at Ex.Bottom
  EXPECT_EQ(c->GetPixel(15, 15), clWhite);  // the excluded part
  EXPECT_EQ(c->GetPixel(20, 15), clWhite);  // the right band starts one further
  EXPECT_EQ(c->GetPixel(21, 15), clBlack);
  EXPECT_EQ(c->GetPixel(30, 15), clWhite);  // R ends there
  reset();
  g.FillExcludeRect(c, Rect(0, 0, 30, 30), Rect(0, 0, 30, 30));
  EXPECT_EQ(c->GetPixel(5, 5), clWhite) << "R equal to Ex fills nothing";
  g.FillExcludeRect(c, Rect(0, 0, 30, 30), TRect{});
  EXPECT_EQ(c->GetPixel(29, 29), clBlack) << "nothing excluded: all of R";
}

TEST(PaintLoopTest, RestoreFocusRepaintsTheRecordedCellUnfocused) {
  RecordingGrid g;
  g.CalViewRegion();
  GridAccess::Row(g) = 1;
  GridAccess::Col(g) = 1;
  GridAccess::SaveIndex(g) = 1 * g.GetCols() + 1;
  g.RestoreFocus();
  EXPECT_TRUE(g.Visits.empty()) << "the recorded cell is the current one";

  GridAccess::SaveIndex(g) = 2 * g.GetCols() + 0;
  g.RestoreFocus();
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"e20"}));
  EXPECT_EQ(GridAccess::SaveIndex(g), 2 * g.GetCols()) << "the record stays";
  EXPECT_FALSE(GridAccess::RestoreFocused(g));

  // A cell object is painted with the current row switched off.
  g.Visits.clear();
  CellAt(g, 2, 0);
  g.RestoreFocus();
  EXPECT_EQ(g.Visits, (std::vector<std::string>{"o20"}));
  EXPECT_EQ(g.RowSeen, -1);
  EXPECT_EQ(GridAccess::Row(g), 1) << "restored after the repaint";

  g.Visits.clear();
  GridAccess::Options(g).Include(kgoRowSelect);
  g.RestoreFocus();
  EXPECT_TRUE(g.Visits.empty()) << "row selection has no focus cell drawing";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
