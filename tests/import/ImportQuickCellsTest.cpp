// The import builds most cells straight from the workbook's values: a
// grid imported that way must be the very grid the text and format setters
// build, which an import with a cell handler (that leaves every value as it
// is) still goes through.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridExportXlsxStyle.h"
#include "grid/data/GridImport.h"
#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

std::vector<uint8_t> QuickImage(TCustomKelGrid& g) {
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

// A sheet of the values and formats a workbook mostly holds, a few in
// every column so that later cells of a column follow its first one:
// numbers of every size, texts (among them ones that read as formulas),
// dates, booleans, formulas, formatted and merged cells.
bool QuickWorkbook(const std::string& Path) {
  lxw_workbook* wb = workbook_new(Path.c_str());
  if (!wb) return false;
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* framed = workbook_add_format(wb);
  format_set_bold(framed);
  format_set_border(framed, LXW_BORDER_THIN);
  format_set_bg_color(framed, 0xFFFF99);
  lxw_format* fixed = workbook_add_format(wb);
  format_set_num_format(fixed, "#,##0.00");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, "yyyy-mm-dd");
  const double numbers[] = {0,
                            -0.0,
                            1,
                            -1,
                            0.1,
                            1.25,
                            -2.5e-3,
                            123456789012345.0,
                            1e15,
                            1e16,
                            1e-4,
                            1e-5,
                            0.30000000000000004,
                            1.0 / 3,
                            2e300,
                            -7.125e-310};
  const char* const texts[] = {"plain", "=A1+1", "==A1", "=", "  spaced ", "ünïcødé €", "", "item 7"};
  lxw_row_t row = 0;
  for (double n : numbers) worksheet_write_number(ws, row++, 0, n, nullptr);
  row = 0;
  for (const char* t : texts) worksheet_write_string(ws, row++, 1, t, nullptr);
  for (lxw_row_t r = 0; r < 16; ++r) {
    worksheet_write_number(ws, r, 2, r * 1.5, r % 4 == 0 ? framed : nullptr);
    worksheet_write_number(ws, r, 3, r * 1000.25, r % 3 == 0 ? fixed : nullptr);
    worksheet_write_number(ws, r, 4, 45000 + r, r % 2 == 0 ? date : nullptr);
    worksheet_write_boolean(ws, r, 5, r % 2, nullptr);
    worksheet_write_string(ws, r, 6, r % 5 == 0 ? "=text" : "t", r % 7 == 0 ? framed : nullptr);
  }
  worksheet_write_formula_num(ws, 3, 7, "=A1+C2", nullptr, 1.5);
  worksheet_write_formula(ws, 4, 7, "=SUM(A1:A3)", nullptr);
  worksheet_merge_range(ws, 10, 7, 11, 8, "merged", nullptr);
  worksheet_set_column(ws, 1, 1, 20, nullptr);
  return workbook_close(wb) == LXW_NO_ERROR;
}

