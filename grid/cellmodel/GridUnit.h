// Start-up of the grid unit: the platform flags every text routine
// consults, the process-wide number, date and time formats the grid's value
// types, formulas and stored files assume, and the list in which every live
// grid registers itself.
#pragma once

#include "grid/cellmodel/ObjList.h"
#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Wide text functions are always there on this platform.
extern KELBOX_API Boolean Win32PlatformIsUnicode;
extern KELBOX_API Boolean Win32PlatformIsXP;
extern KELBOX_API Boolean Win32PlatformIs2003;

// Every grid adds itself when created and removes itself when destroyed;
// the list does not own the grids. Nil outside the unit's lifetime.
extern KELBOX_API TObjList* GridList;

// Counted: the first call does the work, later ones only count. A static
// initializer of the unit makes the first call before main, so the settings
// hold and the list exists before any grid can.
KELBOX_API void InitializeGridUnit();
// The call that brings the count back to 0 frees the list (not the grids).
KELBOX_API void FinalizeGridUnit();

}  // namespace kelbox
