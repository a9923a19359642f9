// Cutting a grid into logical pages: whole columns and rows, cuts through
// where a whole one would waste too much paper, forced breaks, repeated
// rows and columns, record mode and cancelling.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "print/KelPrint.h"
#include "resources/ResourceStrings.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class Pagination : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    SetScreenPixelsPerInch(96, 96);
    print.SetKelGrid(&grid);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
  void Sizes(const std::vector<Integer>& Widths, const std::vector<Integer>& Heights) {
    grid.SetCols(static_cast<Integer>(Widths.size()));
    grid.SetRows(static_cast<Integer>(Heights.size()));
    for (size_t c = 0; c < Widths.size(); ++c) grid.SetColWidth(static_cast<Integer>(c), Widths[c]);
    for (size_t r = 0; r < Heights.size(); ++r) grid.SetRowHeight(static_cast<Integer>(r), Heights[r]);
  }
  // The left edges of the first row of pages and the top edges of the
  // first column of pages, then the right and bottom end of the last.
  std::vector<Integer> Across(const std::vector<TRect>& Pages) const {
    std::vector<Integer> x;
    for (Integer i = 0; i < print.GetHorzPages(); ++i) x.push_back(Pages[static_cast<size_t>(i)].Left);
    if (!Pages.empty()) x.push_back(Pages[static_cast<size_t>(print.GetHorzPages() - 1)].Right);
    return x;
  }
  std::vector<Integer> Down(const std::vector<TRect>& Pages) const {
    std::vector<Integer> y;
    const size_t step = static_cast<size_t>(print.GetHorzPages());
    for (size_t i = 0; i < Pages.size(); i += step) y.push_back(Pages[i].Top);
    if (!Pages.empty()) y.push_back(Pages.back().Bottom);
    return y;
  }
  TKelGrid grid;
  TKelPrint print{nullptr};
};

