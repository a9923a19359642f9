// Grouping rows by columns: the outline of headers, records and footers,
// the group columns moved to the front, footer totals that follow edits, a
// grand-total row, grouping again, cancelling, bad specifications and a
// grouping asked for while a sort runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/data/DB.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/common/KelGridTestAccess.h"
#include "tests/dataaccess/MemDataSet.h"

using namespace kelbox;
using A = TKelGridTestAccess;

namespace {
namespace KELBOX_UNITY_ID {

class TGroupGrid : public TKelGrid {
 public:
  Integer Messages = 0;
  Integer MessageBox(const String&, const String&, Integer) override {
    ++Messages;
    return 0;
  }
  // Without the grand-total row unless a test asks for it.
  TGroupGrid() {
    SetDelayFireEvent(false);
    SetShowGroupFooter(false);
  }
  void Load(const std::vector<std::vector<const char*>>& Rows) {
    SetRows(static_cast<Integer>(Rows.size()));
    SetCols(static_cast<Integer>(Rows[0].size()));
    for (size_t r = 0; r < Rows.size(); ++r)
      for (size_t c = 0; c < Rows[r].size(); ++c)
        if (*Rows[r][c]) Cells(static_cast<Integer>(r), static_cast<Integer>(c))->SetText(Utf8ToString(Rows[r][c]));
  }
  // "H1" header, "F2" footer (with the level), "T" grand total, "r" record.
  std::string Kinds() {
    std::string s;
    for (Integer r = 0; r < GetRows(); ++r) {
      const TRowInfo& ri = A::RowHeights(*this)[r];
      if (!s.empty()) s += ' ';
      if (ri.RowType == 1) s += "H" + std::to_string(ri.GroupedCol);
      else if (ri.RowType == 2) s += "F" + std::to_string(ri.GroupedCol);
      else if (ri.RowType == 3) s += "T";
      else s += "r";
    }
    return s;
  }
  std::string Shown() {
    std::string s;
    for (Integer r = 0; r < GetRows(); ++r) s += A::RowHeights(*this)[r].Height > 0 ? '1' : '0';
    return s;
  }
  std::string Text(Integer Row, Integer Col) { return StringToUtf8(GetCellText(Row, Col)); }
  // The column's texts of the record rows, top down.
  std::string Records(Integer Col) {
    std::string s;
    for (Integer r = 0; r < GetRows(); ++r)
      if (A::RowHeights(*this)[r].RowType == 0) s += Text(r, Col) + ",";
    return s;
  }
  std::string Value(Integer Row, Integer Col) {
    TCellInfo* c = Cells(Row, Col);
    if (!IsFormulaText(c->GetText())) return StringToUtf8(c->GetText());
    return StringToUtf8(VarToStr(c->GetFormulaValue()));
  }
};

// name, region, amount
const std::vector<std::vector<const char*>> Sales = {
    {"a", "north", "10"}, {"b", "south", "20"}, {"c", "north", "30"}, {"d", "east", "5"}, {"e", "south", "1"},
};

TEST(GridGroupTest, GroupsByOneColumnWithFooters) {
  TGroupGrid g;
  g.Load(Sales);
  g.Columns(2)->SetFormulaType(ftSum);
  ASSERT_TRUE(g.Group(u"1", -1, true));
  EXPECT_TRUE(g.GetGrouped());
  // The group column comes first; the others keep their order after it.
  EXPECT_EQ(g.Columns(0)->GetOriGroupCol(), 1);
  EXPECT_TRUE(g.Columns(0)->GetColGrouped());
  EXPECT_FALSE(g.Columns(1)->GetColGrouped());
  EXPECT_EQ(g.Kinds(), "H1 r F1 H1 r r F1 H1 r r F1");
  EXPECT_EQ(g.Shown(), "10010001000") << "collapsed to the outermost groups";
  EXPECT_EQ(g.Text(0, 0), "east");
  EXPECT_EQ(g.Text(3, 0), "north");
  EXPECT_EQ(g.Text(7, 0), "south");
  EXPECT_EQ(g.Cells(3, 0)->GetCols(), 3) << "a header spans to the last column";
  EXPECT_GT(g.Cells(3, 0)->GetGraphic()->GetBitmap()->GetWidth(), 0) << "the collapsed glyph";
  // The first pass brings the smallest key (d's east) to the top by an
  // exchange, which puts a behind c.
  EXPECT_EQ(g.Records(1), "d,c,a,b,e,") << "equal keys where the quick sort leaves them";
  // Footers: the sum over the rows between header and footer; a footer's
  // own level column stays empty.
  EXPECT_EQ(g.Text(6, 2), "=Sum(C5:C6)");
  EXPECT_EQ(g.Value(2, 2), "5");
  EXPECT_EQ(g.Value(6, 2), "40");
  EXPECT_EQ(g.Value(10, 2), "21");
  EXPECT_EQ(g.Text(6, 0), "");
  EXPECT_EQ(A::GroupHeaderRow(g), 0);
  EXPECT_EQ(A::GroupFooterRow(g), 10);
  EXPECT_EQ(A::RowHeights(g)[7].Reserved, 1) << "the group lines end on the last row shown";

  // An edit of a record is followed by its footer.
  g.Cells(4, 2)->SetText(u"100");
  EXPECT_EQ(g.Value(6, 2), "110");

  // Open and close everything.
  g.ExpandAllNode();
  EXPECT_EQ(g.Shown(), "11111111111");
  EXPECT_TRUE(g.Expanded(3));
  g.CloseAllNode();
  EXPECT_EQ(g.Shown(), "10010001000");
  EXPECT_FALSE(g.Expanded(3));
}

TEST(GridGroupTest, TheSpecificationSetsLevelsDirectionsAndFooters) {
  // region, name, year
  TGroupGrid g;
  g.Load({{"x", "north", "2"}, {"y", "south", "1"}, {"x", "south", "1"}, {"z", "north", "1"}});
  g.Columns(2)->SetFormulaType(ftCount);
  // Column 1 descending without footers, inside it column 0 ascending with
  // footers: columns 1 and 0 become grid columns 0 and 1.
  ASSERT_TRUE(g.Group(u"1:desc:False;0", -1, true));
  EXPECT_EQ(g.Columns(0)->GetOriGroupCol(), 1);
  EXPECT_EQ(g.Columns(1)->GetOriGroupCol(), 0);
  EXPECT_FALSE(g.Columns(0)->GetGroupedASC());
  EXPECT_FALSE(g.Columns(0)->GetGroupHasFooter());
  EXPECT_TRUE(g.Columns(1)->GetGroupedASC());
  EXPECT_TRUE(g.Columns(1)->GetGroupHasFooter());
  EXPECT_EQ(g.Kinds(), "H1 H2 r F2 H2 r F2 H1 H2 r F2 H2 r F2");
  EXPECT_EQ(g.Text(0, 0), "south");
  EXPECT_EQ(g.Text(1, 1), "x");
  EXPECT_EQ(g.Text(4, 1), "y");
  EXPECT_EQ(g.Text(7, 0), "north");
  // A count is plain text; level 2's footer leaves columns 0 and 1 empty.
  EXPECT_EQ(g.Text(3, 2), "1");
  EXPECT_EQ(g.Text(3, 1), "");
}

TEST(GridGroupTest, AKeyChangeAtAnInnerLevelOpensThatLevelAndTheOnesInside) {
  TGroupGrid g;
  g.Load({{"a", "p", "1"}, {"a", "p", "2"}, {"a", "q", "2"}, {"b", "q", "2"}});
  ASSERT_TRUE(g.Group(u"0:ASC:False;1:ASC:False;2:ASC:False", -1, true));
  EXPECT_EQ(g.Kinds(), "H1 H2 H3 r H3 r H2 H3 r H1 H2 H3 r");
  g.ExpandAllNode();
  g.CloseNode(1);
  EXPECT_EQ(g.Shown(), "1100001111111") << "a closed sub-group hides its own rows only";
}

TEST(GridGroupTest, BadSpecificationsChangeNothing) {
  for (const char* spec : {"", "3", "0;0", "x", "-1", "1;", "0:ASC;9"}) {
    TGroupGrid g;
    g.Load(Sales);
    EXPECT_FALSE(g.Group(Utf8ToString(spec), -1, true)) << spec;
    EXPECT_FALSE(g.GetGrouped()) << spec;
    EXPECT_EQ(g.GetRows(), 5) << spec;
    EXPECT_EQ(g.Text(0, 1), "north") << spec << ": no column moved";
  }
}

TEST(GridGroupTest, RefusedWhileASortRuns) {
  TGroupGrid g;
  g.Load(Sales);
  int calls = 0;
  Boolean grouped = true;
  g.SetOnSortCompareFunc([&](TObject*, Integer, const WideString&, const WideString&, Integer&) {
    if (calls++ == 0) grouped = g.Group(u"1", -1, true);
  });
  ASSERT_TRUE(g.Sort(2, true));
  EXPECT_FALSE(grouped);
  EXPECT_FALSE(g.GetGrouped());
  EXPECT_EQ(g.GetRows(), 5);
  EXPECT_EQ(g.Records(2), "1,5,10,20,30,") << "the sort finished on its own";
}

TEST(GridGroupTest, GroupingAgainReusesItsRowsAndCancelKeepsTheOrder) {
  TGroupGrid g;
  g.Load(Sales);
  g.Columns(2)->SetFormulaType(ftSum);
  ASSERT_TRUE(g.Group(u"1", 2, false));
  const std::string kinds = g.Kinds();
  EXPECT_EQ(g.Records(2), "5,30,10,20,1,") << "amounts descending inside each region";
  // The group column is column 0 now.
  ASSERT_TRUE(g.Group(u"0", 2, false));
  EXPECT_EQ(g.Kinds(), kinds);
  EXPECT_EQ(g.GetRows(), 11);

  // Without footers the footer rows of the last grouping go away.
  ASSERT_TRUE(g.Group(u"0:ASC:False", 2, false));
  EXPECT_EQ(g.Kinds(), "H1 r H1 r r H1 r r");

  g.ExpandNode(2);
  g.CancelGroup();
  EXPECT_FALSE(g.GetGrouped());
  EXPECT_FALSE(g.Columns(0)->GetColGrouped());
  EXPECT_EQ(g.Kinds(), "r r r r r");
  EXPECT_EQ(g.Shown(), "11111");
  EXPECT_EQ(g.Records(2), "5,30,10,20,1,");
  EXPECT_EQ(g.Cells(0, 0)->GetCols(), 1);
}

// Grouping again sorts the grouping rows of the last grouping with the
// records, behind them: their places in the range decide the sort's
// exchanges, and with them where equal keys end.
TEST(GridGroupTest, GroupingAgainSortsTheOldGroupingRowsBehindTheRecords) {
  const char* regions = "yzyxxxzyyyyyx";
  std::vector<std::string> names;
  std::vector<std::vector<const char*>> rows;
  for (int i = 0; i < 13; ++i) names.push_back(std::to_string(i));
  const std::string letters[] = {"x", "y", "z"};
  for (int i = 0; i < 13; ++i) rows.push_back({names[i].c_str(), letters[regions[i] - 'x'].c_str()});
  TGroupGrid g;
  g.Load(rows);
  ASSERT_TRUE(g.Group(u"1", -1, true));
  ASSERT_EQ(g.Records(1), "3,4,5,12,2,0,7,8,9,10,11,1,6,");
  g.ReGroup();
  EXPECT_EQ(g.Kinds(), "H1 r r r r F1 H1 r r r r r r r F1 H1 r r F1");
  EXPECT_EQ(g.Records(1), "3,4,5,12,7,2,0,8,9,10,11,6,1,");
}

TEST(GridGroupTest, AGrandTotalRowFollowsTheBlock) {
  TGroupGrid g;
  g.Load(Sales);
  g.Columns(2)->SetFormulaType(ftSum);
  ASSERT_TRUE(g.Group(u"1", -1, true));
  g.SetShowGroupFooter(true);
  EXPECT_EQ(g.Kinds(), "H1 r F1 H1 r r F1 H1 r r F1 T");
  EXPECT_EQ(g.Shown(), "100100010001");
  EXPECT_EQ(g.Text(11, 2), "=Sum(C1:C11)");
  EXPECT_EQ(g.Value(11, 2), "66") << "the footers inside are not counted twice";
  g.SetShowGroupFooter(false);
  EXPECT_EQ(g.Kinds(), "H1 r F1 H1 r r F1 H1 r r F1");
  // A new formula kind groups again.
  g.Columns(2)->SetFormulaType(ftMax);
  EXPECT_EQ(g.Text(6, 2), "=Max(C5:C6)");
  EXPECT_EQ(g.Value(6, 2), "30");
}

TEST(GridGroupTest, SortingAGroupedGridSortsInsideTheGroups) {
  TGroupGrid g;
  g.Load(Sales);
  ASSERT_TRUE(g.Group(u"1:ASC:False", -1, true));
  ASSERT_TRUE(g.Sort(2, false));
  EXPECT_TRUE(g.GetGrouped());
  EXPECT_EQ(g.Kinds(), "H1 r H1 r r H1 r r");
  EXPECT_EQ(g.Records(2), "5,30,10,20,1,");
  EXPECT_EQ(g.GetSortingColIndex(), 2);
}

TEST(GridGroupTest, UnequalMergedCellsRefuse) {
  TGroupGrid g;
  g.Load(Sales);
  g.MergeCells(1, 2, 2, 2);
  EXPECT_FALSE(g.Group(u"1", -1, true));
  EXPECT_EQ(g.Messages, 1);
  EXPECT_FALSE(g.GetGrouped());
  EXPECT_EQ(g.Text(0, 1), "north");
}

// A bound grid's record rows keep their records while they move.
TEST(GridGroupTest, BoundRecordRowsKeepTheirRecords) {
  std::unique_ptr<test::TMemDataSet> data = test::Numbers(6);
  TDataSource source;
  source.SetDataSet(data.get());
  TGroupGrid g;
  g.GetHandle();
  g.SetRows(6);
  g.SetCols(2);
  g.Columns(0)->SetFieldName(u"id");
  g.SetDataSource(&source);
  data->Open();
  ASSERT_EQ(g.GetRows(), 6);
  for (Integer r = 0; r < 6; ++r) g.Cells(r, 1)->SetText(r % 2 ? u"even" : u"odd");
  ASSERT_TRUE(g.Group(u"1:ASC:False", -1, true));
  EXPECT_EQ(g.Kinds(), "H1 r r r H1 r r r");
  // The key column moved to the front; each record row still shows the
  // record whose key it carries.
  for (Integer r = 0; r < g.GetRows(); ++r) {
    if (A::RowHeights(g)[r].RowType != 0) continue;
    const Integer id = StrToInt(g.GetCellText(r, 1));
    EXPECT_EQ(g.Text(r, 0), id % 2 ? "odd" : "even") << "row " << r;
  }
}

TEST(GridGroupTest, FooterKindsAndTextsThatAreNoNumbers) {
  struct Case {
    TFormulaType Kind;
    const char* East;
    const char* North;
    const char* South;
  } cases[] = {
      {ftAvg, "5", "20", "10"},
      {ftCount, "1", "2", "2"},
      {ftMin, "=Min(C2:C2)", "=Min(C5:C6)", "=Min(C9:C10)"},
  };
  for (const Case& c : cases) {
    TGroupGrid g;
    g.Load({{"a", "north", "10"}, {"b", "south", "20"}, {"c", "north", "30"}, {"d", "east", "5"}, {"e", "south", "x"}});
    g.Columns(2)->SetFormulaType(c.Kind);
    ASSERT_TRUE(g.Group(u"1", -1, true));
    EXPECT_EQ(g.Text(2, 2), c.East) << c.Kind;
    EXPECT_EQ(g.Text(6, 2), c.North) << c.Kind;
    EXPECT_EQ(g.Text(10, 2), c.South) << c.Kind << ": a text that is no number counts as 0";
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
