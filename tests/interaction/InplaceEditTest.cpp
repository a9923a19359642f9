// In-place editing driven the way a person drives it: Qt mouse, key and
// input-method events sent to the grid's widget, headless. A click picks a
// cell, typing opens the editor with the character, Enter commits, Esc
// puts the old text back, a double click opens the editor at the clicked
// character, and the cell's mask and value type filter what is typed.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>
#include <string>
#include <vector>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using GridAccess = TKelGridTestAccess;

struct EditingFixture : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TKelGrid* Grid = new TKelGrid(Form);
  std::vector<std::string> Events;

  void SetUp() override {
    Form->SetBounds(40, 40, 640, 420);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 600, 380);
    Grid->SetRows(12);
    Grid->SetCols(6);
    // Events at once unless a test asks for them deferred.
    Grid->SetDelayFireEvent(false);
    auto log = [this](const char* name) {
      return [this, name](TObject*, Integer r, Integer c) {
        Events.push_back(std::string(name) + " " + std::to_string(r) + "," + std::to_string(c));
      };
    };
    Grid->SetOnAfterEdit(log("after"));
    Grid->SetOnUpdateData(log("update"));
    Grid->SetOnShowEditor(log("show"));
    Form->Show();
    Events.clear();
    Grid->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QWidget* Widget() { return GetWindowWidget(Grid->GetHandle()); }
  TInplaceEditor* Editor() { return static_cast<TInplaceEditor*>(Grid->GetInplaceEditor()); }
  QLineEdit* Line() { return Editor() ? qobject_cast<QLineEdit*>(Editor()->GetEditWidget()) : nullptr; }
  QPoint Centre(Integer r, Integer c) {
    TRect R = Grid->CellRect(r, c);
    return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  void Click(Integer r, Integer c) {
    QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, Centre(r, c));
    ProcessMessages();
  }
  void Type(const char* text) {
    QTest::keyClicks(Widget(), text);
    ProcessMessages();
  }
  void Key(Qt::Key k) {
    QTest::keyClick(Widget(), k);
    ProcessMessages();
  }
  // A double click as a widget gets it from Qt: a press and a release, then
  // the double-click event in place of the second press, and a release.
  void DoubleClick(QPoint at) {
    static ulong stamp = 1000000;
    stamp += 10000;
    const QPointF local(at), global(Widget()->mapToGlobal(at));
    for (int i = 0; i < 2; ++i) {
      QMouseEvent press(i == 0 ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick, local, local, global,
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      press.setTimestamp(stamp + 40 * i);
      QCoreApplication::sendEvent(Widget(), &press);
      QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
      release.setTimestamp(stamp + 40 * i + 10);
      QCoreApplication::sendEvent(Widget(), &release);
    }
    ProcessMessages();
  }
  String Text(Integer r, Integer c) { return Grid->Cells(r, c)->GetText(); }
  size_t Count(const std::string& e) { return std::count(Events.begin(), Events.end(), e); }
};

TEST_F(EditingFixture, ClickTypeAndEnterCommitsTheText) {
  int changes = 0;
  Grid->SetOnChange([&](TObject*, Integer, Integer) { ++changes; });
  std::vector<String> setTexts;
  Grid->SetOnSetText([&](TObject*, Integer, Integer, WideString& t) { setTexts.push_back(t); });
  Click(2, 1);
  EXPECT_EQ(Grid->GetCurrentRow(), 2);
  EXPECT_EQ(Grid->GetCurrentCol(), 1);
  EXPECT_FALSE(Grid->GetEditorMode());

  Type("hi");
  ASSERT_TRUE(Grid->GetEditorMode());
  ASSERT_NE(Line(), nullptr);
  EXPECT_EQ(Line()->text(), QStringLiteral("hi"));
  EXPECT_TRUE(Grid->GetDirectInputEdit());
  EXPECT_EQ(GetFocus(), Editor()->GetHandle());
  // Each change is in the cell at once; the commit's events wait.
  EXPECT_EQ(Text(2, 1), u"hi");
  EXPECT_GE(changes, 2);
  EXPECT_TRUE(setTexts.empty());
  EXPECT_EQ(Count("after 2,1"), 0u);

  Key(Qt::Key_Return);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Text(2, 1), u"hi");
  EXPECT_EQ(setTexts, std::vector<String>{u"hi"});
  EXPECT_EQ(Events, (std::vector<std::string>{"show 2,1", "update 2,1", "after 2,1"}));

  EXPECT_FALSE(Editor()->Visible());
  EXPECT_EQ(GetFocus(), Grid->GetHandle());

  // Enter moved down (the grid's default); F2 back on the cell opens the
  // editor on its text, and typing goes in at the caret.
  EXPECT_EQ(Grid->GetCurrentRow(), 3);
  Click(2, 1);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->text(), QStringLiteral("hi"));
  EXPECT_EQ(GetFocus(), Editor()->GetHandle());
  EXPECT_FALSE(Grid->GetDirectInputEdit());
  Editor()->SetSelStart(1);
  Type("!");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(2, 1), u"h!i");
}

