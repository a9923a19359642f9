// The small standard controls through their Qt widgets: the state the
// control keeps, what a click or a choice in the widget changes, and what
// a button does to its form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

template <class T>
T* Put(TForm& F, Integer Left, Integer Top, Integer Width = 80, Integer Height = 22) {
  auto* c = new T(&F);
  c->SetParent(&F);
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

struct Shown {
  TForm Form{nullptr};
  Shown() { Form.SetBounds(0, 0, 300, 200); }
  void Show() {
    Form.Show();
    ProcessMessages();
  }
};

TEST(StdCtrls, ComboBoxKeepsItsChoiceInsideItsItems) {
  Shown s;
  auto* c = Put<TComboBox>(s.Form, 8, 8);
  c->GetItems()->Add(u"a");
  c->GetItems()->Add(u"b");
  c->SetItemIndex(1);
  EXPECT_EQ(c->GetText(), u"b");
  for (Integer bad : {2, -5, 100}) {
    c->SetItemIndex(bad);
    EXPECT_EQ(c->GetItemIndex(), -1) << bad;
    EXPECT_EQ(c->GetText(), u"");
  }
  c->SetItemIndex(1);
  s.Show();
  auto* w = qobject_cast<QComboBox*>(c->GetWidget());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->count(), 2);
  EXPECT_EQ(w->currentIndex(), 1) << "the window takes the state set before it";
  Integer changes = 0;
  c->SetOnChange([&](TObject*) { ++changes; });
  w->setCurrentIndex(0);
  EXPECT_EQ(c->GetItemIndex(), 0);
  EXPECT_EQ(changes, 1);
  c->SetItemIndex(1);
  EXPECT_EQ(w->currentIndex(), 1);
  EXPECT_EQ(changes, 1) << "a choice made by the program is no user change";
  // Items changed under a shown list: the choice goes when its item goes.
  c->GetItems()->Delete(1);
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(w->count(), 1);
}

// Boxes a person types into or picks from stay window-white on a grey
// form, as they do when they are enabled; only the form's own face is grey.
TEST(StdCtrls, InputBoxesKeepTheWindowColourOnTheFormsFace) {
  Shown s;
  auto* edit = Put<TEdit>(s.Form, 8, 8);
  auto* memo = Put<TMemo>(s.Form, 8, 40, 80, 40);
  auto* mask = Put<TMaskEdit>(s.Form, 8, 90);
  auto* list = Put<TListBox>(s.Form, 100, 8, 80, 60);
  s.Show();
  for (TControl* c : std::initializer_list<TControl*>{edit, memo, mask, list}) {
    EXPECT_EQ(c->GetColor(), clWindow) << StringToUtf8(c->ClassName());
    EXPECT_FALSE(c->GetParentColor());
  }
  const QImage face = GetWindowWidget(s.Form.GetHandle())->grab().toImage();
  EXPECT_EQ(face.pixel(48, 19) & 0xFFFFFF, 0xFFFFFFu) << "inside the edit box";
  EXPECT_NE(face.pixel(250, 150) & 0xFFFFFF, 0xFFFFFFu) << "the form's face";
}

TEST(StdCtrls, RadioButtonsOfOneParentAreOneGroup) {
  // On the mark: without a caption it is all a click can hit.
  const QPoint Mark(6, 11);
  Shown s;
  auto* a = Put<TRadioButton>(s.Form, 8, 8);
  auto* b = Put<TRadioButton>(s.Form, 8, 40);
  auto* box = Put<TCheckBox>(s.Form, 8, 72);
  box->SetChecked(true);
  a->SetChecked(true);
  s.Show();
  Integer clicks = 0, aClicks = 0;
  b->SetOnClick([&](TObject*) { ++clicks; });
  a->SetOnClick([&](TObject*) { ++aClicks; });
  QTest::mouseClick(b->GetWidget(), Qt::LeftButton, Qt::NoModifier, Mark);
  EXPECT_TRUE(b->GetChecked());
  EXPECT_FALSE(a->GetChecked());
  EXPECT_TRUE(box->GetChecked()) << "a check box is no member of the group";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(aClicks, 0) << "the one unchecked is not clicked";
  // A click on the checked one keeps it checked.
  QTest::mouseClick(b->GetWidget(), Qt::LeftButton, Qt::NoModifier, Mark);
  EXPECT_TRUE(b->GetChecked());
  QTest::mouseClick(box->GetWidget(), Qt::LeftButton, Qt::NoModifier, Mark);
  EXPECT_FALSE(box->GetChecked());
}

TEST(StdCtrls, AButtonGivesItsFormItsModalResult) {
  TForm f(nullptr);
  f.SetBounds(0, 0, 200, 100);
  auto* ok = Put<TButton>(f, 8, 8);
  ok->SetModalResult(mrOk);
  auto* other = Put<TButton>(f, 100, 8);
  Integer clicks = 0;
  other->SetOnClick([&](TObject*) { ++clicks; });
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return 0;
    QTest::mouseClick(other->GetWidget(), Qt::LeftButton);
    EXPECT_EQ(f.GetModalResult(), mrNone) << "a button without a result keeps the form up";
    QTest::mouseClick(ok->GetWidget(), Qt::LeftButton);
    return 0;
  });
  EXPECT_EQ(f.ShowModal(), mrOk);
  EXPECT_EQ(clicks, 1);
}

