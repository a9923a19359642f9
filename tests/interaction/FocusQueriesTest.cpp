// Whether the grid holds the keyboard focus, on a form and in a plain Qt
// window, and whether the focus may go back to it after a control placed on
// it went.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "content/chart/KelChart.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox {
namespace {

struct GridOnForm : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TCustomControl* Panel = new TCustomControl(Form);
  TKelGrid* Grid = new TKelGrid(Form);
  TCustomControl* Other = new TCustomControl(Form);

  void SetUp() override {
    Form->SetBounds(40, 40, 640, 420);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 620, 300);
    Grid->SetParent(Panel);
    Grid->SetBounds(0, 0, 600, 280);
    Grid->SetGridType(gtExcel);
    Other->SetParent(Form);
    Other->SetBounds(0, 320, 100, 30);
    Form->Show();
    ProcessMessages();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
};

TEST_F(GridOnForm, TheFormsActiveControlDecidesAndTheFormIsFoundUpTheChain) {
  EXPECT_EQ(TCustomKelGrid::FindParentForm(Grid), Form);
  EXPECT_EQ(TCustomKelGrid::FindParentForm(nullptr), nullptr);
  TKelGrid alone;
  EXPECT_EQ(TCustomKelGrid::FindParentForm(&alone), nullptr);

  Form->SetActiveControl(Other);
  EXPECT_FALSE(Grid->IsActiveControl());
  Form->SetActiveControl(Grid);
  EXPECT_TRUE(Grid->IsActiveControl());
}

TEST_F(GridOnForm, FocusGoesBackOnlyToAShownEnabledControlOfAShownEnabledForm) {
  struct Case {
    const char* Name;
    bool FormEnabled, PanelVisible, GridEnabled;
    bool Expected;
  };
  const Case cases[] = {
      {"all shown and enabled", true, true, true, true},
      {"form disabled", false, true, true, false},
      {"a parent between hidden", true, false, true, false},
      {"grid disabled", true, true, false, false},
  };
  for (const Case& c : cases) {
    Form->SetEnabled(c.FormEnabled);
    Panel->SetVisible(c.PanelVisible);
    Grid->SetEnabled(c.GridEnabled);
    EXPECT_EQ(TCustomKelGrid::CanFocusGrid(Grid), c.Expected) << c.Name;
  }
  Form->SetEnabled(true);
  Panel->SetVisible(true);
  Grid->SetEnabled(true);
  EXPECT_FALSE(TCustomKelGrid::CanFocusGrid(Form)) << "the form itself";
  EXPECT_FALSE(TCustomKelGrid::CanFocusGrid(nullptr));
}

TEST_F(GridOnForm, DeletingTheFocusedChartGivesTheFocusBackToTheGrid) {
  Grid->SetRows(12);
  Grid->SetCols(6);
  TKelChart* chart = Grid->InsertChart(u"Chart1", 2, 2, false);
  ASSERT_NE(chart, nullptr);
  chart->GetChart()->SetFocus();
  ProcessMessages();
  ASSERT_TRUE(chart->GetChart()->Focused());
  Grid->DeleteChart(u"Chart1");
  ProcessMessages();
  EXPECT_EQ(GetFocus(), Grid->GetHandle());
}

// In a Qt window without a form the focused window decides. Nothing hands
// the focus back to such a grid (it has no parent form), but a click gives
// it the keyboard as usual.
TEST(GridInQtWindow, TheFocusedWindowDecidesAndAClickGivesTheKeyboard) {
  QWidget window;
  window.resize(400, 300);
  auto* grid = new TKelGrid(nullptr);
  auto* host = new TControlHost(grid, &window);
  host->setGeometry(0, 0, 400, 250);
  TCustomControl other(nullptr);
  TControlHost otherHost(&other, &window);
  otherHost.ReleaseControl();
  otherHost.setGeometry(0, 260, 100, 30);
  grid->SetRows(6);
  grid->SetCols(4);
  TKelGridOptions o = grid->GetOptions();
  o.Include(kgoEditing);
  grid->SetOptions(o);
  window.show();
  ProcessMessages();

  EXPECT_FALSE(TCustomKelGrid::CanFocusGrid(grid));
  grid->SetFocus();
  ProcessMessages();
  EXPECT_TRUE(grid->IsActiveControl());
  other.SetFocus();
  ProcessMessages();
  EXPECT_FALSE(grid->IsActiveControl());

  // The user clicks a cell and types into it.
  const TRect r = grid->CellRect(2, 1);
  QWidget* surface = GetWindowWidget(grid->GetHandle());
  QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ProcessMessages();
  EXPECT_TRUE(grid->IsActiveControl());
  QTest::keyClicks(QApplication::focusWidget(), "7");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ProcessMessages();
  EXPECT_EQ(grid->Cells(2, 1)->GetText(), u"7");

  // A chart that had the focus goes: the focus is not handed to the grid.
  TKelChart* chart = grid->InsertChart(u"Chart1", 4, 2, false);
  ASSERT_NE(chart, nullptr);
  chart->GetChart()->SetFocus();
  ProcessMessages();
  ASSERT_TRUE(chart->GetChart()->Focused());
  grid->DeleteChart(u"Chart1");
  ProcessMessages();
  EXPECT_NE(GetFocus(), grid->GetHandle());
}

}  // namespace
}  // namespace kelbox
