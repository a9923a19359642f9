// Members of the grid that belong to later layers (data binding, formulas,
// editors, header strips, scrolling, printing, grouping). The cell model
// calls them; until their own code arrives they do nothing or answer "no".
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::GetPages() {}
void TCustomKelGrid::UpdateControlPos() { PlaceCustomCopyPanel(); }
void TCustomKelGrid::BackGroundChange(TObject*) {}

// Called by the cell text, check-mark and item-index code.

// Called by the update batches, sizes, geometry, lookup and access code.
void TCustomKelGrid::EndUpdateOle() {}
void TCustomKelGrid::EndUpdateUserControl() {}
void TCustomKelGrid::EndUpdateChart() {}
void TCustomKelGrid::ClearOleObject() {}
void TCustomKelGrid::ClearChart() {}
void TCustomKelGrid::DrawSheetEdge(const TPoint&, const TPoint&) {}

// Called by the paint loop and the painting of cells without a cell object.
TAlignment TCustomKelGrid::GetCellAlignment(Integer ARow, Integer ACol) { return GetDefaultAlignment(ARow, ACol); }
void TCustomKelGrid::DrawPagesLine(TCanvas*) {}
TGraphic* TCustomKelGrid::BackGroundGraphic() { return nullptr; }
void TCustomKelGrid::CopyBackGround(TCanvas*, const TRect&, Boolean) {}

// Called by the cell painting code.
void TCustomKelGrid::ShowCellFormatDialog(Integer, Integer, TKelColumn*) {}  // placeholder until built

// Called by the cell graphic painters.
void TCustomKelGrid::SetImages(TCustomImageList* Value) {
  FImages = Value;
  Invalidate();
}  // placeholder until built

// Called by the scrolling, window-procedure and focus-drawing code.

// Called by the key table (clipboard, find dialog, typing into a cell).

// Called by the column header strip on a title click.

}  // namespace kelbox
