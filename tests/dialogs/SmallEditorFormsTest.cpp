// The small editor dialogs driven through the modal hook: the string list
// with its line count, files and Esc; the row count with its limits; the
// field picker's double click; the table size's start and bounds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "dialogs/SmallEditorForms.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/Classes.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Copies the list in index order into a vector, so one comparison covers count, order and content.
std::vector<String> Lines(TStrings* L) {
  std::vector<String> v;
  for (int32_t i = 0; i < L->GetCount(); ++i) v.push_back(L->Get(i));
  return v;
}

// The captions are read from a form that is never shown, so the constructor alone must set them,
// the line count of an empty list included. The same word follows 0, 1 and 3, with no separate
// singular.
TEST(ItemEditForm, TheStatusCountsLinesWithOneWordForAnyCount) {
  TItemEditForm f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"String list editor");
  EXPECT_EQ(f.GetLoadBtn()->GetCaption(), u"打开...");
  EXPECT_EQ(f.GetOpenDialog()->GetTitle(), u"打开...");
  EXPECT_EQ(f.GetSaveDialog()->GetTitle(), u"保存...");
  EXPECT_EQ(f.GetOKBtn()->GetCaption(), u"确定");
  EXPECT_EQ(f.GetHelpBtn()->GetCaption(), u"帮助");
  EXPECT_EQ(f.GetFont()->GetName(), u"Tahoma");
  EXPECT_EQ(f.GetFont()->GetSize(), 8);
  EXPECT_EQ(f.GetFont()->GetCharset(), DEFAULT_CHARSET);
  EXPECT_EQ(f.GetLineCount()->GetCaption(), u"0 行");
  TStringList l;
  l.Add(u"甲");
  f.SetLines(&l);
  EXPECT_EQ(f.GetLineCount()->GetCaption(), u"1 行");
  l.Add(u"乙");
  l.Add(u"丙");
  f.SetLines(&l);
  EXPECT_EQ(f.GetLineCount()->GetCaption(), u"3 行");
}

TEST(ItemEditForm, OKGivesTheEditedLinesAndEscInTheMemoCancels) {
  TItemEditForm f(nullptr);
  TStringList l;
  l.Add(u"a");
  f.SetLines(&l);
  {
    // The hook runs inside ShowModal and plays the user. Its 0 leaves the result to the form: the
    // click on OK is what makes ShowModal return mrOk. The braces end this hook before the next
    // one is installed.
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkModalForm) return 0;
      f.GetMemo()->SetText(u"x\r\ny");
      f.GetOKBtn()->Click();
      return 0;
    });
    EXPECT_EQ(f.ShowModal(), mrOk);
  }
  // The list still holds "a" from the start, so getting exactly x and y back shows that GetLines
  // replaces the old content and does not append to it. The CR LF in the memo's text is the break
  // between the two lines.
  f.GetLines(&l);
  EXPECT_EQ(Lines(&l), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(f.GetLineCount()->GetCaption(), u"2 行");
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return 0;
    // The key goes to the memo's inner edit widget, so Esc has to get from there to the form to
    // cancel it.
    QTest::keyClick(f.GetMemo()->GetEditWidget(), Qt::Key_Escape);
    return 0;
  });
  EXPECT_EQ(f.ShowModal(), mrCancel);
}

TEST(ItemEditForm, FilesLoadAndSaveWithTheLoadedNameProposed) {
  QTemporaryDir dir;
  const String in = QDir(dir.path()).filePath("in.txt").toStdU16String();
  const String out = QDir(dir.path()).filePath("out.txt").toStdU16String();
  TStringList src;
  src.Add(u"one");
  src.Add(u"二");
  src.SaveToFile(in, teUTF8);
  TItemEditForm f(nullptr);
  String proposed;
  // One hook answers both file dialogs. FileNames works both ways: a save request arrives with the
  // proposed name in it, which must be read before the answer overwrites it.
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkOpenDialog) R.FileNames = {in};
    if (R.Kind == mkSaveDialog) {
      proposed = R.FileNames.empty() ? String() : R.FileNames[0];
      R.FileNames = {out};
    }
    return IDOK;
  });
  f.FileOpen();
  EXPECT_EQ(f.GetLineCount()->GetCaption(), u"2 行");
  f.FileSave();
  EXPECT_EQ(proposed, in);
  TStringList back;
  // No encoding is passed here, so the character outside ASCII survives only if the file the form
  // wrote can be read back without naming one.
  back.LoadFromFile(out);
  EXPECT_EQ(Lines(&back), (std::vector<String>{u"one", u"二"}));
}

