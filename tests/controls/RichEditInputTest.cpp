// The rich-edit control's shown editor driven as a user drives it: keys
// that would change protected text ask the control, undo and redo use the
// control's own limited history with the kind of each step, URLs typed in
// become links whose clicks are reported, and the selection strip and word
// selection pick lines and words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <string>
#include <vector>

#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/controls/RichEdit.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// One call of ProtectChange as the control made it. Start and End are character positions, and End
// lies one past the last character, so 10 and 11 mean the single character at 10.
struct Asked {
  UINT Msg;
  WPARAM WParam;
  int32_t Start, End;
};

// A control that records what it is asked and told.
struct Spy : TCustomRichEditCtl {
  explicit Spy(TComponent* o) : TCustomRichEditCtl(o) {}
  // The answer ProtectChange gives to any request; a test that sets nothing refuses.
  bool Allow = false;
  std::vector<Asked> Asks;
  std::vector<std::pair<String, TMouseButton>> Clicks;
  // The request is recorded before the answer, so refused changes show up in Asks just as allowed
  // ones do.
  bool ProtectChange(UINT Msg, WPARAM WParam, LPARAM, int32_t Start, int32_t End) override {
    Asks.push_back({Msg, WParam, Start, End});
    return Allow;
  }
  void URLClick(const String& URL, TMouseButton Button) override { Clicks.emplace_back(URL, Button); }
};

// Form is declared before R because R's initializer takes it as its owner. TearDown deletes the
// form alone; R must not be deleted a second time.
struct RichInput : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  Spy* R = new Spy(Form);
  void SetUp() override {
    Form->SetBounds(50, 50, 420, 240);
    R->SetParent(Form);
    R->SetBounds(10, 10, 380, 200);
    Form->Show();
    R->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  QTextEdit* Ed() { return R->GetEditorWidget(); }
  // Sets a caret at S, or selects S to E. The default of -2 means that no end was given, which
  // leaves -1 free to be passed on as an explicit end.
  void Caret(int32_t S, int32_t E = -2) { R->SetSelection(S, E == -2 ? S : E); }
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) { QTest::keyClick(Ed(), K, M); }
  void Type(const char* Text) { QTest::keyClicks(Ed(), QString::fromLatin1(Text)); }
  // Selects the range to format it and leaves it selected, so callers place the caret again before
  // they press a key. The mask names the protected bit alone, so other formatting is not touched.
  void Protect(int32_t S, int32_t E) {
    Caret(S, E);
    CHARFORMAT2W cf;
    cf.dwMask = CFM_PROTECTED;
    cf.dwEffects = CFE_PROTECTED;
    R->SetCharFormat(SCF_SELECTION, cf);
  }
  // Reads the effects of the one character at At by selecting it. This moves the selection, so a
  // test that types afterwards has to call Caret first.
  DWORD Effects(int32_t At) {
    Caret(At, At + 1);
    CHARFORMAT2W cf;
    R->GetCharFormat(SCF_SELECTION, cf);
    return cf.dwEffects;
  }
  // The middle of character At in the editor's text area.
  QPoint CharPoint(int32_t At) {
    // The caret's rectangles before and after the character are averaged, so both positions must
    // be on one line and At + 1 must exist in the document. The result is in viewport coordinates;
    // events sent to the editor itself need it mapped.
    QTextCursor c(R->GetDocument());
    c.setPosition(At);
    const QRect a = Ed()->cursorRect(c);
    c.setPosition(At + 1);
    const QRect b = Ed()->cursorRect(c);
    return QPoint((a.x() + b.x()) / 2, a.center().y());
  }
};

