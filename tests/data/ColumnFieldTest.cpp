// A column keeps its bound field only while the field lives: a persistent
// field freed while its dataset tells its controls nothing leaves the
// column with no field, not a freed one.
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/KelGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "tests/data/TitledSheet.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(ColumnField, AFieldFreedWhileTheDataSetsControlsAreOffIsDroppedAtOnce) {
  std::unique_ptr<TMemDataSet> data = Numbers(3);
  TIntegerField id(nullptr);
  id.SetFieldName(u"id");
  id.SetDataSet(data.get());
  auto name = std::make_unique<TWideStringField>(nullptr);
  name->SetFieldName(u"name");
  name->SetDataSet(data.get());
  TDataSource source;
  source.SetDataSet(data.get());
  TKelGrid g;
  g.GetHandle();
  TitleAndFooterOverIdAndName(g);
  g.SetDataSource(&source);
  data->Open();
  ASSERT_EQ(g.Columns(1)->GetField(), name.get());
  ASSERT_EQ(g.GetCellText(1, 1), u"n1");

  data->DisableControls();
  name.reset();
  EXPECT_EQ(g.Columns(1)->GetField(), nullptr);
  EXPECT_EQ(g.GetCellText(2, 1), u"");
  data->EnableControls();
  EXPECT_EQ(g.Columns(1)->GetField(), nullptr);
  EXPECT_EQ(g.Columns(0)->GetField(), &id);
  EXPECT_EQ(g.GetCellText(2, 0), u"2");
  data->Close();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
