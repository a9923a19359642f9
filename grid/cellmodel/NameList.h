// TNameList: a map from unique, case-sensitive names to untyped pointers.
// Open addressing with linear probing over a prime number of slots, kept at
// most two-thirds full; the slots live in a TRecordList.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "grid/cellmodel/RecordList.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Called on an entry's data when the entry is deleted or the table cleared.
using TFreeProc = void (*)(void* Data);
// Slot index 0..Size-1 of a name.
using THashFunction = int32_t (*)(const String& Name, int32_t Size);

// One slot. A zero-filled slot is empty. The table owns the name string.
struct KELBOX_API TNameSlot {
  String* Name;
  void* Data;
  bool Used;
};
using PNameSlot = TNameSlot*;

class KELBOX_API TNameList : public TObject {
 public:
  TNameList(int32_t Size, THashFunction HashFunc, TFreeProc DisposeProc);
  ~TNameList() override;

  // False when the name is present (its data stay) or no slot is free.
  bool Insert(const String& Name, void* Data);
  // True and the stored pointer when present; false and nil otherwise.
  bool Find(const String& Name, void*& Data) const;
  void Delete(const String& Name);
  // Frees every entry. An empty table is left as it is without a walk over
  // its slots, so clearing it costs nothing whatever its size.
  void Clear();
  // The slot index of Name, or -1. Slot is the slot holding it, or the free
  // slot where it would go, or nil when the table is full.
  int32_t IndexOf(const String& Name, PNameSlot& Slot) const;
  void Resize();
  void AlterSize(int32_t NewSize);

  int32_t GetCount() const { return FCount; }
  // Number of slots.
  int32_t GetSize() const { return FHashList->GetCount(); }

 private:
  // Places a name the table already owns; the Insert rule without the copy.
  bool InsertOwned(String* Name, void* Data);
  PNameSlot SlotAt(int32_t I) const { return static_cast<PNameSlot>(FHashList->GetItem(I)); }

  // The number of slots in use. A slot not in use is all zeros, so an empty
  // table needs no clearing.
  int32_t FCount = 0;
  TFreeProc FDispose;
  THashFunction FHashFunc;
  TRecordList* FHashList;
};

// The string hash every user passes: PJW-style over the UTF-16 code units.
KELBOX_API int32_t HashKey(const String& Name, int32_t Size);
// The smallest prime not below N (odd N above 16,801,801 come back
// untested; probing still works on them).
KELBOX_API int32_t NextPrime(int32_t N);

// How many slots the name tables of this thread have visited so far (probing,
// clearing, rebuilding): the tests check that work done per cell does not
// walk a whole table.
KELBOX_API uint64_t NameSlotSteps();

}  // namespace kelbox