TEST_F(EditingFixture, EnterMovesTheFocusAsMoveDirEnterSays) {
  EXPECT_EQ(GridAccess::MoveDirEnter(*Grid), mdBottom);
  Click(3, 2);
  Type("x");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(3, 2), u"x");
  EXPECT_EQ(Grid->GetCurrentRow(), 4);
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
  GridAccess::MoveDirEnter(*Grid) = mdRight;
  Type("y");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(4, 2), u"y");
  EXPECT_EQ(Grid->GetCurrentCol(), 3);
}

TEST_F(EditingFixture, EscPutsTheOldTextBackWithoutEditEvents) {
  Grid->Cells(1, 1)->SetText(u"old");
  Events.clear();
  Click(1, 1);
  Type("new");
  EXPECT_EQ(Text(1, 1), u"new");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Text(1, 1), u"old");
  EXPECT_EQ(Count("after 1,1"), 0u);
  EXPECT_EQ(Count("update 1,1"), 0u);
  EXPECT_EQ(GetFocus(), Grid->GetHandle());
}

TEST_F(EditingFixture, ALateDeferredOpeningKeepsTheTextEscRestores) {
  Grid->Cells(4, 1)->SetText(u"orig");
  Click(4, 1);
  Type("t");
  ASSERT_TRUE(Grid->GetEditorMode());
  // An F2 handled before the typing posted its opening; it arrives now.
  PostMessage(Grid->GetHandle(), WM_USER + 111, 0, 0);
  ProcessMessages();
  EXPECT_EQ(Line()->text(), QStringLiteral("t"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(Text(4, 1), u"orig");
}

TEST_F(EditingFixture, TypingFastKeepsEveryCharacterInOrder) {
  Click(5, 0);
  // All keys are queued before any is handled, as when a typist outruns
  // the event loop.
  for (char c : std::string("quick")) {
    QKeyEvent* press = new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
    QCoreApplication::postEvent(Widget(), press);
  }
  ProcessMessages();
  QCoreApplication::processEvents();
  ProcessMessages();
  EXPECT_EQ(Text(5, 0), u"quick");
}

TEST_F(EditingFixture, InputMethodPhraseOpensTheEditorWithEveryCharacter) {
  Grid->Cells(6, 1)->SetText(u"before");
  Click(6, 1);
  QInputMethodEvent pre(QStringLiteral("zhongwen"), {});
  QCoreApplication::sendEvent(Widget(), &pre);
  EXPECT_FALSE(Grid->GetEditorMode());
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中文输入"));
  QCoreApplication::sendEvent(Widget(), &commit);
  ProcessMessages();
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->text(), QStringLiteral("中文输入"));
  // A second phrase goes into the open editor after the first.
  QInputMethodEvent more;
  more.setCommitString(QStringLiteral("法"));
  QCoreApplication::sendEvent(Line(), &more);
  ProcessMessages();
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(6, 1), u"中文输入法");
}

