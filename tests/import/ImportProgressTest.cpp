// What an import shows while it runs: its progress bar over every column,
// row and cell, the application-starting cursor, and the window messages
// that wait; all as before at its end, also when the file is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/ProgressBar.h"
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

}  // namespace KELBOX_UNITY_ID
}  // namespace
