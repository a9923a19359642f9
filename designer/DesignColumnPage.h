// What the column page's handlers and its editor buttons share: the test
// for a current column and the way a change reaches the columns.
#pragma once

#include <functional>

#include "platform/rtl/Types.h"

namespace kelbox {

class TfrmDesign;
class TKelColumn;

// True when the working grid has a current cell (and so a current column);
// otherwise false, after saying so when Tell is set.
bool ColumnPageHasColumn(TfrmDesign& Design, bool Tell);

// Runs Set on column Current and, when a block is selected, then on every
// column from the block's first to its last (Current again when it lies
// inside), inside one update batch of the grid when Batch is set. Without a
// block only Current is set.
void ColumnPageApply(TfrmDesign& Design, Integer Current, bool Batch, const std::function<void(TKelColumn&)>& Set);

}  // namespace kelbox
