// Sorting rows by a column: numeric and text keys, the direction, equal
// keys keeping their order, the sort range, merged cells that refuse or
// sort as blocks, the user's compare function and the header glyph.
#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridSort.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/rtl/SysUtils.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

// Counts the message boxes instead of showing them.
class TSortGrid : public TKelGrid {
 public:
  Integer Messages = 0;
  String LastText;
  Integer MessageBox(const String& Text, const String&, Integer) override {
    ++Messages;
    LastText = Text;
    return 0;
  }
};

// Column 0 holds the keys, column 1 the row's original index.
void Column(TKelGrid& g, const std::vector<String>& Keys) {
  g.SetRows(static_cast<Integer>(Keys.size()));
  g.SetCols(2);
  for (size_t i = 0; i < Keys.size(); ++i) {
    const Integer r = static_cast<Integer>(i);
    if (!Keys[i].empty()) g.Cells(r, 0)->SetText(Keys[i]);
    g.Cells(r, 1)->SetText(IntToStr(r));
  }
}

// The original indexes (column 1) from top to bottom.
std::vector<Integer> Indexes(TKelGrid& g) {
  std::vector<Integer> out;
  for (Integer r = 0; r < g.GetRows(); ++r) out.push_back(StrToInt(g.GetCellText(r, 1)));
  return out;
}

std::vector<String> Col(TKelGrid& g, Integer c) {
  std::vector<String> out;
  for (Integer r = 0; r < g.GetRows(); ++r) out.push_back(g.GetCellText(r, c));
  return out;
}

struct TLocaleScope {
  QLocale Old;
  explicit TLocaleScope(const QLocale& L) { QLocale::setDefault(L); }
  ~TLocaleScope() { QLocale::setDefault(Old); }
};

TEST(GridSort, KeysPerValueType) {
  using V = std::vector<String>;
  struct Case {
    const char* Name;
    V Keys;
    bool ASC;
    V Want;
  } cases[] = {
      {"numbers, the empty text as 0", {u"10", u"9", u"2.5", u""}, true, {u"", u"2.5", u"9", u"10"}},
      {"numbers descending", {u"10", u"-1", u"2.5", u"9"}, false, {u"10", u"9", u"2.5", u"-1"}},
      {"negative below empty", {u"", u"-3", u"1"}, true, {u"-3", u"", u"1"}},
      {"one text makes every key text", {u"10", u"9", u"x"}, true, {u"10", u"9", u"x"}},
      {"dates as text",
       {u"2024-03-01", u"2023-12-31", u"2024-01-15"},
       true,
       {u"2023-12-31", u"2024-01-15", u"2024-03-01"}},
      {"money amounts", {u"1200.50", u"99.99", u"1200.05"}, true, {u"99.99", u"1200.05", u"1200.50"}},
      {"blanks with texts", {u"b", u"", u"a"}, true, {u"", u"a", u"b"}},
      {"texts descending", {u"b", u"c", u"a"}, false, {u"c", u"b", u"a"}},
  };
  for (const Case& c : cases) {
    TSortGrid g;
    Column(g, c.Keys);
    ASSERT_TRUE(g.Sort(0, c.ASC)) << c.Name;
    EXPECT_EQ(Col(g, 0), c.Want) << c.Name;
    EXPECT_EQ(g.GetSortingColIndex(), 0);
    EXPECT_EQ(g.GetSortingColASC(), c.ASC);
  }
}

TEST(GridSort, ChineseTextsFollowTheLocaleCollation) {
  TLocaleScope zh(QLocale(QLocale::Chinese, QLocale::China));
  TSortGrid g;
  // By reading: li, wang, zhang; by code point zhang would come first.
  Column(g, {u"张", u"王", u"李"});
  ASSERT_TRUE(g.Sort(0, true));
  EXPECT_EQ(Col(g, 0), (std::vector<String>{u"李", u"王", u"张"}));
}

