// The dataset, field and data link as the cell model sees them: the
// data-access layer's own classes, under the name the grid has always
// included them by.
#pragma once

#include "platform/data/DB.h"
