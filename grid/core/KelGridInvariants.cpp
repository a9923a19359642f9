// The invariants that tie the sheet's structures together, checked after
// every structure operation: in debug builds an assertion, and wherever a
// report is installed (the tests install one) a call to it.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>
#include <limits>
#include <span>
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

}  // namespace

void TCustomKelGrid::SetInvariantReport(TInvariantReport Report) { gInvariantReport = Report; }
TCustomKelGrid::TInvariantReport TCustomKelGrid::GetInvariantReport() { return gInvariantReport; }

std::string TCustomKelGrid::CheckInvariants() const {
  // --- the sheet's own: its lists, cells and merged blocks
  if (std::string broken = FSheet.CheckInvariants(*this); !broken.empty()) return broken;
  // --- the view's: the current cell, the selection and the region in view
  // inside the sheet; the frozen part counts where the grid's type shows it
  if (std::string broken = FView.CheckInvariants(FGridType != gtInvoice); !broken.empty()) return broken;
  // --- the pointer's: one gesture at a time, none of its fields outliving it
  if (std::string broken = FPointer.CheckInvariants(); !broken.empty()) return broken;
  // --- the counters': no batch or operation closed more often than opened
  if (std::string broken = FCounters.CheckInvariants(); !broken.empty()) return broken;
  // --- the life phases': a scoped phase up only while its scope is open
  if (std::string broken = FPhase.CheckInvariants(); !broken.empty()) return broken;
  // --- the margins' and spaces': none negative
  if (std::string broken = FMargins.CheckInvariants(); !broken.empty()) return broken;
  // --- the data operations' ranges lie on the sheet
  if (std::string broken = FRanges.CheckInvariants(GetRows()); !broken.empty()) return broken;
  // --- the painting caches: the title bitmaps together, the pools this grid's
  if (std::string broken = FRenderCaches.CheckInvariants(*this); !broken.empty()) return broken;
  // --- the editors': at most one shown, and only the one the open edit uses
  if (std::string broken = FEditors.CheckInvariants(); !broken.empty()) return broken;
  // --- the last fill's: blocks, saved copies only with its area
  if (std::string broken = FLastFill.CheckInvariants(); !broken.empty()) return broken;
  // --- the hints': a hint text waits only with its cell
  if (std::string broken = FHints.CheckInvariants(); !broken.empty()) return broken;

  // --- sizes and running totals. An open batch (or the automatic height
  // pass) defers the row totals until it closes, so they are checked only
  // when nothing is pending.
  const bool totalsDue = FCounters.UpdateCount() == 0 && !FNeedReCalHeight && !FCounters.AutoHeightUpdating();
  const std::span<const TRowInfo> rows = FSheet.RowRecords();
  int64_t total = 0;
  for (Integer r = 0; r < GetRows(); ++r) {
    const TRowInfo& info = rows[static_cast<size_t>(r)];
    if (info.Height < 0) return At("negative height of row", r);
    if (!info.Visible && info.Height != 0) return At("hidden row with a height:", r);
    total += info.Height;
    if (totalsDue && info.TotalHeight != Held(total)) return At("running total of row", r);
  }
  total = 0;
  for (Integer c = 0; c < GetCols(); ++c) {
    const TKelColumn* col = Columns(c);
    if (col->FWidth < 0) return At("negative width of column", c);
    if (!col->FVisible && col->FWidth != 0) return At("hidden column with a width:", c);
    total += col->FWidth;
    if (FCounters.UpdateCount() == 0 && col->TotalWidth != Held(total)) return At("running total of column", c);
  }

  // --- the formula host's: its book, its binding to this grid
  return FFormulas.CheckInvariants();
}

TCustomKelGrid::TStructureOp::TStructureOp(const TCustomKelGrid& Grid) : FGrid(Grid) {
  FGrid.FCounters.EnterStructure();
}

TCustomKelGrid::TStructureOp::~TStructureOp() {
  if (!FGrid.FCounters.LeaveStructure()) return;
  // An operation left by an exception promises nothing more than the
  // exception says, and a grid being destroyed nothing at all.
  if (std::uncaught_exceptions() > 0 || FGrid.FPhase.Destroying()) return;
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
