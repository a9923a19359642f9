// A dialog opened from a grid belongs to the grid's window: the window is
// its transient parent, and the grid takes no click while it is shown.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "dialogs/CellFormatForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QWindow* WindowOf(TWinControl* C) {
  QWidget* w = GetWindowWidget(C->GetHandle());
  return w ? w->window()->windowHandle() : nullptr;
}

TEST(ModalOwner, TheCellFormatDialogStandsOnTheGridsWindowWhichTakesNoClickMeanwhile) {
  RegisterCellFormatDialog();
  TForm owner(nullptr);
  owner.SetBounds(40, 40, 500, 320);
  auto* g = new TKelGrid(&owner);
  g->SetParent(&owner);
  g->SetBounds(0, 0, 460, 280);
  g->SetRows(6);
  g->SetCols(4);
  owner.Show();
  ProcessMessages();
  g->SetFocus();
  g->SetFocusCell(1, 1);
  ProcessMessages();
  const TRect target = g->CellRect(4, 3);
  const QPoint at(target.Left + 3, target.Top + 3);
  QWidget* grid = GetWindowWidget(g->GetHandle());

  QWindow* transient = nullptr;
  bool modal = false;
  std::pair<Integer, Integer> cellInside{-1, -1};
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return IDOK;
    QWindow* dialog = WindowOf(R.Form);
    transient = dialog ? dialog->transientParent() : nullptr;
    modal = dialog && dialog->modality() != Qt::NonModal;
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, at);
    ProcessMessages();
    cellInside = {g->GetCurrentRow(), g->GetCurrentCol()};
    return mrCancel;
  });
  g->CellSetting(1, 1);
  ASSERT_NE(WindowOf(&owner), nullptr);
  EXPECT_EQ(transient, WindowOf(&owner));
  EXPECT_TRUE(modal);
  EXPECT_EQ(cellInside, std::make_pair(Integer{1}, Integer{1})) << "the click reached the grid under the dialog";

  // Once the dialog is gone the same click moves the cell.
  QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, at);
  ProcessMessages();
  EXPECT_EQ(std::make_pair(g->GetCurrentRow(), g->GetCurrentCol()), std::make_pair(Integer{4}, Integer{3}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
