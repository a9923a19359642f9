// The data-aware controls: what they show of the current record, how a
// user's change reaches the field, and the list of a lookup list box.
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/data/DBControls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Saves a W by H bitmap to a memory stream and returns a deep copy of its bytes, so the result
// stays valid once the local stream is gone.
QByteArray BitmapBytes(int W, int H) {
  TBitmap b;
  b.SetSize(W, H);
  TMemoryStream s;
  b.SaveToStream(&s);
  return QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.GetSize()));
}

// Notes with a memo, a picture and a category key; categories to pick from.
struct Notes {
  // Record 1 holds a real 3 x 2 picture and category 20. Record 2 holds bytes that are no picture
  // and a null category, so one Next() takes a bound control from a usable value to an unusable
  // one.
  TMemDataSet Data{
      {{u"id", ftInteger, 0, false, false, true}, {u"body", ftMemo}, {u"pic", ftBlob}, {u"cat", ftInteger}},
      {{1, QStringLiteral("first\r\nline two"), BitmapBytes(3, 2), 20},
       {2, QStringLiteral("second"), QByteArray("not a picture"), QVariant()}}};
  TMemDataSet Cats{{{u"code", ftInteger, 0, false, false, true}, {u"title", ftWideString}},
                   {{10, QStringLiteral("ten")}, {20, QStringLiteral("twenty")}, {30, QStringLiteral("thirty")}}};
  // Declared after the datasets, so the sources are destroyed before the datasets they point to.
  TDataSource Source, CatSource;
  Notes() {
    Source.SetDataSet(&Data);
    CatSource.SetDataSet(&Cats);
    // Only the categories are opened here; each test opens Data itself, before or after binding
    // its control.
    Cats.Open();
  }
};

TEST(DBMemo, ShowsTheFieldOfTheCurrentRecordAndWritesTheUsersText) {
  Notes n;
  TDBMemo memo(nullptr);
  memo.SetDataSource(&n.Source);
  memo.SetDataField(u"body");
  EXPECT_EQ(memo.GetLines(), u"");  // closed
  n.Data.Open();
  EXPECT_EQ(memo.GetLines(), u"first\r\nline two");
  n.Data.Next();
  EXPECT_EQ(memo.GetLines(), u"second");
  // Typing puts the dataset into edit state; the post takes the text.
  EXPECT_TRUE(memo.EditText(u"second!"));
  EXPECT_EQ(n.Data.GetState(), dsEdit);
  // The edit state alone does not change the field: until Post the typed text is only in the memo.
  EXPECT_EQ(n.Data.FieldByName(u"body")->GetAsString(), u"second");  // not yet
  n.Data.Post();
  EXPECT_EQ(n.Data.FieldByName(u"body")->GetAsString(), u"second!");
  // Cancel brings the field's text back.
  memo.EditText(u"discarded");
  n.Data.Cancel();
  EXPECT_EQ(memo.GetLines(), u"second!");
  // A read-only control or field refuses.
  memo.SetReadOnly(true);
  EXPECT_FALSE(memo.EditText(u"no"));
  memo.SetReadOnly(false);
  // The memo is writable again by now, so the refusal that follows comes from the field alone.
  n.Data.FieldByName(u"body")->SetReadOnly(true);
  EXPECT_FALSE(memo.EditText(u"no"));
  // Neither refused edit left the dataset in edit state.
  EXPECT_EQ(n.Data.GetState(), dsBrowse);
}

TEST(DBMemo, EitherTheSourceOrTheControlMayGoFirst) {
  Notes n;
  n.Data.Open();
  {
    auto src = std::make_unique<TDataSource>(nullptr);
    src->SetDataSet(&n.Data);
    TDBMemo memo(nullptr);
    memo.SetDataSource(src.get());
    memo.SetDataField(u"body");
    // The dataset stays open, so the empty text checked below comes from the lost source and not
    // from a closed dataset.
    src.reset();
    EXPECT_EQ(memo.GetDataSource(), nullptr);
    EXPECT_EQ(memo.GetLines(), u"");
  }
  {
    auto memo = std::make_unique<TDBMemo>(nullptr);
    memo->SetDataSource(&n.Source);
    memo->SetDataField(u"body");
    memo.reset();
    // The source outlives the memo and still reports this record change, so it must no longer hold
    // the destroyed control.
    n.Data.Next();
    n.Data.Close();  // the closed dataset's fields are gone: nobody holds them
  }
}

