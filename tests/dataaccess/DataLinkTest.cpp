// The data link: its record window, the active record and the
// notifications it hears, and the lifetimes of dataset, source and link.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Writes down each notification as a word.
class LogLink : public TDataLink {
 public:
  // Notifications in the order they were heard. The tests compare the whole list, so a word too
  // many, too few or out of order fails.
  std::vector<std::string> Log;

 protected:
  // The word comes from the link's state at the moment it is told, so the log also shows that the
  // state was already switched before the call.
  void ActiveChanged() override { Log.push_back(GetActive() ? "active" : "inactive"); }
  void DataSetChanged() override { Log.push_back("changed"); }
  void DataSetScrolled(Integer Distance) override { Log.push_back("scrolled " + std::to_string(Distance)); }
  void EditingChanged() override { Log.push_back(GetEditing() ? "editing" : "browsing"); }
  // A null Field stands for the record as a whole and logs a bare "record"; a write to one field
  // logs its name too, as in "record name".
  void RecordChanged(TField* Field) override {
    Log.push_back(Field ? "record " + StringToUtf8(Field->GetFieldName()) : "record");
  }
  void UpdateData() override { Log.push_back("update"); }
  void LayoutChanged() override { Log.push_back("layout"); }
};

// A dataset, source and link wired together. Members are destroyed in reverse order: the link
// leaves first, then the source, then the dataset they lean on.
struct Bound {
  std::unique_ptr<TMemDataSet> DataSet;
  TDataSource Source;
  LogLink Link;
  // The link is bound before Open and so hears the opening. The log is emptied last, so that a
  // test sees just what it causes itself.
  explicit Bound(int Count) : DataSet(Numbers(Count)) {
    Source.SetDataSet(DataSet.get());
    Link.SetDataSource(&Source);
    DataSet->Open();
    Link.Log.clear();
  }
  // Reads through the field, which follows the link's active record rather than the cursor: after
  // SetActiveRecord(0) this is the record at the top of the window.
  String Name() { return DataSet->FieldByName(u"name")->GetAsString(); }
};

TEST(DataLink, WindowFollowsTheCurrentRecordAndActiveRecordReadsWithoutScrolling) {
  Bound b(10);
  // Four rows over ten records: the window starts on records 1..4 with the cursor on row 0. Rows
  // count from 0, record numbers from 1.
  b.Link.SetBufferCount(4);
  EXPECT_EQ(b.Link.GetRecordCount(), 4);
  EXPECT_EQ(b.Link.GetActiveRecord(), 0);
  b.DataSet->MoveBy(5);  // record 6: the window moves to records 3..6
  EXPECT_EQ(b.Link.GetActiveRecord(), 3);
  // The distance is how far the window moved, not the cursor. The cursor went five records, but
  // the window's first record went from 1 to 3.
  EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"scrolled 2"}));
  b.Link.Log.clear();
  // Row 0 of the window 3..6 is record 3. The cursor stays on record 6, and the empty log below
  // shows that nobody is told.
  b.Link.SetActiveRecord(0);
  EXPECT_EQ(b.Name(), u"n3");
  b.Link.SetActiveRecord(9);  // outside the window: ignored
  EXPECT_EQ(b.Name(), u"n3");
  // Row 3 is the cursor's own row, so reads are back on record 6 before the next move.
  b.Link.SetActiveRecord(3);
  EXPECT_EQ(b.Name(), u"n6");
  EXPECT_TRUE(b.Link.Log.empty());
  // The window slides to records 7..10, which keeps record 10 on the last row, 3.
  b.DataSet->Last();
  EXPECT_EQ(b.Link.GetActiveRecord(), 3);
  EXPECT_EQ(b.Name(), u"n10");
  // A window larger than the set holds every record.
  b.Link.SetBufferCount(50);
  EXPECT_EQ(b.Link.GetRecordCount(), 10);
  // The row count is limited by the ten records, not the buffer of 50, and the cursor on record 10
  // now stands on row 9.
  EXPECT_EQ(b.Link.GetActiveRecord(), 9);
  b.Link.SetActiveRecord(0);
  EXPECT_EQ(b.Name(), u"n1");
}

