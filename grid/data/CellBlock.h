// The bytes of a cell block, for the writers that hand them on whole.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Types.h"

class QByteArray;

namespace kelbox {

class TCustomKelGrid;

// Replaces Out by the block of RowLen x ColLen cells from (Row, Col): its
// header and one entry per cell. False (Out empty) when the rectangle is
// not on the sheet.
bool CellBlockBytes(TCustomKelGrid& Grid, Integer Row, Integer Col, Integer RowLen, Integer ColLen,
                    std::vector<uint8_t>& Out);
// The same into a byte array, for bytes handed on to Qt whole.
bool CellBlockBytes(TCustomKelGrid& Grid, Integer Row, Integer Col, Integer RowLen, Integer ColLen, QByteArray& Out);

}  // namespace kelbox
