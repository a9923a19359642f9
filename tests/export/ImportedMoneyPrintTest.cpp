// A workbook's money cells as the sheet shows them once imported: printed
// to a PDF, whose text pdftotext reads, they read as the sheet shows them
// ("$1,234.50"), also in the spreadsheet's built-in accounting format, not
// as the ruled digit columns of a ledger. They keep the sheet's code, so
// that an amount typed later shows as the sheet would show it and the
// export writes the code the workbook had.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "tests/import/ImportedState.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPrint.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(ImportedMoney, PrintsAsTheSheetShowsIt) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the PDF's text cannot be read back";
  QTemporaryDir dir;
  const QString book = dir.filePath("money.xlsx");
  bool ok = false;
  RunTool(Python(),
          {"-c",
           "import sys, datetime, openpyxl\n"
           "wb = openpyxl.Workbook(); ws = wb.active\n"
           "ws['A1'] = 'Total'; ws['B1'] = 1234.5; ws['B1'].number_format = '\"$\"#,##0.00'\n"
           "ws['A2'] = 'Fee'; ws['B2'] = 19.9; ws['B2'].number_format = '\"$\"#,##0.00'\n"
           "ws['A3'] = 'Tax'; ws['B3'] = 42; ws['B3'].number_format = openpyxl.styles.numbers.BUILTIN_FORMATS[44]\n"
           "ws['A4'] = 'Refund'; ws['B4'] = -42; ws['B4'].number_format = openpyxl.styles.numbers.BUILTIN_FORMATS[44]\n"
           "ws['A5'] = 'Due'; ws['B5'] = datetime.date(2024, 2, 29); ws['B5'].number_format = 'd-mmm-yy'\n"
           "ws['A6'] = 'Share'; ws['B6'] = 1.25; ws['B6'].number_format = '# ?/?'\n"
           "ws['A7'] = 'Credit'; ws['B7'] = 5; ws['B7'].number_format = '\"$\"#,##0.00_);[Red](\"$\"#,##0.00)'\n"
           "wb.save(sys.argv[1])",
           book},
          ok);
  ASSERT_TRUE(ok);
  TKelGrid g;
  ImportWorkbook(g, book.toStdU16String());
  ExpectGridFileKeeps(g);
  // The cells keep their numbers.
  EXPECT_EQ(g.Cells(0, 1)->GetText(), u"1234.5");
  EXPECT_EQ(g.Cells(1, 1)->GetValueType(), vtCurrency);
  // An amount typed into a money cell shows as the sheet's code shows it.
  g.Cells(6, 1)->SetText(u"-5");
  EXPECT_EQ(StringToUtf8(Trim(g.CellDisplayText(6, 1))), "($5.00)");
  // Wide enough for the amounts (a narrower column shows "####").
  g.SetColWidth(1, 120);

  const QString pdf = dir.filePath("money.pdf");
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  {
    TKelPrint print{nullptr};
    print.SetKelGrid(&g);
    print.SetShowProgress(false);
    print.PrintReport();
    EXPECT_TRUE(print.GetJobError().empty()) << StringToUtf8(print.GetJobError());
    print.SetKelGrid(nullptr);
  }
  ProcessMessages();
  delete SetPrinter(nullptr);
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftotext"), {pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains("$1,234.50")) << text.toStdString();
  EXPECT_TRUE(text.contains("$19.90")) << text.toStdString();
  // The accounting format the spreadsheet has built in.
  EXPECT_TRUE(text.contains("$42.00")) << text.toStdString();
  // Formats the grid shows through the sheet's code print as the screen
  // shows them.
  for (const auto& [row, shown] : {std::pair<Integer, const char*>{3, "$(42.00)"}, {4, "29-Feb-24"}, {5, "1 1/4"}}) {
    EXPECT_EQ(StringToUtf8(Trim(g.CellDisplayText(row, 1))), shown) << row;
    EXPECT_TRUE(text.contains(shown)) << shown << "\n" << text.toStdString();
  }
  EXPECT_TRUE(text.contains("($5.00)")) << text.toStdString();

  // The money cells go back out with the codes the workbook had.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  const char* codes =
      "import sys, openpyxl\n"
      "print([c.number_format for c in openpyxl.load_workbook(sys.argv[1]).active['B'][:4]])";
  const std::string before = RunTool(Python(), {"-c", codes, book}, ok).toStdString();
  ASSERT_TRUE(ok);
  EXPECT_EQ(RunTool(Python(), {"-c", codes, out}, ok).toStdString(), before);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
