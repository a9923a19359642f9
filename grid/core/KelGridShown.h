// The shown neighbours of a row or column: hidden rows and columns (no size)
// have no lines on screen, so the corner arithmetic and the paint loop look
// past them. The running totals only grow, so a run of hidden ones is passed
// by a binary search.
#pragma once

#include "grid/core/KelGrid.h"

namespace kelbox::paint {

inline Integer RunningTotal(const TCustomKelGrid& G, bool Rows, Integer I) {
  return Rows ? G.GetRowsH(I) : G.GetColsW(I);
}

inline bool Shown(const TCustomKelGrid& G, bool Rows, Integer I) {
  return RunningTotal(G, Rows, I) > RunningTotal(G, Rows, I - 1);
}

// The first shown row (column) after I; the count when there is none.
inline Integer NextShown(const TCustomKelGrid& G, bool Rows, Integer I) {
  const Integer count = Rows ? G.GetRows() : G.GetCols();
  const Integer n = I + 1;
  if (n < 0 || n >= count || Shown(G, Rows, n)) return n;
  const Integer base = RunningTotal(G, Rows, I);
  Integer lo = n, hi = count;
  while (lo < hi) {
    const Integer mid = lo + (hi - lo) / 2;
    if (RunningTotal(G, Rows, mid) > base) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The last shown row (column) before I; -1 when there is none.
inline Integer PrevShown(const TCustomKelGrid& G, bool Rows, Integer I) {
  const Integer count = Rows ? G.GetRows() : G.GetCols();
  const Integer p = I - 1;
  if (p < 0 || p >= count || Shown(G, Rows, p)) return p;
  const Integer base = RunningTotal(G, Rows, p);
  if (base <= 0) return -1;
  // The first one whose running total reached p's is the one with a size.
  Integer lo = 0, hi = p;
  while (lo < hi) {
    const Integer mid = lo + (hi - lo) / 2;
    if (RunningTotal(G, Rows, mid) >= base) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace kelbox::paint
