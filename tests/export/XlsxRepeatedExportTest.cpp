// Exporting into the same workbook again and again: the styles and strings
// the workbook has are used again, the strings of a replaced sheet that no
// sheet uses any more go, and the workbook stays the size one export gives.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The counts of the workbook's style lists and of its shared strings, and
// the strings themselves, as Python's zipfile and XML reader find them.
std::map<std::string, std::string> Counts(const QString& File) {
  bool ok = false;
  const QByteArray out =
      RunTool(Python(),
              {"-c",
               "import sys, zipfile, xml.etree.ElementTree as ET\n"
               "z = zipfile.ZipFile(sys.argv[1]); ns = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
               "st = ET.fromstring(z.read('xl/styles.xml'))\n"
               "for name in ('fonts', 'fills', 'borders', 'cellXfs', 'numFmts'):\n"
               "  e = st.find(ns + name); print(name + '\\t' + str(0 if e is None else len(e)))\n"
               "if 'xl/sharedStrings.xml' in z.namelist():\n"
               "  sst = ET.fromstring(z.read('xl/sharedStrings.xml'))\n"
               "  print('strings\\t' + '|'.join(''.join(t.text or '' for t in si.iter(ns + 't')) for si in sst))\n"
               "  print('unique\\t' + sst.get('uniqueCount', ''))\n",
               File},
              ok);
  std::map<std::string, std::string> counts;
  for (const QByteArray& line : out.split('\n')) {
    const int tab = line.indexOf('\t');
    if (tab > 0) counts[line.left(tab).toStdString()] = QString::fromUtf8(line.mid(tab + 1)).toStdString();
  }
  return counts;
}

TEST(XlsxRepeatedExport, ExportingIntoTheSameWorkbookAgainAddsNothing) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  if (!HaveSoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(QString(KELBOX_EXPORT_TOOLS) + "/two_sheets.fods", dir.filePath("two_sheets.fods")));
  ASSERT_TRUE(SofficeConvert({dir.filePath("two_sheets.fods")}, "xlsx", dir.path()));
  const QString file = dir.filePath("two_sheets.xlsx");

  TKelGrid g;
  FormattedSheet(g);
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto once = Counts(file);
  ASSERT_NE(once.at("cellXfs"), "0");
  // The replaced sheet's own title no sheet uses any more; the string both
  // sheets had stays for the other one.
  EXPECT_EQ(once.at("strings").find("old title"), std::string::npos) << once.at("strings");
  EXPECT_NE(once.at("strings").find("shared"), std::string::npos) << once.at("strings");
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  EXPECT_EQ(Counts(file), once);

  // A text changed: the old one goes, the new one takes its place.
  g.Cells(1, 0)->SetText(u"Pears");
  ASSERT_TRUE(g.ExportToExcel(file.toStdU16String())) << StringToUtf8(g.GetExportError());
  const auto changed = Counts(file);
  EXPECT_EQ(changed.at("strings").find("Apples"), std::string::npos) << changed.at("strings");
  EXPECT_NE(changed.at("strings").find("Pears"), std::string::npos) << changed.at("strings");
  EXPECT_EQ(changed.at("unique"), once.at("unique"));

  // openpyxl and LibreOffice read both sheets as they were made.
  const auto all = ProbeAll(file);
  EXPECT_EQ(all.at("0:A2.value"), "Pears");
  EXPECT_EQ(all.at("1:A1.value"), "shared");
  EXPECT_EQ(all.at("1:B1.value"), "kept note");
  EXPECT_EQ(all.at("1:C1.value"), "7");
  const QString out = dir.filePath("lo");
  QDir().mkpath(out);
  ASSERT_TRUE(SofficeConvert({file}, "ods", out));
  EXPECT_TRUE(QFile::exists(out + "/two_sheets.ods"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
