/*
 * Supplies a sort with scratch memory, a part count and a stable radix sort. Small blocks come
 * from the heap and large ones from mmap, and FreeScratch tells them apart by size alone, so it
 * must get the same byte count as AllocateScratch did.
 */
#include "grid/data/SortParts.h"

#include <array>
#include <new>

#include <sys/mman.h>

#include "platform/rtl/Cores.h"

namespace kelbox {

namespace {

constexpr size_t HugePage = size_t{2} << 20;
constexpr size_t ScratchMapped = size_t{256} << 10;

// Masking works because HugePage is a power of two: 3 MiB becomes 4 MiB.
size_t MappedSize(size_t Bytes) { return (Bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* AllocateScratch(size_t Bytes) {
  if (Bytes < ScratchMapped) return ::operator new(Bytes);
  // A mapping a page longer than needed, trimmed to start on a page.
  const size_t size = MappedSize(Bytes), whole = size + HugePage;
  void* p = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t base = reinterpret_cast<uintptr_t>(p), start = (base + HugePage - 1) & ~(HugePage - 1);
  if (start > base) munmap(p, start - base);
  if (base + whole > start + size) munmap(reinterpret_cast<void*>(start + size), base + whole - (start + size));
  // Only a hint: if it is declined, the mapping still works with small pages.
  madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeScratch(void* P, size_t Bytes) {
  if (Bytes < ScratchMapped) {
    ::operator delete(P);
    return;
  }
  munmap(P, MappedSize(Bytes));
}

size_t SortPartCount(size_t N, size_t MinPart) {
  constexpr size_t MaxParts = 4;
  if (MinPart == 0 || N < 2 * MinPart) return 1;
  return std::min({N / MinPart, static_cast<size_t>(UsableCores()), MaxParts});
}

void RadixSortImages(TScratch<TSortImage>& Images) {
  const size_t n = Images.size();
  if (n < 2) return;
  // Eight passes of a byte each, lowest first; one reading counts them
  // all, and a byte that is the same in every key needs no pass.
  constexpr size_t Bytes = 8;
  std::vector<std::array<size_t, 256>> counts(Bytes);
  for (auto& c : counts) c.fill(0);
  for (const TSortImage& im : Images)
    for (size_t b = 0; b < Bytes; ++b) ++counts[b][(im.Key >> (8 * b)) & 0xFF];
  TScratch<TSortImage> other(n);
  for (size_t b = 0; b < Bytes; ++b) {
    std::array<size_t, 256>& c = counts[b];
    if (c[(Images[0].Key >> (8 * b)) & 0xFF] == n) continue;
    size_t sum = 0;
    // Turns counts into start positions: 2, 0, 3 become 0, 2, 2.
    for (size_t& x : c) {
      const size_t t = x;
      x = sum;
      sum += t;
    }
    const unsigned shift = static_cast<unsigned>(8 * b);
    // Reading in order into rising positions keeps equal bytes in order, which preserves the work
    // of earlier passes.
    for (const TSortImage& im : Images) other[c[(im.Key >> shift) & 0xFF]++] = im;
    Images.swap(other);
  }
}

}  // namespace kelbox
