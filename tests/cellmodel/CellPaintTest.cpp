// Painting one cell object and the selection look: pictures of single cells
// drawn on a bitmap canvas, the selection colours, which grid owns the
// focus, and the selection drag repainting only what changed.
#include <gtest/gtest.h>

#include <QImage>
#include <tuple>
#include <vector>

#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

// A grid of cell objects and a bitmap the size of its sheet.
class CellPaint : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(6);
    g.SetCols(6);
    for (Integer r = 0; r < 6; ++r)
      for (Integer c = 0; c < 6; ++c) CellAt(g, r, c);
    bmp.SetSize(800, 400);
    Canvas()->GetBrush()->SetColor(clWhite);
    Canvas()->FillRect(Rect(0, 0, 800, 400));
  }
  TCanvas* Canvas() { return bmp.GetCanvas(); }
  // The cell's rectangle on a canvas other than the grid's own.
  TRect OnBitmap(Integer Row, Integer Col) {
    const TRect r = CellAt(g, Row, Col)->GetRect();
    return TRect{r.Left - g.GetLeftMargin(), r.Top - g.GetTopMargin(), r.Right - g.GetLeftMargin(),
                 r.Bottom - g.GetTopMargin()};
  }
  TColor Inside(Integer Row, Integer Col) {
    const TRect r = OnBitmap(Row, Col);
    return Canvas()->GetPixel(r.Left + 3, r.Bottom - 3);
  }
  QImage Shot() { return bmp.GetImage().copy(); }
  void Clear() {
    Canvas()->GetBrush()->SetStyle(bsSolid);
    Canvas()->GetBrush()->SetColor(clWhite);
    Canvas()->FillRect(Rect(0, 0, 800, 400));
  }
  TKelGrid g;
  TBitmap bmp;
};

TEST(CellPaintColours, LightenColorAndBrushColor) {
  // Channel by channel: midpoint, 60 % towards 225, then (strong) a quarter
  // of the distance from 122 further away; halves go to the even integer.
  struct Case {
    TColor Color, Base;
    bool Strong;
    TColor Expected;
  } cases[] = {
      {0xFFFFFF, 0x808080, false, 0xD4D4D4},  // m 191.5, v 211.6
      {0x000000, 0x000000, false, 0x878787},  // v 135
      {0x000000, 0x000000, true, 0x8A8A8A},   // 135 + 13 * 0.25 = 138.25
      {0x808080, 0x808080, false, 0xBABABA},  // 128 + 97 * 0.6 = 186.2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TCustomKelGrid::LightenColor(c.Color, c.Base, c.Strong), c.Expected) << std::hex << c.Color;
  }
  // Red 255 towards 0: m 127.5, v 186; green 0 towards 0: 135; blue 0
  // towards 255: 186. Strong: 186 + 64 * 0.25 = 202, 135 + 13 * 0.25 = 138.25.
  EXPECT_EQ(TCustomKelGrid::LightenColor(0x0000FF, 0xFF0000, false), static_cast<TColor>(RGB(186, 135, 186)));
  EXPECT_EQ(TCustomKelGrid::LightenColor(0x0000FF, 0xFF0000, true), static_cast<TColor>(RGB(202, 138, 202)));

  TKelGrid g;
  // Not selected: unchanged. Selected without the focus: towards grey,
  // with or without a block selection.
  EXPECT_EQ(g.BrushColor(0x123456, false), 0x123456);
  EXPECT_EQ(g.BrushColor(0xFFFFFF, true), 0xD4D4D4);
  GridAccess::MultiSelBegin(g) = {0, 0};
  GridAccess::MultiSelEnd(g) = {1, 1};
  EXPECT_EQ(g.BrushColor(0xFFFFFF, true), 0xD4D4D4);
}

