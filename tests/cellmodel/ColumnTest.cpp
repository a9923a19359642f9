/*
 * Checks what a column setter does to the column's own defaults, to cells that already have an
 * attribute record, and to grid-wide state such as total widths, repaint counts and the set of
 * column names. A cell with a record reads most settings from it, while a cell without one falls
 * back to the column, so many tests look at one of each. GridAccess exposes the records and
 * counters that the public interface does not show. The remaining tests cover copying columns and
 * titles and the order in which adapters change over.
 */
#include <gtest/gtest.h>

#include "grid/cellmodel/KelStrings.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::BoundGrid;
using test::CellAt;

TEST(ColumnTest, NewColumnHoldsItsDefaults) {
  TKelGrid g;
  // Has to come before the column is built, because the constructor copies the grid colour. The
  // column is also built by hand instead of taken from the grid, so it starts hidden with width 0,
  // where the columns of g.Columns() start 60 wide.
  g.SetColor(clAqua);
  TKelColumn c(&g);
  EXPECT_EQ(c.GetBackColor(), clAqua) << "the grid colour when the defaults are set";
  EXPECT_TRUE(c.GetThousandSeparators());
  EXPECT_TRUE(c.GetDirectInput());
  EXPECT_EQ(c.GetDigits(), 2);
  EXPECT_EQ(c.GetComboItemHeight(), 13);
  EXPECT_EQ(c.GetImageIndex(), -1);
  EXPECT_DOUBLE_EQ(c.GetIncrement(), 1.0);
  EXPECT_EQ(c.GetGraphicHorAlign(), taCenter);
  EXPECT_EQ(c.GetVerAlignment(), vtaCenter);
  EXPECT_EQ(c.GetTextLMargin(), 3);
  EXPECT_EQ(c.GetTextRMargin(), 4);
  EXPECT_EQ(c.GetGraphicLMargin(), 4);
  EXPECT_EQ(c.GetVerticalTextSpace(), 3);
  EXPECT_EQ(c.GetDropDownCount(), 7);
  EXPECT_TRUE(c.GetPrintable());
  EXPECT_TRUE(c.GetShowCurrencyLine());
  EXPECT_EQ(c.GetBarCode_Color(), 0x00FFFFFF);
  EXPECT_DOUBLE_EQ(c.GetBarCode_Ratio(), 2.0);
  EXPECT_EQ(c.GetOriGroupCol(), -1);
  EXPECT_EQ(c.GetFilterType(), ftAll);
  EXPECT_FALSE(c.GetVisible());
  EXPECT_EQ(c.GetWidth(), 0);
  EXPECT_EQ(c.GetFormulaType(), ftNone);
}

// Row 0 has a record, row 1 an object without one, row 2 no object.
struct ColumnCells {
  TKelGrid g;
  TCellInfo* withRecord;
  TCellInfo* plain;
  ColumnCells() {
    withRecord = CellAt(g, 0, 1);
    // Setting a tag gives this cell its attribute record. The other cell is only created, so it
    // keeps reading the column.
    withRecord->SetTag(u"x");
    plain = CellAt(g, 1, 1);
  }
};

TEST(ColumnTest, ChangeReachesExistingRecordsAndCreatesNone) {
  ColumnCells f;
  TKelColumn* col = f.g.Columns(1);
  col->SetBackColor(clRed);
  col->SetWordWrap(true);
  // The sign is dropped by clamping, not by taking the absolute value: -3 is read back as 0, not
  // 3.
  col->SetDigits(-3);
  col->SetCharCase(ecUpperCase);
  col->SetHint(u"tip");
  EXPECT_EQ(GridAccess::Record(f.withRecord)->FBackColor, clRed);
  EXPECT_TRUE(f.withRecord->GetWordWrap());
  EXPECT_EQ(f.withRecord->GetDigits(), 0) << "a negative count is stored as 0";
  EXPECT_EQ(f.withRecord->GetCharCase(), ecUpperCase);
  EXPECT_EQ(f.withRecord->GetHint(), u"tip");
  EXPECT_EQ(GridAccess::Record(f.plain), nullptr);
  EXPECT_EQ(f.plain->GetBackColor(), clRed);
  // The cell list is indexed by row * columns + column. With 4 columns, row 2 column 1 is entry 9,
  // and it must still be empty after five setters.
  EXPECT_EQ(f.g.GetCellList()->Get(2 * 4 + 1), nullptr);
  EXPECT_EQ(f.g.GetCellList()->Get(0), nullptr) << "other columns untouched";
}

