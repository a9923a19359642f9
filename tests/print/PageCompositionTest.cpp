// One sheet of a report: page macros, the bands and their events, the
// placement of the logical pages, centring, and the blank filler rows of
// the last sheet.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

struct TBandSeen {
  TBandType Band;
  String Text;
  TRect Rect;
};

class PageComposition : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    SetScreenPixelsPerInch(96, 96);
    print.SetKelGrid(&grid);
    bmp.SetSize(720, 1100);
    Clear();
    print.OnDrawTextBand = [this](TObject*, TBandType Band, TCanvas*, const String& Text, const TRect& R,
                                  Boolean& Handled) {
      seen.push_back({Band, Text, R});
      Handled = handle;
    };
    print.OnPrintCell = [this](TObject*, const TRect& Area) { areas.push_back(Area); };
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
    C()->FillRect(TRect{0, 0, 720, 1100});
    seen.clear();
    areas.clear();
  }
  void Draw(Integer Sheet, const TRect& R = TRect{10, 10, 690, 1019}) {
    Clear();
    print.DrawPage(Sheet, C(), R);
  }
  const TBandSeen* Band(TBandType B) const {
    for (const TBandSeen& s : seen)
      if (s.Band == B) return &s;
    return nullptr;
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
  std::vector<TBandSeen> seen;
  std::vector<TRect> areas;
  Boolean handle = false;
};

TEST_F(PageComposition, PageMacrosExpand) {
  // 350 rows of 20 pixels on pages of about 1000: seven sheets.
  Sizes(3, 100, 350, 20);
  ASSERT_EQ(print.GetPageCount(), 7);
  const struct {
    const char16_t* Text;
    const char16_t* Expected;
  } cases[] = {
      {u"[PAGE#]/[TOTALPAGES]", u"3/7"},
      {u"[OWNERPAGE#] of [OWNERTOTALPAGES]", u"2 of 4"},
      {u"[PAGE#][PAGE#] [page#]", u"33 [page#]"},
      {u"", u""},
      {u"no macro", u"no macro"},
  };
  for (const auto& c : cases) EXPECT_EQ(print.ReplaceText(c.Text, 3, 2, 4), String(c.Expected));
}