TEST(CellPaintColours, FocusedGridUsesFocusColourAndNestedGridsDefer) {
  TKelGrid outer, inner;
  inner.SetParent(&outer);
  SetFocus(outer.GetHandle());
  if (GetFocus() != outer.GetHandle()) GTEST_SKIP() << "no keyboard focus on this platform";
  EXPECT_TRUE(outer.IsSelectionActive());
  EXPECT_FALSE(outer.IsOtherGridActive());
  EXPECT_TRUE(inner.IsOtherGridActive());
  GridAccess::FocusColor(outer) = 0x336699;
  // A single selected cell takes the focus colour; a block lightens each
  // cell's own colour towards it (strong variant).
  EXPECT_EQ(outer.BrushColor(0xFFFFFF, true), 0x336699);
  GridAccess::MultiSelBegin(outer) = {0, 0};
  GridAccess::MultiSelEnd(outer) = {1, 1};
  EXPECT_EQ(outer.BrushColor(0xFFFFFF, true), TCustomKelGrid::LightenColor(0xFFFFFF, 0x336699, true));
  // While the outer grid has the focus the inner one shows no selection.
  EXPECT_EQ(inner.BrushColor(0x00FF00, true), 0x00FF00);

  SetFocus(inner.GetHandle());
  if (GetFocus() != inner.GetHandle()) return;
  EXPECT_TRUE(outer.IsOtherGridActive());
  EXPECT_FALSE(inner.IsOtherGridActive());
  EXPECT_EQ(outer.BrushColor(0x00FF00, true), 0x00FF00);
}

TEST(CellPaintColours, AlphaBlendTintsEveryByteTowardsTheFocusColour) {
  TKelGrid g;
  GridAccess::RValue(g) = 200;
  GridAccess::GValue(g) = 100;
  GridAccess::BValue(g) = 0;
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(3, 2);
  b.GetCanvas()->GetBrush()->SetColor(static_cast<TColor>(RGB(10, 20, 255)));
  b.GetCanvas()->FillRect(Rect(0, 0, 3, 2));
  g.AlphaBlendColor(&b);
  // 10*.4+200*.6 = 124, 20*.4+100*.6 = 68, 255*.4 = 102.
  EXPECT_EQ(b.GetCanvas()->GetPixel(2, 1), static_cast<TColor>(RGB(124, 68, 102)));
  g.AlphaBlendColor(nullptr);  // nothing to tint
}

TEST_F(CellPaint, BackgroundColourEventAndOverrideInThatOrder) {
  CellAt(g, 1, 1)->SetBackColor(clYellow);
  EXPECT_FALSE(g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false));
  EXPECT_EQ(Inside(1, 1), clYellow);
  // The grid line pixels on the top and left are left to the frames.
  const TRect r = OnBitmap(1, 1);
  EXPECT_NE(Canvas()->GetPixel(r.Left + 3, r.Top), clYellow);

  g.SetOnDrawCellColor([](TObject*, Integer, Integer, TColor& c) { c = clLime; });
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  EXPECT_EQ(Inside(1, 1), clLime);
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* d) { d->SetBackColor(clBlue); });
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  EXPECT_EQ(Inside(1, 1), clBlue);

  // Group rows do not ask OnDrawCellColor.
  g.SetOnGetCellData(nullptr);
  GridAccess::RowHeights(g)[1].RowType = 2;
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  EXPECT_EQ(Inside(1, 1), clYellow);

  // The plain look on a foreign canvas paints no background; the offsets
  // move the cell.
  Clear();
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, true, false);
  EXPECT_EQ(Inside(1, 1), clWhite);
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 5, 4, false, false);
  EXPECT_EQ(Canvas()->GetPixel(r.Left - 5 + 3, r.Bottom - 4 - 3), clYellow);
}

