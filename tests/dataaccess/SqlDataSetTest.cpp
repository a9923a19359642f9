// The dataset over Qt SQL, the same cases on SQLite and on PostgreSQL:
// typed fields, browsing, posting by key, the server's errors, refresh,
// lookups, master and detail, BLOBs and memos.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSqlQuery>

#include "platform/data/FieldKinds.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/dataaccess/SqlFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Gives each test a fresh customers table with five rows. The tests are parameterised by backend,
// so whatever differs between the servers has to come from the base class.
class SqlDataSetTest : public SqlFixture {
 protected:
  void SetUp() override {
    SqlFixture::SetUp();
    // A skip or a fatal failure in the base SetUp ends just that function, not this one. Without
    // the check, the statements below would run with no usable database.
    if (IsSkipped() || HasFatalFailure()) return;
    // The constraints are there for the tests of refused posts: UNIQUE and NOT NULL on the name,
    // and the check that qty is not negative.
    Exec("CREATE TABLE customers (id " + Serial() +
         ", name VARCHAR(40) NOT NULL UNIQUE, city VARCHAR(40), vip BOOLEAN, credit CURRENCY,"
         " rating DOUBLE PRECISION, born DATE, seen TIMESTAMP, notes MEMO, photo BLOB,"
         " qty INTEGER CHECK (qty >= 0))");
    const char* names[] = {"Ann", "Bob", "Cy", "Dee", "Eve"};
    // The server numbers the rows 1 to 5 in this order. City is "C" plus the id and qty is the id
    // less one, so Dee has id 4, C4 and 3. The other columns stay NULL.
    for (int i = 0; i < 5; ++i)
      Exec("INSERT INTO customers (name, city, qty) VALUES ('" + std::string(names[i]) + "', 'C" +
           std::to_string(i + 1) + "', " + std::to_string(i) + ")");
  }
  static String Name(TDataSet& ds) { return ds.FieldByName(u"name")->GetAsString(); }
};

TEST_P(SqlDataSetTest, FieldsTakeTheirKindFromTheColumnTypes) {
  // Fills Ann's row, except for photo, so that the table below also meets a Null BLOB with its
  // lower-case marker.
  Exec(
      "UPDATE customers SET vip = TRUE, credit = 1234.5678, rating = 2.5, born = '1990-02-03',"
      " seen = '2024-05-06 07:08:09', notes = '多行\nnote' WHERE name = 'Ann'");
  auto ds = Table(u"customers");
  ds->Open();
  struct Case {
    const char16_t* Field;
    TFieldType Type;
    const char16_t* Display;
  } cases[] = {
      {u"id", ftInteger, u"1"},
      {u"name", ftWideString, u"Ann"},
      {u"vip", ftBoolean, u"True"},
      {u"credit", ftCurrency, u"¥1,234.57"},
      {u"rating", ftFloat, u"2.5"},
      {u"born", ftDate, u"1990-02-03"},
      {u"seen", ftDateTime, u"2024-05-06 07:08:09"},
      {u"notes", ftMemo, u"(MEMO)"},
      {u"photo", ftBlob, u"(blob)"},
      {u"qty", ftInteger, u"0"},
  };
  // The dataset is on its first record, Ann's, and every expected text is read from there.
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Field));
    TField* f = ds->FieldByName(c.Field);
    EXPECT_EQ(f->GetDataType(), c.Type);
    EXPECT_EQ(f->GetDisplayText(), c.Display);
  }
  // Raw counts ten-thousandths: 1234.5678 is held as 12345678. The display rounds to 1,234.57,
  // while the edit text keeps all four decimals.
  EXPECT_EQ(ds->FieldByName(u"credit")->GetAsCurrency().Raw, 12345678);
  EXPECT_EQ(ds->FieldByName(u"credit")->GetText(), u"1234.5678");
  EXPECT_EQ(ds->FieldByName(u"notes")->GetAsString(), u"多行\nnote");
  EXPECT_EQ(ds->FieldByName(u"born")->GetAsDateTime(), EncodeDate(1990, 2, 3));
  EXPECT_TRUE(ds->FieldByName(u"id")->GetIsKey());
  // The mark comes from the column's NOT NULL. The key is left out, or an insert without an id
  // would be refused before the server could give one.
  EXPECT_TRUE(ds->FieldByName(u"name")->GetRequired());
  EXPECT_FALSE(ds->FieldByName(u"id")->GetRequired());  // the server numbers it
  ds->Next();
  // Bob's vip was never set. It must read as Null with an empty text, not as False.
  EXPECT_TRUE(ds->FieldByName(u"vip")->GetIsNull());
  EXPECT_EQ(ds->FieldByName(u"vip")->GetDisplayText(), u"");
  EXPECT_EQ(ds->FieldByName(u"city")->GetAsString(), u"C2");
}

