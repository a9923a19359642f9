#include "platform/rtl/Cores.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace kelbox {

int UsableCores() {
  // A fixed set covers 1,024 processors; a larger machine needs a larger
  // one, which the system asks for by refusing the smaller with EINVAL.
  for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 2) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) break;
    const size_t size = CPU_ALLOC_SIZE(processors);
    const bool read = ::sched_getaffinity(0, size, set) == 0;
    const int error = errno;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return count > 0 ? count : 1;
    if (error != EINVAL) break;
  }
  const unsigned all = std::thread::hardware_concurrency();
  return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace kelbox
