// Copying cells: the light copy for blank cells, the full copy into a
// record, the insertion copy, and the blank-cell test.
#include <gtest/gtest.h>

#include <functional>

#include "tests/cellmodel/PersistFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace test;

// A column whose defaults equal the blank cell of the default test.
void MakeBlankColumn(TCustomKelGrid& g, Integer Col) {
  // These values make a column's cells pass notDefaultCell as blank. The grid's colour is read
  // once, here, so a test that wants another grid colour must set it before calling this.
  TKelColumn* c = g.Columns(Col);
  c->SetGraphicTMargin(4);
  c->SetGraphicBMargin(4);
  c->SetBackColor(g.GetColor());
}

// SetStoredText puts the text in without creating a record, so the null record at the end shows
// that neither copy method created one for a null source or for the cell itself.
TEST(PersistCellCopy, NilSourcesChangeNothing) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  GridAccess::SetStoredText(c, u"x");
  c->Assign(nullptr);
  c->InternalAssign(nullptr);
  c->Assign(c);
  EXPECT_EQ(c->GetText(), u"x");
  EXPECT_EQ(GridAccess::Record(c), nullptr);
  EXPECT_FALSE(c->notDefaultCell(nullptr));
}

// The text, font, items and graphic of the source do not count against its being blank, yet the
// light copy must carry all four over. It does so without touching the attributes kept in a
// record.
TEST(PersistCellCopy, BlankSourceGetsTheLightCopy) {
  TKelGrid g;
  MakeBlankColumn(g, 1);
  MakeBlankColumn(g, 2);
  // The blank-cell test does not look at TrimZero: only a full copy takes it.
  g.Columns(1)->SetTrimZero(true);
  TCellInfo* src = CellAt(g, 0, 1);
  GridAccess::SetStoredText(src, u"hello");
  src->GetFont()->SetSize(15);
  src->GetItems()->SetText(u"a\r\nb\r\n");
  TBitmap bmp;
  bmp.SetSize(2, 2);
  src->GetGraphic()->SetGraphic(&bmp);
  // Precondition of the whole test: a source that is not blank would take the full copy, and the
  // TrimZero check below would fail.
  ASSERT_FALSE(src->notDefaultCell(src));

  // Column 2 is blank too but has no TrimZero, so a true value on dst could only have come from
  // the source.
  TCellInfo* dst = CellAt(g, 2, 2);
  dst->Assign(src);
  EXPECT_EQ(dst->GetText(), u"hello");
  EXPECT_EQ(dst->GetFont()->GetSize(), 15);
  EXPECT_EQ(dst->GetItems()->GetCount(), 2);
  EXPECT_EQ(dst->GetGraphic()->GetWidth(), 2);
  EXPECT_FALSE(dst->GetTrimZero()) << "no attribute was copied";

  // Without a text to set, the target stays without a record.
  GridAccess::SetStoredText(src, u"");
  // The font is not part of the record: its size 15 arrives although no record is created.
  TCellInfo* bare = CellAt(g, 3, 2);
  bare->Assign(src);
  EXPECT_EQ(GridAccess::Record(bare), nullptr);
  EXPECT_EQ(bare->GetFont()->GetSize(), 15);
}