TEST_P(SqlDataSetTest, BrowsesWithBofEofBookmarksAndLocate) {
  auto ds = Table(u"customers");
  ds->Open();
  EXPECT_EQ(ds->GetRecordCount(), 5);
  String seen;
  // Eof turns true when Next finds no further record, not on reaching the last one, so Eve is
  // still visited. The cursor then stays on record 5.
  for (ds->First(); !ds->GetEof(); ds->Next()) seen += Name(*ds) + u",";
  EXPECT_EQ(seen, u"Ann,Bob,Cy,Dee,Eve,");
  EXPECT_EQ(ds->GetRecNo(), 5);
  seen.clear();
  // The mirror image: Bof turns true when Prior fails on record 1, and the cursor stays there for
  // the moves below.
  for (ds->Last(); !ds->GetBof(); ds->Prior()) seen += Name(*ds) + u",";
  EXPECT_EQ(seen, u"Eve,Dee,Cy,Bob,Ann,");
  // MoveBy returns the steps really made. Three steps lead from 1 to 4; of the next ten just one
  // is possible, and running into the end sets Eof.
  EXPECT_EQ(ds->MoveBy(3), 3);
  EXPECT_EQ(ds->MoveBy(10), 1);
  EXPECT_TRUE(ds->GetEof());
  ds->SetRecNo(2);
  const TBookmark bob = ds->GetBookmark();
  ds->Last();
  ds->GotoBookmark(bob);
  EXPECT_EQ(Name(*ds), u"Bob");
  // Field names are separated by semicolons, with one value for each in the same order. Both must
  // match the same record.
  EXPECT_TRUE(ds->Locate(u"city;qty", {Variant(String(u"C4")), Variant(3)}));
  EXPECT_EQ(Name(*ds), u"Dee");
  EXPECT_FALSE(ds->Locate(u"name", {Variant(String(u"Zed"))}));
  // A search without a hit leaves the cursor where it was, on Dee.
  EXPECT_EQ(Name(*ds), u"Dee");
  EXPECT_EQ(VarToStr(ds->Lookup(u"name", {Variant(String(u"Eve"))}, u"city")), u"C5");
  EXPECT_EQ(Name(*ds), u"Dee");  // Lookup does not move
  EXPECT_THROW(ds->FieldByName(u"nope"), EDatabaseError);
}

TEST_P(SqlDataSetTest, PostWritesTheEditedRecordByItsKeyWithParameters) {
  auto ds = Table(u"customers");
  ds->Open();
  ds->SetRecNo(3);
  ds->Edit();
  // The text holds a quote that would end an SQL literal. It comes back unchanged only when it
  // travels as a parameter and not as part of the statement.
  const String hostile = u"O'Brien'); DROP TABLE customers; --";
  ds->FieldByName(u"name")->SetAsString(hostile);
  ds->FieldByName(u"qty")->SetText(u"42");
  // Three decimals fit the four that a currency keeps, so nothing is rounded: Raw is 991250.
  ds->FieldByName(u"credit")->SetText(u"99.125");
  ds->FieldByName(u"born")->SetText(u"2001-12-31");
  ds->Post();
  EXPECT_EQ(ds->GetState(), dsBrowse);
  // Still five rows: the post changed a row and added none, and the table is still there.
  EXPECT_EQ(Scalar("SELECT count(*) FROM customers"), "5");
  EXPECT_EQ(Scalar("SELECT name FROM customers WHERE id = 3"), StringToUtf8(hostile));
  EXPECT_EQ(Scalar("SELECT qty FROM customers WHERE id = 3"), "42");
  // The neighbouring row is unchanged, so the update went by the key of record 3.
  EXPECT_EQ(Scalar("SELECT name FROM customers WHERE id = 2"), "Bob");
  EXPECT_EQ(ds->FieldByName(u"credit")->GetAsCurrency().Raw, 991250);
  // What the server stored is what a fresh read sees.
  auto again = Table(u"customers");
  // A second dataset has none of the first one's values in memory and so shows what was really
  // stored.
  again->Open();
  again->SetRecNo(3);
  EXPECT_EQ(Name(*again), hostile);
  EXPECT_EQ(again->FieldByName(u"credit")->GetAsCurrency().Raw, 991250);
  EXPECT_EQ(again->FieldByName(u"born")->GetAsDateTime(), EncodeDate(2001, 12, 31));
}

