// Which keys the open editor keeps and which it hands to the grid: arrows
// leave a cell whose editor was opened by typing, move the caret once the
// user clicked into the editor, and with the always-show option leave only
// at the edge of the text; Enter with no move direction opens and commits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "grid/cellmodel/CellInfo.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using GridAccess = TKelGridTestAccess;

struct KeysFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelGrid* Grid = new TKelGrid(Form);
  void SetUp() override {
    Form->SetBounds(40, 40, 640, 420);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 600, 380);
    Grid->SetRows(8);
    Grid->SetCols(6);
    Grid->SetDelayFireEvent(false);
    Form->Show();
    Grid->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QWidget* Widget() { return GetWindowWidget(Grid->GetHandle()); }
  TInplaceEditor* Editor() { return static_cast<TInplaceEditor*>(Grid->GetInplaceEditor()); }
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Editor()->GetEditWidget()); }
  void Click(Integer r, Integer c) {
    TRect R = Grid->CellRect(r, c);
    QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    ProcessMessages();
  }
  void Keys(const char* text) {
    QTest::keyClicks(Widget(), text);
    ProcessMessages();
  }
  void Key(Qt::Key k) {
    QTest::keyClick(Widget(), k);
    ProcessMessages();
  }
  String Text(Integer r, Integer c) { return Grid->Cells(r, c)->GetText(); }
};

TEST_F(KeysFixture, ArrowsLeaveATypedCellButMoveTheCaretAfterAClickInside) {
  Click(2, 2);
  Keys("ab");
  ASSERT_TRUE(Grid->GetDirectInputEdit());
  Key(Qt::Key_Left);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Text(2, 2), u"ab");
  EXPECT_EQ(Grid->GetCurrentCol(), 1);

  Click(2, 2);
  Keys("cd");
  ASSERT_TRUE(Grid->GetEditorMode());
  QTest::mouseClick(Line(), Qt::LeftButton, Qt::NoModifier, QPoint(1, Line()->height() / 2));
  ProcessMessages();
  EXPECT_FALSE(Grid->GetDirectInputEdit());
  EXPECT_EQ(Line()->cursorPosition(), 0);
  Key(Qt::Key_Right);
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->cursorPosition(), 1);
  Keys("X");
  Key(Qt::Key_Left);
  Key(Qt::Key_Left);
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
  Key(Qt::Key_Escape);
  EXPECT_EQ(Text(2, 2), u"ab");
}

TEST_F(KeysFixture, AlwaysShowEditorLeavesOnlyAtTheEdgeOfTheText) {
  GridAccess::Options(*Grid).Include(kgoAlwaysShowEditor);
  Grid->Cells(1, 1)->SetText(u"xy");
  Click(1, 1);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_FALSE(Grid->GetDirectInputEdit());
  Editor()->SetSelStart(1);
  Key(Qt::Key_Right);  // in the middle: the caret moves
  EXPECT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->cursorPosition(), 2);
  Key(Qt::Key_Right);  // at the end: the next cell
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
  EXPECT_EQ(Text(1, 1), u"xy");
}

TEST_F(KeysFixture, EnterWithoutMoveDirectionOpensThenCommitsInPlace) {
  GridAccess::MoveDirEnter(*Grid) = mdNone;
  Grid->Cells(3, 0)->SetText(u"one");
  Click(3, 0);
  Key(Qt::Key_Return);
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->text(), QStringLiteral("one"));
  SendMessage(Editor()->GetHandle(), EM_SETSEL, 0, -1);
  Keys("two");
  Key(Qt::Key_Return);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Text(3, 0), u"two");
  EXPECT_EQ(Grid->GetCurrentRow(), 3);
  // Tab commits and moves right.
  Keys("3");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(3, 0), u"3");
  EXPECT_EQ(Grid->GetCurrentCol(), 1);
}

// Ctrl with a key is a command, whatever text the key event carries: X11
// gives Ctrl+8 the text DEL and Ctrl+[ the text ESC. Neither opens the
// editor on an emptied cell, nor goes into an open one.
TEST_F(KeysFixture, CtrlKeysCarryingControlCharactersTypeNothing) {
  struct Case {
    Qt::Key Key;
    const char16_t* Text;
  };
  const Case cases[] = {{Qt::Key_8, u"\x7f"},
                        {Qt::Key_BracketLeft, u"\x1b"},
                        {Qt::Key_Backslash, u"\x1c"},
                        {Qt::Key_6, u"\x1e"},
                        {Qt::Key_2, u"\u0085"}};
  auto ctrlKey = [&](const Case& c) {
    const QString text = QString::fromUtf16(c.Text);
    QKeyEvent press(QEvent::KeyPress, c.Key, Qt::ControlModifier, text);
    QKeyEvent release(QEvent::KeyRelease, c.Key, Qt::ControlModifier, text);
    QCoreApplication::sendEvent(Widget(), &press);
    QCoreApplication::sendEvent(Widget(), &release);
    ProcessMessages();
  };
  Grid->Cells(3, 2)->SetCellType(ctMemo);
  Grid->Cells(3, 3)->SetCellType(ctRichEdit);
  for (Integer col : {1, 2, 3})
    for (const Case& c : cases) {
      const int code = c.Text[0];
      Grid->Cells(3, col)->SetText(u"keep");
      Click(3, col);
      ctrlKey(c);
      EXPECT_FALSE(Grid->GetEditorMode()) << code << " col " << col;
      EXPECT_EQ(Text(3, col), u"keep") << code << " col " << col;
      // With the editor open the text stays as typed (a memo and a rich
      // text take typing at the end of their text).
      Keys("ab");
      ASSERT_TRUE(Grid->GetEditorMode());
      ctrlKey(c);
      Click(5, 5);
      EXPECT_EQ(Text(3, col), col == 1 ? u"ab" : u"keepab") << code << " col " << col;
    }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(InplaceEditLifetime, GridFreedWithItsEditorOpen) {
  auto* form = new TForm(nullptr);
  auto* grid = new TKelGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 0, 300, 200);
  grid->SetRows(4);
  grid->SetCols(4);
  form->Show();
  grid->SetFocus();
  ProcessMessages();
  const TRect r = grid->CellRect(1, 1);
  QTest::mouseClick(GetWindowWidget(grid->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                    QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  QTest::keyClicks(GetWindowWidget(grid->GetHandle()), "open");
  ProcessMessages();
  ASSERT_TRUE(grid->GetEditorMode());
  delete form;
  ProcessMessages();
}

// Keys that reach the grid's own window while an editor opened by a second
// click is showing go to the editor once, not round and round between them.
TEST_F(KeysFixture, KeysSentToTheGridWhileAClickedEditorIsOpenReachItOnce) {
  Click(2, 2);
  Click(2, 2);
  ProcessMessages();
  Key(Qt::Key_Down);
  Keys("z");
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