// LOCKED covers positions 5 to 11 of the 16 characters. Being asked depends on the range the key
// would change, not on where the caret stands: Backspace at 11 removes 10 to 11 and asks, while a
// letter typed at 11 or at 5 lands outside and does not. Deleting 4 to 5 takes just the blank in
// front of the word.
TEST_F(RichInput, ProtectedTextChangesOnlyWhenTheHandlerAllows) {
  // "keep LOCKED keep" with LOCKED protected
  const struct {
    const char* Name;
    int32_t S, E;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    UINT Msg;  // 0: not asked
    // The range the request must name. With no selection it is the character the key would remove,
    // such as 5 to 6 for Delete at 5.
    int32_t AskS, AskE;
    const char16_t* Refused;  // the text when the handler says no
  } cases[] = {
      {"typing inside", 7, 7, Qt::Key_X, Qt::NoModifier, WM_CHAR, 7, 7, u"keep LOCKED keep"},
      {"backspace into it", 11, 11, Qt::Key_Backspace, Qt::NoModifier, WM_CHAR, 10, 11, u"keep LOCKED keep"},
      {"delete into it", 4, 5, Qt::Key_Delete, Qt::NoModifier, 0, 0, 0, u"keepLOCKED keep"},
      {"delete at its start", 5, 5, Qt::Key_Delete, Qt::NoModifier, WM_KEYDOWN, 5, 6, u"keep LOCKED keep"},
      {"a selection over it", 2, 8, Qt::Key_Y, Qt::NoModifier, WM_CHAR, 2, 8, u"keep LOCKED keep"},
      {"cut", 6, 9, Qt::Key_X, Qt::ControlModifier, WM_CUT, 6, 9, u"keep LOCKED keep"},
      {"typing at its end", 11, 11, Qt::Key_Z, Qt::NoModifier, 0, 0, 0, u"keep LOCKEDz keep"},
      {"typing before it", 5, 5, Qt::Key_Z, Qt::NoModifier, 0, 0, 0, u"keep zLOCKED keep"},
  };
  for (const auto& c : cases) {
    for (bool allow : {false, true}) {
      // Text and protection are set up afresh in each round, since an allowed change from the
      // round before has altered both.
      R->SetText(u"keep LOCKED keep");
      Protect(5, 11);
      // Cleared after the setup, so that what is counted below comes from the key press.
      R->Asks.clear();
      R->Allow = allow;
      Caret(c.S, c.E);
      Key(c.Key, c.Mods);
      // Where nothing is asked, Allow has no influence, so the same text is expected in both
      // rounds.
      if (c.Msg == 0) {
        EXPECT_TRUE(R->Asks.empty()) << c.Name;
        EXPECT_EQ(R->GetText(), c.Refused) << c.Name;
        continue;
      }
      ASSERT_EQ(R->Asks.size(), 1u) << c.Name;
      EXPECT_EQ(R->Asks[0].Msg, c.Msg) << c.Name;
      EXPECT_EQ(R->Asks[0].Start, c.AskS) << c.Name;
      EXPECT_EQ(R->Asks[0].End, c.AskE) << c.Name;
      if (allow) EXPECT_NE(R->GetText(), c.Refused) << c.Name;
      else EXPECT_EQ(R->GetText(), c.Refused) << c.Name;
    }
  }
  // text typed right behind protected text is free
  R->SetText(u"keep LOCKED keep");
  Protect(5, 11);
  Caret(11);
  Type("z");
  // The z now stands at 11, just behind the D at 10, and must not take over the protection of its
  // neighbour.
  EXPECT_FALSE(Effects(11) & CFE_PROTECTED);
  EXPECT_TRUE(Effects(10) & CFE_PROTECTED);
  // a replacement from code asks too
  R->Allow = false;
  R->Asks.clear();
  // Effects has moved the selection, so it is set again. The refused ReplaceSel leaves the text as
  // it was, and the message that follows asks a second time, which makes two requests.
  Caret(6, 8);
  EXPECT_FALSE(R->ReplaceSel(u"--"));
  EXPECT_EQ(R->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"--")), 0);
  EXPECT_EQ(R->Asks.size(), 2u);
  EXPECT_EQ(R->Asks[0].Msg, UINT(EM_REPLACESEL));
  EXPECT_EQ(R->GetText(), u"keep LOCKEDz keep");
}

