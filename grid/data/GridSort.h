// What sorting shares with filtering and grouping: the key of one row, the
// numeric reading of a key and the quick sort of indexes.
#pragma once

#include "platform/rtl/Export.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/core/UpdateCounters.h"
#include "grid/data/SortParts.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct TSortKey {
  String Text;
  double Value = 0;  // the text as a number, 0 for an empty text
  Integer Row = 0;
  Integer RowType = 0;  // smaller row types come first in both directions
};

// One key of an entry for the grid's own comparison (TCustomKelGrid::Compare):
// the key's text, the text as a number, its direction and its column.
struct TSortValue {
  String Text;
  double Value = 0;
  Boolean ASC = true;
  Integer Col = 0;
};

// An entry of the grid's own sort (TCustomKelGrid::QuickSort): a row with
// its key, or with several keys in Values (the first key first), which are
// then compared in turn instead of the entry's own key. Whatever the keys,
// the smaller row type comes first.
struct TSortData {
  std::vector<TSortValue> Values;
  String Text;
  double Value = 0;
  Boolean ASC = true;
  Integer Col = 0;
  Integer Row = 0;
  Integer RowType = 0;
};

// Marks a sort or grouping as running for its scope (the counters' sorting
// guard) and shows the busy cursor meanwhile; the guard is lowered and the
// cursor restored however the scope ends.
class KELBOX_API TSortRunning {
 public:
  explicit TSortRunning(TUpdateCounters& Counters);
  ~TSortRunning();
  TSortRunning(const TSortRunning&) = delete;
  TSortRunning& operator=(const TSortRunning&) = delete;

 private:
  TUpdateCounters::TGuard FSorting;
  int32_t FCursor;
};

// Texts compared in the collation of the user's locale, letter case taken
// into account (Chinese by its reading order, say); each text is prepared
// once, as a collation key of bytes (made on a few threads when there are
// many), all keys side by side. The C locale's collation is the order of the code points, a text
// ending at its first null character: it needs no prepared keys. InPlace
// reads such texts where they are (Texts must then outlive the order)
// instead of copying them side by side, which pays when few comparisons
// are left to make.
class KELBOX_API TTextOrder {
 public:
  explicit TTextOrder(std::span<const std::u16string_view> Texts, bool InPlace = false);
  // Negative, zero or positive as text X sorts before, with or after Y.
  int Compare(size_t X, size_t Y) const;
  bool ByCodePoints() const { return FCodePoints; }
  // A number whose order agrees with Compare wherever two numbers differ.
  uint64_t Prefix(size_t X) const;

 private:
  std::u16string_view Text(size_t X) const;
  bool FCodePoints;
  std::span<const std::u16string_view> FInPlace;  // empty unless InPlace
  // By code points: the texts up to a null, side by side, and where each
  // one lies (start, length).
  String FChars;
  std::vector<std::pair<size_t, size_t>> FSpans;
  // In a collation: the keys' bytes side by side, key X lying from
  // FKeyEnds[X - 1] (0 for the first) to FKeyEnds[X].
  TScratch<unsigned char> FKeyBytes;
  TScratch<size_t> FKeyEnds;
};
KELBOX_API int CompareCodePoints(std::u16string_view A, std::u16string_view B);

// The text as a sort number: an empty text is 0; false when it is no number.
KELBOX_API bool SortKeyValue(const String& Text, double& Value);
// The same for a text read in place (the common decimal texts without a
// copy).
KELBOX_API bool SortKeyValue(std::u16string_view Text, double& Value);
// Sorts the indexes by Compare as the grid's quick sort does: an iterative
// quick sort (median of three, the larger part kept for later) leaves
// ranges of 16 or fewer entries to one insertion pass, whose sentinel is
// the smallest of the first 16 positions of the list. Entries that compare
// equal may change their order. Base is the position of Order[0] in the
// list being sorted. Whatever Compare answers, it reads only inside Order.
template <class TCompare>
void QuickSortIndexes(std::vector<Integer>& Order, TCompare Compare, Integer Base = 0) {
  const Integer n = static_cast<Integer>(Order.size());
  if (n < 2) return;
  std::vector<std::pair<Integer, Integer>> stack{{0, n - 1}};
  while (!stack.empty()) {
    auto [l, r] = stack.back();
    stack.pop_back();
    while (r - l > 15) {
      const Integer m = l + (r - l) / 2;
      if (Compare(Order[l], Order[m]) > 0) std::swap(Order[l], Order[m]);
      if (Compare(Order[l], Order[r]) > 0) std::swap(Order[l], Order[r]);
      if (Compare(Order[m], Order[r]) > 0) std::swap(Order[m], Order[r]);
      const Integer pivot = Order[m];
      Integer i = l, j = r;
      for (;;) {
        // The ends hold the outer two of the three: for a consistent
        // Compare they stop both scans; the bounds hold for any other.
        do --j;
        while (j > l && Compare(Order[j], pivot) > 0);
        do ++i;
        while (i < r && Compare(Order[i], pivot) < 0);
        if (i >= j) break;
        std::swap(Order[i], Order[j]);
      }
      if (j - l < r - j) {
        stack.emplace_back(j + 1, r);
        r = j;
      } else {
        stack.emplace_back(l, j);
        l = j + 1;
      }
    }
  }
  Integer least = 0;
  for (Integer k = 1; k <= std::min(15 - Base, n - 1); ++k)
    if (Compare(Order[k], Order[least]) < 0) least = k;
  if (least != 0) std::swap(Order[0], Order[least]);
  for (Integer i = 2; i < n; ++i) {
    const Integer t = Order[i];
    Integer j = i;
    while (j > 0 && Compare(t, Order[j - 1]) < 0) {
      Order[j] = Order[j - 1];
      --j;
    }
    Order[j] = t;
  }
}

}  // namespace kelbox
