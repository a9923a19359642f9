// Whether the grid's counters and guards are at rest, and their invariant.
#include "grid/core/UpdateCounters.h"

namespace kelbox {

Boolean TUpdateCounters::Idle() const {
  return FUpdateCount == 0 && FStructureDepth == 0 && !FInUpdate && !FPainting && !FInvalidating && !FInScroll &&
         !FShowCelling && !FDragTimerUpdate && !FFillTimerUpdate && !FUpdateBufferCount && !FAutoHeightUpdating &&
         !FSorting && !FCustomCopying;
}

std::string TUpdateCounters::CheckInvariants() const {
  if (FUpdateCount < 0) return "update batches closed more often than opened";
  if (FStructureDepth < 0) return "structure operations ended more often than begun";
  return {};
}

}  // namespace kelbox