TEST_F(EditingFixture, DoubleClickOpensTheEditorAtTheClickedCharacter) {
  Grid->Cells(2, 2)->SetText(u"abcdefghijkl");
  Click(2, 2);
  TRect r = Grid->CellRect(2, 2);
  const QPoint at(r.Left + 30, (r.Top + r.Bottom) / 2);
  DoubleClick(at);
  ASSERT_TRUE(Grid->GetEditorMode());
  ASSERT_NE(Line(), nullptr);
  EXPECT_EQ(Line()->text(), QStringLiteral("abcdefghijkl"));
  const int expected = Line()->cursorPositionAt(Line()->mapFrom(Widget(), at));
  EXPECT_GT(expected, 0);
  EXPECT_LT(expected, 12);
  EXPECT_EQ(Line()->cursorPosition(), expected);
  EXPECT_FALSE(Line()->hasSelectedText());
}

TEST_F(EditingFixture, MaskAndValueTypeRefuseWrongCharacters) {
  TCellInfo* masked = Grid->Cells(1, 3);
  masked->SetMask(u"000-00;0;_");
  Click(1, 3);
  Key(Qt::Key_F2);
  ProcessMessages();
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Line()->text(), QStringLiteral("___-__"));
  Type("12x345");
  EXPECT_EQ(Line()->text(), QStringLiteral("123-45"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(1, 3), u"12345");

  TCellInfo* number = Grid->Cells(2, 3);
  number->SetValueType(vtInteger);
  Click(2, 3);
  Type("4a2");
  EXPECT_EQ(Line()->text(), QStringLiteral("42"));
  // A paste with one refused character inserts nothing at all.
  Clipboard()->SetAsText(u"78x");
  SendMessage(Editor()->GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(Line()->text(), QStringLiteral("42"));
  Clipboard()->SetAsText(u"78");
  SendMessage(Editor()->GetHandle(), WM_PASTE, 0, 0);
  EXPECT_EQ(Line()->text(), QStringLiteral("4278"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(2, 3), u"4278");
}

TEST_F(EditingFixture, CellWithoutDirectInputShowsTheEditorButTakesNothing) {
  Grid->Cells(3, 3)->SetText(u"fixed");
  Grid->Cells(3, 3)->SetDirectInput(false);
  Click(3, 3);
  Key(Qt::Key_F2);
  ProcessMessages();
  ASSERT_TRUE(Grid->GetEditorMode());
  Type("zz");
  Clipboard()->SetAsText(u"paste");
  SendMessage(Editor()->GetHandle(), WM_PASTE, 0, 0);
  SendMessage(Editor()->GetHandle(), EM_SETSEL, 0, -1);
  SendMessage(Editor()->GetHandle(), WM_CLEAR, 0, 0);
  SendMessage(Editor()->GetHandle(), WM_CUT, 0, 0);
  EXPECT_EQ(Line()->text(), QStringLiteral("fixed"));
}

TEST_F(EditingFixture, ReadOnlyCellOpensNoEditorAndACommitOnlyRepaints) {
  std::vector<String> setTexts;
  Grid->SetOnSetText([&](TObject*, Integer, Integer, WideString& t) { setTexts.push_back(t); });
  Grid->Cells(4, 4)->SetText(u"=1+1");
  Grid->Cells(4, 4)->SetReadOnly(true);
  Events.clear();
  Click(4, 4);
  Type("abc");
  Key(Qt::Key_F2);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_EQ(Text(4, 4), u"=1+1");

  const Integer paints = GridAccess::InvalidateCount(*Grid);
  Grid->SetEditText(4, 4, u"=2+2", true);
  EXPECT_EQ(Text(4, 4), u"=1+1");
  EXPECT_TRUE(setTexts.empty());
  EXPECT_TRUE(Events.empty());
  EXPECT_GE(GridAccess::InvalidateCount(*Grid), paints);

  // The same commit into an editable cell stores and reports.
  Grid->SetEditText(5, 4, u"=2+2", true);  // column first
  EXPECT_EQ(Text(4, 5), u"=2+2");
  EXPECT_EQ(setTexts, std::vector<String>{u"=2+2"});
  EXPECT_EQ(Events, (std::vector<std::string>{"update 4,5", "after 4,5"}));
}

TEST_F(EditingFixture, DelayedEventsArriveAfterTheClosingMessage) {
  Grid->SetDelayFireEvent(true);
  Click(0, 0);
  Type("d");
  Events.clear();
  QTest::keyClick(Widget(), Qt::Key_Return);
  EXPECT_TRUE(Events.empty());
  ProcessMessages();
  EXPECT_EQ(Events, (std::vector<std::string>{"update 0,0", "after 0,0"}));
}

TEST_F(EditingFixture, EditorTakesTheCellColourOrTheOneOnGetCellDataGives) {
  Grid->Cells(1, 2)->SetBackColor(0x00C0FF);
  Click(1, 2);
  Type("a");
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_EQ(Editor()->GetColor(), 0x00C0FF);
  Key(Qt::Key_Escape);
  Grid->SetOnGetCellData([](TObject*, Integer r, Integer c, TCellData* d) {
    if (r == 1 && c == 2) d->SetBackColor(0x123456);
  });
  Type("b");
  EXPECT_EQ(Editor()->GetColor(), 0x123456);
  Key(Qt::Key_Escape);
}

TEST_F(EditingFixture, TextWithLineBreaksSurvivesTheEditor) {
  Grid->Cells(5, 2)->SetText(u"first\r\nsecond");
  Click(5, 2);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  Editor()->SetSelStart(static_cast<Integer>(Editor()->GetText().size()));
  Type("!");
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(5, 2), u"first\r\nsecond!");
}

// A text longer than a one-line box holds opens in the multi-line editor,
// whose widget lays it out once: while the editor stays open the event loop
// runs (the caret blinking) without laying the text out again or setting
// it anew. Enter stores it whole, as for the text editor; typed over, the
// cell starts a short text in the text editor.
TEST_F(EditingFixture, ALongTextIsLaidOutOnceWhileItsEditorStaysOpen) {
  String big;
  while (big.size() < 100000) big += u"lorem ipsum dolor sit amet ";
  Grid->Cells(5, 2)->SetText(big);
  Click(5, 2);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
  ASSERT_NE(memo, nullptr) << "the editor keeps the layout of its text";
  EXPECT_EQ(memo->toPlainText().size(), static_cast<qsizetype>(big.size()));
  int layouts = 0, settings = 0;
  QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
  QObject::connect(layout, &QAbstractTextDocumentLayout::updateBlock, memo, [&] { ++layouts; });
  QObject::connect(layout, &QAbstractTextDocumentLayout::documentSizeChanged, memo, [&] { ++layouts; });
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [&] { ++settings; });
  QTest::qWait(700);
  EXPECT_EQ(layouts, 0);
  EXPECT_EQ(settings, 0);
  // The caret opened under the pointer; the text is added to at its end.
  QTextCursor end = memo->textCursor();
  end.movePosition(QTextCursor::End);
  memo->setTextCursor(end);
  Type("!");
  Key(Qt::Key_Return);
  EXPECT_FALSE(Grid->GetEditorMode());
  EXPECT_TRUE(Text(5, 2) == big + u"!") << "the text is stored whole";

  Click(5, 2);
  Type("x");
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_NE(Line(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Line());
  Key(Qt::Key_Return);
  EXPECT_EQ(Text(5, 2), u"x");
}

TEST_F(EditingFixture, UnchangedTextReportsNothingAnUnchangedFormulaIsEvaluatedAgain) {
  Grid->Cells(0, 1)->SetText(u"plain");
  Grid->Cells(0, 2)->SetText(u"=1+1");
  Events.clear();
  for (Integer c : {1, 2}) {
    Click(0, c);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Grid->GetEditorMode());
    Key(Qt::Key_Return);
  }
  EXPECT_EQ(Events, (std::vector<std::string>{"show 0,1", "show 0,2", "update 0,2", "after 0,2"}));
}

