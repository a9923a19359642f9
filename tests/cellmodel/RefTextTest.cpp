/*
 * Checks the free functions that turn spreadsheet-style reference text into zero-based columns and
 * back, shift the rows inside formulas, and search, replace and split strings. Most tests walk a
 * table of inputs and expected results, so a new edge case is usually one more row. Column letters
 * are the base: cell labels and row shifting are written in them. The tests share no state, and
 * only the row-shifting one needs a grid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"

using namespace kelbox;

TEST(RefText, ColumnLetters) {
  struct Case { Integer col; const char16_t* text; };
  // The letters count without a zero digit, so the two-letter names start right after Z: AB is
  // 1*26 + 2 - 1 = 27, and AAA follows ZZ at 702. The last row is the largest Integer.
  for (Case c : std::vector<Case>{{0, u"A"}, {25, u"Z"}, {26, u"AA"}, {27, u"AB"}, {701, u"ZZ"}, {702, u"AAA"},
                                  {16383, u"XFD"}, {-1, u""}, {2147483647, u"FXSHRXX"}}) {
    EXPECT_EQ(ColToColText(c.col), c.text) << c.col;
    if (c.col >= 0) {
      EXPECT_EQ(ColTextToCol(c.text), c.col) << c.col;
    }
  }
  struct Back { const char16_t* text; Integer col; };
  // Lower case is accepted, but a digit or a dollar sign spoils the whole text. FXSHRXY is one
  // past the largest Integer and gives -1 instead of wrapping round.
  for (Back b : std::vector<Back>{{u"ab", 27}, {u"xfd", 16383}, {u"", -1}, {u"A1", -1}, {u"$A", -1},
                                  {u"FXSHRXY", -1}, {u"ZZZZZZZZZZZZZZ", -1}, {u"中", -1}})
    EXPECT_EQ(ColTextToCol(b.text), b.col) << std::string(b.text, b.text + std::char_traits<char16_t>::length(b.text));
}

TEST(RefText, ParseColRowAndIsCellReference) {
  struct Case { const char16_t* text; Integer col, row; bool reference; };
  // The column comes back zero-based but the row as written, so B12 gives 1 and 12. The two tests
  // are independent: A1B2 and A99999999999 count as references although their row parses as -1.
  std::vector<Case> cases{
      {u"B12", 1, 12, true},  {u"B1x", 1, -1, false}, {u"12", -1, 12, false},      {u"", -1, -1, false},
      {u"ab3", 27, 3, true},  {u"A", 0, -1, false},   {u"A0", 0, 0, true},          {u"A1B2", 0, -1, true},
      {u"$A$1", -1, -1, false}, {u"A1 ", 0, -1, false}, {u"A99999999999", 0, -1, true},
  };
  for (const Case& c : cases) {
    // Starting from 7, which no case expects, shows that both outputs are written even when
    // nothing parses.
    Integer col = 7, row = 7;
    ParseColRow(c.text, col, row);
    std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(col, c.col) << name;
    EXPECT_EQ(row, c.row) << name;
    EXPECT_EQ(IsCellReference(c.text), c.reference) << name;
  }
  EXPECT_EQ(CellLabelText(0, 0), u"A1");
  // The row comes first and both arguments are zero-based: 11 becomes 12, and 27 becomes AB.
  EXPECT_EQ(CellLabelText(11, 27), u"AB12");
  EXPECT_EQ(CellLabelText(-1, 0), u"");
  EXPECT_EQ(CellLabelText(0, -1), u"");
}

TEST(RefText, FormulaTestAndDisplayForm) {
  EXPECT_FALSE(IsFormulaText(u"="));
  EXPECT_TRUE(IsFormulaText(u"=A1"));
  EXPECT_FALSE(IsFormulaText(u"==A1"));
  EXPECT_FALSE(IsFormulaText(u"A1"));
  struct Case { const char16_t* in; const char16_t* out; };
  // One leading apostrophe goes when an equals sign follows it, directly or after another
  // apostrophe; otherwise the text stays as typed.
  for (Case c : std::vector<Case>{{u"", u""}, {u"'", u"'"}, {u"'=", u"="}, {u"'=A1", u"=A1"}, {u"''=A1", u"'=A1"},
                                  {u"''", u"''"}, {u"'x=", u"'x="}, {u"=A1", u"=A1"}, {u"abc", u"abc"}})
    EXPECT_EQ(ConvertCellText(c.in), c.out);
}

TEST(RefText, IncFormulaRow) {
  struct Case { const char16_t* in; Integer delta; const char16_t* out; };
  std::vector<Case> cases{
      {u"=SUM(A1:B2)", 2, u"=SUM(A3:B4)"},
      {u"=A1+1", 0, u"=A1+1"},
      {u"A1+1", 5, u"A1+1"},
      {u"=", 5, u"="},
      {u"==A1", 5, u"==A1"},
      {u"=AB10*-C3^2", -1, u"=AB9*-C2^2"},
      // pushed above the first row: the reference is kept visibly broken
      {u"=A1+B3", -2, u"=#REF!+B1"},
      {u"=SUM(A1:A4)", -1, u"=SUM(#REF!:A3)"},
      // a name before "(" is a function, even when it looks like a cell
      {u"=LOG10(A1)", 3, u"=LOG10(A4)"},
      {u"=ATAN2(B1,C1)+B1", 1, u"=ATAN2(B2,C2)+B2"},
      // not references: absolute marks, trailing blanks, quoted text stays as written
      {u"=$A$1+A1 ", 1, u"=$A$1+A1 "},
      {u"=A1&\"x\"", 1, u"=A2&\"x\""},
  };
  // The grid's labels name the moved cells; without a grid, the plain ones.
  TKelGrid grid;
  for (const Case& c : cases) {
    EXPECT_EQ(IncFormulaRow(c.in, c.delta), c.out);
    EXPECT_EQ(IncFormulaRow(&grid, c.in, c.delta), c.out);
    EXPECT_EQ(IncFormulaRow(nullptr, c.in, c.delta), c.out);
  }
}

TEST(RefText, ReplaceAndSearch) {
  EXPECT_EQ(ReplaceStr(u"aXbXc", u"X", u"--"), u"a--b--c");
  // Matching runs left to right and does not look again at replaced text: the first two letters
  // become b and the last a is left over.
  EXPECT_EQ(ReplaceStr(u"aaa", u"aa", u"b"), u"ba");
  EXPECT_EQ(ReplaceStr(u"abc", u"", u"x"), u"abc");
  EXPECT_EQ(ReplaceStr(u"abc", u"z", u"x"), u"abc");
  EXPECT_EQ(ReplaceStr(u"abcabc", u"abc", u""), u"");

  EXPECT_EQ(WidePosEx(u"b", u"abcb", 1), 2);
  EXPECT_EQ(WidePosEx(u"b", u"abcb", 3), 4);
  // Positions count from 1 and 0 means not found; a start outside the text also gives 0.
  EXPECT_EQ(WidePosEx(u"b", u"abcb", 5), 0);
  EXPECT_EQ(WidePosEx(u"b", u"abcb", 6), 0);
  EXPECT_EQ(WidePosEx(u"b", u"abcb", 0), 0);
  EXPECT_EQ(WidePosExNoCase(u"above", u"=SUM(ABOVE)", 1), 6);
  EXPECT_EQ(WidePosExNoCase(u"Above", u"=sum(above)", 7), 0);

  EXPECT_EQ(FindCharsPos(u"a+b*c", "*+"), 2);
  EXPECT_EQ(FindCharsPos(u"a+b*c", "*+", 3), 4);
  // Unlike WidePosEx, a start below 1 searches from the beginning.
  EXPECT_EQ(FindCharsPos(u"a+b*c", "*+", -4), 2);
  EXPECT_EQ(FindCharsPos(u"a+b*c", "*+", 6), 0);
  EXPECT_EQ(FindCharsPos(u"", "*+"), 0);
  EXPECT_EQ(FindCharsPosBack(u"a+b*c", "*+", 5), 4);
  EXPECT_EQ(FindCharsPosBack(u"a+b*c", "*+", 3), 2);
  EXPECT_EQ(FindCharsPosBack(u"a+b*c", "*+", 1), 0);
  // Searching backwards from past the end finds nothing; the start is not pulled back to the last
  // character.
  EXPECT_EQ(FindCharsPosBack(u"a+b*c", "*+", 6), 0);
  EXPECT_EQ(FindCharsPosBack(u"", "*+", 1), 0);

  EXPECT_EQ(CharPos('b', "abcb"), 2);
  EXPECT_EQ(CharPos('z', "abcb"), 0);
  EXPECT_EQ(WideCharToAnsiChar(u'A'), 'A');
  EXPECT_EQ(WideCharToAnsiChar(u'\u4E2D'), '-');  // the low byte
  EXPECT_EQ(WideCharToAnsiChar(u'\uF8F5'), static_cast<AnsiChar>(0xF5));
  // One code further, the result is an asterisk and no longer the low byte.
  EXPECT_EQ(WideCharToAnsiChar(u'\uF8F6'), '*');
}

TEST(RefText, ParseString) {
  struct Case { const char16_t* text; const char16_t* delimiter; std::vector<String> pieces; };
  std::vector<Case> cases{
      {u"a;;b;", u";", {u"a", u"", u"b"}},
      {u";a", u";", {u"", u"a"}},
      {u"A1:B3", u":", {u"A1", u"B3"}},
      {u"x--y----z", u"--", {u"x", u"y", u"", u"z"}},
      {u"abc", u";", {u"abc"}},
      {u"", u";", {}},
      {u"abc", u"", {u"abc"}},
  };
  TKelStrings list;
  // ParseString must replace what the list holds; this entry, and later the previous case's
  // pieces, would otherwise show up in the result.
  list.Add(u"left over");
  for (const Case& c : cases) {
    ParseString(c.text, c.delimiter, &list);
    std::vector<String> got;
    for (int i = 0; i < list.GetCount(); ++i) got.push_back(list.Get(i));
    EXPECT_EQ(got, c.pieces);
  }
}
