// Repainting a cell object in the look the selection drag asks for.
#include "grid/core/KelGridCellPaint.h"

namespace kelbox {

Boolean TCustomKelGrid::DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, Boolean Selected, Integer Offx,
                                            Integer Offy) {
  TCellPaintMode mode;
  mode.FocusSelect = true;
  mode.Selected = Selected;
  return PaintCellObject(this, Canvas, Cell, Offx, Offy, mode);
}

}  // namespace kelbox
