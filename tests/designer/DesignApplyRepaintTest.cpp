// What the live grid shows once the designer's work comes back to it: the
// designer driven by keys and clicks as a person drives it, and the grid's
// picture taken afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "designer/DesignGrid.h"
#include "designer/KelGridReg.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void ApplyFlush() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

int DarkIn(const QImage& Img, const TRect& R) {
  int n = 0;
  for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
    for (int x = R.Left + 1; x < R.Right - 1; ++x) n += qGray(Img.pixel(x, y)) < 96 ? 1 : 0;
  return n;
}

// Whether a grid line runs down at x = Edge (give or take a pixel) through
// the middle of the band Top..Bottom, by the colour of the cell beside it.
bool LineAt(const QImage& Img, Integer Edge, Integer Top, Integer Bottom) {
  const int y = (Top + Bottom) / 2;
  const QRgb cell = Img.pixel(Edge + 6, y);
  for (int x = Edge - 1; x <= Edge + 1; ++x)
    if (Img.pixel(x, y) != cell) return true;
  return false;
}

// A value typed and two cells merged in the designer, then Apply from the
// File menu by its keys: the live grid shows both at once.
TEST(DesignApply, TheLiveGridShowsTheAppliedTextAndMergeAtOnce) {
  RegisterKelboxDesigner();
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 300);
  auto* g = new TKelGrid(&form);
  g->SetParent(&form);
  g->SetGridType(gtGrid);
  g->SetBounds(0, 0, 420, 220);
  g->SetRows(6);
  g->SetCols(4);
  g->Cells(0, 0)->SetText(u"orig");
  form.Show();
  ApplyFlush();
  QWidget* live = GetWindowWidget(g->GetHandle());
  const TRect left = g->CellRect(1, 1), below = g->CellRect(2, 1);
  const QImage before = live->grab().toImage();
  ASSERT_TRUE(LineAt(before, left.Right, left.Top, left.Bottom));
  ASSERT_EQ(DarkIn(before, left), 0);

  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (!d) return R.Kind == mkMessageBox ? IDNO : 0;
    ApplyFlush();
    TKelGrid* w = d->GetKelGrid1();
    QWidget* grid = GetWindowWidget(w->GetHandle());
    const TRect cell = w->CellRect(1, 1);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    ApplyFlush();
    QTest::keyClicks(grid, "new");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ApplyFlush();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    ApplyFlush();
    EXPECT_EQ(w->Cells(1, 1)->GetCols(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    ApplyFlush();
    // The open menu has the keyboard.
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_NE(menu, nullptr);
    QTest::keyClick(menu ? menu : QApplication::focusWidget(), Qt::Key_A);
    ApplyFlush();
    return 0;
  });
  ASSERT_TRUE(g->DesignCells(true, u""));
  ASSERT_EQ(g->GetCellText(1, 1), u"new");
  ASSERT_EQ(g->Cells(1, 1)->GetCols(), 2);

  // Taken at once, and again once the queued messages are handled.
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled" : "at once");
    if (settled) ApplyFlush();
    const QImage after = live->grab().toImage();
    EXPECT_GT(DarkIn(after, left), 0) << "the typed text";
    EXPECT_FALSE(LineAt(after, left.Right, left.Top, left.Bottom)) << "the two cells are one";
    EXPECT_TRUE(LineAt(after, below.Right, below.Top, below.Bottom)) << "the row below is not merged";
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