TEST(GridSort, EqualKeysEndWhereTheQuickSortLeavesThemAndCellsTravelWithTheirRow) {
  // 17 rows: one partition, then the insertion pass. With every pair
  // answered as equal, the partition exchanges rows 1 and 15, 2 and 14 ...
  // 7 and 9, and the insertion pass moves nothing.
  std::vector<String> keys(17, u"k");
  TSortGrid g;
  Column(g, keys);
  g.Cells(4, 1)->SetBackColor(0x123456);
  g.SetOnSortCompareFunc([](TObject*, Integer, const WideString&, const WideString&, Integer& R) { R = 0; });
  ASSERT_TRUE(g.Sort(0, false));
  EXPECT_EQ(Indexes(g), (std::vector<Integer>{0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 16}));
  for (Integer r = 0; r < 17; ++r) {
    EXPECT_EQ(g.Cells(r, 0)->GetRow(), r);
    EXPECT_EQ(g.Cells(r, 1)->GetBackColor() == 0x123456, StrToInt(g.GetCellText(r, 1)) == 4) << r;
  }
  // Without a handler the equal texts sort the same way.
  TSortGrid plain;
  Column(plain, keys);
  ASSERT_TRUE(plain.Sort(0, true));
  EXPECT_EQ(Indexes(plain), Indexes(g));
}

TEST(GridSort, RangeLimitsAndRefusals) {
  TSortGrid g;
  Column(g, {u"5", u"4", u"3", u"2", u"1"});
  g.SetSortBeginRow(2);
  ASSERT_TRUE(g.Sort(0, true));
  EXPECT_EQ(Col(g, 0), (std::vector<String>{u"5", u"4", u"1", u"2", u"3"}));
  g.SetSortBeginRow(0);
  g.SetSortEndRow(1);
  ASSERT_TRUE(g.Sort(0, true));
  EXPECT_EQ(Col(g, 0), (std::vector<String>{u"4", u"5", u"1", u"2", u"3"}));
  g.SetSortEndRow(99);
  EXPECT_EQ(g.GetSortEndRow(), 4);
  g.SetSortEndRow(-7);
  EXPECT_EQ(g.GetSortEndRow(), -1);
  // A column outside the grid: nothing.
  EXPECT_FALSE(g.Sort(2, true));
  EXPECT_FALSE(g.Sort(-1, true));
  EXPECT_EQ(g.Messages, 0);
}

TEST(GridSort, MergedCellsRefuseOrSortAsBlocks) {
  {
    // A vertical merge crossing the start of the range.
    TSortGrid g;
    Column(g, {u"3", u"2", u"1", u"0"});
    g.MergeCells(0, 1, 1, 1);
    g.SetSortBeginRow(1);
    EXPECT_FALSE(g.Sort(0, true));
    EXPECT_EQ(g.Messages, 1);
    EXPECT_EQ(g.LastText, u"此操作需要合并单元格具有相同大小。");
    EXPECT_EQ(Col(g, 0), (std::vector<String>{u"3", u"2", u"1", u"0"}));
  }
  {
    // A merge of two rows among single rows.
    TSortGrid g;
    Column(g, {u"3", u"2", u"1", u"0"});
    g.MergeCells(0, 0, 1, 0);
    EXPECT_FALSE(g.Sort(0, true));
    EXPECT_EQ(g.Messages, 1);
  }
  {
    // Every record two rows high, merged alike in both columns.
    TSortGrid g;
    g.SetRows(6);
    g.SetCols(2);
    const String keys[] = {u"c", u"a", u"b"};
    for (Integer b = 0; b < 3; ++b) {
      g.Cells(b * 2, 0)->SetText(keys[b]);
      g.Cells(b * 2, 1)->SetText(IntToStr(b));
      g.MergeCells(b * 2, 0, b * 2 + 1, 0);
      g.MergeCells(b * 2, 1, b * 2 + 1, 1);
    }
    ASSERT_TRUE(g.Sort(0, true));
    EXPECT_EQ(g.Messages, 0);
    EXPECT_EQ(g.GetCellText(0, 0), u"a");
    EXPECT_EQ(g.GetCellText(0, 1), u"1");
    EXPECT_EQ(g.GetCellText(2, 0), u"b");
    EXPECT_EQ(g.GetCellText(4, 0), u"c");
    EXPECT_EQ(g.GetCellText(4, 1), u"0");
    for (Integer b = 0; b < 3; ++b) {
      EXPECT_EQ(g.Cells(b * 2, 0)->GetRows(), 2);
      EXPECT_FALSE(g.Cells(b * 2 + 1, 0)->GetNeedDraw());
    }
  }
}

