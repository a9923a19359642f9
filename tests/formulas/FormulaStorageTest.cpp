// How the formula bookkeeping stores what it keeps: each formula cell's last
// value (without a format record of the cell's own), code blocks shared by
// the formulas of a filled column, and the hash index that finds records,
// read positions and code blocks.
#include <random>
#include <set>

#include "grid/data/FormulaBook.h"
#include "tests/common/KelGridTestAccess.h"
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

namespace {
namespace KELBOX_UNITY_ID {

using GridAccess = TKelGridTestAccess;

TEST(FormulaStorageTest, ValuesOfEveryKindComeBackAsComputedWithoutAnOwnRecord) {
  struct Case {
    const char* Formula;
    TVarType Type;
    const char* Shown;
  };
  const Case cases[] = {
      {"=A1*2", varDouble, "6"},       {"=A1/4", varDouble, "0.75"},  {"=\"ab\"&\"c\"", varString, "abc"},
      {"=YES(1)", varBoolean, "True"}, {"=NONE(1)", varInteger, "0"}, {"=BIG(1)", varInt64, "5000000000"},
  };
  Sheet g;
  g.SetOnEvaluate([](TObject*, const String& Name, const std::vector<Variant>&, int32_t, Variant& Value, bool& Done) {
    if (Name == u"YES") Value = Variant(true);
    else if (Name == u"NONE") Value = Variant(0);
    else if (Name == u"BIG") Value = Variant(5000000000LL);
    else return;
    Done = true;
  });
  g.Put("A1", "3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    g.Put("B2", c.Formula);
    const TCellInfo* cell = g.Cell("B2");
    EXPECT_EQ(cell->GetFormulaValue().Type(), c.Type);
    EXPECT_EQ(g.Value("B2"), c.Shown);
    EXPECT_TRUE(GridAccess::SharesRecord(cell)) << "a formula cell keeps sharing its column's record";
    EXPECT_FALSE(GridAccess::OwnsRecord(cell));
  }
  g.SetOnEvaluate(nullptr);
  g.Put("B2", "=UNKNOWNFN(1)");
  EXPECT_TRUE(g.HasError("B2"));
  g.Put("C3", "=B2+1");
  EXPECT_TRUE(g.HasError("C3")) << "reading a failing formula fails the same way";
  EXPECT_EQ(g.Value("C3"), g.Value("B2"));
}

TEST(FormulaStorageTest, AValueOutlivesItsFormulaAndAStoredOneIsTakenOver) {
  Sheet g;
  g.Put("A1", "=2*3");
  TCellInfo* a1 = g.Cell("A1");
  g.Put("A1", "plain");
  EXPECT_EQ(VarToStr(a1->GetFormulaValue()), u"6") << "the last value stays with the cell, as a save stores it";
  std::vector<uint8_t> kept, expected;
  a1->SaveToBytes(kept);
  Sheet h;
  h.Put("A1", "plain");
  h.Cell("A1")->SetFormulaValue(Variant(6.0));
  h.Cell("A1")->SaveToBytes(expected);
  EXPECT_EQ(kept, expected);

  // A value stored before the text becomes a formula (a loaded or copied
  // one) is what the formula shows until it is computed.
  TCellInfo* b1 = g.Cell("B1");
  b1->SetFormulaValue(Variant(42.5));
  g.BeginUpdate();
  b1->SetText(u"=1+1");
  EXPECT_EQ(VarToStr(b1->GetFormulaValue()), u"42.5");
  g.EndUpdate();
  EXPECT_EQ(VarToStr(b1->GetFormulaValue()), u"2");

  // A formula cell copied onto another takes its value along.
  TCellInfo* c1 = g.Cell("C1");
  c1->Assign(b1);
  EXPECT_EQ(g.Text("C1"), "=1+1");
  EXPECT_EQ(VarToStr(c1->GetFormulaValue()), u"2");
  EXPECT_EQ(g.CheckInvariants(), "");
}

TEST(FormulaStorageTest, FilledFormulasShareCodeAndReadTheCellsTheyNamed) {
  constexpr Integer rows = 2000;
  auto fill = [](TKelGrid& G, bool Same) {
    G.SetRows(rows);
    G.SetCols(3);
    G.SetDelayFireEvent(false);
    G.BeginUpdate();
    for (Integer r = 0; r < rows; ++r) {
      const String n = IntToStr(r + 1);
      G.Cells(r, 0)->SetText(IntToStr(r));
      // The same formula relative to each row, or a different constant in each.
      G.Cells(r, 1)->SetText(u"=A" + n + u"*2+" + (Same ? String(u"1") : n));
    }
    G.EndUpdate();
  };
  TKelGrid shared, distinct;
  fill(shared, true);
  fill(distinct, false);
  for (Integer r : {Integer{0}, Integer{1}, rows / 2, rows - 1})
    EXPECT_EQ(VarToStr(shared.Cells(r, 1)->GetFormulaValue()), IntToStr(2 * r + 1)) << r;
  EXPECT_LT(shared.FormulaBytes() + rows * 3 * sizeof(TFormulaOp), distinct.FormulaBytes())
      << "one block of code for the whole column";

  // A formula moved without its text changing still reads what it named.
  Sheet g;
  g.Put("A1", "5");
  g.Put("B3", "=A1*10");
  g.Put("B4", "=A1*10");
  g.MoveRow(2, 1, 5);
  EXPECT_EQ(g.Text("B6"), "=A1*10");
  g.Put("A1", "7");
  EXPECT_EQ(g.Value("B6"), "70");
  EXPECT_EQ(g.Value("B3"), "70");
  EXPECT_EQ(g.CheckInvariants(), "");
}

TEST(FormulaStorageTest, ChurnKeepsTheBookWholeAndTheValuesRight) {
  // Many texts replaced over and over: shared blocks are let go, dead code
  // is compacted away, read positions come and go.
  constexpr Integer rows = 300, cols = 4;
  std::mt19937 rng(7);
  TKelGrid g;
  g.SetRows(rows);
  g.SetCols(cols);
  g.SetDelayFireEvent(false);
  for (Integer r = 0; r < rows; ++r) g.Cells(r, 0)->SetText(IntToStr(r % 17));
  for (int round = 0; round < 4000; ++round) {
    const Integer r = static_cast<Integer>(rng() % rows), c = 1 + static_cast<Integer>(rng() % (cols - 1));
    const Integer other = static_cast<Integer>(rng() % rows);
    String text;
    switch (rng() % 4) {
      case 0: text = u"=A" + IntToStr(r + 1) + u"+" + IntToStr(static_cast<Integer>(rng() % 50)); break;
      case 1: text = u"=SUM(A" + IntToStr(other + 1) + u":A" + IntToStr(std::min(other + 3, rows)) + u")"; break;
      case 2: text = u"=$A$" + IntToStr(other + 1) + u"*A" + IntToStr(r + 1); break;
      default: text = IntToStr(static_cast<Integer>(rng() % 9)); break;
    }
    g.Cells(r, c)->SetText(text);
  }
  EXPECT_EQ(g.CheckInvariants(), "");
  for (TCellInfo* cell : g.FormulaCells()) {
    const String text = cell->GetText();
    ASSERT_EQ(VarToStr(cell->GetFormulaValue()), VarToStr(g.Evaluate(text.substr(1))))
        << StringToUtf8(CellLabelText(cell->GetRow(), cell->GetCol()) + u" " + text);
  }
  g.InsertRow(10, 2, false);
  g.DeleteCol(2);
  EXPECT_EQ(g.CheckInvariants(), "");
  for (Integer r = 0; r < g.GetRows(); ++r) g.Cells(r, 1)->SetText(String());
  EXPECT_EQ(g.CheckInvariants(), "");
}

TEST(FormulaStorageTest, TheIndexFindsWhatItHoldsAfterAnyRemoval) {
  // Keys crowded into few homes, so that removals move long runs back.
  std::vector<uint64_t> keys;
  std::mt19937 rng(3);
  for (int i = 0; i < 3000; ++i) keys.push_back(rng() % 64 == 0 ? 5 : rng() % 700);
  const auto hash = [&](int32_t Entry) { return keys[static_cast<size_t>(Entry)] * 0x9E37u; };
  TFormulaIndex index;
  std::set<int32_t> held;
  for (int step = 0; step < 20000; ++step) {
    const int32_t e = static_cast<int32_t>(rng() % keys.size());
    const auto same = [&](int32_t Other) { return Other == e; };
    if (held.count(e)) {
      index.Erase(hash(e), e, hash);
      held.erase(e);
    } else {
      index.Insert(hash(e), e, hash);
      held.insert(e);
    }
    EXPECT_EQ(index.Find(hash(e), same), held.count(e) ? e : -1);
    if (step % 2500 == 0) {
      for (int32_t h : held) ASSERT_EQ(index.Find(hash(h), [&](int32_t Other) { return Other == h; }), h);
      ASSERT_EQ(index.Count(), held.size());
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace

}  // namespace kelbox::test
