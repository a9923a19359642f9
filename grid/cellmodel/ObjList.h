// TObjList: a growable list of untyped pointers addressed by index. It never
// owns what its entries point to; freeing them is the caller's business.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox {

// Orders two entries: negative, zero or positive.
using TCompareFunc = int32_t (*)(const void* Data1, const void* Data2);

// The largest capacity and count a list may have.
constexpr int32_t MaxObjListSize = 0x8000000;

using TPointer_List = void*[];
using PPointer_List = void**;

class KELBOX_API TObjList : public TObject {
 public:
  TObjList() = default;
  ~TObjList() override;

  int32_t Add(void* Item);
  void Insert(int32_t Index, void* Item);
  void Delete(int32_t Index);
  int32_t Remove(void* Item);
  void* Extract(void* Item);
  int32_t IndexOf(const void* Item) const;
  // Inline: the cell writers and getters ask for a column per field.
  void* Get(int32_t Index) const {
    if (Index < 0 || Index >= FCount) FailIndex(Index);
    return FList[Index];
  }
  void Put(int32_t Index, void* Item);
  void* First() const { return Get(0); }
  void* Last() const { return Get(FCount - 1); }
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  TObjList* Expand();
  void Pack();
  void Sort(TCompareFunc Compare);
  virtual void Clear();

  void* GetItems(int32_t Index) const { return Get(Index); }
  void SetItems(int32_t Index, void* Item) { Put(Index, Item); }
  void* operator[](int32_t Index) const { return Get(Index); }
  int32_t GetCapacity() const { return FCapacity; }
  void SetCapacity(int32_t NewCapacity);
  int32_t GetCount() const { return FCount; }
  void SetCount(int32_t NewCount);
  // The raw entry array (nil while the capacity is 0), for fast scans.
  PPointer_List GetList() const { return FList; }
  const String& GetName() const { return FName; }
  void SetName(const String& Value) { FName = Value; }

  // Raises EListError with Msg, whose "%d" is replaced by Data.
  virtual void Error(const String& Msg, int64_t Data) const;

 protected:
  virtual void Grow();

 private:
  // Raises through this class's own Error (not the virtual slot); never
  // returns.
  [[noreturn]] void Fail(const String& Msg, int64_t Data) const;
  [[noreturn]] void FailIndex(int64_t Index) const;
  void QuickSort(int32_t L, int32_t R, TCompareFunc Compare);

  PPointer_List FList = nullptr;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
  String FName;
};

// Messages of the list errors; "%d" stands for the offending value.
extern KELBOX_API const char16_t* const SListIndexError;
extern KELBOX_API const char16_t* const SListCapacityError;
extern KELBOX_API const char16_t* const SListCountError;

}  // namespace kelbox