TEST_P(SqlDataSetTest, InsertAndAppendTakeTheKeyTheServerGives) {
  auto ds = Table(u"customers");
  ds->Open();
  ds->SetRecNo(2);
  // The new record goes in front of Bob, at position 2.
  ds->Insert();
  ds->FieldByName(u"name")->SetAsString(u"Ivy");
  ds->Post();
  EXPECT_EQ(ds->GetRecordCount(), 6);
  // After the post the record stays where it was inserted, although its id of 6 would sort it to
  // the end.
  EXPECT_EQ(ds->GetRecNo(), 2);
  // The key was left empty. The value the server gave was read back into the record, which later
  // updates and deletes need in order to find the row.
  EXPECT_EQ(ds->FieldByName(u"id")->GetAsInteger(), 6);
  ds->Append();
  ds->FieldByName(u"name")->SetAsString(u"Jo");
  ds->FieldByName(u"vip")->SetAsBoolean(true);
  ds->Post();
  EXPECT_EQ(ds->GetRecNo(), 7);
  EXPECT_EQ(ds->FieldByName(u"id")->GetAsInteger(), 7);
  EXPECT_EQ(Scalar("SELECT name FROM customers WHERE id = 7"), "Jo");
  // An untouched new record is dropped, not written.
  ds->Append();
  // Leaving the insert posts a changed record but drops an untouched one. A post would have failed
  // here, as the required name is empty.
  ds->CheckBrowseMode();
  EXPECT_EQ(ds->GetRecordCount(), 7);
  EXPECT_EQ(Scalar("SELECT count(*) FROM customers"), "7");
}

TEST_P(SqlDataSetTest, DeleteRemovesTheRecordFromTheStoreAndTheSet) {
  auto ds = Table(u"customers");
  ds->Open();
  ds->SetRecNo(2);
  ds->Delete();
  EXPECT_EQ(ds->GetRecordCount(), 4);
  // The cursor stays at position 2, and the record that moved up into it is Cy.
  EXPECT_EQ(Name(*ds), u"Cy");
  EXPECT_EQ(Scalar("SELECT count(*) FROM customers WHERE name = 'Bob'"), "0");
  ds->Last();
  ds->Delete();
  // Nothing follows the last record, so the cursor steps back to the one before.
  EXPECT_EQ(Name(*ds), u"Dee");
  // Gone elsewhere in the meantime: the delete says so.
  Exec("DELETE FROM customers WHERE name = 'Dee'");
  // The row was removed behind the dataset's back. The delete finds nothing under that key and
  // raises instead of passing for done.
  EXPECT_THROW(ds->Delete(), EDatabaseError);
  // The record stays in the set after the failure: Ann, Cy and Dee.
  EXPECT_EQ(ds->GetRecordCount(), 3);
}

