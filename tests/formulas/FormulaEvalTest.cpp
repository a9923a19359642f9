// Formula cells computing their values: the cell rules (numbers, texts,
// empty cells, ranges, Above/Below), functions against references, errors
// shown in the cell, and names the grid leaves to OnEvaluate.
#include "engines/kelexp/ExpTree.h"
#include "grid/data/FormulaCode.h"
#include "grid/data/FormulaTree.h"
#include "platform/rtl/Streams.h"
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

namespace {
namespace KELBOX_UNITY_ID {

struct Input {
  const char* Label;
  const char* Text;
};

struct EvalCase {
  const char* Name;
  std::vector<Input> Cells;
  const char* Formula;
  const char* Expected;
  bool Number;
};

TEST(FormulaEvalTest, CellValuesReachTheFormula) {
  const std::vector<EvalCase> cases = {
      {"sum over an empty cell", {{"A1", "2"}, {"A2", "3"}}, "=SUM(A1:A3)", "5", true},
      {"sum with a gap", {{"A1", "1"}, {"A3", "2"}}, "=SUM(A1:A3)", "3", true},
      {"abs of a negative", {{"A1", "-4"}}, "=ABS(A1)", "4", true},
      {"negative squared", {{"A1", "-5"}}, "=A1^2", "25", true},
      {"empty cell is 0", {{"A1", "2"}}, "=A1*A3", "0", true},
      {"commas are grouping", {{"A1", "1,234"}}, "=A1+1", "1235", true},
      {"text joins", {{"A1", "abc"}}, "=A1+1", "abc1", false},
      {"text with a number", {{"B1", "abc"}, {"A1", "2"}}, "=CONCATENATE(B1,A1)", "abc2", false},
      {"ampersand joins texts", {{"A1", "x"}}, "=A1&\"y\"", "xy", false},
      {"a dash joins as itself", {{"A1", "apple"}, {"B1", "3"}}, "=A1&\"-\"&B1", "apple-3", false},
      {"a dash between literals", {}, "=\"x\"&\"-\"&\"y\"", "x-y", false},
      {"a dash cell joins as itself", {{"A1", "x"}, {"B1", "-"}}, "=A1&B1&A1", "x-x", false},
      {"empty parentheses give 0", {}, "=SUM()", "0", true},
      {"function with digits is no cell", {{"A1", "100"}}, "=LOG10(A1)", "2", true},
      {"blank before the parenthesis", {{"A1", "100"}}, "=LOG10 (A1)", "2", true},
      {"colon inside a literal", {{"A1", "1"}}, "=\"a:b\"&A1", "a:b1", false},
      {"percent after a reference", {{"A1", "50"}}, "=A1%*4", "2", true},
      {"absolute reference", {{"A1", "7"}}, "=$A$1+1", "8", true},
      {"above in the fifth row", {{"C1", "1"}, {"C2", "2"}, {"C3", "3"}, {"C4", "4"}}, "=SUM(Above)", "10", true},
      {"a time is its days", {{"A1", "18:00:00"}}, "=A1*24", "18", true},
      {"a duration past a day", {{"A1", "36:00:00"}}, "=A1*24", "36", true},
      {"a time adds as a number", {{"A1", "18:00:00"}}, "=A1+1", "1.75", true},
      {"times sum", {{"A1", "18:00:00"}, {"A2", "36:00:00"}}, "=SUM(A1:A2)*24", "54", true},
      {"a date with its time", {{"A1", "2024-03-01 12:00:00"}}, "=A1-45352", "0.5", true},
      {"a time-like word stays a text", {{"A1", "18:00:00x"}}, "=A1&\"y\"", "18:00:00xy", false},
      {"three-part range", {{"A1", "1"}, {"B2", "2"}, {"C1", "4"}}, "=SUM(A1:B2:C1)", "7", true},
      // A text in a range makes a text formula, whatever the function makes
      // of it.
      {"sum over a text", {{"A1", "1"}, {"A2", "2"}, {"A3", "x"}}, "=SUM(A1:A3)", "3", false},
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Sheet g;
    for (const Input& in : c.Cells) g.Put(in.Label, in.Text);
    g.Put("C5", c.Formula);
    EXPECT_EQ(g.Value("C5"), c.Expected);
    EXPECT_EQ(g.Cell("C5")->GetIsNumber(), c.Number);
    EXPECT_FALSE(g.HasError("C5"));
  }
  // The same when the text comes after the formula, whether the flag or the
  // value is asked first.
  Sheet g;
  g.Put("A1", "1");
  g.Put("A2", "2");
  g.Put("A3", "3");
  g.Put("C5", "=SUM(A1:A3)");
  ASSERT_TRUE(g.Cell("C5")->GetIsNumber());
  g.Put("A3", "x");
  EXPECT_FALSE(g.Cell("C5")->GetIsNumber());
  EXPECT_EQ(g.Value("C5"), "3");
  g.Put("A3", "3");
  EXPECT_TRUE(g.Cell("C5")->GetIsNumber());
  EXPECT_EQ(g.Value("C5"), "6");
}

TEST(FormulaEvalTest, AboveAndBelowFollowTheTitleAndFooterRows) {
  Sheet g(6, 3);
  for (Integer r = 0; r < 6; ++r) g.Cells(r, 0)->SetText(IntToStr(r + 1));
  g.Put("B1", "=SUM(Above)");
  EXPECT_EQ(g.Value("B1"), "0") << "nothing above the first row";
  g.SetTitleRows(1);
  g.Put("A4", "=SUM(Above)");
  EXPECT_EQ(g.Value("A4"), "5") << "rows 2 and 3: the title row stays out";
  g.Put("B5", "10");
  g.Put("B6", "20");
  g.Put("B2", "=SUM(Below)");
  EXPECT_EQ(g.Value("B2"), "30") << "rows 3 to 6 of its column";
  g.SetFooterRows(1);
  g.Put("B2", "=SUM(Below)+1");
  EXPECT_EQ(g.Value("B2"), "11") << "the footer row stays out";
  g.Put("C3", "=AboveX+xAbove");
  EXPECT_TRUE(g.HasError("C3")) << "not the keyword inside a longer name";
  EXPECT_NE(g.Value("C3").find("\"AboveX\""), std::string::npos) << g.Value("C3");
}

TEST(FormulaEvalTest, CellContentNeverChangesHowAFormulaParses) {
  for (const char* text : {"a]+PI+[b", "[", "]", "\"", "1)+(2", "x\"&\"y"}) {
    SCOPED_TRACE(text);
    Sheet g;
    g.Put("A1", text);
    g.Put("B1", "=A1&\"!\"");
    EXPECT_EQ(g.Value("B1"), std::string(text) + "!");
    EXPECT_FALSE(g.HasError("B1"));
  }
}

TEST(FormulaEvalTest, ErrorsShowInTheCellAndClearWhenTheInputIsFixed) {
  {
    Sheet g;
    g.Put("A1", "0");
    g.Put("B1", "=1/A1");
    g.Put("C1", "=B1+1");
    EXPECT_TRUE(g.HasError("B1"));
    EXPECT_NE(g.Value("B1").find("division by zero"), std::string::npos) << g.Value("B1");
    g.Put("A1", "4");
    EXPECT_FALSE(g.HasError("B1")) << "the failing cell stayed registered";
    EXPECT_EQ(g.Value("B1"), "0.25");
    EXPECT_EQ(g.Value("C1"), "1.25");
  }
  // Formulas that cannot evaluate show why; none reads another cell instead.
  for (const char* bad : {"=A1:B2", "=SUM(A1:1)", "=SUM(A1:B2+1)", "=(SUM(1,2()", "=(ABS(1()", "=SUM(1,2(", "=1 ? 2",
                          "=A1&1", "=2*-A1"}) {
    SCOPED_TRACE(bad);
    Sheet g;
    g.Put("A1", "1");
    g.Put("C1", bad);
    EXPECT_TRUE(g.HasError("C1")) << g.Value("C1");
  }
}

// The message says what is wrong in the writer's terms.
TEST(FormulaEvalTest, AFormulaEndingInsideItsParenthesisSaysTheClosingOneIsMissing) {
  struct Case {
    const char* Formula;
    const char* Says;
  };
  const Case cases[] = {
      {"=SUM(B1:B3", "\")\" is missing"},
      {"=1+SUM(A1:A2,B1:B3", "\")\" is missing"},
      {"=SUM(A1:B2+1)", "malformed range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    Sheet g;
    g.Put("C1", c.Formula);
    EXPECT_TRUE(g.HasError("C1"));
    EXPECT_NE(g.Value("C1").find(c.Says), std::string::npos) << g.Value("C1");
  }
}

// A range with an end that is no cell is refused as written, in a cell and
// in the public Evaluate alike; a colon inside a literal and a function
// name with digits are no range and no cell.
TEST(FormulaEvalTest, ARangeWithoutTwoCellEndsIsMalformed) {
  for (const char* bad : {"=A1:B2", "=SUM(A1:1)"}) {
    SCOPED_TRACE(bad);
    Sheet g;
    g.Put("A1", "1");
    g.Put("C1", bad);
    EXPECT_TRUE(g.HasError("C1"));
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(0, 2)), "Compile error: malformed range.");
  }
  Sheet g;
  try {
    g.Evaluate(u"A1:A3");
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), "Compile error: malformed range.");
  }
  g.Put("C1", "=\"a:b\"");
  EXPECT_EQ(g.Value("C1"), "a:b");
  g.Put("C2", "=LOG10(100)");
  EXPECT_EQ(g.Value("C2"), "2");
}