TEST_F(CellPaint, ClearBrushPaintsSolidAndAPatternGoesOverTheBackColour) {
  CellAt(g, 2, 2)->SetBackColor(clYellow);
  CellAt(g, 2, 2)->SetBrushStyle(bsClear);
  g.DrawCell(Canvas(), CellAt(g, 2, 2), 0, 0, false, false);
  EXPECT_EQ(Inside(2, 2), clYellow);

  CellAt(g, 2, 2)->SetBrushStyle(bsCross);
  CellAt(g, 2, 2)->SetBiasColor(clRed);
  g.DrawCell(Canvas(), CellAt(g, 2, 2), 0, 0, false, false);
  const TRect r = OnBitmap(2, 2);
  int yellow = 0, red = 0;
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
    for (int x = r.Left + 1; x < r.Right - 1; ++x) {
      const TColor p = Canvas()->GetPixel(x, y);
      yellow += p == clYellow;
      red += p == clRed;
    }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(red, 0);
}

TEST_F(CellPaint, GuardsCoveredCellsAndUpdateBatches) {
  std::vector<std::pair<Integer, Integer>> asked;
  // The painter's own record only: frame queries of neighbours ask too.
  g.SetOnGetCellData([&](TObject*, Integer r, Integer c, TCellData* d) {
    if (d == GridAccess::CellData(g)) asked.emplace_back(r, c);
  });
  EXPECT_FALSE(g.DrawCell(Canvas(), nullptr, 0, 0, false, false));
  // A covered cell paints its block from the origin.
  g.MergeCells(1, 1, 2, 3);
  CellAt(g, 1, 1)->SetBackColor(clAqua);
  asked.clear();  // the repaints of the merge itself
  g.DrawCell(Canvas(), CellAt(g, 2, 3), 0, 0, false, false);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_pair(1, 1));
  EXPECT_EQ(Inside(2, 3), clAqua);
  EXPECT_EQ(Inside(1, 2), clAqua);
  // ... and nothing when the origin's slot is empty.
  TCellInfo* origin = g.GetCellList()->Get(1 * 6 + 1);
  g.GetCellList()->Put(1 * 6 + 1, nullptr);
  EXPECT_FALSE(g.DrawCell(Canvas(), CellAt(g, 2, 3), 0, 0, false, false));
  EXPECT_FALSE(g.DrawFocusSelectCell(Canvas(), CellAt(g, 2, 3), true, 0, 0));
  EXPECT_EQ(asked.size(), 1u);
  g.GetCellList()->Put(1 * 6 + 1, origin);

  // An open batch stops painting on the grid's own canvas only; the
  // selection repaint goes on.
  asked.clear();
  g.BeginUpdate();
  g.DrawCell(g.GetCanvas(), CellAt(g, 0, 0), 0, 0, false, false);
  EXPECT_TRUE(asked.empty());
  g.DrawCell(Canvas(), CellAt(g, 0, 0), 0, 0, false, false);
  EXPECT_EQ(asked.size(), 1u);
  g.DrawFocusSelectCell(g.GetCanvas(), CellAt(g, 0, 0), true, 0, 0);
  EXPECT_EQ(asked.size(), 2u);
  g.EndUpdate();
}

TEST_F(CellPaint, SelectedLookAndTheCurrentCellInsideABlock) {
  CellAt(g, 1, 1)->SetBackColor(clWhite);
  CellAt(g, 1, 2)->SetBackColor(clWhite);
  const TColor grey = TCustomKelGrid::LightenColor(clWhite, 0x808080, false);
  // DrawCell tints only on the grid's own canvas.
  GridAccess::Row(g) = 1;
  GridAccess::Col(g) = 1;
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  EXPECT_EQ(Inside(1, 1), clWhite);
  // The selection repaint tints on any canvas as asked ...
  // (it keeps the grid's own coordinates on any canvas).
  auto own = [&](Integer Row, Integer Col) {
    const TRect r = CellAt(g, Row, Col)->GetRect();
    return Canvas()->GetPixel(r.Left + 3, r.Bottom - 3);
  };
  g.DrawFocusSelectCell(Canvas(), CellAt(g, 1, 2), true, 0, 0);
  EXPECT_EQ(own(1, 2), grey);
  g.DrawFocusSelectCell(Canvas(), CellAt(g, 1, 2), false, 0, 0);
  EXPECT_EQ(own(1, 2), clWhite);
  // ... except the current cell of a block selection.
  GridAccess::MultiSelBegin(g) = {1, 1};
  GridAccess::MultiSelEnd(g) = {1, 2};
  g.DrawFocusSelectCell(Canvas(), CellAt(g, 1, 1), true, 0, 0);
  EXPECT_EQ(own(1, 1), clWhite);
  g.DrawFocusSelectCell(Canvas(), CellAt(g, 1, 2), true, 0, 0);
  EXPECT_EQ(own(1, 2), grey);
}

