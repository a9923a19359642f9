// The edit controls over their Qt widgets: Qt input reaches the widget
// only through the control's messages, the edit messages answer as an edit
// control does, and each change notifies OnChange.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// An edit that records the keys and characters its handlers see and can
// refuse characters and pastes, as a subclass in front of the default
// handling does.
struct Spy : TMaskEdit {
  std::vector<Char> Chars;
  std::vector<Word> Keys;
  // Zero stands for "refuse nothing". KeyPress compares each key with it, and a match only writes
  // 0 into a key that would already be 0.
  Char Refuse = 0;
  bool RefusePaste = false;
  explicit Spy(TComponent* o) : TMaskEdit(o) {}
  void KeyPress(Char& Key) override {
    // The key is recorded before the refusal, so Chars also holds characters that never reach the
    // text.
    Chars.push_back(Key);
    // Key is a reference: clearing it to 0 ahead of the inherited call is what makes the default
    // handling drop the character.
    if (Key == Refuse) Key = 0;
    TMaskEdit::KeyPress(Key);
  }
  void KeyDown(Word& Key, TShiftState Shift) override {
    Keys.push_back(Key);
    TMaskEdit::KeyDown(Key, Shift);
  }
  // Not passing the message on is the whole refusal. It only works because every route to a paste
  // ends in this handler, which the clipboard and context menu tests rely on.
  void WMPaste(TMessage& M) override {
    if (!RefusePaste) TMaskEdit::WMPaste(M);
  }
};

struct EditFixture : ::testing::Test {
  // Form must stay declared above Edit, because members are initialised in order and Edit takes
  // Form as its owner.
  TForm* Form = new TForm(nullptr);
  Spy* Edit = new Spy(Form);
  int Changes = 0;
  void SetUp() override {
    Form->SetBounds(50, 50, 300, 200);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 200, 24);
    Edit->SetOnChange([this](TObject*) { ++Changes; });
    Form->Show();
    Edit->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  // The widget is asked for on each call instead of being kept, since the control can make its
  // window anew. The result is null if the widget is not a QLineEdit.
  QLineEdit* Line() { return qobject_cast<QLineEdit*>(Edit->GetEditWidget()); }
  std::pair<Integer, Integer> Sel() {
    DWORD s = 0, e = 0;
    // The bounds come back through the two pointers, as full 32-bit values. The message's own
    // result packs them into 16 bits each.
    SendMessage(Edit->GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {static_cast<Integer>(s), static_cast<Integer>(e)};
  }
};

TEST_F(EditFixture, TypedKeysTravelAsMessagesAndEditTheWidget) {
  ASSERT_NE(Line(), nullptr);
  QTest::keyClicks(Line(), "abc");
  EXPECT_EQ(Edit->GetText(), u"abc");
  EXPECT_EQ(Edit->Chars, (std::vector<Char>{u'a', u'b', u'c'}));
  EXPECT_EQ(Changes, 3);
  EXPECT_TRUE(Edit->GetModified());
  QTest::keyClick(Line(), Qt::Key_Left);
  // Left has moved the caret from 3 to 2, so Backspace removes the 'b' and "abc" becomes "ac".
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Edit->GetText(), u"ac");
  EXPECT_EQ(Edit->Keys.back(), VK_BACK);
  // A refused character never reaches the widget.
  Edit->Refuse = u'x';
  QTest::keyClicks(Line(), "x");
  EXPECT_EQ(Edit->GetText(), u"ac");
  // Undo is the widget's own.
  QTest::keyClick(Line(), Qt::Key_Z, Qt::ControlModifier);
  // Only a difference from "ac" is checked, so the test does not depend on how many edits the
  // widget groups into one undo step.
  EXPECT_NE(Edit->GetText(), u"ac");
}