TEST(GridSort, FormulasKeepReadingTheirOwnRowsAndOtherReferencesStay) {
  // Rows 1-4 (0-based 0-3) are sorted by the quantity in column B; row 5
  // stays, with a total over the rows.
  TSortGrid g;
  g.SetRows(5);
  g.SetCols(6);
  const char16_t* qty[] = {u"100", u"7", u"30", u"2"};
  const char16_t* price[] = {u"1030.5", u"2", u"10", u"4"};
  for (Integer r = 0; r < 4; ++r) {
    const String n = IntToStr(r + 1);
    g.Cells(r, 0)->SetText(u"item " + n);
    g.Cells(r, 1)->SetText(qty[r]);
    g.Cells(r, 2)->SetText(price[r]);
    g.Cells(r, 3)->SetText(u"=B" + n + u"*C" + n);
    g.Cells(r, 4)->SetText(u"=SUM(B" + n + u":C" + n + u")+$B$5+$B$" + n);
    g.Cells(r, 5)->SetText(u"=B5+B" + n);
  }
  g.Cells(4, 1)->SetText(u"1000");
  g.Cells(4, 3)->SetText(u"=SUM(D1:D4)");
  const Variant total = g.Cells(4, 3)->GetFormulaValue();
  g.SetSortEndRow(3);
  ASSERT_TRUE(g.Sort(1, true));
  EXPECT_EQ(Col(g, 1), (std::vector<String>{u"2", u"7", u"30", u"100", u"1000"}));
  for (Integer r = 0; r < 4; ++r) {
    const String n = IntToStr(r + 1);
    EXPECT_EQ(g.GetCellText(r, 3), u"=B" + n + u"*C" + n) << r;
    EXPECT_EQ(g.GetCellText(r, 4), u"=SUM(B" + n + u":C" + n + u")+$B$5+$B$" + n) << r;
    EXPECT_EQ(g.GetCellText(r, 5), u"=B5+B" + n) << "a reference to another row stays";
    const double b = StrToFloat(g.GetCellText(r, 1)), c = StrToFloat(g.GetCellText(r, 2));
    EXPECT_DOUBLE_EQ(g.Cells(r, 3)->GetFormulaValue().AsDouble(), b * c) << r;
    EXPECT_DOUBLE_EQ(g.Cells(r, 5)->GetFormulaValue().AsDouble(), 1000 + b) << r;
  }
  EXPECT_EQ(g.GetCellText(4, 3), u"=SUM(D1:D4)") << "the unsorted row keeps its formula";
  EXPECT_DOUBLE_EQ(g.Cells(4, 3)->GetFormulaValue().AsDouble(), total.AsDouble());

  // Records two rows high sort pairwise: the formula of a record's first
  // row follows it just the same.
  TSortGrid blocks;
  blocks.SetRows(6);
  blocks.SetCols(3);
  const String keys[] = {u"c", u"a", u"b"};
  for (Integer b = 0; b < 3; ++b) {
    blocks.Cells(b * 2, 0)->SetText(keys[b]);
    blocks.Cells(b * 2, 1)->SetText(IntToStr(b + 1));
    blocks.Cells(b * 2, 2)->SetText(u"=B" + IntToStr(b * 2 + 1) + u"*10");
    for (Integer c = 0; c < 3; ++c) blocks.MergeCells(b * 2, c, b * 2 + 1, c);
  }
  ASSERT_TRUE(blocks.Sort(0, true));
  for (Integer b = 0; b < 3; ++b) {
    EXPECT_EQ(blocks.GetCellText(b * 2, 2), u"=B" + IntToStr(b * 2 + 1) + u"*10") << b;
    EXPECT_DOUBLE_EQ(blocks.Cells(b * 2, 2)->GetFormulaValue().AsDouble(),
                     StrToFloat(blocks.GetCellText(b * 2, 1)) * 10)
        << b;
  }
}

