// Every workbook the exchange tests read, imported, saved as a grid file and
// loaded back: each cell comes back as the import left it (its text, value,
// format code, types, colours, fonts, frames, spans and note), and so do the
// sizes and the hidden rows and columns.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "tests/import/ImportFiles.h"
#include "tests/import/ImportedState.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

const QString ExportData = QStringLiteral(KELBOX_TEST_DATA "/../export/data");

// Imports File (its sheet Sheet) into a grid, saves it as a grid file and
// loads that into another grid: both must hold the same.
void ExpectSameAfterGridFile(const QString& File, const QString& GridFile, Integer Sheet = 0) {
  TKelGrid imported;
  ImportWorkbook(imported, File.toStdU16String(), TImportArea{0, 0, -1, -1, Sheet});
  ASSERT_GT(imported.GetRows() * imported.GetCols(), 0) << "nothing imported";
  QFile::remove(GridFile);
  imported.SaveToFile(GridFile.toStdU16String());
  TKelGrid loaded;
  loaded.LoadFromFile(GridFile.toStdU16String());
  ExpectSameSheet(loaded, imported);
}

struct TBookCase {
  const char* Name;
  // Writes the workbook into Dir; "" when it did, "skip: why" when a
  // program is missing, else what went wrong. The file's name is left in
  // File.
  std::function<std::string(const QTemporaryDir& Dir, QString& File)> Make;
  Integer Sheet = 0;
};

std::string ByScript(const QString& Script, const QString& Kind, const QTemporaryDir& Dir, QString& File) {
  if (!HaveOpenpyxlForImport()) return "skip: python3-openpyxl is missing";
  File = Dir.filePath(Kind + ".xlsx");
  return RunImportTool("/usr/bin/python3", {Script, Kind, File});
}

std::string ByLibreOffice(const QString& Folder, const QString& Name, const QString& Kind, const QTemporaryDir& Dir,
                          QString& File) {
  if (!HaveSofficeForImport()) return "skip: LibreOffice (soffice) is missing";
  File = Dir.filePath(Name + "." + Kind);
  if (QFileInfo::exists(File)) return {};
  const QString source = Dir.filePath(Name + ".fods");
  if (!QFileInfo::exists(source) && !QFile::copy(Folder + "/" + Name + ".fods", source))
    return "cannot copy " + Name.toStdString();
  const QString profile = "-env:UserInstallation=file://" + Dir.filePath("lo-profile");
  return RunImportTool("/usr/bin/soffice",
                       {"--headless", "--norestore", profile, "--convert-to", Kind, "--outdir", Dir.path(), source});
}

std::vector<TBookCase> Books() {
  std::vector<TBookCase> books;
  const QString script = ImportData + "/workbooks.py";
  for (const char* kind : {"numbers", "styled", "colours", "palette"})
    books.push_back(
        {kind, [script, kind](const QTemporaryDir& Dir, QString& File) { return ByScript(script, kind, Dir, File); }});
  books.push_back({"styled, its second sheet",
                   [script](const QTemporaryDir& Dir, QString& File) { return ByScript(script, "styled", Dir, File); },
                   1});
  for (Integer sheet = 0; sheet < 3; ++sheet)
    books.push_back({"make_workbook.py",
                     [](const QTemporaryDir& Dir, QString& File) -> std::string {
                       if (!HaveOpenpyxlForImport()) return "skip: python3-openpyxl is missing";
                       File = Dir.filePath("three.xlsx");
                       if (QFileInfo::exists(File)) return {};
                       return RunImportTool("/usr/bin/python3",
                                            {ExportData + "/make_workbook.py", File, Dir.filePath("picture.png")});
                     },
                     sheet});
  books.push_back({"orders.csv", [](const QTemporaryDir&, QString& File) -> std::string {
                     File = ImportData + "/orders.csv";
                     return {};
                   }});
  for (const char* name : {"equals", "functions", "matrix", "number-styles", "table"})
    for (const char* kind : {"xlsx", "ods", "csv"})
      books.push_back({name, [name, kind](const QTemporaryDir& Dir, QString& File) {
                         return ByLibreOffice(ImportData, name, kind, Dir, File);
                       }});
  for (Integer sheet = 0; sheet < 2; ++sheet)
    for (const char* kind : {"xlsx", "ods"})
      books.push_back({"two_sheets",
                       [kind](const QTemporaryDir& Dir, QString& File) {
                         return ByLibreOffice(ExportData, "two_sheets", kind, Dir, File);
                       },
                       sheet});
  return books;
}

TEST(ImportedGridFile, EveryImportedWorkbookComesBackFromTheGridFileAsImported) {
  QTemporaryDir dir;
  std::string skipped;
  for (const TBookCase& book : Books()) {
    QString file;
    const std::string made = book.Make(dir, file);
    SCOPED_TRACE(std::string(book.Name) + " (" + QFileInfo(file).fileName().toStdString() + ", sheet " +
                 std::to_string(book.Sheet) + ")");
    if (made.starts_with("skip: ")) {
      skipped = made.substr(6);
      continue;
    }
    ASSERT_EQ(made, "");
    ExpectSameAfterGridFile(file, dir.filePath("back.kld"), book.Sheet);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// The cells of a number format that shows fewer decimals than they hold keep
// their whole numbers, which formulas and the workbook read.
TEST(ImportedGridFile, NumbersKeepTheirDecimalsThroughTheGridFile) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  QString file;
  ASSERT_EQ(ByScript(ImportData + "/workbooks.py", "numbers", dir, file), "");
  TKelGrid imported;
  ImportWorkbook(imported, file.toStdU16String());
  const QString kld = dir.filePath("numbers.kld");
  imported.SaveToFile(kld.toStdU16String());
  TKelGrid g;
  g.LoadFromFile(kld.toStdU16String());
  const struct {
    Integer Row;
    const char16_t* Text;
    const char* Shown;
    double Twice;
  } cases[] = {{0, u"1234.5678", "1234.568", 2469.1356},
               {1, u"0.5", "1", 1},
               {2, u"1234.5678", "1,235", 2469.1356},
               {4, u"-2.675", "-2.68", -5.35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row);
    EXPECT_EQ(g.Cells(c.Row, 0)->GetText(), c.Text);
    EXPECT_EQ(StringToUtf8(g.CellDisplayText(c.Row, 0)), c.Shown);
    EXPECT_DOUBLE_EQ(StrToFloatDef(VarToStr(g.Cells(c.Row, 1)->GetFormulaValue()), -1), c.Twice);
  }
  // The export writes the whole numbers again.
  const QString out = dir.filePath("out.xlsx");
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  TKelGrid back;
  ImportWorkbook(back, out.toStdU16String());
  EXPECT_EQ(back.Cells(0, 0)->GetText(), u"1234.5678");
  EXPECT_EQ(back.Cells(1, 0)->GetText(), u"0.5");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
