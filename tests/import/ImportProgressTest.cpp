// What an import shows while it runs: its progress bar over every column,
// row and cell, the application-starting cursor, and the window messages
// that wait; all as before at its end, also when the file is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ProgressBar.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

TEST(ImportProgress, BarCursorAndWaitingMessagesFollowTheImport) {
  QTemporaryDir dir;
  const QString book = dir.filePath("book.xlsx");
  ASSERT_EQ(HandMade("minimal", book,
                     {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                      "<row r=\"3\"><c r=\"B3\"><v>3</v></c></row></sheetData>"}),
            "");
  ASSERT_NE(Screen, nullptr);
  Screen->SetCursor(crIBeam);
  TKelGrid g;
  TProgressBar bar(nullptr);
  bar.Hide();
  std::vector<Integer> positions;
  Integer count = -1;
  bool shown = true, busy = true, waited = false;
  QTimer::singleShot(0, [&] { waited = true; });
  g.SetOnImportExportProgress([&](TObject*, Integer Count, Integer Pos) {
    count = Count;
    positions.push_back(Pos);
    if (Pos < Count) {
      shown = shown && bar.GetVisible() && bar.GetPosition() == Pos && bar.GetMax() == Count;
      busy = busy && Screen->GetCursor() == crAppStart;
    }
  });
  ASSERT_TRUE(g.ImportFromExcel(book.toStdU16String(), &bar));
  // Two columns, three rows and their six cells, then the end once more.
  EXPECT_EQ(count, 2 + 3 + 6);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), count);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(busy);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(bar.GetVisible());
  EXPECT_EQ(bar.GetPosition(), bar.GetMax());
  EXPECT_EQ(Screen->GetCursor(), crIBeam);

  // A file refused: the end is reported, and the bar and the cursor are
  // back.
  positions.clear();
  QFile bad(dir.filePath("bad.xlsx"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("PK\x03\x04 this is no workbook");
  bad.close();
  EXPECT_FALSE(g.ImportFromExcel(bad.fileName().toStdU16String(), &bar));
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_FALSE(bar.GetVisible());
  EXPECT_EQ(Screen->GetCursor(), crIBeam);
  Screen->SetCursor(crDefault);
}

// The cell handler is asked for every position of the area, in row order,
// also where the file stores nothing, so that it can fill those; a position
// a merged area covers is not asked. Each position is one progress step.
TEST(ImportProgress, EveryPositionIsAskedForAndCountedOnce) {
  QTemporaryDir dir;
  const QString book = dir.filePath("gaps.xlsx");
  ASSERT_EQ(HandMade("minimal", book,
                     {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                      "<row r=\"4\"><c r=\"B4\"><v>3</v></c></row></sheetData>"
                      "<mergeCells count=\"1\"><mergeCell ref=\"A2:B2\"/></mergeCells>"}),
            "");
  TKelGrid g;
  std::vector<std::string> asked;
  g.SetOnImportCell([&](TObject*, Integer Row, Integer Col, WideString& Value, Boolean& Handled) {
    asked.push_back(std::to_string(Row) + "," + std::to_string(Col) + "=" + StringToUtf8(Value));
    if (Value.empty()) {
      Value = Utf8ToString("filled " + std::to_string(Row) + "," + std::to_string(Col));
      Handled = true;
    }
  });
  std::vector<Integer> positions;
  g.SetOnImportExportProgress([&](TObject*, Integer, Integer Pos) { positions.push_back(Pos); });
  ASSERT_TRUE(g.ImportFromExcel(book.toStdU16String()));
  EXPECT_EQ(asked, (std::vector<std::string>{"0,0=1", "0,1=2", "1,0=", "2,0=", "2,1=", "3,0=", "3,1=3"}));
  EXPECT_EQ(g.Cells(1, 0)->GetText(), u"filled 1,0");
  EXPECT_EQ(g.Cells(2, 1)->GetText(), u"filled 2,1");
  EXPECT_EQ(g.Cells(3, 1)->GetText(), u"3");
  // Two columns, four rows, then each of the eight positions, then the end.
  std::vector<Integer> steps;
  for (Integer i = 1; i <= 2 + 4 + 8; ++i) steps.push_back(i);
  steps.push_back(14);
  EXPECT_EQ(positions, steps);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