TEST_F(Pagination, ColumnsEndAtWholeColumnsOrAreCutThrough) {
  const struct {
    const char* Name;
    std::vector<Integer> Widths;
    Integer PageWidth;
    std::vector<Integer> Edges;
  } cases[] = {
      {"narrower than a page", {60, 60, 60}, 1000, {0, 180}},
      {"a column ending on the limit", {100, 100, 100, 100, 100}, 200, {0, 200, 400, 500}},
      {"150 short: the page ends after the last whole column", {850, 400}, 1000, {0, 850, 1250}},
      {"250 short: the column is cut at the limit", {750, 400}, 1000, {0, 1000, 1150}},
      {"a column wider than a narrow page after one that filled it", {150, 500}, 150, {0, 150, 300, 450, 600, 650}},
      {"hidden columns add no edge", {100, 0, 0, 100}, 150, {0, 100, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Sizes(c.Widths, {18, 18});
    std::vector<TRect> pages;
    const Integer across = print.GetKelGridPages(pages, TRect{0, 0, c.PageWidth, 500});
    EXPECT_EQ(across, print.GetHorzPages());
    EXPECT_EQ(Across(pages), c.Edges);
    EXPECT_EQ(print.GetVertPages(), 1);
  }
}

TEST_F(Pagination, RowsBreakWholeCutOrWhereAsked) {
  const struct {
    const char* Name;
    std::vector<Integer> Heights;
    std::vector<Integer> BreakBefore;
    Integer PageHeight;
    std::vector<Integer> Edges;
  } cases[] = {
      {"lower than a page", {18, 18, 18}, {}, 1000, {0, 54}},
      {"a break asked for before row 3", {18, 18, 18, 18, 18}, {3}, 1000, {0, 54, 90}},
      {"a break asked for before a hidden row moves to the row above it", {18, 18, 0, 18}, {2}, 1000, {0, 18, 54}},
      {"a break on the first row is never taken", {18, 18}, {0}, 1000, {0, 36}},
      {"a last row taller than the page is sliced", {18, 500}, {}, 200, {0, 18, 218, 418, 518}},
      {"a row taller than a page after a page that ended at its top",
       {100, 500, 10},
       {},
       100,
       {0, 100, 200, 300, 400, 500, 600, 610}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Sizes({60}, c.Heights);
    grid.SetOnGetPageBreak([&](TObject*, Integer Row, Boolean& ToBreak) {
      for (Integer r : c.BreakBefore) ToBreak = ToBreak || r == Row;
    });
    std::vector<TRect> pages;
    print.GetKelGridPages(pages, TRect{0, 0, 500, c.PageHeight});
    EXPECT_EQ(Down(pages), c.Edges);
    for (const TRect& p : pages) EXPECT_GT(p.Bottom, p.Top) << "no page of no height";
  }
}

TEST_F(Pagination, TitleAndFooterRowsAndColumnsAreRepeated) {
  Sizes(std::vector<Integer>(6, 100), std::vector<Integer>(20, 20));
  print.SetTitleRows(1);
  print.SetFooterRows(2);
  print.SetTitleColumns(1);
  print.SetFooterColumns(1);
  std::vector<TRect> pages;
  print.GetKelGridPages(pages, TRect{0, 0, 350, 150});
  // Across: 350 less the footer column; from the second strip on, less the
  // title column too, which leaves room for one column a page. Down: the
  // same with the rows.
  EXPECT_EQ(Across(pages), (std::vector<Integer>{0, 200, 300, 400, 500}));
  EXPECT_EQ(Down(pages), (std::vector<Integer>{0, 100, 180, 260, 340, 360}));
  // The report keeps them for every page.
  print.SetPageColumns(1);
  const Integer sheets = print.GetPageCount();
  EXPECT_GT(sheets, 0);
  ASSERT_EQ(print.GetTitleList().size(), static_cast<size_t>(print.GetHorzPages()));
  EXPECT_EQ(print.GetTitleList()[0].Bottom - print.GetTitleList()[0].Top, 20);
  ASSERT_EQ(print.GetFooterList().size(), static_cast<size_t>(print.GetHorzPages()));
  EXPECT_EQ(print.GetFooterList()[0].Top, 360);
  EXPECT_EQ(print.GetFooterList()[0].Bottom, 400);
  ASSERT_EQ(print.GetTitleColumnList().size(), static_cast<size_t>(print.GetVertPages()));
  EXPECT_EQ(print.GetTitleColumnList()[0].Right - print.GetTitleColumnList()[0].Left, 100);
  ASSERT_EQ(print.GetFooterColumnList().size(), static_cast<size_t>(print.GetVertPages()));
  EXPECT_EQ(print.GetFooterColumnList()[0].Left, 500);
}

TEST_F(Pagination, RepeatsThatLeaveNoRoomAndTinyPagesAreRefused) {
  Sizes({100, 100, 100}, {50, 50, 50});
  const struct {
    const char* Name;
    Integer TitleRows, FooterRows, TitleColumns, FooterColumns;
    const char16_t* Message;
  } cases[] = {
      {"title rows", 2, 0, 0, 0, u"The total row height specified by the \"TitleRows\" property is too High"},
      {"footer rows", 0, 2, 0, 0, u"The total row height specified by the \"FooterRows\" property is too High"},
      {"both rows", 1, 1, 0, 0,
       u"The total row height specified by the \"TitleRows\" and \"FooterRows\" property is too High"},
      {"title columns", 0, 0, 2, 0, u"The total column width specified by the \"TitleColumns\" property is too long"},
      {"both columns", 0, 0, 1, 1,
       u"The total column width specified by the \"TitleColumns\" and \"FooterColumns\" property is too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    print.SetTitleRows(c.TitleRows);
    print.SetFooterRows(c.FooterRows);
    print.SetTitleColumns(c.TitleColumns);
    print.SetFooterColumns(c.FooterColumns);
    std::vector<TRect> pages;
    try {
      print.GetKelGridPages(pages, TRect{0, 0, 150, 90});
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_TRUE(pages.empty());
  }
  print.SetTitleRows(0);
  print.SetFooterRows(0);
  print.SetTitleColumns(0);
  print.SetFooterColumns(0);
  std::vector<TRect> pages;
  try {
    print.GetKelGridPages(pages, TRect{0, 0, 0, 90});
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), SPrintableAreaSmall);
  }
}

TEST_F(Pagination, TheReportCountsSheetsOnThePrintersPage) {
  // Without a printer the page is A4 at 96 pixels per inch less 15 mm
  // margins: 680 x 1009 pixels.
  Sizes(std::vector<Integer>(3, 100), std::vector<Integer>(100, 20));
  EXPECT_EQ(print.GetPageCount(), 2);
  EXPECT_EQ(Down(print.GetPages()), (std::vector<Integer>{0, 1000, 2000}));
  // Counted once until something marks it out of date.
  grid.SetRows(200);
  EXPECT_EQ(print.GetPageCount(), 2);
  print.Init();
  EXPECT_EQ(print.GetPageCount(), 4);
  // Two logical pages side by side make one sheet.
  print.SetPageColumns(2);
  print.Init();
  EXPECT_EQ(print.GetPageCount(), 2);
  // A report title takes room on the first sheet only.
  print.SetPageColumns(1);
  print.GetReportTitle()->SetText(u"Title");
  print.Init();
  print.GetPageCount();
  const std::vector<TRect>& pages = print.GetPages();
  ASSERT_GE(pages.size(), 2u);
  EXPECT_LT(pages[0].Bottom - pages[0].Top, pages[1].Bottom - pages[1].Top);
  // Title rows beyond the grid are brought into it.
  print.SetTitleRows(500);
  print.GetReportTitle()->SetText(u"");
  grid.SetRows(3);
  print.Init();
  EXPECT_THROW(print.GetPageCount(), Exception);
  EXPECT_EQ(print.GetTitleRows(), 3);
}

// At a print zoom other than 100 the grid prints from zoomed copies of its
// sizes: they must follow every later change of a count or a size.
TEST_F(Pagination, ZoomedPrintSizesFollowLaterChanges) {
  const struct {
    const char* Name;
    std::function<void(TKelGrid&)> Change;
  } cases[] = {
      {"more rows", [](TKelGrid& g) { g.SetRows(300); }},
      {"more columns", [](TKelGrid& g) { g.SetCols(6); }},
      {"a taller row", [](TKelGrid& g) { g.SetRowHeight(2, 45); }},
      {"a wider column", [](TKelGrid& g) { g.SetColWidth(1, 135); }},
      {"a hidden row", [](TKelGrid& g) { g.SetRowVisible(1, false); }},
      {"a hidden column", [](TKelGrid& g) { g.SetColVisible(0, false); }},
      {"rows inserted", [](TKelGrid& g) { g.InsertRow(1, 3, false); }},
      {"a row deleted, then one inserted",
       [](TKelGrid& g) {
         g.DeleteRow(0);
         g.InsertRow(2, 1, false);
       }},
      {"a column deleted", [](TKelGrid& g) { g.DeleteCol(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Sizes({100, 75, 60}, {20, 35, 18, 18, 25});
    print.SetPrintZoom(90);
    ASSERT_EQ(grid.GetInnerPrintHeight(), 104);  // 18 + 32 + 16 + 16 + 22
    c.Change(grid);
    const Integer rows = grid.GetRows(), cols = grid.GetCols();
    const TRect inner{0, 0, grid.GetInnerPrintWidth(), grid.GetInnerPrintHeight()};
    const TRect last = grid.GetCellPrintRect(rows - 1, cols - 1), mid = grid.GetCellPrintRect(rows / 2, cols / 2);
    print.Init();
    const Integer pages = print.GetPageCount();
    // Setting the same zoom again takes the copies afresh: the answers
    // before it must already be these.
    print.SetPrintZoom(90);
    EXPECT_EQ(inner, (TRect{0, 0, grid.GetInnerPrintWidth(), grid.GetInnerPrintHeight()}));
    EXPECT_GT(inner.Bottom, 0);
    EXPECT_EQ(last, grid.GetCellPrintRect(rows - 1, cols - 1));
    EXPECT_EQ(mid, grid.GetCellPrintRect(rows / 2, cols / 2));
    print.Init();
    EXPECT_EQ(pages, print.GetPageCount());
    EXPECT_GT(pages, 0);
  }
  // The preview's page lines at a zoom: 300 rows of 18 at 90 (16 each) are
  // 4800 pixels, five pages of 1009 down.
  grid.SetPrintZoom(100);
  print.SetPrintZoom(90);
  grid.SetRows(300);
  std::vector<TRect> lines;
  print.Init();
  print.GetPagesRect(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().Bottom, 4800);
}

// A sheet kept in millimetres holds each row's height as a length too; the
// pixels it prints at come back from that length. Rows of 18 and 33 pixels
// keep their heights, and so their pages, through a hidden and shown row
// and through a file.
TEST_F(Pagination, RowsKeptInMillimetresKeepTheirPages) {
  grid.SetGridType(gtInvoice);
  grid.SetUnitType(utMillimeter);
  Sizes({100, 100}, std::vector<Integer>(120, 18));
  for (Integer r = 0; r < 120; r += 3) grid.SetRowHeight(r, 33);
  const auto pages = [this] {
    print.Init();
    print.GetPageCount();
    return print.GetPages();
  };
  const std::vector<TRect> before = pages();
  ASSERT_EQ(before.size(), 3u);
  for (Integer r = 0; r < 2; ++r) {
    grid.SetRowVisible(r, false);
    grid.SetRowVisible(r, true);
  }
  EXPECT_EQ(grid.GetRowHeight(0), 33);
  EXPECT_EQ(grid.GetRowHeight(1), 18);
  TMemoryStream file;
  grid.SaveToStream(&file, false, true);
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  ASSERT_EQ(back.GetUnitType(), utMillimeter);
  EXPECT_EQ(back.GetInnerHeight(), grid.GetInnerHeight());
  print.SetKelGrid(&back);
  EXPECT_EQ(pages(), before);
  print.SetKelGrid(&grid);
  EXPECT_EQ(pages(), before);
}

TEST_F(Pagination, AnEmptyGridHasNoPages) {
  grid.SetRows(0);
  grid.SetCols(0);
  EXPECT_EQ(print.GetPageCount(), 0);
  EXPECT_TRUE(print.GetPages().empty());
  Sizes({0, 0}, {0, 0});  // all hidden
  print.Init();
  EXPECT_EQ(print.GetPageCount(), 0);
}

// Nothing to print across (or down) is no page, even with rows (or columns)
// showing: a page of no width would print blank sheets.
TEST_F(Pagination, AllColumnsOrAllRowsHiddenGiveNoPages) {
  const struct { std::vector<Integer> Widths, Heights; } cases[] = {{{0, 0, 0}, {42, 30}}, {{60, 80}, {0, 0, 0}}};
  for (const auto& c : cases) {
    Sizes(c.Widths, c.Heights);
    print.Init();
    EXPECT_EQ(print.GetPageCount(), 0) << c.Widths.size();
    EXPECT_EQ(print.GetHorzPages(), 0);
    EXPECT_EQ(print.GetVertPages(), 0);
    EXPECT_TRUE(print.GetPages().empty());
  }
  Sizes({60, 80}, {42, 30});
  print.Init();
  EXPECT_EQ(print.GetPageCount(), 1);
}

TEST_F(Pagination, RecordModePaginatesEachRecord) {
  // Records of 2, 1 and 4 sheets: 1 row per 1000 pixels of page.
  const Integer rowsOf[] = {100, 40, 200};
  std::vector<Integer> loaded;
  print.OnGetRecordCount = [](TObject*, Integer& Count) { Count = 3; };
  print.OnPrintRecord = [&](TObject*, Integer Record) {
    loaded.push_back(Record);
    Sizes({100}, std::vector<Integer>(static_cast<size_t>(rowsOf[Record]), 20));
  };
  EXPECT_EQ(print.GetPageCount(), 7);
  loaded.clear();
  Integer page = 4, count = 0;
  print.InitRecord(page, count);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(loaded, std::vector<Integer>{2});
  page = 6;
  print.InitRecord(page, count);
  EXPECT_EQ(page, 3);
  EXPECT_EQ(loaded, std::vector<Integer>{2});  // the same record: not loaded again
  page = 3;
  print.InitRecord(page, count);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(loaded, (std::vector<Integer>{2, 1}));
}

TEST_F(Pagination, ACancelStopsAndStartsOverNextTime) {
  Sizes({100}, std::vector<Integer>(50, 20));
  grid.SetOnGetPageBreak([&](TObject*, Integer Row, Boolean&) {
    if (Row == 10) print.SetTerminated(true);
  });
  std::vector<TRect> pages;
  EXPECT_EQ(print.GetKelGridPages(pages, TRect{0, 0, 500, 100}), 0);
  EXPECT_TRUE(print.NeedsPagination());
  print.SetTerminated(false);
  grid.SetOnGetPageBreak(nullptr);
  pages.clear();
  EXPECT_EQ(print.GetKelGridPages(pages, TRect{0, 0, 500, 100}), 1);
  EXPECT_EQ(print.GetVertPages(), 10);
}

TEST_F(Pagination, BandHeightsFollowTheirTexts) {
  EXPECT_EQ(print.GetTitleHeight(), 0);
  EXPECT_EQ(print.GetFooterHeight(), 0);
  const Integer one = print.GetTextHeight(u"A", print.GetFooter()->GetFont());
  EXPECT_GT(one, 2);
  EXPECT_EQ(print.GetTextHeight(u"A\r\nB", print.GetFooter()->GetFont()), 2 * one);
  print.GetFooter()->SetMiddleText(u"A");
  EXPECT_EQ(print.GetFooterHeight(), one + 20);
  print.GetSummary()->SetRightText(u"A");
  EXPECT_EQ(print.GetSummayHeight(), one + 10);
  print.GetPageHeader()->SetLeftText(u"A");
  EXPECT_EQ(print.GetPageHeaderHeight(), one + 10);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
