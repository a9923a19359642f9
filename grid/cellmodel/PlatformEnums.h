// Framework enumerations the cell model stores in its records: text
// alignment, pen and brush styles, cursors and edit-control letter case.
// Their ordinals are stored in the records and must not change.
#pragma once

#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Pen.h"