TEST(GridSort, AboveAndBelowReadAroundTheRowTheirFormulaMovedTo) {
  // Column 0 holds the keys: rows 2 and 4 change places, taking =SUM(Above)
  // to row 4 and =SUM(Below) to row 2.
  TSortGrid g;
  g.SetRows(6);
  g.SetCols(3);
  const char16_t* keys[] = {u"2", u"1", u"5", u"4", u"3"};
  for (Integer r = 0; r < 5; ++r) g.Cells(r, 0)->SetText(keys[r]);
  g.Cells(1, 1)->SetText(u"20");
  g.Cells(2, 1)->SetText(u"=SUM(Above)");
  g.Cells(2, 2)->SetText(u"3");
  g.Cells(4, 2)->SetText(u"=SUM(Below)");
  g.SetSortEndRow(4);
  ASSERT_TRUE(g.Sort(0, true));
  ASSERT_EQ(g.GetCellText(4, 1), u"=SUM(Above)");
  ASSERT_EQ(g.GetCellText(2, 2), u"=SUM(Below)");
  EXPECT_DOUBLE_EQ(g.Cells(2, 2)->GetFormulaValue().AsDouble(), 3);
  // Row 3 lies around both formulas only at their new rows.
  g.Cells(3, 1)->SetText(u"7");
  g.Cells(3, 2)->SetText(u"5");
  EXPECT_DOUBLE_EQ(g.Cells(4, 1)->GetFormulaValue().AsDouble(), 27);
  EXPECT_DOUBLE_EQ(g.Cells(2, 2)->GetFormulaValue().AsDouble(), 8);
  EXPECT_EQ(g.FormulaReaders(3, 1).size(), 1u);
}

TEST(GridSort, UserCompareFunctionDecidesAndCannotBreakTheSort) {
  {
    // Length first: the handler sees the ascending sense, the grid applies
    // the direction.
    TSortGrid g;
    Column(g, {u"ccc", u"a", u"bb"});
    Integer calls = 0;
    g.SetOnSortCompareFunc([&](TObject*, Integer Col, const WideString& A1, const WideString& A2, Integer& R) {
      ++calls;
      EXPECT_EQ(Col, 0);
      R = static_cast<Integer>(A1.size()) - static_cast<Integer>(A2.size());
    });
    ASSERT_TRUE(g.Sort(0, false));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Col(g, 0), (std::vector<String>{u"ccc", u"bb", u"a"}));
  }
  // Inconsistent answers: every row still there exactly once.
  const std::function<Integer(Integer)> answers[] = {
      [](Integer) { return 0; }, [](Integer n) { return n % 2 ? 1 : -1; }, [](Integer) { return -1; },
      [](Integer n) { return (n * 7919) % 5 - 2; }};
  for (const auto& answer : answers) {
    TSortGrid g;
    std::vector<String> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(IntToStr((i * 37) % 11));
    Column(g, keys);
    Integer n = 0;
    g.SetOnSortCompareFunc(
        [&](TObject*, Integer, const WideString&, const WideString&, Integer& R) { R = answer(n++); });
    ASSERT_TRUE(g.Sort(0, true));
    std::vector<bool> seen(200, false);
    for (Integer r = 0; r < 200; ++r) {
      const Integer index = StrToInt(g.GetCellText(r, 1));
      ASSERT_TRUE(index >= 0 && index < 200);
      EXPECT_FALSE(seen[static_cast<size_t>(index)]);
      seen[static_cast<size_t>(index)] = true;
    }
  }
}

TEST(GridSort, QuickSortOfIndexesIsAPermutationWhateverCompareSays) {
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 1000u}) {
    std::vector<Integer> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<Integer>(i);
    unsigned state = 1;
    QuickSortIndexes(order, [&](Integer, Integer) {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 16) % 3) - 1;
    });
    std::vector<Integer> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(sorted[i], static_cast<Integer>(i));
  }
}

