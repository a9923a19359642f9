// Edge setters keep the shared border of two cells in both records, and the
// remaining attribute setters with side effects of their own.
#include <gtest/gtest.h>

#include "grid/cellmodel/CellRefText.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::BoundGrid;
using test::CellAt;
using test::FakeField;

// Slots are laid out row by row, so (2, 3) in a grid of 5 columns is slot 13. Reading the list
// makes no cell: a position without an object gives null, which is what the tests about created
// neighbours look for. Keep Col below the column count, as (2, 5) would land on slot 15, the start
// of row 3.
TCellInfo* Peek(TCustomKelGrid& g, Integer Row, Integer Col) { return g.GetCellList()->Get(Row * g.GetCols() + Col); }

// Six rows by five columns leave free cells all round the ones used at (1, 1) and (2, 2), so a
// neighbour can be made on each side. Cell (5, 4) is the far corner and serves the case without
// neighbours.
class FramesEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    g.SetRows(6);
    g.SetCols(5);
  }
  TKelGrid g;
};

// Applies one setter to cell (1, 1) of a new grid and looks at the slot beside it. The neighbour
// is made when the value differs from what an absent cell shows, such as a frame that is on or a
// line that is off. A frame off, a line on, width 1, black or a solid style leaves the slot null.
TEST_F(FramesEdges, NeighbourIsCreatedOnlyForAValueItWouldNotShowAnyway) {
  struct Case {
    const char* what;
    void (*set)(TCellInfo*);
    bool created;
    // Reads the side of the neighbour that faces the cell. It is null in the rows that expect no
    // neighbour, so it has to be tested before it is called.
    bool (*mirrored)(const TCellInfo*);
  };
  // Widths 1 and 0 both end up stored as 1, yet width 0 makes a neighbour and width 1 does not:
  // the choice follows the value passed in, not the value kept.
  const Case cases[] = {
      {"right frame on", [](TCellInfo* c) { c->SetRightFrame(true); }, true, [](const TCellInfo* n) { return n->GetLeftFrame(); }},
      {"right frame off", [](TCellInfo* c) { c->SetRightFrame(false); }, false, nullptr},
      {"bottom line off", [](TCellInfo* c) { c->SetBottomLine(false); }, true, [](const TCellInfo* n) { return !n->InternalTopLine(); }},
      {"bottom line on", [](TCellInfo* c) { c->SetBottomLine(true); }, false, nullptr},
      {"right width 1", [](TCellInfo* c) { c->SetRightFrameWidth(1); }, false, nullptr},
      {"right width 0 (stored 1)", [](TCellInfo* c) { c->SetRightFrameWidth(0); }, true, [](const TCellInfo* n) { return n->GetLeftFrameWidth() == 1; }},
      {"right colour black", [](TCellInfo* c) { c->SetRightFrameColor(0); }, false, nullptr},
      {"right colour red", [](TCellInfo* c) { c->SetRightFrameColor(clRed); }, true, [](const TCellInfo* n) { return n->GetLeftFrameColor() == clRed; }},
      {"right style solid", [](TCellInfo* c) { c->SetRightFrameStyle(psSolid); }, false, nullptr},
      {"right style dot", [](TCellInfo* c) { c->SetRightFrameStyle(psDot); }, true, [](const TCellInfo* n) { return n->GetLeftFrameStyle() == psDot; }},
  };
  for (const Case& k : cases) {
    // Each case needs its own grid, because a neighbour made by an earlier case would still be in
    // its slot and would spoil the cases that expect null.
    TKelGrid grid;
    grid.SetRows(4);
    grid.SetCols(4);
    TCellInfo* c = CellAt(grid, 1, 1);
    k.set(c);
    EXPECT_NE(GridAccess::Record(c), nullptr) << k.what << ": an edge setter always leaves a record";
    // The first letter of the label picks the slot: 'b' means the cell below, 2 * 4 + 1 = 9, and
    // anything else the cell on the right, 1 * 4 + 2 = 6. A new bottom case therefore needs a
    // label starting with b, and a left or top case needs an index of its own.
    const Integer n = (k.what[0] == 'b') ? 2 * 4 + 1 : 1 * 4 + 2;
    TCellInfo* neighbour = grid.GetCellList()->Get(n);
    EXPECT_EQ(neighbour != nullptr, k.created) << k.what;
    if (neighbour && k.mirrored) {
      EXPECT_TRUE(k.mirrored(neighbour)) << k.what;
      EXPECT_EQ(neighbour->GetLeftLineR() || neighbour->GetTopLineR(), false) << k.what << ": marks stay on the setter's cell";
    }
  }
}

