// Sizing columns and rows by their edges: which edge a point picks (the
// 2-pixel slack, hidden and collapsed columns, the band of an invoice
// grid), the size hint in each unit, and drags through the host widgets.
#include "grid/core/HintPanel.h"
#include "grid/interaction/InnerPanel.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void SetOption(TCustomKelGrid& G, TKelGridOption O, bool On) {
  TKelGridOptions o = G.GetOptions();
  if (On) o.Include(O);
  else o.Exclude(O);
  G.SetOptions(o);
}

Integer EdgeX(TCustomKelGrid& G, Integer Col) { return G.GetCellRect(0, Col).Right; }

Integer HitCol(TCustomKelGrid& G, Integer X, Integer Y = 10) {
  Integer c = -2;
  G.ToMoveCol(TPoint{X, Y}, c);
  return c;
}

TEST(SizingTest, AnEdgeIsHitWithinTwoPixels) {
  NavSheet s(10, 8, gtExcel);
  const Integer x = EdgeX(*s.G, 1);
  struct Case {
    Integer Dx, Col;
  };
  for (const Case& k : std::initializer_list<Case>{{-3, -1}, {-2, 1}, {0, 1}, {2, 1}, {3, -1}})
    EXPECT_EQ(HitCol(*s.G, x + k.Dx), k.Col) << k.Dx;
  EXPECT_EQ(HitCol(*s.G, x, 100), -1) << "below the title strip is no edge";
  Integer r = -2;
  const Integer y = s.G->GetCellRect(3, 0).Bottom;
  EXPECT_TRUE(s.G->ToMoveRow(TPoint{10, y + 1}, r));
  EXPECT_EQ(r, 3);
  EXPECT_FALSE(s.G->ToMoveRow(TPoint{10, y + 3}, r));
  // The application may forbid a change: then there is no edge at all.
  s.G->SetOnBeforeColumnWidthChange([](TObject*, Integer I, Boolean& Can) { Can = I != 1; });
  EXPECT_EQ(HitCol(*s.G, x), -1);
  EXPECT_EQ(HitCol(*s.G, EdgeX(*s.G, 2)), 2);
}

TEST(SizingTest, CoincidingEdgesPickBySide) {
  NavSheet s(10, 8, gtExcel);
  SetOption(*s.G, kgoHiddenSizing, false);
  // Columns 2..4 collapsed to width 0: from the right the last of them
  // opens, from the left column 1 is sized.
  for (Integer c = 2; c <= 4; ++c) s.G->SetColWidth(c, 0);
  const Integer x = EdgeX(*s.G, 1);
  EXPECT_EQ(HitCol(*s.G, x + 1), 4);
  EXPECT_EQ(HitCol(*s.G, x - 1), 1);
  for (Integer c = 2; c <= 4; ++c) s.G->SetColWidth(c, 60);
  // A hidden column is offered only with kgoHiddenSizing.
  s.G->SetColVisible(2, false);
  EXPECT_EQ(HitCol(*s.G, x + 1), 1);
  SetOption(*s.G, kgoHiddenSizing, true);
  EXPECT_EQ(HitCol(*s.G, x + 1), 2);
  EXPECT_EQ(HitCol(*s.G, x - 1), 1);
}

TEST(SizingTest, AnInvoiceGridSizesOnTheChosenRowOnly) {
  NavSheet s(10, 6);
  s.G->SetMovingOnRow(-5);
  EXPECT_EQ(s.G->GetMovingOnRow(), 0);
  s.G->SetMovingOnRow(2);
  const Integer x = EdgeX(*s.G, 1);
  EXPECT_EQ(HitCol(*s.G, x, s.Center(2, 1).y()), 1);
  EXPECT_EQ(HitCol(*s.G, x, s.Center(0, 1).y()), -1);
  EXPECT_EQ(HitCol(*s.G, x, s.Center(4, 1).y()), -1);
}

TEST(SizingTest, TheHintReadsInTheGridsUnit) {
  NavSheet s;
  struct Case {
    TUnitType Unit;
    const char16_t* Width;
    const char16_t* Height;
  };
  const Case cases[] = {
      {utPixel, u"宽度: 85 像素", u"高度: 85 像素"},
      {utMillimeter, u"宽度: 22.49 毫米 (85 像素)", u"高度: 22.49 毫米 (85 像素)"},
      {utInch, u"宽度: 0.89 英寸 (85 像素)", u"高度: 0.89 英寸 (85 像素)"},
  };
  for (const Case& k : cases) {
    s.G->SetUnitType(k.Unit);
    EXPECT_EQ(s.G->WidthInfo(85), String(k.Width));
    EXPECT_EQ(s.G->HeightInfo(85), String(k.Height));
  }
}

// A drag on a title edge: press, move, check the hint, release.
struct StripDrag {
  NavSheet& S;
  QWidget* Strip;
  void Press(QPoint At) {
    QTest::mousePress(Strip, Qt::LeftButton, Qt::NoModifier, At);
    S.Flush();
  }
  void Move(QPoint At) {
    QTest::mouseMove(Strip, At);
    S.Flush();
  }
  void Release(QPoint At) {
    QTest::mouseRelease(Strip, Qt::LeftButton, Qt::NoModifier, At);
    S.Flush();
  }
};

