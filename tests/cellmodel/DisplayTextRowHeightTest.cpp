#include <gtest/gtest.h>

#include "grid/cellmodel/TextDraw.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

const char16_t* const kTall = u"a\nb\nc\nd\ne\nf";  // six lines

class RowAutoHeight : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetGridType(gtExcel);
    g.SetRows(6);
    g.SetCols(4);
    for (Integer c = 0; c < 4; ++c) g.SetColWidth(c, 80);
  }
  // One line of text on the measuring canvas in the grid's font.
  Integer LineHeight() {
    TCanvas* c = g.MeasureCanvas();
    c->SetFont(*g.GetFont());
    TRect r = Rect(0, 0, 60, 0);
    c->RequiredState(csHandleValid | csFontValid);
    return KelDrawText(c->GetHandle(), u"Wg", -1, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  }
  TKelGrid g;
};

TEST_F(RowAutoHeight, MarginsPlusTextAtLeastTheDefault) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetTextTMargin(2);
  c->SetTextBMargin(2);
  const Integer line = LineHeight();
  ASSERT_GT(line, 0);
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, u""), std::max(g.GetDefaultRowHeight(), 4 + line));
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, kTall), 4 + 6 * line);
  c->SetTextTMargin(10);
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, kTall), 12 + 6 * line);
  // Outside the grid or in a column of no width: the default.
  EXPECT_EQ(g.GetRowAutoHeight(-1, 0, kTall), g.GetDefaultRowHeight());
  EXPECT_EQ(g.GetRowAutoHeight(0, 4, kTall), g.GetDefaultRowHeight());
  g.SetColWidth(1, 0);
  EXPECT_EQ(g.GetRowAutoHeight(0, 1, kTall), g.GetDefaultRowHeight());
  // A cell without an object measures with its column's margins.
  g.Columns(2)->SetTextTMargin(7);
  g.Columns(2)->SetTextBMargin(1);
  EXPECT_EQ(g.GetRowAutoHeight(3, 2, kTall), 8 + 6 * line);
}

TEST_F(RowAutoHeight, HostAttributesReplaceTheGatheredOnes) {
  const Integer line = LineHeight();
  g.SetOnGetCellData([](TObject*, Integer Row, Integer, TCellData* Data) {
    if (Row != 1) return;
    Data->SetTextTMargin(20);
    Data->SetFontSize(30);
  });
  const Integer big = g.GetRowAutoHeight(1, 0, u"x");
  EXPECT_GT(big, 20 + line + 5);
  EXPECT_EQ(g.GetRowAutoHeight(2, 0, u"x"), std::max(g.GetDefaultRowHeight(), 2 + 2 + line));
}

TEST_F(RowAutoHeight, MergedCellAsksOnlyTheRestOfItsFirstRow) {
  TCellInfo* c = CellAt(g, 0, 0);
  const Integer own = g.GetRowAutoHeight(0, 0, kTall);
  ASSERT_GT(own, 40);
  c->SetRows(3);
  g.SetRowHeight(1, 20);
  g.SetRowHeight(2, 20);
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, kTall), std::max(g.GetDefaultRowHeight(), own - 40));
}

TEST_F(RowAutoHeight, VerticalTextStacksAndTurnsColons) {
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetVerticalText(true);
  c->SetVerticalTextSpace(3);
  c->SetTextTMargin(2);
  c->SetTextBMargin(2);
  TCanvas* m = g.MeasureCanvas();
  m->SetFont(*g.GetFont());
  Integer cw = CanvasTextWidth(m, u":"), ch = CanvasTextHeight(m, u":"), x = 0, y = 0;
  RotatedTextExtent(cw, ch, 270, x, y);
  const Integer expected = 4 + CanvasTextHeight(m, u"A") + 3 + ch + 3 + CanvasTextHeight(m, u"B");
  const Integer stacked = g.GetRowAutoHeight(0, 0, u"A:B");
  EXPECT_EQ(stacked, std::max(g.GetDefaultRowHeight(), expected));
  // A space adds the spacing plus one pixel.
  const Integer longer = g.GetRowAutoHeight(0, 0, u"A:BA:BA:B");
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, u"A:BA:BA:B "), longer + 3 + 1);
  // Shrink-to-fit measures as horizontal text.
  c->SetShrinkToFit(true);
  EXPECT_EQ(g.GetRowAutoHeight(0, 0, u"A:BA:BA:B"), std::max(g.GetDefaultRowHeight(), 4 + LineHeight()));
}