TEST_F(FramesEdges, ExistingNeighbourTakesTheValueOnItsOppositeSideOnly) {
  TCellInfo* right = CellAt(g, 1, 2);
  // Gives the neighbour an attribute that has nothing to do with edges, so the checks below can
  // show that mirroring leaves the rest of its record alone.
  right->SetBackColor(clYellow);
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRightFrame(false);  // the neighbour exists: it is written even with a default value
  c->SetRightFrameColor(clBlue);
  EXPECT_EQ(right->GetLeftFrameColor(), clBlue);
  EXPECT_EQ(right->GetRightFrameColor(), 0);
  EXPECT_EQ(right->GetBackColor(), clYellow);
  // Setting an unchanged value walks again and mends a neighbour out of step.
  GridAccess::Record(right)->FLeftFrameColor = clGreen;
  c->SetRightFrameColor(clBlue);
  EXPECT_EQ(right->GetLeftFrameColor(), clBlue);
}

// The block covers rows 1 to 2 and columns 1 to 3, so its bottom side is row 2 and the cells
// facing it lie in row 3. One call on the origin has to write both rows at all three columns.
// Positions (3, 0) and (3, 4) touch the block at its corners only and must stay without objects.
TEST_F(FramesEdges, BottomLineOfABlockIsWrittenAlongTheWholeSide) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetRows(2);
  c->SetCols(3);
  c->SetBottomLine(false);
  for (Integer col = 1; col <= 3; ++col) {
    ASSERT_NE(Peek(g, 2, col), nullptr);
    EXPECT_FALSE(Peek(g, 2, col)->InternalBottomLine()) << col;
    ASSERT_NE(Peek(g, 3, col), nullptr);
    EXPECT_FALSE(Peek(g, 3, col)->InternalTopLine()) << col;
  }
  EXPECT_EQ(Peek(g, 3, 0), nullptr);
  EXPECT_EQ(Peek(g, 3, 4), nullptr);
  EXPECT_TRUE(Peek(g, 1, 2)->InternalBottomLine()) << "the inner row of the block keeps its line";
}

// A width of 7 is cut to 3 and a width of 0 is raised to 1. The block covers rows 2 and 3 of
// column 2, so the held value has to appear on the left side of both rows and on the right side of
// column 1 next to them.
TEST_F(FramesEdges, FrameWidthIsHeldToOneToThreeAlongTheBlockAndItsNeighbours) {
  TCellInfo* c = CellAt(g, 2, 2);
  c->SetRows(2);
  c->SetLeftFrameWidth(7);
  for (Integer row = 2; row <= 3; ++row) {
    EXPECT_EQ(Peek(g, row, 2)->GetLeftFrameWidth(), 3) << row;
    ASSERT_NE(Peek(g, row, 1), nullptr) << row;
    EXPECT_EQ(Peek(g, row, 1)->GetRightFrameWidth(), 3) << row;
  }
  // The neighbours exist by now and still hold 3, so this write has to reach them although it ends
  // at width 1. Otherwise the two records of one border would disagree.
  c->SetLeftFrameWidth(0);
  EXPECT_EQ(c->GetLeftFrameWidth(), 1);
  EXPECT_EQ(Peek(g, 3, 1)->GetRightFrameWidth(), 1);
}

