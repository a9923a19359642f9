// Where a printed attribute comes from: the grid's cell-data handler, the
// cell object, or the column (or a fixed value for a cell without object).
#include <gtest/gtest.h>

#include <vector>

#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

class CellResolution : public ::testing::Test {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    grid.SetRows(4);
    grid.SetCols(4);
    print.SetKelGrid(&grid);
  }
  void TearDown() override {
    print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  TKelGrid grid;
  TKelPrint print{nullptr};
};

TEST_F(CellResolution, HandlerThenCellThenColumn) {
  grid.Columns(1)->SetBackColor(clRed);
  grid.Cells(0, 1)->SetBackColor(clBlue);
  TPrintCellData given;
  given.SetBackColor(clLime);
  // Without a handler a given record is ignored, bits or not.
  EXPECT_EQ(print.CellBackColor(0, 1, &given), clBlue);
  EXPECT_EQ(print.CellBackColor(1, 1, &given), clRed);  // no cell object: the column
  EXPECT_FALSE(grid.PeekCell(1, 1));                    // and none was made

  std::vector<std::pair<Integer, Integer>> asked;
  grid.SetOnGetCellData([&](TObject*, Integer Row, Integer Col, TCellData* Data) {
    asked.emplace_back(Row, Col);
    if (Row == 2) Data->SetBackColor(clYellow);
  });
  EXPECT_EQ(print.CellBackColor(2, 1, nullptr), clYellow);  // the handler fills the scratch record
  EXPECT_EQ(print.CellBackColor(0, 1, nullptr), clBlue);    // unassigned: the cell
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(print.CellBackColor(0, 1, &given), clLime);  // a given record is not asked again
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(CellResolution, ACellWithoutObjectHasNoFramesWhateverItsColumnSays) {
  EXPECT_FALSE(print.CellLeftFrame(3, 3, nullptr));
  EXPECT_EQ(print.CellLeftFrameWidth(3, 3, nullptr), 1);
  EXPECT_EQ(print.CellBottomFrameColor(3, 3, nullptr), 0);
  EXPECT_EQ(print.CellTopFrameStyle(3, 3, nullptr), psSolid);
  EXPECT_TRUE(print.CellTopLine(3, 3, nullptr));
  EXPECT_FALSE(print.CellCtl3D(3, 3, nullptr));
  grid.Columns(3)->SetWordWrap(true);
  EXPECT_TRUE(print.CellWordWrap(3, 3, nullptr));
}

TEST_F(CellResolution, GridLinesInsideAMergedBlockAreNotPrinted) {
  grid.MergeCells(1, 1, 2, 2);
  const struct {
    Integer Row, Col;
    bool Left, Top, Right, Bottom;
  } cases[] = {
      {1, 1, true, true, false, false},
      {1, 2, false, true, true, false},
      {2, 1, true, false, false, true},
      {2, 2, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Row << "," << c.Col);
    EXPECT_EQ(print.CellLeftLine(c.Row, c.Col, nullptr), c.Left);
    EXPECT_EQ(print.CellTopLine(c.Row, c.Col, nullptr), c.Top);
    EXPECT_EQ(print.CellRightLine(c.Row, c.Col, nullptr), c.Right);
    EXPECT_EQ(print.CellBottomLine(c.Row, c.Col, nullptr), c.Bottom);
  }
}

TEST_F(CellResolution, TheDrawColourOfFrames) {
  grid.Columns(0)->SetBackColor(clRed);
  // A cell without object takes the grid canvas's brush, not its column.
  EXPECT_EQ(print.GetCellDrawColor(0, 0, nullptr), grid.GetCanvas()->GetBrush()->GetColor());
  EXPECT_EQ(print.CellBackColor(0, 0, nullptr), clRed);
  grid.Cells(1, 0)->SetBackColor(clBlue);
  Integer fired = 0;
  grid.SetOnDrawCellColor([&](TObject*, Integer, Integer, TColor& Color) {
    ++fired;
    Color = clGreen;
  });
  EXPECT_EQ(print.GetCellDrawColor(1, 0, nullptr), clGreen);
  EXPECT_EQ(fired, 1);
  TPrintCellData given;
  given.SetBackColor(clYellow);
  EXPECT_EQ(print.GetCellDrawColor(1, 0, &given), clYellow);
  EXPECT_EQ(fired, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