// A name that holds quotes or brackets is that name: it never reaches the
// table its inner text names, whose records stay as they were.
TEST_P(SqlDataSetTest, NamesWithQuotesAndBracketsAddressTheirOwnTable) {
  struct Case {
    const char16_t* Name;  // the bound table's name as it stands
    const char* Quoted;    // the same name in SQL
    const char* Decoy;     // the table a quoting that trusts the name would reach
  } cases[] = {
      {u"\"t\"", "\"\"\"t\"\"\"", "t"},
      {u"[victim]", "\"[victim]\"", "victim"},
      {u"a\"b", "\"a\"\"b\"", "a"},
      {u"a:b", "\"a:b\"", "a"},  // no parameter ":b" either
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    const std::string decoy = c.Decoy;
    // The decoy has the same columns as the real table, including one with a quote in its name, so
    // a statement that went astray would succeed there and show up in its rows.
    Exec("CREATE TABLE " + decoy + " (id " + Serial() + ", \"it\"\"s\" VARCHAR(20))");
    Exec("INSERT INTO " + decoy + " (\"it\"\"s\") VALUES ('decoy')");
    Exec(std::string("CREATE TABLE ") + c.Quoted + " (id " + Serial() + ", \"it\"\"s\" VARCHAR(20))");
    // Two rows against the decoy's one, so the record count alone tells which table was opened.
    Exec(std::string("INSERT INTO ") + c.Quoted + " (\"it\"\"s\") VALUES ('mine'), ('second')");
    auto ds = Table(c.Name);
    ds->Open();
    ASSERT_EQ(ds->GetRecordCount(), 2);
    TField* value = ds->FieldByName(u"it\"s");
    EXPECT_TRUE(ds->FieldByName(u"id")->GetIsKey());
    EXPECT_EQ(value->GetAsString(), u"mine");
    // An update, an insert and a delete follow, because each builds its own statement and has to
    // quote the names by itself.
    ds->Edit();
    value->SetAsString(u"edited");
    ds->Post();
    ds->Append();
    value->SetAsString(u"added");
    ds->Post();
    // The second record is the original "second". With it deleted, "edited" and "added" remain.
    ds->SetRecNo(2);
    ds->Delete();
    // Reads a table directly over the connection, without the dataset, so its quoting cannot hide
    // its own mistakes. The name must already be in SQL form.
    auto texts = [&](const std::string& Table) {
      std::string all;
      QSqlQuery q(Db());
      EXPECT_TRUE(q.exec(QString::fromStdString("SELECT \"it\"\"s\" FROM " + Table + " ORDER BY id")));
      while (q.next()) all += q.value(0).toString().toStdString() + ";";
      return all;
    };
    EXPECT_EQ(texts(c.Quoted), "edited;added;");
    EXPECT_EQ(texts(decoy), "decoy;");
    // What was written reads back through the dataset.
    auto again = Table(c.Name);
    again->Open();
    EXPECT_EQ(again->GetRecordCount(), 2);
    // Two cases share the decoy "a", so it has to go before the next round creates it again.
    Exec("DROP TABLE " + decoy);
  }
  // A name that is no table is reported as such.
  auto none = Table(u"\"customers\"");
  try {
    none->Open();
    ADD_FAILURE() << "a table named \"customers\" with its quotes was opened";
  } catch (const EDatabaseError& e) {
    // The message gives the name with its quotes, as it was set. The table customers does exist,
    // so stripping them would have opened it.
    EXPECT_EQ(e.Message(), u"Table '\"customers\"' not found");
  }
}

