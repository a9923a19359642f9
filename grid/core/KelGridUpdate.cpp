// Update batches: while one is open the grid neither redraws nor repaints,
// and the outermost end brings the derived state up to date once and
// repaints once. Batches nest. Inside the library every batch is a
// TUpdateBatch, so an exception between its start and its end cannot leave
// the count raised or window redraw switched off.
#include <exception>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"

namespace kelbox {

void TCustomKelGrid::BeginUpdate() {
  if (GetVisible()) {
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    RestoreFocus();
    if (HandleAllocated()) SetRedraw(false);
  }
  FCounters.EnterUpdate();
}

// Counts the batch down; true when it was the outermost one. An unmatched
// end (count already 0 or below) leaves the count at 0 and counts as the
// outermost, so the closing steps run again.
bool TCustomKelGrid::CountDown(TCustomKelGrid& g) {
  if (g.FCounters.UpdateCount() < 1) {
    g.FCounters.ResetUpdate();
    return true;
  }
  return g.FCounters.LeaveUpdate();
}

// When heights changed inside the batch: the row totals and everything that
// hangs on them. Every end of a batch runs it, an inner one too, so that
// positions asked for between an inner and the outer end are current.
void TCustomKelGrid::RecalHeightsAfterBatch(TCustomKelGrid& g) {
  if (!g.FNeedReCalHeight) return;
  g.CalTotalWH(1, 0);
  {
    const auto inUpdate = g.FCounters.Guard(TUpdateCounters::gkInUpdate);
    g.FGridHeight = g.GetGridHeight();
    g.UpdateScrollRange();
  }
  g.CalViewRegion();
  if (g.FShowPagesLine) g.GetPages();
  g.UpdateControlPos();
  // The totals are fresh again; the next batch need not redo them unless
  // heights change inside it.
  g.FNeedReCalHeight = false;
}

// The work of the outermost end before the repaint: formulas, cross flags,
// the totals when heights changed inside the batch, and the header strips.
void TCustomKelGrid::ClosingSteps(TCustomKelGrid& g) {
  // The full pass (with kgoAutoCalFormula) takes in the batch's changes.
  g.FFormulas.BatchEnded(false);
  g.UpdateFormula(false);
  g.UpdateCrossFlag();
  RecalHeightsAfterBatch(g);
  g.UpdateTitlePanelSize();
}

// Runs the closing steps; when one raises, window redraw comes back on and
// the whole grid is invalidated before the exception goes on, so a failed
// end still leaves a grid that paints.
void TCustomKelGrid::RunClosingSteps(TCustomKelGrid& g) {
  try {
    ClosingSteps(g);
  } catch (...) {
    if (g.HandleAllocated() && !g.FCounters.RedrawOn()) g.SetRedraw(true);
    if (g.GetVisible()) g.Invalidate();
    throw;
  }
}

// Window redraw was switched off by a start while the grid was shown; a grid
// hidden since then gets it back on too, or it would stay blank once shown.
void TCustomKelGrid::RedrawOnWhenHidden(TCustomKelGrid& g) {
  if (!g.GetVisible() && !g.FCounters.RedrawOn() && g.HandleAllocated()) g.SetRedraw(true);
}

namespace {

// The in-place editor of the current kind follows the current cell.
void MoveEditor(TCustomKelGrid& g) {
  if (!g.GetEditorMode()) return;
  g.UpdateEditorPos(g.CellEditRect(g.GetCurrentCol(), g.GetCurrentRow()));
}

}  // namespace

void TCustomKelGrid::EndUpdate() {
  if (!CountDown(*this)) {
    RecalHeightsAfterBatch(*this);
    return;
  }
  // Formula work waits for the outermost end, also for an unmatched one.
  RunClosingSteps(*this);
  RedrawOnWhenHidden(*this);
  if (!GetVisible()) return;
  if (HandleAllocated()) SetRedraw(true);
  EndUpdateOle();
  EndUpdateUserControl();
  EndUpdateChart();
  Invalidate();
  MoveEditor(*this);
}

void TCustomKelGrid::EndUpdate(const TRect& R) {
  // Handlers of messages still queued see the batch open.
  ProcessMessages();
  if (!CountDown(*this)) {
    RecalHeightsAfterBatch(*this);
    return;
  }
  RunClosingSteps(*this);
  RedrawOnWhenHidden(*this);
  if (!GetVisible()) return;
  if (HandleAllocated()) SetRedraw(true);
  if (R.IsEmpty()) Invalidate();
  else InvalidateRect(R, false);
  // Only part of the grid repaints: the controls floating over the focused
  // cell repaint with it.
  UpdateOle();
  UpdateUserControl();
  UpdateChart();
  MoveEditor(*this);
}

// ---- the scoped batch

TUpdateBatch::TUpdateBatch(TCustomKelGrid& Grid, TBatchEnd End)
    : FGrid(Grid), FEnd(End), FUncaught(std::uncaught_exceptions()) {
  if (FEnd == TBatchEnd::Repaint) FGrid.BeginUpdate();
  else FGrid.FCounters.EnterUpdate();
}

TUpdateBatch::~TUpdateBatch() noexcept(false) {
  if (!FOpen) return;
  if (std::uncaught_exceptions() > FUncaught) {
    try {
      Close();
    } catch (...) {}
  } else {
    Close();
  }
}

void TUpdateBatch::Close() {
  if (!FOpen) return;
  FOpen = false;
  if (FEnd == TBatchEnd::Repaint) {
    FGrid.EndUpdate();
  } else {
    FGrid.DecUpdateCount();
  }
}

}  // namespace kelbox
