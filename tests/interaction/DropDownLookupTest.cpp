// The lookup list end to end over SQLite: a grid cell bound to a lookup
// field drops down the lookup table's names, from its editor or from its
// own button without an editor; a click picks one and writes its key into
// the record; Esc in the editor puts the name and the key back.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/data/DB.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/SqlDataSet.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Two tables in a temporary SQLite file: people with a city key, and the
// cities; a grid shows the people with the city's name through a lookup
// field.
struct LookupSheet {
  QTemporaryDir Dir;
  TSqlDataSet Cities, People;
  TStringField City;
  TDataSource Src;
  TForm Form{nullptr};
  TKelGrid* G = nullptr;

  LookupSheet() {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup_test"));
      db.setDatabaseName(Dir.filePath(QStringLiteral("l.db")));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      for (const char* sql : {"CREATE TABLE city (id INTEGER PRIMARY KEY, title VARCHAR(20))",
                              "INSERT INTO city (title) VALUES ('Oslo'), ('Rome'), ('Lima')",
                              "CREATE TABLE person (id INTEGER PRIMARY KEY, name VARCHAR(20), city_id INTEGER)",
                              "INSERT INTO person (name, city_id) VALUES ('Ann', 1), ('Bob', 2)"})
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
    Cities.SetConnectionName(u"lookup_test");
    Cities.SetTableName(u"city");
    Cities.Open();
    People.SetConnectionName(u"lookup_test");
    People.SetTableName(u"person");
    City.SetFieldName(u"city");
    City.SetFieldKind(fkLookup);
    City.SetLookupDataSet(&Cities);
    City.SetKeyFields(u"city_id");
    City.SetLookupKeyFields(u"id");
    City.SetLookupResultField(u"title");
    City.SetDataSet(&People);
    Src.SetDataSet(&People);
    Form.SetBounds(0, 0, 600, 400);
    G = new TKelGrid(&Form);
    G->SetParent(&Form);
    G->SetBounds(0, 0, 500, 300);
    G->SetCols(2);
    G->Columns(0)->SetFieldName(u"name");
    G->Columns(1)->SetFieldName(u"city");
    G->SetDataSource(&Src);
    People.Open();
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    Form.Show();
    G->SetFocus();
    ProcessMessages();
  }
  ~LookupSheet() {
    if (People.GetState() != dsBrowse) People.Cancel();
    // The grid lets go of the dataset before the dataset goes.
    delete G;
  }
  QWidget* W() { return GetWindowWidget(G->GetHandle()); }
  // A click on the list's item Index.
  static void ClickItem(TPopupEditListbox* List, Integer Index) {
    const TRect item = List->ItemRect(Index);
    QTest::mouseClick(GetWindowWidget(List->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                      QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
    ProcessMessages();
  }
};

TEST(DropDownLookup, PicksANameAndWritesItsKey) {
  {
    LookupSheet s;
    ASSERT_EQ(s.G->GetCellText(0, 1), u"Oslo");
    s.G->SetFocusCell(0, 1);
    QTest::keyClick(s.W(), Qt::Key_F2);
    ProcessMessages();
    auto* ed = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(s.G->GetInplaceEditor()));
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->GetEditStyle(), esPickList);
    QWidget* ew = GetWindowWidget(ed->GetHandle());
    const TRect button = ed->ButtonRect();
    QTest::mouseClick(ew, Qt::LeftButton, Qt::NoModifier, QPoint((button.Left + button.Right) / 2, button.Bottom / 2));
    ProcessMessages();
    ASSERT_TRUE(ed->GetListVisible());
    TPopupEditListbox* list = ed->GetPickList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItems()->Get(2), u"Lima");
    EXPECT_EQ(list->GetItemIndex(), 0) << "the list opens on the record's name";
    EXPECT_EQ(s.Cities.GetRecNo(), 1) << "walking the lookup table put it back";
    // A click on Lima picks it: the record's key follows the name.
    LookupSheet::ClickItem(list, 2);
    EXPECT_FALSE(ed->GetListVisible());
    EXPECT_EQ(ed->GetText(), u"Lima");
    EXPECT_EQ(s.G->GetCellText(0, 1), u"Lima");
    EXPECT_EQ(s.People.FieldByName(u"city_id")->GetAsInteger(), 3);
    // Esc puts the name and the key back.
    QTest::keyClick(ew, Qt::Key_Escape);
    ProcessMessages();
    EXPECT_FALSE(s.G->GetEditorMode());
    EXPECT_EQ(s.G->GetCellText(0, 1), u"Oslo");
    EXPECT_EQ(s.People.FieldByName(u"city_id")->GetAsInteger(), 1);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("lookup_test"));
}

// Without an editor: the cell's own drop-down button opens the grid's list
// of the lookup names, and a click on one writes its key.
TEST(DropDownLookup, TheCellsButtonDropsTheNamesDownWithoutAnEditor) {
  {
    LookupSheet s;
    s.G->Columns(1)->SetCellType(ctCombo);
    TKelGridOptions o = s.G->GetOptions();
    o.Include(kgoAlwaysShowButton);
    s.G->SetOptions(o);
    ProcessMessages();
    const TRect cell = s.G->CellRect(1, 1);
    const QPoint button(cell.Right - 5, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, button);
    ProcessMessages();
    EXPECT_FALSE(s.G->GetEditorMode());
    ASSERT_TRUE(s.G->GetListVisible());
    TPopupEditListbox* list = s.G->GetPopupPickList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItems()->Get(0), u"Oslo");
    EXPECT_EQ(list->GetItemIndex(), 1) << "on Bob's city";
    LookupSheet::ClickItem(list, 2);
    EXPECT_FALSE(s.G->GetListVisible());
    EXPECT_EQ(s.People.FieldByName(u"name")->GetAsString(), u"Bob");
    EXPECT_EQ(s.People.FieldByName(u"city_id")->GetAsInteger(), 3);
    EXPECT_EQ(s.G->GetCellText(1, 1), u"Lima");
  }
  QSqlDatabase::removeDatabase(QStringLiteral("lookup_test"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
