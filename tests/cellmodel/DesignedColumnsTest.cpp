// A column deleted or moved while a grid is being designed over a data
// source whose dataset is closed is the user's layout: opening the dataset
// later keeps the columns as they are instead of laying them out from its
// fields again.
#include <QVariant>

#include "platform/data/DataSource.h"
#include "tests/cellmodel/GridFixture.h"
#include "tests/dataaccess/MemDataSet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(DesignedColumns, ADeletedOrMovedColumnKeepsTheLayoutWhenTheDatasetOpens) {
  for (bool moving : {false, true}) {
    for (bool designing : {true, false}) {
      TKelGrid g;
      GridAccess::Phase(g).SetDesigning(designing);
      g.SetRows(4);
      g.SetCols(4);
      TMemDataSet ds({{u"id", ftInteger}, {u"name", ftWideString, 20}, {u"city", ftWideString, 20}},
                     {{1, QStringLiteral("a"), QStringLiteral("x")}});
      TDataSource source(nullptr);
      source.SetDataSet(&ds);
      g.SetDataSource(&source);
      g.Columns(0)->GetTitle()->SetCaption(u"Kept");
      if (moving) {
        ASSERT_TRUE(g.MoveCol(1, 1, 2));
      } else {
        g.DeleteCol(3);
        ASSERT_EQ(g.GetCols(), 3);
      }
      ds.Open();
      if (designing) {
        EXPECT_EQ(g.Columns(0)->GetTitle()->GetCaption(), u"Kept") << "the designed layout stays";
      } else {
        EXPECT_EQ(g.Columns(0)->GetTitle()->GetCaption(), u"id") << "outside design the fields lay it out";
      }
      g.SetDataSource(nullptr);
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