TEST(ImportQuickCells, CellsBuiltStraightFromValuesMatchTheSettersGrid) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("quick.xlsx").toStdString();
  ASSERT_TRUE(QuickWorkbook(path));
  // A column with settings of its own gives its cells another record.
  const auto prepare = [](TKelGrid& g) {
    g.SetCols(4);
    g.Columns(1)->SetAlignment(taCenter);
    g.Columns(2)->SetBackColor(clYellow);
  };
  TKelGrid quick, setters;
  prepare(quick);
  prepare(setters);
  ImportWorkbook(quick, Utf8ToString(path));
  int seen = 0;
  setters.SetOnImportCell([&](TObject*, Integer, Integer, WideString&, Boolean&) { ++seen; });
  ImportWorkbook(setters, Utf8ToString(path));
  // An import lets waiting messages run, among them those the one before
  // left: both grids are compared once theirs have run.
  ProcessMessages();
  ASSERT_GT(seen, 100);
  ASSERT_EQ(quick.GetRows(), setters.GetRows());
  ASSERT_EQ(quick.GetCols(), setters.GetCols());
  for (Integer r = 0; r < quick.GetRows(); ++r)
    for (Integer c = 0; c < quick.GetCols(); ++c) {
      ASSERT_EQ(quick.PeekCell(r, c), setters.PeekCell(r, c)) << r << "," << c;
      if (!quick.PeekCell(r, c)) continue;
      std::vector<uint8_t> a, b;
      quick.Cells(r, c)->SaveToBytes(a);
      setters.Cells(r, c)->SaveToBytes(b);
      EXPECT_EQ(a, b) << "the cell at " << r << "," << c;
    }
  EXPECT_EQ(QuickImage(quick), QuickImage(setters));
  // The values arrived as they are shown.
  EXPECT_EQ(quick.Cells(4, 0)->GetText(), u"0.1");
  // A text that begins with "=" stays a text: the cell holds it escaped.
  EXPECT_EQ(quick.Cells(1, 1)->GetText(), u"'=A1+1");
  EXPECT_EQ(quick.CellDisplayText(1, 1), u"=A1+1");
  EXPECT_EQ(quick.Cells(8, 0)->GetText(), u"1000000000000000");
  EXPECT_EQ(quick.Cells(0, 1)->GetText(), u"plain");
  EXPECT_EQ(quick.Cells(5, 1)->GetText(), u"ünïcødé €");
}

// Imports Path twice, once as the import does and once with a cell
// handler that changes nothing (every cell then takes the setters), and
// expects the very same cells.
void QuickExpectSameAsSetters(const std::string& Path, const char* What) {
  TKelGrid quick, setters;
  ImportWorkbook(quick, Utf8ToString(Path));
  setters.SetOnImportCell([](TObject*, Integer, Integer, WideString&, Boolean&) {});
  ImportWorkbook(setters, Utf8ToString(Path));
  ProcessMessages();  // as above
  ASSERT_EQ(quick.GetRows(), setters.GetRows()) << What;
  ASSERT_EQ(quick.GetCols(), setters.GetCols()) << What;
  for (Integer r = 0; r < quick.GetRows(); ++r)
    for (Integer c = 0; c < quick.GetCols(); ++c) {
      ASSERT_EQ(quick.PeekCell(r, c), setters.PeekCell(r, c)) << What << " " << r << "," << c;
      if (!quick.PeekCell(r, c)) continue;
      std::vector<uint8_t> a, b;
      quick.Cells(r, c)->SaveToBytes(a);
      setters.Cells(r, c)->SaveToBytes(b);
      ASSERT_EQ(a, b) << What << ": the cell at " << r << "," << c;
      // Also what a stream leaves out (the marks of edges to repaint).
      const TCellRec* ra = quick.Cells(r, c)->Rec();
      const TCellRec* rb = setters.Cells(r, c)->Rec();
      ASSERT_EQ(ra == nullptr, rb == nullptr) << What << " " << r << "," << c;
      if (ra) {
        EXPECT_TRUE(SameCellRec(*ra, *rb)) << What << ": the record of " << r << "," << c;
      }
    }
  EXPECT_EQ(QuickImage(quick), QuickImage(setters)) << What;
}

