// Pools of small blocks, one per size class, carved from aligned chunks.
#include "platform/rtl/SmallBlocks.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/rtl/Sanitizers.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(KELBOX_ASAN)
#include <sanitizer/asan_interface.h>
#define KELBOX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KELBOX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KELBOX_POISON(p, n) static_cast<void>(0)
#define KELBOX_UNPOISON(p, n) static_cast<void>(0)
#endif

namespace kelbox {

namespace {

// A chunk is aligned to its size, so a block finds its chunk's header by
// masking its address.
constexpr size_t kChunkSize = size_t{2} << 20;
constexpr size_t kGranule = 8;
constexpr size_t kClasses = SmallBlockLimit / kGranule;
// A pool past this many chunks is a large sheet's: its new chunks ask for
// huge pages. Below it a program with a few small grids keeps paying only
// for the 4 KiB pages it touches.
constexpr size_t kHugeAfterChunks = 4;

class TBlockPool;

// Ready chunks the providers keep in stock for all pools, and their
// threads. A chunk is no pool's until a pool takes it.
constexpr size_t kReadyChunks = 3;
constexpr int kProviders = 2;

std::atomic<int> gProvisions{0};
std::atomic<int> gPrefills{0};
void* TakeReady();

void AdviseHuge(void* Chunk) {
#if defined(MADV_HUGEPAGE)
  // Advice only: a refusal leaves the pages to come one by one.
  static_cast<void>(madvise(Chunk, kChunkSize, MADV_HUGEPAGE));
#else
  static_cast<void>(Chunk);
#endif
}

// Has the system provide every page of a fresh chunk for writing, by
// writing to it: the chunk is no one's yet and fresh memory reads as zero,
// so the zeros written change nothing anybody sees. (Asking the system to
// populate the range would hold the process's memory map for the whole
// chunk, and the reading thread's own mappings would wait for it.)
void ProvidePages(void* Chunk) {
  volatile char* p = static_cast<char*>(Chunk);
  for (size_t at = 0; at < kChunkSize; at += 4096) p[at] = 0;
}

// Has the system provide every page of a fresh chunk in one request rather
// than one fault per 4 KiB page as the blocks are first written: about half
// the cost on a virtual machine. Advice only: a system without it leaves
// the pages to come one by one.
void PrefillChunk(void* Chunk) {
#if defined(__linux__) && !defined(KELBOX_ASAN)
#if !defined(MADV_POPULATE_WRITE)
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  static_cast<void>(madvise(Chunk, kChunkSize, MADV_POPULATE_WRITE));
#else
  static_cast<void>(Chunk);
#endif
}

#if defined(__linux__) && !defined(KELBOX_ASAN)
// Straight from the system: an aligned allocation from the heap would hold
// a whole second chunk of address space for the alignment.
void* MapChunk() {
  void* p = mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t at = reinterpret_cast<uintptr_t>(p);
  const uintptr_t begin = (at + kChunkSize - 1) & ~(uintptr_t{kChunkSize} - 1);
  if (begin > at) munmap(p, begin - at);
  if (begin + kChunkSize < at + 2 * kChunkSize)
    munmap(reinterpret_cast<void*>(begin + kChunkSize), at + kChunkSize - begin);
  return reinterpret_cast<void*>(begin);
}
void UnmapChunk(void* Chunk) { munmap(Chunk, kChunkSize); }
#else
// The leak checker looks for pointers in heap blocks, and cells point to
// fonts and lists: their chunks come from the heap so that it sees them.
void* MapChunk() { return ::operator new (kChunkSize, std::align_val_t{kChunkSize}); }
void UnmapChunk(void* Chunk) { ::operator delete (Chunk, std::align_val_t{kChunkSize}); }
#endif

// Bytes in chunks now, and the most since the last reset.
std::atomic<size_t> gChunkBytes{0};
std::atomic<size_t> gPeakChunkBytes{0};

void* TakeChunk() {
  void* chunk = MapChunk();
  const size_t now = gChunkBytes.fetch_add(kChunkSize) + kChunkSize;
  size_t peak = gPeakChunkBytes.load();
  while (now > peak && !gPeakChunkBytes.compare_exchange_weak(peak, now)) {}
  return chunk;
}
void GiveChunk(void* Chunk) {
  UnmapChunk(Chunk);
  gChunkBytes.fetch_sub(kChunkSize);
}

struct TChunk {
  TBlockPool* Pool;
  // Neighbours in the pool's list of chunks with blocks to give.
  TChunk* Prev;
  TChunk* Next;
  void* Free;   // given-back blocks, linked through their first word
  char* Bump;   // first never-used block
  char* End;    // end of the last whole block
  size_t Live;  // blocks handed out
  bool Listed;
};

constexpr size_t kHeader = (sizeof(TChunk) + 63) & ~size_t{63};

TChunk* ChunkOf(void* Block) {
  return reinterpret_cast<TChunk*>(reinterpret_cast<uintptr_t>(Block) & ~(uintptr_t{kChunkSize} - 1));
}

// A block's first word links it into a list while it is not handed out.
void*& NextOf(void* Block) { return *static_cast<void**>(Block); }

class TBlockPool {
 public:
  void SetSize(size_t Size) { FSize = Size; }
  size_t Size() const { return FSize; }
  void AddUsage(TSmallBlockUsage& Usage) {
    std::lock_guard<std::mutex> lock(FLock);
    Usage.BlockBytes += FBlockBytes;
  }

