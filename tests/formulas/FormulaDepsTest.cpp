// What a formula reads, and recalculation of the cells that read a changed
// cell: chains, cycles, batches, the full pass, and when the readers of a
// change are recomputed.
#include <QCoreApplication>
#include <functional>

#include "platform/rtl/Streams.h"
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

// A sheet whose formulas call STEP, which the grid's handler answers with
// its argument plus one, counting the calls: each call is one evaluation.
struct TCountingSheet : Sheet {
  int Calls = 0;
  explicit TCountingSheet(Integer Rows) : Sheet(Rows, 2) {
    SetOnEvaluate(
        [this](TObject*, const String& Name, const std::vector<Variant>& Args, Integer, Variant& Value, Boolean& Done) {
          if (Name != u"STEP" || Args.size() != 1) return;
          ++Calls;
          Value = Variant(Args[0].AsDouble() + 1);
          Done = true;
        });
  }
  String Step(Integer FromRow) const { return u"=STEP(A" + IntToStr(FromRow + 1) + u")"; }
};

// Entering the cells of a chain from its end, or of a cycle, evaluates each
// formula a fixed number of times, however long the chain: the readers of
// an entry are recomputed when they are next needed, together, not anew
// for every entry (which made both orders quadratic).
TEST(FormulaDepsTest, EnteringAChainOrACycleInAnyOrderEvaluatesEachFormulaAFewTimes) {
  constexpr Integer n = 2000;
  struct Case {
    const char* Name;
    bool Reverse, Cycle;
  };
  for (const Case c : {Case{"chain forward", false, false}, Case{"chain from its end", true, false},
                       Case{"cycle", false, true}, Case{"cycle from its end", true, true}}) {
    SCOPED_TRACE(c.Name);
    TCountingSheet g(n);
    for (Integer k = 0; k < n; ++k) {
      const Integer r = c.Reverse ? n - 1 - k : k;
      // Row r reads the row above it; row 0 reads the last row in a cycle.
      if (r > 0) g.Cells(r, 0)->SetText(g.Step(r - 1));
      else if (c.Cycle) g.Cells(0, 0)->SetText(g.Step(n - 1));
    }
    if (c.Cycle) {
      for (Integer r : {Integer{0}, n / 2, n - 1}) EXPECT_TRUE(g.FormulaHasError(r, 0)) << r;
    } else {
      EXPECT_EQ(VarToStr(g.Cells(n - 1, 0)->GetFormulaValue()), u"1999");
    }
    EXPECT_LE(g.Calls, 3 * n);
    EXPECT_EQ(g.CheckInvariants(), "");
  }
}

// Without a read, the readers of a change are recomputed when the grid
// paints, when it saves, or when the event loop comes to them; until then
// they are only marked, each once however many changes reach them.
TEST(FormulaDepsTest, ReadersOfAChangeAreRecomputedOnceWhenNeeded) {
  TCountingSheet g(4);
  g.GetHandle();
  g.Put("A1", "1");
  g.Cells(0, 1)->SetText(g.Step(0));  // B1 reads A1
  g.Cells(1, 1)->SetText(u"=B1+1");   // B2 reads B1
  EXPECT_EQ(g.Calls, 1);
  for (const char* value : {"2", "3", "4"}) g.Put("A1", value);
  EXPECT_EQ(g.Calls, 1) << "marked, not recomputed";
  EXPECT_EQ(g.CheckInvariants(), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(g.Calls, 2) << "the posted request recomputes them once";
  EXPECT_EQ(g.Value("B2"), "6");

  g.Put("A1", "10");
  g.Repaint();
  EXPECT_EQ(g.Calls, 3) << "a paint shows them recomputed";

  // Saved without the automatic pass, the file keeps the values it was
  // given: those the save recomputed.
  TKelGridOptions options = g.GetOptions();
  options.Exclude(kgoAutoCalFormula);
  g.SetOptions(options);
  g.Put("A1", "20");
  TMemoryStream saved;
  g.SaveToStream(&saved, false, true);
  EXPECT_EQ(g.Calls, 4) << "a save stores them recomputed";
  TKelGrid loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(&saved);
  EXPECT_EQ(VarToStr(loaded.Cells(1, 1)->GetFormulaValue()), u"22");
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

// A cell changed by a copy, a block copy or a cell record read: the
// formulas that read it, and a formula it receives, show the new values,
// also after an unrelated edit.
TEST(FormulaDepsTest, CellsCopiedOrReadFromARecordRecomputeTheirReaders) {
  struct Case {
    const char* Name;
    std::function<void(Sheet&, const char* From, const char* To)> Copy;
  };
  auto record = [](Sheet& g, const char* From, const char* To, bool OnlyText) {
    TMemoryStream s;
    g.Cell(From)->SaveToStream(&s);
    s.SetPosition(0);
    if (OnlyText) g.Cell(To)->CopyTextFromStream(&s);
    else g.Cell(To)->LoadFromStream(&s, false);
  };
  const Case cases[] = {
      {"assign", [](Sheet& g, const char* From, const char* To) { g.Cell(To)->Assign(g.Cell(From)); }},
      {"copy structure",
       [](Sheet& g, const char* From, const char* To) {
         const TRowCol f = Sheet::At(From), t = Sheet::At(To);
         g.CopyStructure(f.Row, f.Col, 1, 1, t.Row, t.Col, true);
       }},
      {"load from stream", [&](Sheet& g, const char* From, const char* To) { record(g, From, To, false); }},
      {"copy text from stream", [&](Sheet& g, const char* From, const char* To) { record(g, From, To, true); }},
  };
  for (const Case& c : cases) {
    Sheet g;
    g.Put("A1", "5");
    g.Put("B1", "=A1*2");
    g.Put("A2", "1");
    g.Put("B2", "=A2*2");
    g.Put("D4", "7");
    g.Put("D5", "=D4+1");
    ASSERT_EQ(g.Value("B1"), "10") << c.Name;
    c.Copy(g, "D4", "A1");
    c.Copy(g, "D5", "A2");
    EXPECT_EQ(g.Text("A1"), "7") << c.Name;
    EXPECT_EQ(g.Value("B1"), "14") << c.Name;
    EXPECT_EQ(g.Value("A2"), "8") << c.Name;
    EXPECT_EQ(g.Value("B2"), "16") << c.Name;
    g.Put("F8", "1");
    EXPECT_EQ(g.Value("B1"), "14") << c.Name;
    // A block copy inside a batch is brought up to date with the batch.
    g.BeginUpdate();
    c.Copy(g, "F8", "A1");
    g.EndUpdate();
    EXPECT_EQ(g.Value("B1"), "2") << c.Name;
  }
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
