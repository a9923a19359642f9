// The wheel on a control, from Qt's wheel events: OnMouseWheel sees each
// turn first; the turns it leaves add up, and every whole notch raises
// OnMouseWheelDown or OnMouseWheelUp; a turn the control does not take
// goes on to its parent. A list box scrolls three lines a notch.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/controls/CustomControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void Turn(TWinControl* C, int Delta) {
  QWidget* w = GetWindowWidget(C->GetHandle());
  QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, Delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}

TEST(MouseWheel, TurnsAddUpToNotchesAndWhatIsNotTakenGoesToTheParent) {
  struct Case {
    const char* Name;
    std::vector<int> Deltas;
    bool TurnHandled;   // OnMouseWheel takes every turn
    bool NotchHandled;  // OnMouseWheelDown / Up take their notches
    int Downs, Ups, ToParent;
  };
  const Case cases[] = {
      {"a notch down", {-120}, false, true, 1, 0, 0},
      {"a notch up", {120}, false, true, 0, 1, 0},
      {"two notches in one turn", {-240}, false, true, 2, 0, 0},
      // Before the control has taken a notch, its fractions go on as well.
      {"four quarters make one notch", {-30, -30, -30, -30}, false, true, 1, 0, 3},
      {"fractions after a taken notch stay", {-120, -30, -30, -30, -30}, false, true, 2, 0, 0},
      {"what is left over carries", {-100, -100, -100}, false, true, 2, 0, 1},
      {"turning back takes away", {-60, 60, -60, -60}, false, true, 1, 0, 3},
      {"OnMouseWheel takes the turn", {-120, -30}, true, true, 0, 0, 0},
      {"notches not handled go on", {-120, 120}, false, false, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 200);
    auto* ctl = new TCustomControl(&form);
    ctl->SetParent(&form);
    ctl->SetBounds(10, 10, 100, 80);
    int turns = 0, downs = 0, ups = 0, toParent = 0;
    ctl->SetOnMouseWheel([&](TObject*, TShiftState, Integer, TPoint, bool& Handled) {
      ++turns;
      Handled = c.TurnHandled;
    });
    ctl->SetOnMouseWheelDown([&](TObject*, TShiftState, TPoint, bool& Handled) {
      ++downs;
      Handled = c.NotchHandled;
    });
    ctl->SetOnMouseWheelUp([&](TObject*, TShiftState, TPoint, bool& Handled) {
      ++ups;
      Handled = c.NotchHandled;
    });
    form.SetOnMouseWheel([&](TObject*, TShiftState, Integer, TPoint, bool& Handled) {
      ++toParent;
      Handled = true;
    });
    form.Show();
    ProcessMessages();
    for (int d : c.Deltas) Turn(ctl, d);
    EXPECT_EQ(turns, static_cast<int>(c.Deltas.size()));
    EXPECT_EQ(downs, c.Downs);
    EXPECT_EQ(ups, c.Ups);
    EXPECT_EQ(toParent, c.ToParent);
  }
}

TEST(MouseWheel, AListScrollsThreeLinesANotchAndKeepsItsFractions) {
  TForm form(nullptr);
  form.SetBounds(40, 40, 300, 300);
  auto* list = new TListBox(&form);
  list->SetParent(&form);
  list->SetBounds(10, 10, 150, 120);
  for (int i = 0; i < 60; ++i) list->GetItems()->Add(u"item " + IntToStr(i));
  int toParent = 0;
  form.SetOnMouseWheel([&](TObject*, TShiftState, Integer, TPoint, bool& Handled) {
    ++toParent;
    Handled = true;
  });
  form.Show();
  ProcessMessages();
  for (int i = 0; i < 3; ++i) Turn(list, -40);
  EXPECT_EQ(list->GetTopIndex(), 3);
  Turn(list, -60);
  EXPECT_EQ(list->GetTopIndex(), 3);
  Turn(list, -60);
  EXPECT_EQ(list->GetTopIndex(), 6);
  Turn(list, 240);
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(toParent, 0) << "the list takes every turn over it";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
