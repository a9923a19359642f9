// Text files of comma-separated values: read as LibreOffice reads them
// when told their separator and encoding, which the import finds by
// itself; a record that cannot be read is named and changes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

// Name is the stem that ties the steps together: the .csv written, the .xlsx LibreOffice makes of
// it and the key of the expected cells. Bytes is a std::string because the UTF-16 case holds zero
// bytes.
struct CsvFile {
  const char* Name;
  std::string Bytes;
  const char* Filter;  // LibreOffice's: separator, quote, character set, first line
};

// Writes the byte order mark, then the two bytes of each code unit: U+00E9 becomes 00 E9
// big-endian and E9 00 little-endian. A character past U+FFFF is already two units in Text, so it
// takes four bytes.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
  std::string out = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : Text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += BigEndian ? hi : lo;
    out += BigEndian ? lo : hi;
  }
  return out;
}

const std::vector<CsvFile>& Files() {
  // One list serves the writing of the files, LibreOffice's run and the comparison, so a case
  // added here goes through all three.
  static const std::vector<CsvFile> files{
      {"stray-quotes", "x,y\n1,\"ab\"c,2\n3,4\n5,6\n\"a,b\"c,7\n\"q\"\"q\" ,8\n\"m\nn\"o,9\n10,\"open\n", "44,34,76,1"},
      {"semicolons-bom",
       "\xEF\xBB\xBFname;qty;note\r\nTea;3;\"a;b\"\r\nCoffee;4;x\r\nMilk;5;\"line\r\nbreak\"\r\nSugar;6;end\r\n",
       "59,34,76,1"},
      {"utf16", Utf16(u"name,qty\nT\u00e9e,3\nCaf\u00e9 \u4e2d,4\n", false), "44,34,65535,1"},
  };
  return files;
}

// LibreOffice's cells of each file (given its separator and encoding), as
// openpyxl reads them from the workbook LibreOffice made: "row,col" to text.
std::map<std::string, std::map<std::string, std::string>> LibreOfficeCells(const QTemporaryDir& Dir,
                                                                           std::string& Failure) {
  // A file gets an entry only once a cell of it was printed. On failure the map returned is empty,
  // so Failure has to be looked at first.
  std::map<std::string, std::map<std::string, std::string>> cells;
  // A profile inside the test's own directory keeps the run apart from the user's settings and
  // from a LibreOffice already open.
  const QString profile = "-env:UserInstallation=file://" + Dir.filePath("lo-profile");
  for (const CsvFile& f : Files()) {
    const QString csv = Dir.filePath(QString(f.Name) + ".csv");
    const QString out = Dir.filePath("lo");
    Failure =
        RunImportTool("/usr/bin/soffice", {"--headless", "--norestore", profile, QString("--infilter=CSV:") + f.Filter,
                                           "--convert-to", "xlsx", "--outdir", out, csv});
    if (!Failure.empty()) return {};
    QProcess p;
    // Rows and columns are printed from 0, as the grid counts them, and whole floats as integers,
    // so 3.0 compares as "3". A line break inside a cell is escaped to keep each cell on one
    // output line.
    p.start("/usr/bin/python3", {"-c",
                                 "import sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "for row in ws.iter_rows():\n"
                                 "  for c in row:\n"
                                 "    if c.value is not None:\n"
                                 "      v = c.value\n"
                                 "      if isinstance(v, float) and v.is_integer(): v = int(v)\n"
                                 "      print(f'{c.row - 1},{c.column - 1}\\t' + str(v).replace('\\n', '\\\\n'))\n",
                                 out + "/" + f.Name + ".xlsx"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      Failure = "openpyxl failed: " + p.readAllStandardError().toStdString();
      return {};
    }
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
      const int tab = line.indexOf('\t');
      // Splits at the first tab, which is safe for the key since it holds only digits and a comma:
      // "1,0", tab, "Tea" is stored as "Tea" under "1,0". The empty piece after the last line
      // break has no tab and is passed over.
      if (tab > 0) cells[f.Name][line.left(tab).toStdString()] = line.mid(tab + 1).replace("\\n", "\n").toStdString();
    }
  }
  return cells;
}

