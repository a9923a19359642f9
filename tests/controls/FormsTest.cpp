// Forms, the application's message boxes, popup menus, timers and the
// screen, all answered by the modal hook so nothing waits for a person.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Menus.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/controls/Timer.h"
#include "platform/rtl/Classes.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/common/TabKey.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// No modal result is set here, so the hook's return value becomes what ShowModal returns. The hook
// runs between OnShow and OnHide, while the form is on screen, and the form is hidden again before
// ShowModal comes back.
TEST(Forms, ModalFormIsAnsweredByTheHook) {
  TForm form(nullptr);
  form.SetCaption(u"Settings");
  std::vector<String> shown;
  form.SetOnShow([&](TObject*) { shown.push_back(u"show"); });
  form.SetOnHide([&](TObject*) { shown.push_back(u"hide"); });
  bool visibleInside = false;
  // The lambda writes to locals by reference, so the scope is declared after them and goes before
  // they do.
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    EXPECT_EQ(r.Kind, mkModalForm);
    EXPECT_EQ(r.Form, &form);
    visibleInside = r.Form->GetVisible() && IsWindowVisible(r.Form->GetHandle());
    return mrOk;
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_TRUE(visibleInside);
  EXPECT_FALSE(form.GetVisible());
  EXPECT_EQ(shown, (std::vector<String>{u"show", u"hide"}));
  EXPECT_EQ(form.GetText(), u"Settings");
}

// A result set on the form beats the hook's return value: mrYes comes back although the hook
// answers mrNo. While the dialog is modal, the other form's window is disabled, and it is enabled
// again once ShowModal returns.
TEST(Forms, ModalResultSetInsideWinsAndOtherFormsWait) {
  TForm main(nullptr), dialog(nullptr);
  main.Show();
  // Starts as the opposite of what is expected, so a hook that never ran fails the check.
  bool mainEnabledInside = true;
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    mainEnabledInside = IsWindowEnabled(main.GetHandle()) != 0;
    r.Form->SetModalResult(mrYes);
    return mrNo;
  });
  EXPECT_EQ(dialog.ShowModal(), mrYes);
  EXPECT_FALSE(mainEnabledInside);
  EXPECT_TRUE(IsWindowEnabled(main.GetHandle()));
  // A form that is already visible cannot be turned modal: ShowModal throws and the hook is not
  // what answers.
  dialog.Show();
  EXPECT_THROW(dialog.ShowModal(), EInvalidOperation);
}

// The keyboard starts on the lowest tab stop that can take it: not a
// label, nor a disabled or hidden control, nor one first only by when it
// was made; a chosen active control wins.
TEST(Forms, AModalFormOpensWithTheKeyboardOnItsFirstTabStop) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  // Gives each control its parent before its bounds, so the bounds are relative to the form, and
  // hands it back as a TWinControl for the calls below.
  auto put = [&](TWinControl* c, Integer top) {
    c->SetParent(&form);
    c->SetBounds(8, top, 100, 22);
    return c;
  };
  auto* label = put(new TLabel(&form), 8);
  auto* later = put(new TButton(&form), 32);
  auto* disabled = put(new TButton(&form), 56);
  auto* hidden = put(new TCheckBox(&form), 80);
  auto* first = put(new TCheckBox(&form), 104);
  disabled->SetEnabled(false);
  hidden->SetVisible(false);
  // The label claims position 0 last, so by tab order alone it would compete for the keyboard. The
  // assertion below makes sure that first also precedes later, although later was created earlier;
  // otherwise the test could pass on creation order.
  first->SetTabOrder(0);
  label->SetTabOrder(0);
  ASSERT_LT(first->GetTabOrder(), later->GetTabOrder());
  TWinControl* focused = nullptr;
  TModalHookScope scope([&](TModalRequest&) -> Integer {
    // The focus has to be read inside the hook, because the form is hidden again once ShowModal
    // returns.
    focused = FindControl(GetFocus());
    return mrOk;
  });
  form.ShowModal();
  EXPECT_EQ(focused, first);
  // With first out of the running, the label, the disabled button and the hidden box are still
  // passed over, which leaves later.
  first->SetEnabled(false);
  form.ShowModal();
  EXPECT_EQ(focused, later);
  // The control is named while it is still disabled and enabled only afterwards: what counts is
  // whether it can take the keyboard when the form shows. Without the choice, later would win
  // again, as in the run before.
  form.SetActiveControl(disabled);
  disabled->SetEnabled(true);
  form.ShowModal();
  EXPECT_EQ(focused, disabled);
}

