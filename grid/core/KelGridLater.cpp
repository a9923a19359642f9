// Members of the grid that belong to engines not built yet (the sheet's edge
// drawing). The grid calls them; until
// their own code arrives they do nothing or answer "no".
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::DrawSheetEdge(const TPoint&, const TPoint&) {}

// Called by the paint loop and the painting of cells without a cell object.
TAlignment TCustomKelGrid::GetCellAlignment(Integer ARow, Integer ACol) { return GetDefaultAlignment(ARow, ACol); }

}  // namespace kelbox
