// Merging a block of cells, widening a rectangle over merged blocks, and the
// cross flags that say whether a block reaches out of the frozen part.
#include <algorithm>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"

namespace kelbox {

namespace {

// The block of a listed origin: false for an origin that is back to one cell.
bool BlockOf(const TObjList& List, Integer Index, TCellArea& Block) {
  const auto* cell = static_cast<const TCellInfo*>(List.Get(Index));
  const Integer rows = cell->GetRows();
  const Integer cols = cell->GetCols();
  if (rows <= 1 && cols <= 1) return false;
  Block = TCellArea{cell->GetRow(), cell->GetCol(), cell->GetRow() + rows - 1, cell->GetCol() + cols - 1};
  return true;
}

bool Overlaps(const TCellArea& A, const TCellArea& B) {
  return A.Row1 <= B.Row2 && B.Row1 <= A.Row2 && A.Col1 <= B.Col2 && B.Col1 <= A.Col2;
}

bool Contains(const TCellArea& Outer, const TCellArea& Inner) {
  return Outer.Row1 <= Inner.Row1 && Inner.Row2 <= Outer.Row2 && Outer.Col1 <= Inner.Col1 &&
         Inner.Col2 <= Outer.Col2;
}

}  // namespace

TCellArea TCustomKelGrid::InternalGetSelection2(Integer Row1, Integer Col1, Integer Row2, Integer Col2,
                                                Boolean Flag) {
  TCellArea a{std::min(Row1, Row2), std::min(Col1, Col2), std::max(Row1, Row2), std::max(Col1, Col2)};
  if (!Flag && FOptions.Contains(kgoRowSelect) && GetCols() > 0) {
    a.Col1 = 0;
    a.Col2 = GetCols() - 1;
  }
  // Each pass only grows the rectangle, and it cannot grow past the union of
  // all blocks, so the loop ends.
  for (bool grown = true; grown;) {
    grown = false;
    for (Integer i = 0; i < FSheet.MergeCells()->GetCount(); ++i) {
      TCellArea b;
      if (!BlockOf(*FSheet.MergeCells(), i, b) || !Overlaps(a, b) || Contains(a, b)) continue;
      a = TCellArea{std::min(a.Row1, b.Row1), std::min(a.Col1, b.Col1), std::max(a.Row2, b.Row2),
                    std::max(a.Col2, b.Col2)};
      grown = true;
    }
  }
  return a;
}

TCellArea TCustomKelGrid::InternalGetSelection(Integer ARow1, Integer ACol1, Integer ARow2, Integer ACol2) {
  return InternalGetSelection2(ARow1, ACol1, ARow2, ACol2, false);
}

void TCustomKelGrid::MergeCells(Integer Row1, Integer Col1, Integer Row2, Integer Col2) {
  const TStructureOp op(*this);
  if (GetRows() < 1 || GetCols() < 1 || Row1 > Row2 || Col1 > Col2) return;
  if (Row1 < 0 || Col1 < 0 || Row2 > GetRows() - 1 || Col2 > GetCols() - 1) return;
  if (Row1 == Row2 && Col1 == Col2) return;
  HideCustomCopyPanel();
  TCellInfo* origin = EnsureCellAt(*this, Row1, Col1);
  origin->SetRows(Row2 - Row1 + 1);
  origin->SetCols(Col2 - Col1 + 1);
  if (FMultiSelBegin.Row == -1) return;
  const TCellArea area = InternalGetSelection(FMultiSelBegin.Row, FMultiSelBegin.Col, FMultiSelEnd.Row, FMultiSelEnd.Col);
  if (FRow < area.Row1 || FRow > area.Row2 || FCol < area.Col1 || FCol > area.Col2) {
    FRow = area.Row1;
    FCol = area.Col1;
    FFocusIndex = GetCols() * FRow + FCol;
  }
  FMultiSelBegin = TRowCol{area.Row1, area.Col1};
  FMultiSelEnd = TRowCol{area.Row2, area.Col2};
  OldMinMoveSelRowCol = FMultiSelBegin;
  OldMaxMoveSelRowCol = FMultiSelEnd;
  State = gsSelection;
  if (FUpdateCount == 0 && GetVisible()) {
    SetRedraw(true);
    Invalidate();
  }
}

void TCustomKelGrid::UpdateCrossFlag() {
  bool row = false, col = false;
  if (FGridType != gtInvoice && (FFixRowCount > 0 || FFixColCount > 0)) {
    for (Integer i = 0; i < FSheet.MergeCells()->GetCount(); ++i) {
      TCellArea b;
      if (!BlockOf(*FSheet.MergeCells(), i, b)) continue;
      if (FFixRowCount > 0 && b.Row1 <= FFixRowCount - 1 && b.Row2 > FFixRowCount - 1) row = true;
      if (FFixColCount > 0 && b.Col1 <= FFixColCount - 1 && b.Col2 > FFixColCount - 1) col = true;
    }
  }
  FSheet.SetCrossFix(row, col);
}

}  // namespace kelbox
