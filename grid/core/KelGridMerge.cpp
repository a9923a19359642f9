// Merging a block of cells, widening a rectangle over merged blocks, and the
// cross flags that say whether a block reaches out of the frozen part.
#include <algorithm>
#include <cstdint>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/core/MergeList.h"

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

// The listed block that holds the cell at (Row, Col), found through the
// cell's covered mark: false when the cell is in no block larger than one
// cell. The same blocks as BlockOf over the list, as long as the marks agree
// with the list (the grid's invariant).
bool BlockAt(const TCustomKelGrid& G, TMergeList& List, Integer Row, Integer Col, TCellArea& Block) {
  const TCellInfo* cell = PeekCellAt(G, Row, Col);
  if (cell == nullptr) return false;
  if (!cell->GetNeedDraw()) cell = PeekCellAt(G, cell->GetMergeRow(), cell->GetMergeCol());
  if (cell == nullptr) return false;
  const Integer rows = cell->GetRows();
  const Integer cols = cell->GetCols();
  if ((rows <= 1 && cols <= 1) || List.Find(cell) < 0) return false;
  Block = TCellArea{cell->GetRow(), cell->GetCol(), cell->GetRow() + rows - 1, cell->GetCol() + cols - 1};
  return true;
}

// Calls Visit(Row, Col) for every cell of the sheet on the edge of Area.
template <typename F>
void ForEachEdgeCell(const TCustomKelGrid& G, const TCellArea& Area, F&& Visit) {
  const Integer r1 = std::max(Area.Row1, 0), r2 = std::min(Area.Row2, G.GetRows() - 1);
  const Integer c1 = std::max(Area.Col1, 0), c2 = std::min(Area.Col2, G.GetCols() - 1);
  if (r1 > r2 || c1 > c2) return;
  for (Integer c = c1; c <= c2; ++c) {
    if (r1 == Area.Row1) Visit(r1, c);
    if (r2 == Area.Row2 && r2 != r1) Visit(r2, c);
  }
  for (Integer r = r1; r <= r2; ++r) {
    if (c1 == Area.Col1) Visit(r, c1);
    if (c2 == Area.Col2 && c2 != c1) Visit(r, c2);
  }
}

// The cells on the edge of Area inside the sheet (corners counted twice).
int64_t EdgeCells(const TCustomKelGrid& G, const TCellArea& Area) {
  const int64_t rows = int64_t{std::min(Area.Row2, G.GetRows() - 1)} - std::max(Area.Row1, 0) + 1;
  const int64_t cols = int64_t{std::min(Area.Col2, G.GetCols() - 1)} - std::max(Area.Col1, 0) + 1;
  return rows <= 0 || cols <= 0 ? 0 : 2 * (rows + cols);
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
  // Each pass only grows the rectangle, and it cannot grow past the union of
  // all blocks, so the loop ends. A block that overlaps the rectangle without
  // lying inside it crosses one of its edges, so a pass looks at the cells on
  // the edges, or at the whole list of blocks when that is the shorter: a
  // sheet of many small blocks does not pay for all of them on each merge.
  auto* list = dynamic_cast<TMergeList*>(FSheet.MergeCells());
  auto take = [&a](const TCellArea& b) {
    if (!Overlaps(a, b) || Contains(a, b)) return false;
    a = TCellArea{std::min(a.Row1, b.Row1), std::min(a.Col1, b.Col1), std::max(a.Row2, b.Row2),
                  std::max(a.Col2, b.Col2)};
    return true;
  };
  for (bool grown = true; grown;) {
    grown = false;
    const TCellArea edge = a;
    const int64_t edgeCells = EdgeCells(*this, edge);
    if (list != nullptr && edgeCells < FSheet.MergeCells()->GetCount()) {
      CountMergeScanSteps(static_cast<uint64_t>(edgeCells));
      ForEachEdgeCell(*this, edge, [&](Integer Row, Integer Col) {
        TCellArea b;
        if (BlockAt(*this, *list, Row, Col, b) && take(b)) grown = true;
      });
      continue;
    }
    CountMergeScanSteps(static_cast<uint64_t>(FSheet.MergeCells()->GetCount()));
    for (Integer i = 0; i < FSheet.MergeCells()->GetCount(); ++i) {
      TCellArea b;
      if (BlockOf(*FSheet.MergeCells(), i, b) && take(b)) grown = true;
    }
  }
  // Whole rows come after the widening: only the blocks the requested
  // columns meet decide which rows the selection takes.
  if (!Flag && FOptions.Contains(kgoRowSelect) && GetCols() > 0) {
    a.Col1 = 0;
    a.Col2 = GetCols() - 1;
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
  if (FView.MultiSelBegin().Row == -1) return;
  const TCellArea area = InternalGetSelection(FView.MultiSelBegin().Row, FView.MultiSelBegin().Col,
                                              FView.MultiSelEnd().Row, FView.MultiSelEnd().Col);
  if (FView.Row() < area.Row1 || FView.Row() > area.Row2 || FView.Col() < area.Col1 || FView.Col() > area.Col2) {
    FView.MoveTo(area.Row1, area.Col1);
  }
  FView.Select(TRowCol{area.Row1, area.Col1}, TRowCol{area.Row2, area.Col2});
  FPointer.SetPainted(FView.MultiSelBegin(), FView.MultiSelEnd());
  FPointer.SetMode(gsSelection);
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    SetRedraw(true);
    Invalidate();
  }
}

