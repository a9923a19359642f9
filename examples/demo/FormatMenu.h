// The demo's Format menu: the cell-format dialog for the current cell (or
// the current column) of a grid, and a headless check of it.
#pragma once

class QMenuBar;
class QWidget;

namespace kelbox {
class TCustomKelGrid;
}

namespace demo {

// Adds "Format > Cells... (Ctrl+1)" and "Format > Column..." for Grid to
// Bar.
void AddFormatMenu(QMenuBar* Bar, kelbox::TCustomKelGrid* Grid);
// Ctrl+1 on Window opens the dialog for Grid's current cell.
void AddFormatShortcut(QWidget* Window, kelbox::TCustomKelGrid* Grid);
// Opens the dialog through the menu's command on the first item's quantity,
// chooses bold and a red background with the dialog's own controls,
// presses OK, and answers 0 when the cell shows both.
int FormatCheck(kelbox::TCustomKelGrid* Grid);

}  // namespace demo
