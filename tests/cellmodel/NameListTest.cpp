/*
 * Checks a hash table from names to untyped pointers: its prime sizes, hash function, exact
 * lookup, growth, deletion and disposal. Most tests fill a list through Insert and read it back
 * through Find, using made-up pointers as data. A hash function that sends every name to one slot
 * forces collisions, and a counting dispose callback shows when entries are released. The cost of
 * Clear is read from NameSlotSteps, a running counter, so only differences between two readings
 * mean anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/cellmodel/NameList.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

String Name(int i) { std::string s = "name" + std::to_string(i); return String(s.begin(), s.end()); }
// Gives distinct addresses that are never null and never dereferenced: P(0) is 0x1000 and P(3) is
// 0x1030. A null result from Find therefore cannot be mistaken for stored data.
void* P(int i) { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + i * 16)); }

// Shared by the tests that pass CountDispose, so each of them sets it to 0 first.
int Disposed = 0;
void CountDispose(void*) { ++Disposed; }

// Every name lands on slot 0, so all of them form one probing run.
int32_t SameSlot(const String&, int32_t) { return 0; }

TEST(NameList, NextPrimeAndInitialSizes) {
  // A prime is its own result (4099), and anything below 2 gives 2. Above 4099 * 4099 = 16801801
  // the expected value is just the next odd number: 20000001 is a multiple of 3, so sizes up there
  // need not be prime.
  struct Case { int32_t n, prime; };
  for (Case c : std::vector<Case>{{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {100, 101}, {203, 211},
                                  {1000, 1009}, {4099, 4099}, {4100, 4111}, {10000, 10007}, {16801801, 16801819},
                                  {16801802, 16801803}, {20000000, 20000001}})
    EXPECT_EQ(NextPrime(c.n), c.prime) << c.n;
  for (Case c : std::vector<Case>{{100, 101}, {1000, 1009}, {10000, 10007}}) {
    TNameList l(c.n, HashKey, nullptr);
    EXPECT_EQ(l.GetSize(), c.prime);
  }
}

TEST(NameList, HashKey) {
  EXPECT_EQ(HashKey(u"A", 101), 65);
  EXPECT_EQ(HashKey(u"", 101), 0);
  // 65 * 16 + 66 = 1106 is below the table size, so the remainder leaves the raw hash visible.
  EXPECT_EQ(HashKey(u"AB", 1000003), (65 << 4) + 66);
  // Long names fold the top nibble back in and stay inside the table.
  String longName(40, u'z');
  int32_t h = HashKey(longName, 211);
  EXPECT_GE(h, 0);
  EXPECT_LT(h, 211);
}

TEST(NameList, RebuildsAtTwoThirdsAndKeepsEveryName) {
  TNameList l(100, HashKey, nullptr);
  // 67 names are the most that 101 slots take without a rebuild: 67 * 3 = 201 does not exceed 2 *
  // 101 = 202.
  for (int i = 0; i < 67; ++i) ASSERT_TRUE(l.Insert(Name(i), P(i)));
  EXPECT_EQ(l.GetSize(), 101);
  ASSERT_TRUE(l.Insert(Name(67), P(67)));  // 68 * 3 = 204 > 202
  // 211 is the first prime above twice the old size, 202.
  EXPECT_EQ(l.GetSize(), 211);
  EXPECT_EQ(l.GetCount(), 68);
  for (int i = 0; i < 68; ++i) {
    void* data = nullptr;
    ASSERT_TRUE(l.Find(Name(i), data)) << i;
    EXPECT_EQ(data, P(i));
  }
}

TEST(NameList, LookupIsExactAndCaseSensitive) {
  TNameList l(10, HashKey, nullptr);
  EXPECT_TRUE(l.Insert(u"abc", P(1)));
  EXPECT_TRUE(l.Insert(u"ABC", P(2)));
  EXPECT_FALSE(l.Insert(u"abc", P(3)));  // present: data kept
  void* data = nullptr;
  EXPECT_TRUE(l.Find(u"abc", data));
  EXPECT_EQ(data, P(1));
  EXPECT_TRUE(l.Find(u"ABC", data));
  EXPECT_EQ(data, P(2));
  EXPECT_FALSE(l.Find(u"Abc", data));
  // A failed Find overwrites data, which still held P(2) from the search before.
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(l.Find(u"abc ", data));
  EXPECT_TRUE(l.Insert(u"", P(4)));  // the empty name is a name too
  EXPECT_TRUE(l.Find(u"", data));
  EXPECT_EQ(l.GetCount(), 3);
}

TEST(NameList, DeleteInsideACollisionRunKeepsTheRunFindable) {
  // Eight names stay well under two thirds of the table, so no rebuild rearranges the run while it
  // is tested.
  TNameList l(50, SameSlot, nullptr);
  for (int i = 0; i < 8; ++i) l.Insert(Name(i), P(i));
  l.Delete(Name(3));
  l.Delete(Name(0));
  l.Delete(u"absent");
  EXPECT_EQ(l.GetCount(), 6);
  for (int i = 0; i < 8; ++i) {
    void* data = nullptr;
    bool found = l.Find(Name(i), data);
    EXPECT_EQ(found, i != 3 && i != 0) << i;
    if (found) {
      EXPECT_EQ(data, P(i));
    }
  }
  // The moved entries sit at the front of the run again, without holes.
  PNameSlot slot;
  // Six names remain, so without holes they fill slots 0 to 5. A hole would end a probe early and
  // hide the names behind it.
  for (int i : {1, 2, 4, 5, 6, 7}) EXPECT_LT(l.IndexOf(Name(i), slot), 6) << i;
  EXPECT_EQ(l.IndexOf(u"absent", slot), -1);
  EXPECT_NE(slot, nullptr);  // the free slot where it would go
}

TEST(NameList, DisposeIsCalledOncePerEntryOnDeleteClearAndDestroy) {
  Disposed = 0;
  {
    TNameList l(10, HashKey, CountDispose);
    for (int i = 0; i < 20; ++i) l.Insert(Name(i), P(i));  // rebuilds call no dispose
    EXPECT_EQ(Disposed, 0);
    l.Delete(Name(5));
    EXPECT_EQ(Disposed, 1);
    int size = l.GetSize();
    l.Clear();
    // One disposal from Delete and nineteen from Clear.
    EXPECT_EQ(Disposed, 20);
    EXPECT_EQ(l.GetCount(), 0);
    EXPECT_EQ(l.GetSize(), size);
    void* data;
    EXPECT_FALSE(l.Find(Name(1), data));
    // Leaves one entry for the destructor to dispose, which brings the count to 21.
    l.Insert(u"x", P(1));
  }
  EXPECT_EQ(Disposed, 21);
}

TEST(NameList, ClearWalksTheSlotsOnlyWhenThereIsSomethingToFree) {
  Disposed = 0;
  TNameList l(100000, HashKey, CountDispose);
  const int size = l.GetSize();
  uint64_t at = NameSlotSteps();
  for (int i = 0; i < 100; ++i) l.Clear();
  EXPECT_EQ(NameSlotSteps() - at, 0u);

  // Filled, emptied by Delete, filled again and cleared: each round leaves
  // an empty table whose names can be inserted and found again.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(l.Insert(Name(i), P(i)));
    for (int i = 0; i < 50; i += 2) l.Delete(Name(i));
    at = NameSlotSteps();
    l.Clear();
    // Clearing a filled table visits each slot once, however few names it holds; the empty table
    // above cost no visit at all.
    EXPECT_EQ(NameSlotSteps() - at, static_cast<uint64_t>(size));
    EXPECT_EQ(l.GetCount(), 0);
    for (int i = 0; i < 50; ++i) {
      // Starts non-null so that the null seen afterwards must have been written by Find.
      void* data = P(0);
      EXPECT_FALSE(l.Find(Name(i), data));
      EXPECT_EQ(data, nullptr);
    }
    for (int i = 0; i < 50; ++i) l.Delete(Name(i));  // absent: nothing disposed
  }
  // Each of the three rounds disposes 25 entries through Delete and 25 through Clear.
  EXPECT_EQ(Disposed, 150);
  EXPECT_EQ(l.GetSize(), size);
}

TEST(NameList, AlterSizeToASmallTableKeepsEveryEntry) {
  TNameList l(100, HashKey, nullptr);
  for (int i = 0; i < 30; ++i) l.Insert(Name(i), P(i));
  // Five slots cannot hold 30 names, so the request is only a wish: the two-thirds rule asks for
  // at least 45 slots.
  l.AlterSize(5);
  EXPECT_EQ(l.GetCount(), 30);
  EXPECT_GE(l.GetSize() * 2, l.GetCount() * 3);
  for (int i = 0; i < 30; ++i) {
    void* data = nullptr;
    EXPECT_TRUE(l.Find(Name(i), data));
    EXPECT_EQ(data, P(i));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
