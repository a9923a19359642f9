// Filtering: each filter type on its own, two columns combined and cleared
// again, top-10 counts and percentages, the text list, merged cells, group
// rows, the filter range, the frozen and footer rows it leaves alone, and
// the events.
#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridSort.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/ScrollBars.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

void Column(TKelGrid& g, Integer Col, const std::vector<String>& Keys) {
  if (g.GetRows() < static_cast<Integer>(Keys.size())) g.SetRows(static_cast<Integer>(Keys.size()));
  if (g.GetCols() <= Col) g.SetCols(Col + 1);
  for (size_t i = 0; i < Keys.size(); ++i)
    if (!Keys[i].empty()) g.Cells(static_cast<Integer>(i), Col)->SetText(Keys[i]);
}

// The rows left visible, as a string of 0 and 1.
std::string Shown(TKelGrid& g) {
  std::string s;
  for (Integer r = 0; r < g.GetRows(); ++r) s += g.GetRowVisible(r) ? '1' : '0';
  return s;
}

TObject* Check(bool On) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(On ? 2 : 0)); }

TEST(GridFilter, EachFilterTypeOnOneColumn) {
  const std::vector<String> keys = {u"5", u"", u"12", u"apple", u"  ", u"Apple", u"7"};
  struct Case {
    const char* Name;
    std::function<void(TKelColumn*)> Set;
    std::string Want;
  } cases[] = {
      {"all", [](TKelColumn* c) { c->SetFilterType(ftAll); }, "1111111"},
      {"blanks", [](TKelColumn* c) { c->SetFilterType(ftBlanks); }, "0100100"},
      {"non-blanks", [](TKelColumn* c) { c->SetFilterType(ftNonBlanks); }, "1011011"},
      {"equals ignores case",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcEquals, u"APPLE", false);
       },
       "0001010"},
      {"contains",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcContains, u"pp", false);
       },
       "0001010"},
      {"contains ignores case",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcContains, u"aP", false);
       },
       "0001010"},
      {"does not contain ignores case",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcDoesNotContain, u"PL", false);
       },
       "1110101"},
      {"begins with ignores case",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcBeginsWith, u"ap", false);
       },
       "0001010"},
      {"numbers between, and",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcIsGreaterThan, u"5", true, fcIsLessThanOrEqual, u"12", true);
       },
       "0010001"},
      {"numbers outside, or",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcIsLessThan, u"6", false, fcIsGreaterThan, u"10", true);
       },
       // texts count as 0 and pass "< 6"; 7 fails both
       "1111110"},
      {"only the second condition",
       [](TKelColumn* c) {
         c->SetFilterType(ftCustom);
         c->SetCustomFilter(fcNone, u"", true, fcEquals, u"7", true);
       },
       "0000001"},
  };
  for (const Case& c : cases) {
    TKelGrid g;
    Column(g, 0, keys);
    c.Set(g.Columns(0));
    g.DoFilter();
    EXPECT_EQ(Shown(g), c.Want) << c.Name;
  }
}

// A text is looked up in the list without regard to letter case: the first
// entry that matches decides, for every spelling of the value.
TEST(GridFilter, ByTextListIgnoresLetterCaseWithAllAndBlankEntries) {
  TKelGrid g;
  Column(g, 0, {u"apple", u"Apple", u"", u"pear"});
  TKelColumn* c = g.Columns(0);
  c->SetFilterType(ftByText);
  TStrings* l = c->GetCustomFilterTextList();
  l->AddObject(u"(all)", Check(false));
  l->AddObject(u"apple", Check(true));
  l->AddObject(u"Apple", Check(false));
  l->AddObject(u"pear", Check(false));
  l->AddObject(u"(blanks)", Check(false));
  g.DoFilter();
  EXPECT_EQ(Shown(g), "1100");
  l->PutObject(1, Check(false));
  l->PutObject(2, Check(true));
  g.DoFilter();
  EXPECT_EQ(Shown(g), "0000") << "the first entry decides";
  l->PutObject(1, Check(true));
  l->PutObject(4, Check(true));
  g.DoFilter();
  EXPECT_EQ(Shown(g), "1110");
  l->PutObject(0, Check(true));
  g.DoFilter();
  EXPECT_EQ(Shown(g), "1111");
}

