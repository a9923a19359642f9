// What sorting shares with filtering and grouping: the key of one row, the
// numeric reading of a key and the stable sort of indexes.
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
// Sorts the indexes by Compare, keeping equal ones in order; it reads only
// inside Order whatever Compare answers.
template <class TCompare>
void StableSortIndexes(std::vector<Integer>& Order, TCompare Compare) {
  const size_t n = Order.size();
  if (n < 2) return;
  // Runs of up to 16 by insertion, then merges of doubling width. Every
  // index stays inside [lo, hi) of the run being worked on.
  constexpr size_t Run = 16;
  for (size_t lo = 0; lo < n; lo += Run) {
    const size_t hi = std::min(lo + Run, n);
    for (size_t i = lo + 1; i < hi; ++i) {
      const Integer t = Order[i];
      size_t j = i;
      while (j > lo && Compare(t, Order[j - 1]) < 0) {
        Order[j] = Order[j - 1];
        --j;
      }
      Order[j] = t;
    }
  }
  std::vector<Integer> buf(n);
  for (size_t width = Run; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      // The left entry wins ties, which keeps equal keys in order.
      while (i < mid && j < hi) buf[k++] = Compare(Order[j], Order[i]) < 0 ? Order[j++] : Order[i++];
      while (i < mid) buf[k++] = Order[i++];
      while (j < hi) buf[k++] = Order[j++];
    }
    Order.swap(buf);
  }
}

}  // namespace kelbox
