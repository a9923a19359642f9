// A grid bound to a dataset: rows around the records with title and footer
// rows kept, the automatic columns, bound cell texts read without moving
// the dataset, the refused dataset, and the AfterRefresh hook given back
// whenever the grid lets go of the dataset.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "grid/core/KelGrid.h"
#include "platform/data/SqlDataSet.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/data/TitledSheet.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct BoundGrid {
  std::unique_ptr<TMemDataSet> Data = Numbers(10);
  TDataSource Source;
  std::unique_ptr<TKelGrid> Grid = std::make_unique<TKelGrid>();
  BoundGrid() {
    Source.SetDataSet(Data.get());
    Grid->GetHandle();
  }
  TKelGrid& G() { return *Grid; }
};

TEST(Binding, RecordRowsSitBetweenTitleAndFooterRowsThatKeepTheirCells) {
  BoundGrid b;
  TKelGrid& g = b.G();
  kelbox::test::TitleAndFooterOverIdAndName(g);
  g.SetDataSource(&b.Source);
  EXPECT_EQ(g.GetRows(), 1 + 4 + 1);  // not active yet: four record rows
  b.Data->Open();
  ASSERT_EQ(g.GetRows(), 1 + 10 + 1);
  EXPECT_EQ(g.GetCellText(0, 0), u"Head");
  EXPECT_EQ(g.GetCellText(11, 1), u"Foot");
  EXPECT_EQ(g.GetCellText(1, 1), u"n1");
  EXPECT_EQ(g.GetCellText(10, 0), u"10");
  EXPECT_EQ(g.GetDataLink()->GetBufferCount(), 10);
  EXPECT_EQ(g.GetDBNo(0, 0), -1);
  EXPECT_EQ(g.GetDBNo(11, 0), -1);
  EXPECT_EQ(g.GetDBNo(3, 1), 2);
  EXPECT_EQ(g.GetActiveRow(1), 1);
  // Reading a record leaves the dataset where it was.
  b.Data->SetRecNo(4);
  EXPECT_EQ(g.GetCellText(8, 1), u"n8");
  EXPECT_EQ(b.Data->GetRecNo(), 4);
  EXPECT_EQ(g.GetDataLink()->GetActiveRecord(), 3);
  // A new record adds a row; the footer moves down with its cell.
  b.Data->Append();
  EXPECT_EQ(g.GetRows(), 1 + 11 + 1);
  b.Data->FieldByName(u"name")->SetAsString(u"n11");
  b.Data->Post();
  EXPECT_EQ(g.GetRows(), 1 + 11 + 1);
  EXPECT_EQ(g.GetCellText(12, 1), u"Foot");
  EXPECT_EQ(g.GetCellText(11, 1), u"n11");
  b.Data->Delete();
  b.Data->Delete();
  EXPECT_EQ(g.GetRows(), 1 + 9 + 1);
  EXPECT_EQ(g.GetCellText(10, 1), u"Foot");
  // An empty dataset keeps one record row; a closed one four.
  while (!b.Data->IsEmpty()) b.Data->Delete();
  EXPECT_EQ(g.GetRows(), 1 + 1 + 1);
  EXPECT_FALSE(g.IsBodyDBCell(1, 0));
  b.Data->Close();
  EXPECT_EQ(g.GetRows(), 1 + 4 + 1);
  EXPECT_EQ(g.GetCellText(5, 1), u"Foot");
}

TEST(Binding, MergedHeadingsContinueDownTheRecordsOnlyWithAutoMerge) {
  for (const bool autoMerge : {false, true}) {
    SCOPED_TRACE(autoMerge);
    BoundGrid b;
    TKelGrid& g = b.G();
    g.SetRows(3);
    g.SetCols(3);
    g.SetTitleRows(1);
    if (autoMerge) {
      TKelGridOptions o = g.GetOptions();
      o.Include(kgoAutoMerge);
      g.SetOptions(o);
    }
    g.Cells(0, 0)->SetCols(2);
    g.SetDataSource(&b.Source);
    b.Data->Open();
    ASSERT_EQ(g.GetRows(), 11);
    EXPECT_EQ(g.Cells(0, 0)->GetCols(), 2);
    for (Integer r : {1, 10}) EXPECT_EQ(g.Cells(r, 0)->GetCols(), autoMerge ? 2 : 1) << r;
    EXPECT_EQ(g.Cells(5, 2)->GetCols(), 1);
  }
}