TEST_P(SqlDataSetTest, AFailedPostKeepsTheEditWithTheUsersValuesAndWritesNothing) {
  auto ds = Table(u"customers");
  ds->Open();
  ds->SetRecNo(2);
  ds->Edit();
  // The name belongs to record 1, so the server refuses the update of record 2.
  ds->FieldByName(u"name")->SetAsString(u"Ann");  // taken: unique
  ds->FieldByName(u"city")->SetAsString(u"Elsewhere");
  try {
    ds->Post();
    FAIL() << "the duplicate was accepted";
  } catch (const EDatabaseError& e) {
    const std::string m = StringToUtf8(e.Message());
    // Each server words the refusal in its own way; the test looks for the part that names the
    // cause.
    EXPECT_TRUE(m.find(IsSqlite() ? "UNIQUE" : "duplicate key") != std::string::npos) << m;
  }
  // The dataset stays in edit with both typed values, so the user can correct one and need not
  // enter the other again.
  EXPECT_EQ(ds->GetState(), dsEdit);
  EXPECT_EQ(Name(*ds), u"Ann");
  EXPECT_EQ(ds->FieldByName(u"city")->GetAsString(), u"Elsewhere");
  // The valid city was not written either: the row is stored as a whole or not at all.
  EXPECT_EQ(Scalar("SELECT city FROM customers WHERE name = 'Bob'"), "C2");
  // Put right, the same edit goes through.
  ds->FieldByName(u"name")->SetAsString(u"Bobby");
  // The city was not typed again, yet it arrives below as "Elsewhere", because the edit was still
  // open.
  ds->Post();
  EXPECT_EQ(Scalar("SELECT city FROM customers WHERE name = 'Bobby'"), "Elsewhere");

  // A new record refused by a check stays new and uncounted.
  ds->Append();
  ds->FieldByName(u"name")->SetAsString(u"Neg");
  ds->FieldByName(u"qty")->SetAsInteger(-1);
  // The name is new and filled in, so the refusal comes from the check on qty.
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(ds->GetState(), dsInsert);
  // The pending record does not count until it is stored, so the count stays at 5 before and after
  // the cancel.
  EXPECT_EQ(ds->GetRecordCount(), 5);
  EXPECT_EQ(ds->FieldByName(u"qty")->GetAsInteger(), -1);
  EXPECT_EQ(Scalar("SELECT count(*) FROM customers"), "5");
  ds->Cancel();
  EXPECT_EQ(ds->GetRecordCount(), 5);

  // A required field left empty is refused before the server is asked.
  ds->Append();
  ds->FieldByName(u"city")->SetAsString(u"x");
  // The name is the required field that was left empty. The record stays an insert, just as after
  // a refusal by the server.
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(ds->GetState(), dsInsert);
}

TEST_P(SqlDataSetTest, ThePostErrorHandlerRetriesOrAborts) {
  auto ds = Table(u"customers");
  ds->Open();
  int calls = 0;
  // The handler runs while the record is still open, so it can correct the value and ask for
  // another attempt through action.
  ds->SetOnPostError([&](TDataSet* d, EDatabaseError&, TDataAction& action) {
    ++calls;
    d->FieldByName(u"qty")->SetAsInteger(7);
    action = daRetry;
  });
  ds->Edit();
  ds->FieldByName(u"qty")->SetAsInteger(-5);
  ds->Post();
  // One call for two attempts: the first failed on -5, the second went through with 7.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Scalar("SELECT qty FROM customers WHERE name = 'Ann'"), "7");
  ds->SetOnPostError([](TDataSet*, EDatabaseError&, TDataAction& action) { action = daAbort; });
  ds->Edit();
  ds->FieldByName(u"qty")->SetAsInteger(-5);
  // daAbort ends the post with EAbort in place of the server's error. The edit stays open, as
  // after an unhandled failure.
  EXPECT_THROW(ds->Post(), EAbort);
  EXPECT_EQ(ds->GetState(), dsEdit);
}

TEST_P(SqlDataSetTest, RefreshPostsAPendingEditShowsOtherWritesAndKeepsBookmarks) {
  auto ds = Table(u"customers");
  ds->Open();
  int refreshed = 0;
  ds->SetAfterRefresh([&](TDataSet*) { ++refreshed; });
  ds->SetRecNo(4);
  const TBookmark dee = ds->GetBookmark();
  ds->Edit();
  // Left unposted on purpose: Refresh must store it first, or reading the records again would lose
  // it.
  ds->FieldByName(u"city")->SetAsString(u"Edited");
  Exec("UPDATE customers SET city = 'Outside' WHERE name = 'Ann'");
  Exec("INSERT INTO customers (name) VALUES ('Zoe')");
  // Posts Dee's city, then reads everything again, which brings in Ann's new city and the added
  // Zoe.
  ds->Refresh();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(ds->GetState(), dsBrowse);
  EXPECT_EQ(Scalar("SELECT city FROM customers WHERE name = 'Dee'"), "Edited");
  EXPECT_EQ(ds->GetRecordCount(), 6);
  // The cursor returns to the same record although all records were replaced.
  EXPECT_EQ(Name(*ds), u"Dee");
  // A bookmark from before the refresh still leads to its record among the newly read ones.
  EXPECT_TRUE(ds->BookmarkValid(dee));
  ds->First();
  EXPECT_EQ(ds->FieldByName(u"city")->GetAsString(), u"Outside");
  ds->GotoBookmark(dee);
  EXPECT_EQ(Name(*ds), u"Dee");
}

