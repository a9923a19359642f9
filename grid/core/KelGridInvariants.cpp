// The invariants that tie the sheet's structures together, checked after
// every structure operation: in debug builds an assertion, and wherever a
// report is installed (the tests install one) a call to it.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>
#include <limits>
#include <string>

#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

TCustomKelGrid::TInvariantReport gInvariantReport = nullptr;

// A running total as the grid keeps it: the sum held inside the 32-bit range.
int64_t Held(int64_t Sum) {
  return std::clamp<int64_t>(Sum, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
}

std::string At(const char* What, Integer A) { return std::string(What) + " " + std::to_string(A); }
std::string At(const char* What, Integer A, Integer B) {
  return std::string(What) + " " + std::to_string(A) + "," + std::to_string(B);
}

}  // namespace

void TCustomKelGrid::SetInvariantReport(TInvariantReport Report) { gInvariantReport = Report; }
TCustomKelGrid::TInvariantReport TCustomKelGrid::GetInvariantReport() { return gInvariantReport; }

std::string TCustomKelGrid::CheckInvariants() const {
  // The lists exist from construction to destruction; outside that there is
  // nothing to check.
  if (!FCellList || !FColumns || !FMergeCells) return {};
  // --- the three lists are sized to the sheet
  if (FRows < 0 || FCols < 0) return "negative row or column count";
  if (static_cast<int64_t>(FCellList->GetCount()) != static_cast<int64_t>(FRows) * FCols)
    return "cell list holds " + std::to_string(FCellList->GetCount()) + " slots for " + std::to_string(FRows) + " x " +
           std::to_string(FCols) + " cells";
  if (static_cast<Integer>(FRowHeights.size()) != FRows)
    return "row records: " + std::to_string(FRowHeights.size()) + " for " + std::to_string(FRows) + " rows";
  if (FColumns->GetCount() != FCols)
    return "column objects: " + std::to_string(FColumns->GetCount()) + " for " + std::to_string(FCols) + " columns";

  // --- sizes and running totals. An open batch (or the automatic height
  // pass) defers the row totals until it closes, so they are checked only
  // when nothing is pending.
  const bool totalsDue = FUpdateCount == 0 && !FNeedReCalHeight && !FAutoHeightUpdating;
  int64_t total = 0;
  for (Integer r = 0; r < FRows; ++r) {
    const TRowInfo& info = FRowHeights[r];
    if (info.Height < 0) return At("negative height of row", r);
    if (!info.Visible && info.Height != 0) return At("hidden row with a height:", r);
    total += info.Height;
    if (totalsDue && info.TotalHeight != Held(total)) return At("running total of row", r);
  }
  total = 0;
  for (Integer c = 0; c < FCols; ++c) {
    const TKelColumn* col = Columns(c);
    if (col == nullptr) return At("no column object at", c);
    if (col->FIndex != c) return At("column index differs from its slot at", c);
    if (col->FGrid != this) return At("column of another grid at", c);
    if (col->FWidth < 0) return At("negative width of column", c);
    if (!col->FVisible && col->FWidth != 0) return At("hidden column with a width:", c);
    total += col->FWidth;
    if (FUpdateCount == 0 && col->TotalWidth != Held(total)) return At("running total of column", c);
  }

  // --- every cell object sits in its own slot, and the merged blocks agree
  // with the covered marks: an origin of a block larger than one cell is in
  // the merge list, lies inside the sheet and covers its block; a covered
  // cell names an origin whose block holds it.
  for (Integer r = 0; r < FRows; ++r) {
    for (Integer c = 0; c < FCols; ++c) {
      const TCellInfo* cell = FCellList->Get(r * FCols + c);
      if (cell == nullptr) continue;
      if (cell->FRow != r || cell->FCol != c) return At("cell object out of its slot at", r, c);
      if (cell->FOwner != this) return At("cell object of another grid at", r, c);
      if (!cell->GetNeedDraw()) {
        const Integer mr = cell->GetMergeRow(), mc = cell->GetMergeCol();
        if (ErrorRowCol(mr, mc)) return At("covered cell names no origin at", r, c);
        const TCellInfo* origin = FCellList->Get(mr * FCols + mc);
        if (origin == nullptr || !origin->GetNeedDraw()) return At("covered cell's origin missing at", r, c);
        if (r < mr || r >= mr + origin->GetRows() || c < mc || c >= mc + origin->GetCols())
          return At("covered cell outside its origin's block at", r, c);
        if (cell->GetRows() != 1 || cell->GetCols() != 1) return At("covered cell with a span at", r, c);
      } else if (cell->GetRows() > 1 || cell->GetCols() > 1) {
        if (FMergeCells->IndexOf(const_cast<TCellInfo*>(cell)) < 0) return At("merge origin not listed at", r, c);
        if (r + cell->GetRows() > FRows || c + cell->GetCols() > FCols) return At("block past the sheet at", r, c);
        for (Integer i = 0; i < cell->GetRows(); ++i)
          for (Integer j = 0; j < cell->GetCols(); ++j) {
            if (i == 0 && j == 0) continue;
            const TCellInfo* covered = FCellList->Get((r + i) * FCols + c + j);
            if (covered == nullptr || covered->GetNeedDraw() || covered->GetMergeRow() != r ||
                covered->GetMergeCol() != c)
              return At("block not covered by its origin at", r + i, c + j);
          }
      }
    }
  }
  // The merge list holds cells of this sheet only, each once.
  for (Integer i = 0; i < FMergeCells->GetCount(); ++i) {
    const auto* cell = static_cast<const TCellInfo*>(FMergeCells->Get(i));
    if (cell == nullptr) return At("empty entry in the merge list at", i);
    if (ErrorRowCol(cell->FRow, cell->FCol) || FCellList->Get(cell->FRow * FCols + cell->FCol) != cell)
      return At("merge list entry not in the sheet at", i);
    if (FMergeCells->IndexOf(const_cast<TCellInfo*>(cell)) != i) return At("merge list entry listed twice at", i);
  }
  return {};
}

TCustomKelGrid::TStructureOp::TStructureOp(const TCustomKelGrid& Grid) : FGrid(Grid) { ++FGrid.FStructureDepth; }

TCustomKelGrid::TStructureOp::~TStructureOp() {
  if (--FGrid.FStructureDepth != 0) return;
  // An operation left by an exception promises nothing more than the
  // exception says, and a grid being destroyed nothing at all.
  if (std::uncaught_exceptions() > 0 || FGrid.FDestroying) return;
#ifdef NDEBUG
  if (gInvariantReport == nullptr) return;
#endif
  const std::string broken = FGrid.CheckInvariants();
  if (broken.empty()) return;
  if (gInvariantReport != nullptr) {
    gInvariantReport(FGrid, broken);
    return;
  }
  std::fprintf(stderr, "grid invariant broken: %s\n", broken.c_str());
  assert(!"grid invariant broken after a structure operation");
}

}  // namespace kelbox
