/*
 * Checks two growing arrays: TObjList, which holds pointers it does not own, and TRecordList,
 * which copies fixed-size records into its own slots. They treat misuse differently: the pointer
 * list raises EListError with the offending number in the message, while the record list ignores
 * the call or returns null or -1. The tests pin growth steps, order after edits, and what happens
 * at the bounds. For the record list they also follow the sorted state, which decides whether a
 * search may halve the range or has to scan.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "grid/cellmodel/ObjList.h"
#include "grid/cellmodel/RecordList.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Fake entries: distinct addresses that are never dereferenced.
void* P(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + i * 16)); }

// Reads the list through Get, so that order and length can be compared in one step.
std::vector<void*> Entries(const TObjList& l) {
  std::vector<void*> r;
  for (int i = 0; i < l.GetCount(); ++i) r.push_back(l.Get(i));
  return r;
}

// Passes only if f raises EListError with exactly this message. An exception of another type is
// not caught here and fails the test on its own.
void ExpectListError(const std::function<void()>& f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no EListError";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(ObjList, CapacityGrowsByFourThenSixteenThenAQuarter) {
  TObjList l;
  std::vector<int> seen{l.GetCapacity()};
  for (int i = 0; i < 200; ++i) {
    l.Add(P(i));
    if (l.GetCapacity() != seen.back()) seen.push_back(l.GetCapacity());
  }
  // Starting from 0, capacity grows by 4 up to 12, then by 16 up to 76, then by a quarter rounded
  // down: 76 + 19 = 95, 95 + 23 = 118.
  std::vector<int> expected{0, 4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(l.GetCount(), 200);
  EXPECT_EQ(l.Get(199), P(199));
}

TEST(ObjList, IndexErrorsNameTheIndexAndLeaveTheListAlone) {
  TObjList l;
  l.Add(P(0));
  l.Add(P(1));
  l.Add(P(2));
  ExpectListError([&] { l.Get(3); }, "List index out of bounds (3)");
  ExpectListError([&] { l.Get(-1); }, "List index out of bounds (-1)");
  ExpectListError([&] { l.Put(5, P(9)); }, "List index out of bounds (5)");
  // With three entries, index 3 is still valid for Insert, since it appends; 4 is the first one
  // refused.
  ExpectListError([&] { l.Insert(4, P(9)); }, "List index out of bounds (4)");
  ExpectListError([&] { l.Delete(3); }, "List index out of bounds (3)");
  // Both indexes are bad here, and the first is the one reported.
  ExpectListError([&] { l.Exchange(7, 9); }, "List index out of bounds (7)");
  ExpectListError([&] { l.Exchange(0, 9); }, "List index out of bounds (9)");
  ExpectListError([&] { l.Move(0, 3); }, "List index out of bounds (3)");
  // Capacity may not fall below the count, which is 3.
  ExpectListError([&] { l.SetCapacity(2); }, "List capacity out of bounds (2)");
  // The limit is exclusive: MaxObjListSize itself is refused.
  ExpectListError([&] { l.SetCapacity(MaxObjListSize); }, "List capacity out of bounds (134217728)");
  ExpectListError([&] { l.SetCount(-1); }, "List count out of bounds (-1)");
  EXPECT_EQ(Entries(l), (std::vector<void*>{P(0), P(1), P(2)}));

  TObjList empty;
  EXPECT_THROW(empty.First(), EListError);
  EXPECT_THROW(empty.Last(), EListError);
}

// A descendant whose Error only records: were the list's checks to go
// through the virtual slot, a bad index would pass unraised.
class QuietList : public TObjList {
 public:
  void Error(const String&, int64_t) const override { ++calls; }
  // Mutable because Error is const and still has to count.
  mutable int calls = 0;
};

TEST(ObjList, OwnChecksRaiseFormattedWithoutTheDescendantsError) {
  QuietList l;
  l.Add(P(0));
  ExpectListError([&] { l.Get(5); }, "List index out of bounds (5)");
  ExpectListError([&] { l.Put(5, P(9)); }, "List index out of bounds (5)");
  ExpectListError([&] { l.SetCount(-2); }, "List count out of bounds (-2)");
  ExpectListError([&] { l.SetCapacity(0); }, "List capacity out of bounds (0)");
  // Four checks failed above, yet the override was never entered: the list raises its errors
  // without the virtual call.
  EXPECT_EQ(l.calls, 0);
  EXPECT_EQ(Entries(l), (std::vector<void*>{P(0)}));
  // Called on its own, the override is still the descendant's.
  l.Error(u"x", 1);
  EXPECT_EQ(l.calls, 1);
}

TEST(ObjList, InsertAtCountAppends) {
  TObjList l;
  l.Insert(0, P(1));
  l.Insert(0, P(0));
  l.Insert(2, P(2));
  EXPECT_EQ(Entries(l), (std::vector<void*>{P(0), P(1), P(2)}));
  EXPECT_EQ(l.First(), P(0));
  EXPECT_EQ(l.Last(), P(2));
}

TEST(ObjList, SetCountGrowsToExactlyTheCountWithNilEntries) {
  TObjList l;
  for (int i = 0; i < 3; ++i) l.Add(P(i));
  ASSERT_EQ(l.GetCapacity(), 4);
  l.SetCount(10);
  // SetCount allocates exactly what is asked for; growth through Add would have gone from 4 to 8
  // and then 12.
  EXPECT_EQ(l.GetCapacity(), 10);
  for (int i = 3; i < 10; ++i) EXPECT_EQ(l.Get(i), nullptr);
  l.SetCount(2);
  // Lowering the count keeps the memory.
  EXPECT_EQ(l.GetCapacity(), 10);
  EXPECT_EQ(l.GetCount(), 2);
}

TEST(ObjList, PackMoveExchangeRemoveExtract) {
  TObjList l;
  // The casts give all elements the type void*, which the braced list needs to deduce one element
  // type.
  for (void* p : {P(0), static_cast<void*>(nullptr), P(1), static_cast<void*>(nullptr)}) l.Add(p);
  int cap = l.GetCapacity();
  l.Pack();
  EXPECT_EQ(Entries(l), (std::vector<void*>{P(0), P(1)}));
  EXPECT_EQ(l.GetCapacity(), cap);

  TObjList m;
  for (int i = 0; i < 3; ++i) m.Add(P(i));
  // The target is the position the entry has after the move, so moving from 0 to 2 undoes it
  // exactly.
  m.Move(2, 0);
  EXPECT_EQ(Entries(m), (std::vector<void*>{P(2), P(0), P(1)}));
  m.Move(0, 2);
  EXPECT_EQ(Entries(m), (std::vector<void*>{P(0), P(1), P(2)}));
  m.Exchange(0, 2);
  EXPECT_EQ(Entries(m), (std::vector<void*>{P(2), P(1), P(0)}));

  // Extract answers with the pointer, or null if absent; Remove answers with the index the entry
  // had, or -1.
  EXPECT_EQ(m.Extract(P(7)), nullptr);
  EXPECT_EQ(m.Remove(P(7)), -1);
  EXPECT_EQ(m.GetCount(), 3);
  EXPECT_EQ(m.Extract(P(1)), P(1));
  // P(1) has just gone, which leaves P(2), P(0), so P(0) is found at index 1.
  EXPECT_EQ(m.Remove(P(0)), 1);
  EXPECT_EQ(Entries(m), (std::vector<void*>{P(2)}));
}

// The unique_ptrs own the integers, so a list that freed its entries would cause a double free.
TEST(ObjList, ClearReleasesTheArrayAndFreesNoEntry) {
  auto a = std::make_unique<int>(1);
  auto b = std::make_unique<int>(2);
  {
    TObjList l;
    l.Add(a.get());
    l.Add(b.get());
    l.Clear();
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetCapacity(), 0);
    EXPECT_EQ(l.GetList(), nullptr);
    // Refills the list so that its destructor, and not only Clear, runs with an entry present.
    l.Add(a.get());
  }  // destroying the list leaves the objects alone (the sanitizer build checks)
  EXPECT_EQ(*a, 1);
  EXPECT_EQ(*b, 2);
}

TEST(ObjList, SortOrdersByTheCompareFunction) {
  std::vector<int> values{5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0};
  TObjList l;
  // The loop takes references because the list stores addresses inside values; the vector must not
  // be resized while they are in use.
  for (int& v : values) l.Add(&v);
  // Subtraction is enough for these small values, but could overflow for ints far apart.
  l.Sort([](const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); });
  std::vector<int> sorted;
  for (int i = 0; i < l.GetCount(); ++i) sorted.push_back(*static_cast<int*>(l.Get(i)));
  EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
  TObjList empty;
  empty.Sort(nullptr);  // nothing to compare, nothing called
}

// ---- record list ----

int CompareInt(const void* a, const void* b) {
  // Records are raw bytes, so they are copied out instead of being read through a cast pointer.
  int x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(RecordList, StrideMaxCountAndCopiedBytes) {
  TRecordList r(9);
  EXPECT_EQ(r.GetElementSize(), 9);
  // Nine bytes are rounded up to the next multiple of four.
  EXPECT_EQ(r.GetStride(), 12);
  // The largest count whose total size fits a 32-bit int: 2147483647 / 12, rounded down.
  EXPECT_EQ(r.GetMaxCount(), 178956970);
  r.SetCount(1);  // a zero-filled slot
  uint8_t item[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xAA, 0xBB, 0xCC};
  r.Insert(0, item);
  const auto* slot = static_cast<const uint8_t*>(r.GetItem(0));
  // Nine bytes copied; the slot's padding keeps what the memory held (the
  // slot was moved up from a zero-filled one here).
  EXPECT_EQ(std::memcmp(slot, item, 9), 0);
  EXPECT_EQ(r.GetItem(2), nullptr);
  EXPECT_EQ(r.GetItem(-1), nullptr);
}

TEST(RecordList, GrowthAndIgnoredBadCalls) {
  TRecordList r(4);
  std::vector<int> caps;
  for (int i = 0; i < 100; ++i) {
    r.Add(&i);
    if (caps.empty() || caps.back() != r.GetCapacity()) caps.push_back(r.GetCapacity());
  }
  // After the first 4 the steps are 16 up to 68, then a quarter: 68 + 17 = 85, 85 + 21 = 106.
  EXPECT_EQ(caps, (std::vector<int>{4, 20, 36, 52, 68, 85, 106}));
  r.Insert(0, nullptr);
  // With 100 records, 100 would still append and 101 is out of range. The calls below also use bad
  // indexes or too large a capacity, and the count must stay 100.
  r.Insert(101, &caps);
  r.Delete(100);
  r.Exchange(0, 100);
  r.Move(-1, 0);
  r.SetCapacity(r.GetMaxCount() + 1);
  EXPECT_EQ(r.GetCount(), 100);
  EXPECT_EQ(*static_cast<int*>(r.GetItem(99)), 99);
}

TEST(RecordList, SortedStateDecidesTheSearch) {
  TRecordList r(4);
  int three = 3, one = 1, two = 2;
  r.Insert(0, &three);
  EXPECT_TRUE(r.GetIsSorted());
  r.Insert(0, &one);
  // The records 1, 3 happen to be in order, but a plain Insert into a non-empty list drops the
  // sorted state without comparing.
  EXPECT_FALSE(r.GetIsSorted());
  EXPECT_EQ(r.IndexOf(&three, CompareInt), 1);  // linear scan
  // An unsorted list refuses a sorted insert with -1 and stays as it was.
  EXPECT_EQ(r.InsertSorted(&two, CompareInt), -1);
  EXPECT_EQ(r.GetCount(), 2);
  r.Clear();
  EXPECT_TRUE(r.GetIsSorted());
  for (int v : {5, 1, 9, 3, 7}) r.InsertSorted(&v, CompareInt);
  ASSERT_EQ(r.GetCount(), 5);
  EXPECT_TRUE(r.GetIsSorted());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(*static_cast<int*>(r.GetItem(i)), 2 * i + 1);
  int seven = 7;
  // The result is the index of the equal record already there; only the unchanged count tells this
  // from a real insert.
  EXPECT_EQ(r.InsertSorted(&seven, CompareInt), 3);  // present: not inserted
  EXPECT_EQ(r.GetCount(), 5);
  int four = 4;
  int index = -1;
  EXPECT_FALSE(r.BinarySearch(&four, CompareInt, index));
  // On a miss, index is the place to insert: 4 belongs between 3 at index 1 and 5 at index 2.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(r.IndexOf(&four, CompareInt), -1);
  EXPECT_EQ(r.Remove(&seven, CompareInt), 3);
  EXPECT_EQ(r.GetCount(), 4);
  r.Exchange(0, 1);
  EXPECT_FALSE(r.GetIsSorted());
  r.Delete(0);
  r.Delete(0);
  r.Delete(0);
  EXPECT_TRUE(r.GetIsSorted());  // fewer than two left
}

TEST(RecordList, MoveAndSetCountZeroFill) {
  TRecordList r(4);
  for (int v : {10, 20, 30}) r.Add(&v);
  r.Move(0, 2);
  // 10, 20, 30 has become 20, 30, 10.
  EXPECT_EQ(*static_cast<int*>(r.GetItem(0)), 20);
  EXPECT_EQ(*static_cast<int*>(r.GetItem(2)), 10);
  r.SetCount(6);
  EXPECT_EQ(*static_cast<int*>(r.GetItem(5)), 0);
  // Unlike the pointer list, which raises an error, the record list cuts its count to the smaller
  // capacity.
  r.SetCapacity(2);
  EXPECT_EQ(r.GetCount(), 2);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