// A column's values come in the order the sort gives texts (the locale's,
// letter case second), not in the order of their character codes.
TEST(GridFilter, SortDataOrdersTextsAsTheSortDoes) {
  // In a locale whose collation is not the order of the character codes.
  struct TLocaleScope {
    QLocale Old;
    TLocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~TLocaleScope() { QLocale::setDefault(Old); }
  } english;
  const std::vector<String> texts{u"b", u"C", u"B", u"a", u"\u00e4", u"A"};
  for (const bool ascending : {true, false}) {
    TKelGrid sorted;
    Column(sorted, 0, texts);
    ASSERT_TRUE(sorted.Sort(0, ascending));
    std::vector<String> want;
    for (Integer r = 0; r < sorted.GetRows(); ++r) want.push_back(sorted.GetCellText(r, 0));

    TKelGrid g;
    Column(g, 0, texts);
    std::vector<TSortKey> keys;
    EXPECT_FALSE(g.GetSortData(0, ascending, keys));
    std::vector<String> order;
    for (const TSortKey& k : keys) order.push_back(k.Text);
    EXPECT_EQ(order, want) << (ascending ? "ascending" : "descending");
  }
}

TEST(GridFilter, TopTenCountsPercentagesAndNothing) {
  std::vector<String> keys;
  for (int i = 1; i <= 25; ++i) keys.push_back(IntToStr(i));
  struct Case {
    bool MaxTop;
    Integer Value;
    bool Item;
    int Passing;
    int Lowest, Highest;  // of the passing values
  } cases[] = {
      {true, 3, true, 3, 23, 25},  {false, 3, true, 3, 1, 3}, {true, 10, false, 2, 24, 25},  // 2.5 -> 2
      {true, 40, true, 25, 1, 25}, {true, 0, true, 0, 0, 0},  {true, -4, true, 0, 0, 0},
      {false, 1, false, 0, 0, 0},  // 0.25 rounds to 0
  };
  for (const Case& c : cases) {
    TKelGrid g;
    Column(g, 0, keys);
    g.Columns(0)->SetFilterType(ftTop10);
    g.Columns(0)->SetTop10Filter(c.MaxTop, c.Value, c.Item);
    g.DoFilter();
    int passing = 0, lo = 0, hi = 0;
    for (Integer r = 0; r < 25; ++r) {
      if (!g.GetRowVisible(r)) continue;
      const int v = StrToInt(g.GetCellText(r, 0));
      if (!passing++) lo = v;
      hi = v;
    }
    EXPECT_EQ(passing, c.Passing) << c.Value;
    EXPECT_EQ(lo, c.Lowest) << c.Value;
    EXPECT_EQ(hi, c.Highest) << c.Value;
    EXPECT_EQ(g.Columns(0)->GetSortDataList(), nullptr);  // freed after the pass
  }
  {
    // 35 rows at 10 %: 3.5 rounds to 4.
    TKelGrid g;
    std::vector<String> more;
    for (int i = 1; i <= 35; ++i) more.push_back(IntToStr(i));
    Column(g, 0, more);
    g.Columns(0)->SetFilterType(ftTop10);
    g.Columns(0)->SetTop10Filter(true, 10, false);
    g.DoFilter();
    const std::string shown = Shown(g);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '1'), 4);
  }
}

TEST(GridFilter, TwoColumnsCombineAndClearAgain) {
  TKelGrid g;
  Column(g, 0, {u"a", u"a", u"b", u"a", u"x"});
  Column(g, 1, {u"1", u"2", u"1", u"1", u""});
  g.SetRowHeight(3, 40);
  g.MergeCells(3, 1, 4, 1);  // row 4's cell in column 1 is covered: tested as empty
  g.Columns(0)->SetFilterType(ftCustom);
  g.Columns(0)->SetCustomFilter(fcDoesNotEqual, u"b", false);
  g.Columns(1)->SetFilterType(ftCustom);
  g.Columns(1)->SetCustomFilter(fcEquals, u"1", true);
  Integer before = 0, after = 0;
  g.SetOnBeforeFilter([&](TObject*, Boolean&) { ++before; });
  g.SetOnFiltered([&](TObject*) { ++after; });
  g.DoFilter();
  EXPECT_EQ(Shown(g), "10010");
  EXPECT_EQ(A::RowHeights(g)[1].Height, 0);
  EXPECT_EQ(A::RowHeights(g)[1].CloneHeight, g.GetDefaultRowHeight());
  EXPECT_EQ(A::RowHeights(g)[3].Height, 40);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  // The totals follow: row 3 starts where row 0 ends.
  EXPECT_EQ(g.GetCellRect(3, 0).Top, g.GetCellRect(0, 0).Bottom);
  EXPECT_TRUE(g.ResetFilter());
  EXPECT_FALSE(g.ResetFilter());
  EXPECT_EQ(Shown(g), "10010");  // rows come back at the next pass
  g.DoFilter();
  EXPECT_EQ(Shown(g), "11111");
  EXPECT_EQ(A::RowHeights(g)[3].Height, 40);
  EXPECT_EQ(A::RowHeights(g)[1].Height, g.GetDefaultRowHeight());
}

