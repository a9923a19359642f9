// Storage for the many small blocks a large sheet is made of.
#pragma once

#include "platform/rtl/Export.h"

#include <cstddef>

namespace kelbox {

// Blocks up to this size come from pools of blocks of one size each; larger
// ones from the general heap.
constexpr size_t SmallBlockLimit = 256;

// A block of Size bytes, aligned to 8. Blocks of a size class are carved
// from 2 MiB chunks; a pool that has grown past a few chunks asks for huge
// pages for its new chunks, so that building a sheet of a million cells
// takes a page fault per 2 MiB rather than per 4 KiB (the faults, not the
// writing, are what fresh memory costs). Safe to call from any thread.
KELBOX_API void* AllocateSmallBlock(size_t Size);
// Gives back a block from AllocateSmallBlock with the Size it was asked for;
// nil does nothing. Any thread may give back any thread's block.
KELBOX_API void ReleaseSmallBlock(void* Block, size_t Size) noexcept;

// While one lives, two helper threads keep a few chunks ready for the pools
// (taken from the system, asking for huge pages, their pages present), so
// that a load that builds a large sheet finds its fresh memory ready
// instead of paying for each new page as it first writes it. Chunks made
// ready and not taken go back when the last provision ends. Provisions may
// nest and overlap.
class KELBOX_API TSmallBlockProvision {
 public:
  TSmallBlockProvision();
  ~TSmallBlockProvision();
  TSmallBlockProvision(const TSmallBlockProvision&) = delete;
  TSmallBlockProvision& operator=(const TSmallBlockProvision&) = delete;
};

// While one lives, the pools' new chunks have their pages provided by the
// system in one request each, on the thread that takes them, rather than a
// fault per 4 KiB page as their blocks are first written: for a build that
// knows it will fill many chunks and takes no helper threads. Scopes may
// nest and overlap.
class KELBOX_API TSmallBlockPrefill {
 public:
  TSmallBlockPrefill();
  ~TSmallBlockPrefill();
  TSmallBlockPrefill(const TSmallBlockPrefill&) = delete;
  TSmallBlockPrefill& operator=(const TSmallBlockPrefill&) = delete;
};

// Gives the calling thread's kept free blocks back to their pools, so that
// chunks they alone held go back to the system (a grid does this when it
// is destroyed).
KELBOX_API void ReleaseCachedSmallBlocks() noexcept;

// What the pools hold (for tests and memory figures): bytes in chunks now
// and at most since the last ResetSmallBlockPeak, and bytes handed out in
// blocks (to objects or to the threads' kept blocks).
struct TSmallBlockUsage {
  size_t ChunkBytes = 0;
  size_t PeakChunkBytes = 0;
  size_t BlockBytes = 0;
};
KELBOX_API TSmallBlockUsage SmallBlockUsage();
KELBOX_API void ResetSmallBlockPeak();

}  // namespace kelbox
