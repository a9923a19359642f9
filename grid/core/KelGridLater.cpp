// Members of the grid that belong to engines not built yet (embedded objects, charts, user controls on cells). The
// grid calls them; until
// their own code arrives they do nothing or answer "no".
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::UpdateControlPos() { PlaceCustomCopyPanel(); }

// Called by the update batches, sizes, geometry, lookup and access code.
void TCustomKelGrid::EndUpdateOle() {}
void TCustomKelGrid::EndUpdateUserControl() {}
void TCustomKelGrid::EndUpdateChart() {}
void TCustomKelGrid::ClearOleObject() {}
void TCustomKelGrid::ClearChart() {}
void TCustomKelGrid::DrawSheetEdge(const TPoint&, const TPoint&) {}

// Called by the paint loop and the painting of cells without a cell object.
TAlignment TCustomKelGrid::GetCellAlignment(Integer ARow, Integer ACol) { return GetDefaultAlignment(ARow, ACol); }

}  // namespace kelbox
