// How many threads work that is shared out over the processor should use.
#pragma once

#include "platform/rtl/Export.h"

namespace kelbox {

// The processors the calling thread may run on, at least 1: its affinity
// mask (taskset, a container's cpuset), as nproc counts it, rather than
// every processor the machine has. Threads made from here on inherit the
// mask, so a pool sized by it never has more threads than processors to
// run them. Asked anew each time, since the mask may change while the
// process runs.
KELBOX_API int UsableCores();

}  // namespace kelbox
