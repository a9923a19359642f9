// The small-block pools: blocks of every size stay apart and keep what is
// written into them, any thread may give back any thread's blocks, and
// chunks go back to the system once their blocks are all given back.
#include "platform/rtl/SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SMALLBLOCKS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SMALLBLOCKS_TEST_ASAN 1
#endif
#endif

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

struct TBlock {
  uint8_t* Data;
  size_t Size;
  uint8_t Mark;
};

TBlock Fill(size_t Size, uint8_t Mark) {
  auto* p = static_cast<uint8_t*>(AllocateSmallBlock(Size));
  std::memset(p, Mark, Size);
  return {p, Size, Mark};
}

bool Intact(const TBlock& b) {
  return std::all_of(b.Data, b.Data + b.Size, [&](uint8_t v) { return v == b.Mark; });
}

TEST(SmallBlocks, BlocksOfEverySizeAreAlignedApartAndKeepTheirBytes) {
  const size_t base = SmallBlockUsage().ChunkBytes;
  std::vector<TBlock> blocks;
  std::mt19937 rnd(7);
  // Every size up to the limit, sizes beyond it (the general heap) and
  // enough of one size to span several chunks.
  for (size_t size = 1; size <= SmallBlockLimit + 40; ++size) blocks.push_back(Fill(size, static_cast<uint8_t>(size)));
  for (int i = 0; i < 120000; ++i) blocks.push_back(Fill(40, static_cast<uint8_t>(i)));
  for (const TBlock& b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data) % 8, 0u) << b.Size;
  EXPECT_GT(SmallBlockUsage().ChunkBytes, base + (size_t{4} << 20));

  // Give back half in a random order, take new ones, and check nothing
  // handed out twice overlaps a live block.
  std::shuffle(blocks.begin(), blocks.end(), rnd);
  const size_t half = blocks.size() / 2;
  for (size_t i = 0; i < half; ++i) ReleaseSmallBlock(blocks[i].Data, blocks[i].Size);
  blocks.erase(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(half));
  for (int i = 0; i < 30000; ++i) blocks.push_back(Fill(1 + i % 200, 0xA5));
  for (const TBlock& b : blocks) ASSERT_TRUE(Intact(b)) << b.Size;
  std::sort(blocks.begin(), blocks.end(), [](const TBlock& a, const TBlock& b) { return a.Data < b.Data; });
  for (size_t i = 1; i < blocks.size(); ++i) ASSERT_LE(blocks[i - 1].Data + blocks[i - 1].Size, blocks[i].Data);

  for (const TBlock& b : blocks) ReleaseSmallBlock(b.Data, b.Size);
  ReleaseCachedSmallBlocks();
  EXPECT_EQ(SmallBlockUsage().ChunkBytes, base);
  ReleaseSmallBlock(nullptr, 40);  // nothing to give back
}

TEST(SmallBlocks, ThreadsShareThePoolsAndGiveBackEachOthersBlocks) {
  const size_t base = SmallBlockUsage().ChunkBytes;
  constexpr int kThreads = 4;
  std::vector<std::vector<TBlock>> made(kThreads);
  std::vector<std::thread> threads;
  // Each thread makes blocks, gives back every third of its own at once and
  // keeps the rest for another thread to give back.
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      std::vector<TBlock> mine;
      for (int i = 0; i < 60000; ++i) {
        mine.push_back(Fill(8 + (i % 8) * 24, static_cast<uint8_t>(t * 50 + i % 50)));
        if (i % 3 == 0) {
          ReleaseSmallBlock(mine.back().Data, mine.back().Size);
          mine.pop_back();
        }
      }
      made[static_cast<size_t>(t)] = std::move(mine);
    });
  }
  for (std::thread& t : threads) t.join();
  threads.clear();
  for (const auto& list : made)
    for (const TBlock& b : list) ASSERT_TRUE(Intact(b));
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      for (const TBlock& b : made[static_cast<size_t>((t + 1) % kThreads)]) ReleaseSmallBlock(b.Data, b.Size);
    });
  }
  for (std::thread& t : threads) t.join();
  // The threads' kept blocks went back when they ended.
  EXPECT_EQ(SmallBlockUsage().ChunkBytes, base);
}

