// The mouse over the grid body through the host widget: clicks, Shift+click
// and drag selections (across merged blocks and frozen panes), check boxes,
// the right button inside a block, hyperlinks, cell references put into
// a formula being typed.
#include <QLineEdit>

#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/controls/WinControl.h"
#include "platform/windows/ScrollBars.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using Log = std::vector<std::string>;

TEST(MouseTest, ShiftClickSelectsFromTheFocusOverMergedBlocks) {
  NavSheet s;
  s.G->MergeCells(4, 2, 6, 3);
  s.Click(2, 1);
  s.Log.clear();
  s.Click(5, 2, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {2, 1, 6, 3}));
  EXPECT_EQ(s.At(), std::make_pair(2, 1)) << "the focus stays";
  EXPECT_TRUE(s.Log.empty());
  // A plain click clears the block and moves on.
  s.Click(8, 4);
  EXPECT_TRUE(SameArea(s.Sel(), {-1, -1, -1, -1}));
  EXPECT_EQ(s.At(), std::make_pair(8, 4));
}

TEST(MouseTest, ADragSelectsAcrossFrozenPanesAndMergedBlocks) {
  NavSheet s(40, 10, gtExcel);
  s.G->SetFixRowCount(2);
  s.G->SetFixColCount(1);
  s.G->MergeCells(5, 3, 7, 4);
  s.Flush();
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(1, 0));
  s.Flush();
  EXPECT_EQ(GridAccess::State(*s.G), gsSelecting);
  QTest::mouseMove(s.W(), s.Center(3, 2));
  QTest::mouseMove(s.W(), s.Center(6, 3));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {1, 0, 7, 4})) << "the block being dragged, widened over the merge";
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(6, 3));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {1, 0, 7, 4}));
  EXPECT_EQ(GridAccess::State(*s.G), gsSelection);
  EXPECT_EQ(s.At(), std::make_pair(1, 0));
  // Dragging back to the anchor leaves no block.
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 3));
  QTest::mouseMove(s.W(), s.Center(3, 5));
  QTest::mouseMove(s.W(), s.Center(3, 3));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 3));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {-1, -1, -1, -1}));
  EXPECT_EQ(GridAccess::State(*s.G), gsNormal);
}

TEST(MouseTest, ADragWithoutMultiSelectMovesTheSheetByWholeRowsAndColumns) {
  for (TGridType type : {gtExcel, gtGrid}) {
    NavSheet s(60, 30, type);  // 22-pixel rows, 60-pixel columns
    TKelGridOptions o = s.G->GetOptions();
    o.Exclude(kgoMultiSelect);
    s.G->SetOptions(o);
    s.Flush();
    const QPoint from = s.Center(6, 4);
    QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(s.W(), from - QPoint(77, 29));
    s.Flush();
    // The pointer pulled the sheet up by 29 and left by 77 pixels: the
    // rows and columns then at the edges start there whole.
    EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_VERT), 22) << static_cast<int>(type);
    EXPECT_EQ(GetScrollPos(s.G->GetHandle(), SB_HORZ), 60) << static_cast<int>(type);
    EXPECT_EQ(s.G->GetCellRect(1, 0).Top, s.G->GetTSpace()) << static_cast<int>(type);
    EXPECT_EQ(s.G->GetCellRect(0, 1).Left, s.G->GetLSpace()) << static_cast<int>(type);
    QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, from - QPoint(77, 29));
    s.Flush();
  }
}

TEST(MouseTest, ARightClickInsideTheBlockKeepsIt) {
  NavSheet s;
  s.G->SelectCells(2, 2, 4, 4);
  s.Log.clear();
  QTest::mouseClick(s.W(), Qt::RightButton, Qt::NoModifier, s.Center(3, 3));
  s.Flush();
  EXPECT_TRUE(SameArea(s.Sel(), {2, 2, 4, 4}));
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
  EXPECT_TRUE(s.Log.empty());
}

TEST(MouseTest, ACheckBoxTogglesOnClick) {
  NavSheet s;
  TCellInfo* box = NavCellAt(*s.G, 3, 1);
  box->SetCellType(ctCheckBox);
  s.Focus(0, 0);
  // Unfocused without kgoAlwaysShowEditor: the first click only focuses.
  s.Click(3, 1);
  EXPECT_FALSE(box->GetChecked());
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  // Focused: it toggles on the release.
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 1));
  EXPECT_FALSE(box->GetChecked());
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 1));
  EXPECT_TRUE(box->GetChecked());

  // With kgoAlwaysShowEditor an unfocused check box toggles on the press.
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAlwaysShowEditor);
  s.G->SetOptions(o);
  s.Focus(0, 0);
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 1));
  EXPECT_FALSE(box->GetChecked());
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(3, 1));
  s.Flush();
  EXPECT_FALSE(box->GetChecked()) << "toggled once, on the press";

  box->SetReadOnly(true);
  s.Focus(0, 0);
  s.Click(3, 1);
  s.Click(3, 1);
  EXPECT_FALSE(box->GetChecked()) << "a read-only check box never toggles";
}

