/*
 * GoogleTest cases for how a grid cell resolves, stores and releases its properties. A cell starts
 * without a record and answers getters from its column, a bound field or constants; the first
 * write that changes a value creates a record seeded from those sources, and later reads must
 * still agree with them. Other cases go below the cell to the record's packed bits and string
 * block, or around it to the cell list, merge list, selection and row grouping. Internal state is
 * reached through GridAccess, and each test builds its own grid, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/KelStrings.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::BoundGrid;
using test::CellAt;
using test::FakeField;

TEST(CellInfoTest, FreshCellAnswersFromColumnAndConstantsWithoutRecord) {
  TKelGrid g;
  TKelColumn* col = g.Columns(1);
  col->SetBackColor(clYellow);
  col->SetAlignment(taRightJustify);
  col->SetDigits(4);
  col->SetHint(u"column hint");
  TCellInfo* c = CellAt(g, 2, 1);

  EXPECT_EQ(c->GetBackColor(), clYellow);
  EXPECT_EQ(c->GetAlignment(), taRightJustify);
  EXPECT_EQ(c->GetDigits(), 4);
  EXPECT_EQ(c->GetHint(), u"column hint");
  // The test set nothing on the column for the values from here on, so these are the defaults a
  // fresh cell must show.
  EXPECT_EQ(c->GetCellType(), ctEdit);
  EXPECT_TRUE(c->GetThousandSeparators());
  EXPECT_EQ(c->GetTextRMargin(), 4);
  EXPECT_EQ(c->GetBarCode_Typ(), bcCodeEAN13);
  EXPECT_EQ(c->GetRows(), 1);
  EXPECT_EQ(c->GetCols(), 1);
  EXPECT_EQ(c->GetMergeRow(), -1);
  EXPECT_EQ(c->GetTabNextCol(), -1);
  EXPECT_TRUE(c->GetLeftLine());
  EXPECT_TRUE(c->GetTopLine());
  EXPECT_TRUE(c->GetNeedDraw());
  EXPECT_FALSE(c->GetTopFrame());
  EXPECT_FALSE(c->GetCtl3D());
  EXPECT_EQ(c->GetLeftFrameWidth(), 1);
  EXPECT_EQ(c->GetRightFrameColor(), 0);
  EXPECT_EQ(c->GetBottomFrameStyle(), psSolid);
  EXPECT_EQ(c->GetName(), u"");
  // Checked after the getters on purpose: reading must not create a record.
  EXPECT_EQ(GridAccess::Record(c), nullptr);
  EXPECT_EQ(c->Side(), nullptr) << "a plain cell carries no side block";
}

TEST(CellInfoTest, FirstWriteCreatesRecordFromColumnDefaultsAndStoresValue) {
  TKelGrid g;
  TKelColumn* col = g.Columns(0);
  // These column values are set before the cell's first write, because the new record has to carry
  // them on although only the back colour is written.
  col->SetWordWrap(true);
  col->SetDigits(5);
  col->SetValueType(vtFloat);
  col->SetTag(u"T");
  col->SetTextLMargin(7);
  col->SetPasswordChar('*');
  TCellInfo* c = CellAt(g, 0, 0);

  c->SetBackColor(col->GetBackColor());  // the value it shows already
  EXPECT_EQ(GridAccess::Record(c), nullptr) << "an unchanged value creates no record";

  c->SetBackColor(clRed);
  ASSERT_NE(GridAccess::Record(c), nullptr);
  EXPECT_EQ(c->GetBackColor(), clRed);
  EXPECT_TRUE(c->GetWordWrap());
  EXPECT_EQ(c->GetDigits(), 5);
  EXPECT_EQ(c->GetValueType(), vtFloat);
  EXPECT_EQ(c->GetTag(), u"T");
  EXPECT_EQ(c->GetTextLMargin(), 7);
  EXPECT_EQ(c->GetPasswordChar(), '*');
  EXPECT_EQ(c->GetRows(), 1);
  EXPECT_EQ(c->GetMergeCol(), -1);
  EXPECT_TRUE(c->GetLeftLine());
  EXPECT_TRUE(c->GetNeedDraw());
  EXPECT_EQ(c->GetTopFrameWidth(), 1);
  EXPECT_EQ(c->GetCharCase(), ecNormal) << "letter case is not taken from the column";
  EXPECT_EQ(GridAccess::Record(c)->FItemIndex, -1);
  // No formula value was stored, yet reading it as an integer is valid and gives 0.
  EXPECT_EQ(GridAccess::Record(c)->GetFormulaValue().AsInteger(), 0);
}

TEST(CellInfoTest, BoundFieldTypeDecidesCellType) {
  struct Case { TFieldType type; TCellType expected; };
  for (const Case& k : {Case{ftBoolean, ctCheckBox}, Case{ftDate, ctDate}, Case{ftTime, ctDate},
                        Case{ftDateTime, ctDate}, Case{ftInteger, ctEdit}}) {
    BoundGrid g;
    FakeField field(k.type, u"999");
    g.Bound = true;
    GridAccess::SetField(g.Columns(0), &field);
    TCellInfo* c = CellAt(g, 1, 0);
    EXPECT_EQ(c->GetCellType(), k.expected) << "without record, field type " << int(k.type);
    // Writing an unrelated property forces the record into being, so the next check covers the
    // type the new record was given rather than the one worked out on the fly.
    c->SetTag(u"x");
    ASSERT_NE(GridAccess::Record(c), nullptr);
    EXPECT_EQ(c->GetCellType(), k.expected) << "new record, field type " << int(k.type);
    EXPECT_EQ(c->GetMask(), u"999") << "the bound field's edit mask wins";
    // The field is declared after the grid and so is destroyed first; detaching it keeps the
    // column from holding a dead pointer while the grid is torn down.
    GridAccess::SetField(g.Columns(0), nullptr);
  }
}

TEST(CellInfoTest, PackedFieldsStayInTheirBits) {
  TCellRec r;
  r.Zero();
  // Only the low four bits fit, so 0xFF is stored as 0xF and the neighbouring fields must stay 0.
  r.SetPacked(pf::CellType, 0xFF);  // an ordinal past the enumeration
  EXPECT_EQ(r.GetPacked(pf::CellType), 0xFu);
  EXPECT_EQ(r.GetPacked(pf::ValueType), 0u);
  EXPECT_EQ(r.GetPacked(pf::TopFrameStyle), 0u);
  r.SetPacked(pf::ValueType, vtBarCode);
  r.SetPacked(pf::CharCase, ecLowerCase);
  r.SetPacked(pf::ShowCurrencyLine, 1);
  EXPECT_EQ(r.typeData2, (2u << 20) | (1u << 19));
  // ValueType 13 sits at bit 10 and the cut-off CellType 0xF directly above it at bit 14, so one
  // bit of overflow from either would show here.
  EXPECT_EQ(r.typeData1, (13u << 10) | (0xFu << 14));
  r.SetByte(cbDigits, 9);
  r.SetByte(cbBiasWidth, 3);
  // Digits take the second byte and the bias width the third: 9 * 256 + 3 * 65536 = 198912.
  EXPECT_EQ(r.ByteData2, (9u << 8) | (3u << 16));
  EXPECT_EQ(r.ByteData1, 0u);
}

TEST(CellInfoTest, RecordStringsExistOnlyWhileOneIsSet) {
  TCellRec r;
  r.Zero();
  EXPECT_EQ(GridAccess::RecordStrings(r), nullptr);
  r.SetString(rsHint, u"h");
  EXPECT_NE(GridAccess::RecordStrings(r), nullptr);
  // Emptying the last string that is set must release the whole string block, not leave an empty
  // one behind.
  r.SetString(rsHint, u"");
  EXPECT_EQ(GridAccess::RecordStrings(r), nullptr);
  r.SetFormulaValue(Variant(2.5));
  EXPECT_DOUBLE_EQ(r.GetFormulaValue().AsDouble(), 2.5);
}

TEST(CellInfoTest, CellListAnswersNilOutsideAndReportsBadPut) {
  TKelGrid g;
  EXPECT_EQ(g.GetCellList()->Get(-1), nullptr);
  EXPECT_EQ(g.GetCellList()->Get(g.GetCellList()->GetCount()), nullptr);
  // Reading outside the list is tolerated, but writing there throws, so callers of Put must check
  // the index themselves.
  EXPECT_THROW(g.GetCellList()->Put(16, nullptr), EListError);
}

TEST(CellInfoTest, GetterOfCellWithoutColumnReportsListError) {
  TKelGrid g;
  // Built directly with a column index the grid does not have, and never put in the list; a getter
  // that falls back to the column therefore throws.
  TCellInfo stray(&g, 0, 9);
  EXPECT_THROW(stray.GetBackColor(), EListError);
  EXPECT_EQ(stray.GetRows(), 1) << "constants need no column";
}

TEST(CellInfoTest, DestroyLeavesMergeListUnlessGridIsGoing) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  g.AddMergeCell(c);
  ASSERT_EQ(GridAccess::MergeCells(g)->GetCount(), 1);
  // The slot is emptied first so that the grid does not keep a pointer to the cell deleted next;
  // Put leaves the old cell to the caller.
  g.GetCellList()->Put(0, nullptr);
  delete c;
  EXPECT_EQ(GridAccess::MergeCells(g)->GetCount(), 0);

  // Here the cell is still in the merge list when the grid itself is destroyed, the opposite order
  // to the case above.
  auto* g2 = new TKelGrid;
  g2->AddMergeCell(CellAt(*g2, 1, 1));
  delete g2;  // cells go after nothing else may be touched; ASan watches
}

TEST(CellInfoTest, SettersClampAndIgnoreAsWritten) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetBiasWidth(-1);
  EXPECT_EQ(GridAccess::Record(c), nullptr) << "negative width ignored";
  c->SetBiasWidth(9);
  EXPECT_EQ(c->GetBiasWidth(), 3);
  c->SetMaxLength(-4);
  EXPECT_EQ(c->GetMaxLength(), 0);
  c->SetComboItemHeight(70000);
  // 70000 is held at 65535; plain truncation to 16 bits would have given 4464.
  EXPECT_EQ(c->GetComboItemHeight(), 0xFFFF);
  TCellInfo* d = CellAt(g, 1, 1);
  d->SetLeftLineR(true);  // needs a record: nothing to mark without one
  EXPECT_EQ(GridAccess::Record(d), nullptr);
  EXPECT_FALSE(d->GetLeftLineR());
}

TEST(CellInfoTest, SelectionTestUsesInclusiveBounds) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 2, 2);
  EXPECT_FALSE(c->GetSelected());
  GridAccess::MultiSelBegin(g) = {1, 2};
  // The block covers rows 1 to 2 and columns 2 to 3, so cell (2, 2) lies on its last row and first
  // column, which tests both bounds.
  GridAccess::MultiSelEnd(g) = {2, 3};
  EXPECT_TRUE(c->GetSelected());
  // The block now ends at row 1, one row above the cell, while the column still matches.
  GridAccess::MultiSelEnd(g) = {1, 3};
  EXPECT_FALSE(c->GetSelected());
}

TEST(CellInfoTest, GroupedRowsDecideTopAndBottomLines) {
  TKelGrid g;
  GridAccess::SetColGrouped(g.Columns(1), true);
  GridAccess::GroupHeaderRow(g) = 0;
  GridAccess::GroupFooterRow(g) = 3;
  // Row 1 lies strictly between the header row 0 and the footer row 3.
  TCellInfo* c = CellAt(g, 1, 1);
  TRowInfo& ri = GridAccess::RowHeights(g)[1];
  ri.RowType = 0;
  EXPECT_FALSE(c->GetTopLine());
  EXPECT_FALSE(c->GetBottomLine());
  ri.RowType = 1;
  ri.GroupedCol = 2;  // G = 1 = this column
  EXPECT_TRUE(c->GetTopLine());
  EXPECT_TRUE(c->GetBottomLine());
  ri.GroupedCol = 3;  // G = 2 > column
  EXPECT_FALSE(c->GetTopLine());
  EXPECT_FALSE(c->GetBottomLine());
  // GroupedCol is still 3, which alone would hide the line; Reserved - 1 = 0 is not past column 1,
  // so it takes precedence.
  ri.Reserved = 1;  // Reserved - 1 <= column: the stored line
  EXPECT_TRUE(c->GetBottomLine());
  // With grouping off for the column, the leftover GroupedCol of 3 no longer hides the top line.
  GridAccess::SetColGrouped(g.Columns(1), false);
  ri.Reserved = 0;
  EXPECT_TRUE(c->GetTopLine());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
