// A workbook whose sheet at the place asked for is a chart sheet: the
// first sheet means the first worksheet, any other is refused by name.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

// openpyxl's workbook of the sheets Order ("chart" or a worksheet's name),
// each worksheet holding its name in A1 and numbers below.
std::string ChartBook(const QString& Out, const QStringList& Order) {
  QProcess p;
  p.start("/usr/bin/python3",
          QStringList{"-c",
                      "import sys, openpyxl\n"
                      "from openpyxl.chart import BarChart, Reference\n"
                      "wb = openpyxl.Workbook(); wb.remove(wb.active)\n"
                      "data = None\n"
                      "for name in sys.argv[2:]:\n"
                      "  if name == 'chart': continue\n"
                      "  ws = wb.create_sheet(name); ws.append([name]); ws.append([1]); ws.append([4])\n"
                      "  data = data or ws\n"
                      "for at, name in enumerate(sys.argv[2:]):\n"
                      "  if name != 'chart': continue\n"
                      "  cs = wb.create_chartsheet('Chart%d' % at, at)\n"
                      "  c = BarChart(); c.add_data(Reference(data, min_col=1, min_row=2, max_row=3))\n"
                      "  cs.add_chart(c)\n"
                      "wb.save(sys.argv[1])",
                      Out} +
              Order);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return p.readAllStandardError().toStdString();
  return {};
}

TEST(ImportChartSheet, TheFirstSheetMeansTheFirstWorksheetAndAChartSheetAskedForIsRefused) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString first = dir.filePath("first.xlsx"), middle = dir.filePath("middle.xlsx");
  ASSERT_EQ(ChartBook(first, {"chart", "Data", "More"}), "");
  ASSERT_EQ(ChartBook(middle, {"Data", "chart", "More"}), "");

  TKelGrid g;
  const TImportReport report = ImportWorkbook(g, first.toStdU16String());
  EXPECT_EQ(g.Cells(0, 0)->GetText(), u"Data");
  EXPECT_EQ(g.GetRows(), 3);
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_NE(report.Notes[0].find(u"(\"Chart0\") is a chart sheet"), String::npos) << StringToUtf8(report.Notes[0]);
  // The grid's own call reads it too.
  TKelGrid own;
  EXPECT_TRUE(own.ImportFromExcel(first.toStdU16String()));
  EXPECT_EQ(own.Cells(0, 0)->GetText(), u"Data");

  // The chart sheet in the middle, asked for by its place: refused by
  // name, and the grid keeps what it had; the sheets around it read.
  const std::string before = GridImage(g);
  try {
    ImportWorkbook(g, middle.toStdU16String(), TImportArea{0, 0, -1, -1, 1});
    ADD_FAILURE() << "no error";
  } catch (const EImportError& e) {
    EXPECT_NE(e.Message().find(u"\"Chart1\") is a chart sheet"), String::npos) << StringToUtf8(e.Message());
  }
  EXPECT_EQ(GridImage(g), before);
  ImportWorkbook(g, middle.toStdU16String(), TImportArea{0, 0, -1, -1, 2});
  EXPECT_EQ(g.Cells(0, 0)->GetText(), u"More");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
