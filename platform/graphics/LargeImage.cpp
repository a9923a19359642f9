#include "platform/graphics/LargeImage.h"

#include <sys/mman.h>

#include <cstdint>
#include <limits>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace kelbox {

namespace {

// The size of a huge page of the usual four-kilobyte-page systems. Where the
// system's huge pages differ the advice merely takes less effect.
constexpr size_t kHugePage = size_t{2} << 20;

struct TMapping {
  void* Base;
  size_t Bytes;
};

void Unmap(void* Info) {
  auto* m = static_cast<TMapping*>(Info);
  munmap(m->Base, m->Bytes);
  delete m;
}

}  // namespace

QImage NewLargeImage(int Width, int Height) {
  if (Width <= 0 || Height <= 0) return QImage();
  // Rows of 32-bit pixels are aligned as QImage wants them, with no padding.
  const size_t line = size_t{4} * static_cast<size_t>(Width);
  const size_t limit = static_cast<size_t>(std::numeric_limits<qsizetype>::max()) / 2;
  if (line > limit / static_cast<size_t>(Height)) return QImage();
  const size_t bytes = line * static_cast<size_t>(Height);
  if (bytes < kHugePage) return QImage(Width, Height, QImage::Format_RGB32);
  // Whole huge pages on a huge-page boundary: the mapping is made one huge
  // page longer and the ends outside the aligned part are given back.
  const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* raw = mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return QImage(Width, Height, QImage::Format_RGB32);
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  if (aligned > start) munmap(raw, aligned - start);
  const size_t tail = start + kHugePage - aligned;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + whole), tail);
  void* base = reinterpret_cast<void*>(aligned);
  // Both only advice: a system without transparent huge pages, or too old
  // to fill a range at once, still gives the memory at first touch.
  madvise(base, whole, MADV_HUGEPAGE);
  madvise(base, whole, MADV_POPULATE_WRITE);
  auto* mapping = new TMapping{base, whole};
  QImage image(static_cast<uchar*>(base), Width, Height, static_cast<qsizetype>(line), QImage::Format_RGB32, Unmap,
               mapping);
  if (image.isNull()) {
    Unmap(mapping);
    return QImage(Width, Height, QImage::Format_RGB32);
  }
  return image;
}

}  // namespace kelbox