// The mark does not follow one rule for all sides. On the right, going from 3 to 2 sets it and
// from 2 to 1 does not, while on the left 2 to 1 is enough. The top stays unmarked from 3 to 2,
// and switching off the bottom frame marks at width 3 but not at width 2.
TEST_F(FramesEdges, RepaintMarkWhenAWideFrameIsTakenAway) {
  struct Case {
    const char* what;
    void (*prepare)(TCellInfo*);
    void (*change)(TCellInfo*);
    bool (*mark)(const TCellInfo*);
    bool expected;
  };
  const Case cases[] = {
      {"right 3 -> 2", [](TCellInfo* c) { c->SetRightFrameWidth(3); }, [](TCellInfo* c) { c->SetRightFrameWidth(2); },
       [](const TCellInfo* c) { return c->GetRightLineR(); }, true},
      {"right 2 -> 1", [](TCellInfo* c) { c->SetRightFrameWidth(2); }, [](TCellInfo* c) { c->SetRightFrameWidth(1); },
       [](const TCellInfo* c) { return c->GetRightLineR(); }, false},
      {"left 2 -> 1", [](TCellInfo* c) { c->SetLeftFrameWidth(2); }, [](TCellInfo* c) { c->SetLeftFrameWidth(1); },
       [](const TCellInfo* c) { return c->GetLeftLineR(); }, true},
      {"top 3 -> 2", [](TCellInfo* c) { c->SetTopFrameWidth(3); }, [](TCellInfo* c) { c->SetTopFrameWidth(2); },
       [](const TCellInfo* c) { return c->GetTopLineR(); }, false},
      {"bottom frame of width 3 off",
       [](TCellInfo* c) { c->SetBottomFrame(true); c->SetBottomFrameWidth(3); },
       [](TCellInfo* c) { c->SetBottomFrame(false); }, [](const TCellInfo* c) { return c->GetBottomLineR(); }, true},
      {"bottom frame of width 2 off",
       [](TCellInfo* c) { c->SetBottomFrame(true); c->SetBottomFrameWidth(2); },
       [](TCellInfo* c) { c->SetBottomFrame(false); }, [](const TCellInfo* c) { return c->GetBottomLineR(); }, false},
  };
  for (const Case& k : cases) {
    TKelGrid grid;
    grid.SetRows(4);
    grid.SetCols(4);
    TCellInfo* c = CellAt(grid, 1, 1);
    // The starting width is set before the hold and the change is made under it. The hold lasts
    // until the end of the loop pass, so the mark can still be read after the change.
    k.prepare(c);
    const auto hold = GridAccess::Counters(grid).Hold();  // a repaint would consume the mark at once
    k.change(c);
    EXPECT_EQ(k.mark(c), k.expected) << k.what;
  }
}

// Cell (5, 4) is slot 29, the last one, so the positions to its right and below are outside the
// sheet. The setters must still store the values in the cell's own record.
TEST_F(FramesEdges, EdgeOfTheGridHasNoNeighbour) {
  TCellInfo* c = CellAt(g, 5, 4);
  c->SetRightFrame(true);
  c->SetBottomFrame(true);
  c->SetRightLine(false);
  EXPECT_TRUE(c->GetRightFrame());
  EXPECT_FALSE(c->GetRightLine());
  Integer objects = 0;
  // Adds 1 for each slot that holds an object. A total of 1 is the cell itself, which shows that
  // no neighbour was put anywhere in the list.
  for (Integer i = 0; i < g.GetCellList()->GetCount(); ++i) objects += g.GetCellList()->Get(i) != nullptr;
  EXPECT_EQ(objects, 1);
}