TEST(ColumnTest, UnchangedValueDoesNothing) {
  ColumnCells f;
  TKelColumn* col = f.g.Columns(1);
  // Taken after the fixture has set up its cells, so only the setters below can raise the count.
  const Integer repaints = GridAccess::InvalidateCount(f.g);
  col->SetBackColor(col->GetBackColor());
  col->SetAlignment(col->GetHorAlignment());
  col->SetHint(col->GetHint());
  EXPECT_EQ(GridAccess::InvalidateCount(f.g), repaints);
  col->SetAlignment(taCenter);
  EXPECT_EQ(GridAccess::InvalidateCount(f.g), repaints + 1) << "one repaint at the end of the batch";
  // Zero shows that the setter closed the update batch it opened. A batch left open would hold
  // back later repaints.
  EXPECT_EQ(GridAccess::UpdateCount(f.g), 0);
}

TEST(ColumnTest, AutoHeightAndFormulaTypeTouchNoRecord) {
  ColumnCells f;
  TKelColumn* col = f.g.Columns(1);
  col->SetAutoHeight(true);
  col->SetFormulaType(ftSum);
  // The record keeps its own false and so hides the column's new value. The cell without a record
  // reads the column and sees true.
  EXPECT_FALSE(f.withRecord->GetAutoHeight());
  EXPECT_TRUE(f.plain->GetAutoHeight());
  EXPECT_EQ(col->GetFormulaType(), ftSum);
}

TEST(ColumnTest, CellTypeChangeWritesRecordsAfterReadingOldType) {
  ColumnCells f;
  f.g.Columns(1)->SetCellType(ctCombo);
  EXPECT_EQ(f.withRecord->GetCellType(), ctCombo);
  EXPECT_EQ(f.plain->GetCellType(), ctCombo);
  // The combo type reaches this cell through the column, without a record being made for it.
  EXPECT_EQ(GridAccess::Record(f.plain), nullptr);
}

TEST(ColumnTest, WidthsKeepTotalsAndPhysicalWidth) {
  TKelGrid g;
  std::vector<std::pair<Integer, Integer>> fired;
  g.SetOnColWidthChanged([&](TObject*, Integer Col) { fired.push_back({Col, g.Columns(Col)->GetWidth()}); });
  TKelColumn* c1 = g.Columns(1);
  c1->SetWidth(100);
  // The total runs from column 0 up to and including this one: 60 + 100 = 160. For column 3 it is
  // 60 + 100 + 60 + 60 = 280.
  EXPECT_EQ(c1->GetTotalWidth(), 160);
  EXPECT_EQ(g.Columns(3)->GetTotalWidth(), 280);
  EXPECT_EQ(GridAccess::GridWidth(g), 280 + 60);
  EXPECT_DOUBLE_EQ(c1->GetPhyWidth(), 100.0);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].first, 1);

  c1->SetWidth(-5);  // once the window exists: width 0, physical 0
  EXPECT_EQ(c1->GetWidth(), 0);
  EXPECT_DOUBLE_EQ(c1->GetPhyWidth(), 0.0);
  EXPECT_TRUE(c1->GetVisible()) << "visibility stays as it was";
  // Columns 0, 2 and 3 are left with 60 each, so a width of 0 drops out of the running total.
  EXPECT_EQ(g.Columns(3)->GetTotalWidth(), 180);

  c1->SetPhyWidth(70.5);  // halves to even
  EXPECT_EQ(c1->GetWidth(), 70);
  c1->SetPhyWidth(71.5);
  EXPECT_EQ(c1->GetWidth(), 72);
}