TEST_P(SqlDataSetTest, AnEditOfARecordGoneElsewhereFailsAndStaysInEdit) {
  auto ds = Table(u"customers");
  ds->Open();
  ds->Edit();
  ds->FieldByName(u"city")->SetAsString(u"late");
  Exec("DELETE FROM customers WHERE name = 'Ann'");
  // The update by key matches no row, which the server itself does not treat as an error. The
  // dataset has to notice and raise, or the user's change would vanish silently.
  EXPECT_THROW(ds->Post(), EDatabaseError);
  EXPECT_EQ(ds->GetState(), dsEdit);
  EXPECT_EQ(ds->FieldByName(u"city")->GetAsString(), u"late");
}

TEST_P(SqlDataSetTest, BlobAndMemoKeepEveryByteAndCharacter) {
  auto ds = Table(u"customers");
  ds->Open();
  // The zero bytes in the middle would cut the value short if it were handled as text that ends at
  // a zero. The size of 10 is checked again below.
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x00, 0xFF, 0x0D, 0x0A, 0x00, 0x27};
  auto* photo = dynamic_cast<TBlobField*>(ds->FieldByName(u"photo"));
  auto* notes = dynamic_cast<TMemoField*>(ds->FieldByName(u"notes"));
  // Both casts must have worked before the pointers are used.
  ASSERT_TRUE(photo && notes);
  ds->Edit();
  photo->SetAsBytes(bytes);
  notes->SetText(u"第一行\r\n'second' \"line\"");
  ds->Post();
  auto again = Table(u"customers");
  again->Open();
  auto* photo2 = dynamic_cast<TBlobField*>(again->FieldByName(u"photo"));
  // Compared in a second dataset, so the bytes have made the trip to the server and back.
  EXPECT_EQ(photo2->GetAsBytes(), bytes);
  EXPECT_EQ(photo2->GetBlobSize(), 10);
  EXPECT_EQ(photo2->GetDisplayText(), u"(BLOB)");
  EXPECT_EQ(again->FieldByName(u"notes")->GetAsString(), u"第一行\r\n'second' \"line\"");
  TMemoryStream out;
  photo2->SaveToStream(&out);
  EXPECT_EQ(out.GetSize(), 10);
  // Loading from a stream replaces the bytes.
  TMemoryStream in;
  const uint8_t two[] = {1, 2};
  in.WriteBuffer(two, 2);
  // Writing left the stream at its end; it goes back to the start before the load.
  in.SetPosition(0);
  again->Edit();
  photo2->LoadFromStream(&in);
  again->Post();
  // Asked of the server: 2 and not 10, so nothing of the longer old value is left behind.
  EXPECT_EQ(Scalar("SELECT length(photo) FROM customers WHERE name = 'Ann'"), "2");
}

