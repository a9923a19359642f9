// A cell object paints through the cell renderer, on the given canvas at
// the screen's scale.
#include "grid/core/KelGrid.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/CellRenderer.h"

namespace kelbox {

Boolean TCustomKelGrid::DrawCell(TCanvas* ACanvas, TCellInfo* Cell, Integer OffX, Integer OffY, Boolean OnlyDrawText,
                                 Boolean) {
  TCellPaintMode mode;
  mode.OnlyDrawText = OnlyDrawText;
  TCellRenderer renderer(*this, ACanvas);
  return renderer.DrawCellObject(Cell, OffX, OffY, mode);
}

}  // namespace kelbox
