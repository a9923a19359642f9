// What a formula reads, and recalculation of the cells that read a changed
// cell: chains, cycles, batches and the full pass.
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

namespace {
namespace KELBOX_UNITY_ID {
std::vector<TRowCol> Readers(Sheet& g, const char* Label) {
  const TRowCol rc = Sheet::At(Label);
  return g.FormulaReaders(rc.Row, rc.Col);
}

TEST(FormulaDepsTest, ReadersFollowTheFormulaText) {
  Sheet g;
  g.Put("C1", "=A1+A1");
  EXPECT_EQ(Readers(g, "A1"), std::vector<TRowCol>{Sheet::At("C1")}) << "recorded once";
  g.Put("C1", "=SUM(A1:A3)");
  for (const char* cell : {"A1", "A2", "A3"}) EXPECT_EQ(Readers(g, cell).size(), 1u) << cell;
  EXPECT_TRUE(Readers(g, "A4").empty());
  g.Put("C1", "=A2");
  EXPECT_TRUE(Readers(g, "A1").empty());
  EXPECT_TRUE(Readers(g, "A3").empty());
  EXPECT_EQ(Readers(g, "A2").size(), 1u);
  g.Put("C1", "=LOG10(2)+ATAN2(1,1)");
  EXPECT_TRUE(Readers(g, "A2").empty());
  g.Put("C1", "=SUM(A1:D100)");  // a long two-dimensional range stays a range
  EXPECT_EQ(Readers(g, "D100").size(), 1u);
  EXPECT_EQ(Readers(g, "B50").size(), 1u);
  EXPECT_TRUE(Readers(g, "E1").empty());
  g.Put("C1", "plain");
  EXPECT_TRUE(Readers(g, "B50").empty());
  EXPECT_TRUE(g.FormulaCells().empty());
}

TEST(FormulaDepsTest, AChangeRecomputesItsReadersInOrder) {
  Sheet g;
  g.Put("B1", "=A1*2");
  g.Put("C1", "=B1+1");
  g.Put("D1", "=B1+C1");  // reads B1 directly and through C1
  g.Put("A1", "5");
  EXPECT_EQ(g.Value("B1"), "10");
  EXPECT_EQ(g.Value("C1"), "11");
  EXPECT_EQ(g.Value("D1"), "21");
  g.Put("B1", "=A1");
  EXPECT_EQ(g.Value("C1"), "6") << "a formula's own readers follow its new text";
  EXPECT_EQ(g.Value("D1"), "11");
}

TEST(FormulaDepsTest, CyclesShowAnErrorAndEndWhenBroken) {
  Sheet g;
  g.Put("A1", "=B1");
  g.Put("B1", "=A1+1");
  g.Put("C1", "=B1*2");
  for (const char* cell : {"A1", "B1", "C1"}) {
    EXPECT_TRUE(g.HasError(cell)) << cell;
    EXPECT_EQ(g.Value(cell), "循环引用") << cell;
  }
  g.Put("A1", "3");
  for (const char* cell : {"B1", "C1"}) EXPECT_FALSE(g.HasError(cell)) << cell;
  EXPECT_EQ(g.Value("C1"), "8");
  g.Put("D1", "=SUM(D2:D3,D1)");
  EXPECT_TRUE(g.HasError("D1")) << "a range over the cell itself";
}

TEST(FormulaDepsTest, ALongChainRecalculatesWithoutRecursion) {
  constexpr Integer n = 100000;
  Sheet g(n, 1);
  g.BeginUpdate();
  g.Cells(0, 0)->SetText(u"1");
  for (Integer r = 1; r < n; ++r) g.Cells(r, 0)->SetText(u"=A" + IntToStr(r) + u"+1");
  g.EndUpdate();
  EXPECT_EQ(VarToStr(g.Cells(n - 1, 0)->GetFormulaValue()), IntToStr(n));
  g.Cells(0, 0)->SetText(u"2");
  EXPECT_EQ(VarToStr(g.Cells(n - 1, 0)->GetFormulaValue()), IntToStr(n + 1));
  g.Cells(0, 0)->SetText(u"=A" + IntToStr(n));  // closes the chain into a cycle
  EXPECT_TRUE(g.FormulaHasError(n - 1, 0));
}

TEST(FormulaDepsTest, BatchesDeferRecalculationToTheirEnd) {
  Sheet g;
  g.Put("A1", "1");
  g.Put("B1", "=A1+1");
  g.BeginUpdate();
  g.BeginUpdate();
  g.Put("A1", "5");
  g.EndUpdate();
  EXPECT_EQ(g.Value("B1"), "2") << "still inside the outer batch";
  g.EndUpdate();
  EXPECT_EQ(g.Value("B1"), "6");

  TKelGridOptions options = g.GetOptions();
  options.Exclude(kgoAutoCalFormula);
  g.SetOptions(options);
  g.BeginUpdate();
  g.Put("A1", "9");
  g.EndUpdate();
  EXPECT_EQ(g.Value("B1"), "6") << "no automatic pass without the option";
  g.RefreshFormula();
  EXPECT_EQ(g.Value("B1"), "10");
}

TEST(FormulaDepsTest, SwitchingAutomaticRecalculationOnCatchesUp) {
  Sheet g;
  g.Put("A1", "1");
  g.Put("B1", "=A1+1");
  TKelGridOptions options = g.GetOptions();
  options.Exclude(kgoAutoCalFormula);
  g.SetOptions(options);
  g.BeginUpdate();
  g.Put("A1", "9");
  g.EndUpdate();
  ASSERT_EQ(g.Value("B1"), "2");
  options.Include(kgoAutoCalFormula);
  g.SetOptions(options);
  EXPECT_EQ(g.Value("B1"), "10") << "the formulas are brought up to date when the option comes on";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
