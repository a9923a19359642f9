/*
 * Keeps a growable array of untyped pointers, with a count of slots in use and a capacity of slots
 * allocated. Adding and inserting make room through Grow, which relies on SetCapacity to resize
 * the array; removals close the gap but keep the capacity. Index, count and capacity checks raise
 * EListError before the array is touched. Only the array itself is freed here, not what the
 * pointers refer to, so the items' lifetime is the caller's concern.
 */
#include "grid/cellmodel/ObjList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LargeBuffers.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

TObjList::~TObjList() {
  // Clear is virtual, but a destructor reaches only this class's version;
  // descendants override none of the list's operations.
  TObjList::Clear();
}

void TObjList::Error(const String& Msg, int64_t Data) const {
  String text = Msg;
  std::string digits = std::to_string(Data);
  String value(digits.begin(), digits.end());
  // Only the first "%d" is replaced; a message without one is raised as it stands.
  size_t at = text.find(u"%d");
  if (at != String::npos) text.replace(at, 2, value);
  throw EListError(text);
}

void TObjList::Fail(const String& Msg, int64_t Data) const {
  // The list's own checks call this class's Error, not the virtual slot: a
  // descendant's Error cannot swallow a bad index and let the operation
  // read or write outside the array.
  TObjList::Error(Msg, Data);
  throw EListError(Msg);  // not reached: Error always raises
}

int32_t TObjList::Add(void* Item) {
  int32_t result = FCount;
  if (result == FCapacity) Grow();
  FList[result] = Item;
  ++FCount;
  return result;
}

void TObjList::Insert(int32_t Index, void* Item) {
  // Index may equal FCount, which appends.
  if (Index < 0 || Index > FCount) Fail(SListIndexError, Index);
  if (FCount == FCapacity) Grow();
  if (Index < FCount)
    std::memmove(FList + Index + 1, FList + Index, static_cast<size_t>(FCount - Index) * sizeof(void*));
  FList[Index] = Item;
  ++FCount;
}

void TObjList::Delete(int32_t Index) {
  if (Index < 0 || Index >= FCount) Fail(SListIndexError, Index);
  // Lowered first, so FCount - Index is the number of items behind the removed one: deleting index
  // 1 of 5 moves 3. The slot past the new end keeps its old pointer.
  --FCount;
  if (Index < FCount)
    std::memmove(FList + Index, FList + Index + 1, static_cast<size_t>(FCount - Index) * sizeof(void*));
}

int32_t TObjList::Remove(void* Item) {
  int32_t result = IndexOf(Item);
  if (result >= 0) Delete(result);
  return result;
}

void* TObjList::Extract(void* Item) {
  int32_t i = IndexOf(Item);
  // Only the first match is taken out; later duplicates stay.
  if (i < 0) return nullptr;
  FList[i] = nullptr;
  Delete(i);
  return Item;
}

int32_t TObjList::IndexOf(const void* Item) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (FList[i] == Item) return i;
  return -1;
}

void TObjList::FailIndex(int64_t Index) const { Fail(SListIndexError, Index); }

void TObjList::Put(int32_t Index, void* Item) {
  if (Index < 0 || Index >= FCount) Fail(SListIndexError, Index);
  FList[Index] = Item;
}

void TObjList::Exchange(int32_t Index1, int32_t Index2) {
  if (Index1 < 0 || Index1 >= FCount) Fail(SListIndexError, Index1);
  if (Index2 < 0 || Index2 >= FCount) Fail(SListIndexError, Index2);
  void* item = FList[Index1];
  FList[Index1] = FList[Index2];
  FList[Index2] = item;
}

void TObjList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  // NewIndex is the item's final position, counted after its removal: moving 0 to 2 in A B C D
  // gives B C A D. The removal frees a slot, so the insertion never has to grow the array.
  if (NewIndex < 0 || NewIndex >= FCount) Fail(SListIndexError, NewIndex);
  void* item = Get(CurIndex);
  FList[CurIndex] = nullptr;
  Delete(CurIndex);
  Insert(NewIndex, nullptr);
  FList[NewIndex] = item;
}

TObjList* TObjList::Expand() {
  if (FCount == FCapacity) Grow();
  return this;
}

void TObjList::Pack() {
  // Going backwards, Delete shifts only slots already looked at, so none is skipped.
  for (int32_t i = FCount - 1; i >= 0; --i)
    if (FList[i] == nullptr) Delete(i);
}

void TObjList::Clear() {
  // The count must drop first, since SetCapacity refuses a capacity below it.
  SetCount(0);
  SetCapacity(0);
}

void TObjList::Grow() {
  // Steps widen with size: from empty the capacity goes 4, 8, 12, 28, 44, 60, 76, 95.
  int32_t delta;
  if (FCapacity > 64)
    delta = FCapacity / 4;
  else if (FCapacity > 8)
    delta = 16;
  else
    delta = 4;
  SetCapacity(FCapacity + delta);
}

void TObjList::SetCapacity(int32_t NewCapacity) {
  if (NewCapacity < FCount || NewCapacity >= MaxObjListSize) Fail(SListCapacityError, NewCapacity);
  if (NewCapacity == FCapacity) return;
  if (NewCapacity == 0) {
    std::free(FList);
    FList = nullptr;
  } else {
    // Held in a local so that a failed call leaves the old array and capacity in force. Added
    // slots are not cleared.
    void* grown = std::realloc(FList, static_cast<size_t>(NewCapacity) * sizeof(void*));
    if (grown == nullptr) throw std::bad_alloc();
    FList = static_cast<PPointer_List>(grown);
    // A sheet's cell list holds a pointer per position: megabytes that are
    // cleared right after.
    AdviseHugePages(FList, static_cast<size_t>(NewCapacity) * sizeof(void*));
  }
  FCapacity = NewCapacity;
}

void TObjList::SetCount(int32_t NewCount) {
  if (NewCount < 0 || NewCount >= MaxObjListSize) Fail(SListCountError, NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  // Slots past the count may hold leftovers of deleted items or uninitialised memory, so they are
  // set to null before they come into use.
  if (NewCount > FCount)
    std::memset(FList + FCount, 0, static_cast<size_t>(NewCount - FCount) * sizeof(void*));
  FCount = NewCount;
}

void TObjList::Sort(TCompareFunc Compare) {
  if (FList != nullptr && FCount > 0) QuickSort(0, FCount - 1, Compare);
}

// Recursive on the left part, iterative on the right, so the depth of the
// recursion follows the left parts only.
void TObjList::QuickSort(int32_t L, int32_t R, TCompareFunc Compare) {
  int32_t I;
  do {
    I = L;
    int32_t J = R;
    // The pivot is copied out, so swaps cannot change it. The two scans below have no index check
    // and rely on Compare to stop them: it must order items consistently and return 0 for an item
    // against itself. Equal items may change their relative order.
    void* P = FList[static_cast<uint32_t>(L + R) >> 1];
    do {
      while (Compare(FList[I], P) < 0) ++I;
      while (Compare(FList[J], P) > 0) --J;
      if (I <= J) {
        void* t = FList[I];
        FList[I] = FList[J];
        FList[J] = t;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(L, J, Compare);
    // The right part is handled by another pass of the loop. For 3 1 2 the pivot 1 yields 1 3 2,
    // and the next pass sorts 3 2 alone.
    L = I;
  } while (I < R);
}

}  // namespace kelbox