TEST(StdCtrls, UpDownReadsAndWritesItsAssociatesNumber) {
  Shown s;
  auto* e = Put<TEdit>(s.Form, 8, 8);
  auto* u = Put<TUpDown>(s.Form, 90, 8, 16, 22);
  u->SetPosition(10);
  u->SetAssociate(e);
  EXPECT_EQ(e->GetText(), u"10");
  struct Case {
    const char16_t* Typed;
    Integer Position;
  };
  // Kept inside 0..100; no number keeps the last position.
  const Case cases[] = {{u"42", 42}, {u" 7 ", 7}, {u"500", 100}, {u"-3", 0}, {u"x", 0}, {u"", 0}, {u"55", 55}};
  for (const Case& c : cases) {
    e->SetText(c.Typed);
    EXPECT_EQ(u->GetPosition(), c.Position) << String(c.Typed).size();
  }
  s.Show();
  auto arrows = u->GetWidget()->findChildren<QToolButton*>();
  ASSERT_EQ(arrows.size(), 2);
  QTest::mouseClick(arrows[0], Qt::LeftButton);
  EXPECT_EQ(e->GetText(), u"56");
  QTest::mouseClick(arrows[1], Qt::LeftButton);
  QTest::mouseClick(arrows[1], Qt::LeftButton);
  EXPECT_EQ(u->GetPosition(), 54);
  u->SetPosition(100);
  u->Step(1);
  EXPECT_EQ(u->GetPosition(), 100);
  // The associate may go first.
  delete e;
  EXPECT_EQ(u->GetAssociate(), nullptr);
  u->Step(-1);
  EXPECT_EQ(u->GetPosition(), 99);
}

// Up and Down in the associate step the position as the arrows do, within
// the range or round it; the arrows themselves never take the keyboard.
TEST(StdCtrls, UpDownStepsWithTheArrowKeysOfItsAssociate) {
  Shown s;
  auto* e = Put<TEdit>(s.Form, 8, 8);
  auto* u = Put<TUpDown>(s.Form, 90, 8, 16, 22);
  auto* ok = Put<TButton>(s.Form, 8, 100);
  u->SetMin(1);
  u->SetMax(7);
  u->SetIncrement(2);
  u->SetAssociate(e);
  u->SetPosition(3);
  EXPECT_TRUE(u->GetArrowKeys());
  EXPECT_FALSE(u->GetWrap());
  Integer clicks = 0, changes = 0;
  u->SetOnClick([&](TObject*) { ++clicks; });
  e->SetOnChange([&](TObject*) { ++changes; });
  s.Show();
  QApplication::setActiveWindow(s.Form.GetHostWidget()->window());
  e->SetFocus();
  ProcessMessages();
  auto press = [&](Qt::Key Key) {
    QTest::keyClick(s.Form.GetHostWidget()->window()->windowHandle(), Key);
    ProcessMessages();
  };
  struct Step {
    Qt::Key Key;
    bool Wrap;
    const char16_t* Text;
  };
  const Step steps[] = {{Qt::Key_Up, false, u"5"},   {Qt::Key_Up, false, u"7"},  {Qt::Key_Up, false, u"7"},
                        {Qt::Key_Down, false, u"5"}, {Qt::Key_Up, true, u"7"},   {Qt::Key_Up, true, u"2"},
                        {Qt::Key_Down, true, u"7"},  {Qt::Key_Down, false, u"5"}};
  Integer n = 0;
  for (const Step& k : steps) {
    u->SetWrap(k.Wrap);
    press(k.Key);
    ++n;
    EXPECT_EQ(e->GetText(), k.Text) << n;
    EXPECT_EQ(clicks, n) << "each key runs OnClick, as each click on an arrow does";
  }
  EXPECT_GE(changes, 6);
  EXPECT_EQ(FindControl(GetFocus()), e);
  // What the user typed is where the step starts.
  e->SetText(u"2");
  press(Qt::Key_Up);
  EXPECT_EQ(e->GetText(), u"4");
  u->SetArrowKeys(false);
  press(Qt::Key_Up);
  EXPECT_EQ(e->GetText(), u"4");
  u->SetArrowKeys(true);

  // Neither Tab nor the arrow keys on a button bring the keyboard to the
  // arrows.
  ok->SetFocus();
  ProcessMessages();
  for (Qt::Key k : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Right}) {
    press(k);
    EXPECT_FALSE(qobject_cast<QToolButton*>(QApplication::focusWidget())) << k;
    EXPECT_NE(FindControl(GetFocus()), u) << k;
  }
  // The up-down may go first; its associate keeps its own keys.
  delete u;
  e->SetFocus();
  e->SetText(u"3");
  press(Qt::Key_Up);
  EXPECT_EQ(e->GetText(), u"3");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