TEST(Binding, WithoutTitleRowsTheColumnsAreTheVisibleFields) {
  BoundGrid b;
  TKelGrid& g = b.G();
  b.Data->Open();
  b.Data->FieldByName(u"id")->SetVisible(false);
  b.Data->FieldByName(u"name")->SetDisplayLabel(u"Name");
  g.SetDataSource(&b.Source);
  ASSERT_EQ(g.GetCols(), 1);
  EXPECT_EQ(g.Columns(0)->GetFieldName(), u"name");
  EXPECT_EQ(g.Columns(0)->GetTitle()->GetCaption(), u"Name");
  EXPECT_EQ(g.GetRows(), 10);
  EXPECT_EQ(g.GetCellText(9, 0), u"n10");
  EXPECT_EQ(g.GetSelectedField(), b.Data->FieldByName(u"name"));
  // A label changed later reaches the column title.
  b.Data->FieldByName(u"name")->SetDisplayLabel(u"Full name");
  EXPECT_EQ(g.Columns(0)->GetTitle()->GetCaption(), u"Full name");
}

TEST(Binding, AUnidirectionalDataSetIsRefusedAndTheOldBindingStays) {
  BoundGrid b;
  TKelGrid& g = b.G();
  b.Data->Open();
  g.SetDataSource(&b.Source);
  auto forward = Numbers(2);
  forward->SetUnidirectional(true);
  TDataSource other;
  other.SetDataSet(forward.get());
  EXPECT_THROW(g.SetDataSource(&other), EDatabaseError);
  EXPECT_EQ(g.GetDataSource(), &b.Source);
  EXPECT_EQ(g.GetRows(), 10);
}

TEST(Binding, TheRefreshHookIsGivenBackAndNeverChainedToItself) {
  BoundGrid b;
  b.Data->Open();
  int user = 0;
  b.Data->SetAfterRefresh([&](TDataSet*) { ++user; });
  b.G().SetDataSource(&b.Source);
  b.Data->Refresh();
  EXPECT_EQ(user, 1);
  // Letting go and taking up the same source again: still one call.
  b.G().SetDataSource(nullptr);
  b.G().SetDataSource(&b.Source);
  b.Data->Refresh();
  EXPECT_EQ(user, 2);
  // A second grid on the same dataset; the first one goes.
  TKelGrid second;
  second.GetHandle();
  second.SetDataSource(&b.Source);
  b.Grid.reset();
  b.Data->Refresh();
  EXPECT_EQ(user, 3);
  // The second one lets go: the user's handler is the dataset's again.
  second.SetDataSource(nullptr);
  b.Data->Refresh();
  EXPECT_EQ(user, 4);
}

TEST(Binding, ADestroyedGridLeavesItsFormerDataSetSafe) {
  auto ds = Numbers(3);
  TDataSource src;
  src.SetDataSet(ds.get());
  ds->Open();
  {
    TKelGrid g;
    g.GetHandle();
    g.SetDataSource(&src);
    EXPECT_EQ(g.GetRows(), 3);
  }
  ds->Refresh();  // no handler of the grid left behind
  ds->Next();
  ds->Close();
  EXPECT_FALSE(static_cast<bool>(ds->GetAfterRefresh()));
}

TEST(Binding, TheSourceOrTheDataSetMayGoBeforeTheGrid) {
  BoundGrid b;
  b.Data->Open();
  b.G().SetDataSource(&b.Source);
  b.Data.reset();  // the dataset goes: four record rows, no hook to give back
  EXPECT_EQ(b.G().GetRows(), 4);
  EXPECT_FALSE(b.G().DataLinkActive());
  auto ds = Numbers(2);
  ds->Open();
  {
    TDataSource src;
    src.SetDataSet(ds.get());
    b.G().SetDataSource(&src);
    EXPECT_EQ(b.G().GetRows(), 2);
  }
  EXPECT_EQ(b.G().GetDataSource(), nullptr);
  ds->Refresh();
}