TEST_P(SqlDataSetTest, ALookupFieldShowsAndPicksThroughItsKey) {
  // The third order has no customer, to show what a lookup does with a NULL key.
  Exec("CREATE TABLE orders (id " + Serial() + ", customer_id INTEGER, item VARCHAR(20))");
  Exec("INSERT INTO orders (customer_id, item) VALUES (2, 'pen'), (4, 'ink'), (NULL, 'cap')");
  auto customers = Table(u"customers");
  customers->Open();
  auto orders = Table(u"orders");
  // Declared after both datasets and so destroyed before them, which lets it sign off while they
  // exist. The test owns this field; the dataset did not make it.
  TStringField customer;
  customer.SetFieldName(u"customer");
  customer.SetFieldKind(fkLookup);
  customer.SetLookupDataSet(customers.get());
  // The lookup takes customer_id from the current order, finds the customer whose id equals it,
  // and shows that customer's name. For the first order this is key 2, Bob.
  customer.SetKeyFields(u"customer_id");
  customer.SetLookupKeyFields(u"id");
  customer.SetLookupResultField(u"name");
  // Attached before Open, so that the field is part of the set when the columns get theirs.
  customer.SetDataSet(orders.get());
  orders->Open();
  // Three columns plus the lookup field, which comes last, at index 3.
  EXPECT_EQ(orders->GetFieldCount(), 4);
  EXPECT_EQ(orders->GetFields(3), &customer);
  EXPECT_EQ(customer.GetAsString(), u"Bob");
  // The field has no column of its own to write to. Picking a name through SetText still works
  // below, because that changes customer_id instead.
  EXPECT_FALSE(customer.GetCanModify());
  orders->Next();
  EXPECT_EQ(customer.GetDisplayText(), u"Dee");
  orders->Next();
  EXPECT_TRUE(customer.GetIsNull());
  // Picking a name writes its key.
  orders->Edit();
  // The opposite direction: the name is searched among the customers, and the id found there, 5,
  // goes into the order.
  customer.SetText(u"Eve");
  EXPECT_EQ(orders->FieldByName(u"customer_id")->GetAsInteger(), 5);
  EXPECT_THROW(customer.SetText(u"Nobody"), EDatabaseError);
  // A name that is not found raises and leaves the key from the pick before.
  EXPECT_EQ(orders->FieldByName(u"customer_id")->GetAsInteger(), 5);
  orders->Post();
  EXPECT_EQ(Scalar("SELECT customer_id FROM orders WHERE item = 'cap'"), "5");
  orders->Edit();
  // An empty text means no customer and sets the key to Null instead of searching for an empty
  // name.
  customer.SetText(u"");
  EXPECT_TRUE(orders->FieldByName(u"customer_id")->GetIsNull());
  orders->Cancel();
  // The lookup dataset may go first.
  customers.reset();
  // The destroyed dataset has cleared the field's reference to it, and the field reads as Null
  // from then on.
  EXPECT_EQ(customer.GetLookupDataSet(), nullptr);
  EXPECT_TRUE(customer.GetIsNull());
}

TEST_P(SqlDataSetTest, ADetailQueryFollowsItsMaster) {
  Exec("CREATE TABLE orders (id " + Serial() + ", customer_id INTEGER, item VARCHAR(20))");
  Exec("INSERT INTO orders (customer_id, item) VALUES (1, 'a1'), (2, 'b1'), (2, 'b2'), (1, 'a2'), (3, 'c1')");
  auto customers = Table(u"customers");
  TDataSource master;
  master.SetDataSet(customers.get());
  // Declared after the master's dataset and source, so it is destroyed before them.
  TSqlDataSet lines;
  lines.SetConnectionName(u"kelbox_dataaccess_test");
  // The parameter :id is filled from the master's field of the same name, so the query returns the
  // orders of the current customer.
  lines.SetSQL(u"SELECT id, customer_id, item FROM orders WHERE customer_id = :id ORDER BY id");
  // A free query does not say which table takes its writes. The Append below needs this.
  lines.SetUpdateTableName(u"orders");
  lines.SetMasterSource(&master);
  // The master opens first, so that :id has a value when the detail runs its query.
  customers->Open();
  lines.Open();
  // Walks the whole detail and joins its items, moving the detail's cursor but not the master's.
  auto items = [&] {
    String s;
    for (lines.First(); !lines.GetEof(); lines.Next()) s += lines.FieldByName(u"item")->GetAsString() + u" ";
    return s;
  };
  EXPECT_EQ(items(), u"a1 a2 ");
  customers->Next();
  // Moving the master was enough: the detail ran its query again without being told to.
  EXPECT_EQ(items(), u"b1 b2 ");
  // A detail row added under the current master.
  lines.Append();
  // The test writes the master's key into the new row itself, so that it belongs to customer 2.
  lines.FieldByName(u"customer_id")->SetAsInteger(customers->FieldByName(u"id")->GetAsInteger());
  lines.FieldByName(u"item")->SetAsString(u"b3");
  lines.Post();
  customers->Next();
  EXPECT_EQ(items(), u"c1 ");
  customers->Prior();
  // Going away and coming back makes the detail read again, so b3 comes from the server and not
  // from memory.
  EXPECT_EQ(items(), u"b1 b2 b3 ");
  customers->Last();
  // Eve has no orders. The detail is then empty, which is not an error.
  EXPECT_EQ(lines.GetRecordCount(), 0);
  EXPECT_TRUE(lines.IsEmpty());
}

