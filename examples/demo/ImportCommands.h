// The example's spreadsheet import: from the command line (--import) and
// from the File menu's Import... command.
#pragma once

namespace kelbox {
class TForm;
class TKelGrid;
}  // namespace kelbox

namespace demo {

// Reads the first sheet of the workbook File (.xlsx, .ods or .csv) into
// Grid. Prints each note of the import (what it left out) to standard
// error; false, with the reason printed, when the file cannot be read (the
// grid then keeps what it had).
bool ImportInto(kelbox::TKelGrid* Grid, const char* File);

// Gives the form's window a menu bar with a File menu holding Import...,
// which asks for a workbook and reads its first sheet into Grid. Answers
// the height of the bar, which the form's controls start below.
int AddImportCommand(kelbox::TForm* Form, kelbox::TKelGrid* Grid);

}  // namespace demo