TEST(SizingTest, DraggingATitleEdgeResizesWithTheHintFollowing) {
  NavSheet s(12, 6, gtExcel);
  SetOption(*s.G, kgoShowSizeInfo, true);
  StripDrag d{s, GetWindowWidget(s.G->GetTopPanel()->GetHandle())};
  for (TUnitType unit : {utPixel, utMillimeter, utInch}) {
    s.G->SetUnitType(unit);
    s.G->SetColWidth(1, 60);
    const Integer x = EdgeX(*s.G, 1);
    d.Press(QPoint(x, 10));
    EXPECT_EQ(GridAccess::State(*s.G), gsColSizing);
    ASSERT_NE(s.G->GetHintPanel(), nullptr);
    EXPECT_TRUE(IsWindowVisible(s.G->GetHintPanel()->GetHandle()));
    EXPECT_EQ(s.G->GetHintPanel()->GetHint(), s.G->WidthInfo(60));
    d.Move(QPoint(x + 25, 10));
    EXPECT_EQ(s.G->GetHintPanel()->GetHint(), s.G->WidthInfo(85)) << unit;
    EXPECT_EQ(s.G->GetColWidth(1), 60) << "nothing changes before the release";
    d.Release(QPoint(x + 25, 10));
    EXPECT_EQ(s.G->GetColWidth(1), 85);
    EXPECT_FALSE(IsWindowVisible(s.G->GetHintPanel()->GetHandle()));
    EXPECT_EQ(GridAccess::State(*s.G), gsNormal);
  }
  // Past the column's left edge the width stops at 0.
  const Integer x = EdgeX(*s.G, 2);
  d.Press(QPoint(x, 10));
  d.Move(QPoint(x - 200, 10));
  EXPECT_EQ(s.G->GetHintPanel()->GetHint(), s.G->WidthInfo(0));
  d.Release(QPoint(x - 200, 10));
  EXPECT_EQ(s.G->GetColWidth(2), 0);
  EXPECT_EQ(s.G->CheckInvariants(), "");

  // Rows by the row strip's edges.
  StripDrag rows{s, GetWindowWidget(s.G->GetLeftPanel()->GetHandle())};
  const Integer y = s.G->GetCellRect(2, 0).Bottom - s.G->GetLeftPanel()->GetTop();
  rows.Press(QPoint(10, y));
  EXPECT_EQ(GridAccess::State(*s.G), gsRowSizing);
  rows.Move(QPoint(10, y + 10));
  rows.Release(QPoint(10, y + 10));
  EXPECT_EQ(s.G->GetRowHeight(2), 32);
}

// A program that shows its own message in the grid's hint panel and hides
// it with SetVisible(false): the window goes, and the next drag's hint
// stands over that drag, not where the message was.
TEST(SizingTest, AHintHiddenByTheProgramShowsAtTheNextDrag) {
  NavSheet s(12, 6, gtExcel);
  SetOption(*s.G, kgoShowSizeInfo, true);
  s.G->CheckHintPanel();
  THintPanel* p = s.G->GetHintPanel();
  ASSERT_NE(p, nullptr);
  p->ShowMsgHint(u"Saved", TPoint{300, 200});
  s.Flush();
  ASSERT_TRUE(IsWindowVisible(p->GetHandle()));
  p->SetVisible(false);
  s.Flush();
  EXPECT_FALSE(IsWindowVisible(p->GetHandle()));
  EXPECT_FALSE(GetWindowWidget(p->GetHandle())->isVisible());
  StripDrag d{s, GetWindowWidget(s.G->GetTopPanel()->GetHandle())};
  const Integer x = EdgeX(*s.G, 1);
  d.Press(QPoint(x, 10));
  EXPECT_TRUE(IsWindowVisible(p->GetHandle()));
  EXPECT_TRUE(p->GetVisible());
  EXPECT_EQ(p->GetHint(), s.G->WidthInfo(60));
  TPoint at = s.G->ClientToScreen(TPoint{x, 10});
  if (TWinControl* parent = p->GetParent()) at = parent->ScreenToClient(at);
  EXPECT_EQ(p->GetLeft(), at.X) << "the hint stands over the drag";
  EXPECT_EQ(p->GetTop(), at.Y - p->GetHeight() - 10);
  d.Release(QPoint(x, 10));
  EXPECT_FALSE(IsWindowVisible(p->GetHandle()));
  EXPECT_FALSE(p->GetVisible()) << "the panel answers what the window shows";
}

TEST(SizingTest, AnInvoiceGridSizesByItsBody) {
  NavSheet s;
  const Integer x = EdgeX(*s.G, 2);
  const int y = s.Center(0, 2).y();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  s.Flush();
  EXPECT_EQ(GridAccess::State(*s.G), gsColSizing);
  QTest::mouseMove(s.W(), QPoint(x - 20, y));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x - 20, y));
  s.Flush();
  EXPECT_EQ(s.G->GetColWidth(2), 40);
  EXPECT_EQ(GridAccess::State(*s.G), gsNormal);
}

// A release of another button during a sizing drag ends it with the size
// reached then; the later release of the first button adds nothing more.
TEST(SizingTest, ASizingEndsWithTheFirstRelease) {
  NavSheet s;
  const Integer x = EdgeX(*s.G, 2);
  const int y = s.Center(0, 2).y();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  QTest::mouseMove(s.W(), QPoint(x - 20, y));
  QTest::mousePress(s.W(), Qt::RightButton, Qt::NoModifier, QPoint(x - 20, y));
  QTest::mouseRelease(s.W(), Qt::RightButton, Qt::NoModifier, QPoint(x - 20, y));
  s.Flush();
  EXPECT_EQ(s.G->GetColWidth(2), 40);
  EXPECT_EQ(GridAccess::State(*s.G), gsNormal);
  QTest::mouseMove(s.W(), QPoint(x - 40, y));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x - 40, y));
  s.Flush();
  EXPECT_EQ(s.G->GetColWidth(2), 40) << "the drag counted once";
  EXPECT_EQ(s.G->CheckInvariants(), "");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