// Switching on gives white left and top sides and grey right and bottom sides, and the right side
// is mirrored onto (2, 3) like any other edge. Switching off clears the frames in both records and
// turns the back colour white.
TEST_F(FramesEdges, Ctl3DSetsLightAndShadeFramesAndTheBackColour) {
  TCellInfo* c = CellAt(g, 2, 2);
  c->SetCtl3D(true);
  EXPECT_TRUE(c->GetCtl3D());
  EXPECT_TRUE(c->GetLeftFrame() && c->GetTopFrame() && c->GetRightFrame() && c->GetBottomFrame());
  EXPECT_EQ(c->GetLeftFrameColor(), 0xFFFFFF);
  EXPECT_EQ(c->GetTopFrameColor(), 0xFFFFFF);
  EXPECT_EQ(c->GetRightFrameColor(), 0x808080);
  EXPECT_EQ(c->GetBottomFrameColor(), 0x808080);
  EXPECT_EQ(c->GetBackColor(), clBtnFace);
  ASSERT_NE(Peek(g, 2, 3), nullptr);
  EXPECT_TRUE(Peek(g, 2, 3)->GetLeftFrame());
  EXPECT_EQ(Peek(g, 2, 3)->GetLeftFrameColor(), 0x808080);
  // The count has to be back at 0, or the setter would have opened an update that it did not
  // close.
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  c->SetCtl3D(false);
  EXPECT_FALSE(c->GetLeftFrame());
  EXPECT_EQ(c->GetRightFrameColor(), 0x808080) << "the colours are written either way";
  EXPECT_EQ(c->GetBackColor(), 0xFFFFFF);
  EXPECT_FALSE(Peek(g, 2, 3)->GetLeftFrame());
}

