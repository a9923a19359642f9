// The grid's picture tests on a BLOB field: a Paradox graphic (its 8-byte
// header before a bitmap) is told from a bare bitmap and from bytes one
// short of what the header announces.
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "tests/dataaccess/SqlFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

class BlobPictureTests : public SqlFixture {};

QByteArray BitmapFile() {
  TBitmap b;
  b.SetSize(3, 2);
  TMemoryStream s;
  b.SaveToStream(&s);
  return QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.GetSize()));
}

// The Paradox header: the words 1 and $100, then the length of the rest.
QByteArray Paradox(const QByteArray& Inner, int32_t Announced) {
  QByteArray head(8, '\0');
  const uint16_t one = 1, tag = 0x100;
  std::memcpy(head.data(), &one, 2);
  std::memcpy(head.data() + 2, &tag, 2);
  std::memcpy(head.data() + 4, &Announced, 4);
  return head + Inner;
}

TEST_P(BlobPictureTests, AParadoxGraphicIsToldFromOtherBlobContent) {
  Exec("CREATE TABLE pics (id INTEGER PRIMARY KEY, data BLOB)");
  const QByteArray bmp = BitmapFile();
  const QByteArray contents[] = {Paradox(bmp, static_cast<int32_t>(bmp.size())), bmp,
                                 Paradox(bmp, static_cast<int32_t>(bmp.size()) + 1)};
  for (int i = 0; i < 3; ++i) {
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("INSERT INTO pics VALUES (?, ?)"));
    q.addBindValue(i + 1);
    q.addBindValue(contents[i]);
    ASSERT_TRUE(q.exec());
  }
  auto pics = Table(u"pics");
  pics->Open();
  TField* data = pics->FieldByName(u"data");
  ASSERT_NE(dynamic_cast<TBlobField*>(data), nullptr);
  const bool paradox[] = {true, false, false};
  for (int i = 0; i < 3; ++i) {
    pics->SetRecNo(i + 1);
    EXPECT_EQ(TKelGrid::IsParadoxGraphic(data), paradox[i]) << i;
    TMemoryStream bytes;
    static_cast<TBlobField*>(data)->SaveToStream(&bytes);
    EXPECT_EQ(TKelGrid::IsBitmap(&bytes), i == 1) << i;
  }
  // Not a BLOB field: no picture.
  EXPECT_FALSE(TKelGrid::IsParadoxGraphic(pics->FieldByName(u"id")));
}

KELBOX_SQL_BACKENDS(BlobPictureTests);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
