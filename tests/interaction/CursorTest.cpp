// The cursor the grid sets as the pointer moves over it and its strips:
// split cursors over edges (even above a hyperlink; the window shows the
// sizing arrows), the hand over a hyperlink cell whatever its own cursor,
// and OnSetCursor's last word.
#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Application.h"
#include "platform/windows/Cursor.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TCursor Shown() {
  const HCURSOR h = GetCursor();
  for (TCursor c : {crDefault, crHSplit, crVSplit, crHandPoint, crCross, crHelp})
    if (Screen->GetCursors(c) == h) return c;
  return crNone;
}

// A pointer already at P (left there by an earlier run) would bring no
// move at all: come from one pixel aside.
TCursor Over(QWidget* W, QPoint P) {
  QTest::mouseMove(W, P + QPoint(1, 0));
  QTest::mouseMove(W, P);
  ProcessMessages();
  return Shown();
}

TEST(CursorTest, EdgesSplitHyperlinksPointAndTheApplicationDecidesLast) {
  NavSheet s(12, 6, gtExcel);
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoColSizing);
  o.Include(kgoRowSizing);
  s.G->SetOptions(o);
  // Over the strips (grid coordinates: the column strip sits at the
  // window's origin, the row strip below it).
  const Integer x = s.G->GetCellRect(0, 1).Right;
  EXPECT_EQ(s.G->CursorAt(TPoint{x, 8}), crHSplit);
  EXPECT_EQ(s.G->CursorAt(TPoint{x - 20, 8}), crDefault);
  const Integer y = s.G->GetCellRect(2, 0).Bottom;
  EXPECT_EQ(s.G->CursorAt(TPoint{10, y}), crVSplit);
  o.Exclude(kgoColSizing);
  s.G->SetOptions(o);
  EXPECT_EQ(s.G->CursorAt(TPoint{x, 8}), crDefault) << "no sizing, no split cursor";
  o.Include(kgoColSizing);
  s.G->SetOptions(o);

  TCellInfo* link = NavCellAt(*s.G, 3, 2);
  link->SetCellType(ctHyperLink);
  link->SetCursor(crHelp);
  NavCellAt(*s.G, 4, 2)->SetCursor(crHelp);
  EXPECT_EQ(Over(s.W(), s.Center(3, 2)), crHandPoint) << "whatever the cell's own cursor";
  EXPECT_EQ(Over(s.W(), s.Center(4, 2)), crHelp);
  EXPECT_EQ(Over(s.W(), s.Center(5, 2)), crDefault);
  s.G->SetOnSetCursor([](TObject*, Integer R, Integer C, const TRect&, Integer, Integer, TCursor& Cursor) {
    if (R == 3 && C == 2) Cursor = crCross;
  });
  EXPECT_EQ(Over(s.W(), s.Center(3, 2)), crCross);
}

// The cell data handed out for a cell names its cursor too, over whatever
// OnSetCursor chose; a cell whose data names none keeps its own.
TEST(CursorTest, TheCellDataCursorIsShownOverItsCell) {
  NavSheet s(12, 6, gtExcel);
  TCellInfo* link = NavCellAt(*s.G, 3, 2);
  link->SetCellType(ctHyperLink);
  s.G->SetOnSetCursor([](TObject*, Integer R, Integer C, const TRect&, Integer, Integer, TCursor& Cursor) {
    if (R == 3 && C == 2) Cursor = crCross;
  });
  s.G->SetOnGetCellData([](TObject*, Integer R, Integer C, TCellData* Data) {
    if ((R == 3 && C == 2) || (R == 6 && C == 1)) Data->SetCursor(crHelp);
    if (R == 7 && C == 1) Data->SetBackColor(clRed);
  });
  EXPECT_EQ(Over(s.W(), s.Center(6, 1)), crHelp);
  EXPECT_EQ(s.W()->cursor().shape(), Qt::WhatsThisCursor) << "the shape the window shows";
  EXPECT_EQ(Over(s.W(), s.Center(3, 2)), crHelp) << "over OnSetCursor's and the hyperlink's";
  EXPECT_EQ(Over(s.W(), s.Center(7, 1)), crDefault) << "data without a cursor changes none";
  EXPECT_EQ(s.W()->cursor().shape(), Qt::ArrowCursor);
}

// Moving over a sizing edge shows a sizing cursor, not the arrow: the
// window takes the desktop's horizontal or vertical sizing arrows.
TEST(CursorTest, TheSplitCursorsShowOverTheEdgesTheyName) {
  NavSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoColSizing);
  o.Include(kgoRowSizing);
  s.G->SetOptions(o);
  const TRect c = s.G->CellRect(0, 2), r = s.G->CellRect(2, 0);
  EXPECT_EQ(Over(s.W(), QPoint(c.Right, (c.Top + c.Bottom) / 2)), crHSplit);
  EXPECT_EQ(s.W()->cursor().shape(), Qt::SizeHorCursor);
  EXPECT_EQ(Over(s.W(), QPoint((r.Left + r.Right) / 2, r.Bottom)), crVSplit);
  EXPECT_EQ(s.W()->cursor().shape(), Qt::SizeVerCursor);
  EXPECT_EQ(Over(s.W(), s.Center(5, 3)), crDefault);
  EXPECT_EQ(s.W()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