TEST(ColumnTest, HidingInMillimetresRestoresPhysicalWidth) {
  TKelGrid g;
  // Has to be set before SetPhyWidth, so that 25.4 is read as millimetres. That is one inch, which
  // gives 96 pixels at 96 dots per inch.
  GridAccess::UnitType(g) = utMillimeter;
  TKelColumn* c = g.Columns(2);
  c->SetPhyWidth(25.4);
  EXPECT_EQ(c->GetWidth(), 96);
  Integer visibleEvents = 0;
  g.SetOnColVisibleChanged([&](TObject*, Integer) { ++visibleEvents; });
  // Hiding zeroes both widths, so the old physical width must be kept elsewhere for showing to
  // bring it back. The total at column 3 falls to 60 + 60 + 0 + 60 = 180.
  c->SetVisible(false);
  EXPECT_DOUBLE_EQ(c->GetPhyWidth(), 0.0);
  EXPECT_EQ(c->GetWidth(), 0);
  EXPECT_EQ(g.Columns(3)->GetTotalWidth(), 180);
  c->SetVisible(true);
  EXPECT_DOUBLE_EQ(c->GetPhyWidth(), 25.4);
  EXPECT_EQ(c->GetWidth(), 96);
  EXPECT_EQ(visibleEvents, 2);

  // In pixels the same round trip has to restore the pixel width itself.
  GridAccess::UnitType(g) = utPixel;
  g.Columns(0)->SetVisible(false);
  EXPECT_EQ(g.Columns(0)->GetWidth(), 0);
  g.Columns(0)->SetVisible(true);
  EXPECT_EQ(g.Columns(0)->GetWidth(), 60) << "the pixel width comes back from CloneWidth";
}

TEST(ColumnTest, NamesAreUniqueIgnoringCase) {
  BoundGrid g;
  TKelColumn* a = g.Columns(0);
  TKelColumn* b = g.Columns(1);
  a->SetName(u"Price");
  // Refused because only the letter case differs. The column keeps its empty name and the user
  // gets one message.
  b->SetName(u"PRICE");
  EXPECT_EQ(b->GetName(), u"");
  ASSERT_EQ(g.Messages.size(), 1u);
  EXPECT_EQ(g.Messages[0], u"名为 PRICE 的列已经存在");
  EXPECT_EQ(g.LastCaption, u"提示");
  EXPECT_EQ(g.LastFlags, 64);

  a->SetName(u"PRICE");  // its own name in other letter case is taken too
  EXPECT_EQ(a->GetName(), u"Price");
  ASSERT_EQ(g.Messages.size(), 2u);
  EXPECT_EQ(g.Messages[1], u"名为 PRICE 的列已经存在");

  g.SetAssigning(true);  // a bulk copy resolves duplicates silently
  a->SetName(u"PRICE");
  EXPECT_EQ(a->GetName(), u"PRICE");
  // While assigning, the last column to take a name wins: the earlier holder is emptied instead of
  // the new one being refused, and no message appears.
  b->SetName(u"price");
  g.SetAssigning(false);
  EXPECT_EQ(b->GetName(), u"price");
  EXPECT_EQ(a->GetName(), u"");
  EXPECT_EQ(g.Messages.size(), 2u);

  // Without this step the next call would collide with "price" and be refused.
  b->SetName(u"");
  a->SetName(u"Price");
  EXPECT_EQ(a->GetName(), u"Price") << "a cleared name frees its key";
}

