// Which in-place editor of the grid is open on a cell, for the setters that
// keep an open editor in step with what they change.
#pragma once

#include <initializer_list>

#include "grid/core/KelGrid.h"

namespace kelbox {

// The first of the given editors (in the order given) that is open on
// (Row, Col) while the grid is in editor mode.
inline bool OpenEditorOf(const TCustomKelGrid* Grid, Integer Row, Integer Col, TEditControlType& Kind,
                         std::initializer_list<TEditControlType> Order) {
  if (!Grid->GetEditorMode()) return false;
  for (TEditControlType k : Order) {
    if (Grid->EditorOnCell(k, Row, Col, false)) {
      Kind = k;
      return true;
    }
  }
  return false;
}

// The same for the cell of column Col at the grid's current row, when the
// current cell is in that column.
inline bool OpenEditorOfColumn(TCustomKelGrid* Grid, Integer Col, TEditControlType& Kind,
                               std::initializer_list<TEditControlType> Order) {
  return Grid->GetRealCol() == Col && OpenEditorOf(Grid, Grid->GetRealRow(), Col, Kind, Order);
}

}  // namespace kelbox
