// Repainting a cell object in the look the selection drag asks for.
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/CellRenderer.h"

namespace kelbox {

Boolean TCustomKelGrid::DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, Boolean Selected, Integer Offx,
                                            Integer Offy) {
  TCellPaintMode mode;
  mode.FocusSelect = true;
  mode.Selected = Selected;
  TCellRenderer renderer(*this, Canvas);
  return renderer.DrawCellObject(Cell, Offx, Offy, mode);
}

}  // namespace kelbox
