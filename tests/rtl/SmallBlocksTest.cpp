// The small-block pools: blocks of every size stay apart and keep what is
// written into them, any thread may give back any thread's blocks, and
// chunks go back to the system once their blocks are all given back.
#include "platform/rtl/SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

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

}  // namespace KELBOX_UNITY_ID
}  // namespace