TEST_F(EditingFixture, WhichCellsOpenAnEditor) {
  struct Case {
    TCellType Type;
    bool OwnObject;
    bool Opens;
  } cases[] = {
      {ctEdit, false, true},        {ctHyperLink, false, false}, {ctHyperLink, true, true}, {ctCheckBox, true, false},
      {ctRadioButton, true, false}, {ctCombo, false, true},      {ctSpinEdit, true, true},
  };
  Integer row = 0;
  for (const Case& c : cases) {
    ++row;
    if (c.OwnObject) Grid->Cells(row, 5)->SetCellType(c.Type);
    else Grid->Columns(5)->SetCellType(c.Type);
    Click(row, 5);
    Key(Qt::Key_F2);
    EXPECT_EQ(Grid->GetEditorMode(), c.Opens) << "case " << row;
    if (Grid->GetEditorMode()) Key(Qt::Key_Escape);
    Grid->Columns(5)->SetCellType(ctEdit);
  }
}

TEST_F(EditingFixture, EditorStaysInStepWithItsCell) {
  Click(1, 1);
  Type("ab");
  ASSERT_TRUE(Grid->GetEditorMode());
  // Text set from code while the editor is open shows in the editor.
  Grid->Cells(1, 1)->SetText(u"code");
  EXPECT_EQ(Line()->text(), QStringLiteral("code"));
  Grid->Cells(1, 1)->SetMaxLength(3);
  EXPECT_EQ(Editor()->GetMaxLength(), 3);
  EXPECT_TRUE(Grid->EditorOnCell(ectEdit, 1, 1, true));
  EXPECT_FALSE(Grid->EditorOnCell(ectEdit, 1, 2, false));
  // The editor lies inside the cell, one pixel in from its corner.
  TRect cell = Grid->CellRect(1, 1);
  TRect edit = Grid->CellEditRect(1, 1);
  EXPECT_EQ(edit.Left, std::max(cell.Left, 0) + 1);
  EXPECT_EQ(edit.Top, std::max(cell.Top, 0) + 1);
  EXPECT_EQ(edit.Right, cell.Right);
  EXPECT_TRUE(Editor()->PosEqual(edit));
  EXPECT_EQ(Grid->CellEditRect(0, -1), TRect{});
  Key(Qt::Key_Escape);
}

