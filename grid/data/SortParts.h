// The building blocks of a fast stable sort: scratch memory, work split
// over a few threads and a radix sort of fixed-width key images.
#pragma once

#include "platform/rtl/Export.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace kelbox {

// Memory for the large scratch arrays of a sort: blocks from 256 KiB up are
// mapped in whole 2 MiB pages where the system offers them, which spares
// the hundreds of first-touch faults of small pages; smaller ones come from
// the heap.
KELBOX_API void* AllocateScratch(size_t Bytes);
KELBOX_API void FreeScratch(void* P, size_t Bytes);

template <class T>
struct TScratchAllocator {
  using value_type = T;
  TScratchAllocator() = default;
  template <class U>
  TScratchAllocator(const TScratchAllocator<U>&) {}
  T* allocate(size_t N) {
    if (N > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateScratch(N * sizeof(T)));
  }
  void deallocate(T* P, size_t N) { FreeScratch(P, N * sizeof(T)); }
  template <class U>
  bool operator==(const TScratchAllocator<U>&) const {
    return true;
  }
};
template <class T>
using TScratch = std::vector<T, TScratchAllocator<T>>;

// How many parts RunInParts cuts N items into: one for small jobs (a
// thread costs more than it saves), otherwise no more than the processors
// this thread may run on, and at most four.
KELBOX_API size_t SortPartCount(size_t N, size_t MinPart);

// Calls Work(Part, Lo, Hi) for Parts consecutive stretches of [0, N), the
// first on this thread and the others on threads of their own, and returns
// once all are done. An exception thrown by any part is thrown here.
template <class TWork>
void RunInParts(size_t N, size_t Parts, TWork&& Work) {
  if (Parts <= 1 || N < Parts) {
    Work(size_t{0}, size_t{0}, N);
    return;
  }
  std::vector<std::exception_ptr> failed(Parts);
  auto run = [&](size_t p) {
    try {
      Work(p, N * p / Parts, N * (p + 1) / Parts);
    } catch (...) {
      failed[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(Parts - 1);
  try {
    for (size_t p = 1; p < Parts; ++p) threads.emplace_back(run, p);
  } catch (...) {
    // No thread to be had: the parts not started run here.
    for (size_t p = threads.size() + 1; p < Parts; ++p) run(p);
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}

// A row's key as an unsigned number whose order is the sort order, the
// row's place in the list of keys and the row itself.
struct TSortImage {
  uint64_t Key;
  uint32_t Index;
  int32_t Row;
};

// The image of a number (no NaN): ascending numbers give ascending images,
// -0 and 0 the same one; descending the images are inverted.
inline uint64_t NumberImage(double Value, bool Ascending) {
  if (Value == 0) Value = 0;  // -0 sorts with 0
  uint64_t bits;
  static_assert(sizeof bits == sizeof Value);
  __builtin_memcpy(&bits, &Value, sizeof bits);
  bits = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  return Ascending ? bits : ~bits;
}

// Sorts the images by key, equal keys keeping their order.
KELBOX_API void RadixSortImages(TScratch<TSortImage>& Images);

}  // namespace kelbox