TEST_F(CellPaint, HintMarkOnlyOnTheGridsOwnCanvasExceptForTheSelectionRepaint) {
  auto o = g.GetOptions();
  o.Include(kgoShowHintSymbol);
  GridAccess::Options(g) = o;
  CellAt(g, 0, 0)->SetBackColor(clWhite);
  CellAt(g, 0, 0)->SetHint(u"note");
  const TRect r = OnBitmap(0, 0);
  g.DrawCell(Canvas(), CellAt(g, 0, 0), 0, 0, false, false);
  EXPECT_NE(Canvas()->GetPixel(r.Right - 2, r.Top + 2), clRed);
  g.DrawFocusSelectCell(Canvas(), CellAt(g, 0, 0), false, 0, 0);
  // The selection repaint does not take the margins off a foreign canvas.
  const TRect own = CellAt(g, 0, 0)->GetRect();
  EXPECT_EQ(Canvas()->GetPixel(own.Right - 2, own.Top + 2), clRed);
}

TEST_F(CellPaint, OwnerDrawingHandledKeepsTheHandlersPicture) {
  CellAt(g, 1, 1)->SetBackColor(clYellow);
  CellAt(g, 1, 1)->SetText(u"WWWWWW");
  CellAt(g, 1, 1)->SetCellType(ctHyperLink);
  TRect given{};
  TColor fontColour = 0;
  Boolean handle = true;
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* d) { d->SetFontColor(clRed); });
  g.SetOnDrawCell([&](TObject*, Integer, Integer, TCanvas* c, const TRect& R, Boolean& Handled) {
    given = R;
    fontColour = c->GetFont()->GetColor();
    // Clipped to R: a fill of the whole bitmap stays inside the cell.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 800, 400));
    Handled = handle;
  });
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  const TRect r = OnBitmap(1, 1);
  EXPECT_EQ(given, (TRect{r.Left + 1, r.Top + 1, r.Right, r.Bottom}));
  EXPECT_EQ(fontColour, static_cast<TColor>(0xFF0000));  // a link is blue whatever the override says
  EXPECT_EQ(Inside(1, 1), clFuchsia);
  EXPECT_EQ(Canvas()->GetPixel(r.Right + 3, r.Bottom + 3), clWhite);
  const QImage handled = Shot();
  // Not handled: the text goes on top of the handler's drawing.
  handle = false;
  Clear();
  g.DrawCell(Canvas(), CellAt(g, 1, 1), 0, 0, false, false);
  EXPECT_EQ(Inside(1, 1), clFuchsia);
  EXPECT_NE(Shot(), handled);
}

TEST_F(CellPaint, RaisedCellGetsAButtonFace) {
  CellAt(g, 2, 2)->SetCtl3D(true);
  CellAt(g, 2, 2)->SetBackColor(clSilver);
  g.DrawCell(Canvas(), CellAt(g, 2, 2), 0, 0, false, false);
  const TRect r = OnBitmap(2, 2);
  EXPECT_EQ(Canvas()->GetPixel(r.Left, (r.Top + r.Bottom) / 2), clWhite);
  EXPECT_EQ(Canvas()->GetPixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), clSilver);
}

