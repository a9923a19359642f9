// A position without a cell object paints through the cell renderer, on
// the given canvas at the screen's scale.
#include "grid/core/KelGrid.h"
#include "grid/core/render/CellRenderer.h"

namespace kelbox {

Boolean TCustomKelGrid::DrawEmptyCell(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY,
                                      Boolean ASelected, Boolean OnlyDrawText) {
  TCellRenderer renderer(*this, ACanvas);
  return renderer.DrawEmptyCell(ARow, ACol, OffX, OffY, ASelected, OnlyDrawText);
}

}  // namespace kelbox
