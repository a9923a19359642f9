// The fill handle: the values a fill writes (copies, number and date
// series on a fitted line, numbers inside texts, weekday names), and the
// drag itself through the host widget: the release fills and selects the
// area (Ctrl held or not), the options button's menu switches the fill between
// its four options, and an undo puts the overwritten cells back.
#include <QApplication>

#include "platform/rtl/SysUtils.h"

#include "platform/controls/Menus.h"
#include "platform/controls/MessageBoxHook.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using Texts = std::vector<WideString>;

// ---- the values

struct SeriesCase {
  const char* Name;
  Texts Source;
  Integer Count;
  Integer Option;  // the fill option asked for (-1 a new fill)
  Texts Expected;  // the values appended
  Integer OptionAfter;
};

TEST(FillHandleTest, ValuesContinueSeriesOrRepeat) {
  const SeriesCase cases[] = {
      {"a number alone is copied", {u"5"}, 4, -1, {u"5", u"5", u"5"}, 0},
      {"a number alone as a series", {u"5"}, 4, 1, {u"6", u"7", u"8"}, 1},
      {"two numbers on their line", {u"1", u"3"}, 5, -1, {u"5", u"7", u"9"}, 1},
      {"fractions", {u"0.5", u"1"}, 4, -1, {u"1.5", u"2"}, 1},
      {"a least-squares line", {u"2", u"4", u"7"}, 5, -1, {u"9.333333", u"11.833333"}, 1},
      {"read upward", {u"2", u"1"}, 4, -1, {u"0", u"-1"}, 1},
      {"a number in a text", {u"Item7"}, 3, -1, {u"Item8", u"Item9"}, 1},
      {"a number inside a text", {u"A1B"}, 2, -1, {u"A2B"}, 1},
      {"zero padding kept", {u"Item007"}, 4, -1, {u"Item008", u"Item009", u"Item010"}, 1},
      {"padding grows on carry", {u"Item099"}, 2, -1, {u"Item100"}, 1},
      {"a long number", {u"ID12345678901"}, 2, -1, {u"ID12345678902"}, 1},
      {"beyond 64 bits", {u"ID99999999999999999999"}, 2, -1, {u"ID100000000000000000000"}, 1},
      {"a padded group", {u"Item007", u"Item008"}, 4, -1, {u"Item009", u"Item010"}, 1},
      {"weekday names", {u"星期六"}, 3, -1, {u"星期日", u"星期一"}, 1},
      {"short weekday names", {u"五", u"六"}, 4, -1, {u"日", u"一"}, 1},
      {"days not in a row repeat", {u"一", u"三"}, 4, -1, {u"一", u"三"}, 0},
      {"groups and plain texts", {u"x1", u"x2", u"y"}, 9, -1, {u"x3", u"x4", u"y", u"x5", u"x6", u"y"}, 0},
      {"a date counts days", {u"2026-01-30"}, 4, -1, {u"2026-01-31", u"2026-02-01", u"2026-02-02"}, 1},
      {"dates on their line", {u"2026-01-05", u"2026-01-07"}, 4, -1, {u"2026-01-09", u"2026-01-11"}, 1},
      {"a fraction alone is copied", {u"1.5"}, 3, -1, {u"1.5", u"1.5"}, 0},
      {"copy cells repeats the block", {u"a", u"b"}, 5, 0, {u"a", u"b", u"a"}, 0},
      {"formats only writes no values", {u"a"}, 3, 2, {}, 2},
      {"without formats still continues", {u"Item7"}, 2, 3, {u"Item8"}, 3},
      {"without formats keeps its option", {u"5"}, 2, 3, {u"5"}, 3},
  };
  NavSheet s;
  for (const SeriesCase& k : cases) {
    SCOPED_TRACE(k.Name);
    GridAccess::LastFill(*s.G).SetOption(k.Option);
    Texts values = k.Source;
    ASSERT_TRUE(s.G->GetAutoCellValueList(values, k.Count));
    EXPECT_EQ(Texts(values.begin() + k.Source.size(), values.end()), k.Expected);
    EXPECT_EQ(s.G->GetCustomCopyType(), k.OptionAfter);
  }
  // Nothing to continue: no values, or no new positions.
  Texts none;
  EXPECT_FALSE(s.G->GetAutoCellValueList(none, 3));
  Texts full{u"1", u"2"};
  EXPECT_FALSE(s.G->GetAutoCellValueList(full, 2));
  EXPECT_EQ(full.size(), 2u);
}

// ---- the drag