// Covers both states a neighbour can be in: (3, 2) is gone and has to be made again with its top
// frame on, while (2, 1) exists but disagrees about the shared line. The cell passed in is the
// source, so its own sides must come out unchanged.
TEST_F(FramesEdges, ResetCellFrameMirrorsSidesOntoNewNeighbours) {
  TCellInfo* c = CellAt(g, 2, 2);
  c->SetBottomFrame(true);
  c->SetLeftLine(false);
  // Simulate a structure change that put fresh cells beside it.
  delete Peek(g, 3, 2);
  // Slot 17 still points at the freed cell after the delete, so it is emptied before anything
  // reads the list again.
  g.GetCellList()->Put(3 * g.GetCols() + 2, nullptr);
  // Written straight into the record, since the setter would mirror the flag onto the left line of
  // c and the two cells would agree again.
  GridAccess::Record(Peek(g, 2, 1))->SetFlag(cfRightLine, true);
  g.ResetCellFrame(c);
  ASSERT_NE(Peek(g, 3, 2), nullptr);
  EXPECT_TRUE(Peek(g, 3, 2)->GetTopFrame());
  EXPECT_FALSE(Peek(g, 2, 1)->GetRightLine());
  EXPECT_TRUE(c->GetBottomFrame());
  EXPECT_FALSE(c->GetLeftLine());
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

// A frame of width 2 with its grid line off stays on its cell's side through
// every insertion, and the cell across that side mirrors its flags: inserted cells
// that copy the framed cell's format must not overwrite the side they share
// with it.
TEST(FramesInsert, SharedFrameSurvivesInsertion) {
  enum Side { Right, Bottom, Left, Top };
  struct Case {
    const char* what;
    Integer row, col;  // the framed cell before the insertion
    Side side;
    void (*insert)(TKelGrid&);
    Integer afterRow, afterCol;  // the framed cell after it
  };
  // Two cases start with the framed side on the border of the sheet, the left of column 0 and the
  // top of row 0. Their cell across does not exist until the insertion makes one.
  const Case cases[] = {
      {"column right of it", 1, 1, Right, [](TKelGrid& g) { g.InsertCol(2, 1); }, 1, 1},
      {"two columns right of it", 1, 1, Right, [](TKelGrid& g) { g.InsertCol(2, 2); }, 1, 1},
      {"column left of it", 1, 1, Right, [](TKelGrid& g) { g.InsertCol(1, 1); }, 1, 2},
      {"column at the start", 1, 0, Left, [](TKelGrid& g) { g.InsertCol(0, 1); }, 1, 1},
      {"row below it", 1, 1, Bottom, [](TKelGrid& g) { g.InsertRow(2, 1, true); }, 1, 1},
      {"row below it without format", 1, 1, Bottom, [](TKelGrid& g) { g.InsertRow(2, 1, false); }, 1, 1},
      {"row above it", 1, 1, Right, [](TKelGrid& g) { g.InsertRow(1, 1, false); }, 2, 1},
      {"row at the top", 0, 1, Top, [](TKelGrid& g) { g.InsertRow(0, 1, true); }, 1, 1},
  };
  for (const Case& k : cases) {
    TKelGrid g;
    g.SetRows(4);
    g.SetCols(4);
    TCellInfo* x = CellAt(g, k.row, k.col);
    // The text tags the framed cell, so the check after the insertion can tell whether it is at
    // the expected position before its edges are read.
    x->SetText(u"X");
    switch (k.side) {
      case Right: x->SetRightFrame(true), x->SetRightLine(false), x->SetRightFrameWidth(2); break;
      case Bottom: x->SetBottomFrame(true), x->SetBottomLine(false), x->SetBottomFrameWidth(2); break;
      case Left: x->SetLeftFrame(true), x->SetLeftLine(false), x->SetLeftFrameWidth(2); break;
      case Top: x->SetTopFrame(true), x->SetTopLine(false), x->SetTopFrameWidth(2); break;
    }
    k.insert(g);
    const Integer r = k.afterRow, c = k.afterCol;
    ASSERT_EQ(g.GetCellText(r, c), u"X") << k.what;
    struct Edge {
      Boolean frame, line;
      Integer width;
    };
    // The same edge seen twice: own is the framed side, across the opposite side of the cell next
    // to it, for example the left side of (r, c + 1) for a right frame.
    Edge own{}, across{};
    switch (k.side) {
      case Right:
        own = {g.CellRightFrame(r, c), g.CellRightLine(r, c), g.CellRightFrameWidth(r, c)};
        across = {g.CellLeftFrame(r, c + 1), g.CellLeftLine(r, c + 1), g.CellLeftFrameWidth(r, c + 1)};
        break;
      case Bottom:
        own = {g.CellBottomFrame(r, c), g.CellBottomLine(r, c), g.CellBottomFrameWidth(r, c)};
        across = {g.CellTopFrame(r + 1, c), g.CellTopLine(r + 1, c), g.CellTopFrameWidth(r + 1, c)};
        break;
      case Left:
        own = {g.CellLeftFrame(r, c), g.CellLeftLine(r, c), g.CellLeftFrameWidth(r, c)};
        across = {g.CellRightFrame(r, c - 1), g.CellRightLine(r, c - 1), g.CellRightFrameWidth(r, c - 1)};
        break;
      case Top:
        own = {g.CellTopFrame(r, c), g.CellTopLine(r, c), g.CellTopFrameWidth(r, c)};
        across = {g.CellBottomFrame(r - 1, c), g.CellBottomLine(r - 1, c), g.CellBottomFrameWidth(r - 1, c)};
        break;
    }
    EXPECT_TRUE(own.frame) << k.what;
    EXPECT_FALSE(own.line) << k.what;
    EXPECT_EQ(own.width, 2) << k.what;
    // Re-applying a side mirrors its frame and line flags across it.
    EXPECT_TRUE(across.frame) << k.what << ", across";
    EXPECT_FALSE(across.line) << k.what << ", across";
  }
}

// Numeric types have their stored text rewritten to the new count of digits: "3.14159" with 2
// becomes "3.14", and text that is no number becomes "0.00". A string cell and a text that starts
// with an equals sign keep what they have.
TEST_F(FramesEdges, DigitsRewriteAPlainNumberTextOfNumericCells) {
  struct Case {
    TValueType type;
    const char16_t* text;
    Integer digits;
    const char16_t* expected;
  };
  const Case cases[] = {
      {vtFloat, u"3.14159", 2, u"3.14"},
      {vtCurrency, u"abc", 2, u"0.00"},
      {vtNegFloat, u"-1.5", 0, u"-2"},
      {vtString, u"3.14159", 2, u"3.14159"},
      {vtFloat, u"=A1*2", 3, u"=A1*2"},
  };
  for (const Case& k : cases) {
    TCellInfo* c = CellAt(g, 0, 0);
    // The record has to exist before its type, text and digits can be written directly. All three
    // are set again in each pass, because the cases share cell (0, 0).
    c->CheckNil();
    GridAccess::Record(c)->SetPacked(pf::ValueType, k.type);
    GridAccess::SetStoredText(c, k.text);
    GridAccess::Record(c)->SetByte(cbDigits, 99);  // so the count changes
    c->SetDigits(k.digits);
    EXPECT_EQ(GridAccess::StoredText(c), String(k.expected)) << static_cast<int>(k.type) << " " << k.digits;
  }
  TCellInfo* c = CellAt(g, 0, 1);
  // A negative count is held to 0.
  c->SetDigits(-4);
  EXPECT_EQ(c->GetDigits(), 0);
  ASSERT_NE(GridAccess::Record(c), nullptr) << "the record is made before the comparison";
}

TEST_F(FramesEdges, AutoHeightAsksForTheRowHeightAgain) {
  TCellInfo* c = CellAt(g, 1, 1);
  // Set by hand so that the setter has something to clear; a row already waiting for its height
  // would look the same before and after.
  GridAccess::RowHeights(g)[1].Caled = true;
  c->SetAutoHeight(!c->GetAutoHeight());
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled);
  // A covered cell only stores the flag.
  TCellInfo* covered = CellAt(g, 3, 3);
  covered->CheckNil();
  // Clearing this flag is what makes the cell count as covered here; no block is set up around it.
  GridAccess::Record(covered)->SetFlag(cfNeedDraw, false);
  GridAccess::RowHeights(g)[3].Caled = true;
  covered->SetAutoHeight(!covered->GetAutoHeight());
  EXPECT_TRUE(GridAccess::RowHeights(g)[3].Caled);
}