TEST(ColumnTest, AssignCopiesDefaultsAndPushesButNotName) {
  TKelGrid g;
  TKelColumn* src = g.Columns(0);
  TKelColumn* dst = g.Columns(1);
  src->SetName(u"src");
  src->SetValueChecked(u"Y");
  src->SetBackColor(clLime);
  src->SetMask(u"000");
  src->SetFontAngle(45);
  src->GetTitle()->SetCaption(u"Head");
  src->GetItems()->Add(u"one");
  src->SetWidth(90);
  TCellInfo* cell = CellAt(g, 0, 1);
  // Setting a colour gives the cell a record, which the two direct writes below need. Their values
  // differ from the source column's, so it shows which ones Assign overwrites.
  cell->SetBackColor(clRed);
  GridAccess::Record(cell)->SetFlag(cfCtl3D, true);
  GridAccess::Record(cell)->FFontAngle = 5;

  dst->Assign(src);
  EXPECT_EQ(dst->GetName(), u"");
  EXPECT_EQ(dst->GetValueChecked(), u"");
  EXPECT_EQ(dst->GetBackColor(), clLime);
  EXPECT_EQ(dst->GetTitle()->GetCaption(), u"Head");
  EXPECT_EQ(dst->GetItems()->GetCount(), 1);
  EXPECT_EQ(dst->GetWidth(), 90);
  EXPECT_EQ(cell->GetBackColor(), clLime);
  EXPECT_EQ(cell->GetMask(), u"000");
  // The flag was set in the record above. Assign pushes the source column's false over it.
  EXPECT_FALSE(cell->GetCtl3D());
  EXPECT_EQ(cell->GetFontAngle(), 5) << "font angle is not written into records";
  EXPECT_EQ(cell->GetItems()->GetCount(), 1);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);
  // A null source is accepted and ignored.
  dst->Assign(nullptr);  // nothing
}

TEST(ColumnTest, TitleStartsWithGridFontAndCopiesOnAssign) {
  TKelGrid g;
  g.GetFont()->SetName(u"Arial");
  g.GetFont()->SetSize(10);
  TKelColumn col(&g);
  TKelColumnTitle* t = col.GetTitle();
  EXPECT_EQ(t->GetFont()->GetName(), u"Arial");
  EXPECT_EQ(t->GetFont()->GetSize(), 10);
  EXPECT_EQ(t->GetAlignment(), taCenter);
  EXPECT_EQ(t->GetColor(), static_cast<TColor>(0xFF00000F));
  g.GetFont()->SetName(u"Courier New");
  EXPECT_EQ(t->GetFont()->GetName(), u"Arial") << "later grid font changes do not reach it";

  // Built after the grid font became Courier New, so its title starts with that font. SetTitle
  // then carries the font over along with caption and colour, while t stays the same object.
  TKelColumn other(&g);
  other.GetTitle()->SetCaption(u"C");
  other.GetTitle()->SetColor(clRed);
  col.SetTitle(*other.GetTitle());
  EXPECT_EQ(t->GetCaption(), u"C");
  EXPECT_EQ(t->GetColor(), clRed);
  EXPECT_EQ(t->GetFont()->GetName(), u"Courier New");
}

TEST(ColumnTest, AdaptersAreDetachedBeforeTheNextIsAttached) {
  struct Adapter : IColumnAdapter {
    std::vector<std::string>* log;
    std::string name;
    void Attach(TKelColumn*) override { log->push_back("attach " + name); }
    void Detach() override { log->push_back("detach " + name); }
  };
  // Declared before the grid and the adapters, so it outlives whatever writes to it. Each adapter
  // needs its log pointer before it is attached, since Attach writes through it.
  std::vector<std::string> log;
  TKelGrid g;
  auto a = std::make_shared<Adapter>();
  a->log = &log;
  a->name = "a";
  auto b = std::make_shared<Adapter>();
  b->log = &log;
  b->name = "b";
  g.Columns(0)->SetColumnAdapter(a);
  g.Columns(0)->SetColumnAdapter(b);
  // Detaches b and attaches nothing, so the log ends with a detach.
  g.Columns(0)->SetColumnAdapter(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"attach a", "detach a", "attach b", "detach b"}));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
