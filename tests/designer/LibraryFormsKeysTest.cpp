// Return and Esc in each of the library's forms, pressed where a person
// types: Return clicks the default button (or the focused one), Esc the
// cancel button, from any control that does not keep the key itself.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "dialogs/AboutForm.h"
#include "dialogs/CellFormatForm.h"
#include "dialogs/FilterForms.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/SmallEditorForms.h"
#include "platform/controls/CheckTreeView.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/MessageQueue.h"
#include "print/PrintSetting.h"
#include "tests/common/TabKey.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct FormCase {
  const char* Name;
  // Makes the form and answers the control that has the keyboard.
  std::function<std::unique_ptr<TForm>(TWinControl*& Typing)> Make;
  TModalResult OnReturn;
  TModalResult OnEscape;
};

template <class F, class G>
std::function<std::unique_ptr<TForm>(TWinControl*&)> Making(G Typing) {
  return [Typing](TWinControl*& Out) {
    auto f = std::make_unique<F>(nullptr);
    Out = Typing(*f);
    return std::unique_ptr<TForm>(std::move(f));
  };
}

// The modal result the key leaves on the shown form (mrNone: still open).
TModalResult Press(const FormCase& C, int Key) {
  TWinControl* typing = nullptr;
  std::unique_ptr<TForm> form = C.Make(typing);
  TModalResult seen = -1;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm || R.Form != form.get()) return mrCancel;
    typing->SetFocus();
    ProcessMessages();
    EXPECT_EQ(FindControl(GetFocus()), typing);
    QTest::keyClick(KeyboardWidget(), static_cast<Qt::Key>(Key));
    ProcessMessages();
    seen = form->GetModalResult();
    return mrIgnore;
  });
  form->ShowModal();
  return seen;
}

TEST(LibraryFormsKeys, ReturnAndEscReachTheDefaultAndCancelButtons) {
  const FormCase cases[] = {
      {"cell format, from the font size", Making<TfrmEntityStyle>([](TfrmEntityStyle& f) {
         f.SetActivePage(2);
         return f.GetEdtFontSize();
       }),
       mrOk, mrCancel},
      {"cell format, from a list",
       Making<TfrmEntityStyle>([](TfrmEntityStyle& f) { return static_cast<TWinControl*>(f.GetLstClass()); }), mrOk,
       mrCancel},
      {"cell format, from a check box", Making<TfrmEntityStyle>([](TfrmEntityStyle& f) {
         f.SetActivePage(1);
         return f.GetChkWordWrap();
       }),
       mrOk, mrCancel},
      {"print", Making<TfrmPrintSetting>([](TfrmPrintSetting& f) { return f.GetCopiesEdit(); }), mrOk, mrCancel},
      {"print, from the printer list",
       Making<TfrmPrintSetting>([](TfrmPrintSetting& f) { return f.GetPrinterCombo(); }), mrOk, mrCancel},
      // Its one button is the default one; there is no cancel button.
      {"insert count", Making<TdlgInsertCount>([](TdlgInsertCount& f) { return f.GetEdtCount(); }), mrOk, mrNone},
      {"custom filter", Making<TfrmCustomFilter>([](TfrmCustomFilter& f) { return f.GetEdtValue1(); }), mrOk, mrCancel},
      {"top ten filter", Making<TfrmFilterTop10>([](TfrmFilterTop10& f) { return f.GetEdtValue(); }), mrOk, mrCancel},
      {"filter by text",
       Making<TfrmFilterByText>([](TfrmFilterByText& f) { return static_cast<TWinControl*>(f.GetTreeView()); }), mrOk,
       mrCancel},
      {"input mask", Making<TfrmMasks>([](TfrmMasks& f) { return f.GetEdtInput(); }), mrOk, mrCancel},
      // A memo keeps Return for a new line.
      {"string list", Making<TItemEditForm>([](TItemEditForm& f) { return f.GetMemo(); }), mrNone, mrCancel},
      {"about", Making<TfrmAbout>([](TfrmAbout& f) { return f.GetButton1(); }), mrOk, mrNone},
      // Neither of its buttons is a default or a cancel button.
      {"field names",
       Making<TfrmFieldNames>([](TfrmFieldNames& f) { return static_cast<TWinControl*>(f.GetListBox1()); }), mrNone,
       mrNone},
      {"table size", Making<TfrmTableRC>([](TfrmTableRC& f) { return f.GetEdtRows(); }), mrNone, mrNone},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Press(c, Qt::Key_Return), c.OnReturn);
    EXPECT_EQ(Press(c, Qt::Key_Escape), c.OnEscape);
  }
}

TEST(LibraryFormsKeys, ReturnOnAFocusedButtonClicksThatButtonAndHeldModifiersKeepTheKeys) {
  TfrmCustomFilter f(nullptr);
  TModalResult onCancel = -1, withCtrl = -1;
  TModalHookScope hook([&](TModalRequest&) -> Integer {
    f.GetBtnCancel()->SetFocus();
    ProcessMessages();
    QTest::keyClick(KeyboardWidget(), Qt::Key_Return);
    ProcessMessages();
    onCancel = f.GetModalResult();
    f.SetModalResult(mrNone);
    f.GetEdtValue1()->SetFocus();
    ProcessMessages();
    QTest::keyClick(KeyboardWidget(), Qt::Key_Return, Qt::ControlModifier);
    ProcessMessages();
    withCtrl = f.GetModalResult();
    return mrIgnore;
  });
  f.ShowModal();
  EXPECT_EQ(onCancel, mrCancel);
  EXPECT_EQ(withCtrl, mrNone);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
