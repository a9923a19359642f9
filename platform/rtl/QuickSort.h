// The in-place quicksort the lists share. It never leaves [L, R], even with
// a compare function that is not a consistent ordering.
#pragma once

#include <cstdint>

namespace kelbox {

// Compare(i, j) compares the items at two indices; Swap(i, j) exchanges them.
template <typename CompareFn, typename SwapFn>
void QuickSort(int32_t L, int32_t R, const CompareFn& Compare, const SwapFn& Swap) {
  while (L < R) {
    int32_t i = L, j = R, p = L + (R - L) / 2;
    do {
      while (i < R && Compare(i, p) < 0) ++i;
      while (j > L && Compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) {
          Swap(i, j);
          // the pivot item moved with the exchange
          if (p == i) p = j;
          else if (p == j) p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // recurse into the smaller side to bound the stack depth
    if (j - L < R - i) {
      if (L < j) QuickSort(L, j, Compare, Swap);
      L = i;
    } else {
      if (i < R) QuickSort(i, R, Compare, Swap);
      R = j;
    }
  }
}

}  // namespace kelbox