TEST(MouseTest, AHyperlinkOpensOnAPlainClickOnly) {
  NavSheet s;
  TCellInfo* link = NavCellAt(*s.G, 2, 2);
  link->SetCellType(ctHyperLink);
  link->SetText(u"https://example.org/a");
  TCellInfo* empty = NavCellAt(*s.G, 4, 2);
  empty->SetCellType(ctHyperLink);
  s.Focus(0, 0);
  s.Click(2, 2, Qt::ControlModifier);
  EXPECT_TRUE(s.G->Links.empty()) << "Ctrl+click edits instead";
  s.Focus(0, 0);
  s.Click(2, 2);
  EXPECT_EQ(s.G->Links, std::vector<WideString>{u"https://example.org/a"});
  s.Click(2, 2);
  EXPECT_EQ(s.G->Links.size(), 2u) << "a click on the focused link opens it too";
  s.Click(4, 2);
  EXPECT_EQ(s.G->Links.size(), 2u) << "an empty link opens nothing";
}

// A refused click keeps the focus, but the click still ends as every
// click on another cell does: the focus cell hears OnAfterEnterCell, and
// with the editor always shown the press fires OnClick.
TEST(MouseTest, ARefusedClickKeepsTheFocusAndEndsAsAClick) {
  for (bool alwaysEditor : {false, true}) {
    NavSheet s;
    if (alwaysEditor) {
      TKelGridOptions o = s.G->GetOptions();
      o.Include(kgoAlwaysShowEditor);
      o.Include(kgoEditing);
      s.G->SetOptions(o);
    }
    int clicks = 0;
    s.G->SetOnClick([&](TObject*) { ++clicks; });
    s.Focus(1, 1);
    s.Refused = {5 * 1000 + 5};
    QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(5, 5));
    s.Flush();
    EXPECT_EQ(s.At(), std::make_pair(1, 1)) << alwaysEditor;
    EXPECT_EQ(s.Log, (Log{"leave 1,1", "before 5,5", "after 1,1"})) << alwaysEditor;
    EXPECT_EQ(clicks, alwaysEditor ? 1 : 0) << "the press's click";
    EXPECT_FALSE(s.G->GetEditorMode()) << alwaysEditor;
    QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(5, 5));
    s.Flush();
    EXPECT_EQ(clicks, 1) << "one click in all: " << alwaysEditor;
  }
}

// While a formula is typed, a click on another cell puts that cell's
// reference at the caret, and a second click replaces it (back to the last
// operator); the focus and the editor stay. A memo cell takes references
// too; a text that is no formula is committed by the click as before.
TEST(MouseTest, AClickWhileAFormulaIsTypedInsertsTheCellsReference) {
  NavSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoEditing);
  s.G->SetOptions(o);
  s.G->Cells(0, 0)->SetText(u"2");
  s.G->Cells(4, 0)->SetText(u"7");
  s.Focus(1, 1);
  QTest::keyClicks(s.W(), "=A1+");
  s.Flush();
  ASSERT_TRUE(s.G->GetEditorMode());
  auto* line = qobject_cast<QLineEdit*>(static_cast<TInplaceEditor*>(s.G->GetInplaceEditor())->GetEditWidget());
  ASSERT_NE(line, nullptr);
  s.Click(3, 2);
  EXPECT_EQ(line->text(), QStringLiteral("=A1+C4"));
  EXPECT_TRUE(s.G->GetEditorMode());
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(s.At(), std::make_pair(1, 1)) << "the focus stays";
  EXPECT_TRUE(s.Log.empty());
  s.Click(4, 0);
  EXPECT_EQ(line->text(), QStringLiteral("=A1+A5")) << "the second click replaces the first one's reference";
  // Typing goes on in the editor.
  QTest::keyClicks(s.W(), "*2");
  s.Flush();
  s.Click(0, 0);
  EXPECT_EQ(line->text(), QStringLiteral("=A1+A5*A1"));
  // A press on the editor, made read-only meanwhile, comes to the grid
  // through it and is no reference.
  auto* editor = static_cast<TInplaceEditor*>(s.G->GetInplaceEditor());
  editor->SetEnabled(false);
  const TRect inside = s.G->CellRect(1, 1);
  QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(inside.Left + 5, inside.Top + 5));
  s.Flush();
  EXPECT_EQ(line->text(), QStringLiteral("=A1+A5*A1"));
  editor->SetEnabled(true);
  s.Key(Qt::Key_Return);
  EXPECT_EQ(s.G->Cells(1, 1)->GetText(), u"=A1+A5*A1");
  EXPECT_EQ(s.G->CellDisplayText(1, 1), u"16");

  // A memo cell.
  s.G->Cells(6, 1)->SetCellType(ctMemo);
  s.Focus(6, 1);
  s.Key(Qt::Key_F2);
  auto* memo = dynamic_cast<TInplaceMemo*>(FindControl(GetFocus()));
  ASSERT_NE(memo, nullptr);
  QTest::keyClicks(s.W(), "=B2-");
  s.Flush();
  s.Click(2, 3);
  EXPECT_EQ(memo->GetText(), u"=B2-D3");
  EXPECT_EQ(s.At(), std::make_pair(6, 1));
  s.Key(Qt::Key_Escape);

  // No formula: the click commits the text and moves the focus.
  s.Focus(2, 3);
  QTest::keyClicks(s.W(), "abc");
  s.Flush();
  s.Click(5, 5);
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.At(), std::make_pair(5, 5));
  EXPECT_EQ(s.G->Cells(2, 3)->GetText(), u"abc");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
