// A shown designer whose commands are run through their menu items and tool
// buttons as a user runs them, with every question and dialog answered by a
// modal hook: message boxes from a list of answers (the texts asked are
// kept), file dialogs from lists of names, and modal forms and the page
// set-up dialog by functions a test sets.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

#include "designer/DesignGrid.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {

class DesignCommandsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Hook = std::make_unique<TModalHookScope>([this](TModalRequest& R) { return Answer(R); });
    Fresh();
  }
  // A new designer, not modified, its questions forgotten.
  void Fresh() {
    if (D) D->Hide();
    D.reset();
    D = std::make_unique<TfrmDesign>(nullptr);
    D->Show();
    // The step queued after showing runs first, as on a display.
    QCoreApplication::processEvents();
    G = D->GetKelGrid1();
    Asked.clear();
  }
  void TearDown() override {
    if (D) D->Hide();
    D.reset();
    Hook.reset();
  }

  Integer Answer(TModalRequest& R) {
    switch (R.Kind) {
      case mkMessageBox: {
        Asked.push_back(R.Text);
        if (Answers.empty()) return IDCANCEL;
        const Integer a = Answers.front();
        Answers.pop_front();
        return a;
      }
      case mkSaveDialog:
      case mkOpenDialog: {
        std::deque<String>& names = R.Kind == mkSaveDialog ? SaveNames : OpenNames;
        ++FileDialogs;
        Offered.push_back(R.FileNames.empty() ? String() : R.FileNames.front());
        if (names.empty()) return IDCANCEL;
        R.FileNames = {names.front()};
        names.pop_front();
        return IDOK;
      }
      case mkModalForm: ++Forms; return OnForm ? OnForm(R.Form) : mrCancel;
      default: return OnOther ? OnOther(R) : IDCANCEL;
    }
  }

  // Runs a command as its menu item or tool button does.
  void Click(const char16_t* Name) {
    TDesignAction* a = D->FindAction(Name);
    ASSERT_NE(a, nullptr) << StringToUtf8(Name);
    ASSERT_TRUE(a->GetEnabled()) << StringToUtf8(Name);
    a->Click();
  }
  // A sheet of Rows x Cols whose cells read "r,c".
  void Fill(Integer Rows, Integer Cols) {
    G->SetRows(Rows);
    G->SetCols(Cols);
    for (Integer r = 0; r < Rows; ++r)
      for (Integer c = 0; c < Cols; ++c) G->Cells(r, c)->SetText(IntToStr(r) + u"," + IntToStr(c));
  }
  void Current(Integer Row, Integer Col) {
    G->SetRow(Row);
    G->SetCol(Col);
  }
  String Path(const char* Name) const { return Dir.filePath(Name).toStdU16String(); }
  // Changes the working grid as a page edit does and marks the work.
  void Change() {
    Current(0, 0);
    G->Cells(0, 0)->SetText(u"changed");
    D->SetModifiedTrue();
  }

  QTemporaryDir Dir;
  std::unique_ptr<TModalHookScope> Hook;
  std::unique_ptr<TfrmDesign> D;
  TKelGrid* G = nullptr;
  std::deque<Integer> Answers;
  std::vector<String> Asked;
  std::deque<String> SaveNames, OpenNames;
  std::vector<String> Offered;  // the name each file dialog opened on
  int FileDialogs = 0, Forms = 0;
  std::function<Integer(TCustomForm*)> OnForm;
  std::function<Integer(TModalRequest&)> OnOther;
};

}  // namespace kelbox::test