TEST(Binding, AFooterTotalKeepsCoveringExactlyTheRecordRowsThroughRebuilds) {
  BoundGrid b;
  TKelGrid& g = b.G();
  g.SetCols(2);
  g.SetTitleRows(1);
  g.SetFooterRows(1);
  g.Columns(0)->SetFieldName(u"id");
  g.Columns(1)->SetFieldName(u"name");
  g.SetDataSource(&b.Source);
  b.Data->Open();
  ASSERT_EQ(g.GetRows(), 1 + 10 + 1);
  // A total over the records and, beside it, one that reads the total (a
  // reference into the footer rows).
  g.Cells(11, 0)->SetText(u"=SUM(A2:A11)");
  g.Cells(11, 1)->SetText(u"=A12*2");
  int nextId = 11;
  for (int i = 0; i < 10; ++i) {
    if (i % 3 == 2) {
      b.Data->Last();
      b.Data->Delete();
    } else {
      b.Data->Append();
      b.Data->FieldByName(u"id")->SetAsInteger(nextId++);
      b.Data->Post();
    }
    b.Data->Refresh();
    const Integer n = b.Data->GetRecordCount();
    ASSERT_EQ(g.GetRows(), 1 + n + 1) << "round " << i;
    Integer sum = 0;
    for (Integer r = 1; r <= n; ++r) sum += StrToInt(g.GetCellText(r, 0));
    EXPECT_EQ(g.Cells(n + 1, 0)->GetText(), u"=SUM(A2:A" + IntToStr(n + 1) + u")") << "round " << i;
    EXPECT_EQ(g.Cells(n + 1, 1)->GetText(), u"=A" + IntToStr(n + 2) + u"*2") << "round " << i;
    EXPECT_EQ(VarToStr(g.Cells(n + 1, 0)->GetFormulaValue()), IntToStr(sum)) << "round " << i;
    EXPECT_EQ(VarToStr(g.Cells(n + 1, 1)->GetFormulaValue()), IntToStr(2 * sum)) << "round " << i;
  }
  // Down to a single record row and back: the range neither collapses onto
  // nor loses its first row.
  while (!b.Data->IsEmpty()) b.Data->Delete();
  ASSERT_EQ(g.GetRows(), 3);
  EXPECT_EQ(g.Cells(2, 0)->GetText(), u"=SUM(A2:A2)");
  b.Data->Append();
  b.Data->FieldByName(u"id")->SetAsInteger(5);
  b.Data->Post();
  b.Data->Append();
  b.Data->FieldByName(u"id")->SetAsInteger(7);
  b.Data->Post();
  ASSERT_EQ(g.GetRows(), 4);
  EXPECT_EQ(g.Cells(3, 0)->GetText(), u"=SUM(A2:A3)");
  EXPECT_EQ(VarToStr(g.Cells(3, 0)->GetFormulaValue()), u"12");
}

TEST(Binding, ReadOnlyCellsFollowTheirFields) {
  TMemDataSet data({{u"id", ftInteger, 0, false, true, true}, {u"memo", ftMemo}, {u"pic", ftBlob}, {u"n", ftInteger}},
                   {{1, QStringLiteral("m"), QByteArray("x"), 5}});
  TDataSource src;
  src.SetDataSet(&data);
  TKelGrid g;
  g.GetHandle();
  data.Open();
  g.SetDataSource(&src);
  ASSERT_EQ(g.GetCols(), 4);
  EXPECT_TRUE(g.DataCellReadOnly(0, 0));   // a read-only column
  EXPECT_FALSE(g.DataCellReadOnly(0, 1));  // memos are edited
  EXPECT_TRUE(g.DataCellReadOnly(0, 2));   // other BLOBs are not
  EXPECT_FALSE(g.DataCellReadOnly(0, 3));
  EXPECT_FALSE(g.DataCellReadOnly(1, 3));  // no record there
  EXPECT_EQ(g.GetCellText(0, 1), u"m");
}

TEST(Binding, PostDataSetKeepsTheRowsWhereTheyAre) {
  BoundGrid b;
  b.Data->Open();
  b.G().SetDataSource(&b.Source);
  b.Data->Append();
  b.Data->FieldByName(u"name")->SetAsString(u"new");
  EXPECT_EQ(b.G().GetRows(), 11);
  b.G().PostDataSet();
  EXPECT_EQ(b.Data->GetState(), dsBrowse);
  EXPECT_EQ(b.Data->GetRecordCount(), 11);
  EXPECT_EQ(b.G().GetRows(), 11);
  EXPECT_EQ(b.G().GetCellText(10, 1), u"new");
}

