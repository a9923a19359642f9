/*
 * Checks a grid's life from construction to destruction: the state it starts with, its entry in
 * the process-wide GridList, and the release of what it owns. Cells start as empty slots and are
 * made on demand, so the destruction test first fills the sheet with cells carrying different
 * owned objects. The creating phase lasts until the grid gets a parent, and destruction is tried
 * on both sides of that point. The remaining tests cover refused positions, batch counting, and
 * setters that repaint or rebuild the window only when a value changes. GridAccess reads the
 * internal state that has no public getter.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/KelStrings.h"
#include "platform/controls/Forms.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// These values are the baseline other tests calculate from: 4 columns of 60 plus margins of 30 on
// both sides give the width 300, and 4 rows of 18 plus the same margins give 132. The control
// itself is larger, 324 x 172.
TEST(GridCreateTest, NewGridHoldsItsDefaults) {
  TKelGrid g;
  EXPECT_EQ(g.GetRows(), 4);
  EXPECT_EQ(g.GetCols(), 4);
  EXPECT_EQ(g.GetWidth(), 324);
  EXPECT_EQ(g.GetHeight(), 172);
  EXPECT_EQ(GridAccess::GridWidth(g), 300);
  EXPECT_EQ(GridAccess::GridHeight(g), 132);
  EXPECT_EQ(g.GetCellList()->GetCount(), 16);
  for (Integer i = 0; i < 16; ++i) EXPECT_EQ(g.GetCellList()->Get(i), nullptr);
  // Comparing the raw bits pins the whole option set, so a default changed anywhere in it fails
  // here; the three checks below single out members by name.
  EXPECT_EQ(g.GetOptions().Bits(), 0x35FFC1FCu);
  EXPECT_TRUE(g.GetOptions().Contains(kgoAutoNextRowCol));
  EXPECT_FALSE(g.GetOptions().Contains(kgoShadow));
  EXPECT_FALSE(g.GetOptions().Contains(kgoRowSelect));
  EXPECT_EQ(g.GetGridType(), gtInvoice);
  // -1 stands for no position: nothing is current, focused or selected until something sets it.
  EXPECT_EQ(GridAccess::Row(g), -1);
  EXPECT_EQ(GridAccess::Col(g), -1);
  EXPECT_EQ(GridAccess::FocusIndex(g), -1);
  EXPECT_EQ(GridAccess::MultiSelBegin(g), (TRowCol{-1, -1}));
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  EXPECT_TRUE(g.GetDelayFireEvent());
  EXPECT_TRUE(GridAccess::Creating(g));
  EXPECT_EQ(g.GetBackColor(), static_cast<TColor>(0xFF00000C));
  EXPECT_EQ(g.GetLineColor(), 0xC0C0C0);
  EXPECT_EQ(g.GetColor(), 0xFFFFFF);
  EXPECT_EQ(GridAccess::TitleColor(g), static_cast<TColor>(0xFF00000F));
  EXPECT_EQ(g.GetTitleLineColor(), 0x808080);
  EXPECT_EQ(g.GetFocusColor(), static_cast<TColor>(0xFF00000D));
  // 13, 0 and 0 equal the three low bytes of the focus colour checked just above, lowest first.
  EXPECT_EQ(GridAccess::RValue(g), 13);
  EXPECT_EQ(GridAccess::GValue(g), 0);
  EXPECT_EQ(GridAccess::BValue(g), 0);
  EXPECT_EQ(g.GetTitleHeight(), 20);
  EXPECT_EQ(g.GetTitleWidth(), 40);
  EXPECT_EQ(g.GetLeftMargin(), 30);
  EXPECT_EQ(g.GetBottomSpace(), 10);
  EXPECT_EQ(GridAccess::LeftOff(g), 10);
  EXPECT_EQ(GridAccess::SortEndRow(g), -1);
  EXPECT_EQ(GridAccess::FilterEndRow(g), -1);
  EXPECT_EQ(GridAccess::SortCol(g), -1);
  EXPECT_EQ(g.GetCurrencyCellWidth(), 12);
  EXPECT_EQ(g.GetDecimalSeparatorColor(), 0x0000FF);
  EXPECT_EQ(g.GetThousandSeparatorColor(), 0x008000);
  EXPECT_EQ(GridAccess::PrintZoom(g), 100);
  EXPECT_EQ(GridAccess::MoveDirEnter(g), mdBottom);
  EXPECT_EQ(g.GetScrollBars(), ssBoth);
  EXPECT_EQ(g.GetBorderStyle(), bsSingle);
  EXPECT_EQ(g.GetColumnTitleAlign(), taCenter);
  EXPECT_EQ(g.GetFont()->GetName(), u"Tahoma");
  EXPECT_TRUE(g.GetShowHint());
  EXPECT_TRUE(g.GetTabStop());
  EXPECT_EQ(g.GetVersion(), u"7.19");
  // Both properties can be written but discard the value, so the version stays and the about text
  // remains empty.
  g.SetVersion(u"1.0");
  g.SetAbout(u"x");
  EXPECT_EQ(g.GetVersion(), u"7.19");
  EXPECT_EQ(g.GetAbout(), u"");

  for (Integer r = 0; r < 4; ++r) {
    EXPECT_EQ(GridAccess::RowHeights(g)[r].Height, 18);
    // Totals include the row itself: 18, 36, 54, 72. The last one is therefore the height of all
    // rows.
    EXPECT_EQ(GridAccess::RowHeights(g)[r].TotalHeight, 18 * (r + 1));
    EXPECT_TRUE(GridAccess::RowHeights(g)[r].Visible);
    EXPECT_DOUBLE_EQ(GridAccess::RowHeights(g)[r].PhyHeight, 18.0);
  }
  for (Integer c = 0; c < 4; ++c) {
    TKelColumn* col = g.Columns(c);
    ASSERT_NE(col, nullptr);
    EXPECT_EQ(col->GetIndex(), c);
    EXPECT_EQ(col->GetWidth(), 60);
    EXPECT_EQ(col->GetCloneWidth(), 60);
    EXPECT_EQ(col->GetTotalWidth(), 60 * (c + 1));
    EXPECT_TRUE(col->GetVisible());
    EXPECT_EQ(col->GetBackColor(), 0xFFFFFF);
  }
  EXPECT_EQ(g.Columns(-1), nullptr);
  EXPECT_EQ(g.Columns(4), nullptr);
}

TEST(GridCreateTest, GridsRegisterInGridListAndLeaveIt) {
  ASSERT_NE(GridList, nullptr);
  // Counts are compared with this reading and not with fixed numbers, since other grids may be
  // alive in the process.
  const Integer before = GridList->GetCount();
  auto* a = new TKelGrid;
  auto* b = new TKelGrid;
  EXPECT_EQ(GridList->GetCount(), before + 2);
  EXPECT_GE(GridList->IndexOf(a), 0);
  EXPECT_EQ(GridAccess::ClipFormat(*a), GridAccess::ClipFormat(*b)) << "one clipboard format per process";
  EXPECT_EQ(GridAccess::CF_CSV(*a), GridAccess::CF_CSV(*b));
  EXPECT_NE(GridAccess::ClipFormat(*a), GridAccess::CF_CSV(*a));
  delete a;  // never shown
  // The deleted pointer serves only as a value to search for and is not followed.
  EXPECT_EQ(GridList->IndexOf(a), -1);
  EXPECT_GE(GridList->IndexOf(b), 0);
  delete b;
  EXPECT_EQ(GridList->GetCount(), before);
}

TEST(GridCreateTest, DestroyingAFullGridFreesEverything) {
  // Run under the sanitizers: every owned object must go, in an order that
  // never touches freed memory.
  auto* g = new TKelGrid;
  g->Columns(0)->SetName(u"First");
  g->Columns(1)->GetItems()->Add(u"item");
  for (Integer r = 0; r < 4; ++r) {
    for (Integer c = 0; c < 4; ++c) {
      TCellInfo* cell = CellAt(*g, r, c);
      GridAccess::SetStoredText(cell, u"text");
      // The conditions overlap on purpose, so cells end up with different mixes: cell (3, 3) has a
      // font and a hint, (3, 1) has items and a hint, and (0, 1) has a colour and items.
      if ((r + c) % 2) cell->SetBackColor(clRed);
      if (r == c) cell->GetFont()->SetSize(11);
      if (c == 1) cell->GetItems();
      if (r == 3) cell->SetHint(u"hint");
    }
  }
  // Index 5 is row 1, column 1 (1 * 4 + 1), a cell that already carries a font and items when it
  // joins the merge.
  g->AddMergeCell(g->GetCellList()->Get(5));
  TForm form(nullptr);
  g->SetParent(&form);  // shown: the creating phase ends
  EXPECT_FALSE(GridAccess::Creating(*g));
  // The grid has a parent but no owner, so the test must delete it, and does so before the form
  // leaves scope; the grid has to detach itself from a form that is still alive.
  delete g;
}

TEST(GridCreateTest, BadPositionsAreRefusedNotFollowed) {
  TKelGrid g;
  struct Case { Integer row, col; bool error; };
  // Row and column need separate checks. With 4 columns, (0, 4) gives the list index 0 * 4 + 4 =
  // 4, which is a valid slot but belongs to cell (1, 0).
  for (const Case& k : {Case{0, 0, false}, Case{3, 3, false}, Case{-1, 0, true}, Case{0, -1, true},
                        Case{4, 0, true}, Case{0, 4, true}, Case{INT32_MIN, INT32_MAX, true}}) {
    EXPECT_EQ(g.ErrorRowCol(k.row, k.col), k.error) << k.row << "," << k.col;
  }
  // Positions off the sheet get the plain defaults, an edit cell aligned left, so callers need no
  // check of their own.
  EXPECT_EQ(g.GetDefaultCellType(0, 99), ctEdit);
  EXPECT_EQ(g.GetDefaultAlignment(0, -3), taLeftJustify);
  g.EndUpdate();  // unmatched: ignored
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  // This pair shows that the unmatched end did no lasting harm: had the count dropped to -1,
  // BeginUpdate would only have brought it back to 0. The repaint count is read inside the batch,
  // leaving out whatever came before.
  g.BeginUpdate();
  const Integer repaints = GridAccess::InvalidateCount(g);
  g.EndUpdate();
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);
}

TEST(GridCreateTest, AppearanceSettersActOnlyOnChange) {
  TKelGrid g;
  Integer repaints = GridAccess::InvalidateCount(g);
  g.SetBackColor(g.GetBackColor());
  g.SetLineColor(g.GetLineColor());
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);
  g.SetLineColor(clRed);
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints + 1);
  // The handle is fetched at each call because changing the border makes a new window, and a
  // stored handle would then be stale.
  const auto exStyle = [&] { return GetWindowLong(g.GetHandle(), GWL_EXSTYLE); };
  // bsSingle is already the default, so this call leaves the frame in place.
  g.SetBorderStyle(bsSingle);
  EXPECT_TRUE(exStyle() & WS_EX_CLIENTEDGE);
  g.SetBorderStyle(bsNone);  // the window is made again without a frame
  EXPECT_TRUE(g.HandleAllocated());
  EXPECT_FALSE(exStyle() & WS_EX_CLIENTEDGE);
  EXPECT_FALSE(GetWindowLong(g.GetHandle(), GWL_STYLE) & WS_BORDER);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