// Keeps the mask in a plain string, so the test can read what the grid passed to the field.
class MaskField : public FakeField {
 public:
  MaskField() : FakeField(ftString) {}
  String GetEditMask() const override { return Mask; }
  void SetEditMask(const String& Value) override { Mask = Value; }
  String Mask;
};

// The same setter has two targets. While the grid is bound the mask goes to the column's field and
// the cell gets no record; once unbound, it is kept by the cell.
TEST(FramesSetters, MaskOfABoundCellGoesToItsField) {
  BoundGrid g;
  g.SetRows(3);
  g.SetCols(3);
  MaskField field;
  GridAccess::SetField(g.Columns(1), &field);
  g.Bound = true;
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetMask(u"000");
  EXPECT_EQ(field.Mask, u"000");
  EXPECT_EQ(GridAccess::Record(c), nullptr);
  // The field is declared after the grid and so is destroyed before it. Taking it off the column
  // here leaves the grid without a pointer to a dead object.
  GridAccess::SetField(g.Columns(1), nullptr);
  g.Bound = false;
  c->SetMask(u"99");
  EXPECT_EQ(c->GetMask(), u"99");
}

TEST_F(FramesEdges, CellTypeOutOfRichTextTakesThePlainTextAndEmptiesTheRichStream) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetCellType(ctRichEdit);
  EXPECT_EQ(c->GetCellType(), ctRichEdit);
  c->SetText(u"plain");
  // Puts three bytes into the stream after the text is set, so the size of 0 checked at the end
  // can come only from the change of type.
  c->EnsureRichStream()->Write("xyz", 3);
  c->SetCellType(ctEdit);
  EXPECT_EQ(c->GetCellType(), ctEdit);
  EXPECT_EQ(c->GetText(), u"plain");
  EXPECT_EQ(c->GetRichStream()->GetSize(), 0);
}

TEST_F(FramesEdges, PasswordCharAndTransparencyStore) {
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetPasswordChar('*');
  EXPECT_EQ(c->GetPasswordChar(), '*');
  c->SetTransparent(!c->GetTransparent());
  c->SetTransparentColor(clFuchsia);
  EXPECT_EQ(c->GetTransparentColor(), clFuchsia);
  TCellInfo* d = CellAt(g, 2, 2);
  // Passes back the value the cell already shows. SetDigits differs here, as it makes the record
  // even before it compares.
  d->SetTransparentColor(d->GetTransparentColor());
  EXPECT_EQ(GridAccess::Record(d), nullptr) << "an unchanged value makes no record";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
