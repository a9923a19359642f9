// Cell access, the current cell, read-only rules, clearing the selection and
// emptying the sheet.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {

using test::CellAt;

TEST(GeometryAccessTest, CellsAreMadeOnceAndOnlyForPositionsOfTheSheet) {
  TKelGrid g;
  EXPECT_FALSE(g.PeekCell(2, 3));
  TCellInfo* c = g.Cells(2, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetRow(), 2);
  EXPECT_EQ(c->GetCol(), 3);
  EXPECT_EQ(g.Cells(2, 3), c);
  EXPECT_TRUE(g.PeekCell(2, 3));
  for (auto [row, col] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {INT32_MAX, INT32_MAX}}) {
    EXPECT_EQ(g.Cells(row, col), nullptr);
    EXPECT_FALSE(g.PeekCell(row, col));
  }
  EXPECT_EQ(g.FCellList->GetCount(), 16);
}

TEST(GeometryAccessTest, ReadOnlyRulesAndTheirEvent) {
  TKelGrid g;
  ASSERT_TRUE(g.FOptions.Contains(kgoEditing));
  TCellInfo* locked = CellAt(g, 0, 0);
  locked->SetReadOnly(true);
  TCellInfo* fixed = CellAt(g, 0, 1);
  fixed->SetFixCell(true);
  g.Columns(2)->SetReadOnly(true);
  g.FRowHeights[3].RowType = 1;  // a group header

  struct Case { Integer row, col; bool readOnly; };
  const Case cases[] = {{0, 0, true}, {0, 1, true}, {1, 1, false},
                        {1, 2, false},  // the column's flag is not read without a cell object
                        {3, 1, true},   {-1, 0, true}, {0, 9, true}};
  for (const Case& k : cases) EXPECT_EQ(g.GetCellReadOnly(k.row, k.col), k.readOnly) << k.row << "," << k.col;
  EXPECT_TRUE(g.InternalCellReadOnly(1, 2)) << "but it is by the position rule";
  EXPECT_FALSE(g.CellReadOnly(fixed)) << "the fixed-cell flag belongs to the public test";

  // The event has the last word, also over a cell's own flag.
  std::vector<std::pair<Integer, Integer>> asked;
  g.SetOnGetReadOnly([&](TObject*, Integer Row, Integer Col, Boolean& ReadOnly) {
    asked.emplace_back(Row, Col);
    if (Row == 0 && Col == 0) ReadOnly = false;
  });
  EXPECT_FALSE(g.GetCellReadOnly(0, 0));
  EXPECT_TRUE(g.GetCellReadOnly(0, 1)) << "a fixed cell stays read-only";
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(g.GetCellReadOnly(-1, 0));
  EXPECT_EQ(asked.size(), 2u) << "bad positions do not ask";

  g.FOptions.Exclude(kgoEditing);
  g.SetOnGetReadOnly([](TObject*, Integer Row, Integer, Boolean& ReadOnly) {
    if (Row == 2) ReadOnly = false;
  });
  EXPECT_TRUE(g.GetCellReadOnly(1, 1)) << "without editing every cell is read-only";
  EXPECT_FALSE(g.GetCellReadOnly(2, 1));
}

TEST(GeometryAccessTest, DeleteSelectionClearsWritableCellsOnly) {
  TKelGrid g;
  g.SetDelayFireEvent(false);
  std::set<std::pair<Integer, Integer>> changed;
  g.SetOnChange([&](TObject*, Integer Row, Integer Col) { changed.emplace(Row, Col); });
  CellAt(g, 1, 1)->SetText(u"a");
  CellAt(g, 1, 2)->SetText(u"b");
  CellAt(g, 1, 2)->SetReadOnly(true);
  CellAt(g, 3, 3)->SetText(u"outside");
  g.FMultiSelBegin = TRowCol{0, 0};
  g.FMultiSelEnd = TRowCol{2, 2};
  changed.clear();
  g.DeleteSelection();
  EXPECT_EQ(CellAt(g, 1, 1)->GetText(), u"");
  EXPECT_EQ(CellAt(g, 1, 2)->GetText(), u"b");
  EXPECT_EQ(CellAt(g, 3, 3)->GetText(), u"outside");
  EXPECT_TRUE(changed.count({1, 1}));
  EXPECT_FALSE(changed.count({1, 2}));
  EXPECT_EQ(g.FCellList->Get(0), nullptr) << "positions without an object are left alone";
  EXPECT_EQ(g.FUpdateCount, 0);

  // Without a selection: the current cell, or the origin of its block.
  g.FMultiSelBegin = g.FMultiSelEnd = TRowCol{-1, -1};
  TCellInfo* origin = CellAt(g, 2, 0);
  origin->SetText(u"merged");
  TCellInfo* covered = CellAt(g, 3, 0);
  covered->CheckNil();
  covered->FData()->SetFlag(cfNeedDraw, false);
  covered->FData()->FMergeRow = 2;
  covered->FData()->FMergeCol = 0;
  g.FRow = 3;
  g.FCol = 0;
  g.DeleteSelection();
  EXPECT_EQ(origin->GetText(), u"");

  // A stale selection reaching past the sheet only touches the sheet.
  g.FMultiSelBegin = TRowCol{-5, -5};
  g.FMultiSelEnd = TRowCol{99, 99};
  g.DeleteSelection();
  EXPECT_EQ(CellAt(g, 3, 3)->GetText(), u"");
  EXPECT_EQ(g.FCellList->GetCount(), 16);
}

