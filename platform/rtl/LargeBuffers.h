// Advice on large buffers that are about to be written through.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace kelbox {

// Asks the system to back the whole 2 MiB pages inside [Data, Data + Size)
// with huge pages, so that writing the buffer for the first time takes one
// page fault per 2 MiB rather than one per 4 KiB (the faults, not the
// writing, are what a fresh buffer of hundreds of megabytes costs). Only
// advice: the contents and the size stay as they are, and a system without
// huge pages ignores it. Buffers under a few megabytes are left alone.
void AdviseHugePages(void* Data, size_t Size);

// While it lives, a helper thread has the system provide the pages of a
// large fresh buffer from its start on, so that the clearing of new pages
// runs beside the code that fills the buffer instead of inside its first
// touch of each page. The contents are never touched; a system that cannot
// do this leaves the pages to be provided at first touch, as usual. Small
// buffers get no thread.
class TPageProvider {
 public:
  TPageProvider(void* Data, size_t Size);
  ~TPageProvider();
  TPageProvider(const TPageProvider&) = delete;
  TPageProvider& operator=(const TPageProvider&) = delete;

 private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace kelbox