  // Hands out Count blocks (poisoned) linked from Head.
  void Take(void*& Head, size_t Count) {
    std::lock_guard<std::mutex> lock(FLock);
    for (size_t i = 0; i < Count; ++i) {
      TChunk* c = FCurrent;
      if (c == nullptr || (c->Free == nullptr && c->Bump == c->End)) {
        // The current chunk is full (and stays out of the list until a
        // block comes back to it): another with room, else a new one.
        if (FListed != nullptr) {
          c = FListed;
          Unlink(c);
        } else {
          c = NewChunk();
        }
        FCurrent = c;
      }
      void* block;
      if (c->Free != nullptr) {
        block = c->Free;
        KELBOX_UNPOISON(block, kGranule);
        c->Free = NextOf(block);
      } else {
        block = c->Bump;
        KELBOX_UNPOISON(block, kGranule);
        c->Bump += FSize;
      }
      ++c->Live;
      NextOf(block) = Head;
      KELBOX_POISON(block, kGranule);
      Head = block;
    }
    FBlockBytes += Count * FSize;
  }

  // Takes back the Count blocks linked from Head (poisoned).
  void Give(void* Head, size_t Count) {
    std::lock_guard<std::mutex> lock(FLock);
    for (size_t i = 0; i < Count; ++i) {
      void* block = Head;
      KELBOX_UNPOISON(block, kGranule);
      Head = NextOf(block);
      TChunk* c = ChunkOf(block);
      NextOf(block) = c->Free;
      KELBOX_POISON(block, kGranule);
      c->Free = block;
      --c->Live;
      if (c->Live == 0) {
        // An empty chunk goes back at once (the threads' caches keep a
        // pool that goes up and down by a few blocks from taking and giving
        // back the same chunk).
        if (c->Listed) Unlink(c);
        if (c == FCurrent) FCurrent = nullptr;
        DropChunk(c);
      } else if (c != FCurrent && !c->Listed) {
        Link(c);
      }
    }
    FBlockBytes -= Count * FSize;
  }

 private:
  TChunk* NewChunk() {
    // A pool taking chunks while a provision runs is a large sheet's: it
    // asks for huge pages and the providers supply it.
    const bool provided = gProvisions.load(std::memory_order_relaxed) > 0;
    void* raw = provided ? TakeReady() : nullptr;
    if (raw == nullptr) {
      raw = TakeChunk();
      if (provided || FChunks >= kHugeAfterChunks) AdviseHuge(raw);
      else if (gPrefills.load(std::memory_order_relaxed) > 0) PrefillChunk(raw);
    }
    ++FChunks;
    KELBOX_POISON(raw, kChunkSize);
    KELBOX_UNPOISON(raw, kHeader);
    auto* c = static_cast<TChunk*>(raw);
    c->Pool = this;
    char* first = reinterpret_cast<char*>(c) + kHeader;
    c->Prev = c->Next = nullptr;
    c->Free = nullptr;
    c->Bump = first;
    c->End = first + (kChunkSize - kHeader) / FSize * FSize;
    c->Live = 0;
    c->Listed = false;
    return c;
  }