// Text that arrives by a drop or from an input method asks as keys do.
TEST_F(RichInput, DropsAndInputMethodsAskToo) {
  for (bool allow : {false, true}) {
    R->SetText(u"keep LOCKED keep");
    Protect(5, 11);
    // The caret is kept away from the protected word, so the request has to come from the point of
    // the drop, inside LOCKED at character 7.
    Caret(0);
    R->Asks.clear();
    R->Allow = allow;
    QMimeData data;
    data.setText(QStringLiteral("dropped"));
    // the drag comes in and is let go over the protected word
    QDragEnterEvent enter(CharPoint(7), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Ed()->viewport(), &enter);
    QDropEvent drop(QPointF(CharPoint(7)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Ed()->viewport(), &drop);
    ASSERT_EQ(R->Asks.size(), 1u);
    EXPECT_EQ(R->Asks[0].Msg, UINT(WM_PASTE));
    EXPECT_EQ(R->Asks[0].WParam, WPARAM(1));
    EXPECT_EQ(R->GetText().find(u"dropped") != String::npos, allow);
    if (allow) {
      EXPECT_EQ(R->GetUndoName(), UID_DRAGDROP);
    }

    R->SetText(u"keep LOCKED keep");
    Protect(5, 11);
    Caret(8);
    R->Asks.clear();
    QInputMethodEvent im;
    // One character is committed, so WParam carries its code, and an allowed commit makes the 16
    // characters 17.
    im.setCommitString(QStringLiteral("\u4e2d"));
    QApplication::sendEvent(Ed(), &im);
    ASSERT_EQ(R->Asks.size(), 1u);
    EXPECT_EQ(R->Asks[0].Msg, UINT(WM_IME_CHAR));
    EXPECT_EQ(R->Asks[0].WParam, WPARAM(0x4e2d));
    EXPECT_EQ(R->GetText().size(), allow ? 17u : 16u);
  }
}

// Four kinds of edit make four steps: typing "hello world", two Backspaces, a cut and a paste. The
// texts run "hello world", "hello wor", " wor" and " worhello"; undo walks them backwards. Both
// Backspaces form one step, as the third undo brings back "ld" together.
TEST_F(RichInput, UndoAndRedoStepsWithTheirNames) {
  Type("hello world");
  EXPECT_TRUE(R->CanUndo());
  EXPECT_EQ(R->GetUndoName(), UID_TYPING);
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  EXPECT_EQ(R->GetUndoName(), UID_DELETE);
  Caret(0, 5);
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(R->GetText(), u" wor");
  EXPECT_EQ(R->GetUndoName(), UID_CUT);
  Caret(4);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(R->GetText(), u" worhello");
  EXPECT_EQ(R->GetUndoName(), UID_PASTE);
  EXPECT_FALSE(R->CanRedo());

  const std::u16string states[] = {u" wor", u"hello wor", u"hello world", u""};
  // The step just undone is the next one to redo, so these names come in the reverse order of the
  // edits.
  const LRESULT redoNames[] = {UID_PASTE, UID_CUT, UID_DELETE, UID_TYPING};
  for (int i = 0; i < 4; ++i) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(R->GetText(), states[i]) << i;
    EXPECT_EQ(R->GetRedoName(), redoNames[i]) << i;
  }
  EXPECT_FALSE(R->CanUndo());
  EXPECT_EQ(R->GetUndoName(), UID_UNKNOWN);
  // Ctrl+Shift+Z and Ctrl+Y both redo; the EM_REDO below then repeats the cut and leaves the paste
  // still to be redone, which the typed k discards.
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(R->GetText(), u"hello world");
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(R->GetText(), u"hello wor");
  EXPECT_EQ(R->Perform(EM_CANREDO, 0, 0), 1);
  EXPECT_EQ(R->Perform(EM_REDO, 0, 0), 1);
  EXPECT_EQ(R->GetText(), u" wor");
  // a new edit ends the redo
  Type("k");
  EXPECT_FALSE(R->CanRedo());
  R->Perform(EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(R->CanUndo());
  EXPECT_EQ(R->GetText(), u"k wor") << "typed where the redone cut left the caret";
}

TEST_F(RichInput, FormatsAndParagraphsComeBackWithUndo) {
  R->SetText(u"first line\r\nsecond line");
  EXPECT_FALSE(R->CanUndo()) << "new content has no steps";
  Caret(0, 5);
  CHARFORMAT2W bold;
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  R->SetCharFormat(SCF_SELECTION, bold);
  PARAFORMAT2 pf;
  pf.dwMask = PFM_ALIGNMENT;
  pf.wAlignment = PFA_CENTER;
  // The paragraph break counts as one position although the text holds \r\n: it is at 10, the
  // second line starts at 11, and 13 lies inside that line.
  Caret(13);
  R->SetParaFormat2(pf);
  // delete across the paragraph break
  Caret(8, 14);
  // Removes "ne", the break and "sec", joining the rest into "first liond line". Undoing it has to
  // bring back the second paragraph's own alignment as well as its text.
  Key(Qt::Key_Delete);
  EXPECT_EQ(R->GetText(), u"first liond line");
  R->UndoStep();
  EXPECT_EQ(R->GetText(), u"first line\r\nsecond line");
  Caret(13);
  PARAFORMAT2 got;
  R->GetParaFormat2(got);
  EXPECT_EQ(got.wAlignment, PFA_CENTER);
  R->UndoStep();  // the alignment
  R->GetParaFormat2(got);
  EXPECT_EQ(got.wAlignment, PFA_LEFT);
  EXPECT_TRUE(Effects(1) & CFE_BOLD);
  R->UndoStep();  // the bold
  EXPECT_FALSE(Effects(1) & CFE_BOLD);
  EXPECT_FALSE(R->CanUndo());
}

TEST_F(RichInput, TheUndoLimitDropsTheOldestSteps) {
  // The message returns the limit now in force. Three words are typed as three steps, so the step
  // for "one" falls out and two undos stop at "one".
  EXPECT_EQ(R->Perform(EM_SETUNDOLIMIT, 2, 0), 2);
  for (const char* word : {"one", " two", " three"}) {
    Type(word);
    // Without this the three words could run together into one typing step, and the limit would
    // have nothing to drop.
    R->StopGroupTyping();
  }
  EXPECT_TRUE(R->UndoStep());
  EXPECT_TRUE(R->UndoStep());
  EXPECT_FALSE(R->UndoStep());
  EXPECT_EQ(R->GetText(), u"one");
  // a lower limit trims what is kept; 0 keeps nothing
  R->RedoStep();
  // Both steps are back and the text is "one two three" again. Lowering the limit to 1 keeps the
  // newer step, so a single undo gives "one two".
  R->RedoStep();
  R->SetUndoLimit(1);
  EXPECT_TRUE(R->UndoStep());
  EXPECT_FALSE(R->UndoStep());
  EXPECT_EQ(R->GetText(), u"one two");
  R->SetUndoLimit(0);
  Type("!");
  EXPECT_FALSE(R->CanUndo());
  EXPECT_FALSE(R->UndoStep());
  // typing goes on in one step until something else happens
  R->SetUndoLimit(100);
  R->SetText(String());
  Type("abc");
  // Moving the caret ends the typing step. The d goes in before the c, giving "abdc", and the
  // first undo takes away the d alone.
  Key(Qt::Key_Left);
  Type("d");
  R->UndoStep();
  EXPECT_EQ(R->GetText(), u"abc");
  R->UndoStep();
  EXPECT_EQ(R->GetText(), u"");
}

TEST_F(RichInput, TypedUrlsBecomeLinksAndClicksReportThem) {
  R->SetAutoURLDetect(true);
  EXPECT_EQ(R->Perform(EM_GETAUTOURLDETECT, 0, 0), 1);
  Type("see www.example.com/a, or mailto:me@example.org.");
  const String text = R->GetText();
  const int32_t www = static_cast<int32_t>(text.find(u"www")), mail = static_cast<int32_t>(text.find(u"mailto"));
  EXPECT_TRUE(Effects(www) & CFE_LINK);
  EXPECT_TRUE(Effects(www + 16) & CFE_LINK);  // the last "a"
  EXPECT_FALSE(Effects(www + 17) & CFE_LINK) << "the comma after it is not";
  EXPECT_FALSE(Effects(www - 1) & CFE_LINK);
  EXPECT_TRUE(Effects(mail + 20) & CFE_LINK);
  EXPECT_FALSE(Effects(static_cast<int32_t>(text.size()) - 1) & CFE_LINK) << "the full stop";
  ProcessMessages();

  QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(www + 4));
  ASSERT_EQ(R->Clicks.size(), 1u);
  EXPECT_EQ(R->Clicks[0].first, u"www.example.com/a");
  EXPECT_EQ(R->Clicks[0].second, mbLeft);
  QTest::mouseClick(Ed()->viewport(), Qt::RightButton, {}, CharPoint(mail + 2));
  ASSERT_EQ(R->Clicks.size(), 2u);
  EXPECT_EQ(R->Clicks[1].first, u"mailto:me@example.org");
  EXPECT_EQ(R->Clicks[1].second, mbRight);
  // pressed with one button and released with the other, or released
  // off the link: nothing
  QTest::mousePress(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(www + 4));
  QTest::mouseRelease(Ed()->viewport(), Qt::RightButton, {}, CharPoint(www + 4));
  QTest::mousePress(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(www + 4));
  QTest::mouseRelease(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(1));
  QTest::mouseClick(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(1));
  EXPECT_EQ(R->Clicks.size(), 2u);

  // a blank typed into the URL cuts it
  Caret(www + 7);
  Type(" ");
  EXPECT_TRUE(Effects(www + 2) & CFE_LINK) << "what is left before the blank is still an address";
  EXPECT_FALSE(Effects(www + 10) & CFE_LINK);
  // off: every mark goes, typed or loaded
  R->SetAutoURLDetect(false);
  EXPECT_FALSE(Effects(mail + 2) & CFE_LINK);
  R->SetText(u"at http://example.net");
  EXPECT_FALSE(Effects(5) & CFE_LINK);
  // Turning detection on also marks text that was loaded while it was off; position 5 is inside
  // the "http" that starts at 3.
  R->SetAutoURLDetect(true);
  EXPECT_TRUE(Effects(5) & CFE_LINK);
  EXPECT_FALSE(R->CanUndo()) << "marking links is no step";
}

