// TPersistent and TList.
#include "platform/rtl/Classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/QuickSort.h"

namespace kelbox {

// ---- TPersistent ----

String TPersistent::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer, so the pointer frees it with std::free. If
  // demangling fails, the raw typeid name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  size_t colon = name.rfind("::");
  // The last "::" marks where the bare name begins: "kelbox::TStringList" becomes "TStringList".
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return Utf8ToString(name);
}

// Source gets the first say because it may know how to write itself into this object. The base
// AssignTo hands the call back to the destination's AssignError, which ends the exchange with both
// class names in the message.
void TPersistent::Assign(TPersistent* Source) {
  if (Source != nullptr)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  String sourceName = Source != nullptr ? Source->ClassName() : String(u"nil");
  throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

// ---- TList ----

namespace {

[[noreturn]] void ListFault(const char16_t* what, int32_t value) {
  throw EListError(String(what) + u" (" + IntToStr(value) + u")");
}

}  // namespace

// Virtual calls made here reach TList's own Clear and Notify, since any descendant part is already
// destroyed. A descendant that reacts to lnDeleted has to clear the list in its own destructor.
TList::~TList() { Clear(); }

void TList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= GetCount()) ListFault(u"List index out of bounds", Index);
}

// Small lists grow by fixed steps and large ones by a quarter: 0, 4, 8, 12, 28, 44, 60, 76, 95.
// The step is cut at MaxListSize, and a list already that large raises EListError.
void TList::Grow() {
  int32_t delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  int64_t next = std::min<int64_t>(int64_t{FCapacity} + delta, MaxListSize);
  if (next == FCapacity) ListFault(u"List capacity out of bounds", FCapacity + 1);
  SetCapacity(static_cast<int32_t>(next));
}

void TList::SetCapacity(int32_t NewCapacity) {
  // A negative capacity is caught here too, because the count is never below 0.
  if (NewCapacity < GetCount() || NewCapacity > MaxListSize) ListFault(u"List capacity out of bounds", NewCapacity);
  if (NewCapacity != FCapacity) {
    if (NewCapacity < FCapacity) {
      FList.shrink_to_fit();
    }
    FList.reserve(static_cast<size_t>(NewCapacity));
    FCapacity = NewCapacity;
  }
}

void TList::SetCount(int32_t NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) ListFault(u"List count out of bounds", NewCount);
  if (NewCount > FCapacity) SetCapacity(NewCount);
  if (NewCount > GetCount()) {
    FList.resize(static_cast<size_t>(NewCount), nullptr);
  } else {
    // Going from the end keeps the remaining indexes valid and lets each non-null item send
    // lnDeleted.
    for (int32_t i = GetCount() - 1; i >= NewCount; --i) Delete(i);
  }
}

int32_t TList::Add(void* Item) {
  int32_t index = GetCount();
  if (index == FCapacity) Grow();
  FList.push_back(Item);
  if (Item != nullptr) Notify(Item, lnAdded);
  return index;
}

void TList::Insert(int32_t Index, void* Item) {
  // Index may equal the count, which appends; CheckIndex would refuse that.
  if (Index < 0 || Index > GetCount()) ListFault(u"List index out of bounds", Index);
  if (GetCount() == FCapacity) Grow();
  FList.insert(FList.begin() + Index, Item);
  if (Item != nullptr) Notify(Item, lnAdded);
}

void TList::Delete(int32_t Index) {
  CheckIndex(Index);
  // The item is read before the erase, so Notify runs when the list no longer holds it.
  void* item = FList[static_cast<size_t>(Index)];
  FList.erase(FList.begin() + Index);
  if (item != nullptr) Notify(item, lnDeleted);
}

int32_t TList::Remove(void* Item) {
  int32_t index = IndexOf(Item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* Item) {
  int32_t index = IndexOf(Item);
  if (index < 0) return nullptr;
  void* result = FList[static_cast<size_t>(index)];
  FList.erase(FList.begin() + index);
  Notify(result, lnExtracted);
  return result;
}

int32_t TList::IndexOf(void* Item) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == Item) return static_cast<int32_t>(i);
  return -1;
}

void TList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* item = FList[static_cast<size_t>(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  // NewIndex is the final position. Moving 0 to 2 in a, b, c, d leaves b, c, d after the erase,
  // then gives b, c, a, d.
  FList.insert(FList.begin() + NewIndex, item);
}

void TList::Clear() {
  // The items must go first, as SetCapacity refuses a capacity below the count.
  SetCount(0);
  SetCapacity(0);
}

void TList::Pack() {
  // Walking backwards means an erase shifts only entries already examined. Capacity stays as it
  // was.
  for (int32_t i = GetCount() - 1; i >= 0; --i)
    if (FList[static_cast<size_t>(i)] == nullptr) FList.erase(FList.begin() + i);
}

void TList::Sort(const TListSortCompare& Compare) {
  if (GetCount() < 2 || !Compare) return;
  QuickSort(0, GetCount() - 1, [&](int32_t a, int32_t b) { return Compare(FList[size_t(a)], FList[size_t(b)]); },
            [&](int32_t a, int32_t b) { std::swap(FList[size_t(a)], FList[size_t(b)]); });
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1 and so raises EListError.
void* TList::Last() const { return Get(GetCount() - 1); }

TList* TList::Expand() {
  if (GetCount() == FCapacity) Grow();
  return this;
}

void* TList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)];
}

void TList::Put(int32_t Index, void* Item) {
  CheckIndex(Index);
  void* old = FList[static_cast<size_t>(Index)];
  // Storing the same pointer again sends no notifications.
  if (old == Item) return;
  FList[static_cast<size_t>(Index)] = Item;
  if (old != nullptr) Notify(old, lnDeleted);
  if (Item != nullptr) Notify(Item, lnAdded);
}

void TList::Notify(void*, TListNotification) {}

}  // namespace kelbox