TEST(DataLink, EditingWritingPostingAndCancellingAreTold) {
  Bound b(3);
  TField* name = b.DataSet->FieldByName(u"name");
  b.DataSet->Edit();
  name->SetAsString(u"x");
  b.DataSet->Post();
  // Edit gives the first two words, the write gives "record name", and Post the rest. "update"
  // comes before "browsing", so a link can still hand over its input while the record is being
  // edited.
  EXPECT_EQ(b.Link.Log,
            (std::vector<std::string>{"editing", "record", "record name", "update", "browsing", "changed"}));
  b.Link.Log.clear();
  b.DataSet->Edit();
  b.DataSet->Cancel();
  // Cancel sends no "update", because input that is about to be thrown away need not be collected.
  EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"editing", "record", "browsing", "changed"}));
  // The cancel goes back to the posted "x", not to the "n1" the record was opened with.
  EXPECT_EQ(b.Name(), u"x");
}

TEST(DataLink, DisabledControlsHearOneChangeAtTheEnd) {
  Bound b(5);
  // The calls nest: two disables need two enables before the links hear anything again.
  b.DataSet->DisableControls();
  b.DataSet->DisableControls();
  b.DataSet->Last();
  b.DataSet->Edit();
  b.DataSet->FieldByName(u"name")->SetAsString(u"y");
  b.DataSet->Post();
  b.DataSet->EnableControls();
  // One disable is still open here, so the move, the edit, the write and the post have all stayed
  // unheard.
  EXPECT_TRUE(b.Link.Log.empty());
  b.DataSet->EnableControls();
  // The four silent steps arrive as a single "changed"; what happened in between is not replayed.
  EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"changed"}));
  b.Link.Log.clear();
  b.DataSet->EnableControls();  // unbalanced: nothing
  EXPECT_TRUE(b.Link.Log.empty());
}

TEST(DataLink, InsertAddsAPositionThatCancelTakesAway) {
  Bound b(3);
  b.Link.SetBufferCount(10);
  // The cursor stands on record 2, so Insert opens the new record in front of it and n2 moves
  // down.
  b.DataSet->SetRecNo(2);
  b.DataSet->Insert();
  EXPECT_EQ(b.DataSet->GetState(), dsInsert);
  // The record count leaves out the pending record while the position count includes it: 3 against
  // 4. The link's rows go by positions.
  EXPECT_EQ(b.DataSet->GetRecordCount(), 3);
  EXPECT_EQ(b.DataSet->GetPositionCount(), 4);
  EXPECT_EQ(b.Link.GetRecordCount(), 4);
  // The new record took over position 2, which is row 1 of a window that starts at record 1.
  EXPECT_EQ(b.Link.GetActiveRecord(), 1);
  EXPECT_TRUE(b.DataSet->FieldByName(u"name")->GetIsNull());
  b.Link.SetActiveRecord(2);  // the records after the new one moved down
  EXPECT_EQ(b.Name(), u"n2");
  // Back to the new record's row before the cancel. Once that position is gone, row 1 holds n2
  // again.
  b.Link.SetActiveRecord(1);
  b.DataSet->Cancel();
  EXPECT_EQ(b.Link.GetRecordCount(), 3);
  EXPECT_EQ(b.Name(), u"n2");
}

TEST(DataLink, PostStepsWithoutResynchronisingLeaveTheWindowAlone) {
  Bound b(3);
  b.Link.SetBufferCount(10);
  // Append opens the new record after the last one, at row 3. The log is emptied further down, so
  // the notifications of the append and the write do not count.
  b.DataSet->Append();
  b.DataSet->FieldByName(u"name")->SetAsString(u"new");
  b.Link.Log.clear();
  int before = 0, after = 0;
  b.DataSet->SetBeforePost([&](TDataSet*) { ++before; });
  b.DataSet->SetAfterPost([&](TDataSet*) { ++after; });
  // The post is carried out here in separate calls instead of through Post. The order matters:
  // links hand over their input first, then the event before the post, the write, and the finish.
  b.DataSet->UpdateRecord();
  b.DataSet->DataEvent(deCheckBrowseMode, 0);
  b.DataSet->DoBeforePost();
  b.DataSet->PostRecordData();
  b.DataSet->FinishPost();
  // A full Post would add "changed" at the end. Its absence shows that the links were not made to
  // read the window again, and the row stays at 3.
  EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"update", "browsing"}));
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(b.DataSet->GetRecordCount(), 4);
  EXPECT_EQ(b.Link.GetActiveRecord(), 3);
  EXPECT_EQ(b.Name(), u"new");
}

