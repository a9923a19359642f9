#include "platform/rtl/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelbox {

int ThreadNiceness(TThreadPriority Priority) {
  static constexpr int kNiceness[] = {19, 10, 5, 0, -5, -10, -20};
  return Priority <= tpTimeCritical ? kNiceness[Priority] : 0;
}

int64_t CurrentThreadId() { return static_cast<int64_t>(::syscall(SYS_gettid)); }

bool SetThreadPriority(int64_t ThreadId, TThreadPriority Priority) {
  // On Linux a niceness set for a thread id holds for that thread alone.
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(ThreadId), ThreadNiceness(Priority)) == 0;
}

}  // namespace kelbox
