// Field values and texts: the display and edit texts of each kind, edited
// texts converted back, refused texts, the text events and where writes
// are allowed.
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/rtl/SysUtils.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// One record with a column of each kind: the values in row 0, Nulls in
// row 1.
std::unique_ptr<TMemDataSet> Kinds() {
  // The order of the columns is also the order of the values in each row below.
  std::vector<TFieldDef> defs = {
      {u"s", ftWideString}, {u"i", ftInteger}, {u"w", ftSmallint},  {u"f", ftFloat}, {u"c", ftCurrency},
      {u"b", ftBoolean},    {u"d", ftDate},    {u"dt", ftDateTime}, {u"m", ftMemo},  {u"blob", ftBlob},
  };
  // Currency and dates are given as text and turned into their own kind when the records are
  // loaded. The second row holds ten default QVariants, which are the Nulls.
  std::vector<std::vector<QVariant>> rows = {
      {QStringLiteral("text"), 42, 7, 2.5, QStringLiteral("1234.5"), true, QStringLiteral("2020-01-31"),
       QStringLiteral("2020-01-31 13:14:15"), QStringLiteral("memo"), QByteArray("\x01\x02", 2)},
      std::vector<QVariant>(10),
  };
  auto ds = std::make_unique<TMemDataSet>(defs, rows);
  // The caller gets the dataset open, browsing and on row 0.
  ds->Open();
  return ds;
}

TEST(Field, DisplayAndEditTextsOfEachKind) {
  auto ds = Kinds();
  // Display and edit text differ where the shown form could not be edited: a currency loses its
  // sign, grouping and padded decimals, and a memo gives its contents instead of a marker. A BLOB
  // has no text to edit and gives the marker for both.
  struct Case {
    const char16_t* Name;
    const char16_t* Display;
    const char16_t* Edit;
  } cases[] = {
      {u"s", u"text", u"text"},
      {u"i", u"42", u"42"},
      {u"f", u"2.5", u"2.5"},
      {u"c", u"¥1,234.50", u"1234.5"},
      {u"b", u"True", u"True"},
      {u"d", u"2020-01-31", u"2020-01-31"},
      {u"dt", u"2020-01-31 13:14:15", u"2020-01-31 13:14:15"},
      {u"m", u"(MEMO)", u"memo"},
      {u"blob", u"(BLOB)", u"(BLOB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    TField* f = ds->FieldByName(c.Name);
    EXPECT_EQ(f->GetDisplayText(), c.Display);
    EXPECT_EQ(f->GetText(), c.Edit);
  }
  ds->Next();  // the Nulls: empty texts, BLOBs named in lower case
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Name));
    TField* f = ds->FieldByName(c.Name);
    EXPECT_TRUE(f->GetIsNull());
    // A Null memo or BLOB still shows a marker, in lower case, so that empty and filled can be
    // told apart at a glance; the other kinds show nothing.
    const String expect = String(c.Name) == u"m" ? u"(memo)" : String(c.Name) == u"blob" ? u"(blob)" : u"";
    EXPECT_EQ(f->GetDisplayText(), expect);
    // Reading a Null as a number or Boolean gives 0 and False for every kind in the table and does
    // not raise.
    EXPECT_EQ(f->GetAsInteger(), 0);
    EXPECT_FALSE(f->GetAsBoolean());
  }
}

