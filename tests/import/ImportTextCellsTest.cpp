// Text cells of workbooks other programs wrote: a text is a text whatever
// it begins with, through the import, the grid's own file and the export.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

std::string Shown(TKelGrid& G, Integer Row, Integer Col) { return StringToUtf8(G.CellDisplayText(Row, Col)); }

// The first row of Data: three texts, a number and a formula over it.
void ExpectEqualsRow(TKelGrid& G) {
  EXPECT_EQ(Shown(G, 0, 0), "=1+1");
  EXPECT_EQ(Shown(G, 0, 1), "=Total (see note)");
  EXPECT_EQ(Shown(G, 0, 2), "'=quoted");
  for (Integer c = 0; c < 3; ++c) {
    EXPECT_FALSE(G.FormulaHasError(0, c)) << c;
    EXPECT_FALSE(IsFormulaText(G.Cells(0, c)->GetText())) << c;
  }
  // The workbook's own formula cell is still a formula.
  EXPECT_EQ(G.Cells(0, 4)->GetText(), u"=D1*2");
  EXPECT_EQ(Shown(G, 0, 4), "8");
}

TEST(ImportTextCells, TextsBeginningWithEqualsStayTextsThroughSaveLoadAndExport) {
  QTemporaryDir dir;
  // By hand: a shared string, an inline string and a text without a
  // formula.
  const QString hand = dir.filePath("hand.xlsx");
  ASSERT_EQ(HandMade("minimal", hand,
                     {"<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>=1+1</t></is></c>"
                      "<c r=\"B1\" t=\"str\"><v>=Total (see note)</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>'=quoted</t></is></c><c r=\"D1\"><v>4</v></c>"
                      "<c r=\"E1\"><f>D1*2</f><v>8</v></c></row></sheetData>"}),
            "");
  std::vector<std::pair<std::string, QString>> files{{"by hand", hand}};
  const std::string made = LibreOfficeMade(dir, {"equals"}, {"xlsx", "ods"});
  if (made.empty()) {
    files.emplace_back("LibreOffice .xlsx", dir.filePath("equals.xlsx"));
    files.emplace_back("LibreOffice .ods", dir.filePath("equals.ods"));
  } else if (!made.starts_with("skip: ")) {
    FAIL() << made;
  }
  for (const auto& [what, file] : files) {
    SCOPED_TRACE(what);
    TKelGrid g;
    ImportWorkbook(g, file.toStdU16String());
    ExpectEqualsRow(g);

    // The grid's own file keeps them texts.
    TMemoryStream stream;
    g.SaveToStream(&stream);
    stream.SetPosition(0);
    TKelGrid loaded;
    loaded.LoadFromStream(&stream);
    ExpectEqualsRow(loaded);

    // Exported, they are strings a spreadsheet does not compute, and they
    // come back as the same texts.
    const QString out = dir.filePath("out.xlsx");
    QFile::remove(out);
    ASSERT_TRUE(loaded.ExportToExcel(out.toStdU16String())) << StringToUtf8(loaded.GetExportError());
    if (HaveOpenpyxlForImport()) {
      bool ok = false;
      QProcess p;
      p.start("/usr/bin/python3", {"-c",
                                   "import sys, openpyxl\n"
                                   "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                   "print('|'.join(f'{c.data_type}:{c.value}' for c in ws[1]))",
                                   out});
      ok = p.waitForFinished(60000) && p.exitCode() == 0;
      ASSERT_TRUE(ok) << p.readAllStandardError().toStdString();
      EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(), "s:=1+1|s:=Total (see note)|s:'=quoted|n:4|f:=D1*2");
    }
    TKelGrid back;
    ImportWorkbook(back, out.toStdU16String());
    ExpectEqualsRow(back);
  }
  if (made.starts_with("skip: ")) GTEST_SKIP() << made.substr(6);
}

// Numbers formatted with text around them, read from openpyxl's workbook
// and from LibreOffice's .ods of it, show what LibreOffice shows of them
// (its text of each cell as shown): a number in the first currency
// format stays a number of a money cell showing the grid's currency
// symbol, and the others come in as the text the sheet shows.
TEST(ImportTextCells, NumbersShowTheTextTheirFormatPutsAroundThem) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  if (!HaveSofficeForImport()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  QTemporaryDir dir;
  const QString book = dir.filePath("money.xlsx");
  QProcess p;
  p.start("/usr/bin/python3", {"-c",
                               "import sys, openpyxl\n"
                               "wb = openpyxl.Workbook(); ws = wb.active\n"
                               "rows = [(1234.5, '\"$\"#,##0.00'), (-1234.5, '\"$\"#,##0.00'),\n"
                               "  (1234.5, '[$\u20ac-407]#,##0.00'), (1234.5, '#,##0.00 [$\u20ac-407]'),\n"
                               "  (2.5, '0.0\" kg\"'), (-7, '#,##0;(#,##0)'), (0.125, '0.0%'), (42, '#,##0.00')]\n"
                               "for i, (v, f) in enumerate(rows, 1):\n"
                               "  ws.cell(i, 1, v).number_format = f\n"
                               "wb.save(sys.argv[1])",
                               book});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  const QString profile = "-env:UserInstallation=file://" + dir.filePath("lo-profile");
  ASSERT_EQ(RunImportTool("/usr/bin/soffice",
                          {"--headless", "--norestore", profile, "--convert-to", "ods", "--outdir", dir.path(), book}),
            "");
  // LibreOffice's text of each cell as it shows it.
  ASSERT_EQ(RunImportTool("/usr/bin/soffice", {"--headless", "--norestore", profile, "--convert-to",
                                               "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true",
                                               "--outdir", dir.path(), book}),
            "");
  QFile csv(dir.filePath("money.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  std::vector<std::string> shown;
  for (QByteArray line : csv.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    line = line.trimmed();
    if (line.startsWith('"')) line = line.mid(1, line.size() - 2);
    shown.push_back(line.toStdString());
  }
  ASSERT_EQ(shown.size(), 8u);
  for (const char* kind : {"money.xlsx", "money.ods"}) {
    SCOPED_TRACE(kind);
    TKelGrid g;
    ImportWorkbook(g, dir.filePath(kind).toStdU16String());
    ASSERT_EQ(g.GetRows(), 8);
    for (Integer r = 0; r < 8; ++r) {
      TCellInfo* cell = g.Cells(r, 0);
      // A money cell is painted with the grid's currency symbol first,
      // unless the sheet's code shows its own.
      String text = g.CellDisplayText(r, 0);
      if (cell->GetValueType() == vtCurrency && !CellShowsValueThroughCode(*cell)) text = g.GetCurrencySymbol() + text;
      EXPECT_EQ(StringToUtf8(Trim(text)), shown[static_cast<size_t>(r)]) << r;
      EXPECT_EQ(cell->GetAlignment(), taRightJustify) << r;
    }
    // The first currency is the grid's: its number stays the cell's value.
    EXPECT_EQ(g.GetCurrencySymbol(), u"$");
    EXPECT_EQ(g.Cells(0, 0)->GetValueType(), vtCurrency);
    EXPECT_EQ(g.Cells(0, 0)->GetText(), u"1234.5");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
