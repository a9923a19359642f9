// The grid's two cursors, made once for the whole process: "CROSS", the
// cursor over the cells (also the screen's crCross), and "CUR_BLACKCROSS",
// the copy cursor. They are registered by name with the window layer and
// live as long as the process, so no grid ever destroys them.
#pragma once

#include "platform/windows/WinTypes.h"

namespace kelbox {

// Registers both cursors on the first call; later calls find them.
void RegisterGridCursors();
HCURSOR GridCrossCursor();
HCURSOR GridCopyCursor();

}  // namespace kelbox
