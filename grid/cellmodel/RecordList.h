// TRecordList: a growable array of fixed-size records stored inline, with
// an optional binary search while the records are known to be in order.
// It never raises: bad indices, nil items and oversized capacities are
// ignored.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "grid/cellmodel/ObjList.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TRecordList : public TObject {
 public:
  explicit TRecordList(int32_t ElementSize);
  ~TRecordList() override;

  // Address of element Index; nil outside 0..Count-1.
  void* GetItem(int32_t Index) const;
  void* GetItems(int32_t Index) const { return GetItem(Index); }
  // Start of the storage and the last element; not checked against an
  // empty list, so they must not be dereferenced then.
  void* First() const { return FArray; }
  void* Last() const { return FArray + static_cast<int64_t>(FCount - 1) * FElementSize; }

  int32_t Add(const void* Item);
  // Copies ElementSize bytes from Item into a new slot at Index.
  void Insert(int32_t Index, const void* Item);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  int32_t IndexOf(const void* Item, TCompareFunc Compare) const;
  // Compare is called with the element first and Item second. Index is the
  // match, or the insertion position when the answer is false.
  bool BinarySearch(const void* Item, TCompareFunc Compare, int32_t& Index) const;
  // Only while IsSorted; -1 when the list is not known to be sorted.
  int32_t InsertSorted(const void* Item, TCompareFunc Compare);
  int32_t Remove(const void* Item, TCompareFunc Compare);
  void Clear();
  // The records keep their order: sorting is left to InsertSorted.
  void Sort(TCompareFunc) {}

  int32_t GetCapacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  int32_t GetCount() const { return FCount; }
  void SetCount(int32_t NewCount);
  int32_t GetElementSize() const { return FActElemSize; }
  // The slot stride: the element size rounded up to a multiple of 4.
  int32_t GetStride() const { return FElementSize; }
  bool GetIsSorted() const { return FIsSorted; }
  int32_t GetMaxCount() const { return FMaxElemCount; }

 protected:
  void Expand();

 private:
  uint8_t* Slot(int32_t Index) const { return FArray + static_cast<int64_t>(Index) * FElementSize; }

  int32_t FActElemSize;
  uint8_t* FArray = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  int32_t FElementSize;
  bool FIsSorted = true;
  int32_t FMaxElemCount;
};

}  // namespace kelbox
