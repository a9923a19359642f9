// Tab and Shift+Tab in forms: a dialog's tab stops are visited each once,
// in order and round again; a grid keeps Tab for its cells until its last
// tab cell, where Tab goes on to the next control, with or without its
// editor open.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "dialogs/MaskEditForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/common/TabKey.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TWinControl* Focused() { return FindControl(GetFocus()); }

TEST(TabOrder, ADialogsTabStopsAreVisitedEachOnceInOrderBothWays) {
  TfrmMasks f(nullptr);
  f.Show();
  ProcessMessages();
  std::vector<TWinControl*> all, stops;
  f.GetTabOrderList(all);
  for (TWinControl* c : all)
    if (c->GetTabStop() && c->CanFocus()) stops.push_back(c);
  ASSERT_GE(stops.size(), 3u);
  stops.front()->SetFocus();
  std::vector<TWinControl*> seen{Focused()};
  for (size_t i = 0; i < stops.size(); ++i) {
    PressTab();
    seen.push_back(Focused());
  }
  std::vector<TWinControl*> want = stops;
  want.push_back(stops.front());
  EXPECT_EQ(seen, want);
  for (size_t i = stops.size(); i-- > 0;) {
    PressTab(true);
    EXPECT_EQ(Focused(), stops[i]) << i;
  }
}

TEST(TabOrder, AModalDialogOpensWithTheKeyboardOnItsFirstTabStop) {
  TfrmMasks f(nullptr);
  TWinControl* focused = nullptr;
  TWinControl* first = nullptr;
  TModalHookScope hook([&](TModalRequest&) -> Integer {
    focused = Focused();
    std::vector<TWinControl*> all;
    f.GetTabOrderList(all);
    for (TWinControl* c : all)
      if (!first && c->GetTabStop() && c->CanFocus()) first = c;
    return mrCancel;
  });
  f.ShowModal();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(focused, first);
}

// Every stop Tab reaches shows that it has the keyboard: its picture with
// the focus differs from its picture without.
TEST(TabOrder, EveryTabStopOfADialogShowsThatItHasTheFocus) {
  TfrmMasks f(nullptr);
  f.Show();
  ProcessMessages();
  std::vector<TWinControl*> all, stops;
  f.GetTabOrderList(all);
  for (TWinControl* c : all)
    if (c->GetTabStop() && c->CanFocus()) stops.push_back(c);
  ASSERT_GE(stops.size(), 4u);
  auto picture = [](TWinControl* c) { return GetWindowWidget(c->GetHandle())->grab().toImage(); };
  stops.back()->SetFocus();
  ProcessMessages();
  for (TWinControl* next : stops) {
    const QImage before = picture(next);
    PressTab();
    ProcessMessages();
    ASSERT_EQ(Focused(), next);
    // The style draws the default button alike with and without the focus.
    if (auto* b = dynamic_cast<TButton*>(next); b && b->GetDefault()) continue;
    EXPECT_NE(picture(next), before) << StringToUtf8(next->ClassName() + next->GetText());
  }
}

struct GridAndButton : ::testing::Test {
  TForm Form{nullptr};
  TKelGrid* Grid = new TKelGrid(&Form);
  TButton* Button = new TButton(&Form);
  void SetUp() override {
    Form.SetBounds(40, 40, 400, 300);
    Grid->SetParent(&Form);
    Grid->SetBounds(0, 0, 300, 200);
    Grid->SetRows(3);
    Grid->SetCols(3);
    Button->SetParent(&Form);
    Button->SetBounds(310, 10, 60, 24);
    Form.Show();
    ProcessMessages();
    Grid->SetFocus();
  }
  void At(Integer Row, Integer Col) {
    Grid->SetFocusCell(Row, Col);
    ProcessMessages();
  }
};

TEST_F(GridAndButton, TabMovesThroughTheCellsAndOnToTheNextControlAtTheLastOne) {
  At(2, 1);
  PressTab();
  EXPECT_EQ(Focused(), Grid);
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
  PressTab();
  EXPECT_EQ(Focused(), Button);
  EXPECT_EQ(Grid->GetCurrentCol(), 2) << "the last cell stays the grid's focus cell";
  PressTab(true);
  EXPECT_EQ(Focused(), Grid);
}

TEST_F(GridAndButton, TheOpenEditorLetsTabGoOnAtTheLastCellOnly) {
  TKelGridOptions options = Grid->GetOptions();
  options.Include(kgoAlwaysShowEditor);
  Grid->SetOptions(options);
  At(2, 1);
  Grid->ShowEditor();
  ProcessMessages();
  ASSERT_TRUE(Grid->GetEditorMode());
  ASSERT_NE(Focused(), Grid) << "the editor has the keyboard";
  PressTab();
  ProcessMessages();
  EXPECT_EQ(Grid->GetCurrentCol(), 2);
  EXPECT_NE(Focused(), Button);
  PressTab();
  ProcessMessages();
  EXPECT_EQ(Focused(), Button);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