TEST_F(PageComposition, RecordModeCountsSheetsWithinTheRecord) {
  // Records of 1200, 400 and 3200 pixels: 2, 1 and 4 sheets.
  const Integer rowsOf[] = {60, 20, 160};
  print.OnGetRecordCount = [](TObject*, Integer& Count) { Count = 3; };
  print.OnPrintRecord = [&](TObject*, Integer Record) { Sizes(3, 100, rowsOf[Record], 20); };
  print.GetPageFooter()->SetMiddleText(u"[PAGE#]/[TOTALPAGES] [OWNERPAGE#]/[OWNERTOTALPAGES]");
  std::vector<String> printed;
  print.OnPrintText = [&](TObject*, Integer PageNo, String& Text) {
    printed.push_back(IntToStr(PageNo));
    Text += u"!";
  };
  std::vector<std::pair<Integer, Integer>> events;
  print.OnBeforePrintPage = [&](TObject*, Integer PageNo, Integer Count) { events.emplace_back(PageNo, Count); };
  print.OnAfterPrintPage = [&](TObject*, Integer PageNo, Integer Count) { events.emplace_back(-PageNo, Count); };
  ASSERT_EQ(print.GetPageCount(), 7);
  Draw(5);
  ASSERT_NE(Band(btPageFooterMiddle), nullptr);
  EXPECT_EQ(Band(btPageFooterMiddle)->Text, u"5/7 2/4!");
  EXPECT_EQ(printed, std::vector<String>{u"5"});
  EXPECT_EQ(events, (std::vector<std::pair<Integer, Integer>>{{5, 7}, {-5, 7}}));
  // Out of range: nothing drawn, no event.
  events.clear();
  Draw(8);
  Draw(0);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(PageComposition, BandsSitAroundTheGrid) {
  // Two pages side by side on one sheet: 1400 pixels of rows make a full
  // page and a short one.
  Sizes(2, 100, 70, 20);
  print.SetPageColumns(2);
  print.SetHorzAutoCenter(false);
  print.GetReportTitle()->SetText(u"Title");
  print.GetFooter()->SetLeftText(u"F");
  print.GetSummary()->SetRightText(u"S");
  print.GetPageFooter()->SetMiddleText(u"P");
  print.GetPageHeader()->SetText(u"Head");
  print.GetPageHeader()->SetLeftText(u"L");
  ASSERT_EQ(print.GetPageCount(), 1);
  const std::vector<TRect> pages = print.GetPages();
  ASSERT_EQ(pages.size(), 2u);
  Draw(1);
  const TBandSeen* title = Band(btReportTitle);
  const TBandSeen* header = Band(btPageHeader);
  const TBandSeen* headerLeft = Band(btPageHeaderLeft);
  const TBandSeen* footer = Band(btFooterLeft);
  const TBandSeen* summary = Band(btSummaryRight);
  const TBandSeen* pageFooter = Band(btPageFooterMiddle);
  ASSERT_TRUE(title && header && headerLeft && footer && summary && pageFooter);
  EXPECT_EQ(title->Rect.Top, 10);
  EXPECT_EQ(title->Rect.Bottom - title->Rect.Top, print.GetTitleHeight());
  EXPECT_EQ(header->Rect.Top, title->Rect.Bottom);
  EXPECT_EQ(headerLeft->Rect.Top,
            header->Rect.Top + print.GetTextHeight(u"Head", print.GetPageHeader()->GetFont()) + 10);
  // The grid starts under the page header; the footer follows the lower of
  // the two pages 10 pixels below it.
  const Integer gridTop = header->Rect.Bottom;
  const Integer lowest = std::max(pages[0].Bottom - pages[0].Top, pages[1].Bottom - pages[1].Top);
  EXPECT_EQ(footer->Rect.Top, gridTop + lowest + 10);
  EXPECT_EQ(footer->Rect.Bottom - footer->Rect.Top, print.GetFooterHeight());
  // Summary and page footer stand at the page bottom.
  EXPECT_EQ(pageFooter->Rect.Bottom, 1019);
  EXPECT_EQ(pageFooter->Rect.Top, 1019 - print.GetPageFooterHeight() + 1);
  EXPECT_EQ(summary->Rect.Bottom, 1019 - print.GetPageFooterHeight());
  // Bands span both pages and the 5 mm between them (19 pixels).
  EXPECT_EQ(title->Rect.Left, 10);
  EXPECT_EQ(title->Rect.Right, 10 + 200 + 19 + 200);
}

TEST_F(PageComposition, TheReportTitleIsDrawnOnTheFirstSheetOnly) {
  // Ten columns of 100 on pages 680 wide: two pages across, two down.
  Sizes(10, 100, 60, 20);
  print.GetReportTitle()->SetText(u"Title");
  ASSERT_EQ(print.GetPageCount(), 4);
  ASSERT_EQ(print.GetHorzPages(), 2);
  std::vector<Integer> tops;
  for (Integer sheet = 1; sheet <= 3; ++sheet) {
    Draw(sheet);
    EXPECT_EQ(Band(btReportTitle) != nullptr, sheet == 1) << sheet;
    tops.push_back(print.GetCopyToRect().Top);
  }
  // The first row of pages leaves the title's room on every sheet.
  EXPECT_EQ(tops[0], 10 + print.GetTitleHeight());
  EXPECT_EQ(tops[1], tops[0]);
  EXPECT_EQ(tops[2], 10);
}

TEST_F(PageComposition, HandledSuppressesOnlyTheTextAndMonoPaintsNoBand) {
  Sizes(2, 100, 3, 20);
  print.GetPageFooter()->SetMiddleText(u"WWWWWWWW");
  print.GetPageFooter()->SetColor(clYellow);
  print.GetPageFooter()->GetFont()->SetColor(clBlack);
  const Integer h = print.GetPageFooterHeight();
  const TRect band{10, 1019 - h + 1, 690, 1019};
  Draw(1);
  ASSERT_NE(Band(btPageFooterMiddle), nullptr);
  const TRect r = Band(btPageFooterMiddle)->Rect;
  EXPECT_EQ(r.Top, band.Top);
  EXPECT_GT(Count(clYellow, band), 0);
  EXPECT_GT(Count(clBlack, band), 0);
  handle = true;
  Draw(1);
  EXPECT_EQ(Count(clBlack, band), 0);
  EXPECT_EQ(Count(clYellow, band), (r.Right - r.Left) * (r.Bottom - r.Top));
  handle = false;
  print.SetColorPrinter(false);
  Draw(1);
  EXPECT_EQ(Count(clYellow, band), 0);
  EXPECT_GT(Count(clBlack, band), 0);
}

TEST_F(PageComposition, PagesAreCentredOnlyWhenTheGridFitsThatWay) {
  const TRect page{10, 10, 690, 1019};
  // One page across and down: centred both ways.
  Sizes(2, 100, 5, 20);
  print.SetVertAutoCenter(true);
  Draw(1, page);
  EXPECT_EQ(print.GetCopyToRect().Left, 10 + (680 - 200) / 2);
  EXPECT_EQ(print.GetCopyToRect().Top, 10 + (1009 - 100) / 2);
  // Two pages across and two down: neither.
  Sizes(10, 100, 60, 20);
  ASSERT_EQ(print.GetPageCount(), 4);
  Draw(1, page);
  EXPECT_EQ(print.GetCopyToRect().Left, 10);
  EXPECT_EQ(print.GetCopyToRect().Top, 10);
  // Off: the page's corner.
  Sizes(2, 100, 5, 20);
  print.SetHorzAutoCenter(false);
  print.SetVertAutoCenter(false);
  Draw(1, page);
  EXPECT_EQ(print.GetCopyToRect().Left, 10);
  EXPECT_EQ(print.GetCopyToRect().Top, 10);
}

TEST_F(PageComposition, FillerRowsFillTheLastSheetWithWholeRows) {
  Sizes(2, 100, 3, 20);  // 60 pixels of grid, default row height 18
  grid.Cells(2, 0)->SetText(u"last");
  print.SetAutoFillPageFooter(true);
  print.GetFooter()->SetLeftText(u"F");
  const Integer footerH = print.GetFooterHeight();
  const struct {
    Integer Free;
    Integer Rows;
  } cases[] = {{100, 5}, {15, 0}, {18, 0}, {19, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Free);
    Draw(1, TRect{10, 10, 690, 10 + 60 + footerH + c.Free});
    // The grid's own region, then the hidden grid's rows.
    ASSERT_EQ(areas.size(), c.Rows > 0 ? 2u : 1u);
    if (c.Rows > 0) {
      EXPECT_EQ(areas[1], (TRect{0, 0, 1, c.Rows - 1}));
    }
    ASSERT_NE(Band(btFooterLeft), nullptr);
    EXPECT_EQ(Band(btFooterLeft)->Rect.Top, 10 + 60 + 18 * c.Rows + 10) << "the footer follows the filler";
  }
  // Printing leaves the grid as it was.
  EXPECT_EQ(grid.GetRows(), 3);
  EXPECT_EQ(grid.Cells(2, 0)->GetText(), u"last");
  EXPECT_FALSE(grid.PeekCell(2, 1));
  // A row height that rounds to nothing on the canvas gives no filler.
  print.SetScale(1.0, 0.01);
  Draw(1, TRect{10, 10, 690, 1000});
  EXPECT_EQ(areas.size(), 1u);
}

TEST_F(PageComposition, TheFirstBodyFindsTheBackgroundPicture) {
  Sizes(2, 100, 3, 20);
  print.SetHorzAutoCenter(false);
  TBitmap picture;
  picture.SetSize(50, 50);
  picture.GetCanvas()->GetBrush()->SetColor(clGreen);
  picture.GetCanvas()->FillRect(TRect{0, 0, 50, 50});
  grid.GetBackGround()->SetGraphic(&picture);
  Draw(1);
  EXPECT_EQ(C()->GetPixel(30, 20), clGreen);
  // Without a picture the cells are the paper's white again.
  grid.GetBackGround()->SetGraphic(nullptr);
  Draw(1);
  EXPECT_EQ(C()->GetPixel(30, 20), clWhite);
}

TEST_F(PageComposition, RepeatedRegionsAndTheirCorners) {
  // Two pages across and down with a title row, a footer row, a title
  // column and a footer column.
  Sizes(8, 100, 80, 20);
  print.SetTitleRows(1);
  print.SetFooterRows(1);
  print.SetTitleColumns(1);
  print.SetFooterColumns(1);
  print.SetHorzAutoCenter(false);
  const Integer last = 7, bottom = 79;
  grid.Cells(0, last)->SetBackColor(clLime);       // the footer column's title-row cell
  grid.Cells(bottom, last)->SetBackColor(clAqua);  // the footer column's footer-row cell
  grid.Cells(0, 0)->SetBackColor(clRed);           // the top-left corner
  grid.Cells(bottom, 0)->SetBackColor(clFuchsia);  // the bottom-left corner
  ASSERT_EQ(print.GetHorzPages(), 0);
  ASSERT_GT(print.GetPageCount(), 0);
  ASSERT_GE(print.GetVertPages(), 2);
  const Integer across = print.GetHorzPages();
  ASSERT_GE(across, 2);
  // The second page of the second row repeats everything.
  Draw(across + 2);
  // Top-left corner at the page's corner, the top-right corner right of the
  // body under the footer column.
  EXPECT_EQ(C()->GetPixel(12, 12), clRed);
  const TRect& p = print.GetPages()[static_cast<size_t>(across + 1)];
  const Integer areaRight = 10 + 100 + (p.Right - p.Left) + 100;
  EXPECT_EQ(C()->GetPixel(areaRight - 50, 12), clLime);
  const Integer areaBottom = 10 + 20 + (p.Bottom - p.Top) + 20;
  EXPECT_EQ(C()->GetPixel(areaRight - 50, areaBottom - 5), clAqua);
  EXPECT_EQ(C()->GetPixel(12, areaBottom - 5), clFuchsia);
  // Three logical pages a sheet with title columns, but only two rows of
  // pages (two entries of repeated title columns).
  Sizes(3, 60, 80, 20);
  print.SetPageColumns(3);
  EXPECT_EQ(print.GetPageCount(), 1);
  EXPECT_EQ(print.GetVertPages(), 2);
  Draw(1);
  // Both pages: body, footer rows, footer column and its footer corner;
  // the lower one also its title row and that row's corner.
  EXPECT_EQ(areas.size(), 4u + 6u);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
