// The size record of one row. Its byte layout is fixed (64 bytes,
// little-endian) because the grid file stores it as the payload of a row
// record.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

namespace kelbox {

struct KELBOX_API TRowInfo {
  int32_t Height = 0;        // pixels; 0 for a hidden row
  int32_t TotalHeight = 0;   // sum of the heights of rows 0..this one
  int32_t CloneHeight = 0;   // height to come back to when shown again
  bool Visible = false;
  uint8_t Pad1[3] = {};
  int32_t DBRecNo = 0;
  int32_t RowType = 0;       // grouping: 0 = ordinary row
  int32_t GroupedCol = 0;
  int32_t State = 0;
  int32_t Reserved = 0;
  uint8_t Pad2[4] = {};
  double PhyHeight = 0.0;
  double PhyCloneHeight = 0.0;
  bool Caled = false;        // automatic height already computed
  uint8_t Pad3[7] = {};
};
static_assert(sizeof(TRowInfo) == 64, "the row record is stored byte for byte");

// The column counterpart of the first four row fields; used for the
// print-zoom copy of the column sizes (live sizes sit in each column).
struct KELBOX_API TColInfo {
  int32_t Width = 0;
  int32_t TotalWidth = 0;
  int32_t CloneWidth = 0;
  bool Visible = false;
};

}  // namespace kelbox