  void DropChunk(TChunk* c) {
    --FChunks;
    KELBOX_UNPOISON(c, kChunkSize);
    GiveChunk(c);
  }

  void Link(TChunk* c) {
    c->Prev = nullptr;
    c->Next = FListed;
    if (FListed != nullptr) FListed->Prev = c;
    FListed = c;
    c->Listed = true;
  }
  void Unlink(TChunk* c) {
    if (c->Prev != nullptr) c->Prev->Next = c->Next;
    else FListed = c->Next;
    if (c->Next != nullptr) c->Next->Prev = c->Prev;
    c->Prev = c->Next = nullptr;
    c->Listed = false;
  }

  std::mutex FLock;
  size_t FSize = 0;
  TChunk* FCurrent = nullptr;
  TChunk* FListed = nullptr;
  size_t FChunks = 0;
  size_t FBlockBytes = 0;
};

size_t ClassOf(size_t Size) { return (Size + kGranule - 1) / kGranule - 1; }

// The pools live as long as the program: blocks may be given back by
// objects that outlive every other static.
TBlockPool* Pools() {
  static TBlockPool* pools = [] {
    auto* p = new TBlockPool[kClasses];
    for (size_t i = 0; i < kClasses; ++i) p[i].SetSize((i + 1) * kGranule);
    return p;
  }();
  return pools;
}

// Each thread keeps a few free blocks of each size, so that most blocks
// come and go without the pool's lock; blocks move between a thread and
// its pool in batches.
constexpr uint32_t kBatch = 32;
constexpr uint32_t kCacheLimit = 2 * kBatch;

// Trivial, so that reaching it is one look-up of the thread's storage and
// no test of whether it was made yet.
struct TThreadCache {
  struct TList {
    void* Head;
    uint32_t Count;
  };
  std::array<TList, kClasses> Lists;
  bool Registered;  // its end is registered with the thread (TThreadEnd)
  bool Gone;        // the thread is ending: blocks go straight to the pools
};
thread_local TThreadCache tCache;

// Gives a thread's kept blocks back when the thread (or the program) ends.
struct TThreadEnd {
  ~TThreadEnd();
};
thread_local TThreadEnd tEnd;

// The first block a thread takes or gives back registers its end.
TThreadCache& Cache() {
  TThreadCache& t = tCache;
  if (!t.Registered) {
    t.Registered = true;
    // Reaching the object makes it, and registers its destructor.
    static_cast<void>(&tEnd);
  }
  return t;
}

}  // namespace

void ReleaseCachedSmallBlocks() noexcept {
  TThreadCache& t = tCache;
  for (size_t i = 0; i < kClasses; ++i) {
    if (t.Lists[i].Count != 0) Pools()[i].Give(t.Lists[i].Head, t.Lists[i].Count);
    t.Lists[i] = {};
  }
}

namespace {

TThreadEnd::~TThreadEnd() {
  ReleaseCachedSmallBlocks();
  tCache.Gone = true;
}

// The providers: threads that keep a few ready chunks (taken from the
// system, advised, their pages present) while a provision lives.
struct TProviders {
  std::mutex Lock;
  std::condition_variable Wake;
  std::vector<void*> Stock;
  size_t Making = 0;
  bool Stop = false;
  std::vector<std::thread> Threads;
};

TProviders& Providers() {
  static auto* providers = new TProviders;
  return *providers;
}

// A ready chunk, or nil when the stock is out; a provider refills it.
void* TakeReady() {
  TProviders& p = Providers();
  void* chunk = nullptr;
  {
    std::lock_guard<std::mutex> lock(p.Lock);
    if (p.Stock.empty()) return nullptr;
    chunk = p.Stock.back();
    p.Stock.pop_back();
  }
  p.Wake.notify_one();
  return chunk;
}

void ProvideLoop() {
  TProviders& p = Providers();
  std::unique_lock<std::mutex> lock(p.Lock);
  for (;;) {
    p.Wake.wait(lock, [&] { return p.Stop || p.Stock.size() + p.Making < kReadyChunks; });
    if (p.Stop) return;
    ++p.Making;
    lock.unlock();
    void* chunk = nullptr;
    try {
      chunk = TakeChunk();
      AdviseHuge(chunk);
      ProvidePages(chunk);
    } catch (const std::bad_alloc&) {
      // The pools take their chunks themselves, as without a provision.
    }
    lock.lock();
    --p.Making;
    if (chunk != nullptr) p.Stock.push_back(chunk);
    else p.Wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return p.Stop; });
  }
}

