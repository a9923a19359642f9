// The demo's grid designer: opened on the form's sheet from the command
// line, a headless check of a designer run, and a picture of the designer.
#pragma once

namespace kelbox {
class TCustomKelGrid;
class TKelGrid;
}  // namespace kelbox

namespace demo {

// Opens the designer on Sheet: on the grid file FileName when one is given
// (the work is kept by saving it there), else on the sheet itself. True
// when the designer ended with its work applied or saved.
bool RunDesigner(kelbox::TCustomKelGrid* Sheet, const char* FileName);
// Runs the designer twice as a person would: changes a cell's font and a
// column's width and confirms (the sheet must have them), then changes the
// width again and leaves, answering No (the sheet must keep the first
// change). Answers 0 when both hold.
int DesignerCheck(kelbox::TCustomKelGrid* Sheet);
// Opens the designer on Sheet, waits until it and its inspector window are
// up, writes a picture of both to Png and leaves. Answers 0 when written.
int DesignerPng(kelbox::TCustomKelGrid* Sheet, const char* Png);
// The program as the designer: opens the designer in file design on the
// grid file FileName, or on Sheet as an untitled sheet when there is none;
// the work is kept by saving it. Answers the program's exit code.
int RunDesignerApp(kelbox::TCustomKelGrid* Sheet, const char* FileName);
// Opens the designer the way the program does, on the sales report,
// headless, and checks that it came up with the whole report (rows, merged
// title, frozen rows, formulas with their values, the chart), its menus,
// tool bars and inspector window. Answers 0 when all is there.
int DesignerOpenCheck(kelbox::TKelGrid* Sheet);

}  // namespace demo
