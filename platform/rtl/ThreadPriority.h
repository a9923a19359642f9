// How urgently a thread of the library's own (an animation's player) runs
// beside the application's threads.
#pragma once

#include <cstdint>

#include "platform/rtl/Export.h"

namespace kelbox {

enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The scheduler's niceness that stands for Priority (19 for idle down to
// -20 for time-critical; 0 is normal).
KELBOX_API int ThreadNiceness(TThreadPriority Priority);

// The system's id of the calling thread.
KELBOX_API int64_t CurrentThreadId();

// Gives the thread ThreadId Priority. A thread may always lower its own
// priority; raising it above what it has needs the right to do so, and
// without that right the thread keeps the priority it has (it still runs,
// only no sooner), which the answer false tells.
KELBOX_API bool SetThreadPriority(int64_t ThreadId, TThreadPriority Priority);

}  // namespace kelbox
