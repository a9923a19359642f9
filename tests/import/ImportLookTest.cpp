// What a cell looks like, from the grid to a workbook and back: each kind
// of underline a workbook writes, ours included.
#include <gtest/gtest.h>

#include <QFile>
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

// A cell without a font of its own counts as not underlined: FontIfAny may give null, which is
// tested before the style is read.
bool Underlined(TKelGrid& G, Integer Row, Integer Col) {
  const TFont* f = G.Cells(Row, Col)->FontIfAny();
  return f && f->GetStyle().Contains(fsUnderline);
}

TEST(ImportLook, UnderlineComesBackInEachFormAWorkbookWritesIt) {
  QTemporaryDir dir;
  TKelGrid g;
  g.SetRows(1);
  g.SetCols(2);
  g.Cells(0, 0)->SetText(u"underlined");
  // The style is a local copy, so the underline reaches the cell only through SetStyle; Include
  // adds it to whatever styles the font already had.
  TFontStyles style = g.Cells(0, 0)->GetFont()->GetStyle();
  style.Include(fsUnderline);
  g.Cells(0, 0)->GetFont()->SetStyle(style);
  g.Cells(0, 1)->SetText(u"plain");
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());

  // The export writes a bare underline, which means a single one.
  QProcess unzip;
  // Reads the raw styles part out of the package, since openpyxl reports a bare element as
  // "single" and could not show which form was written.
  unzip.start("/usr/bin/python3", {"-c",
                                   "import sys, zipfile\n"
                                   "print(zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml').decode())",
                                   out});
  ASSERT_TRUE(unzip.waitForFinished(30000));
  EXPECT_TRUE(unzip.readAllStandardOutput().contains("<u/>"));
  if (HaveOpenpyxlForImport()) {
    QProcess p;
    p.start("/usr/bin/python3", {"-c",
                                 "import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(ws['A1'].font.u, ws['B1'].font.u)",
                                 out});
    ASSERT_TRUE(p.waitForFinished(60000));
    // Python's print joins the two values with a blank: A1's underline, then None for B1, which
    // has none.
    EXPECT_EQ(p.readAllStandardOutput().trimmed().toStdString(), "single None");
  }
  TKelGrid back;
  ImportWorkbook(back, out.toStdU16String());
  EXPECT_TRUE(Underlined(back, 0, 0));
  EXPECT_FALSE(Underlined(back, 0, 1));

  // openpyxl's forms: a single underline named, a double one, none.
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  const QString made = dir.filePath("made.xlsx");
  QProcess p;
  // The loop puts 'single' in A1, 'double' in B1 and None in C1. All three are bold, so C1 also
  // has a font set in the workbook and differs from the others in the underline alone.
  p.start("/usr/bin/python3", {"-c",
                               "import sys, openpyxl\n"
                               "from openpyxl.styles import Font\n"
                               "wb = openpyxl.Workbook(); ws = wb.active\n"
                               "for i, u in enumerate(['single', 'double', None]):\n"
                               "  c = ws.cell(1, i + 1, 'x'); c.font = Font(u=u, bold=True)\n"
                               "wb.save(sys.argv[1])",
                               made});
  ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  // The grid still holds the exported cells, so this import must replace them: column 1 was plain
  // above and is underlined now.
  ImportWorkbook(back, made.toStdU16String());
  EXPECT_TRUE(Underlined(back, 0, 0));
  EXPECT_TRUE(Underlined(back, 0, 1));
  EXPECT_FALSE(Underlined(back, 0, 2));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