// Parentheses nested far past the tree's depth bound are taken off in one
// pass (pairing each layer anew was quadratic in the nesting); a pair that
// does not enclose the whole part stays and the formula fails as before.
TEST(FormulaEvalTest, DeeplyNestedParenthesesCompile) {
  const std::string open(100000, '('), close(100000, ')');
  Sheet g;
  g.Put("A1", "4");
  g.Put("B1", ("=" + open + "A1*2" + close + "+" + open + "1" + close).c_str());
  EXPECT_FALSE(g.HasError("B1")) << g.Value("B1");
  EXPECT_EQ(g.Value("B1"), "9");
  g.Put("C1", ("=(" + open + "1" + close + ")(2)").c_str());
  EXPECT_TRUE(g.HasError("C1"));
}

// A run of operators is flat however long it is: a cell of 100,000 terms
// evaluates, and the compiler visits a fixed number of token positions per
// token of it. Nesting is bounded, and the bound is met before the work
// below it: a thousand calls around a long sum are refused after visiting
// about as many positions as the text has tokens. A run of minus signs is
// refused as the operators without operands it is, however long.
TEST(FormulaEvalTest, LongFlatFormulasEvaluateAndDeepNestingIsRefusedEarly) {
  const auto sum = [](int Terms, const std::string& Term) {
    std::string s = Term;
    for (int i = 1; i < Terms; ++i) s += "+" + Term;
    return s;
  };
  const auto steps = [](const std::string& Text, String& Error) {
    const uint64_t before = FormulaCompileSteps();
    TFormulaPool pool;
    std::vector<TFormulaOp> code;
    Error.clear();
    CompileFormula(Utf8ToString(Text), pool, code, Error);
    return FormulaCompileSteps() - before;
  };
  Sheet g;
  g.Put("A1", "2");
  g.Put("B1", ("=" + sum(5001, "1")).c_str());
  EXPECT_EQ(g.Value("B1"), "5001");
  g.Put("B2", ("=" + sum(100000, "A1")).c_str());
  EXPECT_EQ(g.Value("B2"), "200000");
  g.Put("A1", "3");
  EXPECT_EQ(g.Value("B2"), "300000");
  // A grid file holding the cell opens with the formula working.
  TMemoryStream file;
  g.SaveToStream(&file, true, true);
  Sheet opened;
  file.SetPosition(0);
  opened.LoadFromStream(&file);
  opened.Put("A1", "4");
  EXPECT_EQ(opened.Value("B2"), "400000");
  String error;
  for (const int terms : {10000, 20000, 40000}) {
    SCOPED_TRACE(terms);
    const std::string flat = sum(terms, "1");
    EXPECT_LE(steps(flat, error), 4u * 2 * terms);
    EXPECT_EQ(error, u"");
    std::string calls;
    for (int i = 0; i < MaxExpressionDepth + 1; ++i) calls += "ABS(";
    const std::string deep = calls + flat + std::string(MaxExpressionDepth + 1, ')');
    EXPECT_LE(steps(deep, error), 4u * (2 * terms + 3 * (MaxExpressionDepth + 1)));
    EXPECT_EQ(error, u"Compile error: expression nested too deeply.");
  }
  for (const int signs : {2, MaxExpressionDepth + 1, 100000}) {
    SCOPED_TRACE(signs);
    const std::string minus = "=" + std::string(static_cast<size_t>(signs), '-') + "5";
    g.Put("C1", minus.c_str());
    EXPECT_TRUE(g.HasError("C1"));
    EXPECT_EQ(g.Value("C1"), "Calculate error: syntax tree fault.");
  }
}

