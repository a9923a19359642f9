// Radio-button cells: the items on one line or in columns (found by the
// marked glyph's centre), and the hit test that must agree with the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// The layout as the radio painter computes it, measured on Canvas.
struct Layout {
  Integer TH = 0, Lift = 0;
  std::vector<Integer> W;
  Layout(TCanvas* Canvas, const TKelStrings& Items) {
    TH = CanvasTextHeight(Canvas, u"Wg");
    Lift = (TH - 11) / 2;
    for (Integer i = 0; i < Items.GetCount(); ++i) W.push_back(CanvasTextWidth(Canvas, Items.Get(i)));
  }
  // Left edges of the items on one line starting at X.
  std::vector<Integer> LineLefts(Integer X) const {
    std::vector<Integer> out;
    for (Integer w : W) {
      out.push_back(X);
      X += 18 + w;
    }
    return out;
  }
};

void Fill(TKelStrings& S, std::initializer_list<const char16_t*> Texts) {
  for (const char16_t* t : Texts) S.Add(t);
}

class RadioDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    bmp.SetSize(400, 200);
    C()->GetBrush()->SetColor(clWhite);
    C()->FillRect(Rect(0, 0, 400, 200));
    C()->SetFont(*g.GetFont());
  }
  TCanvas* C() { return bmp.GetCanvas(); }
  // The centre of the glyph whose box starts at (X, Y) is inked only when
  // the item is marked.
  bool Marked(Integer X, Integer Y) { return C()->GetPixel(X + 5, Y + 5) != static_cast<TColor>(ColorToRGB(clWindow)); }
  TKelGrid g;
  TBitmap bmp;
};

TEST_F(RadioDraw, ShortItemsInAWideRectangleLieOnOneLine) {
  TKelStrings items;
  Fill(items, {u"One", u"Two", u"Three"});
  const Layout l(C(), items);
  const TRect r = Rect(10, 10, 390, 40);
  const Integer used = g.DrawRadioButton(C(), r, &items, 1);
  const std::vector<Integer> lefts = l.LineLefts(10);
  EXPECT_EQ(used, lefts[2] + 15 + l.W[2] - 10);
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(Marked(lefts[static_cast<size_t>(i)], 10 + l.Lift), i == 1) << i;
  // The captions start 15 pixels right of each item's edge (a letter may
  // reach a pixel further left).
  Integer inkLeft = 400;
  for (Integer x = lefts[1] + 12; x < lefts[2]; ++x)
    for (Integer y = 10; y < 40; ++y)
      if (C()->GetPixel(x, y) != clWhite) inkLeft = std::min(inkLeft, x);
  EXPECT_GE(inkLeft, lefts[1] + 13);
  EXPECT_LE(inkLeft, lefts[1] + 17);
}

TEST_F(RadioDraw, NarrowRectangleStacksItemsAndStartsNewColumns) {
  TKelStrings items;
  Fill(items, {u"One", u"Twotwo", u"Three", u"Four"});
  const Layout l(C(), items);
  const Integer step = l.TH + 3;
  // Room for two items per column.
  const Integer bottom = 10 + 3 * l.TH + 6 - l.Lift;
  const TRect r = Rect(10, 10, 130, bottom);
  ASSERT_LT(r.Width(), -6 + 4 * 18 + l.W[0] + l.W[1] + l.W[2] + l.W[3]);
  const Integer used = g.DrawRadioButton(C(), r, &items, 3);
  const Integer col2 = 10 + std::max(l.W[0], l.W[1]) + 18;
  EXPECT_FALSE(Marked(10, 10 + l.Lift));
  EXPECT_FALSE(Marked(10, 10 + step + l.Lift));
  EXPECT_FALSE(Marked(col2, 10 + l.Lift));
  EXPECT_TRUE(Marked(col2, 10 + step + l.Lift));
  EXPECT_EQ(used, std::min(col2 + 15 + std::max(l.W[2], l.W[3]) - 10, r.Width()));

  // A tall rectangle keeps one column, TH + 3 apart.
  SetUp();
  g.DrawRadioButton(C(), Rect(10, 10, 60, 190), &items, 2);
  EXPECT_TRUE(Marked(10, 10 + 2 * step + l.Lift));
  EXPECT_FALSE(Marked(10, 10 + 3 * step + l.Lift));
}