// A link edits record 2 through its active record and leaves its active
// record on record 1: every move of the cursor, and a write on record 1,
// posts record 2 first (before BeforeScroll), and a move counts from
// record 1, where the cursor stands.
TEST(DataLink, AMoveOrAWriteAwayFromThePendingRecordPostsItFirst) {
  struct Case {
    const char* Name;
    // The operation under test. It also gets a bookmark of record 3, which the GotoBookmark case
    // uses and the others ignore.
    std::function<void(TDataSet&, TBookmark)> Op;
    // Where the cursor ends, after an edit and after an insert (which puts
    // a record before record 2).
    Integer AfterEdit, AfterInsert;
  };
  // Moves that count positions end in the same place either way: MoveBy(2) goes from 1 to 3. Moves
  // that seek a certain record end one further after an insert: the bookmark of record 3 leads to
  // 4, id 4 is found at 5, and Last gives 6.
  const Case cases[] = {
      {"MoveBy", [](TDataSet& D, TBookmark) { D.MoveBy(2); }, 3, 3},
      {"Next", [](TDataSet& D, TBookmark) { D.Next(); }, 2, 2},
      {"Prior", [](TDataSet& D, TBookmark) { D.Prior(); }, 1, 1},
      {"First", [](TDataSet& D, TBookmark) { D.First(); }, 1, 1},
      {"Last", [](TDataSet& D, TBookmark) { D.Last(); }, 5, 6},
      {"RecNo", [](TDataSet& D, TBookmark) { D.SetRecNo(4); }, 4, 4},
      {"GotoBookmark", [](TDataSet& D, TBookmark B) { D.GotoBookmark(B); }, 3, 4},
      {"Locate", [](TDataSet& D, TBookmark) { D.Locate(u"id", {Variant(4)}); }, 4, 5},
      {"write", [](TDataSet& D, TBookmark) { D.FieldByName(u"name")->SetAsString(u"one"); }, 1, 1},
  };
  for (const Case& k : cases) {
    for (const bool inserting : {false, true}) {
      const std::string name = std::string(k.Name) + (inserting ? " after an insert" : " after an edit");
      Bound b(5);
      b.Link.SetBufferCount(10);
      b.DataSet->SetRecNo(3);
      // Taken before the insert, so the bookmark has to follow its record when that moves from
      // position 3 to 4.
      const TBookmark third = b.DataSet->GetBookmark();
      b.DataSet->First();
      std::vector<std::string> order;
      // Both handlers are set after First, so its scroll does not get into the order.
      b.DataSet->SetBeforePost([&](TDataSet*) { order.push_back("post"); });
      b.DataSet->SetBeforeScroll([&](TDataSet*) { order.push_back("scroll"); });
      // The pending record: record 2 edited, or a new record before it.
      b.Link.SetActiveRecord(1);
      // Both calls act on the link's active record, row 1, although the cursor is on record 1.
      inserting ? b.DataSet->Insert() : b.DataSet->Edit();
      b.DataSet->FieldByName(u"name")->SetAsString(u"two");
      // The link looks at record 1 again while the pending record stays open on row 1. The
      // operation below starts from this split.
      b.Link.SetActiveRecord(0);
      ASSERT_EQ(b.Name(), u"n1") << name;
      k.Op(*b.DataSet, third);
      EXPECT_EQ(b.DataSet->Posts, 1) << name;
      // front() on an empty vector is undefined, so an empty order must end the test here.
      ASSERT_FALSE(order.empty()) << name;
      EXPECT_EQ(order.front(), "post") << name;
      EXPECT_EQ(b.DataSet->GetRecordCount(), inserting ? 6 : 5) << name;
      // The index counts from 0: 1 is the second position, which holds the edited record as well
      // as the inserted one.
      EXPECT_EQ(VarToStr(b.DataSet->StoredValue(1, b.DataSet->FieldByName(u"name"))), u"two") << name;
      EXPECT_EQ(b.DataSet->GetRecNo(), inserting ? k.AfterInsert : k.AfterEdit) << name;
      if (std::string(k.Name) == "write") {
        // A write does not end in browsing: record 2 is posted, then record 1 goes into edit
        // itself and takes the value.
        EXPECT_EQ(b.DataSet->GetState(), dsEdit) << name;
        EXPECT_EQ(b.Name(), u"one") << name;
      } else {
        EXPECT_EQ(b.DataSet->GetState(), dsBrowse) << name;
        EXPECT_EQ(order, (std::vector<std::string>{"post", "scroll"})) << name;
      }
    }
  }
}