TEST_F(EditFixture, SelectionMessages) {
  Edit->SetText(u"hello world");
  // Text set by the program counts as one change but leaves Modified false, while typed text sets
  // it.
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(Edit->GetModified());
  SendMessage(Edit->GetHandle(), EM_SETSEL, 0, -1);
  EXPECT_EQ(Sel(), std::make_pair(0, 11));
  // The end is exclusive: 6 to 8 covers characters 6 and 7, the "wo" of "world".
  SendMessage(Edit->GetHandle(), EM_SETSEL, 6, 8);
  EXPECT_EQ(Sel(), std::make_pair(6, 8));
  EXPECT_EQ(Edit->GetSelText(), u"wo");
  // Start past the end, end -1: caret at the end, nothing selected.
  SendMessage(Edit->GetHandle(), EM_SETSEL, 0x7FFFFFFF, -1);
  EXPECT_EQ(Sel(), std::make_pair(11, 11));
  // A point left of everything is character 0, far right the end.
  EXPECT_EQ(LOWORD(SendMessage(Edit->GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(0, 5))), 0);
  EXPECT_EQ(LOWORD(SendMessage(Edit->GetHandle(), EM_CHARFROMPOS, 0, MAKELPARAM(190, 5))), 11);
  SendMessage(Edit->GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(7, 9));
  // Margins travel packed in one value, left in the low word and right in the high word.
  EXPECT_EQ(SendMessage(Edit->GetHandle(), EM_GETMARGINS, 0, 0), MAKELONG(7, 9));
  EXPECT_EQ(Line()->textMargins().left(), 7);
  EXPECT_TRUE(SendMessage(Edit->GetHandle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS);
}

TEST_F(EditFixture, ClipboardGoesThroughTheMessages) {
  Clipboard()->SetAsText(u"pasted\r\nsecond line");
  Edit->RefusePaste = true;
  // If the Qt widget handled Ctrl+V itself, the text would appear here despite the refusal.
  // Staying empty shows that the key becomes WM_PASTE.
  QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit->GetText(), u"");
  Edit->RefusePaste = false;
  QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit->GetText(), u"pasted");  // one line only
  SendMessage(Edit->GetHandle(), EM_SETSEL, 0, 3);
  SendMessage(Edit->GetHandle(), WM_CUT, 0, 0);
  EXPECT_EQ(Edit->GetText(), u"ted");
  EXPECT_EQ(Clipboard()->GetAsText(), u"pas");
  // With everything selected, neither WM_CLEAR nor a typed 'z' may alter a read-only edit, so
  // "ted" has to survive both.
  Edit->SetReadOnly(true);
  SendMessage(Edit->GetHandle(), EM_SETSEL, 0, -1);
  SendMessage(Edit->GetHandle(), WM_CLEAR, 0, 0);
  QTest::keyClicks(Line(), "z");
  EXPECT_EQ(Edit->GetText(), u"ted");
}

TEST_F(EditFixture, ANewWindowTakesTheTextWithoutReportingAChange) {
  Edit->SetText(u"kept");
  // SetText above has already counted as a change, so the count is compared with this value and
  // not with zero.
  const int before = Changes;
  Edit->SetBorderStyle(bsNone);  // makes the window anew
  EXPECT_EQ(Edit->GetText(), u"kept");
  EXPECT_EQ(Changes, before);
}

TEST_F(EditFixture, ContextMenuCommandsGoThroughTheMessages) {
  Clipboard()->SetAsText(u"menu");
  auto paste = [this] {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), Line()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Line(), &e);
    QMenu* menu = nullptr;
    // The menu is looked up among the visible top-level windows after sendEvent has returned, so
    // it has to open without blocking. A menu run in its own loop would hang the test here.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
    // A failed ASSERT leaves only this lambda. The test body goes on to its next check.
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions())
      if (a->text() == QStringLiteral("&Paste")) a->trigger();
    menu->close();
    ProcessMessages();
  };
  Edit->RefusePaste = true;
  paste();
  EXPECT_EQ(Edit->GetText(), u"");
  Edit->RefusePaste = false;
  paste();
  EXPECT_EQ(Edit->GetText(), u"menu");
}