TEST_F(RadioDraw, RadioCellObjectReportsItsArea) {
  g.SetRows(3);
  g.SetCols(3);
  TCellInfo* cell = CellAt(g, 1, 1);
  cell->SetCellType(ctRadioButton);
  TRect drawn{-9, -9, -9, -9};
  g.DrawGraphic(C(), cell, Rect(0, 0, 300, 30), drawn, 0, 0, 0);
  EXPECT_EQ(drawn, (TRect{-9, -9, -9, -9}));  // no items: nothing
  TKelStrings items;
  Fill(items, {u"Yes", u"No"});
  cell->SetItems(items);
  cell->SetItemIndex(1);
  g.DrawGraphic(C(), cell, Rect(0, 0, 300, 30), drawn, 0, 0, 0);
  const Layout l(C(), items);
  const std::vector<Integer> lefts = l.LineLefts(4);
  EXPECT_EQ(drawn, (TRect{4, 2, lefts[1] + 15 + l.W[1] - 4, 26}));
  EXPECT_TRUE(Marked(lefts[1], 2 + l.Lift));
  EXPECT_FALSE(Marked(lefts[0], 2 + l.Lift));
}

// The hit test on a grid, in client coordinates.
class RadioHit : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(items, {u"Alpha", u"Beta", u"Gamma"});
    g.SetRows(5);
    g.SetCols(5);
    g.SetColWidth(1, 300);
    g.Columns(1)->SetCellType(ctRadioButton);
    g.Columns(1)->SetItems(items);
  }
  // The graphic area of a cell rectangle (default margins 4, 2, 4, 2
  // unless given).
  TRect Area(const TRect& Cell, Integer L = 4, Integer T = 2) const {
    return TRect{Cell.Left + L, Cell.Top + T, Cell.Right - 4, Cell.Bottom - 2};
  }
  TKelGrid g;
  TKelStrings items;
};

TEST_F(RadioHit, LineLayoutHitsCaptionsNotTheGaps) {
  for (bool withObject : {false, true}) {
    if (withObject) CellAt(g, 2, 1);
    const TRect cell = g.GetCellRect(2, 1);
    const TRect a = Area(cell);
    ASSERT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left, a.Top}), 0) << withObject;
    const Layout l(g.GetCanvas(), items);
    const std::vector<Integer> lefts = l.LineLefts(a.Left);
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{lefts[1] + 17, a.Top + 1}), 1);
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{lefts[2] + 15 + l.W[2] - 1, a.Bottom - 1}), 2);
    // The 3 pixels after a caption belong to no item.
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{lefts[0] + 15 + l.W[0], a.Top + 1}), -1);
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{lefts[1] - 1, a.Top + 1}), -1);
    // Outside the graphic area.
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left - 1, a.Top + 1}), -1);
    EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left, a.Bottom}), -1);
  }
}

TEST_F(RadioHit, ColumnLayoutHitsRowsOfTextHeightPlusThree) {
  g.SetColWidth(1, 60);
  g.SetRowHeight(2, 80);
  const TRect a = Area(g.GetCellRect(2, 1));
  const Layout l(g.GetCanvas(), items);
  ASSERT_LT(a.Width(), -6 + 3 * 18 + l.W[0] + l.W[1] + l.W[2]);
  const Integer step = l.TH + 3;
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left + 1, a.Top + step - 1}), 0);
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left + 1, a.Top + step}), 1);
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left + 1, a.Top + 2 * step + 1}), 2);
}

TEST_F(RadioHit, OverridesMergesAndEmptyLists) {
  // An attribute record margin moves the items.
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* D) { D->SetGraphicLMargin(40); });
  const TRect a = Area(g.GetCellRect(2, 1), 40);
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left - 10, a.Top + 1}), -1);
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left, a.Top + 1}), 0);
  g.SetOnGetCellData(nullptr);

  // A covered cell is tested against its merge origin.
  g.MergeCells(3, 1, 4, 2);
  TCellInfo* origin = CellAt(g, 3, 1);
  const TRect block = Area(origin->GetRect());
  EXPECT_EQ(g.GetRadioButton(4, 2, TPoint{block.Left + 1, block.Top + 1}), 0);

  // No items, or a position outside the grid: no item.
  TKelStrings none;
  g.Columns(1)->SetItems(none);
  EXPECT_EQ(g.GetRadioButton(2, 1, TPoint{a.Left, a.Top + 1}), -1);
  EXPECT_EQ(g.GetRadioButton(9, 1, TPoint{a.Left, a.Top + 1}), -1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
