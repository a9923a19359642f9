// The application's hint: a control's hint shows where the user rests the
// pointer (Qt's tool-tip event), after the pauses, in the hint colour, and
// goes when the pointer leaves, at a key or after the hide pause; the
// control may change or refuse it, and a hint component on the main form
// turns the hint window into the balloon.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include "platform/controls/Application.h"
#include "platform/controls/BalloonHint.h"
#include "platform/controls/Forms.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "tests/common/PointerRest.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void Hover(TWinControl* C, QPoint At, bool Rest = true) { test::Hover(C->GetHandle(), At, Rest); }

void Wait(int Ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < Ms) ProcessMessages();
}

bool HintShown() {
  THintWindow* w = Application->GetHintWindow();
  return w && w->HandleAllocated() && IsWindowVisible(w->GetHandle());
}

struct ApplicationHint : ::testing::Test {
  TForm Form{nullptr};
  TButton* Print = new TButton(&Form);
  TButton* Plain = new TButton(&Form);
  void SetUp() override {
    // The plain hint window, whatever tests before made it.
    SetHintWindowClass(nullptr);
    Application->SetShowHint(false);
    Application->SetShowHint(true);
    Application->SetHintPause(0);
    Application->SetHintShortPause(0);
    Application->SetHintHidePause(2500);
    Form.SetBounds(100, 100, 300, 200);
    Print->SetParent(&Form);
    Print->SetBounds(10, 10, 80, 24);
    Print->SetHint(u"Print the sheet|Prints every page of the sheet");
    Print->SetShowHint(true);
    Plain->SetParent(&Form);
    Plain->SetBounds(10, 60, 80, 24);
    Plain->SetHint(u"never shown");
    Form.Show();
    ProcessMessages();
  }
  void TearDown() override {
    Application->CancelHint();
    Application->SetHintPause(500);
    Application->SetHintShortPause(50);
  }
};

TEST_F(ApplicationHint, Resting_OnAButtonShowsItsShortHintInTheHintColourUntilThePointerLeaves) {
  Application->SetHintColor(clYellow);
  Hover(Print, QPoint(20, 12));
  ASSERT_TRUE(HintShown());
  THintWindow* w = Application->GetHintWindow();
  EXPECT_EQ(w->GetCaption(), u"Print the sheet");
  EXPECT_EQ(Application->GetHintControl(), Print);
  ProcessMessages();
  const QImage* shown = GetWindowImage(w->GetHandle());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->pixel(1, 1) & 0xFFFFFF, 0xFFFF00u);
  // Below the pointer.
  TRect r;
  GetWindowRect(w->GetHandle(), &r);
  const TPoint pointer = Print->ClientToScreen(TPoint{20, 12});
  EXPECT_EQ(r.Left, pointer.X);
  EXPECT_GT(r.Top, pointer.Y);
  // Moving within the button keeps it; off the button ends it.
  Hover(Print, QPoint(40, 14), false);
  EXPECT_TRUE(HintShown());
  Hover(&Form, QPoint(200, 150), false);
  EXPECT_FALSE(HintShown());
  EXPECT_EQ(Application->GetHintControl(), nullptr);
  Application->SetHintColor(clInfoBk);
}

TEST_F(ApplicationHint, NoHintWithoutShowHintOrWithTheApplicationsOff) {
  Hover(Plain, QPoint(20, 12));
  EXPECT_FALSE(HintShown());
  Form.SetShowHint(true);  // the button takes it from its parent
  Hover(Plain, QPoint(20, 12));
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(Application->GetHintWindow()->GetCaption(), u"never shown");
  Application->SetShowHint(false);
  EXPECT_EQ(Application->GetHintWindow(), nullptr);
  Hover(Print, QPoint(20, 12));
  EXPECT_EQ(Application->GetHintControl(), nullptr);
  Application->SetShowHint(true);
}

TEST_F(ApplicationHint, ThePausesAndTheInputThatEndsAHint) {
  Application->SetHintPause(300);
  Hover(Print, QPoint(20, 12));
  EXPECT_FALSE(HintShown()) << "shown before the pause";
  Wait(450);
  EXPECT_TRUE(HintShown());
  // A key ends it.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(GetWindowWidget(Print->GetHandle()), &key);
  EXPECT_FALSE(HintShown());
  // The hide pause ends it too.
  Application->SetHintPause(0);
  Application->SetHintHidePause(150);
  Hover(Print, QPoint(20, 12));
  EXPECT_TRUE(HintShown());
  Wait(300);
  EXPECT_FALSE(HintShown());
  // From one hint straight to the next: the short pause.
  Application->SetHintHidePause(2500);
  Application->SetHintPause(5000);
  Form.SetShowHint(true);
  Application->ActivateHint(Print->ClientToScreen(TPoint{20, 12}));
  ASSERT_TRUE(HintShown());
  Hover(Plain, QPoint(20, 12));
  EXPECT_TRUE(HintShown()) << "the short pause is 0";
  EXPECT_EQ(Application->GetHintControl(), Plain);
}

// A control that changes its hint's text, or refuses it.
struct Particular : TButton {
  using TButton::TButton;
  bool Refuse = false;
  void CMHintShow(TMessage& Message) override {
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    info->HintStr = u"for " + info->HintStr;
    Message.Result = Refuse ? 1 : 0;
  }
};

TEST_F(ApplicationHint, TheControlMayChangeOrRefuseItsHint) {
  auto* p = new Particular(&Form);
  p->SetParent(&Form);
  p->SetBounds(120, 10, 80, 24);
  p->SetHint(u"you");
  p->SetShowHint(true);
  Hover(p, QPoint(10, 10));
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(Application->GetHintWindow()->GetCaption(), u"for you");
  Application->CancelHint();
  p->Refuse = true;
  Hover(p, QPoint(10, 10));
  EXPECT_FALSE(HintShown());
}

TEST_F(ApplicationHint, AHintComponentOnTheMainFormMakesTheHintABalloon) {
  TForm main(nullptr);
  TCustomForm* oldMain = Application->GetMainForm();
  Application->SetMainForm(&main);
  auto* kh = new TKelHint(&main);
  kh->SetTitle(u"Printing");
  kh->SetHintStyle(hsLumiHint);
  auto* balloon = dynamic_cast<TLumiHint*>(Application->GetHintWindow());
  ASSERT_NE(balloon, nullptr);
  Hover(Print, QPoint(20, 12));
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(balloon->GetCaption(), u"Printing\r\nPrint the sheet");
  Application->CancelHint();
  Application->SetMainForm(oldMain);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
