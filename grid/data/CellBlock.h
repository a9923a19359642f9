// The bytes of a cell block, for the writers that hand them on whole.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/LargeBuffers.h"
#include "platform/rtl/Types.h"

class QByteArray;

namespace kelbox {

class TCellInfo;
class TCustomKelGrid;

// Replaces Out by the block of RowLen x ColLen cells from (Row, Col): its
// header and one entry per cell. False (Out empty) when the rectangle is
// not on the sheet.
bool CellBlockBytes(TCustomKelGrid& Grid, Integer Row, Integer Col, Integer RowLen, Integer ColLen,
                    std::vector<uint8_t>& Out);

// The same block for the clipboard, into a byte array handed on to Qt
// whole. Built by a caller that takes each cell once for several forms: it
// hands the cells of the rectangle row by row, each once, and the block is
// complete after the last.
class TCellBlockWriter {
 public:
  // Replaces Out by the header of the block of RowLen x ColLen cells from
  // (Row, Col), a rectangle on the sheet (RowLen, ColLen >= 1).
  TCellBlockWriter(QByteArray& Out, Integer Row, Integer Col, Integer RowLen, Integer ColLen);
  TCellBlockWriter(const TCellBlockWriter&) = delete;
  TCellBlockWriter& operator=(const TCellBlockWriter&) = delete;
  // Appends the entry of the next cell; Text, when given, is what
  // Cell.GetText() answers now.
  void Add(TCellInfo& Cell, const String* Text = nullptr);

 private:
  QByteArray& FOut;
  // Keeps the pages of Out's reserved room coming while the block grows.
  TPageProvider FPages;
};

}  // namespace kelbox