std::mutex gProvisionLock;

}  // namespace

TSmallBlockPrefill::TSmallBlockPrefill() { gPrefills.fetch_add(1); }
TSmallBlockPrefill::~TSmallBlockPrefill() { gPrefills.fetch_sub(1); }

TSmallBlockProvision::TSmallBlockProvision() {
  std::lock_guard<std::mutex> guard(gProvisionLock);
  if (gProvisions.fetch_add(1) > 0) return;
  TProviders& p = Providers();
  p.Stop = false;
  try {
    for (int i = 0; i < kProviders; ++i) p.Threads.emplace_back(ProvideLoop);
  } catch (const std::system_error&) {
    // Without threads the pools take their chunks themselves.
  }
}

TSmallBlockProvision::~TSmallBlockProvision() {
  std::lock_guard<std::mutex> guard(gProvisionLock);
  if (gProvisions.fetch_sub(1) > 1) return;
  TProviders& p = Providers();
  {
    std::lock_guard<std::mutex> lock(p.Lock);
    p.Stop = true;
  }
  p.Wake.notify_all();
  for (std::thread& t : p.Threads) t.join();
  p.Threads.clear();
  for (void* chunk : p.Stock) GiveChunk(chunk);
  p.Stock.clear();
}

void* AllocateSmallBlock(size_t Size) {
  if (Size == 0 || Size > SmallBlockLimit) return ::operator new(Size == 0 ? 1 : Size);
  TBlockPool& pool = Pools()[ClassOf(Size)];
  TThreadCache& t = Cache();
  void* block = nullptr;
  if (t.Gone) {
    pool.Take(block, 1);
  } else {
    TThreadCache::TList& list = t.Lists[ClassOf(Size)];
    if (list.Count == 0) {
      pool.Take(list.Head, kBatch);
      list.Count = kBatch;
    }
    block = list.Head;
    --list.Count;
    KELBOX_UNPOISON(block, kGranule);
    list.Head = NextOf(block);
  }
  // Only the bytes asked for: a write past them is caught.
  KELBOX_POISON(block, pool.Size());
  KELBOX_UNPOISON(block, Size);
  return block;
}

void ReleaseSmallBlock(void* Block, size_t Size) noexcept {
  if (Block == nullptr) return;
  if (Size == 0 || Size > SmallBlockLimit) {
    ::operator delete(Block);
    return;
  }
  const size_t k = ClassOf(Size);
  TBlockPool& pool = Pools()[k];
  KELBOX_POISON(Block, pool.Size());
  KELBOX_UNPOISON(Block, kGranule);
  TThreadCache& t = Cache();
  if (t.Gone) {
    NextOf(Block) = nullptr;
    KELBOX_POISON(Block, kGranule);
    pool.Give(Block, 1);
    return;
  }
  TThreadCache::TList& list = t.Lists[k];
  NextOf(Block) = list.Head;
  KELBOX_POISON(Block, kGranule);
  list.Head = Block;
  if (++list.Count <= kCacheLimit) return;
  // Half goes back; the rest stays for the next blocks of this size.
  void* rest = list.Head;
  for (uint32_t i = 0; i < kBatch; ++i) {
    KELBOX_UNPOISON(rest, kGranule);
    void* next = NextOf(rest);
    KELBOX_POISON(rest, kGranule);
    rest = next;
  }
  pool.Give(list.Head, kBatch);
  list.Head = rest;
  list.Count -= kBatch;
}

TSmallBlockUsage SmallBlockUsage() {
  TSmallBlockUsage usage;
  for (size_t i = 0; i < kClasses; ++i) Pools()[i].AddUsage(usage);
  usage.ChunkBytes = gChunkBytes.load();
  usage.PeakChunkBytes = gPeakChunkBytes.load();
  return usage;
}

void ResetSmallBlockPeak() { gPeakChunkBytes.store(gChunkBytes.load()); }

}  // namespace kelbox
