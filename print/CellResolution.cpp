// Where each printed attribute of a cell comes from: the grid's cell-data
// handler, the cell object, or the cell's column (or a fixed value).
#include "print/KelPrint.h"

namespace kelbox {

// Resolves what a printed cell looks like, one attribute at a time. The grid's cell-data handler
// wins when it set the attribute's bit, then the cell object answers, then the column or a fixed
// value. Border lines inside a merged block are dropped before any of these is asked. A caller
// reading several attributes of one cell can pass in data it has already filled, which spares a
// handler call for each.
TCellInfo* TKelPrint::CellObject(Integer Row, Integer Col) const {
  if (!FKelGrid || !FKelGrid->PeekCell(Row, Col)) return nullptr;
  return FKelGrid->Cells(Row, Col);
}

// Init comes first because the buffers are reused from cell to cell. FKelGrid is used unchecked,
// so callers test it beforehand.
TPrintCellData* TKelPrint::FillCellData(TPrintCellData* Data, Integer Row, Integer Col) {
  Data->Init();
  if (FKelGrid->GetOnGetCellData()) FKelGrid->GetOnGetCellData()(FKelGrid, Row, Col, Data);
  return Data;
}

TCellData* TKelPrint::AssignedData(Integer Row, Integer Col, TPrintCellData* Data) {
  if (!FKelGrid || !FKelGrid->GetOnGetCellData()) return nullptr;
  // Data handed in is taken as filled for this same cell. Otherwise the result points into a
  // shared buffer that the next such call overwrites.
  return Data ? Data : FillCellData(FCellDataGet.get(), Row, Col);
}

Boolean TKelPrint::LineInsideBlock(TCellDataBit Bit, TCellInfo* Cell, Integer Row, Integer Col) const {
  if (!Cell || (Bit != cdLeftLine && Bit != cdTopLine && Bit != cdRightLine && Bit != cdBottomLine)) return false;
  TCellInfo* origin = Cell;
  // A covered position is measured against its block's origin, which holds the extent.
  if (!Cell->GetNeedDraw()) {
    origin = CellObject(Cell->GetMergeRow(), Cell->GetMergeCol());
    if (!origin) return false;
  }
  switch (Bit) {
    case cdLeftLine: return origin->GetCol() != Col;
    case cdTopLine: return origin->GetRow() != Row;
    // With an origin in column 3 spanning 2 columns, the last is 3 + 2 - 1 = 4: the right line is
    // inside at column 3 and kept at column 4.
    case cdRightLine: return origin->GetCol() + origin->GetCols() - 1 != Col;
    default: return origin->GetRow() + origin->GetRows() - 1 != Row;
  }
}

// Leaves the function open; the macro using it adds the last fallback and the closing brace.
#define KELBOX_PRINT_ATTR_BODY(Name, Bit, DataGet, CellGet)                                                           \
  decltype(std::declval<TCellInfo&>().CellGet()) TKelPrint::Cell##Name(Integer Row, Integer Col,                      \
                                                                       TPrintCellData* Data) {                        \
    using V = decltype(std::declval<TCellInfo&>().CellGet());                                                         \
    TCellInfo* cell = CellObject(Row, Col);                                                                           \
    if (LineInsideBlock(Bit, cell, Row, Col)) return V{};                                                             \
    if (const TCellData* d = AssignedData(Row, Col, Data); d && d->TestSet(Bit)) return static_cast<V>(d->DataGet()); \
    if (cell) return cell->CellGet();

#define KELBOX_PRINT_ATTR_COLUMN(Name, Bit, DataGet, CellGet, ColumnGet)  \
  KELBOX_PRINT_ATTR_BODY(Name, Bit, DataGet, CellGet)                     \
  const TKelColumn* column = FKelGrid ? FKelGrid->Columns(Col) : nullptr; \
  return column ? static_cast<V>(column->ColumnGet()) : V{};              \
  }

#define KELBOX_PRINT_ATTR_FIXED(Name, Bit, DataGet, CellGet, Value) \
  KELBOX_PRINT_ATTR_BODY(Name, Bit, DataGet, CellGet)               \
  return static_cast<V>(Value);                                     \
  }

KELBOX_PRINT_CELL_ATTRIBUTES(KELBOX_PRINT_ATTR_COLUMN, KELBOX_PRINT_ATTR_FIXED)

#undef KELBOX_PRINT_ATTR_FIXED
#undef KELBOX_PRINT_ATTR_COLUMN
#undef KELBOX_PRINT_ATTR_BODY

TColor TKelPrint::GetCellDrawColor(Integer Row, Integer Col, TPrintCellData* Data) {
  if (!FKelGrid) return clWhite;
  if (!Data) Data = FillCellData(FTempCellData.get(), Row, Col);
  if (Data->TestSet(cdBackColor)) return Data->GetBackColor();
  if (TCellInfo* cell = CellObject(Row, Col)) {
    TColor color = cell->GetBackColor();
    Integer state = 0, group = 0;
    // The colour handler is asked only for rows of type 0, and only when the cell-data handler set
    // no back colour.
    if (FKelGrid->GetOnDrawCellColor() && FKelGrid->RowType(Row, state, group) == 0)
      FKelGrid->GetOnDrawCellColor()(FKelGrid, Row, Col, color);
    return color;
  }
  return FKelGrid->GetCanvas()->GetBrush()->GetColor();
}

}  // namespace kelbox
