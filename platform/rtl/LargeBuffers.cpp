// Huge-page advice and page provision for large buffers.
#include "platform/rtl/LargeBuffers.h"

#include "platform/rtl/Cores.h"

#include <cstdint>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelbox {

namespace {

constexpr uintptr_t kHuge = uintptr_t{2} << 20;

}  // namespace

void AdviseHugePages(void* Data, size_t Size) {
#if defined(MADV_HUGEPAGE)
  if (Data == nullptr || Size < 3 * kHuge) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(Data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(kHuge - 1);
  // A refusal changes nothing: the pages are then faulted in one by one.
  if (end > begin) static_cast<void>(madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE));
#else
  static_cast<void>(Data);
  static_cast<void>(Size);
#endif
}

TPageProvider::TPageProvider(void* Data, size_t Size) {
#if defined(__linux__)
  // Populating pages for writing without changing them (Linux 5.14 on).
  constexpr int populateWrite = 23;
  if (Data == nullptr || Size < 32 * kHuge || UsableCores() < 2) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(Data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(Data) + Size) & ~(kHuge - 1);
  FReached.store(reinterpret_cast<uintptr_t>(Data), std::memory_order_relaxed);
  FNextReport = reinterpret_cast<uintptr_t>(Data) + kReportStep;
  try {
    FThread = std::thread([this, begin, end] {
      // In steps, so that the writer finds its next pages ready soon and a
      // writer that is done stops the rest. The lead leaves the helper
      // room to fall behind for a while without the writer noticing.
      constexpr uintptr_t step = 4 * kHuge, lead = 32 * kHuge;
      for (uintptr_t at = begin; at < end; at += step) {
        uintptr_t reached = FReached.load(std::memory_order_acquire);
        while (at - reached >= lead && at > reached) {
          if (FStop.load(std::memory_order_acquire)) return;
          FReached.wait(reached, std::memory_order_acquire);
          reached = FReached.load(std::memory_order_acquire);
        }
        if (FStop.load(std::memory_order_acquire)) return;
        const uintptr_t n = end - at < step ? end - at : step;
        if (madvise(reinterpret_cast<void*>(at), n, populateWrite) != 0) return;
      }
    });
  } catch (const std::system_error&) {
    // No thread: the pages come at first touch.
    FNextReport = ~uintptr_t{0};
  }
#else
  static_cast<void>(Data);
  static_cast<void>(Size);
#endif
}

TPageProvider::~TPageProvider() {
  FStop.store(true, std::memory_order_release);
  // A change of the reported address wakes a helper waiting for the writer.
  FReached.fetch_add(1, std::memory_order_release);
  FReached.notify_all();
  if (FThread.joinable()) FThread.join();
}

}  // namespace kelbox