TEST(Binding, SetCellTextWritesBoundCellsAndPostsOtherRecordsAtOnce) {
  BoundGrid b;
  TKelGrid& g = b.G();
  b.Data->Open();
  g.SetDataSource(&b.Source);
  b.Data->SetRecNo(2);
  // Another record than the active one: written and posted, the active
  // record stays.
  g.SetCellText(5, 1, u"six");
  EXPECT_EQ(b.Data->GetState(), dsBrowse);
  EXPECT_EQ(b.Data->Posts, 1);
  EXPECT_EQ(b.Data->GetRecNo(), 2);
  EXPECT_EQ(g.GetCellText(5, 1), u"six");
  // The active record stays in edit state.
  g.SetCellText(1, 1, u"two");
  EXPECT_EQ(b.Data->GetState(), dsEdit);
  EXPECT_EQ(b.Data->FieldByName(u"name")->GetAsString(), u"two");
  b.Data->Cancel();
  // A refused write sets the active record back too.
  b.Data->FailNextPost = true;
  EXPECT_THROW(g.SetCellText(7, 1, u"x"), EDatabaseError);
  EXPECT_EQ(g.GetDataLink()->GetActiveRecord(), 1);
  b.Data->Cancel();
  // Unbound positions get a cell of their own.
  g.SetCols(3);
  g.SetCellText(0, 2, u"free");
  EXPECT_EQ(g.GetCellText(0, 2), u"free");
}

TEST(Binding, ACellTextNeverOverwritesABlob) {
  TMemDataSet data({{u"pic", ftBlob}, {u"n", ftInteger}}, {{QByteArray("\x89PNG", 4), 5}});
  TDataSource src;
  src.SetDataSet(&data);
  TKelGrid g;
  g.GetHandle();
  data.Open();
  g.SetDataSource(&src);
  data.Edit();
  g.SetFieldText(data.FieldByName(u"pic"), u"typed");
  EXPECT_EQ(dynamic_cast<TBlobField*>(data.FieldByName(u"pic"))->GetBlobSize(), 4);
  g.SetFieldText(data.FieldByName(u"n"), u"7");
  EXPECT_EQ(data.FieldByName(u"n")->GetAsInteger(), 7);
}

TEST(Binding, SetActiveRecNoMovesTheDataSetWithoutMovingTheRows) {
  BoundGrid b;
  TKelGrid& g = b.G();
  b.Data->Open();
  g.SetDataSource(&b.Source);
  g.SetActiveRecNo(7);
  EXPECT_EQ(b.Data->GetRecNo(), 7);
  EXPECT_EQ(g.GetRows(), 10);
  // A new record left untouched is dropped on the way.
  b.Data->Append();
  EXPECT_EQ(g.GetRows(), 11);
  g.SetActiveRecNo(2);
  EXPECT_EQ(b.Data->GetState(), dsBrowse);
  EXPECT_EQ(b.Data->GetRecordCount(), 10);
  EXPECT_EQ(b.Data->GetRecNo(), 2);
}

TEST(Binding, MasterCellsShowAndWriteTheMastersCurrentRecord) {
  BoundGrid b;
  TKelGrid& g = b.G();
  g.SetRows(3);
  g.SetCols(2);
  g.Cells(0, 1)->SetFieldName(u"name");
  g.SetMasterDataSource(&b.Source);
  EXPECT_FALSE(g.IsMasterDBCell(0, 1));  // closed
  b.Data->Open();
  EXPECT_TRUE(g.MasterDataSetActive());
  EXPECT_TRUE(g.IsDBCell(0, 1));
  EXPECT_FALSE(g.IsMasterDBCell(0, 0));
  EXPECT_EQ(g.MasterDBField(0, 1), b.Data->FieldByName(u"name"));
  b.Data->SetRecNo(3);
  EXPECT_EQ(g.GetFieldText(g.MasterDBField(0, 1)), u"n3");
  g.SetCellText(1, 0, u"plain");
  EXPECT_EQ(g.GetCellText(1, 0), u"plain");
  EXPECT_EQ(g.GetRows(), 3);  // the master binds cells, not rows
  b.Data->Close();
  EXPECT_EQ(g.MasterDBField(0, 1), nullptr);
}