// An active control named before the form shows is entered when it shows:
// an edit selects its text, so what is typed at once replaces it.
TEST(Forms, TheActiveControlNamedBeforeShowingIsEnteredAndAnEditTakesTypingAtOnce) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  // Created ahead of the edit, the button would be the natural first stop, so focus on the edit
  // can only come from SetActiveControl.
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetBounds(8, 8, 80, 24);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(8, 40, 80, 22);
  edit->SetText(u"8");
  int entered = 0;
  edit->SetOnEnter([&](TObject*) { ++entered; });
  form.SetActiveControl(edit);
  TModalHookScope scope([&](TModalRequest&) -> Integer {
    // Messages still queued from the showing run first, so entry and selection are settled before
    // the keys arrive. The "1" then replaces the selected "8" and the "2" follows it, giving "12";
    // without the selection the 8 would survive in the text.
    ProcessMessages();
    QTest::keyClicks(KeyboardWidget(), "12");
    return mrOk;
  });
  form.ShowModal();
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(edit->GetText(), u"12");
}

// One Tab is one step through the tab stops, however its press and release
// reach the controls (a test tool sends both to the control it started on).
TEST(Forms, OneTabMovesTheKeyboardOneStop) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  std::vector<TWinControl*> stops;
  for (Integer i = 0; i < 3; ++i) {
    auto* b = new TButton(&form);
    b->SetParent(&form);
    b->SetBounds(8, 8 + 30 * i, 100, 22);
    stops.push_back(b);
  }
  form.Show();
  stops[0]->SetFocus();
  ProcessMessages();
  ASSERT_EQ(FindControl(GetFocus()), stops[0]);
  // The index wraps round: steps 1, 2 and 3 expect stops 1, 2 and 0, so the third Tab returns from
  // the last button to the first. A Tab handled on both press and release would skip a stop and
  // fail at step 1.
  for (size_t i = 1; i <= 3; ++i) {
    // The focused widget is looked up anew each time, since the previous step moved it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ProcessMessages();
    EXPECT_EQ(FindControl(GetFocus()), stops[i % 3]) << i;
  }
  // The keyboard is back on stop 0, so one step backwards wraps to stop 2.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ProcessMessages();
  EXPECT_EQ(FindControl(GetFocus()), stops[2]);
  form.Hide();
}

// Goes from the control's handle to its widget, then to the top-level widget and its native
// window. The result is null when there is no widget or the top-level widget has no native window
// yet, so callers check before using it.
QWindow* WindowOf(TWinControl& C) {
  QWidget* w = GetWindowWidget(C.GetHandle());
  return w ? w->window()->windowHandle() : nullptr;
}