TEST(DBImage, ShowsPicturesOfTheBlobAndWritesANewOne) {
  Notes n;
  TDBImage image(nullptr);
  image.SetDataSource(&n.Source);
  image.SetDataField(u"pic");
  n.Data.Open();
  ASSERT_NE(image.GetPicture()->GetGraphic(), nullptr);
  EXPECT_EQ(image.GetPicture()->GetWidth(), 3);
  EXPECT_EQ(image.GetPicture()->GetHeight(), 2);
  n.Data.Next();  // bytes that are no picture: nothing shown
  EXPECT_EQ(image.GetPicture()->GetGraphic(), nullptr);
  TBitmap other;
  other.SetSize(5, 4);
  EXPECT_TRUE(image.EditPicture(&other));
  n.Data.Post();
  auto* blob = dynamic_cast<TBlobField*>(n.Data.FieldByName(u"pic"));
  ASSERT_NE(blob, nullptr);
  const std::vector<uint8_t> bytes = blob->GetAsBytes();
  // Stops the test before the two signature bytes are read from a shorter array.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // Leaving record 2 and coming back makes the image read the posted blob again; width 5 tells it
  // from the 3 of record 1.
  n.Data.First();
  n.Data.Next();
  EXPECT_EQ(image.GetPicture()->GetWidth(), 5);
}

TEST(DBLookupListBox, ListsTheListDataSetAndWritesThePickedKey) {
  Notes n;
  TDBLookupListBox box(nullptr);
  box.SetDataSource(&n.Source);
  box.SetDataField(u"cat");
  box.SetListSource(&n.CatSource);
  box.SetKeyField(u"code");
  box.SetListField(u"title");
  n.Data.Open();
  ASSERT_EQ(box.GetItemCount(), 3);
  EXPECT_EQ(box.GetItem(2), u"thirty");
  // The key is matched against the list's codes 10, 20, 30, so 20 is at index 1.
  EXPECT_EQ(box.GetItemIndex(), 1);  // cat 20
  n.Data.Next();
  EXPECT_EQ(box.GetItemIndex(), -1);  // no category yet
  EXPECT_TRUE(box.SelectItem(2));
  EXPECT_EQ(n.Data.GetState(), dsEdit);
  // Unlike the memo's text, the picked key is in the field before Post: item 2 has code 30.
  EXPECT_EQ(n.Data.FieldByName(u"cat")->GetAsInteger(), 30);
  n.Data.Post();
  // The list follows changes of the list dataset.
  n.Cats.Append();
  n.Cats.FieldByName(u"code")->SetAsInteger(40);
  n.Cats.FieldByName(u"title")->SetAsString(u"forty");
  n.Cats.Post();
  EXPECT_EQ(box.GetItemCount(), 4);
  // The record still has category 30, which keeps index 2 because 40 was appended after it.
  EXPECT_EQ(box.GetItemIndex(), 2);
  // With four items, index 9 is out of range and is refused.
  EXPECT_FALSE(box.SelectItem(9));
}

TEST(DBLookupListBox, BoundToALookupFieldItTakesTheLookupsList) {
  Notes n;
  TWideStringField category(nullptr);
  category.SetFieldName(u"category");
  category.SetFieldKind(fkLookup);
  category.SetLookupDataSet(&n.Cats);
  category.SetKeyFields(u"cat");
  category.SetLookupKeyFields(u"code");
  category.SetLookupResultField(u"title");
  // The lookup field joins the dataset before it is opened; its key field is cat, matched against
  // code, and its text comes from title.
  category.SetDataSet(&n.Data);
  TDBLookupListBox box(nullptr);
  box.SetDataSource(&n.Source);
  box.SetDataField(u"category");
  n.Data.Open();
  // The box was given no list source, key field or list field of its own, so these three items
  // come through the lookup field.
  ASSERT_EQ(box.GetItemCount(), 3);
  EXPECT_EQ(box.GetItem(0), u"ten");
  EXPECT_EQ(box.GetItemIndex(), 1);
  EXPECT_TRUE(box.SelectItem(0));
  // The pick is written to the key field cat, and the lookup field's text follows from it.
  EXPECT_EQ(n.Data.FieldByName(u"cat")->GetAsInteger(), 10);
  EXPECT_EQ(category.GetAsString(), u"ten");
  // Cancelling puts cat back to 20, so the selection returns to index 1.
  n.Data.Cancel();
  EXPECT_EQ(box.GetItemIndex(), 1);
  n.Data.Close();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
