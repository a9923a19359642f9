// Whether the grid's counters and guards are at rest, their invariant, and
// the scoped guard and batch.
#include "grid/core/UpdateCounters.h"

namespace kelbox {

// A guard lowers its flag at its end, whatever it found: the guarded work
// does not run inside itself (see the header).
TUpdateCounters::TGuard::TGuard(TUpdateCounters& Counters, TGuardKind Kind) : FCounters(Counters), FKind(Kind) {
  FCounters.FGuards[FKind] = true;
}

TUpdateCounters::TGuard::~TGuard() { FCounters.FGuards[FKind] = false; }

TUpdateCounters::TUpdateHold::TUpdateHold(TUpdateCounters& Counters) : FCounters(Counters) { FCounters.EnterUpdate(); }

TUpdateCounters::TUpdateHold::~TUpdateHold() { FCounters.LeaveUpdate(); }

Boolean TUpdateCounters::Idle() const {
  if (FUpdateCount != 0 || FStructureDepth != 0) return false;
  for (const Boolean raised : FGuards)
    if (raised) return false;
  return true;
}

std::string TUpdateCounters::CheckInvariants() const {
  if (FUpdateCount < 0) return "update batches closed more often than opened";
  if (FStructureDepth < 0) return "structure operations ended more often than begun";
  return {};
}

}  // namespace kelbox
