// Advice and page provision for large buffers: neither changes what the
// buffer holds, and a provider's helper thread ends with the provider,
// also while it is still providing.
#include "platform/rtl/LargeBuffers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Large enough that the provider starts its thread.
constexpr size_t kSize = size_t{80} << 20;

uint8_t MarkAt(size_t At) { return static_cast<uint8_t>((At >> 12) * 7 + 1); }

TEST(LargeBuffers, ProvidedPagesKeepWhatIsWrittenBesideTheProvider) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kSize]);
  uint8_t* data = buffer.get();
  // Written before the advice and the provider, and while the provider runs.
  for (size_t at = 0; at < kSize / 2; at += 4096) data[at] = MarkAt(at);
  AdviseHugePages(data + 1, kSize - 1);
  {
    TPageProvider pages(data, kSize);
    for (size_t at = kSize / 2; at < kSize; at += 4096) data[at] = MarkAt(at);
  }
  size_t wrong = 0;
  for (size_t at = 0; at < kSize; at += 4096) wrong += data[at] != MarkAt(at);
  EXPECT_EQ(wrong, 0u);
}

TEST(LargeBuffers, ProvidersEndAtOnceAndSmallOrMissingBuffersGetNone) {
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kSize]);
  // Ended before it got far, again and again.
  for (int i = 0; i < 20; ++i) TPageProvider pages(buffer.get(), kSize);
  TPageProvider none(nullptr, kSize);
  TPageProvider small(buffer.get(), 4096);
  AdviseHugePages(nullptr, kSize);
  AdviseHugePages(buffer.get(), 0);
}

#if defined(__linux__)
// Whether any page of [From, To) is in memory.
bool AnyResident(uint8_t* From, uint8_t* To) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = reinterpret_cast<uintptr_t>(From) & ~(page - 1);
  std::vector<unsigned char> in((reinterpret_cast<uintptr_t>(To) - begin + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(begin), reinterpret_cast<uintptr_t>(To) - begin, in.data()) != 0) return true;
  for (unsigned char v : in)
    if (v & 1) return true;
  return false;
}

// Room reserved far past what the writer reaches is never provided: the
// helper stays within its lead (64 MiB, in steps of 8 MiB) of the writer.
TEST(LargeBuffers, ProvidersStayWithinALeadOfTheWriter) {
  constexpr size_t size = size_t{512} << 20, reached = size_t{16} << 20, beyond = size_t{96} << 20;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* data = static_cast<uint8_t*>(p);
  bool provided = false;
  {
    TPageProvider pages(data, size);
    pages.Reached(data + reached);
    // Time for a helper that does not stop to show it.
    for (int i = 0; i < 2000 && !provided; ++i) {
      provided = AnyResident(data, data + (size_t{2} << 20));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(AnyResident(data + reached + beyond, data + size));
  }
  EXPECT_FALSE(AnyResident(data + reached + beyond, data + size));
  munmap(p, size);
  if (!provided) GTEST_SKIP() << "the system provides no pages ahead of first touch";
}
#endif

}  // namespace KELBOX_UNITY_ID
}  // namespace
