/*
 * Checks the bit, range, rectangle and name-data helpers against results worked out by hand or by
 * a slower route. The range cases compare whole four-word arrays, so a stray bit in a neighbouring
 * word fails as surely as a missing one. The last test counts destructor calls and then puts name
 * data through a list that owns it.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/NameList.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {
// The bits Lo..Hi of a four-word array, built one by one.
std::array<uint32_t, 4> Expected(int lo, int hi) {
  std::array<uint32_t, 4> a{};
  // The loop body does not run when hi is below lo, so the reversed cases {10, 9} and {100, 0}
  // expect an array left all zero.
  for (int n = lo; n <= hi; ++n) a[n / 32] |= 1u << (n % 32);
  return a;
}

TEST(Bits, FlagWord) {
  EXPECT_EQ(SetBit(0, 0), 1u);
  EXPECT_EQ(SetBit(0, 31), 0x80000000u);
  EXPECT_EQ(ClearBit(0xFFFFFFFFu, 31), 0x7FFFFFFFu);
  EXPECT_EQ(ClearBit(0x10u, 4), 0u);
  EXPECT_EQ(TestBit(0x80000000u, 31), 1);
  EXPECT_EQ(TestBit(0x80000000u, 30), 0);
  EXPECT_EQ(TestBit(0x2u, 33), 1);  // N taken mod 32
}

TEST(Bits, SetBitRangeAcrossWords) {
  struct Case { int lo, hi; };
  // short ranges bit by bit, long ones word by word, edges inside and on
  // word boundaries
  for (Case c : std::vector<Case>{{3, 70}, {5, 9}, {5, 12}, {5, 13}, {0, 31}, {0, 127}, {31, 32}, {31, 40},
                                  {32, 63}, {30, 97}, {64, 64}, {10, 9}, {100, 0}}) {
    std::array<uint32_t, 4> bits{};
    SetBitRange(bits.data(), c.lo, c.hi);
    EXPECT_EQ(bits, Expected(c.lo, c.hi)) << c.lo << ".." << c.hi;
  }
  std::array<uint32_t, 4> bits{};
  // Bits 3 to 70 leave out the low three bits of word 0, fill word 1 and end at bit 6 of word 2
  // (70 = 2 * 32 + 6), hence 0x7F.
  SetBitRange(bits.data(), 3, 70);
  EXPECT_EQ(bits[0], 0xFFFFFFF8u);
  EXPECT_EQ(bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(bits[2], 0x7Fu);
  EXPECT_EQ(bits[3], 0u);
  // Bits already set elsewhere stay set.
  std::array<uint32_t, 4> mixed{0x1u, 0, 0x80000000u, 0};
  SetBitRange(mixed.data(), 8, 40);
  // Bit 0 was set beforehand and bits 8 to 31 are new; bit 40 is bit 8 of word 1, so that word
  // becomes 0x1FF.
  EXPECT_EQ(mixed[0], 0xFFFFFF01u);
  EXPECT_EQ(mixed[1], 0x1FFu);
  EXPECT_EQ(mixed[2], 0x80000000u);
}

TEST(Bits, TestAndSetBit) {
  std::array<uint32_t, 4> bits{};
  EXPECT_EQ(TestAndSetBit(bits.data(), 74), 0);
  EXPECT_EQ(TestAndSetBit(bits.data(), 74), 1);
  EXPECT_EQ(bits[2], 1u << 10);
  EXPECT_EQ(TestBitInArray(bits.data(), 74), 1);
  EXPECT_EQ(TestBitInArray(bits.data(), 73), 0);
  EXPECT_EQ(TestBitInArray(bits.data(), -1), 0);
}

TEST(Bits, MinMax) {
  EXPECT_EQ(Min(-3, 2), -3);
  EXPECT_EQ(Max(-3, 2), 2);
  EXPECT_EQ(Min(INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(Bits, PtInInflatedRect) {
  TRect vertical = Rect(10, 0, 10, 100);  // a line of width 0
  // Along this line x is accepted from 10 - 2 up to but not including 10 + 2, while the box below
  // gains only one pixel on each side.
  for (int x = 6; x <= 14; ++x)
    EXPECT_EQ(PtInInflatedRect(vertical, Point(x, 50)), x >= 8 && x <= 11) << "x " << x;
  TRect horizontal = Rect(0, 20, 50, 20);
  for (int y = 16; y <= 24; ++y)
    EXPECT_EQ(PtInInflatedRect(horizontal, Point(25, y)), y >= 18 && y <= 21) << "y " << y;
  TRect box = Rect(10, 10, 20, 20);
  EXPECT_TRUE(PtInInflatedRect(box, Point(9, 9)));
  EXPECT_TRUE(PtInInflatedRect(box, Point(20, 20)));
  EXPECT_FALSE(PtInInflatedRect(box, Point(21, 15)));
  EXPECT_FALSE(PtInInflatedRect(box, Point(8, 15)));
}

TEST(Bits, FreeAndNilObjAndNameData) {
  struct Probe : TObject {
    explicit Probe(int* d) : destroyed(d) {}
    ~Probe() override { ++*destroyed; }
    int* destroyed;
  };
  int destroyed = 0;
  // The raw pointer takes over ownership here, so FreeAndNilObj is what destroys the probe.
  Probe* p = std::make_unique<Probe>(&destroyed).release();
  FreeAndNilObj(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(destroyed, 1);
  FreeAndNilObj(p);  // nil stays nil
  EXPECT_EQ(destroyed, 1);

  int cell = 0;
  {
    TNameList names(100, HashKey, DisposeNameData);
    names.Insert(u"TOTAL", NewNameData(&cell));
    void* data = nullptr;
    ASSERT_TRUE(names.Find(u"TOTAL", data));
    EXPECT_EQ(NameDataObject(data), &cell);
    // One entry goes by Delete and the other is left for the list's destructor, so both release
    // paths run.
    names.Delete(u"TOTAL");
    names.Insert(u"REST", NewNameData(&cell));
  }  // the sanitizer build checks that every block was released once
  EXPECT_EQ(NameDataObject(nullptr), nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
