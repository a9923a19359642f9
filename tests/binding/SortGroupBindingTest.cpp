// Sorting and grouping a bound grid reorder its record rows; the dataset
// then stands on the record the focused row shows, so that the next edit
// of the focused cell writes that record and no other.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DBControls.h"
#include "platform/rtl/SysUtils.h"
#include "tests/binding/ShownGrid.h"
#include "tests/dataaccess/SqlFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

class SortGroupBinding : public SqlFixture, protected ShownGrid {
 protected:
  void SetUp() override {
    SqlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("CREATE TABLE letters (id " + Serial() + ", name VARCHAR(10), kind VARCHAR(10), n INTEGER CHECK (n >= 0))");
    Exec(
        "INSERT INTO letters (name, kind, n) VALUES ('e', 'x', 5), ('d', 'y', 4), ('c', 'x', 3), ('b', 'y', 2), "
        "('a', 'x', 1)");
    Letters = Table(u"letters");
    Source.SetDataSet(Letters.get());
    MakeGrid(3);
    Grid->SetTitleRows(1);
    Grid->SetFooterRows(0);
    const char16_t* names[] = {u"name", u"kind", u"n"};
    for (Integer c = 0; c < 3; ++c) Grid->Columns(c)->SetFieldName(names[c]);
    TKelGridOptions o = Grid->GetOptions();
    o.Include(kgoEditing);
    Grid->SetOptions(o);
    Grid->SetDataSource(&Source);
    Letters->Open();
    ShowGrid();
  }
  void TearDown() override {
    FreeGrid();
    Letters.reset();
    SqlFixture::TearDown();
  }
  std::string Current() { return StringToUtf8(Letters->FieldByName(u"name")->GetAsString()); }

  std::unique_ptr<TSqlDataSet> Letters;
  TDataSource Source;
};

TEST_P(SortGroupBinding, AfterASortTheDataSetStandsOnTheFocusedRowsRecord) {
  Click(1, 0);
  ASSERT_EQ(Current(), "e");
  ASSERT_TRUE(Grid->Sort(0, true));
  ASSERT_EQ(Grid->GetRow(), 1);
  ASSERT_EQ(Grid->GetCellText(1, 0), u"a");
  EXPECT_EQ(Current(), "a");
  // The edit of the focused cell goes to the record it shows.
  Type("z");
  Key(Qt::Key_Down);
  EXPECT_EQ(Scalar("SELECT name FROM letters WHERE n = 1"), "z");
  EXPECT_EQ(Scalar("SELECT name FROM letters WHERE n = 5"), "e");
  EXPECT_EQ(Grid->GetCellText(1, 0), u"z");
}

// The record being edited is posted before the rows move; when the
// database refuses it the sort fails with the rows as they were.
TEST_P(SortGroupBinding, APostRefusedBeforeTheSortLeavesTheRowsAsTheyWere) {
  Click(2, 2);
  Type("-1");
  ASSERT_TRUE(Grid->GetEditorMode());
  EXPECT_ANY_THROW(Grid->Sort(0, true));
  EXPECT_EQ(Letters->GetState(), dsEdit);
  const std::vector<std::u16string> want{u"e", u"d", u"c", u"b", u"a"};
  for (Integer r = 1; r <= 5; ++r) EXPECT_EQ(Grid->GetCellText(r, 0), want[static_cast<size_t>(r - 1)]);
  EXPECT_EQ(Grid->GetSortingColIndex(), -1);
  EXPECT_EQ(Scalar("SELECT n FROM letters WHERE name = 'd'"), "4");
}

TEST_P(SortGroupBinding, AfterGroupingTheDataSetStandsOnTheFocusedRowsRecord) {
  Click(2, 0);
  ASSERT_EQ(Current(), "d");
  // By kind (it becomes column 0), then by name: header x, a, c, e, header
  // y, b, d. The focused row 2 shows a.
  ASSERT_TRUE(Grid->Group(u"1:ASC:False", 0, true));
  ASSERT_EQ(Grid->GetRow(), 2);
  ASSERT_EQ(Grid->GetCellText(2, 1), u"a");
  EXPECT_EQ(Current(), "a");
  Grid->ExpandAllNode();
  ProcessMessages();
  Key(Qt::Key_Right);
  ASSERT_EQ(Grid->GetCol(), 1);
  Type("z");
  Key(Qt::Key_Down);
  EXPECT_EQ(Scalar("SELECT name FROM letters WHERE n = 1"), "z");
  EXPECT_EQ(Scalar("SELECT name FROM letters WHERE n = 4"), "d");
}

KELBOX_SQL_BACKENDS(SortGroupBinding);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