// The comparison and sort that code on the package shares with the grid.
TEST(GridSort, OfferedCompareAndQuickSort) {
  TSortGrid g;
  auto entry = [](const char16_t* Text, double Value, Boolean Asc, Integer RowType = 0) {
    TSortData d;
    d.Text = Text;
    d.Value = Value;
    d.ASC = Asc;
    d.RowType = RowType;
    return d;
  };
  auto sign = [](Integer R) { return (R > 0) - (R < 0); };
  struct TCase {
    TSortData A, B;
    std::vector<Boolean> Numeric;
    int Want;
  };
  const TCase cases[] = {
      {entry(u"10", 10, true), entry(u"9", 9, true), {true}, 1},     // as numbers
      {entry(u"10", 10, true), entry(u"9", 9, true), {false}, -1},   // as texts
      {entry(u"10", 10, false), entry(u"9", 9, false), {true}, -1},  // descending
      {entry(u"a", 0, false), entry(u"b", 0, false, 1), {}, -1},     // the row type first, either way
      {entry(u"b", 0, true), entry(u"b", 0, true), {}, 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(sign(g.Compare(c.A, c.B, c.Numeric)), c.Want) << StringToUtf8(c.A.Text);

  // Several keys: the second decides where the first ties.
  TSortData x, y;
  x.Values = {TSortValue{u"k", 0, true, 0}, TSortValue{u"2", 2, false, 1}};
  y.Values = {TSortValue{u"k", 0, true, 0}, TSortValue{u"1", 1, false, 1}};
  EXPECT_LT(g.Compare(x, y, {false, true}), 0);

  // The handler answers the ascending sense; a descending key turns it.
  g.SetOnSortCompareFunc([](TObject*, Integer, const WideString& A1, const WideString& A2, Integer& R) {
    R = static_cast<Integer>(A1.size()) - static_cast<Integer>(A2.size());
  });
  EXPECT_GT(g.Compare(entry(u"a", 0, false), entry(u"bbb", 0, false), {false}), 0);
  g.SetOnSortCompareFunc(nullptr);

  std::vector<TSortData> list;
  for (double v : {5.0, 3.0, 9.0, 1.0, 7.0}) list.push_back(entry(IntToStr(static_cast<Integer>(v)).c_str(), v, true));
  g.QuickSort(list, 1, 3, {true});  // only entries 1..3 move
  std::vector<double> got;
  for (const TSortData& d : list) got.push_back(d.Value);
  EXPECT_EQ(got, (std::vector<double>{5, 1, 3, 9, 7}));
  for (auto [l, r] : {std::pair{-1, 2}, std::pair{3, 2}, std::pair{0, 5}}) {
    g.QuickSort(list, l, r, {true});
    got.clear();
    for (const TSortData& d : list) got.push_back(d.Value);
    EXPECT_EQ(got, (std::vector<double>{5, 1, 3, 9, 7})) << l << ".." << r;
  }
}

TEST(GridSort, SortedEventAndHeaderState) {
  TSortGrid g;
  Column(g, {u"2", u"1"});
  Integer sortedCol = -1;
  g.SetOnSorted([&](TObject*, Integer Index) { sortedCol = Index; });
  ASSERT_TRUE(g.Sort(1, false));
  EXPECT_EQ(sortedCol, 1);
  EXPECT_EQ(g.GetSortingColIndex(), 1);
  EXPECT_FALSE(g.GetSortingColASC());
  EXPECT_EQ(Col(g, 1), (std::vector<String>{u"1", u"0"}));
}

// A sort reports itself once, through OnSorted before it returns: neither
// the value cells that moved nor the formulas that follow their rows fire
// OnChange or OnUpdateData, at once or later from the event loop.
TEST(GridSort, ASortFiresOnlyOnSortedAndFiresItAtOnce) {
  for (Boolean delayed : {false, true}) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    TSortGrid grid;
    grid.SetParent(&form);
    grid.SetBounds(0, 0, 380, 280);
    constexpr Integer Rows = 1000;
    grid.SetRows(Rows);
    grid.SetCols(2);
    for (Integer r = 0; r < Rows; ++r) {
      grid.Cells(r, 0)->SetText(IntToStr((r * 7919) % Rows));
      grid.Cells(r, 1)->SetText(u"=A" + IntToStr(r + 1) + u"*2");
    }
    form.Show();
    ProcessMessages();
    grid.SetDelayFireEvent(delayed);
    std::vector<String> log;
    bool sorting = false;
    grid.SetOnChange(
        [&](TObject*, Integer R, Integer C) { log.push_back(u"change " + IntToStr(R) + u"," + IntToStr(C)); });
    grid.SetOnUpdateData(
        [&](TObject*, Integer R, Integer C) { log.push_back(u"update " + IntToStr(R) + u"," + IntToStr(C)); });
    grid.SetOnSorted([&](TObject*, Integer Index) {
      log.push_back(u"sorted " + IntToStr(Index) + (sorting ? u" at once" : u" later"));
    });
    sorting = true;
    ASSERT_TRUE(grid.Sort(0, true));
    sorting = false;
    ProcessMessages();
    EXPECT_EQ(log, (std::vector<String>{u"sorted 0 at once"})) << delayed << " " << log.size() << " events";
    for (Integer r = 0; r < Rows; r += 97) {
      EXPECT_EQ(grid.GetCellText(r, 0), IntToStr(r)) << r;
      EXPECT_DOUBLE_EQ(grid.Cells(r, 1)->GetFormulaValue().AsDouble(), 2.0 * r) << r;
    }
  }
}

// A sort called from code on a shown grid, of every type: the rows, the
// sort column and the event are those of a grid never shown.
TEST(GridSort, ShownGridsOfEveryTypeSortFromCode) {
  for (TGridType type : {gtExcel, gtInvoice, gtGrid}) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    TSortGrid grid;
    TSortGrid* g = &grid;
    g->SetParent(&form);
    g->SetGridType(type);
    g->SetBounds(0, 0, 380, 280);
    TKelGridOptions o = g->GetOptions();
    o.Include(kgoSorting);
    g->SetOptions(o);
    Column(*g, {u"b", u"c", u"a"});
    form.Show();
    ProcessMessages();
    Integer sortedCol = -1;
    g->SetOnSorted([&](TObject*, Integer Index) { sortedCol = Index; });
    ASSERT_TRUE(g->Sort(0, true)) << int(type);
    EXPECT_EQ(sortedCol, 0) << int(type);
    EXPECT_EQ(g->GetSortingColIndex(), 0) << int(type);
    EXPECT_EQ(Col(*g, 0), (std::vector<String>{u"a", u"b", u"c"})) << int(type);
    ASSERT_TRUE(g->Sort(1, false)) << int(type);
    ProcessMessages();
    EXPECT_EQ(g->GetSortingColIndex(), 1) << int(type);
    EXPECT_EQ(Col(*g, 0), (std::vector<String>{u"a", u"c", u"b"})) << int(type);
  }
}

