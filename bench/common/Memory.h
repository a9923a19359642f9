// What a benchmark reads of its own process: resident memory, memory the
// allocator hands out, and CPU time.
#pragma once

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace kelbox::bench {

// Resident pages of the process in bytes, mapped memory included.
inline long long ResidentBytes() {
  long long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lld %lld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// Bytes the allocator has handed out and not taken back, the large blocks
// it maps on their own included.
inline long long HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long long>(m.uordblks + m.hblkhd);
}

// CPU seconds of the calling thread: the work timed is single-threaded, and
// a shared machine's load does not count against it.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of every thread of the process: beside the wall time of work
// spread over threads, how many cores it had.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace kelbox::bench
