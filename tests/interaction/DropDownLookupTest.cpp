// The lookup list end to end over SQLite: a grid cell bound to a lookup
// field drops down the lookup table's names; a click picks one and writes
// its key into the record; Esc puts the name and the key back.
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

TEST(DropDownLookup, PicksANameAndWritesItsKey) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lookup_test"));
    db.setDatabaseName(dir.filePath(QStringLiteral("l.db")));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE city (id INTEGER PRIMARY KEY, title VARCHAR(20))")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO city (title) VALUES ('Oslo'), ('Rome'), ('Lima')")));
    ASSERT_TRUE(
        q.exec(QStringLiteral("CREATE TABLE person (id INTEGER PRIMARY KEY, name VARCHAR(20), city_id INTEGER)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO person (name, city_id) VALUES ('Ann', 1), ('Bob', 2)")));
  }
  {
    TSqlDataSet cities;
    cities.SetConnectionName(u"lookup_test");
    cities.SetTableName(u"city");
    cities.Open();
    TSqlDataSet people;
    people.SetConnectionName(u"lookup_test");
    people.SetTableName(u"person");
    TStringField city;
    city.SetFieldName(u"city");
    city.SetFieldKind(fkLookup);
    city.SetLookupDataSet(&cities);
    city.SetKeyFields(u"city_id");
    city.SetLookupKeyFields(u"id");
    city.SetLookupResultField(u"title");
    city.SetDataSet(&people);
    TDataSource src;
    src.SetDataSet(&people);

    TForm form(nullptr);
    form.SetBounds(0, 0, 600, 400);
    auto* g = new TKelGrid(&form);
    g->SetParent(&form);
    g->SetBounds(0, 0, 500, 300);
    g->SetCols(2);
    g->Columns(0)->SetFieldName(u"name");
    g->Columns(1)->SetFieldName(u"city");
    g->SetDataSource(&src);
    people.Open();
    TKelGridOptions o = g->GetOptions();
    o.Include(kgoEditing);
    g->SetOptions(o);
    form.Show();
    g->SetFocus();
    ProcessMessages();
    ASSERT_EQ(g->GetCellText(0, 1), u"Oslo");
    QWidget* gw = GetWindowWidget(g->GetHandle());
    g->SetFocusCell(0, 1);
    QTest::keyClick(gw, Qt::Key_F2);
    ProcessMessages();
    auto* ed = dynamic_cast<TInplaceEditorList*>(static_cast<TObject*>(g->GetInplaceEditor()));
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->GetEditStyle(), esPickList);
    QWidget* ew = GetWindowWidget(ed->GetHandle());
    QTest::keyClick(ew, Qt::Key_Down, Qt::AltModifier);
    ProcessMessages();
    ASSERT_TRUE(ed->GetListVisible());
    TPopupEditListbox* list = ed->GetPickList();
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItems()->Get(2), u"Lima");
    EXPECT_EQ(list->GetItemIndex(), 0) << "the list opens on the record's name";
    EXPECT_EQ(cities.GetRecNo(), 1) << "walking the lookup table put it back";
    // A click on Lima picks it: the record's key follows the name.
    const TRect item = list->ItemRect(2);
    QTest::mouseClick(GetWindowWidget(list->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                      QPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
    ProcessMessages();
    EXPECT_FALSE(ed->GetListVisible());
    EXPECT_EQ(ed->GetText(), u"Lima");
    EXPECT_EQ(g->GetCellText(0, 1), u"Lima");
    EXPECT_EQ(people.FieldByName(u"city_id")->GetAsInteger(), 3);
    // Esc puts the name and the key back.
    QTest::keyClick(ew, Qt::Key_Escape);
    ProcessMessages();
    EXPECT_FALSE(g->GetEditorMode());
    EXPECT_EQ(g->GetCellText(0, 1), u"Oslo");
    EXPECT_EQ(people.FieldByName(u"city_id")->GetAsInteger(), 1);
    people.Cancel();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("lookup_test"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
