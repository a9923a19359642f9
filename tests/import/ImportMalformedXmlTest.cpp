// Parts of a sound package that are no well-formed XML, or cells naming
// strings the workbook does not have: the import refuses the workbook and
// the grid keeps what it had, whichever byte is wrong.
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

void Known(TKelGrid& G) {
  G.SetRows(3);
  G.SetCols(3);
  G.Cells(1, 1)->SetText(u"kept");
}

// Imports File into a grid of known content: "" when it was imported,
// "refused" when it raised and left the grid as it was, else what went
// wrong. Whole compares the grid's whole file, else its size and cell.
std::string Outcome(const QString& File, bool Whole) {
  TKelGrid g;
  Known(g);
  const std::string before = Whole ? GridImage(g) : std::string();
  try {
    ImportWorkbook(g, File.toStdU16String());
    return "";
  } catch (const EImportError& e) {
    if (Whole ? GridImage(g) != before
              : g.GetRows() != 3 || g.GetCols() != 3 || g.Cells(1, 1)->GetText() != u"kept" || g.PeekCell(0, 0))
      return "the grid changed";
    if (e.Message().find(u"damaged") == String::npos) return "said " + StringToUtf8(e.Message());
    return "refused";
  }
}

TEST(ImportMalformedXml, DamagedPartsAreRefusedAndTheGridKeepsItsCells) {
  QTemporaryDir dir;
  struct Case {
    const char* Name;
    const char* Kind;  // workbooks.py's
    const char* Xml;
  };
  const Case cases[] = {
      {"an inline string closed by another tag", "minimal",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><vs><t>alpha</t></is></c><c r=\"B1\"><v>2</v></c>"
       "</row></sheetData>"},
      {"a broken end tag", "minimal",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c</row></sheetData>"},
      {"a NUL byte inside a tag", "minimal",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" \x01><v>2</v></c></row></sheetData>"},
      // Well-formed, but naming a shared string the workbook does not have.
      {"a shared string past the list", "minimal",
       "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>999</v></c></row></sheetData>"},
      {"a shared string of no number", "minimal",
       "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c></row></sheetData>"},
      {"an end tag of another case", "ods",
       "<table:table-row><table:taBle-cell office:value-type=\"float\" office:value=\"1\"><text:p>1</text:p>"
       "</table:table-cell></table:table-row>"},
      {"a reference to no entity", "ods",
       "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>a &nbsp; b</text:p>"
       "</table:table-cell></table:table-row>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString file = dir.filePath(QString(c.Name).replace(' ', '-') + (c.Kind[0] == 'o' ? ".ods" : ".xlsx"));
    // A NUL cannot go through a program's argument: a byte below the
    // blank stands for it and is put back here.
    ASSERT_EQ(HandMade(c.Kind, file, {c.Xml}), "");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    if (bytes.contains('\x01') && !bytes.contains("PK\x03\x04\x14\x00\x00\x00\x08")) bytes.replace('\x01', '\0');
    EXPECT_EQ(Outcome(file, true), "refused");
  }

  // Every byte of the cells of a sheet, changed one at a time in a
  // package that is otherwise sound: each part expat finds malformed is
  // refused, and the others import without harm.
  bool ok = false;
  QProcess p;
  p.start("/usr/bin/python3", {ImportData + "/workbooks.py", "flips", dir.path()});
  ok = p.waitForFinished(120000) && p.exitCode() == 0;
  ASSERT_TRUE(ok) << p.readAllStandardError().toStdString();
  int malformed = 0;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 2) continue;
    const std::string outcome = Outcome(dir.filePath(QString::fromUtf8(fields[0])), false);
    if (fields[1] == "0") {
      ++malformed;
      EXPECT_EQ(outcome, "refused") << fields[0].toStdString();
    } else {
      EXPECT_TRUE(outcome.empty() || outcome == "refused") << fields[0].toStdString() << ": " << outcome;
    }
  }
  EXPECT_GT(malformed, 300);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
