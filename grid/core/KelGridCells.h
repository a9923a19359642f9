// Small helpers of the structure code: the cell object at a grid position,
// with or without creating it.
#pragma once

#include "grid/core/KelGrid.h"

namespace kelbox {

// The cell object at (Row, Col); nil for an empty slot or a position outside
// the sheet.
inline TCellInfo* PeekCellAt(const TCustomKelGrid& Grid, Integer Row, Integer Col) {
  if (Grid.ErrorRowCol(Row, Col)) return nullptr;
  return Grid.FSheet.CellList()->Get(Row * Grid.GetCols() + Col);
}

// The cell object at (Row, Col), created and stored when the slot is empty;
// nil only for a position outside the sheet.
inline TCellInfo* EnsureCellAt(TCustomKelGrid& Grid, Integer Row, Integer Col) {
  if (Grid.ErrorRowCol(Row, Col)) return nullptr;
  const Integer index = Row * Grid.GetCols() + Col;
  TCellInfo* cell = Grid.FSheet.CellList()->Get(index);
  if (cell == nullptr) {
    cell = new TCellInfo(&Grid, Row, Col);
    Grid.FSheet.CellList()->Put(index, cell);
  }
  return cell;
}

}  // namespace kelbox
