/*
 * Drives the check mark, item index and increment of a cell through its public setters, then looks
 * at where the value landed: the cell's answer, a bound field, the event lists or the repaint
 * count. The fakes count calls from their construction, so an expected total also proves that
 * earlier steps in the same test added nothing. Column type and items are set before the cell is
 * written, because they decide which path the setter takes. Fakes are declared ahead of the grid,
 * which keeps bare pointers to them, and so outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid/cellmodel/KelStrings.h"
#include "tests/cellmodel/CellTextFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;
using test::FakeDataSet;
using test::FakeLink;
using test::TextGrid;
using test::ValueField;

TEST(CellTextCheckTest, UnboundCheckBoxKeepsItsFlagAndFiresEvents) {
  TextGrid g;
  g.Columns(0)->SetCellType(ctCheckBox);
  TCellInfo* cell = CellAt(g, 0, 0);
  EXPECT_FALSE(cell->GetChecked());
  // Writing the value the cell already answers must stop early, so no format record is made.
  cell->SetChecked(false);
  EXPECT_EQ(GridAccess::Record(cell), nullptr);
  // Read after the setup calls, so only the SetChecked below can raise the count.
  const Integer repaints = GridAccess::InvalidateCount(g);
  cell->SetChecked(true);
  EXPECT_TRUE(cell->GetChecked());
  EXPECT_GT(GridAccess::InvalidateCount(g), repaints);
  // One event in total, so the earlier SetChecked(false) fired none.
  EXPECT_EQ(g.Changes.size(), 1u);
  EXPECT_EQ(g.Updates.size(), 1u);

  // Another type stores the flag without repaint or events.
  TCellInfo* edit = CellAt(g, 0, 1);
  const Integer before = GridAccess::InvalidateCount(g);
  edit->SetChecked(true);
  EXPECT_TRUE(edit->GetChecked());
  EXPECT_EQ(GridAccess::InvalidateCount(g), before);
  EXPECT_EQ(g.Changes.size(), 1u);
}

TEST(CellTextCheckTest, StringFieldUsesTheCheckedTexts) {
  struct Case {
    const char16_t* On;
    const char16_t* Off;
    bool Texts;  // the two texts differ, so they are written
  };
  for (const Case& c : {Case{u"Y", u"N", true}, Case{u"", u"", false}}) {
    SCOPED_TRACE(StringToUtf8(String(c.On) + u"/" + c.Off));
    FakeDataSet ds;
    // Without a link the field's current record is 0, which is why Values[0] is checked although
    // the cell is in row 1.
    ValueField field(ftString, &ds);
    TextGrid g;
    g.BindCell(1, 1, &field);
    g.Columns(1)->SetCellType(ctCheckBox);
    TCellInfo* cell = CellAt(g, 1, 1);
    cell->SetValueChecked(c.On);
    cell->SetValueUnChecked(c.Off);

    cell->SetChecked(true);
    // With Y/N the checked text itself is written; with equal texts the field ends up with True,
    // the form its SetAsBoolean stores.
    EXPECT_EQ(field.Values[0], c.Texts ? String(u"Y") : String(u"True"));
    EXPECT_TRUE(cell->GetChecked());
    EXPECT_EQ(ds.Edits, 1);
    cell->SetChecked(false);
    EXPECT_EQ(field.Values[0], c.Texts ? String(u"N") : String(u"False"));
    EXPECT_FALSE(cell->GetChecked());

    field.Values[0] = u"y";  // only the exact checked text counts
    EXPECT_EQ(cell->GetChecked(), false);
    if (!c.Texts) {
      // Equal texts: the answer is the stored flag, whatever the field holds.
      field.Values[0] = u"True";
      // The last SetChecked left the flag false, so the field's True must not show through.
      EXPECT_FALSE(cell->GetChecked());
    }
  }
}

TEST(CellTextCheckTest, RecordBoundBooleanFieldIgnoresTheTexts) {
  FakeDataSet ds;
  FakeLink link;
  ValueField field(ftBoolean, &ds, &link);
  TextGrid g;
  g.BindColumnToRecords(2, &field, &link);
  // The link rests on record 0 while the cell shows record 2, so reads and writes must move it to
  // 2 and put it back afterwards.
  link.Active = 0;
  TCellInfo* cell = CellAt(g, 2, 2);
  cell->SetValueChecked(u"Y");  // creates the record: a Boolean field makes it a check box
  cell->SetValueUnChecked(u"N");
  EXPECT_EQ(cell->GetCellType(), ctCheckBox);

  field.Values[2] = u"True";
  EXPECT_TRUE(cell->GetChecked());
  cell->SetChecked(false);
  EXPECT_EQ(field.Values[2], u"False");
  EXPECT_EQ(field.Values[0], u"") << "the other record is untouched";
  EXPECT_EQ(link.Active, 0);
  EXPECT_EQ(ds.Posts, 0) << "check marks do not post";
  EXPECT_EQ(g.Changes.size(), 1u);

  // The field holds False here, so a write that slipped through would show as True.
  field.CanModify = false;
  cell->SetChecked(true);
  EXPECT_EQ(field.Values[2], u"False") << "a read-only field is not written";
  GridAccess::SetField(g.Columns(2), nullptr);
}

TEST(CellTextCheckTest, ComboItemIndexClampsAndShowsTheItem) {
  struct Case {
    Integer Set;
    Integer Index;
    const char16_t* Text;
  };
  // Three items allow indexes -1 to 2: 10 is cut to 2 and shows c, -5 is raised to -1 and clears
  // the text. The Integer limits catch arithmetic that would overflow before clamping.
  const Case cases[] = {
      {1, 1, u"b"},
      {10, 2, u"c"},
      {-5, -1, u""},
      {std::numeric_limits<Integer>::max(), 2, u"c"},
      {std::numeric_limits<Integer>::min(), -1, u""},
      {0, 0, u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Set);
    TextGrid g;
    TKelColumn* col = g.Columns(0);
    col->SetCellType(ctCombo);
    col->GetItems()->Add(u"a");
    col->GetItems()->Add(u"b");
    col->GetItems()->Add(u"c");
    TCellInfo* cell = CellAt(g, 0, 0);
    // Starting on item 0 means the negative cases must really clear a text, and the last case
    // selects what is already shown.
    GridAccess::SetStoredText(cell, u"a");
    cell->SetItemIndex(c.Set);
    EXPECT_EQ(cell->GetItemIndex(), c.Index);
    EXPECT_EQ(cell->GetText(), c.Text);
    EXPECT_TRUE(g.Changes.empty()) << "a combo selection fires no change event";
  }
}

TEST(CellTextCheckTest, ComboCellOnItsColumnListComparesWithItsTextsItem) {
  TextGrid g;
  TKelColumn* col = g.Columns(0);
  col->SetCellType(ctCombo);
  for (const char16_t* s : {u"a", u"b", u"c"}) col->GetItems()->Add(s);
  TCellInfo* cell = CellAt(g, 0, 0);
  cell->SetText(u"b");
  // The text b stands for index 1, though no index was ever set. A setter comparing -1 with an
  // unset index could see no change and leave b in place.
  cell->SetItemIndex(-1);
  EXPECT_EQ(cell->GetText(), u"");
  EXPECT_EQ(cell->GetItemIndex(), -1);
}

TEST(CellTextCheckTest, ComboSelectionGoesThroughOnSetTextAndToTheField) {
  FakeDataSet ds;
  ValueField field(ftString, &ds);
  TextGrid g;
  g.BindCell(0, 0, &field);
  TKelColumn* col = g.Columns(0);
  col->SetCellType(ctCombo);
  col->GetItems()->Add(u"one");
  col->GetItems()->Add(u"two");
  // The handler edits the text by reference, so item 1 must reach both the cell and the field as
  // [two], not as the bare item.
  GridAccess::OnSetText(g) = [](TObject*, Integer, Integer, WideString& Text) { Text = u"[" + Text + u"]"; };
  TCellInfo* cell = CellAt(g, 0, 0);
  cell->SetItemIndex(1);
  EXPECT_EQ(GridAccess::StoredText(cell), u"[two]");
  EXPECT_EQ(field.Values[0], u"[two]");
  EXPECT_EQ(ds.Posts, 0);
}

TEST(CellTextCheckTest, ItemIndexWithoutItemsOrOfOtherTypes) {
  TextGrid g;
  TCellInfo* none = CellAt(g, 0, 0);
  none->SetItemIndex(3);
  EXPECT_EQ(none->Side(), nullptr) << "no items: nothing at all happens";
  EXPECT_EQ(none->GetItemIndex(), -1);

  g.Columns(1)->SetCellType(ctRadioButton);
  EXPECT_EQ(CellAt(g, 0, 1)->GetItemIndex(), -1) << "a radio cell without record";

  // An edit cell stores the clamped index without repaint.
  g.Columns(2)->GetItems()->Add(u"x");
  TCellInfo* edit = CellAt(g, 0, 2);
  const Integer repaints = GridAccess::InvalidateCount(g);
  // The column's list has one item, so 5 is clamped to 0.
  edit->SetItemIndex(5);
  EXPECT_EQ(edit->GetItemIndex(), 0);
  EXPECT_EQ(edit->GetText(), u"");
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);
}

TEST(CellTextCheckTest, RadioButtonIndexFollowsAnIntegerField) {
  FakeDataSet ds;
  ValueField field(ftInteger, &ds);
  TextGrid g;
  g.BindCell(0, 3, &field);
  TKelColumn* col = g.Columns(3);
  col->SetCellType(ctRadioButton);
  for (const char16_t* s : {u"a", u"b", u"c"}) col->GetItems()->Add(s);
  TCellInfo* cell = CellAt(g, 0, 3);
  cell->SetItemIndex(2);
  EXPECT_EQ(field.Values[0], u"2");
  EXPECT_EQ(g.Changes.size(), 1u) << "a radio selection fires the events";
  // Changed behind the cell's back: an index remembered from SetItemIndex would still answer 2.
  field.Values[0] = u"1";
  EXPECT_EQ(cell->GetItemIndex(), 1) << "read from the field";
}

TEST(CellTextCheckTest, IncrementFallsBackToTheColumnAndTakesAnyValue) {
  TextGrid g;
  g.Columns(0)->SetCellType(ctSpinEdit);
  TCellInfo* cell = CellAt(g, 0, 0);
  // Setting the column's own increment changes nothing, so again no record is made.
  cell->SetIncrement(g.Columns(0)->GetIncrement());
  EXPECT_EQ(GridAccess::Record(cell), nullptr);
  const Integer repaints = GridAccess::InvalidateCount(g);
  // Huge, negative and infinite values must come back exactly, without clamping or rounding.
  for (double v : {0.25, 1e308, -1e308, std::numeric_limits<double>::infinity(), 0.0}) {
    cell->SetIncrement(v);
    EXPECT_EQ(cell->GetIncrement(), v);
  }
  // NaN is unequal even to itself, so it can't join the loop's equality check.
  cell->SetIncrement(std::nan(""));
  EXPECT_TRUE(std::isnan(cell->GetIncrement()));
  EXPECT_EQ(GridAccess::InvalidateCount(g), repaints) << "the increment repaints nothing";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
