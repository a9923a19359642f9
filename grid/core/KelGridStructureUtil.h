// Shared steps of the row and column structure operations: fresh row records
// and column objects, the size limits of the cell list, and the layout that
// follows a rebuild.
#pragma once

#include <algorithm>

#include "grid/core/KelGrid.h"

namespace kelbox {

// The most columns a grid may have.
constexpr Integer MaxGridCols = 100;

// Whether a sheet of Rows x Cols fits the cell list (which holds fewer than
// MaxObjListSize slots); the product is taken in 64 bits so that it cannot
// wrap.
inline bool SheetFits(int64_t Rows, int64_t Cols) {
  return Rows >= 0 && Cols >= 0 && Rows < MaxObjListSize && Rows * Cols < MaxObjListSize;
}

// A shown row of height H.
inline TRowInfo NewRowRecord(const TCustomKelGrid& g, Integer H) {
  TRowInfo r;
  r.Height = r.CloneHeight = H;
  r.PhyHeight = r.PhyCloneHeight = g.PixelToPhyY(H);
  r.Visible = true;
  r.Caled = false;
  return r;
}

// A shown column object of width W at Index (running total left to the
// caller).
inline TKelColumn* NewColumn(TCustomKelGrid& g, Integer Index, Integer W) {
  auto* c = new TKelColumn(&g);
  c->FIndex = Index;
  c->FWidth = c->CloneWidth = W;
  c->FPhyWidth = c->FPhyCloneWidth = g.PixelToPhyX(W);
  c->FVisible = true;
  return c;
}

// Column objects 0..N-1 at the default width with running totals, in
// place of the old ones; every cell goes (KelGridStructure.cpp).
void BuildColumns(TCustomKelGrid& g, Integer N);

// Row records 0..N-1 at the default height with running totals; every cell
// goes.
inline void BuildRows(TCustomKelGrid& g, Integer N) {
  g.FSheet.ResetRows(N, NewRowRecord(g, g.FDefaultRowHeight));
  g.CalTotalWH(1, 0);
}

// Before rows are added to a bound grid: the body rows keep the record
// numbers they show now (numbered once), so that new rows do not shift them.
inline void FreezeRecordNumbers(TCustomKelGrid& g) {
  if (!g.DataLinkActive()) return;
  if (!g.FRanges.Sorted())
    for (Integer i = g.FTitleRows; i <= g.GetRows() - g.FFooterRows - 1; ++i)
      g.FSheet.RowRecords()[i].DBRecNo = i - g.FTitleRows + 1;
  g.FRanges.Sorted() = true;
}

// Header strips, view region, page breaks, repaint and controls after the
// sheet was rebuilt.
inline void LayoutAfterRebuild(TCustomKelGrid& g) {
  g.UpdateTitlePanelSize();
  g.CalViewRegion();
  if (g.FShowPagesLine) g.GetPages();
  g.Invalidate();
  g.UpdateControlPos();
}

}  // namespace kelbox
