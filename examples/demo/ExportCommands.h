// The demo's export commands: the sheet as an .xlsx workbook or as a
// picture, from the command line and from the File menu.
#pragma once

class QWidget;

namespace kelbox {
class TKelGrid;
}

namespace demo {

// Write the sheet to Out and report on stdout (stderr on failure, with the
// reason); the exit code of the program.
int ExportWorkbook(kelbox::TKelGrid* Grid, const char* Out);
int ExportPicture(kelbox::TKelGrid* Grid, const char* Out);

// Adds "Export..." and "Save as picture..." to the File menu of Window's
// menu bar (made when it has none); answers the bar's height.
int AddExportCommands(QWidget* Window, kelbox::TKelGrid* Grid);

}  // namespace demo