struct FillSheet : NavSheet {
  explicit FillSheet(Integer Rows = 12) : NavSheet(Rows, 6) {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoMultiSelect);
    G->SetOptions(o);
    Flush();
  }
  WideString Text(Integer R, Integer C) { return G->GetCellText(R, C); }
  // The handle of the selection outline: its bottom-right corner.
  QPoint Handle() {
    const TRect r = G->GetSelectionFocusRect();
    return QPoint(r.Right - 1, r.Bottom - 1);
  }
  // Drags the handle to the middle of cell (R, C) and lets go.
  void DragHandleTo(Integer R, Integer C, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    ASSERT_FALSE(G->GetSelectionFocusRectIsEmpty());
    const QPoint from = Handle();
    QTest::mousePress(W(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(W(), from + QPoint(0, 4));
    QTest::mouseMove(W(), Center(R, C));
    QTest::mouseRelease(W(), Qt::LeftButton, Mods, Center(R, C));
    Flush();
  }
  // Opens the options button's menu with a press and picks the item of
  // that tag; answers which item was checked when the menu opened.
  Integer PickOption(Integer Tag) {
    Integer checked = -1;
    TModalHookScope hook([&](TModalRequest& R) {
      if (R.Kind != mkPopupMenu) return 0;
      TMenuItem* items = R.Menu->GetItems();
      for (Integer i = 0; i < items->GetCount(); ++i) {
        if (items->GetItems(i)->GetChecked()) checked = static_cast<Integer>(items->GetItems(i)->GetTag());
        if (items->GetItems(i)->GetTag() == Tag) R.Chosen = items->GetItems(i);
      }
      return 0;
    });
    QWidget* button = GetWindowWidget(G->GetCustomCopyButton()->GetHandle());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    Flush();
    return checked;
  }
};

TEST(FillHandleTest, DraggingTheHandleDownFillsASeries) {
  FillSheet s;
  NavCellAt(*s.G, 1, 1)->SetText(u"1");
  NavCellAt(*s.G, 2, 1)->SetText(u"2");
  s.Focus(1, 1);
  s.G->SelectCells(1, 1, 2, 1);
  s.Flush();
  s.DragHandleTo(7, 1);
  for (Integer r = 3; r <= 7; ++r) EXPECT_EQ(s.Text(r, 1), IntToStr(r)) << "row " << r;
  EXPECT_EQ(s.Text(8, 1), u"");
  EXPECT_TRUE(SameArea(s.Sel(), {1, 1, 7, 1}));
  EXPECT_TRUE(SameArea(s.G->GetCustomCopyArea(), {1, 1, 7, 1}));
  EXPECT_EQ(s.G->GetCustomCopyType(), TCustomKelGrid::ccFillSeries);
  EXPECT_TRUE(s.G->CustomCopyPanelShowing());
}

TEST(FillHandleTest, ADateFillsDaysAndCtrlMakesNoCopy) {
  FillSheet s;
  NavCellAt(*s.G, 1, 2)->SetText(u"2026-02-26");
  s.Focus(1, 2);
  s.DragHandleTo(6, 2);
  const Texts days{u"2026-02-27", u"2026-02-28", u"2026-03-01", u"2026-03-02", u"2026-03-03"};
  for (Integer k = 0; k < 5; ++k) EXPECT_EQ(s.Text(2 + k, 2), days[k]);

  NavCellAt(*s.G, 1, 4)->SetText(u"1");
  NavCellAt(*s.G, 2, 4)->SetText(u"2");
  s.Focus(1, 4);
  s.G->SelectCells(1, 4, 2, 4);
  s.Flush();
  // A release with Ctrl held is a new fill like any other: the series goes on.
  s.DragHandleTo(7, 4, Qt::ControlModifier);
  for (Integer k = 0; k < 5; ++k) EXPECT_EQ(s.Text(3 + k, 4), IntToStr(3 + k));
  EXPECT_EQ(s.G->GetCustomCopyType(), TCustomKelGrid::ccFillSeries);
}

TEST(FillHandleTest, SidewaysAndUpwardDragsFillThatWay) {
  FillSheet s;
  NavCellAt(*s.G, 5, 1)->SetText(u"1");
  NavCellAt(*s.G, 6, 1)->SetText(u"2");
  s.Focus(5, 1);
  s.G->SelectCells(5, 1, 6, 1);
  s.Flush();
  s.DragHandleTo(3, 1);
  EXPECT_EQ(s.Text(4, 1), u"0");
  EXPECT_EQ(s.Text(3, 1), u"-1");
  EXPECT_EQ(s.G->GetCustomCopyDir(), 2);
  EXPECT_TRUE(SameArea(s.Sel(), {3, 1, 6, 1}));

  NavCellAt(*s.G, 9, 0)->SetText(u"Item7");
  s.Focus(9, 0);
  s.DragHandleTo(9, 3);
  EXPECT_EQ(s.Text(9, 1), u"Item8");
  EXPECT_EQ(s.Text(9, 3), u"Item10");
  EXPECT_EQ(s.G->GetCustomCopyDir(), 1);
}

TEST(FillHandleTest, TheOptionsMenuSwitchesTheFillAndUndoRestores) {
  FillSheet s;
  // Targets with their own text and colour, to see what each option keeps.
  for (Integer r = 2; r <= 4; ++r) {
    NavCellAt(*s.G, r, 1)->SetText(u"old");
    NavCellAt(*s.G, r, 1)->SetBackColor(clYellow);
  }
  NavCellAt(*s.G, 1, 1)->SetText(u"5");
  NavCellAt(*s.G, 1, 1)->SetBackColor(clAqua);
  s.Focus(1, 1);
  s.DragHandleTo(4, 1);
  for (Integer r = 2; r <= 4; ++r) EXPECT_EQ(s.Text(r, 1), u"5");
  EXPECT_EQ(s.G->Cells(3, 1)->GetBackColor(), clAqua) << "copies carry the source's style";
  EXPECT_EQ(s.G->CheckInvariants(), "") << "the fill outlives its drag whole";

  EXPECT_EQ(s.PickOption(TCustomKelGrid::ccFillSeries), TCustomKelGrid::ccCopyCells);
  EXPECT_EQ(s.Text(2, 1), u"6");
  EXPECT_EQ(s.Text(4, 1), u"8");
  EXPECT_TRUE(s.G->CustomCopyPanelShowing()) << "the fill's own writes keep the button";
  EXPECT_EQ(s.G->CheckInvariants(), "");

  EXPECT_EQ(s.PickOption(TCustomKelGrid::ccFormatsOnly), TCustomKelGrid::ccFillSeries);
  for (Integer r = 2; r <= 4; ++r) {
    EXPECT_EQ(s.Text(r, 1), u"old");
    EXPECT_EQ(s.G->Cells(r, 1)->GetBackColor(), clAqua);
  }

  s.PickOption(TCustomKelGrid::ccWithoutFormats);
  for (Integer r = 2; r <= 4; ++r) {
    EXPECT_EQ(s.Text(r, 1), u"5");
    EXPECT_EQ(s.G->Cells(r, 1)->GetBackColor(), clYellow) << "the targets keep their styles";
  }

  EXPECT_TRUE(s.G->UndoCustomCopy());
  for (Integer r = 2; r <= 4; ++r) {
    EXPECT_EQ(s.Text(r, 1), u"old");
    EXPECT_EQ(s.G->Cells(r, 1)->GetBackColor(), clYellow);
  }
  EXPECT_EQ(s.Text(1, 1), u"5");
  EXPECT_FALSE(s.G->CustomCopyPanelShowing());
  EXPECT_EQ(s.G->GetCustomCopyArea().Row1, -1) << "the undone fill is forgotten";
  EXPECT_EQ(s.G->CheckInvariants(), "");
  EXPECT_FALSE(s.G->UndoCustomCopy()) << "only once";
}

// A program's display text for empty positions is not the cells' own:
// undoing a fill over them leaves them without text of their own.
TEST(FillHandleTest, TheUndoPutsBackNoDisplayHandlersText) {
  FillSheet s;
  s.G->SetOnGetText([](TObject*, Integer, Integer C, WideString& T) {
    if (C == 2 && T.empty()) T = u"shown";
  });
  NavCellAt(*s.G, 1, 2)->SetText(u"5");
  s.Focus(1, 2);
  s.DragHandleTo(3, 2);
  ASSERT_EQ(s.G->Cells(3, 2)->GetText(), u"5");
  ASSERT_TRUE(s.G->UndoCustomCopy());
  for (Integer r = 2; r <= 3; ++r) EXPECT_EQ(s.G->Cells(r, 2)->GetText(), u"") << r;
}

TEST(FillHandleTest, AChangeAfterTheFillHidesTheButtonAndEndsTheUndo) {
  FillSheet s;
  NavCellAt(*s.G, 1, 1)->SetText(u"Item1");
  s.Focus(1, 1);
  s.DragHandleTo(3, 1);
  ASSERT_TRUE(s.G->CustomCopyPanelShowing());
  NavCellAt(*s.G, 2, 1)->SetText(u"mine");
  EXPECT_FALSE(s.G->CustomCopyPanelShowing());
  EXPECT_FALSE(s.G->UndoCustomCopy());
  EXPECT_EQ(s.Text(2, 1), u"mine") << "a later edit is never undone by the fill's copies";
}

TEST(FillHandleTest, TheButtonStaysAtItsCellWhenTheSheetScrolls) {
  FillSheet s(60);
  NavCellAt(*s.G, 3, 1)->SetText(u"1");
  s.Focus(3, 1);
  s.DragHandleTo(6, 1);
  TCustomControl* button = s.G->GetCustomCopyButton();
  ASSERT_TRUE(s.G->CustomCopyPanelShowing());
  const Integer before = button->GetTop(), cellBefore = s.G->GetCellRect(7, 2).Top;
  SendMessage(s.G->GetHandle(), WM_VSCROLL, SB_LINEDOWN, 0);
  s.Flush();
  ASSERT_LT(s.G->GetCellRect(7, 2).Top, cellBefore) << "the sheet scrolled";
  EXPECT_EQ(button->GetTop(), s.G->GetCellRect(7, 2).Top + 3);
  EXPECT_LT(button->GetTop(), before);
}

TEST(FillHandleTest, AReleaseOverTheSourceFillsNothing) {
  FillSheet s;
  NavCellAt(*s.G, 2, 2)->SetText(u"7");
  s.Focus(2, 2);
  const QPoint from = s.Handle();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(s.W(), s.Center(2, 2));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(2, 2));
  s.Flush();
  EXPECT_EQ(s.Text(3, 2), u"");
  EXPECT_FALSE(s.G->CustomCopyPanelShowing());
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
}

