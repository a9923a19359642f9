// The example's database window: a small SQLite database made in a
// temporary directory, shown editable in a grid.
#pragma once

namespace kelbox {
class TKelGrid;
}

// Creates the database and its window and shows them. With Check the
// window is driven offscreen as a person would (a cell typed into, a
// record appended from the keyboard) and the result is read back from the
// database: 0 when it holds the edits. Without Check it runs until the
// window is closed.
int RunDatabaseWindow(bool Check);
