// The demo's Format menu and its headless check.
#include "FormatMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>
#include <cstdio>

#include "DemoSheet.h"
#include "dialogs/CellFormatForm.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/MessageBoxHook.h"

using namespace kelbox;

namespace demo {

namespace {

// The row and column are read when the command runs, so it acts on the cell that is current then,
// not when the menu was made.
void FormatCurrentCell(TCustomKelGrid* Grid) { Grid->CellSetting(Grid->GetRealRow(), Grid->GetRealCol()); }

}  // namespace

void AddFormatMenu(QMenuBar* Bar, TCustomKelGrid* Grid) {
  RegisterCellFormatDialog();
  QMenu* menu = Bar->addMenu(QStringLiteral("F&ormat"));
  QAction* cells = menu->addAction(QStringLiteral("&Cells..."));
  // AddFormatShortcut claims the same key. Qt activates neither of two shortcuts that share a key
  // in one window, so give a window one or the other.
  cells->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
  QObject::connect(cells, &QAction::triggered, Bar, [Grid] { FormatCurrentCell(Grid); });
  QAction* column = menu->addAction(QStringLiteral("C&olumn..."));
  QObject::connect(column, &QAction::triggered, Bar, [Grid] { Grid->ColumnSetting(Grid->GetRealCol()); });
}

void AddFormatShortcut(QWidget* Window, TCustomKelGrid* Grid) {
  RegisterCellFormatDialog();
  auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), Window);
  QObject::connect(key, &QShortcut::activated, Window, [Grid] { FormatCurrentCell(Grid); });
}

// The menu bar is never shown: trigger runs the command directly, and the hook plays the user's
// part when the dialog asks to be shown.
int FormatCheck(TCustomKelGrid* Grid) {
  QMenuBar bar;
  AddFormatMenu(&bar, Grid);
  Grid->SetFocusCell(FirstItemRow, ColQty);
  Grid->ClearSelection();
  bool shown = false;
  {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      auto* dialog = dynamic_cast<TfrmEntityStyle*>(R.Form);
      if (R.Kind != mkModalForm || dialog == nullptr) return 0;
      shown = true;
      dialog->SetActivePage(2);
      // Entry 2 must be the bold style, and button 16 must give the colour that PatternColor(16)
      // answers, or the tests after the dialog fail.
      dialog->GetLstFontStyle()->SetItemIndex(2);
      dialog->GetLstFontStyle()->Click();
      dialog->SetActivePage(4);
      dialog->GetColorButton(16)->Click();
      dialog->GetBtnOK()->Click();
      return 0;
    });
    // Takes the first command of the first menu, so AddFormatMenu must go on adding Cells...
    // first.
    bar.actions().front()->menu()->actions().front()->trigger();
  }
  TCellInfo* cell = Grid->Cells(FirstItemRow, ColQty);
  // When PeekFont answers null the cell counts as not bold, and GetFont is not called.
  const bool bold = cell->PeekFont() && cell->GetFont()->GetStyle().Contains(fsBold);
  const bool red = cell->GetBackColor() == PatternColor(16);
  std::printf("format dialog shown: %s; quantity cell bold: %s; background red: %s\n", shown ? "yes" : "no",
              bold ? "yes" : "no", red ? "yes" : "no");
  return shown && bold && red ? 0 : 1;
}

}  // namespace demo