// A name that is no built-in (with enough arguments) and no user function
// fails in the cell when the grid has no OnEvaluate handler to answer it,
// as other evaluation errors do: a typing error never passes for a 0.
TEST(FormulaEvalTest, NamesNobodyKnowsFailInTheCell) {
  struct Case {
    const char* Formula;
    const char* Error;  // what the cell shows; "" when it evaluates
    const char* Value;
  };
  const std::vector<Case> cases = {
      {"=FOO(1)", "Calculate error: unknown function \"FOO\".", ""},
      {"=AVERAGE(A2:A3)", "Calculate error: unknown function \"AVERAGE\".", ""},
      {"=1+Typo", "Calculate error: unknown function \"Typo\".", ""},
      {"=SUM(A2:A3)+NOPE(A9:A10)", "Calculate error: unknown function \"NOPE\".", ""},
      {"=MID(\"abc\",2)", "Calculate error: function \"MID\" takes at least 3 arguments.", ""},
      {"=AVG(A2:A3)", "", "5"},
      {"=ABS(-2,\"extra\",9)", "", "2"},
      {"=PI(1)*0+LEN(\"ab\")", "", "2"},
      {"=SUM(A9:A10)", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    Sheet g;
    g.Put("A2", "4");
    g.Put("A3", "6");
    g.SetRowHeight(8, 0);  // A9:A10 count no cell
    g.SetRowHeight(9, 0);
    g.Put("C1", c.Formula);
    g.Put("C2", "=C1+1");
    EXPECT_EQ(g.HasError("C1"), *c.Error != 0);
    EXPECT_EQ(g.HasError("C2"), *c.Error != 0) << "a formula reading a failing one fails too";
    EXPECT_EQ(g.Value("C1"), *c.Error ? c.Error : c.Value);
  }
  // Typed into the public Evaluate, the same name raises.
  Sheet g;
  EXPECT_THROW(g.Evaluate(u"FOO(1)"), Exception);
  // With a handler the grid leaves unknown names to it, as before.
  g.SetOnEvaluate([](TObject*, const String&, const std::vector<Variant>&, int32_t, Variant&, bool&) {});
  g.Put("C1", "=FOO(1)+1");
  EXPECT_FALSE(g.HasError("C1"));
  EXPECT_EQ(g.Value("C1"), "1");
}

// Letters and digits name a cell even where no grid has one: row 0, a
// column past "ZZZ", a row past 100,000,000, a name with digits that is not
// called. That cell reads as empty; OnEvaluate is not asked.
TEST(FormulaEvalTest, ReferencesToCellsNoGridHasReadAsEmpty) {
  struct Case {
    const char* Formula;
    const char* Value;
    bool Number;
  };
  const std::vector<Case> cases = {
      {"=A0+1", "1", true},    {"=ABCD1+1", "1", true},  {"=$ABCDEF$2*5+2", "2", true},    {"=A200000000+3", "3", true},
      {"=LOG10+4", "4", true}, {"=Above1+5", "5", true}, {"=A1&ABCD1&\"y\"", "ty", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    Sheet g;
    std::vector<String> asked;
    g.SetOnEvaluate([&](TObject*, const String& Name, const std::vector<Variant>&, int32_t, Variant&, bool&) {
      asked.push_back(Name);
    });
    g.Put("A1", "t");  // a text cell: an empty one then joins as ""
    g.Put("B2", c.Formula);
    EXPECT_FALSE(g.HasError("B2")) << g.Value("B2");
    EXPECT_EQ(g.Value("B2"), c.Value);
    EXPECT_EQ(g.Cell("B2")->GetIsNumber(), c.Number);
    EXPECT_TRUE(asked.empty());
  }
}

// A range may end at a cell no grid has, as a reference may name one: it
// reads the cells of its block that lie in the grid (the lines past it
// are passed over, adding no empty item), and follows changes to them.
TEST(FormulaEvalTest, ARangeEndingOutsideTheGridReadsTheCellsInside) {
  struct Case {
    const char* Formula;
    const char* Value;
  };
  const std::vector<Case> cases = {
      {"=SUM(A0:A3)", "6"},         {"=SUM(A3:A0)", "6"},     {"=AVG(A0:A3)", "2"},      {"=MIN(A0:A3)", "1"},
      {"=SUM(A2:A200000000)", "5"}, {"=SUM(A1:ABCD1)", "11"}, {"=SUM($A$0:B2)", "33"},   {"=SUM(A0:A2:B3)", "36"},
      {"=SUM(A0:A3)+A0", "6"},      {"=SUM(A0:B0)", "0"},     {"=SUM(A0:ABCD0,4)", "4"}, {"=SUM(ABCD1:ABCE8,A1)", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Formula);
    Sheet g;
    g.Put("A1", "1");
    g.Put("A2", "2");
    g.Put("A3", "3");
    g.Put("B1", "10");
    g.Put("B2", "20");
    g.Put("E5", c.Formula);
    EXPECT_FALSE(g.HasError("E5")) << g.Value("E5");
    EXPECT_EQ(g.Value("E5"), c.Value);
  }
  Sheet g;
  g.Put("A2", "2");
  g.Put("E5", "=SUM(A0:A3)");
  g.Put("A2", "7");
  EXPECT_EQ(g.Value("E5"), "7") << "a change inside the block is followed";
  // Still malformed: a range needs two ends and a delimiter on each side.
  for (const char* bad : {"=SUM(A0:)", "=A0:A3", "=SUM(A0:A3+1)"}) {
    g.Put("E6", bad);
    EXPECT_TRUE(g.HasError("E6")) << bad;
  }
}

// Past six letters or a 32-bit row the number a reference would make does
// not fit: the text stays a name.
TEST(FormulaEvalTest, LettersOrRowsPastTheGridAreNamesNotCells) {
  for (const char* formula : {"=ZZZZZZZZ1", "=A99999999999", "=ABCDEFG1"}) {
    SCOPED_TRACE(formula);
    Sheet g;
    std::vector<String> asked;
    g.SetOnEvaluate(
        [&](TObject*, const String& Name, const std::vector<Variant>&, int32_t, Variant& Value, bool& Done) {
          asked.push_back(Name);
          Value = Variant(42.0);
          Done = true;
        });
    g.Put("B2", formula);
    EXPECT_EQ(g.Value("B2"), "42");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Utf8ToString(formula + 1));
  }
}

TEST(FormulaEvalTest, OnEvaluateAnswersNamesTheGridDoesNotKnow) {
  Sheet g;
  g.Put("A1", "3");
  g.SetOnEvaluate([](TObject* Sender, const String& Name, const std::vector<Variant>& Args, int32_t Count,
                     Variant& Value, bool& Done) {
    EXPECT_NE(Sender, nullptr);
    if (Name != u"TWICE") return;
    EXPECT_EQ(Count, 1);
    Value = Variant(Args.at(0).AsDouble() * 2);
    Done = true;
  });
  g.Put("B1", "=TWICE(A1)+1");
  EXPECT_EQ(g.Value("B1"), "7");
  g.Put("A1", "10");
  EXPECT_EQ(g.Value("B1"), "21");
  EXPECT_EQ(VarToStr(g.Evaluate(u"TWICE(A1)")), u"20") << "the public Evaluate reads the same cells";
  EXPECT_THROW(g.Evaluate(u"SUM(A1:"), Exception);
}

TEST(FormulaEvalTest, AHandlerMayEnterFormulasWhileOneIsEvaluated) {
  Sheet g;
  int depth = 0;
  g.SetOnEvaluate([&](TObject*, const String& Name, const std::vector<Variant>&, int32_t, Variant& Value, bool& Done) {
    if (Name != u"SIDE" || depth > 0) return;
    ++depth;
    // Many new formulas: the code and name storage grow under the running one.
    for (Integer r = 0; r < 8; ++r) g.Cells(r, 5)->SetText(u"=NAME" + IntToStr(r) + u"+A1+LOG10(100)");
    --depth;
    Value = Variant(1.0);
    Done = true;
  });
  g.Put("A1", "3");
  g.Put("B1", "=SIDE+A1*2+ABS(-1)");
  EXPECT_EQ(g.Value("B1"), "8");
  EXPECT_EQ(g.Value("F8"), "5");
}

TEST(FormulaEvalTest, HiddenRowsAndColumnsCountOnlyWhenAsked) {
  Sheet g;
  g.Put("A1", "1");
  g.Put("A2", "10");
  g.Put("A3", "100");
  g.Put("C1", "=SUM(A1:A3)");
  g.Put("C2", "=A2+1");
  g.SetRowHeight(1, 0);
  EXPECT_EQ(g.Value("C1"), "101");
  EXPECT_EQ(g.Value("C2"), "1") << "a hidden cell reads as empty";
  g.SetIncludeHiddenData(true);
  EXPECT_EQ(g.Value("C1"), "111");
  EXPECT_EQ(g.Value("C2"), "11");
  g.SetIncludeHiddenData(false);
  g.SetRowHeight(0, 0);
  g.SetRowHeight(2, 0);
  EXPECT_EQ(g.Value("C1"), "0") << "a range of hidden rows leaves SUM() : 0";
}

TEST(FormulaEvalTest, MergedCellsReadTheirOriginOnly) {
  Sheet g;
  g.Put("A1", "5");
  g.Put("B1", "7");
  g.MergeCells(0, 0, 0, 1);  // A1:B1, B1 covered
  g.Put("C1", "=A1+B1");
  EXPECT_EQ(g.Value("C1"), "5");
  g.Put("D2", "4");
  g.MergeCells(1, 2, 2, 3);  // C2:D3 with its origin C2
  g.Put("C2", "=A1*2");
  EXPECT_EQ(g.Value("C2"), "10") << "a formula in a merged origin works";
  g.Put("E1", "=SUM(A1:B1)");
  EXPECT_EQ(g.Value("E1"), "5");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