// Two cells painted alike give the same picture.
class CellPaintCompare : public CellPaint {
 protected:
  QImage Paint(Integer Row, Integer Col) {
    Clear();
    g.DrawCell(Canvas(), CellAt(g, Row, Col), 0, 0, false, false);
    const TRect r = OnBitmap(Row, Col);
    return bmp.GetImage().copy(r.Left, r.Top, r.Width(), r.Height());
  }
};

TEST_F(CellPaintCompare, NumberCellWithoutDigitsKeepsItsPoint) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetText(u"12.5");
  c->SetNumber(true);
  g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData* d) { d->SetDigits(0); });
  const QImage cut = Paint(1, 1);
  g.SetOnGetCellData(nullptr);
  c->SetText(u"12.");
  c->SetNumber(true);
  EXPECT_EQ(Paint(1, 1), cut);
  c->SetText(u"12.5");
  c->SetNumber(true);
  EXPECT_NE(Paint(1, 1), cut);
}

TEST_F(CellPaintCompare, LabelledDiagonalAndRadioCellsShowNoText) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetLeftText(u"L");
  c->SetRightText(u"R");
  const QImage labels = Paint(1, 1);
  // A host text never reaches a labelled cell.
  g.SetOnGetText([](TObject*, Integer, Integer, WideString& Text) { Text = u"HIDDEN"; });
  EXPECT_EQ(Paint(1, 1), labels);
  c->SetLeftText(u"");
  c->SetRightText(u"");
  EXPECT_NE(Paint(1, 1), labels);
  g.SetOnGetText(nullptr);

  // Cells of the same size side by side: one with a text, one without.

  for (Integer col : {1, 3}) {
    if (col == 3) CellAt(g, 2, col)->SetText(u"HIDDEN");
    CellAt(g, 2, col)->SetCellType(ctRadioButton);
  }
  EXPECT_EQ(Paint(2, 3), Paint(2, 1));
}

TEST_F(CellPaint, RightLabelLeavesRoomForTheButton) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetBackColor(clWhite);
  c->SetRightText(u"M");
  c->SetBiasColor(clRed);  // the diagonal is not ink
  c->SetCellType(ctCombo);
  c->SetTextRMargin(2);
  const TRect r = OnBitmap(1, 1);
  // The right edge of the darkest pixels of the label.
  auto inkRight = [&] {
    Clear();
    g.DrawCell(Canvas(), c, 0, 0, false, false);
    int right = -1;
    for (int y = r.Top + 2; y < r.Top + 2 + CanvasTextHeight(Canvas(), u"M"); ++y)
      for (int x = r.Left + 2; x < r.Right - 1; ++x)
        if (ColorToRGB(Canvas()->GetPixel(x, y)) == 0) right = std::max(right, x);
    return right;
  };
  const int without = inkRight();
  ASSERT_GT(without, r.Left);
  EXPECT_LE(without, r.Right - 2);
  auto o = g.GetOptions();
  o.Include(kgoAlwaysShowButton);
  GridAccess::Options(g) = o;
  GridAccess::ButtonWidth(g) = 17;
  EXPECT_EQ(inkRight(), without - 17);
}

// Records the selection repaints; answers True (a row height changed) at
// one chosen call.
class RecordingGrid : public TKelGrid {
 public:
  Boolean DrawFocusSelectCell(TCanvas*, TCellInfo* Cell, Boolean Selected, Integer, Integer) override {
    Calls.emplace_back(Cell->GetRow(), Cell->GetCol(), Selected);
    return static_cast<Integer>(Calls.size()) == StopAt;
  }
  std::vector<std::tuple<Integer, Integer, Boolean>> Calls;
  Integer StopAt = -1;
};

class SelectionDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(8);
    g.SetCols(8);
    for (Integer r = 0; r < 8; ++r)
      for (Integer c = 0; c < 8; ++c) CellAt(g, r, c);
    GridAccess::LeftTop(g) = {0, 0};
    GridAccess::RightBottom(g) = {7, 7};
    // A drag selection runs from a press, anchored at B2.
    GridAccess::Pointer(g).BeginPress(TPoint{0, 0}, 0, 0, true);
    GridAccess::Pointer(g).RememberAnchor({1, 1});
    GridAccess::Row(g) = 1;
    GridAccess::Col(g) = 1;
  }
  void DragTo(Integer Row, Integer Col) {
    g.Calls.clear();
    g.DrawSelection(CellAt(g, Row, Col), Row, Col);
  }
  RecordingGrid g;
};

TEST_F(SelectionDrag, RepaintsOnlyTheCellsWhoseStateChanged) {
  DragTo(3, 3);  // B2:D4, all selected
  EXPECT_EQ(g.Calls.size(), 9u);
  EXPECT_EQ(GridAccess::MultiSelBegin(g), (TRowCol{1, 1}));
  EXPECT_EQ(GridAccess::MultiSelEnd(g), (TRowCol{3, 3}));
  EXPECT_EQ(GridAccess::OldSelectionArea(g).Row2, 3);

  DragTo(2, 2);  // back to C3: row 4 and column D go, the current cell is redrawn
  std::vector<std::tuple<Integer, Integer, Boolean>> expected = {
      {1, 3, false}, {2, 3, false}, {3, 1, false}, {3, 2, false}, {3, 3, false}, {1, 1, true}};
  EXPECT_EQ(g.Calls, expected);
  EXPECT_EQ(GridAccess::OldMaxMoveSelRowCol(g), (TRowCol{2, 2}));

  DragTo(2, 2);  // no change: only the current cell
  EXPECT_EQ(g.Calls.size(), 1u);

  EXPECT_NO_THROW(g.DrawSelection(nullptr, 8, 0));  // off the sheet: ignored
  EXPECT_EQ(GridAccess::OldSelectionArea(g).Row2, 2);
}

TEST_F(SelectionDrag, EndInsideAMergedBlockTakesTheWholeBlock) {
  g.MergeCells(3, 3, 4, 5);
  DragTo(4, 4);  // a covered cell of the block
  EXPECT_EQ(GridAccess::MultiSelBegin(g), (TRowCol{1, 1}));
  EXPECT_EQ(GridAccess::MultiSelEnd(g), (TRowCol{4, 5}));
  EXPECT_EQ(g.Calls.size(), 20u);  // every position of the rectangle, covered ones too
}

TEST_F(SelectionDrag, ARowHeightChangeEndsThePassAndKeepsTheNewRectangle) {
  DragTo(3, 3);
  g.StopAt = 2;
  DragTo(1, 1);
  EXPECT_EQ(g.Calls.size(), 2u);
  EXPECT_EQ(GridAccess::OldMinMoveSelRowCol(g), (TRowCol{1, 1}));
  EXPECT_EQ(GridAccess::OldMaxMoveSelRowCol(g), (TRowCol{1, 1}));
}

TEST(CellPaintMisc, RealRowColAndMovingLine) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(4);
  g.MergeCells(1, 1, 2, 2);
  Integer r = 2, c = 2;
  g.GetRealRowCol(r, c);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(c, 1);
  r = 3;
  c = 3;
  g.GetRealRowCol(r, c);  // no cell object: unchanged
  EXPECT_EQ(r, 3);
  EXPECT_EQ(c, 3);

  TCanvas* canvas = g.GetCanvas();
  canvas->GetPen()->SetColor(clLime);
  canvas->GetPen()->SetWidth(3);
  const QImage before = GetWindowImage(g.GetHandle())->copy();
  g.DrawMovingLine({5, 5}, {5, 60});
  g.DrawMovingLine({5, 5}, {5, 60});
  EXPECT_EQ(GetWindowImage(g.GetHandle())->copy(), before);
  EXPECT_EQ(canvas->GetPen()->GetColor(), clLime);
  EXPECT_EQ(canvas->GetPen()->GetWidth(), 3);
  EXPECT_EQ(canvas->GetPen()->GetMode(), pmCopy);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