// The editor's rectangle and the drop-down styles take the column first:
// a combo column 3 answers for (3, 1), a plain column 1 for (1, 3).
TEST_F(EditingFixture, EditRectAndEditStylesTakeTheColumnFirst) {
  Grid->Columns(3)->SetCellType(ctCombo);
  for (const char16_t* item : {u"one", u"two"}) Grid->Columns(3)->GetItems()->Add(item);
  Grid->Columns(1)->SetCellType(ctEdit);
  EXPECT_EQ(Grid->GetEditStyle(3, 1), esPickList);
  EXPECT_EQ(Grid->GetSelfEditStyle(3, 1), esPickList);
  EXPECT_EQ(Grid->GetEditStyle(1, 3), esSimple);
  EXPECT_EQ(Grid->GetSelfEditStyle(1, 3), esSimple);
  const TRect cell = Grid->CellRect(1, 3);  // row 1, column 3
  EXPECT_EQ(Grid->CellEditRect(3, 1),
            (TRect{std::max(cell.Left, 0) + 1, std::max(cell.Top, 0) + 1, cell.Right, cell.Bottom}));
  EXPECT_NE(Grid->CellEditRect(1, 3), Grid->CellEditRect(3, 1));
  // The combo's editor opens with its drop-down button.
  Click(1, 3);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Grid->GetEditorMode());
  auto* editor = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(Grid->GetInplaceEditor()));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetEditStyle(), esPickList);
  EXPECT_TRUE(editor->PosEqual(Grid->CellEditRect(3, 1)));
  Key(Qt::Key_Escape);
}

TEST_F(EditingFixture, EditorMovesWithTheHeaderStripsBeforeAnyRepaint) {
  Grid->SetGridType(gtExcel);
  ProcessMessages();
  Click(1, 5);
  Type("ab");
  ASSERT_TRUE(Grid->GetEditorMode());
  const TRect before = Grid->CellEditRect(5, 1);
  // Wider row titles push the column past the window's edge, where no
  // repaint of the cell carries the editor along.
  Grid->SetTitleWidth(Grid->GetTitleWidth() + 500);
  const TRect after = Grid->CellEditRect(5, 1);
  ASSERT_NE(after.Left, before.Left);
  EXPECT_TRUE(Editor()->PosEqual(after));
  Grid->SetTitleHeight(Grid->GetTitleHeight() + 40);
  EXPECT_TRUE(Editor()->PosEqual(Grid->CellEditRect(5, 1)));
  Key(Qt::Key_Escape);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