TEST_F(RowAutoHeight, RowIsMeasuredOnceAndHiddenRowsNever) {
  const Integer line = LineHeight();
  TCellInfo* c = CellAt(g, 1, 2);
  c->SetText(kTall);
  c->SetAutoHeight(true);
  g.SetRowHeight(1, g.GetDefaultRowHeight());  // whatever a repaint measured meanwhile
  EXPECT_TRUE(g.CalAutoHeight_Row(1));
  EXPECT_EQ(g.GetRowHeight(1), 4 + 6 * line);
  EXPECT_TRUE(GridAccess::RowHeights(g)[1].Caled);
  EXPECT_FALSE(g.CalAutoHeight_Row(1));  // already measured
  // A row without an automatic height cell is only marked.
  EXPECT_FALSE(g.CalAutoHeight_Row(3));
  EXPECT_TRUE(GridAccess::RowHeights(g)[3].Caled);
  EXPECT_EQ(g.GetRowHeight(3), g.GetDefaultRowHeight());

  g.SetRowHeight(1, 0);
  EXPECT_FALSE(g.CalAutoHeight_Row(1));
  EXPECT_EQ(g.GetRowHeight(1), 0);
  EXPECT_FALSE(g.CalAutoHeight_Row(99));
}

TEST_F(RowAutoHeight, ColumnRunSetsEachRowToThatColumnsNeed) {
  const Integer line = LineHeight();
  g.Columns(0)->SetAutoHeight(true);
  CellAt(g, 0, 0)->SetText(kTall);
  CellAt(g, 1, 0)->SetText(u"x");
  g.SetRowHeight(1, 40);
  // Another column's taller text does not count.
  CellAt(g, 1, 1)->SetText(kTall);
  CellAt(g, 1, 1)->SetAutoHeight(true);
  // A hidden row stays hidden.
  CellAt(g, 2, 0)->SetText(kTall);
  g.SetRowHeight(2, 0);
  EXPECT_TRUE(g.CalAutoHeight_Col(0));
  EXPECT_EQ(g.GetRowHeight(0), 4 + 6 * line);
  EXPECT_EQ(g.GetRowHeight(1), g.GetDefaultRowHeight());
  EXPECT_EQ(g.GetRowHeight(2), 0);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  EXPECT_FALSE(GridAccess::AutoHeightUpdating(g));
  // The running totals and the grid height follow.
  EXPECT_EQ(g.GetRowsH(1), g.GetRowHeight(0) + g.GetRowHeight(1));
  EXPECT_EQ(GridAccess::GridHeight(g), g.GetGridHeight());
  EXPECT_FALSE(g.CalAutoHeight_Col(0));  // nothing changes a second time
  EXPECT_FALSE(g.CalAutoHeight_Col(-1));
}

TEST_F(RowAutoHeight, WholeGridTakesTheLargestNeedOfEachRow) {
  const Integer line = LineHeight();
  CellAt(g, 0, 1)->SetText(u"a\nb\nc");
  CellAt(g, 0, 1)->SetAutoHeight(true);
  CellAt(g, 0, 3)->SetText(kTall);
  CellAt(g, 0, 3)->SetAutoHeight(true);
  CellAt(g, 4, 0)->SetText(kTall);  // no automatic height: row 4 kept
  g.SetRowHeight(4, 33);
  g.CalAutoHeight();
  EXPECT_EQ(g.GetRowHeight(0), 4 + 6 * line);
  EXPECT_EQ(g.GetRowHeight(4), 33);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

TEST_F(RowAutoHeight, ColumnThatDecidesTheRow) {
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(0), -1);
  CellAt(g, 0, 1)->SetText(u"a\nb");
  CellAt(g, 0, 3)->SetText(u"c\nd");
  // Cells with an object are measured whatever their own flag.
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(0), 1);
  CellAt(g, 0, 2)->SetText(kTall);
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(0), 2);
  // Without an object only automatic height columns count.
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(1), -1);
  g.Columns(3)->SetAutoHeight(true);
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(1), 3);
  EXPECT_EQ(g.GetMaxRowAutoHeightIndex(-1), -1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