TEST(Forms, AModalFormStandsOnItsOwnersWindowAndNoOtherFormTakesInput) {
  TForm owner(nullptr), other(nullptr);
  other.SetBounds(400, 40, 200, 200);
  auto* list = new TListBox(&other);
  list->SetParent(&other);
  list->SetBounds(0, 0, 150, 150);
  for (const char16_t* s : {u"a", u"b", u"c"}) list->GetItems()->Add(s);
  owner.Show();
  other.Show();
  ProcessMessages();
  // Declared after owner, so it is destroyed while its owner still exists.
  TForm dialog(&owner);
  QWindow* transient = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  // These start at the values of an ordinary window, so a dialog without a native window fails the
  // checks below instead of passing them.
  Qt::WindowType type = Qt::Window;
  // Transient parent, modality and type are recorded here because they hold only for the modal
  // showing; the checks further down find them reset after it.
  TModalHookScope scope([&](TModalRequest&) -> Integer {
    QWindow* w = WindowOf(dialog);
    transient = w ? w->transientParent() : nullptr;
    modality = w ? w->modality() : Qt::NonModal;
    type = w ? w->type() : Qt::Window;
    // The same point is clicked again after the dialog closes and then selects row 1. That shows
    // the click is well aimed, so an index of -1 here means it was blocked and not that it missed.
    QTest::mouseClick(GetWindowWidget(list->GetHandle()), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    ProcessMessages();
    return mrOk;
  });
  dialog.ShowModal();
  EXPECT_EQ(transient, WindowOf(owner));
  // A window manager writes down and keeps to the transient parent of a
  // dialog-type window only.
  EXPECT_EQ(type, Qt::Dialog);
  EXPECT_NE(modality, Qt::NonModal);
  EXPECT_EQ(list->GetItemIndex(), -1) << "the click reached a form the modal form disabled";
  // Closed, the form stands alone again and the other form takes clicks.
  ASSERT_NE(WindowOf(dialog), nullptr);
  EXPECT_EQ(WindowOf(dialog)->transientParent(), nullptr);
  EXPECT_EQ(WindowOf(dialog)->modality(), Qt::NonModal);
  QTest::mouseClick(GetWindowWidget(list->GetHandle()), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
  ProcessMessages();
  EXPECT_EQ(list->GetItemIndex(), 1);
  // Shown modelessly it is a window of its own again, where it was.
  dialog.SetBounds(120, 90, 260, 180);
  // Taken before the window type changes, as the reference for the geometry after the modal
  // showing.
  const QRect placed = GetWindowWidget(dialog.GetHandle())->window()->geometry();
  dialog.Show();
  ProcessMessages();
  EXPECT_EQ(WindowOf(dialog)->type(), Qt::Window);
  EXPECT_EQ(WindowOf(dialog)->transientParent(), nullptr);
  dialog.Hide();
  // Made a dialog window for a modal showing and back, it keeps its place.
  dialog.ShowModal();
  EXPECT_EQ(GetWindowWidget(dialog.GetHandle())->window()->geometry(), placed);
  // TRect holds edges, not sizes: 120 + 260 = 380 and 90 + 180 = 270.
  EXPECT_EQ(dialog.GetBoundsRect(), (TRect{120, 90, 380, 270}));
}

// A form without an owner, opened while the keyboard is in a window of
// the program's own (no form of ours), stands on that window.
TEST(Forms, AnOwnerlessModalFormStandsOnTheActiveWindow) {
  QWidget program;
  auto* edit = new QLineEdit(&program);
  program.resize(300, 200);
  program.show();
  program.activateWindow();
  edit->setFocus();
  // Activation and focus arrive as events, so they are processed before the focus is checked.
  ProcessMessages();
  ASSERT_EQ(GetFocus(), nullptr) << "the keyboard is in no window of ours";
  // There is no owner to stand on, so the transient parent can only come from the window that is
  // active when ShowModal runs.
  TForm dialog(nullptr);
  QWindow* transient = nullptr;
  TModalHookScope scope([&](TModalRequest&) -> Integer {
    transient = WindowOf(dialog) ? WindowOf(dialog)->transientParent() : nullptr;
    return mrOk;
  });
  dialog.ShowModal();
  EXPECT_EQ(transient, program.windowHandle());
}

// Two handlers decide in turn: OnCloseQuery may refuse outright, and OnClose then picks what
// closing means, from nothing (caNone) through hiding to freeing the form.
TEST(Forms, CloseAsksCloseQueryAndOnClose) {
  TForm form(nullptr);
  form.Show();
  bool allow = false;
  TCloseAction action = caHide;
  form.SetOnCloseQuery([&](TObject*, bool& can) { can = allow; });
  form.SetOnClose([&](TObject*, TCloseAction& a) { a = action; });
  // The action is already caHide, so only the refused query keeps the form visible here.
  form.Close();
  EXPECT_TRUE(form.GetVisible());
  allow = true;
  action = caNone;
  form.Close();
  EXPECT_TRUE(form.GetVisible());
  action = caHide;
  SendMessage(form.GetHandle(), WM_CLOSE, 0, 0);  // the window's close box
  EXPECT_FALSE(form.GetVisible());
  // Hiding keeps the window handle, so the form can be shown again without a new window.
  EXPECT_TRUE(form.HandleAllocated());

  bool destroyed = false;
  // The destructor raises a flag outside the object, so the test can see the deletion without
  // touching freed memory.
  struct Watched : TForm {
    bool* Flag;
    Watched(bool* f) : TForm(nullptr), Flag(f) {}
    ~Watched() override { *Flag = true; }
  };
  // On the heap because caFree makes the form delete itself. The test must neither delete it nor
  // use the pointer after the messages are processed.
  auto* freed = new Watched(&destroyed);
  freed->SetOnClose([](TObject*, TCloseAction& a) { a = caFree; });
  freed->Show();
  freed->Close();
  EXPECT_FALSE(destroyed);  // released after the messages now queued
  ProcessMessages();
  EXPECT_TRUE(destroyed);
}

TEST(Forms, MessageBoxIsAnsweredByTheHook) {
  TModalRequest seen;
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    // The request is copied out, since the reference belongs to the call in progress and the
    // fields are checked after the box has closed.
    seen = r;
    return IDNO;
  });
  EXPECT_EQ(Application->MessageBox(u"Delete the rows?", u"Grid", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen.Kind, mkMessageBox);
  EXPECT_EQ(seen.Text, u"Delete the rows?");
  EXPECT_EQ(seen.Caption, u"Grid");
  EXPECT_EQ(seen.Flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST(Forms, WithoutHookAndWithoutDisplayTheDefaultButtonAnswers) {
  // Everything below relies on this: with a display and no hook, a real box would open and wait
  // for a person.
  ASSERT_TRUE(NoDisplayToAsk());
  // The default-button flag selects by position among Yes, No, Cancel: none gives the first, 2 the
  // second and 3 the third. A lone OK has no third button, so the answer falls back to IDOK.
  EXPECT_EQ(Application->MessageBox(u"?", u"", MB_YESNO), IDYES);
  EXPECT_EQ(Application->MessageBox(u"?", u"", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(Application->MessageBox(u"?", u"", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
  EXPECT_EQ(Application->MessageBox(u"?", u"", MB_OK | MB_DEFBUTTON3), IDOK);
  TForm form(nullptr);
  // A modal form that nobody can answer counts as cancelled.
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(Forms, ExceptionsInHandlersAreReportedNotThrownIntoTheEventLoop) {
  TForm form(nullptr);
  form.SetOnResize([](TObject*) { throw EInvalidOperation(u"boom"); });
  String reported;
  Application->SetOnException([&](TObject*, const std::exception& e) { reported = Utf8ToString(e.what()); });
  // The window is created first, so the SetBounds below resizes a real window and sets off the
  // throwing handler.
  form.HandleNeeded();
  form.SetBounds(0, 0, 111, 99);
  // Application outlives this test while the handler refers to a local string, so it has to be
  // removed before the test returns.
  Application->SetOnException(nullptr);
  EXPECT_EQ(reported, u"boom");
}

TEST(Menus, PopupRunsTheItemTheHookChoosesAndRadioItemsExcludeEachOther) {
  TPopupMenu menu(nullptr);
  auto* a = new TMenuItem(&menu);
  auto* b = new TMenuItem(&menu);
  auto* off = new TMenuItem(&menu);
  a->SetCaption(u"Rows");
  b->SetCaption(u"Columns");
  off->SetEnabled(false);
  for (TMenuItem* i : {a, b}) {
    i->SetRadioItem(true);
    menu.GetItems()->Add(i);
  }
  menu.GetItems()->Add(off);
  a->SetChecked(true);
  // Both are radio items under the same parent, so checking b unchecks a.
  b->SetChecked(true);
  EXPECT_FALSE(a->GetChecked());
  int clicks = 0, popups = 0;
  b->SetTag(7);
  // Adds the sender's tag, 7 for b, while the disabled item would add 100. The total therefore
  // tells which handler ran and how often.
  b->SetOnClick([&](TObject* s) { clicks += static_cast<int>(static_cast<TMenuItem*>(s)->GetTag()); });
  off->SetOnClick([&](TObject*) { clicks += 100; });
  menu.SetOnPopup([&](TObject*) { ++popups; });
  TPoint at;
  TMenuItem* pick = b;
  TModalHookScope scope([&](TModalRequest& r) -> Integer {
    at = r.Pos;
    // For a menu the choice travels in Chosen; the returned 0 carries none. Since pick is captured
    // by reference, changing it below changes the answer of the same hook.
    r.Chosen = pick;
    return 0;
  });
  menu.Popup(30, 40);
  EXPECT_EQ(at, Point(30, 40));
  EXPECT_EQ(clicks, 7);
  pick = off;  // a disabled item does nothing
  menu.Popup(0, 0);
  pick = nullptr;  // dismissed
  menu.Popup(0, 0);
  EXPECT_EQ(clicks, 7);
  // OnPopup runs for each showing, including the two that end without a click.
  EXPECT_EQ(popups, 3);
  delete b;  // leaves its parent item
  EXPECT_EQ(menu.GetItems()->GetCount(), 2);
}

TEST(Menus, AControlForgetsItsPopupMenuWhenTheMenuGoes) {
  TForm form(nullptr);
  // Has no owner, so the test may delete it while the form still refers to it. The form must then
  // answer null and not keep a pointer to a freed menu.
  auto* menu = new TPopupMenu(nullptr);
  form.SetPopupMenu(menu);
  delete menu;
  EXPECT_EQ(form.GetPopupMenu(), nullptr);
}

TEST(Timer, FiresWhileEnabled) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.SetInterval(10);
  timer.SetOnTimer([&](TObject*) {
    // The timer is switched off from inside its own handler, on the second tick.
    if (++ticks == 2) timer.SetEnabled(false);
  });
  // Bounds the wait below: each round waits at most about 50 ms, and after 5000 ms the loop gives
  // up, so a silent timer fails the check instead of hanging the run.
  QElapsedTimer clock;
  clock.start();
  while (ticks < 2 && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(ticks, 2);
  EXPECT_FALSE(timer.GetEnabled());
}

TEST(Screen, FixedMetricsCursorTableAndForms) {
  EXPECT_EQ(Screen->GetPixelsPerInch(), 96);
  EXPECT_GE(Screen->GetMonitorCount(), 1);
  EXPECT_GT(Screen->GetWidth(), 0);
  EXPECT_NE(Screen->GetCursors(crCross), nullptr);
  // An index with no entry in the table yields the default cursor.
  EXPECT_EQ(Screen->GetCursors(12345), Screen->GetCursors(crDefault));
  HCURSOR mine = LoadCursor(nullptr, IDC_HAND);
  Screen->SetCursors(1, mine);
  EXPECT_EQ(Screen->GetCursors(1), mine);
  // Setting null drops the entry. Screen is shared by the whole program, so the table and the
  // cursor are put back for whatever runs next.
  Screen->SetCursors(1, nullptr);
  EXPECT_NE(Screen->GetCursors(1), mine);
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->GetCursor(), crHourGlass);
  Screen->SetCursor(crDefault);
  EXPECT_TRUE(Screen->GetFonts()->GetSorted());
  // Counted relative to the current number, since other forms may exist already.
  int before = Screen->GetFormCount();
  {
    TForm f(nullptr);
    // A form is counted from its construction, before it is shown, and leaves the count when the
    // block destroys it.
    EXPECT_EQ(Screen->GetFormCount(), before + 1);
    f.Show();
    EXPECT_EQ(Screen->GetActiveForm(), &f);
  }
  EXPECT_EQ(Screen->GetFormCount(), before);
  Mouse->SetCursorPos(Point(12, 34));
  EXPECT_EQ(Mouse->GetCursorPos(), Point(12, 34));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