// The C locale compares texts without preparing keys; its order must stay
// the collator's: code points (not UTF-16 units), a text ending at a null.
TEST(GridSort, TheCLocaleOrderIsTheCollatorsOrder) {
  TLocaleScope c(QLocale::c());
  const String texts[] = {u"",
                          u"a",
                          u"B",
                          u"ab",
                          String(u"a\0b", 3),
                          u"\uFF21",
                          u"\U0001F600",
                          u"\U0001F601",
                          String{char16_t(0xD800), u'x'},
                          u"\uFFFDx",
                          u"\uE000",
                          u"aaaa\uFF21",
                          u"aaaa\U0001F600",
                          u"aaab",
                          u"\u00E9",
                          u"\u4E2D\u6587"};
  QCollator collator{QLocale()};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const String& x : texts)
    for (const String& y : texts) {
      const int want =
          sign(collator.sortKey(QString::fromStdU16String(x)).compare(collator.sortKey(QString::fromStdU16String(y))));
      EXPECT_EQ(sign(CompareCodePoints(x, y)), want) << StringToUtf8(x) << " / " << StringToUtf8(y);
    }
  // The grid's sort agrees, in both directions, equal texts in their order.
  for (const bool asc : {true, false}) {
    TKelGrid g;
    Column(g, std::vector<String>(std::begin(texts), std::end(texts)));
    ASSERT_TRUE(g.Sort(0, asc));
    for (Integer r = 1; r < g.GetRows(); ++r) {
      const int order = sign(CompareCodePoints(g.GetCellText(r - 1, 0), g.GetCellText(r, 0)));
      EXPECT_TRUE(asc ? order <= 0 : order >= 0) << "row " << r;
      if (order == 0) {
        EXPECT_LT(StrToInt(g.GetCellText(r - 1, 1)), StrToInt(g.GetCellText(r, 1))) << "row " << r;
      }
    }
  }
}