TEST(DataLink, ActivationFollowsDataSetSourceAndEnabled) {
  // Declared before the bound trio and so destroyed after it, because the source ends up pointing
  // at this dataset.
  auto other = Numbers(2);
  Bound b(3);
  b.DataSet->Close();
  b.DataSet->Open();
  b.Source.SetEnabled(false);
  b.Source.SetEnabled(true);
  other->Open();
  b.Source.SetDataSet(other.get());  // dropped and taken up again
  // Three pairs: closing and opening, disabling and enabling the source, and changing the dataset.
  // The last pair shows that the link lets go of the old dataset even though the new one is
  // already open.
  EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"inactive", "active", "inactive", "active", "inactive", "active"}));
  EXPECT_EQ(b.Link.GetDataSet(), other.get());
}

TEST(DataLink, EachSideMayGoFirst) {
  {  // the dataset goes: the link is left inactive and unbound
    Bound b(3);
    b.DataSet.reset();
    EXPECT_FALSE(b.Link.GetActive());
    EXPECT_EQ(b.Link.GetDataSet(), nullptr);
    // Destroying an open dataset closes it, and the link hears about that once, not again when the
    // binding is undone.
    EXPECT_EQ(b.Link.Log, (std::vector<std::string>{"inactive"}));
  }
  {  // the source goes
    auto ds = Numbers(3);
    ds->Open();
    // Declared outside the inner block so that it outlives the source.
    LogLink link;
    {
      TDataSource src;
      src.SetDataSet(ds.get());
      link.SetDataSource(&src);
    }
    // The source's destructor has cleared the link's pointer to it; otherwise this would still
    // hold the address of a destroyed object.
    EXPECT_EQ(link.GetDataSource(), nullptr);
    EXPECT_FALSE(link.GetActive());
    ds->Next();  // nobody left to tell
  }
  {  // the link goes
    auto ds = Numbers(3);
    TDataSource src;
    src.SetDataSet(ds.get());
    {
      LogLink link;
      link.SetDataSource(&src);
      ds->Open();
    }
    // The link has been destroyed while the dataset was open. Had it not signed off from the
    // source, this move and the close would call into a dead object.
    ds->Next();
    ds->Close();
  }
}

TEST(DataLink, ALinkMayLeaveWhileItIsTold) {
  auto ds = Numbers(3);
  TDataSource src;
  src.SetDataSet(ds.get());
  auto second = std::make_unique<LogLink>();
  // A link that destroys another one while the dataset is telling its links about a scroll. On
  // later calls the pointer is already empty and reset() does nothing.
  struct Leaver : TDataLink {
    std::unique_ptr<LogLink>* Other = nullptr;
    void DataSetScrolled(Integer) override { Other->reset(); }
  } first;
  first.Other = &second;
  first.SetDataSource(&src);
  second->SetDataSource(&src);
  ds->Open();
  // Next starts a round of notifications, and the second link is gone before that round ends. The
  // round must therefore cope with a list that shrinks under it and must not call the freed link.
  ds->Next();
  EXPECT_EQ(second, nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
