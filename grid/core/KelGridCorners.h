// The corner offsets of all four sides of one cell (the frame painters'
// road): the eight line-end offsets, each asked on its own.
#pragma once

#include "grid/core/KelGrid.h"

namespace kelbox::paint {

// By side (1 left, 2 top, 3 right, 4 bottom): what the side's first end
// (top or left) and last end (bottom or right) move by; as
// LeftLine_TopOff, LeftLine_BottomOff, TopLine_LeftOff and the rest answer.
struct TSideOffsets {
  Integer First[5] = {}, Last[5] = {};
};

TSideOffsets SideOffsets(TCustomKelGrid* G, Integer Row, Integer Col, TCellData* CellData);

}  // namespace kelbox::paint