// Framed and filled cells next to each other and to plain ones, in every
// line kind, width and colour (the grid line's among them), on sheets laid
// out at random: the frames their neighbours show are the setters'.
TEST(ImportQuickCells, FramedNeighboursMatchTheSettersGrid) {
  QTemporaryDir dir;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const std::string path = dir.filePath(QString("frames%1.xlsx").arg(seed)).toStdString();
    lxw_workbook* wb = workbook_new(path.c_str());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Frames");
    std::vector<lxw_format*> formats{nullptr};
    const auto add = [&](auto&& Set) {
      lxw_format* f = workbook_add_format(wb);
      Set(f);
      formats.push_back(f);
    };
    add([](lxw_format* f) {
      format_set_bold(f);
      format_set_border(f, LXW_BORDER_THIN);
      format_set_bg_color(f, 0xFFFF99);
    });
    add([](lxw_format* f) {
      format_set_left(f, LXW_BORDER_MEDIUM);
      format_set_bottom(f, LXW_BORDER_DASHED);
      format_set_bottom_color(f, 0xFF0000);
    });
    add([](lxw_format* f) { format_set_bg_color(f, 0x99CCFF); });
    add([](lxw_format* f) {
      format_set_top(f, LXW_BORDER_THICK);
      format_set_right(f, LXW_BORDER_DOUBLE);
      format_set_bg_color(f, 0xCCFFCC);
    });
    add([](lxw_format* f) { format_set_border(f, LXW_BORDER_THIN), format_set_border_color(f, 0xC0C0C0); });
    add([](lxw_format* f) {
      format_set_left(f, LXW_BORDER_HAIR);
      format_set_right(f, LXW_BORDER_DASH_DOT);
      format_set_top(f, LXW_BORDER_MEDIUM_DASH_DOT_DOT);
      format_set_num_format(f, "#,##0.00");
    });
    add([](lxw_format* f) {
      format_set_border(f, LXW_BORDER_THICK);
      format_set_border_color(f, 0x0000FF);
      format_set_italic(f);
    });
    add([](lxw_format* f) {
      format_set_right(f, LXW_BORDER_MEDIUM);
      format_set_bottom(f, LXW_BORDER_MEDIUM_DASHED);
    });
    std::mt19937 random(seed);
    for (lxw_row_t r = 0; r < 24; ++r)
      for (lxw_col_t c = 0; c < 7; ++c) {
        lxw_format* f = formats[random() % formats.size()];
        switch (random() % 4) {
          case 0: worksheet_write_number(ws, r, c, r * 1.5 + c, f); break;
          case 1: worksheet_write_string(ws, r, c, "text", f); break;
          case 2:
            if (f) worksheet_write_blank(ws, r, c, f);
            break;
          default: break;
        }
      }
    if (seed % 2 == 0) worksheet_merge_range(ws, 5, 2, 6, 3, "merged", formats[1]);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QuickExpectSameAsSetters(path, path.c_str());
  }
}

// The number text built from the shortest digits is FloatToStr's, for the
// values that take that way and those left to FloatToStr.
TEST(ImportQuickCells, NumberTextIsFloatToStrs) {
  std::vector<double> values = {0,
                                -0.0,
                                1,
                                -1,
                                0.5,
                                0.1,
                                0.2 + 0.1,
                                1.005,
                                2.675,
                                1e-3,
                                1.5e-3,
                                9.999e-4,
                                1e-4,
                                123456789012345.0,
                                999999999999999.0,
                                1e15,
                                1234567890123456.0,
                                0.1234567890123456,
                                1.0 / 3,
                                2.0 / 3,
                                -2.0 / 3,
                                1e300,
                                5e-324,
                                1.7976931348623157e308,
                                100,
                                120.5,
                                -98765.4321,
                                4.35,
                                0.000123,
                                1e-4,
                                -1e-4,
                                0.00009999,
                                0.0001234567,
                                0.3,
                                -0.7,
                                999999999999999.5,
                                99999999999999.95,
                                123456.789012,
                                9007199254740993.0};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> power(-8, 17);
  for (int i = 0; i < 20000; ++i) {
    const double v = unit(random) * std::pow(10.0, power(random));
    values.push_back(v);
    values.push_back(std::round(v * 100) / 100);  // a value typed with two decimals
    values.push_back(std::round(v * 1e6) / 1e6);
    values.push_back(std::round(v * 1e7) / 1e7);
  }
  String store;
  // The general text, with the 15 significant digits a spreadsheet keeps,
  // which the export takes for the same number again; a small number, and
  // one below 1e21, without the exponent the general text gives it.
  for (double v : values) {
    const String text(gridimport::NumberText(v, store));
    const String general = FloatToStr(v);
    double shown = HUGE_VAL;
    TryStrToFloat(general, shown);
    shown = std::fabs(shown);
    if (general.find(u'E') == String::npos || shown >= 1e21 || shown < 1e-7) {
      EXPECT_EQ(text, general) << v;
    } else {
      EXPECT_EQ(text.find(u'E'), String::npos) << v;
      EXPECT_EQ(StrToFloat(text), StrToFloat(general)) << v;
    }
    double out = 0;
    if (text.find(u'E') == String::npos) {
      EXPECT_TRUE(TextAsNumber(text, out)) << v;
      EXPECT_EQ(out, StrToFloat(text)) << v;
    }
  }
  for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_TRUE(gridimport::NumberText(v, store).empty());
}

