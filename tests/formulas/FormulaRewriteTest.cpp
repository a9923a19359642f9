// Formula texts after rows and columns are inserted or deleted: the
// rewriting itself as a table, and the grid keeping texts, readers and
// values in step through its structure edits.
#include "grid/data/FormulaCode.h"
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

TEST(FormulaRewriteTest, ReferencesMoveWithTheirCells) {
  struct Case {
    const char* Text;
    Integer Kind, Index, Count;
    const char* Expected;
  };
  const Case cases[] = {
      {"A1+A2", 1, 1, 2, "A1+A4"},
      {"LOG10(A1)", 1, 0, 1, "LOG10(A2)"},
      {"ATAN2 (A1, B1)", 1, 0, 1, "ATAN2 (A2, B2)"},
      {"SUM(B1:C1)", 2, 1, 1, "SUM(C1:D1)"},
      {"B1 + C1", 2, 1, 1, "C1 + D1"},
      {"$A$1+A$2", 1, 0, 3, "$A$4+A$5"},
      {"SUM(A1:A3)", 1, 1, 2, "SUM(A1:A5)"},
      {"A2", 3, 0, 1, "A1"},
      {"A1+B2", 3, 0, 1, "#REF!+B1"},
      {"SUM(A1:A3)", 3, 1, 1, "SUM(A1:A2)"},
      {"SUM(A1:A3)", 3, 0, 1, "SUM(A1:A2)"},
      {"SUM(A3:A1)", 3, 2, 1, "SUM(A2:A1)"},
      {"SUM(A2:A2)", 3, 1, 1, "SUM(#REF!)"},
      {"SUM(B1:D1)", 4, 1, 1, "SUM(B1:C1)"},
      {"\"A1:B2\"&A1", 1, 0, 1, "\"A1:B2\"&A2"},
      {"ZZZZZZZZ1+A99999999999", 1, 0, 5, "ZZZZZZZZ1+A99999999999"},
      // A bound grid's record block (rows 2..11, footer from row 12)
      // grows by three or shrinks by four.
      {"SUM(A2:A11)+A12", 5, 11, 3, "SUM(A2:A14)+A15"},
      {"SUM(A2:A11)+A12", 5, 11, -4, "SUM(A2:A7)+A8"},
      {"SUM(A11:A2)", 5, 11, 3, "SUM(A14:A2)"},
      {"A1+A5+A11", 5, 11, 3, "A1+A5+A11"},
      {"SUM(A9:A10)+A10", 5, 11, -4, "SUM(A7:A7)+A7"},
      {"SUM(A2:A2)", 5, 2, 2, "SUM(A2:A4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    bool changed = false;
    EXPECT_EQ(StringToUtf8(RewriteFormula(Utf8ToString(c.Text), c.Index, c.Count, c.Kind, -1, changed)), c.Expected);
    EXPECT_EQ(changed, std::string(c.Text) != c.Expected);
  }
  bool changed = false;
  EXPECT_EQ(RewriteFormula(u"SUM(Above)", 0, 1, 1, -1, changed), u"SUM(Above)");
  EXPECT_TRUE(changed) << "Above and Below always count as changed";
}

TEST(FormulaRewriteTest, StructureEditsKeepFormulasInStep) {
  Sheet g;
  g.Put("A1", "1");
  g.Put("A2", "2");
  g.Put("B2", "20");
  g.Put("C1", "=A1+A2");
  g.Put("C3", "=A1+B2");
  g.InsertRow(1, 2, false);  // A2 moves to A4, C3 to C5
  EXPECT_EQ(g.Text("C1"), "=A1+A4");
  EXPECT_EQ(g.Text("C5"), "=A1+B4");
  g.Put("A4", "5");
  EXPECT_EQ(g.Value("C1"), "6") << "the readers moved with the cells";
  g.DeleteRow(0);
  EXPECT_EQ(g.Text("C4"), "=#REF!+B3");
  EXPECT_TRUE(g.HasError("C4")) << "a deleted reference is a visible error";
  EXPECT_EQ(g.Value("C4"), "#REF!");
  g.InsertCol(0, 1);
  EXPECT_EQ(g.Text("D4"), "=#REF!+C3");
  g.Put("B3", "5");
  g.Put("B4", "6");
  g.Put("B2", "=SUM(B3:B4)");
  EXPECT_EQ(g.Value("B2"), "11");
  g.DeleteRow(2);
  EXPECT_EQ(g.Text("B2"), "=SUM(B3:B3)");
  EXPECT_EQ(g.Value("B2"), "6");
}

// A formula whose text a move leaves as it was still reads around its new
// place: =SUM(Above) moved with its row or column sums what is above it
// there, and a change there reaches it.
TEST(FormulaRewriteTest, MovedFormulasWithUnchangedTextReadAroundTheirNewPlace) {
  Sheet g;
  g.Put("A1", "1");
  g.Put("A2", "2");
  g.Put("A3", "4");
  g.Put("A4", "=SUM(Above)");
  ASSERT_EQ(g.Value("A4"), "7");
  ASSERT_TRUE(g.MoveRow(3, 1, 4));
  ASSERT_EQ(g.Text("A5"), "=SUM(Above)");
  g.Put("A4", "100");
  EXPECT_EQ(g.Value("A5"), "107");

  ASSERT_TRUE(g.MoveCol(0, 1, 2));
  ASSERT_EQ(g.Text("C5"), "=SUM(Above)");
  g.Put("C1", "10");
  EXPECT_EQ(g.Value("C5"), "116");
  g.Put("A1", "1000");
  EXPECT_EQ(g.Value("C5"), "116");
}

}  // namespace kelbox::test
