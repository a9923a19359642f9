// The corner offsets of all four sides of one cell at once (the frame
// painters' road): each corner is decided once, where asking side by side
// decides every corner twice.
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