// ---- pictures

QRgb Px(const QImage& I, Integer X, Integer Y) { return I.pixel(X, Y) & 0xFFFFFF; }

TEST(FillHandleTest, PictureOfTheHandleAndTheOptionsButton) {
  FillSheet s;
  NavCellAt(*s.G, 1, 1)->SetText(u"1");
  s.Focus(1, 1);
  const TRect cell = s.G->CellRect(1, 1);
  QImage img = s.Image();
  // The outline inverts a band inside the cell's edges but leaves the
  // corner open for the handle.
  const QRgb plain = Px(img, (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
  EXPECT_NE(Px(img, cell.Right - 6, cell.Bottom - 2), plain);
  EXPECT_EQ(Px(img, cell.Right - 2, cell.Bottom - 2), plain);

  s.DragHandleTo(4, 1);
  TCustomControl* button = s.G->GetCustomCopyButton();
  ASSERT_NE(button, nullptr);
  // At the cell diagonally below and right of the area's corner.
  const TRect anchor = s.G->GetCellRect(5, 2);
  EXPECT_EQ(button->GetLeft(), anchor.Left + 3);
  EXPECT_EQ(button->GetTop(), anchor.Top + 3);
  EXPECT_EQ(button->GetWidth(), 20);
  EXPECT_EQ(button->GetHeight(), 20);
  ASSERT_TRUE(IsWindowVisible(button->GetHandle()));
  UpdateWindow(button->GetHandle());
  const QImage face = GetWindowImage(button->GetHandle())->copy();
  ASSERT_GE(face.width(), 20);
  EXPECT_EQ(Px(face, 4, 3), 0x000000u) << "the glyph's frame";
  EXPECT_EQ(Px(face, 8, 9), 0x00C000u) << "the filled cell";
  EXPECT_EQ(Px(face, 15, 16), 0x000000u) << "the drop-down mark";
  EXPECT_NE(Px(face, 0, 10), Px(face, 19, 10)) << "a raised edge";
  // The new selection shows the outline round the whole area, its corner
  // open for the handle.
  img = s.Image();
  const TRect area = s.G->RegionRect(1, 1, 4, 1);
  const QRgb tint = Px(img, (area.Left + area.Right) / 2, s.Center(3, 1).y() + 6);
  EXPECT_EQ(Px(img, area.Right - 2, area.Bottom - 2), tint);
  EXPECT_NE(Px(img, area.Right - 2, (area.Top + area.Bottom) / 2), tint);
  // At the last row the button sits inside it.
  NavCellAt(*s.G, 10, 0)->SetText(u"x");
  s.Focus(10, 0);
  s.DragHandleTo(11, 0);
  const TRect last = s.G->GetCellRect(11, 1);
  EXPECT_EQ(button->GetTop(), last.Bottom - 26 + 3);
  EXPECT_EQ(button->GetLeft(), last.Left + 3);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