TEST(SmallBlocks, AProvisionSuppliesChunksAndGivesBackWhatWasNotTaken) {
  const size_t base = SmallBlockUsage().ChunkBytes;
  std::vector<TBlock> blocks;
  {
    TSmallBlockProvision outer;
    {
      TSmallBlockProvision inner;  // provisions nest
      for (int i = 0; i < 200000; ++i) blocks.push_back(Fill(176, static_cast<uint8_t>(i)));
    }
    for (int i = 0; i < 100000; ++i) blocks.push_back(Fill(24, static_cast<uint8_t>(i)));
  }
  for (const TBlock& b : blocks) ASSERT_TRUE(Intact(b));
  const TSmallBlockUsage used = SmallBlockUsage();
  // Blocks of 176 and 24 bytes: about 37.6 MB, in whole chunks, with no
  // ready chunk left over once the provision ended.
  EXPECT_LE(used.ChunkBytes - base, size_t{44} << 20);
  EXPECT_GE(used.PeakChunkBytes, used.ChunkBytes);
  for (const TBlock& b : blocks) ReleaseSmallBlock(b.Data, b.Size);
  ReleaseCachedSmallBlocks();
  EXPECT_EQ(SmallBlockUsage().ChunkBytes, base);
}

#if defined(__linux__) && !defined(SMALLBLOCKS_TEST_ASAN)
// Whether the system provides a range's pages for writing on request.
bool SmallBlocksCanPrefill() {
  const size_t size = 1 << 16;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return false;
  const bool ok = madvise(p, size, 23 /* MADV_POPULATE_WRITE */) == 0;
  munmap(p, size);
  return ok;
}

// Whether the page holding At is present.
bool SmallBlocksResident(const void* At) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  unsigned char v = 0;
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(At) & ~(page - 1));
  return mincore(start, page, &v) == 0 && (v & 1) != 0;
}

TEST(SmallBlocks, APrefillProvidesANewChunksPagesAtOnceAndChangesNoBlock) {
  if (!SmallBlocksCanPrefill()) GTEST_SKIP() << "the system provides no pages on request";
  constexpr size_t kChunk = size_t{2} << 20;
  constexpr size_t kSize = 232;  // a size no other test here uses
  for (const bool prefill : {false, true}) {
    SCOPED_TRACE(prefill ? "prefilled" : "faulted page by page");
    const size_t base = SmallBlockUsage().ChunkBytes;
    std::vector<TBlock> blocks;
    {
      std::optional<TSmallBlockPrefill> scope;
      if (prefill) scope.emplace();
      // Blocks until one comes from a chunk taken in the scope; a few more
      // then, which touch only its first pages.
      const auto chunkOf = [&](const TBlock& b) { return reinterpret_cast<uintptr_t>(b.Data) & ~(kChunk - 1); };
      blocks.push_back(Fill(kSize, 1));
      const uintptr_t first = chunkOf(blocks[0]);
      while (chunkOf(blocks.back()) == first) blocks.push_back(Fill(kSize, static_cast<uint8_t>(blocks.size())));
      const uintptr_t fresh = chunkOf(blocks.back());
      for (int i = 0; i < 100; ++i) blocks.push_back(Fill(kSize, static_cast<uint8_t>(i)));
      EXPECT_EQ(SmallBlocksResident(reinterpret_cast<const void*>(fresh + kChunk - 1)), prefill);
    }
    for (const TBlock& b : blocks) ASSERT_TRUE(Intact(b));
    for (const TBlock& b : blocks) ReleaseSmallBlock(b.Data, b.Size);
    ReleaseCachedSmallBlocks();
    EXPECT_EQ(SmallBlockUsage().ChunkBytes, base);
  }
}
#endif

}  // namespace KELBOX_UNITY_ID
}  // namespace