TEST(GridFilter, RangeGroupRowsRefusalAndGroupedGrid) {
  TKelGrid g;
  Column(g, 0, {u"x", u"y", u"x", u"y", u"y"});
  g.Columns(0)->SetFilterType(ftCustom);
  g.Columns(0)->SetCustomFilter(fcEquals, u"x", false);
  g.SetFilterBeginRow(-5);
  EXPECT_EQ(g.GetFilterBeginRow(), 0);
  g.SetFilterEndRow(-5);
  EXPECT_EQ(g.GetFilterEndRow(), -1);
  g.SetFilterBeginRow(1);
  g.SetFilterEndRow(3);
  A::RowHeights(g)[3].RowType = 1;  // a group header keeps its state
  g.DoFilter();
  EXPECT_EQ(Shown(g), "10111");
  // A handler that refuses: nothing changes.
  g.Columns(0)->SetFilterType(ftAll);
  g.SetOnBeforeFilter([](TObject*, Boolean& Can) { Can = false; });
  g.DoFilter();
  EXPECT_EQ(Shown(g), "10111");
  // A grouped grid: nothing, no event.
  g.SetOnBeforeFilter(nullptr);
  Integer events = 0;
  g.SetOnFiltered([&](TObject*) { ++events; });
  A::Grouped(g) = true;
  g.DoFilter();
  EXPECT_EQ(Shown(g), "10111");
  EXPECT_EQ(events, 0);
}

// Frozen, title and footer rows are rows of the range like any other: from
// row 0, and with the range's end at -1 down to the last footer row.
TEST(GridFilter, FrozenTitleAndFooterRowsAreFiltered) {
  TKelGrid g;
  Column(g, 0, {u"head", u"x", u"y", u"x", u"y", u"x", u"sum"});
  g.SetFixRowCount(1);
  g.SetFooterRows(1);
  ASSERT_EQ(g.GetFilterEndRow(), -1);
  g.Columns(0)->SetFilterType(ftCustom);
  g.Columns(0)->SetCustomFilter(fcEquals, u"x", false);
  g.DoFilter();
  EXPECT_EQ(Shown(g), "0101010");
  EXPECT_EQ(g.FilterRows().First, 0);
  EXPECT_EQ(g.FilterRows().Last, 6);
  // A blank filter on a grid with two frozen rows hides them too.
  TKelGrid f;
  f.SetGridType(gtGrid);
  Column(f, 0, {u"head", u"sub", u"", u"x", u""});
  f.SetFixRowCount(2);
  f.Columns(0)->SetFilterType(ftBlanks);
  f.DoFilter();
  EXPECT_EQ(Shown(f), "00101");
  // Title rows of a bound layout are filtered too.
  g.SetFixRowCount(0);
  g.SetTitleRows(2);
  g.Columns(0)->SetCustomFilter(fcEquals, u"y", false);
  g.DoFilter();
  EXPECT_EQ(Shown(g), "0010100");
  // The top-ten percentage is of every row of the range, the footer's too:
  // 40 % of seven rows is three.
  TKelGrid t;
  Column(t, 0, {u"1", u"2", u"3", u"4", u"5", u"6", u"9"});
  t.SetFixRowCount(0);
  t.SetFooterRows(1);
  t.Columns(0)->SetFilterType(ftTop10);
  t.Columns(0)->SetTop10Filter(false, 40, false);
  t.DoFilter();
  EXPECT_EQ(Shown(t), "1110000");
}

// On a shown grid the sheet's extent and the scroll range follow the rows a
// filter hides and shows again: a stale range scrolls into empty space.
TEST(GridFilter, ExtentAndScrollRangeFollowTheHiddenRows) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  TKelGrid g;
  g.SetParent(&form);
  g.SetBounds(0, 0, 380, 280);
  std::vector<String> keys;
  for (int i = 0; i < 200; ++i) keys.push_back(i % 20 == 0 ? u"x" : u"y");
  Column(g, 0, keys);
  form.Show();
  ProcessMessages();
  const Integer full = A::GridHeight(g);
  int lo = 0, hi = 0;
  GetScrollRange(g.GetHandle(), SB_VERT, &lo, &hi);
  ASSERT_GT(hi, 0);
  g.Columns(0)->SetFilterType(ftCustom);
  g.Columns(0)->SetCustomFilter(fcEquals, u"x", false);
  g.DoFilter();
  EXPECT_EQ(A::GridHeight(g), g.GetGridHeight());
  EXPECT_LT(A::GridHeight(g), full);
  GetScrollRange(g.GetHandle(), SB_VERT, &lo, &hi);
  EXPECT_EQ(hi, 0) << "ten rows fit the window";
  g.Columns(0)->SetFilterType(ftAll);
  g.DoFilter();
  EXPECT_EQ(A::GridHeight(g), full);
  GetScrollRange(g.GetHandle(), SB_VERT, &lo, &hi);
  EXPECT_GT(hi, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
