// Cell labels and the lookups of named cells and columns.
#include "tests/formulas/FormulaFixture.h"

namespace kelbox::test {

TEST(CellLabelsTest, LabelsAndColumnLetters) {
  Sheet g(12, 30);
  struct Case {
    Integer Row, Col;
    const char16_t* Label;
  };
  for (const Case& c : {Case{0, 0, u"A1"}, Case{9, 27, u"AB10"}, Case{-1, 0, u""}, Case{0, -1, u""}})
    EXPECT_EQ(g.GetCellLabel(c.Row, c.Col), c.Label) << c.Row << "," << c.Col;
  struct Letters {
    Integer Col;
    const char16_t* Text;
  };
  for (const Letters& l :
       {Letters{0, u"A"}, Letters{25, u"Z"}, Letters{26, u"AA"}, Letters{701, u"ZZ"}, Letters{702, u"AAA"}}) {
    EXPECT_EQ(TKelGrid::ColToText(l.Col), l.Text) << l.Col;
    EXPECT_EQ(g.TextToCol(l.Text), l.Col) << l.Col;
  }
  EXPECT_EQ(g.TextToCol(u"a"), 0);
  EXPECT_EQ(g.TextToCol(u"ab"), 27);
  EXPECT_EQ(g.TextToCol(u""), -1);
  // A text that is not letters names no column, rather than one its
  // character codes would add up to ("A1" would be column K).
  for (const char16_t* text : {u"A1", u"$A", u"中", u"ZZZZZZZZZZZZZZ"}) EXPECT_EQ(g.TextToCol(text), -1);
}

TEST(CellLabelsTest, NamedCellsAndColumnsAreFoundWhateverTheCase) {
  Sheet g;
  TCellInfo* total = g.Cell("D3");
  total->SetName(u"Total");
  g.Columns(1)->SetName(u"Price");
  EXPECT_EQ(g.CellByName(u"Total"), total);
  EXPECT_EQ(g.CellByName(u"TOTAL"), total);
  EXPECT_EQ(g.CellByName(u"Price"), nullptr);
  EXPECT_EQ(g.CellByName(u""), nullptr);
  EXPECT_EQ(g.ColumnByName(u"price"), g.Columns(1));
  EXPECT_EQ(g.ColumnByName(u"Total"), nullptr);
  // Renamed, the old name finds nothing; a moved column keeps its name.
  total->SetName(u"Sum");
  EXPECT_EQ(g.CellByName(u"Total"), nullptr);
  EXPECT_EQ(g.CellByName(u"sum"), total);
  ASSERT_TRUE(g.MoveCol(1, 1, 4));
  ASSERT_NE(g.ColumnByName(u"Price"), nullptr);
  EXPECT_EQ(g.ColumnByName(u"Price")->GetIndex(), 4);
}

}  // namespace kelbox::test