// Numbers read in place must be the numbers the full conversion reads.
TEST(GridSort, NumbersReadInPlaceAreTheConvertedNumbers) {
  const std::vector<String> keys = {u"-0",
                                    u"+5",
                                    u".5",
                                    u"5.",
                                    u"1e2",
                                    u" 7",
                                    u"0.1",
                                    u"0.3",
                                    u"-0.2",
                                    u"3.14",
                                    u"100000000000000.5",
                                    u"0.30000000000000004",
                                    u"999999999999999",
                                    u"1234567890.12345",
                                    u"-1234567890.12346",
                                    u"0.000000000000001"};
  for (const bool asc : {true, false}) {
    TKelGrid g;
    Column(g, keys);
    ASSERT_TRUE(g.Sort(0, asc));
    std::vector<size_t> want(keys.size());
    for (size_t i = 0; i < want.size(); ++i) want[i] = i;
    auto value = [&](size_t i) {
      double v = 0;
      EXPECT_TRUE(SortKeyValue(keys[i], v)) << StringToUtf8(keys[i]);
      return v;
    };
    std::stable_sort(want.begin(), want.end(),
                     [&](size_t x, size_t y) { return asc ? value(x) < value(y) : value(y) < value(x); });
    for (size_t r = 0; r < want.size(); ++r)
      EXPECT_EQ(g.GetCellText(static_cast<Integer>(r), 0), keys[want[r]]) << "row " << r << (asc ? " asc" : " desc");
  }
}

// Keys as they are made for the sort: equal numbers (zero of either sign
// among them) and equal texts end where the quick sort leaves them, texts
// sharing a long start are told apart, and a text after numbers makes
// every key a text.
TEST(GridSort, KeyImagesKeepTheOrderOfTheValues) {
  TLocaleScope c(QLocale::c());
  using V = std::vector<Integer>;
  struct Case {
    const char* Name;
    std::vector<String> Keys;
    V Asc, Desc;
  } cases[] = {
      {"zeros of both signs", {u"0", u"-0", u"0.0", u"-0.0"}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"negatives and fractions", {u"-1", u"-0.5", u"-2", u"1", u"0.5"}, {2, 0, 1, 4, 3}, {3, 4, 1, 0, 2}},
      {"magnitudes far apart", {u"1e300", u"-1e300", u"1e-300", u"-1e-300", u""}, {1, 3, 4, 2, 0}, {0, 2, 4, 3, 1}},
      {"equal numbers among others", {u"2", u"1", u"2", u"1", u"2"}, {1, 3, 0, 2, 4}, {0, 2, 4, 1, 3}},
      {"a long shared start", {u"abcdz", u"abcd", u"abcda", u"abcd", u"abce"}, {1, 3, 2, 0, 4}, {4, 0, 2, 1, 3}},
      {"a text after numbers", {u"3", u"2", u"b", u"1", u"a"}, {3, 1, 0, 4, 2}, {2, 4, 0, 1, 3}},
  };
  for (const Case& k : cases) {
    for (const bool asc : {true, false}) {
      TSortGrid g;
      Column(g, k.Keys);
      ASSERT_TRUE(g.Sort(0, asc)) << k.Name;
      EXPECT_EQ(Indexes(g), asc ? k.Asc : k.Desc) << k.Name << (asc ? " asc" : " desc");
    }
  }
}

// Texts supplied by OnGetText for cells without an object: numbers first,
// then a text that turns every key into a text.
TEST(GridSort, SuppliedTextsAfterNumbersSortAsTexts) {
  const std::vector<String> keys = {u"10", u"9", u"x", u"2"};
  TSortGrid g;
  g.SetRows(static_cast<Integer>(keys.size()));
  g.SetCols(2);
  for (Integer r = 0; r < g.GetRows(); ++r) g.Cells(r, 1)->SetText(IntToStr(r));
  g.SetOnGetText([&](TObject*, Integer Row, Integer Col, WideString& Text) {
    if (Col == 0) Text = keys[static_cast<size_t>(StrToInt(g.GetCellText(Row, 1)))];
  });
  ASSERT_TRUE(g.Sort(0, true));
  EXPECT_EQ(Indexes(g), (std::vector<Integer>{0, 3, 1, 2}));
}

