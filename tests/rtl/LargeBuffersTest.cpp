// Advice and page provision for large buffers: neither changes what the
// buffer holds, and a provider's helper thread ends with the provider,
// also while it is still providing.
#include "platform/rtl/LargeBuffers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace KELBOX_UNITY_ID
}  // namespace
