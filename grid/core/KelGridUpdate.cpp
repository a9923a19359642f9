// Update batches: while one is open the grid neither redraws nor repaints,
// and the outermost end brings the derived state up to date once and
// repaints once. Batches nest.
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::BeginUpdate() {
  if (GetVisible()) {
    RestoreSelectionHotRect();
    RestoreSelectionFocusRect();
    RestoreFocus();
    if (HandleAllocated()) SetRedraw(false);
  }
  ++FUpdateCount;
}

// Counts the batch down; at 0 the closing steps run. An unmatched end (count
// already 0 or below) leaves the count at 0 and runs them again.
bool TCustomKelGrid::CloseBatch(TCustomKelGrid& g) {
  if (g.FUpdateCount < 1) {
    g.FUpdateCount = 0;
    g.UpdateFormula(false);
  } else if (--g.FUpdateCount == 0) {
    g.UpdateFormula(false);
  }
  if (g.FUpdateCount != 0) return false;
  g.UpdateCrossFlag();
  if (g.FNeedReCalHeight) {
    g.CalTotalWH(1, 0);
    g.InUpdate = true;
    g.FGridHeight = g.GetGridHeight();
    g.UpdateScrollRange();
    g.InUpdate = false;
    g.CalViewRegion();
    if (g.FShowPagesLine) g.GetPages();
    g.UpdateControlPos();
    // The totals are fresh again; the next batch need not redo them unless
    // heights change inside it.
    g.FNeedReCalHeight = false;
  }
  g.UpdateTitlePanelSize();
  return true;
}

namespace {

// The in-place editor of the current kind follows the current cell.
void MoveEditor(TCustomKelGrid& g) {
  if (!g.GetEditorMode()) return;
  g.UpdateEditorPos(g.CellEditRect(g.GetCurrentRow(), g.GetCurrentCol()));
}

}  // namespace

void TCustomKelGrid::EndUpdate() {
  if (!CloseBatch(*this)) return;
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
  if (!CloseBatch(*this)) return;
  if (!GetVisible()) return;
  if (HandleAllocated()) SetRedraw(true);
  if (R.IsEmpty()) Invalidate();
  else InvalidateRect(R, false);
  MoveEditor(*this);
}

}  // namespace kelbox