TEST(ImportCsv, ReadsWhatLibreOfficeReadsFindingSeparatorAndEncoding) {
  QTemporaryDir dir;
  for (const CsvFile& f : Files()) {
    QFile out(dir.filePath(QString(f.Name) + ".csv"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The length is given because the UTF-16 bytes contain zeros. The file is closed as out leaves
    // scope, before another program opens it.
    out.write(f.Bytes.data(), static_cast<qint64>(f.Bytes.size()));
  }
  if (!HaveSofficeForImport()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  std::string failure;
  const auto expected = LibreOfficeCells(dir, failure);
  ASSERT_EQ(failure, "");
  for (const CsvFile& f : Files()) {
    SCOPED_TRACE(f.Name);
    const auto& want = expected.at(f.Name);
    ASSERT_FALSE(want.empty());
    TKelGrid g;
    // Only the path is handed over. The Filter goes to LibreOffice alone, so the import has to
    // find separator and encoding from the bytes.
    ImportWorkbook(g, dir.filePath(QString(f.Name) + ".csv").toStdU16String());
    std::map<std::string, std::string> got;
    // Cells without text are left out, as the script leaves out empty ones. Comparing whole maps
    // then catches an extra cell as well as a missing or different one.
    for (Integer r = 0; r < g.GetRows(); ++r)
      for (Integer c = 0; c < g.GetCols(); ++c)
        if (g.PeekCell(r, c) && !g.Cells(r, c)->GetText().empty())
          got[std::to_string(r) + "," + std::to_string(c)] = StringToUtf8(g.CellDisplayText(r, c));
    EXPECT_EQ(got, want);
  }
}

TEST(ImportCsv, SeparatorAndEncodingGivenByTheCallerAreTaken) {
  // Detected, the commas split it; told, the semicolons do.
  const std::string text = "a,b;c\nd,e;f\n";
  // Every line has one comma and one semicolon, so either separator gives two columns. Only the
  // texts tell them apart: "a" and "b;c" by comma, "a,b" and "c" by semicolon.
  TKelGrid g;
  ImportWorkbookBytes(g, text, wfCsv);
  EXPECT_EQ(g.GetCols(), 2);
  ImportWorkbookBytes(g, text, wfCsv, {}, TCsvOptions{ceDetect, u';'});
  ASSERT_EQ(g.GetCols(), 2);
  EXPECT_EQ(g.Cells(0, 0)->GetText(), u"a,b");
  EXPECT_EQ(g.Cells(1, 1)->GetText(), u"f");
  // Tabs are found too, and UTF-16 without its mark.
  ImportWorkbookBytes(g, "n\tq\nx\t1\n", wfCsv);
  EXPECT_EQ(g.Cells(1, 1)->GetText(), u"1");
  // substr(2) cuts off the two bytes of the mark, so the text starts with 00 6B, the "k".
  ImportWorkbookBytes(g, Utf16(u"k;v\n\u00e9;2\n", true).substr(2), wfCsv);
  EXPECT_EQ(g.Cells(1, 0)->GetText(), u"\u00e9");
  // Bytes of the process's code page, said to be such.
  ImportWorkbookBytes(g, "k,v\nplain,2\n", wfCsv, {}, TCsvOptions{ceAnsi, 0});
  EXPECT_EQ(g.Cells(1, 0)->GetText(), u"plain");
}

TEST(ImportCsv, ARecordThatCannotBeReadIsNamedAndChangesNothing) {
  struct Case {
    const char* Name;
    std::string Bytes;
    TCsvOptions Options;
    const char16_t* Says;
  };
  // Says is a piece the message must contain, with lines counted from 1. The NUL case gives its
  // length, as the string would otherwise end at the NUL. The UTF-16 case is cut at 16 bytes: 2 of
  // mark, 8 for the first line, 4 for "1," and 2 for the first half of the surrogate pair.
  const Case cases[] = {
      {"bytes that are no UTF-8", "a,b\n1,2\n3,\xC3\x28\n", TCsvOptions{ceUtf8, 0}, u"line 3"},
      {"a NUL in a field", std::string("a,b\n1,2\n3,4\n5,x\0y\n", 19), {}, u"line 4"},
      {"half a UTF-16 character", Utf16(u"a,b\n1,\U0001F600\n", false).substr(0, 16), {}, u"line 2"},
      {"a separator that is a quote", "a,b\n", TCsvOptions{ceDetect, u'"'}, u"separated"},
      {"a byte code page 1252 has no character for", "a,b\n1,\x81\n", TCsvOptions{ceDetect, 0, u"1252"}, u"line 2"},
      {"bytes of no character of the process's code page", "a,b\nx,\xFF\xFF\n", TCsvOptions{ceAnsi, 0}, u"line 2"},
      {"an encoding no one knows", "a,b\n", TCsvOptions{ceDetect, 0, u"no-such-encoding"}, u"no-such-encoding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKelGrid g;
    g.SetRows(3);
    g.SetCols(3);
    g.Cells(1, 1)->SetText(u"kept");
    // Taken after the grid is filled, so a size changed or a cell cleared before the error shows
    // up as a difference.
    const std::string before = GridImage(g);
    try {
      ImportWorkbookBytes(g, c.Bytes, wfCsv, {}, c.Options);
      ADD_FAILURE() << "no error";
    } catch (const EImportError& e) {
      EXPECT_NE(e.Message().find(c.Says), String::npos) << StringToUtf8(e.Message());
    }
    EXPECT_EQ(GridImage(g), before);
  }
}

// The encoding a CSV is written in: named by its code page or its name, or
// the user's locale's for a file that is no UTF-8. LibreOffice writes the
// Windows-1252 file; Python's codec the GB18030 one, which LibreOffice
// writes under no name it takes here.
TEST(ImportCsv, CodePagesNamedOrOfTheLocaleReadEveryCharacter) {
  TKelGrid g;
  // This part needs no other program, so it comes before the skips below and runs on every
  // machine.
  const std::string gb = "\xA2\xE3 5,\xD6\xD0\xCE\xC4\n";  // "€ 5,中文" in GB18030
  for (const char16_t* name : {u"GB18030", u"54936", u"gb18030"}) {
    ImportWorkbookBytes(g, gb, wfCsv, {}, TCsvOptions{ceDetect, 0, name});
    EXPECT_EQ(g.Cells(0, 0)->GetText(), u"\u20AC 5") << StringToUtf8(name);
    EXPECT_EQ(g.Cells(0, 1)->GetText(), u"\u4E2D\u6587");
  }

  if (!HaveSofficeForImport()) GTEST_SKIP() << "LibreOffice (soffice) is missing";
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString book = dir.filePath("enc.xlsx");
  ASSERT_EQ(RunImportTool("/usr/bin/python3", {"-c",
                                               "import sys, openpyxl\n"
                                               "wb = openpyxl.Workbook(); ws = wb.active\n"
                                               "ws['A1'] = 'Caf\\u00e9 cr\\u00e8me'; ws['B1'] = 3\n"
                                               "ws['A2'] = '\\u20ac 5'; ws['B2'] = 'na\\u00efve'\n"
                                               "wb.save(sys.argv[1])",
                                               book}),
            "");
  // LibreOffice's character set 1 is Windows-1252.
  const QString profile = "-env:UserInstallation=file://" + dir.filePath("lo-profile");
  ASSERT_EQ(
      RunImportTool("/usr/bin/soffice", {"--headless", "--norestore", profile, "--convert-to",
                                         "csv:Text - txt - csv (StarCalc):44,34,1", "--outdir", dir.path(), book}),
      "");
  QFile file(dir.filePath("enc.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Makes sure the file really has one byte for each accented letter. Were it UTF-8, the reads
  // below would prove nothing about code pages.
  ASSERT_TRUE(bytes.startsWith("Caf\xE9 cr\xE8me,3")) << bytes.toStdString();
  // A view into bytes, not a copy, so bytes has to stay alive and unchanged through the imports
  // below.
  const std::string_view csv(bytes.constData(), static_cast<size_t>(bytes.size()));
  const auto expectRead = [&](TKelGrid& G) {
    EXPECT_EQ(G.Cells(0, 0)->GetText(), u"Caf\u00E9 cr\u00E8me");
    // The euro sign is the telling one: byte 80 in Windows-1252 but a control character in
    // Latin-1, while the accented letters have the same bytes in both.
    EXPECT_EQ(G.Cells(1, 0)->GetText(), u"\u20AC 5");
    EXPECT_EQ(G.Cells(1, 1)->GetText(), u"na\u00EFve");
  };
  for (const char16_t* name : {u"1252", u"CP1252", u"WINDOWS-1252"}) {
    SCOPED_TRACE(StringToUtf8(name));
    ImportWorkbookBytes(g, csv, wfCsv, {}, TCsvOptions{ceDetect, 0, name});
    expectRead(g);
  }
  // Without a name, the locale's encoding; a UTF-8 locale takes none of
  // these bytes, and says where.
  const QByteArray lcAll = qgetenv("LC_ALL");
  qputenv("LC_ALL", "de_DE.CP1252");
  ImportWorkbookBytes(g, csv, wfCsv);
  expectRead(g);
  // The first line already fails here: E9 opens a three-byte UTF-8 sequence, but a space follows
  // it.
  qputenv("LC_ALL", "de_DE.UTF-8");
  try {
    ImportWorkbookBytes(g, csv, wfCsv);
    ADD_FAILURE() << "no error";
  } catch (const EImportError& e) {
    EXPECT_NE(e.Message().find(u"line 1"), String::npos) << StringToUtf8(e.Message());
  }
  // A null value means the variable was not set at all, which is not the same as set to nothing,
  // so it is removed again.
  if (lcAll.isNull()) qunsetenv("LC_ALL");
  else qputenv("LC_ALL", lcAll);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