TEST_F(RichInput, SelectionStripAndWordSelection) {
  R->SetText(u"alpha beta gamma\r\nsecond paragraph");
  EXPECT_EQ(R->GetOptions() & ECO_SELECTIONBAR, 0);
  R->Perform(EM_SETOPTIONS, ECOOP_OR, ECO_SELECTIONBAR);
  ProcessMessages();
  EXPECT_EQ(Ed()->viewport()->geometry().left(), TCustomRichEditCtl::kSelectionBarWidth);
  // The strip lies outside the viewport, so the click goes to the editor and the point is mapped
  // to its coordinates. Only the row is taken from the character; x = 2 is in the strip.
  const QPoint second = Ed()->viewport()->mapTo(Ed(), CharPoint(20));
  QTest::mouseClick(Ed(), Qt::LeftButton, {}, QPoint(2, second.y()));
  int32_t s = 0, e = 0;
  R->GetSelection(s, e);
  // The first paragraph has 16 characters and its break, so the second runs from 17 to 33.
  EXPECT_EQ(s, 17);
  EXPECT_EQ(e, 33);
  const QPoint first = Ed()->viewport()->mapTo(Ed(), CharPoint(2));
  QTest::mouseClick(Ed(), Qt::LeftButton, {}, QPoint(2, first.y()));
  R->GetSelection(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 17) << "with its paragraph break";

  // dragging from inside one word into the next takes both whole
  R->Perform(EM_SETOPTIONS, ECOOP_SET, ECO_AUTOWORDSELECTION);
  Caret(0);
  // The delay sets this press well apart from the clicks before it, which might otherwise pair
  // with it as a double click.
  QTest::mousePress(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(2), 1000);
  // a move with the button held (QTest's own moves carry no buttons)
  QMouseEvent move(QEvent::MouseMove, QPointF(CharPoint(8)), Ed()->viewport()->mapToGlobal(QPointF(CharPoint(8))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Ed()->viewport(), &move);
  R->GetSelection(s, e);
  // Character 2 is in "alpha" (0 to 5) and character 8 in "beta" (6 to 10), so the selection grows
  // to 0 to 10.
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 10);
  QTest::mouseRelease(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(8));
  R->GetSelection(s, e);
  EXPECT_EQ(e - s, 10) << "the release keeps it";
  // without the option the same drag selects what it covers
  R->Perform(EM_SETOPTIONS, ECOOP_AND, 0);
  Caret(0);
  QTest::mousePress(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(2), 1000);
  // The same event can be sent again because its point was worked out with the strip already gone,
  // and the text has not moved since.
  QApplication::sendEvent(Ed()->viewport(), &move);
  R->GetSelection(s, e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 8);
  QTest::mouseRelease(Ed()->viewport(), Qt::LeftButton, {}, CharPoint(8));
  EXPECT_EQ(Ed()->viewport()->geometry().left(), 0) << "the strip went with its option";
}

// U+FFFC is the character that stands for an embedded object, here at 2 and 4, with a, b and c at
// 0, 1 and 3. Text and objects are counted apart: 1 to 3 holds one of each and sets neither
// multiple flag, while 2 to 5 holds two objects but one letter, so SEL_MULTICHAR stays off.
TEST(RichEditSelectionType, WhatTheSelectionHolds) {
  TCustomRichEditCtl r(nullptr);
  r.SetText(String(u"ab") + Char(0xFFFC) + u"c" + Char(0xFFFC));
  const struct {
    int32_t S, E;
    LRESULT Type;
  } cases[] = {{1, 1, SEL_EMPTY},
               {0, 1, SEL_TEXT},
               {0, 2, SEL_TEXT | SEL_MULTICHAR},
               {2, 3, SEL_OBJECT},
               {1, 3, SEL_TEXT | SEL_OBJECT},
               {2, 5, SEL_TEXT | SEL_OBJECT | SEL_MULTIOBJECT}};
  for (const auto& c : cases) {
    r.SetSelection(c.S, c.E);
    EXPECT_EQ(r.Perform(EM_SELECTIONTYPE, 0, 0), c.Type) << c.S << "-" << c.E;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