TEST(Field, EditedTextsConvertAndRefusedTextsChangeNothing) {
  auto ds = Kinds();
  // One edit serves the whole table, so a case starts from what the one before it left: "1.5" is
  // refused while the field holds 17, and 17 must remain.
  ds->Edit();
  struct Case {
    const char16_t* Name;
    const char16_t* Text;
    const char16_t* Stored;  // nullptr: refused, the old text stays
  } cases[] = {
      {u"i", u" 17 ", u"17"},
      {u"i", u"1.5", nullptr},
      {u"i", u"", u""},
      {u"w", u"40000", nullptr},
      {u"w", u"-32768", u"-32768"},
      {u"f", u"1e3", u"1000"},
      {u"f", u"abc", nullptr},
      {u"c", u"¥12.3456", u"12.3456"},
      {u"c", u"12.34567", u"12.3457"},
      {u"b", u"f", u"False"},
      {u"b", u"TRUE", u"True"},
      {u"b", u"maybe", nullptr},
      {u"d", u"2021-02-29", nullptr},
      {u"d", u"2021-02-28", u"2021-02-28"},
      {u"dt", u"2021-03-04 05:06:07", u"2021-03-04 05:06:07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Name) + u" <- " + c.Text));
    TField* f = ds->FieldByName(c.Name);
    // Taken just before the attempt, since earlier cases may have changed the field.
    const String before = f->GetText();
    if (c.Stored) {
      f->SetText(c.Text);
      EXPECT_EQ(f->GetText(), c.Stored);
    } else {
      EXPECT_THROW(f->SetText(c.Text), EDatabaseError);
      EXPECT_EQ(f->GetText(), before);
    }
  }
}

TEST(Field, StoredDateTextsReadTheSameInEveryForm) {
  // The first three rows are the same moment with a space, with a "T" and milliseconds, and as a
  // QDateTime. The fourth is a midnight.
  TMemDataSet ds({{u"dt", ftDateTime}}, {{QStringLiteral("1850-06-01 18:00:00")},
                                         {QStringLiteral("1850-06-01T18:00:00.000")},
                                         {QDateTime(QDate(1850, 6, 1), QTime(18, 0))},
                                         {QStringLiteral("2024-02-29 00:00:00")}});
  ds.Open();
  TField* f = ds.FieldByName(u"dt");
  // The step is part of the loop header, so Next also runs after the third check and leaves the
  // cursor on the fourth record for the line below.
  for (int i = 0; i < 3; ++i, ds.Next()) EXPECT_EQ(f->GetText(), u"1850-06-01 18:00:00") << i;
  // At midnight the text is the date alone, without 00:00:00.
  EXPECT_EQ(f->GetText(), u"2024-02-29");
  ds.Close();
  // A date that does not exist is refused when the records are read.
  TMemDataSet bad({{u"d", ftDate}}, {{QStringLiteral("2024-02-30")}});
  EXPECT_THROW(bad.Open(), EDatabaseError);
  // The failed Open must not leave the dataset half open.
  EXPECT_FALSE(bad.GetActive());
}

TEST(Field, TextEventsReplaceTheFieldsOwnConversion) {
  auto ds = Kinds();
  TField* s = ds->FieldByName(u"s");
  std::vector<bool> asked;
  // The handler builds on GetAsString, the plain value. GetText or GetDisplayText would call the
  // handler again from within itself.
  s->SetOnGetText([&](TField* f, String& Text, Boolean Display) {
    asked.push_back(Display);
    Text = u"<" + f->GetAsString() + u">";
  });
  String got;
  // With this handler set, SetText does not store the text itself; storing is up to the handler.
  // It uses SetAsString, which does not come back here.
  s->SetOnSetText([&](TField* f, const String& Text) {
    got = Text;
    f->SetAsString(Text + u"!");
  });
  EXPECT_EQ(s->GetDisplayText(), u"<text>");
  EXPECT_EQ(s->GetText(), u"<text>");
  // Display is true when the text is for showing and false when it is for editing, in the order of
  // the two reads above.
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
  ds->Edit();
  s->SetText(u"new");
  EXPECT_EQ(got, u"new");
  // The "!" shows that the handler's value stands and was not overwritten by the raw text
  // afterwards.
  EXPECT_EQ(s->GetAsString(), u"new!");
}

TEST(Field, WritesNeedEditStateAndAWritableField) {
  auto ds = Kinds();
  TField* i = ds->FieldByName(u"i");
  EXPECT_THROW(i->SetAsInteger(1), EDatabaseError);  // browsing
  i->SetReadOnly(true);
  EXPECT_FALSE(i->GetCanModify());
  ds->Edit();
  // The dataset is in edit state now, so this refusal comes from the field's own read-only mark.
  EXPECT_THROW(i->SetAsInteger(1), EDatabaseError);
  EXPECT_EQ(i->GetAsInteger(), 42);
  ds->Cancel();
  // A read-only dataset makes its fields unwritable without marking them, and it refuses Edit
  // itself rather than waiting for the first write.
  ds->SetReadOnly(true);
  EXPECT_FALSE(ds->FieldByName(u"s")->GetCanModify());
  EXPECT_THROW(ds->Edit(), EDatabaseError);
  // An unbound field reads as Null and refuses writes.
  TIntegerField loose;
  EXPECT_TRUE(loose.GetIsNull());
  EXPECT_EQ(loose.GetText(), u"");
  EXPECT_FALSE(loose.GetCanModify());
  EXPECT_THROW(loose.SetAsInteger(3), EDatabaseError);
}

TEST(Field, ValidationMayRefuseAValueAndChangeIsToldAfterwards) {
  auto ds = Kinds();
  TField* i = ds->FieldByName(u"i");
  int changes = 0;
  // The handler reads the proposed value through the field: for the write of 101 it sees 101, not
  // the stored 42. Raising is how it refuses.
  i->SetOnValidate([](TField* f) {
    if (f->GetAsInteger() > 100) DatabaseError(u"too big");
  });
  i->SetOnChange([&](TField*) { ++changes; });
  ds->Edit();
  EXPECT_THROW(i->SetAsInteger(101), EDatabaseError);
  // After the refusal the old value is back and the record does not count as modified, although
  // the handler saw 101 in the field.
  EXPECT_EQ(i->GetAsInteger(), 42);
  EXPECT_FALSE(ds->GetModified());
  i->SetAsInteger(99);
  // The count is 1 after two writes, so the refused one did not reach OnChange.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(ds->GetModified());
}

TEST(Field, LabelAndVisibilityChangesAreALayoutChange) {
  auto ds = Kinds();
  TDataSource src;
  src.SetDataSet(ds.get());
  struct L : TDataLink {
    int Layouts = 0;
    void LayoutChanged() override { ++Layouts; }
  } link;
  link.SetDataSource(&src);
  TField* f = ds->FieldByName(u"dt");
  // Without a label of its own, a field is labelled with its name.
  EXPECT_EQ(f->GetDisplayLabel(), u"dt");
  f->SetDisplayLabel(u"Seen at");
  f->SetVisible(false);
  f->SetVisible(false);
  EXPECT_EQ(f->GetDisplayLabel(), u"Seen at");
  // One for the label and one for hiding. The second SetVisible(false) changes nothing and is not
  // told.
  EXPECT_EQ(link.Layouts, 2);
}

TEST(Field, AnAutomaticFieldFreedOrMovedByHandIsNotFreedAgainAtClose) {
  auto ds = Kinds();
  // The dataset made this field when it opened. Deleting it must take it off the dataset's list,
  // or Close would free it a second time.
  delete ds->FieldByName(u"i");
  EXPECT_EQ(ds->FindField(u"i"), nullptr);
  EXPECT_EQ(ds->GetFieldCount(), 9);
  std::unique_ptr<TField> kept(ds->FieldByName(u"s"));
  // Detaching the field passes its ownership to the unique_ptr, which would otherwise compete with
  // the dataset.
  kept->SetDataSet(nullptr);
  ds->Close();
  // Reading the name after Close shows that the detached field is still alive.
  EXPECT_EQ(kept->GetFieldName(), u"s");
  ds->Open();
  // Opening again makes a full set of ten, including new fields for the deleted and the detached
  // column.
  EXPECT_EQ(ds->GetFieldCount(), 10);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