// A package of the few parts a workbook needs, its one sheet's one text
// given inline as some writers do, its mention that it is inline the given
// number of bytes into the sheet's part (a comment pads it there).
const char* const QuickInlinePackage = R"(
import sys, zipfile
path, start = sys.argv[1], int(sys.argv[2])
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
head = '<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="' + main + '"><!--'
body = ('--><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>fir</t><t>st</t></is></c><c r="B1"><v>2</v></c>'
        '</row><row r="2"><c r="A2"><v>5</v></c></row></sheetData></worksheet>')
sheet = head + 'p' * max(0, start - len(head) - body.index('inlineStr')) + body
assert sheet.index('inlineStr') == max(start, len(head) + body.index('inlineStr'))
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
    z.writestr('_rels/.rels', '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="' + rel + '/officeDocument" Target="xl/workbook.xml"/></Relationships>')
    z.writestr('xl/workbook.xml', '<?xml version="1.0" encoding="UTF-8"?>\n<workbook xmlns="' + main + '" xmlns:r="' + rel + '"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    z.writestr('xl/_rels/workbook.xml.rels', '<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="' + rel + '/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    z.writestr('xl/worksheets/sheet1.xml', sheet)
)";

// A sheet is looked through for inline texts a piece at a time: they are
// found wherever they first appear, also across the pieces' borders.
TEST(ImportQuickCells, InlineTextsAreFoundWhereverTheSheetFirstNamesThem) {
  QTemporaryDir dir;
  for (int start : {0, 65000, 65530, 65532, 65535, 65536, 65537, 131068, 200000}) {
    const QString path = dir.filePath(QString("inline%1.xlsx").arg(start));
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QuickInlinePackage, path, QString::number(start)});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    TKelGrid g;
    ImportWorkbook(g, path.toStdU16String());
    ASSERT_EQ(g.GetRows(), 2) << start;
    EXPECT_EQ(g.Cells(0, 0)->GetText(), u"first") << start;
    EXPECT_EQ(g.Cells(1, 0)->GetText(), u"5") << start;
    EXPECT_EQ(g.Cells(0, 1)->GetText(), u"2") << start;
  }
}

std::string QuickFileBytes(const QString& Path) {
  QFile f(Path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray a = f.readAll();
  return std::string(a.constData(), static_cast<size_t>(a.size()));
}

// A sheet whose deflated data is damaged in its middle, its directory
// intact, is refused, not taken as empty or cut short.
TEST(ImportQuickCells, SheetsWithDamagedDataAreRefused) {
  QTemporaryDir dir;
  const QString quick = dir.filePath("quick.xlsx");
  ASSERT_TRUE(QuickWorkbook(quick.toStdString()));
  const std::string bytes = QuickFileBytes(quick);
  ASSERT_FALSE(bytes.empty());
  gridimport::TBook whole;
  gridimport::ReadBook(bytes, wfXlsx, 0, 100, whole);
  EXPECT_FALSE(whole.Cells.empty());

  const std::string name = "xl/worksheets/sheet1.xml";
  const size_t local = bytes.find(name) - 30;
  ASSERT_EQ(bytes.compare(local, 4, "PK\x03\x04", 4), 0);
  const auto le = [&](size_t At, int N) {
    uint32_t v = 0;
    for (int i = N - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[At + static_cast<size_t>(i)]);
    return v;
  };
  const size_t data = local + 30 + le(local + 26, 2) + le(local + 28, 2);
  const size_t packed = le(local + 18, 4);
  ASSERT_GT(packed, 64u);
  std::string damaged = bytes;
  for (size_t i = data + packed / 2; i < data + packed / 2 + 16; ++i) damaged[i] = static_cast<char>(0xFF);
  gridimport::TBook book;
  EXPECT_THROW(gridimport::ReadBook(damaged, wfXlsx, 0, 100, book), EImportError);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