TEST_P(SqlDataSetTest, ADetailWhoseMasterClosesOrGoesShowsNothing) {
  Exec("CREATE TABLE orders (id " + Serial() + ", customer_id INTEGER, item VARCHAR(20))");
  Exec("INSERT INTO orders (customer_id, item) VALUES (1, 'a1'), (1, 'a2')");
  auto customers = Table(u"customers");
  // Held by pointer so that the test can destroy it while both datasets are still open.
  auto master = std::make_unique<TDataSource>();
  master->SetDataSet(customers.get());
  TSqlDataSet lines;
  lines.SetConnectionName(u"kelbox_dataaccess_test");
  lines.SetSQL(u"SELECT id, customer_id, item FROM orders WHERE customer_id = :id ORDER BY id");
  lines.SetMasterSource(master.get());
  customers->Open();
  lines.Open();
  EXPECT_EQ(lines.GetRecordCount(), 2);
  customers->Close();
  // Closing the master empties the detail but leaves it open, so it can fill again as soon as the
  // master returns.
  EXPECT_TRUE(lines.GetActive());
  EXPECT_EQ(lines.GetRecordCount(), 0);
  customers->Open();
  EXPECT_EQ(lines.GetRecordCount(), 2);
  // The master's source goes first: the detail empties instead of raising
  // out of the source's destructor.
  master.reset();
  // The detail has let go of the destroyed source and holds no pointer to it.
  EXPECT_EQ(lines.GetMasterSource(), nullptr);
  EXPECT_EQ(lines.GetRecordCount(), 0);
}

TEST_P(SqlDataSetTest, AQueryWritesOnlyColumnsOfItsUpdateTable) {
  auto ds = std::make_unique<TSqlDataSet>();
  ds->SetConnectionName(u"kelbox_dataaccess_test");
  // A query with no update table: it can be browsed, but Edit is refused.
  ds->SetSQL(u"SELECT name, city FROM customers ORDER BY name");
  ds->Open();
  EXPECT_FALSE(ds->GetCanModify());  // no table to write to
  EXPECT_THROW(ds->Edit(), EDatabaseError);
  ds->Close();
  // The id is selected because a post finds its row by the key. The column big is calculated, so
  // there is nothing in customers it could be written to.
  ds->SetSQL(u"SELECT id, name, upper(city) AS big FROM customers WHERE qty >= :least ORDER BY id");
  // With a least qty of 3, Dee (3) and Eve (4) remain, and the cursor starts on Dee, id 4.
  ds->SetParam(u"least", Variant(3));
  ds->SetUpdateTableName(u"customers");
  ds->Open();
  EXPECT_EQ(ds->GetRecordCount(), 2);
  EXPECT_TRUE(ds->GetCanModify());
  EXPECT_FALSE(ds->FieldByName(u"big")->GetCanModify());
  EXPECT_TRUE(ds->FieldByName(u"name")->GetCanModify());
  ds->Edit();
  // The dataset is in edit, so the refusal concerns this one field; the name beside it can be
  // written.
  EXPECT_THROW(ds->FieldByName(u"big")->SetAsString(u"x"), EDatabaseError);
  ds->FieldByName(u"name")->SetAsString(u"Dora");
  ds->Post();
  EXPECT_EQ(Scalar("SELECT name FROM customers WHERE id = 4"), "Dora");
  // The calculated value is still there after a post that wrote just the table's own columns.
  EXPECT_EQ(ds->FieldByName(u"big")->GetAsString(), u"C4");
  // A statement the server refuses is an EDatabaseError with its text.
  ds->Close();
  ds->SetSQL(u"SELECT nothing FROM nowhere");
  EXPECT_THROW(ds->Open(), EDatabaseError);
  // After the refusal the dataset is closed, not half open.
  EXPECT_FALSE(ds->GetActive());
}

// Parameterised tests run through an instantiation that supplies their parameter, here the
// backends.
KELBOX_SQL_BACKENDS(SqlDataSetTest);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