TEST(Binding, AGridOverATableOfTheDatabasePostsAndKeepsAFailedEdit) {
  QTemporaryDir dir;
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("binding_test"));
  db.setDatabaseName(dir.filePath(QStringLiteral("b.db")));
  ASSERT_TRUE(db.open());
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(9) UNIQUE NOT NULL)")));
  ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (name) VALUES ('a'), ('b'), ('c')")));
  {
    TSqlDataSet ds;
    ds.SetConnectionName(u"binding_test");
    ds.SetTableName(u"t");
    TDataSource src;
    src.SetDataSet(&ds);
    TKelGrid g;
    g.GetHandle();
    g.SetDataSource(&src);
    ds.Open();
    ASSERT_EQ(g.GetRows(), 3);
    g.SetCellText(2, 1, u"z");
    EXPECT_EQ(ds.GetState(), dsBrowse);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT name FROM t WHERE id = 3")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("z"));
    // A duplicate is refused by the database: the record keeps the user's
    // text in edit state and the active record is the one it was.
    EXPECT_THROW(g.SetCellText(1, 1, u"a"), EDatabaseError);
    EXPECT_EQ(ds.GetState(), dsEdit);
    EXPECT_EQ(g.GetCellText(1, 1), u"a");
    EXPECT_EQ(g.GetDataLink()->GetActiveRecord(), 0);
    ds.Cancel();
    EXPECT_EQ(g.GetCellText(1, 1), u"b");
    // Cancelling went back to the record that was edited; a refresh while
    // editing it posts the edit and takes up the new rows.
    EXPECT_EQ(ds.GetRecNo(), 2);
    ds.Edit();
    ds.FieldByName(u"name")->SetAsString(u"y");
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO t (name) VALUES ('d')")));
    ds.Refresh();
    EXPECT_EQ(g.GetRows(), 4);
    EXPECT_EQ(g.GetCellText(1, 1), u"y");
    EXPECT_EQ(g.GetCellText(3, 1), u"d");
  }
  db.close();
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("binding_test"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(Binding, CheckStateAndRadioItemOfBoundPositionsWithoutCellObjects) {
  BoundGrid b;
  TKelGrid& g = b.G();
  g.SetDataSource(&b.Source);
  b.Data->Open();
  ASSERT_EQ(g.GetCols(), 2);
  // A text column is checked exactly where its text is the checked value.
  g.Columns(1)->SetValueChecked(u"n3");
  g.Columns(1)->SetValueUnChecked(u"no");
  for (Integer r = 0; r < 10; ++r) EXPECT_EQ(g.GetCellChecked(r, 1), r == 2) << r;
  g.Columns(1)->SetValueUnChecked(u"n3");
  EXPECT_FALSE(g.GetCellChecked(2, 1));
  // A radio column over an integer field selects the field's value.
  g.Columns(0)->SetCellType(ctRadioButton);
  g.Columns(0)->GetItems()->Add(u"a");
  EXPECT_EQ(g.GetCellItemIndex(4, 0), 5);
  EXPECT_EQ(g.GetCellItemIndex(4, 1), -1);
  EXPECT_EQ(g.GetCellItemIndex(40, 0), -1);
  // Reading another record leaves the dataset where it was.
  EXPECT_EQ(b.Data->GetRecNo(), 1);
}

TEST(Binding, ASelectedFieldBecomesTheCurrentColumn) {
  BoundGrid b;
  TKelGrid& g = b.G();
  g.SetDataSource(&b.Source);
  b.Data->Open();
  g.SetSelectedField(b.Data->FieldByName(u"name"));
  EXPECT_EQ(g.GetCol(), 1);
  EXPECT_EQ(g.GetSelectedField(), b.Data->FieldByName(u"name"));
  g.SetSelectedField(nullptr);
  EXPECT_EQ(g.GetCol(), -1);
  EXPECT_EQ(g.GetSelectedField(), nullptr);
  // A field asking for the focus takes the grid's current column and is
  // told that the grid took the request.
  g.SetRow(2);
  TField* asking = b.Data->FieldByName(u"id");
  b.Data->DataEvent(deFocusControl, reinterpret_cast<intptr_t>(&asking));
  EXPECT_EQ(asking, nullptr);
  EXPECT_EQ(g.GetCol(), 0);
}

TEST(Binding, RebuiltRowsKeepTheViewWhereItWas) {
  BoundGrid b;
  TKelGrid& g = b.G();
  g.SetBounds(0, 0, 300, 120);
  g.SetDataSource(&b.Source);
  b.Data->Open();
  g.UpdateScrollRange();
  g.SetRow(7);
  g.ShowCell(7, 0);
  const Integer top = g.Position(sbVertical);
  ASSERT_GT(top, 0);
  ASSERT_EQ(b.Data->GetRecNo(), 8);
  // Records arrive elsewhere: the rows are rebuilt, the view stays.
  b.Data->FRows.push_back({11, QStringLiteral("n11")});
  b.Data->FRows.push_back({12, QStringLiteral("n12")});
  b.Data->Refresh();
  ASSERT_EQ(g.GetRows(), 12);
  EXPECT_EQ(g.Position(sbVertical), top);
  EXPECT_EQ(g.GetRow(), 7);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
