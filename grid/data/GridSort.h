// What sorting shares with filtering and grouping: the key of one row, the
// numeric reading of a key and the stable sort of indexes.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

struct TSortKey {
  String Text;
  double Value = 0;  // the text as a number, 0 for an empty text
  Integer Row = 0;
  Integer RowType = 0;  // smaller row types come first in both directions
};

// The text as a sort number: an empty text is 0; false when it is no number.
bool SortKeyValue(const String& Text, double& Value);
// Sorts the indexes by Compare, keeping equal ones in order; it reads only
// inside Order whatever Compare answers.
void StableSortIndexes(std::vector<Integer>& Order, const std::function<int(Integer, Integer)>& Compare);

}  // namespace kelbox
