// The tab strip and the keyboard, with key events sent to the form's window
// as a user's keys arrive: the page keys from anywhere in the form, the
// strip as a tab stop, and the one OnChange each choice runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <vector>

#include "platform/controls/CustomControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/controls/TabControl.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

template <class T>
T* Put(TWinControl* Parent, Integer Left, Integer Top, Integer Width = 80, Integer Height = 22) {
  auto* c = new T(Parent->GetOwner() ? Parent->GetOwner() : Parent);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

TWinControl* Focused() { return FindControl(GetFocus()); }

// A form with a strip of three tabs over a page holding a list, an edit
// and a button, as a dialog has them.
struct TabForm : ::testing::Test {
  TForm Form{nullptr};
  TTabControl* Tabs = Put<TTabControl>(&Form, 8, 8, 280, 26);
  TCustomControl* Page = Put<TCustomControl>(&Form, 8, 34, 280, 120);
  TListBox* List = Put<TListBox>(Page, 8, 8, 100, 100);
  TEdit* Edit = Put<TEdit>(Page, 120, 8);
  TButton* Ok = Put<TButton>(&Form, 200, 160);
  std::vector<Integer> Changes;

  void SetUp() override {
    Form.SetBounds(40, 40, 300, 200);
    for (const char16_t* c : {u"One", u"Two", u"Three"}) Tabs->AddTab(c);
    for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j"}) List->GetItems()->Add(s);
    Tabs->SetOnChange([this](Integer Index) { Changes.push_back(Index); });
    Form.Show();
    QApplication::setActiveWindow(Form.GetHostWidget()->window());
    ProcessMessages();
  }
  void Press(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(Form.GetHostWidget()->window()->windowHandle(), Key, Mods);
    ProcessMessages();
  }
};

TEST_F(TabForm, ThePageKeysTurnThePagesFromAnywhereInTheFormGoingRound) {
  struct Step {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    Integer Tab;
  };
  const Step steps[] = {
      {Qt::Key_Tab, Qt::ControlModifier, 1},    {Qt::Key_PageDown, Qt::ControlModifier, 2},
      {Qt::Key_Tab, Qt::ControlModifier, 0},    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
      {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_PageUp, Qt::ControlModifier, 0},
      {Qt::Key_PageUp, Qt::ControlModifier, 2},
  };
  for (TWinControl* at : std::initializer_list<TWinControl*>{List, Edit, Ok, Tabs}) {
    SCOPED_TRACE(StringToUtf8(at->ClassName()));
    Tabs->SetTabIndex(0);
    List->SetItemIndex(0);
    Edit->SetText(u"x");
    at->SetFocus();
    ProcessMessages();
    Changes.clear();
    std::vector<Integer> want;
    for (const Step& s : steps) {
      Press(s.Key, s.Mods);
      EXPECT_EQ(Tabs->GetTabIndex(), s.Tab) << s.Key;
      want.push_back(s.Tab);
    }
    EXPECT_EQ(Changes, want) << "one OnChange for each key, as for a click";
    EXPECT_EQ(Focused(), at) << "the keyboard stays where it was";
    EXPECT_EQ(List->GetItemIndex(), 0) << "the list does not see the page keys";
    EXPECT_EQ(Edit->GetText(), u"x");
  }
}

TEST_F(TabForm, TheStripIsATabStopWhoseArrowKeysChooseTheTab) {
  Ok->SetFocus();
  ProcessMessages();
  Press(Qt::Key_Tab);
  ASSERT_EQ(Focused(), Tabs) << "the strip comes first in the form's order";
  Press(Qt::Key_Right);
  Press(Qt::Key_Right);
  EXPECT_EQ(Tabs->GetTabIndex(), 2);
  Press(Qt::Key_Left);
  EXPECT_EQ(Tabs->GetTabIndex(), 1);
  EXPECT_EQ(Changes, (std::vector<Integer>{1, 2, 1}));
  // The program's choice is no user's.
  Tabs->SetTabIndex(0);
  EXPECT_EQ(Changes.size(), 3u);
  Press(Qt::Key_Tab);
  EXPECT_EQ(Focused(), List);
  // A strip not shown turns nothing.
  Tabs->SetVisible(false);
  Press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(Tabs->GetTabIndex(), 0);
}

// In a page holding a strip of its own, the inner strip takes the keys; a
// form without a strip leaves Ctrl+PgDn to the control.
TEST_F(TabForm, TheStripNearestTheKeyboardTakesThePageKeys) {
  auto* inner = Put<TTabControl>(Page, 120, 40, 150, 26);
  inner->AddTab(u"x");
  inner->AddTab(u"y");
  auto* innerEdit = Put<TEdit>(Page, 120, 70);
  ProcessMessages();
  innerEdit->SetFocus();
  Press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(inner->GetTabIndex(), 1);
  EXPECT_EQ(Tabs->GetTabIndex(), 0);
  Ok->SetFocus();
  Press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Tabs->GetTabIndex(), 1);
  EXPECT_EQ(inner->GetTabIndex(), 1);

  delete Tabs;
  delete inner;
  List->SetItemIndex(0);
  List->SetFocus();
  Press(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_GT(List->GetItemIndex(), 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