TEST(GeometryAccessTest, CurrentCellQueries) {
  TKelGrid g;
  EXPECT_EQ(g.GetSelCell(), nullptr) << "no current cell";
  g.FRow = 1;
  g.FCol = 2;
  TCellInfo* c = g.GetSelCell();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(g.FCellList->Get(1 * 4 + 2), c);

  g.FFocusIndex = 4 * 3 + 1;
  EXPECT_EQ(g.GetRow(), 3);
  EXPECT_EQ(g.GetCol(), 1);
  g.FFocusIndex = 4 * 7;
  EXPECT_EQ(g.GetRow(), -1);
  EXPECT_EQ(g.FRow, -1) << "a row past the sheet is dropped";
  EXPECT_EQ(g.GetRowByIndex(-1), -1);
  EXPECT_EQ(g.GetColByIndex(-4), -1);

  g.FRow = 3;
  g.FCol = 3;
  g.FRows = 2;  // rows went away under the current row
  EXPECT_EQ(g.GetRealRow(), -1);
  EXPECT_EQ(g.FRow, -1);
  EXPECT_EQ(g.GetRealCol(), 3);
  g.FRows = 4;

  g.FRow = 2;
  g.FCol = 1;
  g.InternalSetRow(false);
  EXPECT_EQ(g.FFocusIndex, 9);
  EXPECT_EQ(g.GetRow(), 2);
  g.Init();
  EXPECT_EQ(g.FRow, -1);
  EXPECT_EQ(g.FFocusIndex, -1);
  EXPECT_EQ(g.State, gsNormal);

  CellAt(g, 0, 0);
  EXPECT_TRUE(g.EqualCellRect(0, 0));
  EXPECT_FALSE(g.EqualCellRect(0, 1));
}

TEST(GeometryAccessTest, ClearingTheSelectionAndTheSheet) {
  TKelGrid g;
  Integer repaints = g.FInvalidateCount;
  g.ClearSelection();
  EXPECT_EQ(g.FInvalidateCount, repaints) << "nothing selected, nothing repainted";
  g.FMultiSelBegin = TRowCol{0, 0};
  g.FMultiSelEnd = TRowCol{1, 1};
  g.State = gsSelection;
  g.ClearSelection();
  EXPECT_EQ(g.FMultiSelBegin, (TRowCol{-1, -1}));
  EXPECT_EQ(g.State, gsNormal);
  EXPECT_EQ(g.FInvalidateCount, repaints + 1);

  CellAt(g, 1, 1);
  g.DeleteItem2(5);
  EXPECT_EQ(g.FCellList->Get(5), nullptr);
  EXPECT_EQ(g.FCellList->GetCount(), 16);
  CellAt(g, 1, 1);
  g.DeleteItem(5);
  EXPECT_EQ(g.FCellList->GetCount(), 15);
  g.DeleteItem(-1);
  g.DeleteItem(15);
  g.DeleteItem2(99);
  EXPECT_EQ(g.FCellList->GetCount(), 15);

  g.FRow = g.FCol = 1;
  g.FTopOff = -200;
  g.Clear();
  EXPECT_EQ(g.GetRows(), 0);
  EXPECT_EQ(g.GetCols(), 0);
  EXPECT_EQ(g.FCellList->GetCount(), 0);
  EXPECT_TRUE(g.FRowHeights.empty());
  EXPECT_EQ(g.FColumns->GetCount(), 0);
  EXPECT_EQ(g.FRow, -1);
  EXPECT_EQ(g.FTopOff, g.FTopSpace);
  EXPECT_EQ(g.FLeftOff, g.FLeftSpace);
  EXPECT_EQ(g.GetGridWidth(), 60);
  EXPECT_EQ(g.GetSelCell(), nullptr);
  EXPECT_EQ(g.GetRowHeight(0), 0);
}

}  // namespace
}  // namespace kelbox