void TCustomKelGrid::UpdateCrossFlag() {
  bool crossRow = false, crossCol = false;
  FindCrossFix(crossRow, crossCol);
  FSheet.SetCrossFix(crossRow, crossCol);
}

void TCustomKelGrid::FindCrossFix(bool& crossRow, bool& crossCol) {
  const Integer fixRows = FView.FixRowCount(), fixCols = FView.FixColCount();
  if (FGridType == gtInvoice || (fixRows <= 0 && fixCols <= 0)) return;
  // A block counts as soon as it ends below the frozen rows (right of the
  // frozen columns), wherever it begins: only then may a scroll repaint the
  // scrolling part alone. Where the frozen rows (columns) hold fewer cells
  // than there are blocks, the blocks lying wholly inside them are counted
  // from their cells, and every other listed block ends beyond them; else
  // the list is walked until a block that ends beyond them turns up.
  auto* list = dynamic_cast<TMergeList*>(FSheet.MergeCells());
  const Integer m = FSheet.MergeCells()->GetCount();
  bool rowDone = fixRows <= 0;
  bool colDone = fixCols <= 0;
  auto blocksInside = [&](Integer Rows, Integer Cols, bool Vertical) {
    CountMergeScanSteps(static_cast<uint64_t>(int64_t{Rows} * Cols));
    Integer inside = 0;
    for (Integer r = 0; r < Rows; ++r) {
      for (Integer c = 0; c < Cols; ++c) {
        TCellArea b;
        if (BlockAt(*this, *list, r, c, b) && b.Row1 == r && b.Col1 == c &&
            (Vertical ? b.Row2 <= fixRows - 1 : b.Col2 <= fixCols - 1))
          ++inside;
      }
    }
    return inside;
  };
  if (list != nullptr && !rowDone && int64_t{std::min(fixRows, GetRows())} * GetCols() < m) {
    crossRow = blocksInside(std::min(fixRows, GetRows()), GetCols(), true) < m;
    rowDone = true;
  }
  if (list != nullptr && !colDone && int64_t{GetRows()} * std::min(fixCols, GetCols()) < m) {
    crossCol = blocksInside(GetRows(), std::min(fixCols, GetCols()), false) < m;
    colDone = true;
  }
  for (Integer i = 0; i < m && !((rowDone || crossRow) && (colDone || crossCol)); ++i) {
    CountMergeScanSteps(1);
    TCellArea b;
    if (!BlockOf(*FSheet.MergeCells(), i, b)) continue;
    if (!rowDone && b.Row2 > fixRows - 1) crossRow = true;
    if (!colDone && b.Col2 > fixCols - 1) crossCol = true;
  }
}

}  // namespace kelbox
