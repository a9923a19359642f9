// TStringList: the string list with its own storage.
#include "platform/rtl/Classes.h"
#include "platform/rtl/QuickSort.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

constexpr const char16_t* kSortedListError = u"Operation not allowed on sorted list";

}  // namespace

TStringList::~TStringList() {
  // no events from a list that is going away
  FOnChange = nullptr;
  FOnChanging = nullptr;
  if (FOwnsObjects)
    for (Item& item : FList) {
      TObject* obj = item.FObject;
      // Cleared before the delete, so a destructor that looks at the list does not find the object
      // being destroyed.
      item.FObject = nullptr;
      delete obj;
    }
}

void TStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError(Index);
}

// Changed and Changing stay silent while UpdateCount is not 0, so edits made during an update
// raise no event of their own.
void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

// The one ordering shared by Find, Sort and SetCaseSensitive. A sorted list must be in exactly
// this order, or the binary search misses entries.
int32_t TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

String TStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FString;
}

TObject* TStringList::GetObject(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::Put(int32_t Index, const String& S) {
  // A new text could break the order that Find relies on.
  if (FSorted) ListError(kSortedListError);
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FString = S;
  Changed();
}

// Allowed on a sorted list, as objects play no part in the order. The object replaced is not
// deleted, even if FOwnsObjects is set.
void TStringList::PutObject(int32_t Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[static_cast<size_t>(Index)].FObject = AObject;
  Changed();
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  // take the items out first: an owned object's destructor may look at the list
  std::vector<Item> old;
  old.swap(FList);
  if (FOwnsObjects)
    for (Item& item : old) delete item.FObject;
  Changed();
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  Changing();
  TObject* obj = FList[static_cast<size_t>(Index)].FObject;
  // The entry goes before its object is deleted, so the object's destructor sees a list without
  // it.
  FList.erase(FList.begin() + Index);
  if (FOwnsObjects) delete obj;
  Changed();
}

// Checks neither the index nor the order; InsertObject and AddObject settle both before calling.
void TStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, Item{S, AObject});
  Changed();
}

void TStringList::Insert(int32_t Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int32_t Index, const String& S, TObject* AObject) {
  if (FSorted) ListError(kSortedListError);
  if (Index < 0 || Index > GetCount()) IndexError(Index);
  InsertItem(Index, S, AObject);
}

int32_t TStringList::Add(const String& S) { return AddObject(S, nullptr); }

// An unsorted list appends and does not look at FDuplicates. In a sorted one Find sets index to
// the place where S belongs, even when it is not there yet.
int32_t TStringList::AddObject(const String& S, TObject* AObject) {
  int32_t index = GetCount();
  if (FSorted && Find(S, index)) {
    switch (FDuplicates) {
      // The answer is the entry already present; AObject is not stored, so it remains the
      // caller's.
      case dupIgnore: return index;
      case dupError: ListError(u"String list does not allow duplicates");
      case dupAccept: break;
    }
  }
  InsertItem(index, S, AObject);
  return index;
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

// Moves the item itself: deleting and re-inserting would destroy an owned
// object on the way.
void TStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) ListError(kSortedListError);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  Item item = std::move(FList[static_cast<size_t>(CurIndex)]);
  FList.erase(FList.begin() + CurIndex);
  // NewIndex is the place in the finished list: moving 0 to 2 in A B C D leaves B C D, then gives
  // B C A D.
  FList.insert(FList.begin() + NewIndex, std::move(item));
  Changed();
}

int32_t TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int32_t index = -1;
  return Find(S, index) ? index : -1;
}

// Binary search for the first entry not below S, which is also where S would be inserted; it needs
// a list in CompareStrings order. In a, c, e a search for "d" ends with Index 2 and false.
bool TStringList::Find(const String& S, int32_t& Index) const {
  bool found = false;
  int32_t lo = 0, hi = GetCount() - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int32_t c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // Going on to the left after a match finds the first of several equal entries.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough: lo = mid with hi = mid - 1 ends the
        // loop, and Index is the match.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  Index = lo;
  return found;
}

// Does not test FSorted, so that SetCaseSensitive can reorder a sorted list. Whole items are
// swapped, which keeps each object with its string. Compare receives indexes, valid for the order
// at that moment.
void TStringList::SortItems(const TStringListSortCompare& Compare) {
  if (GetCount() < 2) return;
  Changing();
  QuickSort(0, GetCount() - 1, [&](int32_t a, int32_t b) { return Compare(this, a, b); },
            [&](int32_t a, int32_t b) { std::swap(FList[size_t(a)], FList[size_t(b)]); });
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList* list, int32_t a, int32_t b) {
    return list->CompareStrings(list->FList[size_t(a)].FString, list->FList[size_t(b)].FString);
  });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // a sorted list keeps its own order
  if (!FSorted && Compare) SortItems(Compare);
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sorting has to come before the flag is set, since CustomSort does nothing on a list already
  // marked sorted. Turning the flag off leaves the order as it is.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  // Set before sorting, because CompareStrings reads it.
  FCaseSensitive = Value;
  // the binary search needs the order of the new comparison
  if (FSorted)
    SortItems([](TStringList* list, int32_t a, int32_t b) {
      return list->CompareStrings(list->FList[size_t(a)].FString, list->FList[size_t(b)].FString);
    });
}

}  // namespace kelbox
