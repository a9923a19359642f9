// Members of the grid that the paint loop asks of a grid type's defaults.
#include "grid/core/KelGrid.h"

namespace kelbox {

// Called by the paint loop and the painting of cells without a cell object.
TAlignment TCustomKelGrid::GetCellAlignment(Integer ARow, Integer ACol) { return GetDefaultAlignment(ARow, ACol); }

}  // namespace kelbox
