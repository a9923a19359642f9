/*
 * Covers what a cell creates only when asked, its font and item list, and how it finds its
 * neighbours. The tests compare the grid's invalidate counter before and after a change to tell
 * which changes repaint. Peek calls look for a font or list without creating one, so they have to
 * come before the matching Get call.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/KelStrings.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

TEST(CellContentTest, FontIsCreatedOnDemandAsCopyOfGridFont) {
  TKelGrid g;
  g.GetFont()->SetSize(12);
  TCellInfo* c = CellAt(g, 1, 1);
  EXPECT_FALSE(c->PeekFont());
  const Integer repaints = GridAccess::InvalidateCount(g);
  TFont* f = c->GetFont();
  EXPECT_TRUE(c->PeekFont());
  EXPECT_EQ(f->GetName(), u"Tahoma");
  EXPECT_EQ(f->GetSize(), 12);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "creating the font repaints nothing";
  EXPECT_EQ(GridAccess::Record(c), nullptr) << "a font needs no format record";
  EXPECT_EQ(c->GetFont(), f);

  // The flag is set by hand so that the font change has something to clear; the same is done again
  // below to show that it survives when the handler is silenced.
  GridAccess::RowHeights(g)[1].Caled = true;
  f->SetColor(clRed);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled) << "the row's height is measured again";

  c->SetParent_Font(true);
  GridAccess::RowHeights(g)[1].Caled = true;
  const Integer before = GridAccess::InvalidateCount(g);
  f->SetColor(clBlue);
  EXPECT_EQ(GridAccess::InvalidateCount(g), before) << "the parent-font flag silences the handler";
  EXPECT_TRUE(GridAccess::RowHeights(g)[1].Caled);

  TFont other;
  other.SetName(u"Arial");
  c->SetFont(other);
  EXPECT_EQ(c->GetFont()->GetName(), u"Arial");
}

TEST(CellContentTest, ItemsCopyColumnOnceAndResetComboIndex) {
  TKelGrid g;
  TKelColumn* col = g.Columns(0);
  col->GetItems()->Add(u"a");
  col->GetItems()->Add(u"b");
  TCellInfo* c = CellAt(g, 0, 0);
  EXPECT_FALSE(c->PeekItems());
  EXPECT_EQ(c->GetItems()->GetCount(), 2);
  col->GetItems()->Add(u"c");  // pushed into cells that own a list
  EXPECT_EQ(c->GetItems()->GetCount(), 3);
  TCellInfo* other = CellAt(g, 1, 0);
  col->GetItems()->Add(u"d");
  EXPECT_FALSE(other->PeekItems()) << "cells without a list are not given one";

  // An edit cell repaints nothing on an item change.
  Integer repaints = GridAccess::InvalidateCount(g);
  c->GetItems()->Add(u"x");
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);

  col->SetCellType(ctCombo);
  // Setting a tag gives the cell a format record, which the next line needs in order to write the
  // item index directly.
  c->SetTag(u"rec");
  GridAccess::Record(c)->FItemIndex = 1;
  repaints = GridAccess::InvalidateCount(g);
  TKelStrings fresh;
  fresh.Add(u"z");
  c->SetItems(fresh);
  // Index 1 pointed into the old list and would lie outside the new one, which has a single item.
  EXPECT_EQ(GridAccess::Record(c)->FItemIndex, -1);
  EXPECT_EQ(c->GetItems()->GetCount(), 1);
  EXPECT_GT(GridAccess::InvalidateCount(g), repaints);
}

TEST(CellContentTest, NeighbourLookupRespectsSpansAndEdges) {
  TKelGrid g;  // 4 x 4
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetTag(u"span");
  GridAccess::Record(c)->FCols = 3;  // reaches the last column
  // The span starts at column 1 and covers 3 columns, so the next one would be 1 + 3 = 4, past the
  // last column.
  EXPECT_EQ(c->RightCell(), -1);
  // The ByIndex form starts from a plain index, row * 4 + column, and steps one column without
  // regard to the span.
  EXPECT_EQ(c->RightCellByIndex(1 * 4 + 1), 1 * 4 + 2);
  EXPECT_EQ(c->LeftCell(), 1 * 4 + 0);
  EXPECT_EQ(c->TopCell(), 0 * 4 + 1);
  EXPECT_EQ(c->BottomCell(), 2 * 4 + 1);
  // Index 4 is a valid position, but no cell object has been made there, so the object lookup
  // yields null.
  EXPECT_EQ(c->GetLeftCell(), nullptr);
  TCellInfo* below = CellAt(g, 2, 1);
  EXPECT_EQ(c->GetBottomCell(), below);

  TCellInfo* top = CellAt(g, 0, 3);
  EXPECT_EQ(top->TopCell(), -1);
  EXPECT_EQ(top->GetTopCell(), nullptr);
  EXPECT_EQ(top->RightCell(), -1);
  EXPECT_EQ(top->RightCellByIndex(3), -1);
  // Index 15 is row 3, column 3, in the last row.
  EXPECT_EQ(top->BottomCellByIndex(15), -1);
  EXPECT_EQ(top->LeftCellByIndex(-7), -1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