TEST_F(EditFixture, MaxLengthAndCase) {
  Edit->SetMaxLength(3);
  Edit->SetCharCase(ecUpperCase);
  QTest::keyClicks(Line(), "abcd");
  EXPECT_EQ(Edit->GetText(), u"ABC");
}

TEST_F(EditFixture, InputMethodTextArrivesAsCharactersInOrder) {
  QInputMethodEvent pre(QStringLiteral("zhong"), {});
  QCoreApplication::sendEvent(Line(), &pre);
  EXPECT_EQ(Line()->text(), QString());  // the composition is shown, not typed
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("中文"));
  QCoreApplication::sendEvent(Line(), &commit);
  // Any characters still waiting in the message queue are delivered before the text and the
  // recorded order are checked.
  ProcessMessages();
  EXPECT_EQ(Edit->GetText(), u"中文");
  EXPECT_EQ(Edit->Chars, (std::vector<Char>{u'中', u'文'}));
}

TEST_F(EditFixture, MaskOverwritesSkipsLiteralsAndRefusesWrongCharacters) {
  Edit->SetEditMask(u"000-00;0;_");
  EXPECT_EQ(Edit->GetEditText(), u"___-__");
  Edit->SetSelStart(0);
  // '1' and '2' fill positions 0 and 1, 'x' is refused at 2 without moving on, and '3' takes that
  // place. The typed '-' meets the literal, then '4' and '5' land at 4 and 5.
  QTest::keyClicks(Line(), "12x3-45");
  EXPECT_EQ(Edit->GetEditText(), u"123-45");
  EXPECT_EQ(Edit->GetText(), u"12345");
  EXPECT_TRUE(Edit->ValidateEdit());
  // Deleting under a mask blanks the position and shifts nothing, so the literal and the other
  // digits keep their places.
  QTest::keyClick(Line(), Qt::Key_Backspace);
  EXPECT_EQ(Edit->GetEditText(), u"123-4_");
  Edit->SetSelStart(1);
  QTest::keyClick(Line(), Qt::Key_Delete);
  EXPECT_EQ(Edit->GetEditText(), u"1_3-4_");
  // Position 1 is a required digit and is now blank, which is enough to make validation fail.
  EXPECT_FALSE(Edit->ValidateEdit());
  EXPECT_EQ(Edit->GetSelStart(), 1);
  // A paste stops at the first refused character.
  Clipboard()->SetAsText(u"9z");
  Edit->SetSelStart(1);
  SendMessage(Edit->GetHandle(), WM_PASTE, 0, 0);
  // '9' fills position 1, then 'z' is refused at position 2, so the '3' already there stays.
  EXPECT_EQ(Edit->GetEditText(), u"193-4_");
  Edit->SetText(u"98765");
  EXPECT_EQ(Edit->GetEditText(), u"987-65");
}

TEST(Memo, LinesUseCrLfAndIndexesCountBoth) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* memo = new TMemo(&form);
  memo->SetParent(&form);
  form.Show();
  memo->SetText(u"ab\r\ncd");
  EXPECT_EQ(memo->GetText(), u"ab\r\ncd");
  // 'a', 'b', CR and LF take indexes 0 to 3, so "cd" is 4 to 6. The Qt document counts a line
  // break as one position, so the control has to convert between the two.
  SendMessage(memo->GetHandle(), EM_SETSEL, 4, 6);
  EXPECT_EQ(memo->GetSelText(), u"cd");
  memo->SetSelStart(6);
  auto* pe = qobject_cast<QPlainTextEdit*>(memo->GetEditWidget());
  ASSERT_NE(pe, nullptr);
  QTest::keyClick(pe, Qt::Key_Return);
  QTest::keyClicks(pe, "e");
  EXPECT_EQ(memo->GetText(), u"ab\r\ncd\r\ne");
  memo->SetWantReturns(false);
  QTest::keyClick(pe, Qt::Key_Return);
  EXPECT_EQ(memo->GetText(), u"ab\r\ncd\r\ne");
  ProcessMessages();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
