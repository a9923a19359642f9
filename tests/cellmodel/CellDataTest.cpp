/*
 * Exercises the record through which an event handler overrides cell attributes. Each setter
 * stores a value and marks a bit as assigned, and the grid's queries take the record's value only
 * where that bit is set, otherwise the cell's own. The tests go from a bare record, through one
 * filled from a cell, to the grid firing its event.
 */
#include <gtest/gtest.h>

#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

TEST(CellDataTest, NewRecordHasDefaultsButNoAssignedBit) {
  TCellData d;
  // The loop runs over the whole range of a Byte, so numbers beyond the attribute bits must also
  // read as not set.
  for (int i = 0; i < 256; ++i) EXPECT_FALSE(d.TestSet(static_cast<Byte>(i))) << i;
  EXPECT_EQ(d.GetBackColor(), 0x00FFFFFF);
  EXPECT_EQ(d.GetFontName(), "MS Sans Serif");
  EXPECT_EQ(d.GetFontSize(), 8);
  EXPECT_TRUE(d.GetTopLine());
  EXPECT_EQ(d.GetTextRMargin(), 4);
}

TEST(CellDataTest, EachSetterMarksItsOwnBit) {
  struct Case { void (*set)(TCellData&); int bit; };
  // The bit numbers are written as literals, so a renumbering of the attributes makes this table
  // fail.
  const Case cases[] = {
      {[](TCellData& d) { d.SetAlignment(taCenter); }, 0},
      {[](TCellData& d) { d.SetBackColor(clRed); }, 2},
      {[](TCellData& d) { d.SetUnderline(true); }, 7},
      {[](TCellData& d) { d.SetFontName("Arial"); }, 9},
      {[](TCellData& d) { d.SetBottomLine(false); }, 15},
      {[](TCellData& d) { d.SetBottomFrameStyle(psDot); }, 37},
      {[](TCellData& d) { d.SetGraphicHorAlignment(taRightJustify); }, 47},
      {[](TCellData& d) { d.SetHint(u"h"); }, 55},
      {[](TCellData& d) { d.SetVerticalTextSpace(2); }, 63},
      {[](TCellData& d) { d.SetShowCurrencyLine(true); }, 64},
      {[](TCellData& d) { d.SetBarCode_Ratio(3.0); }, 67},
      {[](TCellData& d) { d.SetBarCode_ShowText(false); }, 74},
  };
  for (const Case& k : cases) {
    TCellData d;
    k.set(d);
    // Probing all 128 positions also catches a setter that marks a second bit or lands in the
    // wrong word.
    for (int i = 0; i < 128; ++i) EXPECT_EQ(d.TestSet(static_cast<Byte>(i)), i == k.bit) << "bit " << k.bit << " probe " << i;
  }
  TCellData d;
  d.SetShowCurrencyLine(true);
  EXPECT_EQ(d.GetAssignedLow(), 0u) << "bit 64 lives in the second word";
  EXPECT_EQ(d.GetAssignedHigh(), 1u);
  d.Init();
  EXPECT_FALSE(d.TestSet(64));
  EXPECT_TRUE(d.GetShowCurrencyLine()) << "Init keeps the values";
}

TEST(CellDataTest, InitFromCellMarksEverythingAndTakesGivenFont) {
  TKelGrid g;
  g.Columns(0)->SetDigits(3);
  g.Columns(0)->SetBackColor(clYellow);
  TCellInfo* c = CellAt(g, 0, 0);
  TFont font;
  font.SetName(u"Arial");
  font.SetSize(14);
  font.SetStyle({fsBold, fsUnderline});
  font.SetColor(clBlue);
  TCellData d;
  d.InitFromCell(c, &font);
  for (int i = 0; i < CellDataBitCount; ++i) EXPECT_TRUE(d.TestSet(static_cast<Byte>(i))) << i;
  // Bit 75 follows the last attribute bit tested above (74) and stays clear, so the fill does not
  // simply set whole words.
  EXPECT_FALSE(d.TestSet(75));
  EXPECT_EQ(d.GetDigits(), 3);
  EXPECT_EQ(d.GetBackColor(), clYellow);
  EXPECT_EQ(d.GetFontName(), "Arial");
  EXPECT_EQ(d.GetFontSize(), 14);
  EXPECT_TRUE(d.GetFontBold());
  EXPECT_TRUE(d.GetFontUnderline());
  EXPECT_FALSE(d.GetFontItalic());
  EXPECT_EQ(d.GetFontColor(), clBlue);

  c->GetFont()->SetName(u"Courier New");  // the cell's own font wins
  d.InitFromCell(c, &font);
  EXPECT_EQ(d.GetFontName(), "Courier New");
  d.InitFromCell(nullptr, &font);  // nothing to copy
}

TEST(CellDataTest, GetCellDataOverridesOnlyAssignedAttributes) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetTag(u"r");
  // Lines are on by default; switching this one off makes the cell's own value distinguishable
  // from a default.
  GridAccess::Record(c)->SetFlag(cfLeftLine, false);
  int fired = 0;
  g.SetOnGetCellData([&](TObject* Sender, Integer Row, Integer Col, TCellData* d) {
    ++fired;
    EXPECT_EQ(Sender, &g);
    EXPECT_FALSE(d->TestSet(cdTopLine)) << "the record is cleared before each event";
    if (Row == 1 && Col == 1) d->SetTopLine(false);
  });
  EXPECT_FALSE(g.CellTopLine(1, 1));
  EXPECT_FALSE(g.CellLeftLine(1, 1)) << "not overridden: the cell's own value";
  EXPECT_TRUE(g.CellRightLine(1, 1));
  EXPECT_TRUE(g.CellTopLine(2, 2)) << "a position without a cell object";
  // Each of the four queries above fired the event exactly once, including the one for a position
  // without a cell object.
  EXPECT_EQ(fired, 4);

  TCellData given;  // a caller's record: the event is not fired
  given.SetLeftLine(true);
  EXPECT_TRUE(g.CellLeftLine(1, 1, &given));
  // The handler would have answered false here. The given record leaves the top line unassigned,
  // so the cell's own true comes through.
  EXPECT_TRUE(g.CellTopLine(1, 1, &given));
  EXPECT_EQ(fired, 4);
  EXPECT_TRUE(g.CellTopLine(-1, 99)) << "outside the grid";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
