/*
 * Stores names with their pointers in a flat array of slots, where a search starts at the name's
 * hash and steps on until it meets the name or a gap. Lookup, insertion and deletion all rest on
 * IndexOf, so no gap may stay between a name's hash slot and the slot it sits in. Insertion past
 * two-thirds full grows the table through Resize and AlterSize, which feeds the entries back
 * through InsertOwned.
 */
#include "grid/cellmodel/NameList.h"

#include <cmath>
#include <memory>

namespace kelbox {

namespace {

// The first 565 primes, 2 .. 4099.
constexpr int PrimeCount = 565;

struct PrimeTable {
  uint16_t P[PrimeCount];
  constexpr PrimeTable() : P{} {
    int n = 0;
    for (int c = 2; n < PrimeCount; ++c) {
      bool prime = true;
      for (int d = 2; d * d <= c; ++d)
        if (c % d == 0) {
          prime = false;
          break;
        }
      if (prime) P[n++] = static_cast<uint16_t>(c);
    }
  }
};

constexpr PrimeTable Primes;
// NextPrime relies on this last entry: its search would run off the end of a shorter table.
static_assert(Primes.P[PrimeCount - 1] == 4099, "the table ends at 4099");

thread_local uint64_t tNameSlotSteps = 0;

}  // namespace

uint64_t NameSlotSteps() { return tNameSlotSteps; }

// For "ab" h goes from 97 to 97 * 16 + 98 = 1650, which in 7 slots gives index 5.
int32_t HashKey(const String& Name, int32_t Size) {
  uint32_t h = 0;
  for (char16_t c : Name) {
    h = (h << 4) + c;
    uint32_t g = h & 0xF0000000u;
    // Folds the top four bits into bits 4 to 7 and clears them, so the next shift loses nothing.
    if (g != 0) {
      h ^= g >> 24;
      h ^= g;
    }
  }
  if (Size <= 0) return 0;
  return static_cast<int32_t>(h % static_cast<uint32_t>(Size));
}

int32_t NextPrime(int32_t N) {
  if (N == 2) return 2;
  if (N <= 1) return 2;
  if (N % 2 == 0) ++N;
  if (N <= 4099) {
    int lo = 0, hi = PrimeCount - 1;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      if (Primes.P[mid] == N) return N;
      if (Primes.P[mid] < N)
        lo = mid + 1;
      else
        hi = mid - 1;
    }
    // After a miss lo stands at the first prime above N: 24 becomes 25, which is not in the table,
    // and gives 29.
    return Primes.P[lo];
  }
  // 16801801 is 4099 squared, the reach of trial division by the table's primes.
  if (N > 16801801) return N;
  for (;;) {
    int32_t s = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(N))));
    bool prime = true;
    for (int i = 1; i < PrimeCount && Primes.P[i] <= s; ++i)
      if (N % Primes.P[i] == 0) {
        prime = false;
        break;
      }
    if (prime) return N;
    N += 2;
  }
}

TNameList::TNameList(int32_t Size, THashFunction HashFunc, TFreeProc DisposeProc)
    : FDispose(DisposeProc),
      FHashFunc(HashFunc != nullptr ? HashFunc : &HashKey),
      FHashList(new TRecordList(sizeof(TNameSlot))) {
  FHashList->SetCount(NextPrime(Size));
}

TNameList::~TNameList() {
  if (FHashList != nullptr) {
    Clear();
    delete FHashList;
  }
}

int32_t TNameList::IndexOf(const String& Name, PNameSlot& Slot) const {
  int32_t size = FHashList->GetCount();
  if (size <= 0) {
    Slot = nullptr;
    return -1;
  }
  int32_t i = FHashFunc(Name, size);
  if (i < 0 || i >= size) i = 0;  // a foreign hash out of range
  int32_t start = i;
  // Counted once per lookup: the thread-local counter is not touched in
  // the probing loop.
  uint64_t probes = 0;
  for (;;) {
    ++probes;
    PNameSlot s = SlotAt(i);
    // A gap proves the name absent, since insertion would have used this slot.
    if (!s->Used) {
      tNameSlotSteps += probes;
      Slot = s;
      return -1;
    }
    if (*s->Name == Name) {
      tNameSlotSteps += probes;
      Slot = s;
      return i;
    }
    if (++i == size) i = 0;
    if (i == start) {
      tNameSlotSteps += probes;
      Slot = nullptr;
      return -1;
    }
  }
}

