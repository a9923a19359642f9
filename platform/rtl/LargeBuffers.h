// Advice on large buffers that are about to be written through.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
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
// touch of each page. It stays at most a lead ahead of what the writer
// reports having reached, so that room reserved but never written is
// neither cleared nor held in memory. The contents are never touched; a
// system that cannot do this leaves the pages to be provided at first
// touch, as usual. Small buffers get no thread, and neither does a process
// that may run on one processor only, where the helper would only take
// turns with the writer.
class TPageProvider {
 public:
  TPageProvider(void* Data, size_t Size);
  ~TPageProvider();
  TPageProvider(const TPageProvider&) = delete;
  TPageProvider& operator=(const TPageProvider&) = delete;

  // The writer has written the buffer up to At (only the writer calls it,
  // with At never going back). Cheap enough to call after every record:
  // the helper hears of it once in a report step.
  void Reached(const void* At) noexcept {
    const auto at = reinterpret_cast<uintptr_t>(At);
    if (at < FNextReport) return;
    FNextReport = at + kReportStep;
    FReached.store(at, std::memory_order_release);
    FReached.notify_one();
  }

 private:
  static constexpr uintptr_t kReportStep = uintptr_t{4} << 20;
  std::atomic<bool> FStop{false};
  // The writer's last reported address; changed once more to wake the
  // helper when the provider ends.
  std::atomic<uintptr_t> FReached{0};
  // Where the writer reports next; written by the writer only (never, when
  // there is no helper).
  uintptr_t FNextReport = ~uintptr_t{0};
  std::thread FThread;
};

}  // namespace kelbox
