// The attribute getters of a cell: from the format record when there is one,
// else from the cell's column or a fixed constant.
#include "grid/cellmodel/CellGetterLists.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"

namespace kelbox {

// Here, beside the getters that fall back to the column, so they can have
// it inline.
TKelColumn* TCellInfo::Column() const {
  TKelColumn* column = FOwner->Columns(FCol);
  // A cell whose column has no object is a broken sheet: report it as the
  // list does for any bad index.
  if (column == nullptr) FOwner->FSheet.ColumnList()->Get(FCol);
  return column;
}

// From the record, else from the column.
#define KELBOX_REC_OR_COLUMN(Type, Getter, FromRec, FromColumn) \
  Type TCellInfo::Getter() const {                              \
    if (const TCellRec* r = Rec()) return FromRec;              \
    return Column()->FromColumn;                                \
  }
// From the record, else a constant.
#define KELBOX_REC_OR_CONST(Type, Getter, FromRec, Constant) \
  Type TCellInfo::Getter() const {                           \
    if (const TCellRec* r = Rec()) return FromRec;           \
    return Constant;                                         \
  }

KELBOX_CELL_REC_OR_COLUMN(KELBOX_REC_OR_COLUMN)
KELBOX_CELL_TEXT_REC_OR_COLUMN(KELBOX_REC_OR_COLUMN)
KELBOX_CELL_REC_OR_CONST(KELBOX_REC_OR_CONST)

#undef KELBOX_REC_OR_COLUMN
#undef KELBOX_REC_OR_CONST

TAlignment TCellInfo::GetAlignment() const {
  if (const TCellRec* r = Rec()) return static_cast<TAlignment>(r->GetPacked(pf::Alignment));
  return FOwner->GetDefaultAlignment(FRow, FCol);
}

TCellType TCellInfo::GetCellType() const {
  if (const TCellRec* r = Rec()) return static_cast<TCellType>(r->GetPacked(pf::CellType));
  return FOwner->GetDefaultCellType(FRow, FCol);
}

String TCellInfo::GetMask() const {
  if (TField* f = FOwner->MasterDBField(FRow, FCol)) return f->GetEditMask();
  if (FOwner->IsBodyDBCell(FRow, FCol)) {
    TKelColumn* c = Column();
    if (c->FField != nullptr) return c->FField->GetEditMask();
  }
  if (const TCellRec* r = Rec()) return r->GetString(rsMask);
  return Column()->FMask;
}

namespace {
// The grouping rules apply inside the grouped rows of a grouped column.
const TRowInfo* GroupedRow(const TCustomKelGrid* g, const TKelColumn* c, Integer Row) {
  if (c == nullptr || !c->GetColGrouped()) return nullptr;
  if (Row < g->GetGroupHeaderRow() || Row > g->GetGroupFooterRow()) return nullptr;
  if (Row < 0 || Row >= static_cast<Integer>(g->GetRowHeights().size())) return nullptr;
  return &g->GetRowHeights()[Row];
}
}  // namespace

Boolean TCellInfo::GetTopLine() const {
  const TRowInfo* ri = GroupedRow(FOwner, FOwner->Columns(FCol), FRow);
  if (ri == nullptr) return InternalTopLine();
  const Integer g = ri->GroupedCol - 1;
  if (!LevelSpanCovers(RowKindTraits(*ri).TopLine, FCol, g)) return false;
  return InternalTopLine();
}

Boolean TCellInfo::GetBottomLine() const {
  const TRowInfo* ri = GroupedRow(FOwner, FOwner->Columns(FCol), FRow);
  if (ri == nullptr) return InternalBottomLine();
  const Integer g = ri->GroupedCol - 1;
  if (ri->Reserved > 0 && ri->Reserved - 1 <= FCol) return InternalBottomLine();
  if (!LevelSpanCovers(RowKindTraits(*ri).BottomLine, FCol, g, !FOwner->Expanded(FRow))) return false;
  return InternalBottomLine();
}

}  // namespace kelbox
