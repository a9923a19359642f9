// The designer's working grid takes typed values and formulas as a sheet
// does, also while it is being designed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include "designer/DesignGrid.h"
#include "designer/KelGridReg.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void TypingFlush() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// The working grid of a designer opened on a grid takes typed values and
// formulas as a sheet does.
TEST(DesignTyping, TheWorkingGridTakesTypedValuesAndFormulas) {
  RegisterKelboxDesigner();
  TKelGrid g(nullptr);
  g.SetRows(6);
  g.SetCols(4);
  TKelGridOptions o = g.GetOptions();
  o.Include(kgoEditing);
  o.Include(kgoAutoCalFormula);
  g.SetOptions(o);
  // A fixed cell (a title) is typed into while designing too.
  g.Cells(0, 2)->SetFixCell(true);
  WideString typed, formula, title;
  bool designing = false;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (!d) return R.Kind == mkMessageBox ? IDNO : 0;
    TypingFlush();
    TKelGrid* w = d->GetKelGrid1();
    designing = w->GetDesigning();
    QWidget* grid = GetWindowWidget(w->GetHandle());
    w->SetFocus();
    w->SetRow(1);
    w->SetCol(0);
    TypingFlush();
    QTest::keyClicks(grid, "21");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TypingFlush();
    w->SetRow(1);
    w->SetCol(1);
    TypingFlush();
    QTest::keyClicks(grid, "=A2*2");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TypingFlush();
    w->SetRow(0);
    w->SetCol(2);
    TypingFlush();
    QTest::keyClicks(grid, "Head");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    TypingFlush();
    title = w->GetCellText(0, 2);
    typed = w->GetCellText(1, 0);
    formula = VarToStr(w->Cells(1, 1)->GetFormulaValue());
    d->btnOKClick();
    return 0;
  });
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_TRUE(designing);
  EXPECT_EQ(typed, u"21");
  EXPECT_EQ(formula, u"42");
  EXPECT_EQ(title, u"Head");
  EXPECT_EQ(g.GetCellText(1, 0), u"21");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
