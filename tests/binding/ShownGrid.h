// A grid on a shown form, driven by Qt's key and mouse events as a user
// drives it: the part the binding tests share.
#pragma once

#include <QTest>
#include <QWidget>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox::test {

class ShownGrid {
 protected:
  // A grid of Cols columns on an 800 x 600 form, its events fired at once.
  void MakeGrid(Integer Cols) {
    FForm = std::make_unique<TForm>(nullptr);
    FForm->SetBounds(0, 0, 800, 600);
    Grid = new TKelGrid(FForm.get());
    Grid->SetParent(FForm.get());
    Grid->SetBounds(0, 0, 700, 500);
    Grid->SetDelayFireEvent(false);
    Grid->SetCols(Cols);
  }
  void ShowGrid() {
    FForm->Show();
    Grid->SetFocus();
    ProcessMessages();
  }
  void FreeGrid() {
    Grid = nullptr;
    FForm.reset();
  }
  QWidget* W() const { return GetWindowWidget(Grid->GetHandle()); }
  void Key(Qt::Key K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(W(), K, M);
    ProcessMessages();
  }
  void Type(const char* Text) {
    QTest::keyClicks(W(), Text);
    ProcessMessages();
  }
  // Clicks the middle of a cell.
  void Click(Integer Row, Integer Col) {
    const TRect r = Grid->CellRect(Row, Col);
    QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    ProcessMessages();
  }

  TKelGrid* Grid = nullptr;

 private:
  std::unique_ptr<TForm> FForm;
};

}  // namespace kelbox::test
