// The sort and filter ranges placed on the sheet, and their invariant.
#include "grid/data/SortFilterRanges.h"

#include <algorithm>

namespace kelbox {

TSortFilterRanges::TSpan TSortFilterRanges::Place(Integer Begin, Integer End, Integer Rows) {
  return {std::max(Begin, 0), (End == -1 || End > Rows - 1) ? Rows - 1 : End};
}

std::string TSortFilterRanges::CheckInvariants(Integer Rows) const {
  for (const TSpan span : {SortSpan(Rows), FilterSpan(Rows)})
    if (span.First <= span.Last && (span.First < 0 || span.Last >= Rows)) return "a sort or filter span off the sheet";
  return {};
}

}  // namespace kelbox
