/*
 * Tests the text of a cell: where GetText takes it from and what SetText sets off. A read is
 * answered by an open editor on that cell, by a bound field or by the cell's own stored text. A
 * write of a different text goes to the matching place and then raises a change event, an update
 * event and a repaint. TextGrid logs the events in Changes and Updates, while the fake dataset,
 * link and fields count edits and posts and hold the record values. Further tests cover event
 * timing, a handler that deletes the cell, combo items and unique cell names.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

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

TEST(CellTextTest, SettingTheTextItAlreadyShowsHasNoEffects) {
  struct Case {
    const char16_t* Stored;
    bool ViaEditor;  // the text shown comes from an open editor
  };
  for (const Case& c : {Case{u"", false}, Case{u"abc", false}, Case{u"=A1+1", false}, Case{u"typed", true}}) {
    SCOPED_TRACE(StringToUtf8(String(c.Stored)));
    TextGrid g;
    TCellInfo* cell = CellAt(g, 1, 1);
    if (c.ViaEditor) {
      GridAccess::SetEditorMode(g, true);
      // The editor has to stand on row 1, column 1, the cell under test, or its text would not be
      // the one the cell shows.
      g.EditorRow = g.EditorCol = 1;
      g.EditorText = c.Stored;
    } else {
      // Puts the text in place without going through SetText and without making a record, which is
      // why the last check of the loop can still expect none.
      GridAccess::SetStoredText(cell, c.Stored);
    }
    const Integer repaints = GridAccess::InvalidateCount(g);
    cell->SetText(c.Stored);
    EXPECT_EQ(GridAccess::InvalidateCount(g), repaints);
    EXPECT_TRUE(g.Changes.empty());
    EXPECT_TRUE(g.Updates.empty());
    EXPECT_EQ(GridAccess::Record(cell), nullptr) << "nothing was written, so no record was made";
  }
}

// The column's vtInteger is set before the text, so this shows that SetText does no conversion of
// its own: the words are kept as typed.
TEST(CellTextTest, NewTextIsStoredUnchangedWithRecordEventsAndRepaint) {
  TextGrid g;
  g.Columns(0)->SetValueType(vtInteger);
  TCellInfo* cell = CellAt(g, 2, 0);
  const Integer repaints = GridAccess::InvalidateCount(g);
  cell->SetText(u"not a number");
  EXPECT_EQ(cell->GetText(), u"not a number") << "the value type does not filter what is stored";
  ASSERT_NE(GridAccess::Record(cell), nullptr);
  EXPECT_GT(GridAccess::InvalidateCount(g), repaints);
  ASSERT_EQ(g.Changes.size(), 1u);
  EXPECT_EQ(g.Changes[0], (TRowCol{2, 0}));
  ASSERT_EQ(g.Updates.size(), 1u);

  // Clearing is a change like any other, so it brings the second change event; only the record is
  // not taken back.
  cell->SetText(u"");
  EXPECT_EQ(cell->GetText(), u"");
  EXPECT_NE(GridAccess::Record(cell), nullptr) << "the record stays after clearing";
  EXPECT_EQ(g.Changes.size(), 2u);
}

// The main text and the left and right pair push each other out: a left text empties the main
// text, and a non-empty main text empties both sides. An empty main text is the exception and
// leaves the pair alone.
TEST(CellTextTest, NonEmptyTextClearsLeftAndRightTextEmptyTextKeepsThem) {
  TextGrid g;
  TCellInfo* cell = CellAt(g, 0, 0);
  cell->SetText(u"main");
  cell->SetLeftText(u"L");
  EXPECT_EQ(cell->GetText(), u"") << "a left text empties the text";
  cell->SetRightText(u"R");
  EXPECT_EQ(cell->GetLeftText(), u"L");

  cell->SetText(u"");  // unchanged: nothing happens
  EXPECT_EQ(cell->GetLeftText(), u"L");
  // Slips a main text in beside the pair, which the setters would not allow. Without it the next
  // SetText would be an unchanged write and would never reach the handling of an empty new text.
  GridAccess::SetStoredText(cell, u"x");
  cell->SetText(u"");  // an empty text leaves the pair
  EXPECT_EQ(cell->GetLeftText(), u"L");
  EXPECT_EQ(cell->GetRightText(), u"R");

  cell->SetText(u"new");
  EXPECT_EQ(cell->GetLeftText(), u"");
  EXPECT_EQ(cell->GetRightText(), u"");
  EXPECT_EQ(cell->GetText(), u"new");
}

// While the grid is assigning, SetText stores the text but raises no change event and leaves
// SortCol alone. Outside of it, a change in column 0 keeps SortCol at 1, and a change in column 1
// sets it to -1, since the rows may no longer be in order.
TEST(CellTextTest, AssigningStoresOnlyAndSortMarkGoesWithAChangeInItsColumn) {
  TextGrid g;
  GridAccess::SortCol(g) = 1;
  g.SetAssigning(true);
  CellAt(g, 0, 1)->SetText(u"copied");
  EXPECT_EQ(CellAt(g, 0, 1)->GetText(), u"copied");
  EXPECT_TRUE(g.Changes.empty());
  EXPECT_EQ(GridAccess::SortCol(g), 1) << "a bulk copy keeps the sort mark";

  g.SetAssigning(false);
  CellAt(g, 0, 0)->SetText(u"other column");
  EXPECT_EQ(GridAccess::SortCol(g), 1);
  CellAt(g, 3, 1)->SetText(u"sorted column");
  EXPECT_EQ(GridAccess::SortCol(g), -1);
}

TEST(CellTextTest, OpenEditorTextIsReadAndKeptInStep) {
  TextGrid g;
  TCellInfo* cell = CellAt(g, 1, 2);
  GridAccess::SetStoredText(cell, u"stored");
  GridAccess::SetEditorMode(g, true);
  g.EditorRow = 1;
  g.EditorCol = 2;
  g.EditorText = u"typing";
  EXPECT_EQ(cell->GetText(), u"typing");
  g.EditorVisible = false;
  EXPECT_EQ(cell->GetText(), u"stored") << "a hidden editor is not read";
  g.EditorVisible = true;
  {
    // The block limits the life of the value that Enter returns, so the loading phase covers just
    // this one read.
    const auto loading = GridAccess::Phase(g).Enter(TLifePhase::psLoadText);
    EXPECT_EQ(cell->GetText(), u"stored") << "while the editor loads, the cell answers its own text";
  }

  // With the editor open on the cell, a write from code must reach three places: the editor's
  // text, the grid's BeforeText and the stored text. If one lagged behind, the old text could come
  // back or be taken for a user's change.
  cell->SetText(u"from code");
  EXPECT_EQ(g.EditorText, u"from code");
  EXPECT_EQ(GridAccess::BeforeText(g), u"from code");
  EXPECT_EQ(GridAccess::StoredText(cell), u"from code");
}

// The stored text read without a copy is offered only where GetText
// answers it; wherever an editor, a field or rich content answers instead,
// the caller is sent to GetText.
TEST(CellTextTest, StoredTextWithoutACopyIsOfferedOnlyWhereGetTextAnswersIt) {
  FakeDataSet ds;
  FakeLink link;
  ValueField master(ftString, &ds), records(ftString, &ds, &link);
  master.Values[0] = u"from field";
  records.Values[3] = u"record 3";
  TextGrid g;
  g.BindCell(0, 0, &master);
  g.BindColumnToRecords(1, &records, &link);
  struct Case {
    const char* Name;
    Integer Row, Col;
    bool Plain;
  };
  // Each refused cell has a different source of its text: a field bound to the cell, a field bound
  // to the column's records, or rich content. The empty cell is still plain, so an empty view with
  // a true result is a valid answer.
  const Case cases[] = {
      {"plain", 2, 2, true},         {"empty", 2, 3, true}, {"master-bound", 0, 0, false},
      {"record-bound", 3, 1, false}, {"rich", 2, 0, false},
  };
  GridAccess::SetStoredText(CellAt(g, 2, 2), u"stored");
  // The rich cell gets a stored text as well, so its refusal comes from the cell type and not from
  // a lack of text.
  GridAccess::SetStoredText(CellAt(g, 2, 0), u"rich stored");
  CellAt(g, 2, 0)->SetCellType(ctRichEdit);
  for (const Case& c : cases) {
    TCellInfo* cell = CellAt(g, c.Row, c.Col);
    std::u16string_view stored;
    ASSERT_EQ(cell->StoredTextIfPlain(stored), c.Plain) << c.Name;
    if (c.Plain) {
      EXPECT_EQ(String(stored), cell->GetText()) << c.Name;
    }
  }
  // An open editor answers for its cell: no cell offers its stored text.
  GridAccess::SetEditorMode(g, true);
  g.EditorRow = 2;
  g.EditorCol = 2;
  g.EditorText = u"typing";
  std::u16string_view stored;
  EXPECT_FALSE(CellAt(g, 2, 2)->StoredTextIfPlain(stored));
  EXPECT_EQ(CellAt(g, 2, 2)->GetText(), u"typing");
  GridAccess::SetEditorMode(g, false);
  // The column lets go of the test's own field while both still exist.
  GridAccess::SetField(g.Columns(1), nullptr);
}

// The first write puts the dataset into edit state, and nothing posts it, so the second write
// finds it still editing and Edits stays at 1.
TEST(CellTextTest, MasterBoundCellReadsAndWritesItsField) {
  FakeDataSet ds;
  ValueField field(ftString, &ds);
  field.Values[0] = u"from field";
  TextGrid g;
  g.BindCell(0, 0, &field);
  TCellInfo* cell = CellAt(g, 0, 0);
  EXPECT_EQ(cell->GetText(), u"from field");

  cell->SetText(u"written");
  EXPECT_EQ(field.Values[0], u"written");
  EXPECT_EQ(ds.Edits, 1);
  EXPECT_EQ(ds.Posts, 0) << "a master-bound cell leaves posting to the dataset's owner";
  cell->SetText(u"again");
  EXPECT_EQ(ds.Edits, 1) << "already editing: no second Edit";
}

// The record a bound cell writes, without a record of its own and with
// one, holds what its field makes of it: the type from a boolean field and
// the field's check state, as the grid's own binding answers them.
TEST(CellTextTest, ABoundCellsRecordHoldsTheTypeAndStateItsFieldGives) {
  FakeDataSet ds;
  ValueField field(ftBoolean, &ds);
  field.Values[0] = u"True";
  for (bool ownRecord : {false, true}) {
    TextGrid g;
    g.BindCell(0, 0, &field);
    TCellInfo* cell = CellAt(g, 0, 0);
    // Gives the cell a record before it is saved, for the second pass of the loop.
    if (ownRecord) cell->CheckNil();
    ASSERT_TRUE(cell->GetChecked());
    std::vector<uint8_t> bytes;
    cell->SaveToBytes(bytes);
    // This grid has no field bound, so what the loaded cell answers can only come from the saved
    // bytes.
    TKelGrid plain;
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing left the position at the end; loading reads from the current position, so it has to
    // go back to the start.
    m.SetPosition(0);
    TCellInfo* read = CellAt(plain, 0, 0);
    read->LoadFromStream(&m, false);
    if (!ownRecord) {
      EXPECT_EQ(read->GetCellType(), ctCheckBox);
    }
    EXPECT_TRUE(read->GetChecked()) << ownRecord;
  }
}

// The cell stands for record 3 while the link is on record 5. Both reading and writing have to
// visit record 3 and return to 5, and the write must post before it leaves, or the edit would
// still be open when the link moves back.
TEST(CellTextTest, RecordBoundCellMovesTheLinkPostsAndMovesBack) {
  FakeDataSet ds;
  FakeLink link;
  ValueField field(ftString, &ds, &link);
  TextGrid g;
  g.BindColumnToRecords(1, &field, &link);
  field.Values[3] = u"record 3";
  link.Active = 5;

  TCellInfo* cell = CellAt(g, 3, 1);
  EXPECT_EQ(cell->GetText(), u"record 3");
  EXPECT_EQ(link.Active, 5);

  cell->SetText(u"new 3");
  EXPECT_EQ(field.Values[3], u"new 3");
  EXPECT_EQ(ds.Posts, 1) << "the record was moved to, so it is posted";
  EXPECT_EQ(link.Active, 5);

  // A field that cannot be modified is not written; the text is kept in the cell.
  field.CanModify = false;
  link.Moves.clear();
  cell->SetText(u"kept");
  EXPECT_EQ(field.Values[3], u"new 3");
  // The stored text is read directly, because the field goes on answering for a bound cell.
  EXPECT_EQ(GridAccess::StoredText(cell), u"kept");
  GridAccess::SetField(g.Columns(1), nullptr);
}

// FailEdit makes the write throw after the link has gone from record 1 to record 3. The way back
// must therefore also run when an exception passes through, and the stored text and the events
// must come only after the field write has succeeded.
TEST(CellTextTest, FailedWriteBackRestoresTheRecordAndKeepsTheOldText) {
  FakeDataSet ds;
  FakeLink link;
  ValueField field(ftString, &ds, &link);
  TextGrid g;
  g.BindColumnToRecords(0, &field, &link);
  link.Active = 1;
  ds.FailEdit = true;
  TCellInfo* cell = CellAt(g, 3, 0);
  EXPECT_THROW(cell->SetText(u"refused"), Exception);
  EXPECT_EQ(link.Active, 1);
  EXPECT_EQ(ds.Posts, 0) << "a half-written record is not posted";
  EXPECT_EQ(GridAccess::StoredText(cell), u"");
  EXPECT_TRUE(g.Changes.empty());
  GridAccess::SetField(g.Columns(0), nullptr);
}

// The position of "returned" in the log shows the timing. Without the delay both events come
// before SetText returns; with it they wait for the event loop, still in the order change, then
// update.
TEST(CellTextTest, EventsAreDeferredWithDelayFireEventAndImmediateWithout) {
  for (bool delay : {false, true}) {
    SCOPED_TRACE(delay ? "deferred" : "immediate");
    TextGrid g;
    g.SetDelayFireEvent(delay);
    std::vector<String> log;
    g.SetOnChange([&](TObject* Sender, Integer Row, Integer Col) {
      EXPECT_EQ(Sender, &g);
      log.push_back(u"change " + IntToStr(Row) + u"," + IntToStr(Col));
    });
    g.SetOnUpdateData([&](TObject*, Integer Row, Integer Col) {
      log.push_back(u"update " + IntToStr(Row) + u"," + IntToStr(Col));
    });
    CellAt(g, 2, 3)->SetText(u"x");
    log.push_back(u"returned");
    // Runs the queued events of the deferred pass; in the immediate pass the log is already
    // complete.
    QCoreApplication::processEvents();
    const std::vector<String> immediate{u"change 2,3", u"update 2,3", u"returned"};
    const std::vector<String> deferred{u"returned", u"change 2,3", u"update 2,3"};
    EXPECT_EQ(log, delay ? deferred : immediate);
  }
}

// The inner block destroys the grid while its event is still queued. Running the queue afterwards
// must not call a handler of the dead grid.
TEST(CellTextTest, DeferredEventOfAGridFreedMeanwhileIsDropped) {
  int fired = 0;
  {
    TextGrid g;
    g.SetDelayFireEvent(true);
    g.SetOnChange([&](TObject*, Integer, Integer) { ++fired; });
    g.SetOnUpdateData(nullptr);
    CellAt(g, 0, 0)->SetText(u"x");
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 0);
}

// WM_USER + 115 raises the change event and WM_USER + 118 the update event, with the row in WParam
// and the column in LParam, here 7 and 4. The number 116 lies between them and must be left for
// others, so a range test would be wrong.
TEST(CellTextTest, GridMessageHandlerAnswersOnlyItsOwnMessages) {
  TextGrid g;
  TMessage m;
  m.Msg = WM_USER + 115;
  m.WParam = 7;
  m.LParam = 4;
  EXPECT_TRUE(g.HandleGridMessage(m));
  m.Msg = WM_USER + 118;
  EXPECT_TRUE(g.HandleGridMessage(m));
  m.Msg = WM_USER + 116;
  EXPECT_FALSE(g.HandleGridMessage(m));
  ASSERT_EQ(g.Changes.size(), 1u);
  EXPECT_EQ(g.Changes[0], (TRowCol{7, 4}));
  ASSERT_EQ(g.Updates.size(), 1u);
}

TEST(CellTextTest, HandlerThatFreesTheCellDoesNotBreakTheSetter) {
  TextGrid g;
  // The handler deletes the very cell whose SetText is still running, so after the change event
  // the setter may not touch its own members. The list slot is set to null as well, or the grid
  // would be left with a pointer to a deleted cell.
  g.SetOnChange([&](TObject*, Integer Row, Integer Col) {
    const Integer index = Row * g.GetCols() + Col;
    delete g.GetCellList()->Get(index);
    g.GetCellList()->Put(index, nullptr);
  });
  CellAt(g, 1, 1)->SetText(u"gone");
  EXPECT_EQ(g.GetCellList()->Get(1 * g.GetCols() + 1), nullptr);
  EXPECT_EQ(g.Updates.size(), 1u) << "the second event still arrives";
}

// The item index follows the text: "green" is the second item and gives 1, while "blue" is not in
// the list and gives -1. The index in the record must agree with the getter.
TEST(CellTextTest, ComboTextSelectsItsItem) {
  TextGrid g;
  g.Columns(0)->SetCellType(ctCombo);
  TCellInfo* cell = CellAt(g, 0, 0);
  TKelStrings items;
  items.Add(u"red");
  items.Add(u"green");
  cell->SetItems(items);
  cell->SetText(u"green");
  EXPECT_EQ(cell->GetItemIndex(), 1);
  EXPECT_EQ(GridAccess::Record(cell)->FItemIndex, 1);
  cell->SetText(u"blue");
  EXPECT_EQ(cell->GetItemIndex(), -1);
  EXPECT_EQ(GridAccess::Record(cell)->FItemIndex, -1);
}

// Names are compared without regard to case, and a cell is not compared with itself, so "Total"
// may become "TOTAL". A second cell asking for "total" keeps its old name, and the user gets one
// message.
TEST(CellTextTest, RenamingToOwnNameInOtherCaseIsAcceptedADuplicateIsRefused) {
  test::BoundGrid g;
  TCellInfo* a = CellAt(g, 0, 0);
  TCellInfo* b = CellAt(g, 1, 0);
  a->SetName(u"Total");
  a->SetName(u"TOTAL");
  EXPECT_EQ(a->GetName(), u"TOTAL");
  EXPECT_TRUE(g.Messages.empty());

  b->SetName(u"total");
  EXPECT_EQ(b->GetName(), u"");
  EXPECT_EQ(a->GetName(), u"TOTAL");
  ASSERT_EQ(g.Messages.size(), 1u);
  EXPECT_EQ(g.Messages[0], u"名为 total 的单元格已经存在");
  EXPECT_EQ(g.LastCaption, u"提示");
  EXPECT_EQ(g.LastFlags, 64);

  // While loading, a clash is settled the other way round: the new cell takes the name, the
  // earlier holder loses it, and names stay unique.
  b->SetLoading(true);
  b->SetName(u"total");
  EXPECT_EQ(b->GetName(), u"total") << "while loading the newcomer wins";
  EXPECT_EQ(a->GetName(), u"");
  b->SetLoading(false);

  // The name must be given up here first, or the next line would be refused as a duplicate of
  // "total".
  b->SetName(u"");
  a->SetName(u"Total");
  EXPECT_EQ(a->GetName(), u"Total") << "the cleared name is free again";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
