// The lookup list of a cell bound to a lookup field: the lookup dataset's
// result texts to pick from, and the pick written back through the lookup
// field, which turns it into its key. The drop-down editor and the grid's
// own pop-up list both pick this way.
#pragma once

#include "platform/controls/ListBox.h"
#include "platform/data/DB.h"

namespace kelbox {

// Fills List with the result field's texts of Field's lookup dataset,
// which is walked without its controls seeing it move and put back on the
// record it was on; the names are drawn as plain text.
void LoadLookupNames(TField* Field, TCustomListBox* List);
// Field takes the picked text (its dataset put into edit state first),
// which writes its key; a key that cannot be stored is left alone.
void WriteLookupName(TField* Field, const String& Value);

}  // namespace kelbox
