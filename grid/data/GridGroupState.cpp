// The grouping marks of rows and columns: which rows are group headers,
// footers or the grand total, which header rows are expanded, and the
// reset of a grid's grouped state.
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"

namespace kelbox {

namespace {

// Flag 0 of a row's State: the group of a header row is expanded.
constexpr int32_t ExpandedFlag = 1;

bool HasRowRecord(const TCustomKelGrid& G, Integer ARow) {
  return ARow >= 0 && ARow < G.GetRows() && ARow < static_cast<Integer>(G.GetRowHeights().size());
}

}  // namespace

Boolean TCustomKelGrid::Expanded(Integer ARow) const {
  if (!HasRowRecord(*this, ARow)) return false;
  return (FSheet.RowRecords()[ARow].State & ExpandedFlag) != 0;
}

void TCustomKelGrid::SetRowState(Integer ARow, Boolean AExpanded) {
  if (!HasRowRecord(*this, ARow)) return;
  if (AExpanded) FSheet.RowRecords()[ARow].State |= ExpandedFlag;
  else FSheet.RowRecords()[ARow].State &= ~ExpandedFlag;
}

Integer TCustomKelGrid::RowType(Integer ARow, Integer& State, Integer& GroupIndex) const {
  State = 0;
  GroupIndex = -1;
  if (!HasRowRecord(*this, ARow)) return 0;
  const TRowInfo& r = FSheet.RowRecords()[ARow];
  if (RowKindTraits(r).Expandable) State = r.State;
  if (FRanges.Grouped() && r.GroupedCol >= 1) GroupIndex = r.GroupedCol - 1;
  return r.RowType;
}

void TCustomKelGrid::SetGroupedFalse() {
  FRanges.Grouped() = false;
  for (Integer i = 0; i < GetCols(); ++i)
    if (TKelColumn* column = Columns(i)) {
      column->FColGrouped = false;
      column->FOriGroupCol = -1;
    }
}

}  // namespace kelbox
