/*
 * Stores records as raw bytes in one block and shifts the tail with memmove on insert and delete,
 * so records must survive a plain byte copy. Addresses of slots hold only until the next change of
 * capacity or order. FIsSorted chooses between binary and linear search; InsertSorted keeps it
 * set, while a plain Insert into a filled list, Exchange and Move clear it.
 */
#include "grid/cellmodel/RecordList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace kelbox {

// The stride and limit derive from the size: 10 bytes give a stride of 12 and at most 178956970
// records, which keeps the block below 2 GB.
TRecordList::TRecordList(int32_t ElementSize)
    : FActElemSize(ElementSize < 1 ? 1 : ElementSize),
      FElementSize((FActElemSize + 3) & ~3),
      FMaxElemCount(0x7FFFFFFF / FElementSize) {}

TRecordList::~TRecordList() { SetCapacity(0); }

void* TRecordList::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= FCount) return nullptr;
  return Slot(Index);
}

int32_t TRecordList::Add(const void* Item) {
  int32_t result = FCount;
  Insert(FCount, Item);
  return result;
}

void TRecordList::Insert(int32_t Index, const void* Item) {
  if (Item == nullptr || Index < 0 || Index > FCount) return;
  if (FCount == FCapacity) Expand();
  // A list that could not grow takes nothing more.
  if (FCount == FCapacity) return;
  if (Index < FCount)
    std::memmove(Slot(Index + 1), Slot(Index), static_cast<size_t>(FCount - Index) * FElementSize);
  // Copies the unrounded size, so the caller's record is not read past its end; padding bytes keep
  // their old content.
  std::memcpy(Slot(Index), Item, static_cast<size_t>(FActElemSize));
  ++FCount;
  FIsSorted = FCount == 1;
}

void TRecordList::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) return;
  --FCount;
  if (Index < FCount)
    std::memmove(Slot(Index), Slot(Index + 1), static_cast<size_t>(FCount - Index) * FElementSize);
  if (FCount < 2) FIsSorted = true;
}

void TRecordList::Exchange(int32_t Index1, int32_t Index2) {
  if (Index1 < 0 || Index1 >= FCount || Index2 < 0 || Index2 >= FCount) return;
  auto* a = Slot(Index1);
  auto* b = Slot(Index2);
  // The stride is a multiple of 4, so whole slots are swapped: three rounds for a stride of 12.
  for (int32_t i = 0; i < FElementSize; i += 4) {
    uint32_t t;
    std::memcpy(&t, a + i, 4);
    std::memcpy(a + i, b + i, 4);
    std::memcpy(b + i, &t, 4);
  }
  FIsSorted = false;
}

void TRecordList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex < 0 || CurIndex >= FCount || NewIndex < 0 || NewIndex >= FCount || CurIndex == NewIndex) return;
  // Copied out first, because Delete may overwrite the slot. NewIndex counts after the removal:
  // moving 0 to 2 in A B C D gives B C A D.
  std::vector<uint8_t> block(Slot(CurIndex), Slot(CurIndex) + FElementSize);
  Delete(CurIndex);
  Insert(NewIndex, block.data());
  FIsSorted = false;
}

int32_t TRecordList::IndexOf(const void* Item, TCompareFunc Compare) const {
  if (FIsSorted) {
    int32_t index;
    // Among equal records this may find any one, while the scan below finds the first.
    return BinarySearch(Item, Compare, index) ? index : -1;
  }
  for (int32_t i = 0; i < FCount; ++i)
    if (Compare(Item, Slot(i)) == 0) return i;
  return -1;
}

bool TRecordList::BinarySearch(const void* Item, TCompareFunc Compare, int32_t& Index) const {
  int32_t L = 0;
  int32_t H = FCount - 1;
  while (L <= H) {
    int32_t M = L + (H - L) / 2;
    int32_t C = Compare(Slot(M), Item);
    if (C < 0) {
      L = M + 1;
    } else if (C == 0) {
      Index = M;
      return true;
    } else {
      H = M - 1;
    }
  }
  // L is where Item keeps the order: 25 in 10, 20, 30 gives 2.
  Index = L;
  return false;
}

int32_t TRecordList::InsertSorted(const void* Item, TCompareFunc Compare) {
  if (!FIsSorted || Item == nullptr) return -1;
  int32_t index;
  // An equal record already present is kept, and Item is not stored.
  if (BinarySearch(Item, Compare, index)) return index;
  Insert(index, Item);
  // Insert cleared the flag, but the searched position preserves the order.
  FIsSorted = true;
  return index;
}

int32_t TRecordList::Remove(const void* Item, TCompareFunc Compare) {
  int32_t result = IndexOf(Item, Compare);
  if (result != -1) Delete(result);
  return result;
}

void TRecordList::Clear() {
  // Keeps the allocated block for reuse.
  SetCount(0);
  FIsSorted = true;
}

void TRecordList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity == FCapacity || NewCapacity < 0 || NewCapacity > FMaxElemCount) return;
  if (NewCapacity == 0) {
    std::free(FArray);
    FArray = nullptr;
  } else {
    void* grown = std::realloc(FArray, static_cast<size_t>(NewCapacity) * static_cast<size_t>(FElementSize));
    if (grown == nullptr) throw std::bad_alloc();
    FArray = static_cast<uint8_t*>(grown);
  }
  if (NewCapacity < FCount) FCount = NewCapacity;
  FCapacity = NewCapacity;
}

void TRecordList::SetCount(int32_t NewCount) {
  if (NewCount == FCount || NewCount < 0) return;
  if (NewCount > FCapacity) {
    SetCapacity(NewCount);
    if (NewCount > FCapacity) return;  // beyond MaxCount
  }
  if (NewCount > FCount) {
    std::memset(Slot(FCount), 0, static_cast<size_t>(NewCount - FCount) * FElementSize);
    // The zeroed records may not fit the order; shrinking needs no such reset, as the front of an
    // ordered list stays ordered.
    FIsSorted = false;
  }
  FCount = NewCount;
}

void TRecordList::Expand() {
  // Capacity stays as it is, which Insert detects and then stores nothing.
  if (FCapacity == FMaxElemCount) return;
  // Capacity runs 0, 4, 20, 36, 52, 68, 85: steps of 16 up to 64, then a quarter more.
  int64_t grown;
  if (FCapacity == 0)
    grown = 4;
  else if (FCapacity >= 64)
    grown = static_cast<int64_t>(FCapacity) + FCapacity / 4;
  else
    grown = static_cast<int64_t>(FCapacity) + 16;
  if (grown > FMaxElemCount) grown = FMaxElemCount;
  SetCapacity(static_cast<int32_t>(grown));
}

}  // namespace kelbox