bool TNameList::InsertOwned(String* Name, void* Data) {
  PNameSlot slot;
  if (IndexOf(*Name, slot) != -1 || slot == nullptr) return false;
  slot->Name = Name;
  slot->Data = Data;
  slot->Used = true;
  ++FCount;
  // With 7 slots the fourth entry stays (12 against 14) and the fifth (15) grows the table to 17.
  // The products are 64-bit so that they cannot overflow.
  if (static_cast<int64_t>(FCount) * 3 > static_cast<int64_t>(FHashList->GetCount()) * 2) Resize();
  return true;
}

bool TNameList::Insert(const String& Name, void* Data) {
  PNameSlot slot;
  if (IndexOf(Name, slot) != -1 || slot == nullptr) return false;
  // The copy is made before the slot is touched, so a failed allocation leaves the table
  // unchanged.
  auto owned = std::make_unique<String>(Name);
  slot->Name = owned.release();
  slot->Data = Data;
  slot->Used = true;
  ++FCount;
  if (static_cast<int64_t>(FCount) * 3 > static_cast<int64_t>(FHashList->GetCount()) * 2) Resize();
  return true;
}

bool TNameList::Find(const String& Name, void*& Data) const {
  PNameSlot slot;
  if (IndexOf(Name, slot) != -1) {
    Data = slot->Data;
    return true;
  }
  Data = nullptr;
  return false;
}

// If two names hash to slot 3 and sit in 3 and 4, deleting the first would hide the second behind
// a gap, so it moves to 3. The count stays below its earlier value, so placing entries again does
// not grow the table, and size and i remain valid.
void TNameList::Delete(const String& Name) {
  PNameSlot slot;
  int32_t i = IndexOf(Name, slot);
  if (i == -1) return;
  if (FDispose != nullptr) FDispose(slot->Data);
  delete slot->Name;
  *slot = TNameSlot{};
  --FCount;
  // Entries after the hole may have probed past it: place each again, which
  // puts it back at or before its old slot. The walk ends at an empty slot.
  int32_t size = FHashList->GetCount();
  for (;;) {
    if (++i == size) i = 0;
    PNameSlot s = SlotAt(i);
    if (!s->Used) break;
    String* name = s->Name;
    void* data = s->Data;
    *s = TNameSlot{};
    --FCount;
    InsertOwned(name, data);
  }
}

void TNameList::Clear() {
  // The grid clears its scratch tables on every cell edit, and they are
  // nearly always empty: an empty table has only zero-filled slots already.
  if (FCount == 0) return;
  int32_t size = FHashList->GetCount();
  tNameSlotSteps += static_cast<uint64_t>(size);
  for (int32_t i = 0; i < size; ++i) {
    PNameSlot s = SlotAt(i);
    if (s->Used) {
      if (FDispose != nullptr) FDispose(s->Data);
      delete s->Name;
    }
    *s = TNameSlot{};
  }
  FCount = 0;
}

void TNameList::Resize() {
  int64_t wanted = static_cast<int64_t>(FHashList->GetCount()) * 2 + 1;
  if (wanted > 0x7FFFFFF0) wanted = 0x7FFFFFF0;
  AlterSize(NextPrime(static_cast<int32_t>(wanted)));
}

void TNameList::AlterSize(int32_t NewSize) {
  // A table smaller than its entries would lose some of them.
  if (NewSize <= FCount) NewSize = FCount + 1;
  std::unique_ptr<TRecordList> old(FHashList);
  auto fresh = std::make_unique<TRecordList>(static_cast<int32_t>(sizeof(TNameSlot)));
  fresh->SetCount(NewSize);
  // The new slots must be in place and the count zero before the loop, because InsertOwned works
  // on both. It may even grow the table again midway, which is harmless as the entries are read
  // from old.
  FHashList = fresh.release();
  FCount = 0;
  int32_t oldSize = old->GetCount();
  tNameSlotSteps += static_cast<uint64_t>(oldSize);
  for (int32_t i = 0; i < oldSize; ++i) {
    auto* s = static_cast<PNameSlot>(old->GetItem(i));
    if (s->Used) InsertOwned(s->Name, s->Data);
    *s = TNameSlot{};
  }
}

}  // namespace kelbox