// Sheets large enough to be sorted on several threads: the order is the
// quick sort's order of the values, and every cell knows its new row.
TEST(GridSort, LargeSortsMatchAQuickSortReference) {
  struct Case {
    const char* Name;
    QLocale Locale;
    bool Numbers;
  } cases[] = {
      {"numbers", QLocale::c(), true},
      {"texts by code point", QLocale::c(), false},
      {"texts in a collation", QLocale(QLocale::Chinese, QLocale::China), false},
  };
  constexpr Integer Rows = 33000;
  for (const Case& k : cases) {
    TLocaleScope scope(k.Locale);
    std::vector<String> keys;
    unsigned state = 3;
    for (Integer i = 0; i < Rows; ++i) {
      state = state * 1103515245u + 12345u;
      const unsigned v = (state >> 8) % 5000;
      keys.push_back(k.Numbers ? IntToStr(static_cast<Integer>(v) - 2500) + u"." + IntToStr(static_cast<Integer>(v % 7))
                               : String(u"k") + String(1, static_cast<char16_t>(u'a' + v % 26)) +
                                     IntToStr(static_cast<Integer>(v % 300)));
    }
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> sortKeys;
    std::vector<double> values;
    for (const String& t : keys) {
      sortKeys.push_back(collator.sortKey(QString::fromStdU16String(t)));
      values.push_back(k.Numbers ? StrToFloat(t) : 0);
    }
    // The descending sort starts from the order the ascending one left.
    // Two more columns without cells: slots to move all the same.
    TKelGrid g;
    g.SetRows(Rows);
    g.SetCols(4);
    for (Integer r = 0; r < Rows; ++r) {
      A::SetStoredText(g.Cells(r, 0), keys[static_cast<size_t>(r)]);
      A::SetStoredText(g.Cells(r, 1), IntToStr(r));
    }
    for (const bool asc : {true, false}) {
      // The rows as they stand, in the reference quick sort.
      std::vector<Integer> want = Indexes(g);
      QuickSortIndexes(want, [&](Integer x, Integer y) {
        int c;
        if (k.Numbers) {
          const double a = values[static_cast<size_t>(x)], b = values[static_cast<size_t>(y)];
          c = a < b ? -1 : b < a ? 1 : 0;
        } else {
          c = sortKeys[static_cast<size_t>(x)].compare(sortKeys[static_cast<size_t>(y)]);
          c = (c > 0) - (c < 0);
        }
        return asc ? c : -c;
      });
      ASSERT_TRUE(g.Sort(0, asc));
      EXPECT_EQ(Indexes(g), want) << k.Name << (asc ? " asc" : " desc");
      for (Integer r = 0; r < Rows; ++r)
        for (Integer c = 0; c < 2; ++c) ASSERT_EQ(g.Cells(r, c)->GetRow(), r) << k.Name;
    }
  }
}

// The prepared keys order texts as the system's collator does, in several
// locales: letter case, accents (composed or not), punctuation, digits,
// Han characters by reading, kana, a null character and a lone surrogate.
TEST(GridSort, CollationKeysOrderAsTheCollator) {
  const std::vector<String> texts = {u"",
                                     u"a",
                                     u"A",
                                     u"b",
                                     u"B",
                                     u"ab",
                                     u"a b",
                                     u"a-b",
                                     u"a.b",
                                     u"10",
                                     u"9",
                                     u"1a",
                                     u"\u00E9",
                                     u"e\u0301",
                                     u"e",
                                     u"f",
                                     u"\u00C4pfel",
                                     u"Apfel",
                                     u"zebra",
                                     u"\u00E5",
                                     u"\u674E",
                                     u"\u5F20",
                                     u"\u738B",
                                     u"\u4E2D\u6587",
                                     u"\u3042",
                                     u"\u30A2",
                                     u"\u3044",
                                     u"\uFF21",
                                     String(u"a\0b", 3),
                                     String{char16_t(0xD800), u'x'},
                                     u"\U0001F600",
                                     u"\u1EAD",
                                     u"a\u0323\u0302",
                                     u"a\u0302\u0323"};
  for (const char* name : {"zh_CN", "de_DE", "en_US", "sv_SE", "ja_JP", "fr_FR"}) {
    TLocaleScope scope{QLocale(QString::fromLatin1(name))};
    std::vector<std::u16string_view> views(texts.begin(), texts.end());
    const TTextOrder order(views);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<QCollatorSortKey> keys;
    for (const String& t : texts) keys.push_back(collator.sortKey(QString::fromStdU16String(t)));
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (size_t x = 0; x < texts.size(); ++x)
      for (size_t y = 0; y < texts.size(); ++y) {
        const int want = sign(keys[x].compare(keys[y]));
        EXPECT_EQ(sign(order.Compare(x, y)), want)
            << name << ": " << StringToUtf8(texts[x]) << " / " << StringToUtf8(texts[y]);
        if (order.Prefix(x) != order.Prefix(y)) {
          EXPECT_EQ(order.Prefix(x) < order.Prefix(y) ? -1 : 1, want) << name;
        }
      }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