TEST(InsertCount, CountsBelowOneAreNothingAndCountsAboveTheMostAreRefused) {
  struct Case {
    const char16_t* Typed;
    Integer Answer;  // the form's answer from the hook
    Integer Count;
    bool Refused;
  };
  // The most is 100 and is itself allowed, while 101 gives one message and 0. Blanks around a
  // number are ignored, and text that is no number counts as 0 without a message. In the last row
  // a valid 5 still gives 0, because the form is cancelled.
  const Case cases[] = {
      {u"5", mrOk, 5, false},     {u" 12 ", mrOk, 12, false}, {u"0", mrOk, 0, false},
      {u"-3", mrOk, 0, false},    {u"abc", mrOk, 0, false},   {u"", mrOk, 0, false},
      {u"100", mrOk, 100, false}, {u"101", mrOk, 0, true},    {u"5", mrCancel, 0, false},
  };
  for (const Case& k : cases) {
    // The trace shows the length of the typed text, not the text, so rows such as "5" and "0" with
    // the same answer look alike in a failure.
    SCOPED_TRACE(testing::Message() << String(k.Typed).size() << " " << k.Answer);
    std::vector<String> messages;
    // Ask makes the form itself, so the test reaches it only through R.Form. A refusal comes
    // through the same hook as a message box, which is handled first.
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind == mkMessageBox) {
        messages.push_back(R.Text);
        return IDOK;
      }
      auto* f = dynamic_cast<TdlgInsertCount*>(R.Form);
      if (!f) return 0;
      EXPECT_EQ(f->GetCaption(), u"插入行");
      EXPECT_EQ(f->GetLabel1()->GetCaption(), u"输入行数：");
      EXPECT_EQ(f->GetButton1()->GetCaption(), u"确定");
      EXPECT_EQ(f->GetFont()->GetCharset(), GB2312_CHARSET);
      f->GetEdtCount()->SetText(k.Typed);
      if (k.Answer == mrOk) f->GetButton1()->Click();
      return k.Answer;
    });
    EXPECT_EQ(TdlgInsertCount::Ask(nullptr, 100), k.Count);
    // This must be an ASSERT: for a refused count the next check reads messages[0], which an empty
    // vector does not have.
    ASSERT_EQ(messages.size(), k.Refused ? 1u : 0u);
    if (k.Refused) {
      EXPECT_EQ(messages[0], u"数量不能超过 100。");
    }
  }
}

TEST(FieldNames, ADoubleClickPicksTheFieldAndCloses) {
  TfrmFieldNames f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"Fields");
  for (const char16_t* n : {u"ID", u"Name", u"Price"}) f.GetListBox1()->GetItems()->Add(n);
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return 0;
    TListBox* l = f.GetListBox1();
    // Index 1 is the second item, "Name". The point 5 pixels in from the corner of its rectangle
    // lies on that row.
    const TRect r = l->ItemRect(1);
    QTest::mouseDClick(l->GetHostWidget(), Qt::LeftButton, {}, QPoint(r.Left + 5, r.Top + 5));
    return 0;
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(f.GetFieldName(), u"Name");
  // The first hook is still in scope here. The later one answers, as the mrCancel below shows.
  TModalHookScope cancel([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkModalForm) f.GetButton2()->Click();
    return 0;
  });
  EXPECT_EQ(f.ShowModal(), mrCancel);
}

TEST(TableRC, OpensOnEightByFiveAndTheArrowsStopAtOneAndThirtyTwo) {
  TfrmTableRC f(nullptr);
  EXPECT_EQ(f.GetCaption(), u"表格行列设置");
  EXPECT_EQ(f.GetLblRows()->GetCaption(), u"行数(&R)：");
  EXPECT_EQ(f.GetLblCols()->GetCaption(), u"列数(&C)：");
  EXPECT_EQ(f.GetBtnOK()->GetCaption(), u"确定");
  EXPECT_EQ(f.GetBtnCancel()->GetCaption(), u"取消");
  EXPECT_EQ(f.GetFont()->GetName(), u"宋体");
  EXPECT_EQ(f.GetFont()->GetSize(), 9);
  EXPECT_EQ(f.GetEdtRows()->GetText(), u"8");
  EXPECT_EQ(f.GetEdtCols()->GetText(), u"5");
  // From 8, 24 steps reach 32 and the other 16 must change nothing. Below, 4 steps down take the
  // columns from 5 to 1 and 36 more leave them there.
  for (Integer i = 0; i < 40; ++i) f.GetUpDown1()->Step(1);
  EXPECT_EQ(f.GetEdtRows()->GetText(), u"32");
  for (Integer i = 0; i < 40; ++i) f.GetUpDown2()->Step(-1);
  EXPECT_EQ(f.GetEdtCols()->GetText(), u"1");
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return 0;
    f.GetEdtRows()->SetText(u"12");
    f.GetBtnOK()->Click();
    return 0;
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(f.GetEdtRows()->GetText(), u"12");
}

// With the keys alone: Up and Down in a box step its number within 1..32,
// and the arrow keys on OK never put the keyboard on an up-down's arrows.
TEST(TableRC, TheArrowKeysStepTheBoxesAndOkKeepsTheKeyboardOffTheArrows) {
  TfrmTableRC f(nullptr);
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return 0;
    // The keys below are sent to the window, not to a widget, and Qt passes them to whatever has
    // the focus. That needs an active window, and ProcessMessages lets the activation take effect
    // first.
    QApplication::setActiveWindow(f.GetHostWidget()->window());
    ProcessMessages();
    auto press = [&](Qt::Key Key) {
      QTest::keyClick(f.GetHostWidget()->window()->windowHandle(), Key);
      ProcessMessages();
    };
    f.GetEdtRows()->SetFocus();
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(f.GetEdtRows()->GetText(), u"10");
    f.GetEdtCols()->SetFocus();
    // Four presses take 5 down to 1, and the last two must not go below it.
    for (Integer i = 0; i < 6; ++i) press(Qt::Key_Down);
    EXPECT_EQ(f.GetEdtCols()->GetText(), u"1");
    f.GetBtnOK()->SetFocus();
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down}) {
      press(k);
      // The focus is checked twice: as Qt sees it, where an arrow would be a QToolButton, and
      // below as the control that owns the focused window handle.
      EXPECT_FALSE(qobject_cast<QToolButton*>(QApplication::focusWidget())) << k;
      TWinControl* focused = FindControl(GetFocus());
      EXPECT_TRUE(focused != f.GetUpDown1() && focused != f.GetUpDown2()) << k;
    }
    return mrOk;
  });
  f.ShowModal();
  // Still 10 after the two presses of Up from 8, so the arrow keys pressed on OK did not step the
  // rows.
  EXPECT_EQ(f.GetEdtRows()->GetText(), u"10");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
