// A filtered grid exported to a workbook: the rows the filter hides keep
// their formulas, with the amounts a sheet without the filter computes, so
// that a spreadsheet reads the amounts the unfiltered grid shows.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr Integer kRows = 1000;

// A number as a reader writes it, without thousands separators or the
// padding of the number format.
double Amount(const std::string& Text) {
  std::string digits;
  for (char c : Text)
    if (c != ',' && c != ' ') digits += c;
  return std::strtod(digits.c_str(), nullptr);
}

// Items, quantity, price, unit and amount = quantity * price; a third of
// the rows in "kg", which a filter keeps. Exported into File filtered;
// Amounts: what the grid shows once the filter is cleared.
void ExportFiltered(const QString& File, std::vector<double>& Amounts) {
  TKelGrid g;
  g.SetRows(kRows);
  g.SetCols(5);
  for (Integer r = 0; r < kRows; ++r) {
    const String n = IntToStr(r + 1);
    g.Cells(r, 0)->SetText(u"Item " + n);
    g.Cells(r, 1)->SetText(IntToStr(r % 9 + 1));
    g.Cells(r, 2)->SetText(IntToStr((r % 7) * 10 + 3) + u".5");
    g.Cells(r, 3)->SetText(r % 3 == 0 ? u"kg" : u"l");
    g.Cells(r, 4)->SetText(u"=B" + n + u"*C" + n);
  }
  TKelColumn* unit = g.Columns(3);
  unit->SetFilterType(ftByText);
  TStrings* list = unit->GetCustomFilterTextList();
  // An entry's object is its check state (2: checked).
  list->AddObject(u"(all)", nullptr);
  list->AddObject(u"kg", reinterpret_cast<TObject*>(intptr_t{2}));
  list->AddObject(u"l", nullptr);
  g.DoFilter();
  Integer hidden = 0;
  for (Integer r = 0; r < kRows; ++r) hidden += g.GetRowVisible(r) ? 0 : 1;
  ASSERT_EQ(hidden, 666);
  std::vector<std::string> shownBefore;
  for (Integer r = 0; r < kRows; ++r) shownBefore.push_back(StringToUtf8(VarToStr(g.Cells(r, 4)->GetFormulaValue())));

  ASSERT_TRUE(g.ExportToExcel(File.toStdU16String())) << StringToUtf8(g.GetExportError());
  // The export leaves the grid's own values alone.
  for (Integer r = 0; r < kRows; ++r)
    ASSERT_EQ(StringToUtf8(VarToStr(g.Cells(r, 4)->GetFormulaValue())), shownBefore[static_cast<size_t>(r)]) << r;

  g.ResetFilter();
  g.DoFilter();
  for (Integer r = 0; r < kRows; ++r) {
    ASSERT_TRUE(g.GetRowVisible(r));
    Amounts.push_back(g.Cells(r, 4)->GetFormulaValue().AsDouble());
  }
}

TEST(XlsxFilteredExport, OpenpyxlReadsTheFormulasAndUnfilteredAmountsOfTheRowsAFilterHides) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath("filtered.xlsx");
  std::vector<double> amounts;
  ASSERT_NO_FATAL_FAILURE(ExportFiltered(file, amounts));
  const auto formulas = Probe(file);
  const auto values = Probe(file, -1, true);
  for (Integer r = 0; r < kRows; ++r) {
    const std::string ref = "E" + std::to_string(r + 1) + ".value";
    ASSERT_TRUE(formulas.count(ref) && values.count(ref)) << ref;
    EXPECT_EQ(formulas.at(ref), "=B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1)) << ref;
    EXPECT_DOUBLE_EQ(Amount(values.at(ref)), amounts[static_cast<size_t>(r)]) << ref;
  }
}

// LibreOffice reads the values the file holds, and computes the same when
// it computes the formulas itself.
TEST(XlsxFilteredExport, LibreOfficeReadsTheUnfilteredAmountsOfTheRowsAFilterHides) {
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  const QString file = dir.filePath("filtered.xlsx");
  std::vector<double> amounts;
  ASSERT_NO_FATAL_FAILURE(ExportFiltered(file, amounts));
  for (const bool recalculate : {false, true}) {
    const QString out = dir.filePath(recalculate ? "computed" : "held");
    QDir().mkpath(out);
    ASSERT_TRUE(SofficeConvert({file}, "csv", out, recalculate));
    QFile csv(out + "/filtered.csv");
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const std::vector<QStringList> rows = ParseCsv(QString::fromUtf8(csv.readAll()));
    ASSERT_EQ(rows.size(), static_cast<size_t>(kRows));
    for (Integer r = 0; r < kRows; ++r) {
      const QStringList& row = rows[static_cast<size_t>(r)];
      ASSERT_EQ(row.size(), 5) << r;
      EXPECT_EQ(row[0].toStdString(), "Item " + std::to_string(r + 1));
      EXPECT_DOUBLE_EQ(Amount(row[4].toStdString()), amounts[static_cast<size_t>(r)])
          << (recalculate ? "computed" : "held") << " row " << r + 1 << ": " << row.join(',').toStdString();
    }
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