// No attribute is set on src itself; the centred column alone makes it count as not blank. Both
// cells share that column, so the alignment would read taCenter even without a copy, and the
// record is what proves the full copy ran.
TEST(PersistCellCopy, SourceOfAFormattedColumnGivesTheTargetARecord) {
  TKelGrid g;
  MakeBlankColumn(g, 1);
  g.Columns(1)->SetAlignment(taCenter);
  TCellInfo* src = CellAt(g, 0, 1);
  TCellInfo* dst = CellAt(g, 3, 1);
  EXPECT_TRUE(dst->notDefaultCell(src));
  dst->Assign(src);
  ASSERT_NE(GridAccess::Record(dst), nullptr);
  EXPECT_EQ(dst->GetAlignment(), taCenter);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

TEST(PersistCellCopy, BlankCellTest) {
  TKelGrid g;
  // Set before MakeBlankColumn so that the column takes this colour. It also lets the BackColor
  // entry below use white as a real change.
  g.SetColor(0x00336699);
  MakeBlankColumn(g, 0);
  // The probe's own column was never made blank: the answer depends on the argument, not on the
  // cell the method is called on.
  TCellInfo* probe = CellAt(g, 3, 3);
  EXPECT_FALSE(probe->notDefaultCell(CellAt(g, 0, 0))) << "the grid's colour is blank even when not white";

  // Each change of a compared attribute makes the cell not blank; the
  // attributes the test leaves out do not.
  const std::vector<std::pair<const char*, std::function<void(TCellInfo*)>>> compared = {
      {"ReadOnly", [](TCellInfo* c) { c->SetReadOnly(true); }},
      {"BackColor", [](TCellInfo* c) { c->SetBackColor(0xFFFFFF); }},
      {"Rows", [](TCellInfo* c) { c->SetRows(2); }},
      {"LeftText", [](TCellInfo* c) { c->SetLeftText(u"l"); }},
      {"Name", [](TCellInfo* c) { c->SetName(u"N1"); }},
      {"BottomLine", [](TCellInfo* c) { c->SetBottomLine(false); }},
      {"Digits", [](TCellInfo* c) { c->SetDigits(4); }},
      {"RightFrameWidth", [](TCellInfo* c) { c->SetRightFrameWidth(2); }},
      {"TopFrameStyle", [](TCellInfo* c) { c->SetTopFrameStyle(psDot); }},
      {"TextTMargin", [](TCellInfo* c) { c->SetTextTMargin(9); }},
      {"GraphicTMargin", [](TCellInfo* c) { c->SetGraphicTMargin(2); }},
      {"GraphicBMargin", [](TCellInfo* c) { c->SetGraphicBMargin(7); }},
      {"GraphicLMargin", [](TCellInfo* c) { c->SetGraphicLMargin(2); }},
      {"Increment", [](TCellInfo* c) { c->SetIncrement(2.0); }},
      {"Hint", [](TCellInfo* c) { c->SetHint(u"h"); }},
      {"BarCode_Color", [](TCellInfo* c) { c->SetBarCode_Color(0); }},
      {"BarCode_ShowText", [](TCellInfo* c) { c->SetBarCode_ShowText(false); }},
  };
  // Each entry starts from a fresh cell in the blank column 0, so the single change alone decides
  // the result.
  for (const auto& [name, change] : compared) {
    TCellInfo* c = FreshCell(g, 1, 0);
    change(c);
    EXPECT_TRUE(probe->notDefaultCell(c)) << name;
  }
  const std::vector<std::pair<const char*, std::function<void(TCellInfo*)>>> ignored = {
      {"Text", [](TCellInfo* c) { c->SetText(u"t"); }},
      {"TrimZero", [](TCellInfo* c) { c->SetTrimZero(true); }},
      {"FontAngle", [](TCellInfo* c) { c->SetFontAngle(45); }},
      {"DropDownCount", [](TCellInfo* c) { c->SetDropDownCount(3); }},
      {"CharCase", [](TCellInfo* c) { c->SetCharCase(ecUpperCase); }},
  };
  for (const auto& [name, change] : ignored) {
    TCellInfo* c = FreshCell(g, 1, 0);
    change(c);
    EXPECT_FALSE(probe->notDefaultCell(c)) << name;
  }
}

TEST(PersistCellCopy, FullCopyCopiesEverythingButTheName) {
  TKelGrid g;
  g.SetRows(6);
  g.SetCols(4);
  TCellInfo* src = CellAt(g, 0, 1);
  FormatCell(src);
  // Both names must be empty for the byte comparison at the end. The target's is cleared only
  // after the check that Assign left it alone.
  src->SetName(u"");
  src->SetRows(2);
  src->SetCols(3);
  TCellInfo* dst = CellAt(g, 3, 1);
  dst->SetName(u"Mine");
  // Counted after the setters above, so that only repaints asked for by Assign can raise it.
  const Integer repaints = GridAccess::InvalidateCount(g);
  dst->Assign(src);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  EXPECT_GT(GridAccess::InvalidateCount(g), repaints);
  EXPECT_EQ(dst->GetName(), u"Mine");
  EXPECT_EQ(dst->GetRows(), 2);
  EXPECT_EQ(dst->GetCols(), 3);
  dst->SetName(u"");
  // Both cells lie in column 1 but in rows 0 and 3, so the row heights are evened out before the
  // records are compared.
  g.SetRowHeight(3, g.GetRowHeight(0));
  EXPECT_EQ(Record(dst), Record(src)) << "the same record, byte for byte";
}

TEST(PersistCellCopy, InsertionCopyLeavesSpansAndCopiesTheFormat) {
  TKelGrid g;
  g.SetRows(8);
  g.SetCols(6);
  TCellInfo* src = CellAt(g, 0, 0);
  src->SetAlignment(taCenter);
  src->SetLeftFrame(true);
  src->SetRows(2);
  src->SetCols(3);
  TCellInfo* dst = CellAt(g, 4, 0);
  dst->CheckNil();
  // Marked as measured by hand, so that a false value afterwards shows the copy cleared it.
  GridAccess::RowHeights(g)[4].Caled = true;
  {
    const auto hold = GridAccess::Counters(g).Hold();  // as inside the insertion, so no repaint measures the row
    dst->InternalAssign(src);
  }
  EXPECT_EQ(dst->GetRows(), 1);
  EXPECT_EQ(dst->GetCols(), 1);
  EXPECT_EQ(dst->GetAlignment(), taCenter);
  EXPECT_TRUE(dst->GetLeftFrame());
  EXPECT_FALSE(GridAccess::RowHeights(g)[4].Caled) << "the full copy measures the row again";
}

// Blank here means that src has no record, only a stored text. The target keeps its own record,
// but its alignment falls back to the column's and its attached object is dropped.
TEST(PersistCellCopy, InsertionCopyFromABlankSourceResetsTheFormat) {
  TKelGrid g;
  g.SetRows(6);
  g.SetCols(6);
  TCellInfo* src = CellAt(g, 0, 2);
  GridAccess::SetStoredText(src, u"s");
  TCellInfo* dst = CellAt(g, 3, 2);
  dst->SetAlignment(taRightJustify);
  dst->SetName(u"Keep");
  dst->SetCols(2);
  // Lives on the stack, so the cell must not delete it. The copy clears the pointer before the
  // object goes out of scope.
  TObject attached;
  dst->SetObject(&attached);
  GridAccess::SetStoredText(dst, u"s");  // a changed text would have the row measured again
  GridAccess::RowHeights(g)[3].Caled = true;
  dst->InternalAssign(src);
  EXPECT_TRUE(GridAccess::RowHeights(g)[3].Caled) << "only a copy with a record measures the row again";
  ASSERT_NE(GridAccess::Record(dst), nullptr);
  EXPECT_EQ(dst->GetAlignment(), g.Columns(2)->GetHorAlignment());
  EXPECT_EQ(dst->GetText(), u"s");
  EXPECT_EQ(dst->GetObject(), nullptr);
  // What belongs to the position stays, the name with its table entry.
  EXPECT_EQ(dst->GetCols(), 2);
  EXPECT_EQ(dst->GetName(), u"Keep");
  void* data = nullptr;
  // The name was set as Keep and is looked up as KEEP: the table has to find it in upper case.
  EXPECT_TRUE(GridAccess::NameList(g)->Find(u"KEEP", data));
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
}

// A column default wider than the record's field is held to the field's
// range whichever way it reaches a record: a new record, the column copy
// into the cells, or the copy of a cell that shows the column's value.
TEST(PersistCellCopy, ColumnDefaultsBeyondTheRecordAreHeldToItsRange) {
  TKelGrid g;
  TKelColumn* wide = g.Columns(0);
  // Given its record before the column changes, so the setters below have to reach a record that
  // already exists.
  TCellInfo* before = CellAt(g, 0, 0);
  before->CheckNil();
  wide->SetDigits(300);
  wide->SetComboItemHeight(70000);
  wide->SetBiasWidth(7);
  const auto expectHeld = [](TCellInfo* c, const char* how) {
    // Values are clamped, not cut to their low bits: 300 becomes 255 where a cut would leave 44,
    // and 70000 becomes 65535 where it would leave 4464. For the bias width, 7 gives 3 either way.
    EXPECT_EQ(c->GetDigits(), 255) << how;
    EXPECT_EQ(c->GetComboItemHeight(), 0xFFFF) << how;
    EXPECT_EQ(c->GetBiasWidth(), 3) << how;
  };

  expectHeld(before, "column setter");
  TCellInfo* fresh = CellAt(g, 1, 0);
  fresh->CheckNil();
  expectHeld(fresh, "new record");

  TCellInfo* pushed = CellAt(g, 1, 1);
  pushed->CheckNil();
  g.Columns(1)->Assign(wide);
  expectHeld(pushed, "column copy");

  // This source has no record and only shows the column's 300, 70000 and 7. The target is in
  // column 2, whose defaults were not changed, so the held values must come through the copy.
  TCellInfo* source = CellAt(g, 2, 0);
  ASSERT_EQ(source->FData(), nullptr);
  TCellInfo* copy = CellAt(g, 2, 2);
  copy->Assign(source);
  ASSERT_NE(copy->FData(), nullptr);
  expectHeld(copy, "cell copy");
}

TEST(PersistCellCopy, FontRichTextAndItemsOfTheTarget) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  TCellInfo* dst = CellAt(g, 1, 0);
  dst->GetFont()->SetSize(30);
  // Kept to check identity: Assign must write into the existing font, so that pointers to it stay
  // valid.
  TFont* own = dst->GetFont();
  dst->EnsureRichStream()->WriteBuffer("rtf", 3);
  dst->GetItems()->SetText(u"x\r\n");
  dst->Assign(src);
  EXPECT_EQ(dst->GetFont(), own) << "the font object stays";
  EXPECT_EQ(own->GetSize(), g.GetFont()->GetSize()) << "and takes the grid's font";
  EXPECT_EQ(dst->GetRichStream()->GetSize(), 3) << "no rich text in the source: the target keeps its own";
  // Unlike rich text, an empty item list in the source does replace the target's.
  EXPECT_EQ(dst->GetItems()->GetCount(), 0);

  src->EnsureRichStream()->WriteBuffer("abcd", 4);
  // The size goes from 3 to 4, not 7: the stream is replaced, not appended to. The source still
  // has its 4 bytes, so its content is copied rather than handed over.
  dst->Assign(src);
  EXPECT_EQ(dst->GetRichStream()->GetSize(), 4);
  EXPECT_EQ(src->GetRichStream()->GetSize(), 4);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
