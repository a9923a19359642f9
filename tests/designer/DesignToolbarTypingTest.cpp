// The designer's working grid takes typed values and formulas as a sheet
// does, also while it is being designed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "designer/DesignGrid.h"
#include "designer/KelGridReg.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/FlatEdit.h"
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

// A 6 x 4 sheet that takes typed values (and with Formulas, calculates).
void TypingSheet(TKelGrid& G, bool Formulas) {
  G.SetRows(6);
  G.SetCols(4);
  TKelGridOptions o = G.GetOptions();
  o.Include(kgoEditing);
  if (Formulas) o.Include(kgoAutoCalFormula);
  G.SetOptions(o);
}

// The working grid of a designer opened on a grid takes typed values and
// formulas as a sheet does.
TEST(DesignTyping, TheWorkingGridTakesTypedValuesAndFormulas) {
  RegisterKelboxDesigner();
  TKelGrid g(nullptr);
  TypingSheet(g, true);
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

// The keyboard goes where the user last was: Enter in the strip's width box
// applies the width and leaves the keyboard there, and a click on a cell of
// the sheet being designed takes it from the box, so that what is typed
// next goes into the cell, never into a width.
TEST(DesignTyping, EnterKeepsTheKeyboardInTheWidthBoxAndAClickOnACellTakesIt) {
  RegisterKelboxDesigner();
  TKelGrid g(nullptr);
  TypingSheet(g, false);
  bool enterKept = false, clickGave = false;
  Integer width = 0, widthAfter = 0;
  WideString typed;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (!d) return R.Kind == mkMessageBox ? IDNO : 0;
    TypingFlush();
    TKelGrid* w = d->GetKelGrid1();
    w->SetRow(1);
    w->SetCol(1);
    TypingFlush();
    auto* box = qobject_cast<QLineEdit*>(d->GetColWidthBox()->GetEditWidget());
    d->GetColWidthBox()->SetFocus();
    box->selectAll();
    QTest::keyClicks(box, "70");
    QTest::keyClick(box, Qt::Key_Return);
    TypingFlush();
    enterKept = GetFocus() == d->GetColWidthBox()->GetHandle();
    width = w->GetColWidth(1);
    // A click on cell (2, 2) and the user types.
    const TRect cell = w->CellRect(2, 2);
    QTest::mouseClick(GetWindowWidget(w->GetHandle()), Qt::LeftButton, {},
                      QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
    TypingFlush();
    clickGave = GetFocus() == w->GetHandle();
    // The keys go to the window with the keyboard.
    QTest::keyClicks(GetWindowWidget(GetFocus()), "=1/0");
    QTest::keyClick(GetWindowWidget(GetFocus()), Qt::Key_Return);
    TypingFlush();
    typed = w->GetCellText(2, 2);
    widthAfter = w->GetColWidth(1);
    d->btnOKClick();
    return 0;
  });
  EXPECT_TRUE(g.DesignCells(true, u""));
  EXPECT_TRUE(enterKept);
  EXPECT_EQ(width, 70);
  EXPECT_TRUE(clickGave);
  EXPECT_EQ(typed, u"=1/0");
  EXPECT_EQ(widthAfter, 70);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
