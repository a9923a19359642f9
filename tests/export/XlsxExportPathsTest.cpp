// The shortcuts of the spreadsheet export against the long way round: the
// number formats worked out from only what they read, the decimals counted
// without printf, the UTF-8 buffer, and the cells read straight from the
// sheet instead of through the cell data an OnGetCellData handler sees.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridExportXlsxStyle.h"
#include "platform/rtl/SysUtils.h"
#include "tests/export/ExportOracles.h"
#include "tests/export/ExportSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using namespace xlsxexport;

// The decimals as printf's "%.15g" shows them, the way they were first
// counted.
Integer XlsxPathsPrintfDecimals(double Value) {
  if (!std::isfinite(Value)) return 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", Value);
  const std::string text(buffer);
  const size_t e = text.find('e');
  const std::string mantissa = e == std::string::npos ? text : text.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const size_t point = mantissa.find('.');
  Integer decimals = point == std::string::npos ? 0 : static_cast<Integer>(mantissa.size() - point - 1);
  return std::clamp<Integer>(decimals - exponent, 0, 30);
}

const double XlsxPathsValues[] = {0.0,
                                  -0.0,
                                  1.0,
                                  -2.5,
                                  0.1,
                                  0.125,
                                  12 * 1.2,
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  1.5e-3,
                                  1e-5,
                                  2.5e-7,
                                  104729.25,
                                  999999999999999.9,
                                  1e15,
                                  1e16,
                                  123456789012345678.0,
                                  1e300,
                                  1e-300,
                                  5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};

TEST(XlsxExportPaths, DecimalsCountAsPrintfShowsThem) {
  for (const double v : XlsxPathsValues) {
    EXPECT_EQ(SignificantDecimals(v), XlsxPathsPrintfDecimals(v)) << v;
    EXPECT_EQ(SignificantDecimals(v * 100), XlsxPathsPrintfDecimals(v * 100)) << v;
  }
}

// Every type, digit count, trimming, grouping, value and text the format
// may read: the cached format equals the one made from the full query.
TEST(XlsxExportPaths, CachedNumberFormatsEqualTheFullQuery) {
  const TValueType types[] = {
      vtString,   vtWord,    vtInteger,         vtFloat,           vtNegInt,           vtPosFloat,   vtNegFloat,
      vtCurrency, vtPercent, vtChineseCurrency, vtChineseLongCurr, vtChineseShortCurr, vtChineseDate};
  const char16_t* texts[] = {u"12", u"3.50", u"0.125", u"-7.1", u"1.", u"$1F"};
  const String currency = u"\u20AC";
  TNumberFormats formats(currency);
  for (const TValueType type : types)
    for (const Integer digits : {0, 1, 2, 3, 4, 7})
      for (const bool trim : {false, true})
        for (const bool thousands : {false, true})
          for (const double value : XlsxPathsValues)
            for (const bool computed : {false, true})
              for (const char16_t* text : texts) {
                const std::string expected =
                    NumberFormat(CellNumberFormatQuery(type, thousands, digits, trim, value, computed, text, currency));
                ASSERT_EQ(formats.Get(type, thousands, digits, trim, value, computed, text), expected)
                    << "type " << type << " digits " << digits << " trim " << trim << " thousands " << thousands
                    << " value " << value << " computed " << computed << " text " << StringToUtf8(text);
              }
}

// Which texts are numbers, as the general parsers read them: no
// hexadecimal, then a 32-bit integer, then a finite float, within the
// length a spreadsheet keeps.
bool XlsxPathsGeneralNumber(const String& Text, double& Value) {
  if (Text.empty()) return false;
  if (Text.size() > (Text[0] == u'+' || Text[0] == u'-' ? 16u : 15u)) {
    // Longer: a plain decimal of at most 15 significant digits.
    const String body = Text.substr(Text[0] == u'+' || Text[0] == u'-' ? 1 : 0);
    const size_t first = body.find_first_not_of(String(u"0") + FormatSettings().DecimalSeparator);
    if (Text.size() > 24 || first == String::npos) return false;
    size_t significant = 0, separators = 0;
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == FormatSettings().DecimalSeparator) ++separators;
      else if (body[i] >= u'0' && body[i] <= u'9') significant += i >= first;
      else return false;
    }
    if (significant > 15 || separators > 1) return false;
  }
  if (Text.find_first_of(u"$xX") != String::npos) return false;
  int32_t i = 0;
  if (TryStrToInt(Text, i)) {
    Value = i;
    return true;
  }
  return TryStrToFloat(Text, Value) && std::isfinite(Value);
}

// The one-pass reading of plain decimals agrees with the general parsers
// on the value, the sign of a zero and the answer, under either separator.
TEST(XlsxExportPaths, NumbersReadAsTheGeneralParsersReadThem) {
  const char16_t* texts[] = {u"0",
                             u"-0",
                             u"+0",
                             u"007",
                             u"12",
                             u"-7",
                             u"+3",
                             u"2147483647",
                             u"2147483648",
                             u"-2147483648",
                             u"-2147483649",
                             u"999999999999999",
                             u"-999999999999999",
                             u"1234567890123456",
                             u"3.14159",
                             u"-0.0",
                             u"+0.50",
                             u"0.1",
                             u"104729.25",
                             u"-123456789012.25",
                             u"1234567890.12345",
                             u"00000000000001.5",
                             u"9007199254740993.",
                             u"5.",
                             u".5",
                             u"-.5",
                             u"1.2.3",
                             u"1..2",
                             u"+",
                             u"-",
                             u".",
                             u"",
                             u" 5",
                             u"5 ",
                             u" ",
                             u"1e5",
                             u"1E-3",
                             u"$1F",
                             u"$FFFFFFFF",
                             u"$100000000",
                             u"$",
                             u"0x10",
                             u"x10",
                             u"1,5",
                             u"1,000",
                             u"-1,25",
                             u"abc",
                             u"12a",
                             u"\u0661",
                             u"0.30000000000000004",
                             u"2.2250738585072014",
                             u"4.9406564584124654"};
  const Char separator = FormatSettings().DecimalSeparator;
  for (const Char decimal : {u'.', u','}) {
    FormatSettings().DecimalSeparator = decimal;
    // And plain decimals of every length and split, from a fixed sequence.
    std::vector<String> all(std::begin(texts), std::end(texts));
    uint64_t seed = 12345;
    auto next = [&seed](uint64_t Range) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      return (seed >> 33) % Range;
    };
    for (int i = 0; i < 20000; ++i) {
      String text = next(4) == 0 ? u"-" : u"";
      const size_t digits = 1 + next(15), point = next(digits + 1);
      for (size_t d = 0; d < digits; ++d) {
        if (d == point && d > 0) text += decimal;
        text += static_cast<Char>(u'0' + next(10));
      }
      all.push_back(text);
    }
    for (const String& text : all) {
      double expected = -1, got = -1;
      const bool isNumber = XlsxPathsGeneralNumber(text, expected);
      EXPECT_EQ(TextAsNumber(text, got), isNumber) << StringToUtf8(text) << " with " << char(decimal);
      if (isNumber) {
        EXPECT_EQ(got, expected) << StringToUtf8(text) << " with " << char(decimal);
        EXPECT_EQ(std::signbit(got), std::signbit(expected)) << StringToUtf8(text) << " with " << char(decimal);
      }
    }
  }
  FormatSettings().DecimalSeparator = separator;
}

TEST(XlsxExportPaths, Utf8BufferConvertsAsTheGeneralConversion) {
  const String cases[] = {String(),
                          u"plain ASCII",
                          u"caf\u00e9 \u00fc\u00df",
                          u"\u4e2d\u6587 \u20AC",
                          u"smile \U0001F600 end",
                          String(u"a\0b", 3),
                          String(1, char16_t(0xD800)) + u"lone high",
                          u"lone low " + String(1, char16_t(0xDC00)),
                          u"high at end " + String(1, char16_t(0xD83D)),
                          u"short"};
  std::string buffer;
  for (const String& s : cases) {
    const std::string expected = StringToUtf8(s);
    const char* got = Utf8Into(buffer, s);
    EXPECT_EQ(buffer, expected) << expected;
    EXPECT_EQ(got, buffer.c_str());
  }
}

// A sheet of every kind of cell: texts and numbers of several value types,
// formulas with number, text and error results, dates, money spelled out,
// passwords, column defaults on cells without objects, fonts, fills, frames
// of every side, split cells, hints, vertical and turned text, merged
// blocks, hidden rows and columns, frozen panes and a title strip.
void XlsxPathsSheet(TKelGrid& G) {
  G.SetGridType(gtGrid);
  G.SetCols(8);
  G.SetRows(14);
  G.SetCurrencySymbol(u"\u20AC");
  G.Columns(1)->SetBackColor(clAqua);
  G.Columns(1)->SetAlignment(taRightJustify);
  G.Columns(2)->SetValueType(vtPercent);
  G.Columns(2)->SetDigits(4);
  G.Columns(2)->SetTrimZero(true);
  G.Columns(3)->SetAutoHeight(true);
  G.Columns(4)->SetPasswordChar('#');
  G.Columns(5)->SetValueType(vtCurrency);
  G.Columns(5)->SetDigits(2);
  G.Columns(6)->SetFontAngle(45);
  G.Columns(7)->SetShrinkToFit(true);
  const char16_t* texts[] = {
      u"12", u"-7",    u"3.14159", u"$1F",          u"1e5",         u"0.5",    u"abc",
      u"",   u"=A2+1", u"=1/0",    u"=\"x\"&\"y\"", u"=SUM(Above)", u"12.500", u"\u00e9t\u00e9 \u4e2d\U0001F600"};
  for (Integer r = 0; r < 14; ++r)
    for (Integer c = 0; c < 8; ++c) {
      if ((r + c) % 5 == 4) continue;  // no cell object: the column's defaults
      TCellInfo* cell = G.Cells(r, c);
      cell->SetText(texts[(r * 3 + c) % 14]);
      if ((r + c) % 7 == 1) cell->SetValueType(vtFloat);
      if ((r + c) % 7 == 2) {
        cell->SetValueType(vtInteger);
        cell->SetThousandSeparators(true);
      }
      if ((r + c) % 7 == 3) {
        cell->SetValueType(vtFloat);
        cell->SetDigits(3);
        cell->SetTrimZero(true);
      }
      if ((r + c) % 9 == 5) {
        cell->GetFont()->SetName(u"DejaVu Serif");
        cell->GetFont()->SetSize(11);
        cell->GetFont()->SetColor(clRed);
        cell->GetFont()->SetStyle(TFontStyles{fsItalic, fsStrikeOut});
      }
      if ((r + c) % 11 == 6) {
        cell->SetTopLine(true);
        cell->SetTopFrame(true);
        cell->SetTopFrameStyle(psDot);
        cell->SetTopFrameColor(clBlue);
        cell->SetRightFrame(true);
        cell->SetRightFrameWidth(2);
      }
      if ((r + c) % 13 == 7) cell->SetVerticalText(true);
      if ((r + c) % 8 == 2) cell->GetFont()->SetStyle(TFontStyles{fsUnderline, fsDoubleUnderline});
      if ((r + c) % 6 == 0) cell->SetBackColor(clBtnFace);
      if ((r * c) % 10 == 9) cell->SetHint(u"hint " + IntToStr(r));
    }
  G.Cells(10, 0)->SetValueType(vtChineseLongCurr);
  G.Cells(10, 0)->SetText(u"1234.5");
  G.Cells(10, 1)->SetValueType(vtChineseCurrency);
  G.Cells(10, 1)->SetText(u"99.5");
  G.Cells(11, 2)->SetCellType(ctDate);
  G.Cells(11, 2)->SetText(u"2020-02-29");
  G.Cells(12, 3)->SetLeftText(u"L");
  G.Cells(12, 3)->SetRightText(u"R");
  G.Cells(12, 3)->SetBiasDirection(bdUp);
  G.Cells(12, 3)->SetText(u"");
  G.MergeCells(6, 1, 7, 3);
  G.MergeCells(0, 6, 2, 6);
  G.SetRowVisible(9, false);
  G.SetFixRowCount(1);
  G.SetFixColCount(1);
}

// The parts of a workbook by name with a digest of each, but for the
// creation time.
QByteArray XlsxPathsParts(const QString& File) {
  const QString script = QStringLiteral(
      "import hashlib, sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for n in sorted(z.namelist()):\n"
      "    if n != 'docProps/core.xml': print(n, hashlib.sha256(z.read(n)).hexdigest())\n");
  bool ok = false;
  const QByteArray out = RunTool(Python(), {"-c", script, File}, ok);
  return ok ? out : QByteArray();
}

// The cells read straight from the sheet give the workbook that reading
// them through the cell data gives, whatever the sheet holds and whichever
// options and events are set.
TEST(XlsxExportPaths, CellsReadDirectlyWriteTheWorkbookTheCellDataWrites) {
  if (Python().isEmpty()) GTEST_SKIP() << "python3 is not installed";
  QTemporaryDir dir;
  struct Case {
    const char* Name;
    void (*Sheet)(TKelGrid&);
    const char16_t* Title;
    bool Frame;
    bool Events;
    bool SkipHidden;
  };
  const Case cases[] = {
      {"formatted", FormattedSheet, u"", false, false, false},
      {"every kind", XlsxPathsSheet, u"", false, false, false},
      {"title and frames", XlsxPathsSheet, u"Title", true, false, false},
      {"hidden left out", XlsxPathsSheet, u"", false, false, true},
      {"events", XlsxPathsSheet, u"", false, true, false},
  };
  for (const Case& c : cases) {
    TKelGrid g;
    c.Sheet(g);
    if (c.SkipHidden) {
      g.SetColVisible(7, false);
      g.SetExportHiddenRow(false);
      g.SetExportHiddenCol(false);
    }
    if (c.Events) {
      g.SetOnDrawCellColor([](TObject*, Integer R, Integer C, TColor& Back) {
        if ((R + C) % 4 == 0) Back = clLime;
      });
      g.SetOnGetText([](TObject*, Integer R, Integer C, WideString& Text) {
        if (R == 3 && C == 3) Text = u"42";
      });
      g.SetOnExportCell([](TObject*, Integer R, Integer, Boolean& IsString) { IsString = R % 3 == 0; });
    }
    const QString direct = dir.filePath(QString(c.Name) + " direct.xlsx");
    const QString through = dir.filePath(QString(c.Name) + " through.xlsx");
    ASSERT_TRUE(g.ExportToExcel(direct.toStdU16String(), c.Title, nullptr, c.Frame, nullptr, true, 0, String()))
        << StringToUtf8(g.GetExportError());
    // A handler that changes nothing sends every cell through the cell data.
    g.SetOnGetCellData([](TObject*, Integer, Integer, TCellData*) {});
    ASSERT_TRUE(g.ExportToExcel(through.toStdU16String(), c.Title, nullptr, c.Frame, nullptr, true, 0, String()))
        << StringToUtf8(g.GetExportError());
    const QByteArray a = XlsxPathsParts(direct), b = XlsxPathsParts(through);
    ASSERT_FALSE(a.isEmpty()) << c.Name;
    EXPECT_EQ(a, b) << c.Name;
  }
}

// Cells that each differ from the one before in one attribute: down a
// column, where a cell may take the format the cell above it made, they
// read back as the same cells laid along a row, where none can.
TEST(XlsxExportPaths, CellsDownAColumnKeepEachTheirOwnLook) {
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
  using TChange = void (*)(TCellInfo*);
  const TChange changes[] = {
      [](TCellInfo*) {},
      [](TCellInfo*) {},
      [](TCellInfo* c) { c->GetFont()->SetName(u"DejaVu Serif"); },
      [](TCellInfo* c) { c->GetFont()->SetSize(12); },
      [](TCellInfo* c) { c->GetFont()->SetColor(clRed); },
      [](TCellInfo* c) { c->GetFont()->SetStyle(TFontStyles{fsBold}); },
      [](TCellInfo* c) { c->GetFont()->SetStyle(TFontStyles{fsUnderline}); },
      [](TCellInfo* c) {
        c->GetFont()->SetStyle(TFontStyles{fsUnderline, fsDoubleUnderline});
      },
      [](TCellInfo* c) { c->SetBackColor(clYellow); },
      [](TCellInfo* c) { c->SetBackColor(clAqua); },
      [](TCellInfo* c) { c->SetAlignment(taRightJustify); },
      [](TCellInfo* c) { c->SetVerAlignment(vtaTop); },
      [](TCellInfo* c) { c->SetWordWrap(true); },
      [](TCellInfo* c) {
        c->SetLeftLine(true);
        c->SetLeftFrame(true);
        c->SetLeftFrameColor(clBlue);
      },
      [](TCellInfo* c) {
        c->SetText(u"");
        c->SetLeftText(u"L");
        c->SetRightText(u"R");
      },
      [](TCellInfo* c) {
        c->SetText(u"");
        c->SetLeftText(u"L");
        c->SetRightText(u"R");
        c->SetBiasDirection(bdUp);
      },
      [](TCellInfo* c) {
        c->SetValueType(vtFloat);
        c->SetDigits(3);
      },
      [](TCellInfo* c) {
        c->SetValueType(vtFloat);
        c->SetDigits(1);
      },
      [](TCellInfo* c) { c->SetVerticalText(true); },
      [](TCellInfo* c) { c->SetText(u""); },
      [](TCellInfo* c) {
        c->SetText(u"");
        c->SetBackColor(clYellow);
      },
      [](TCellInfo*) {},
  };
  const Integer n = static_cast<Integer>(std::size(changes));
  QTemporaryDir dir;
  TKelGrid down, along;
  for (TKelGrid* g : {&down, &along}) {
    g->SetGridType(gtExcel);
    g->SetRows(g == &down ? n : 1);
    g->SetCols(g == &down ? 1 : n);
  }
  for (Integer i = 0; i < n; ++i)
    for (TCellInfo* cell : {down.Cells(i, 0), along.Cells(0, i)}) {
      cell->SetText(i % 3 == 0 ? u"abc" : u"12.5");
      changes[i](cell);
    }
  const QString downFile = dir.filePath("down.xlsx"), alongFile = dir.filePath("along.xlsx");
  ASSERT_TRUE(down.ExportToExcel(downFile.toStdU16String())) << StringToUtf8(down.GetExportError());
  ASSERT_TRUE(along.ExportToExcel(alongFile.toStdU16String())) << StringToUtf8(along.GetExportError());
  const auto a = Probe(downFile), b = Probe(alongFile);
  int compared = 0;
  for (Integer i = 0; i < n; ++i) {
    const std::string downRef = "A" + std::to_string(i + 1) + ".";
    const std::string alongRef = std::string(1, static_cast<char>('A' + i)) + "1.";
    // A frame is shared with the neighbour beside it, which is another cell
    // in either layout: only the left edge, which has none down column A,
    // is compared.
    for (const char* attribute : {"value", "type", "format", "font", "fill", "align", "left", "diagonal", "diagdir"}) {
      const auto x = a.find(downRef + attribute), y = b.find(alongRef + attribute);
      ASSERT_EQ(x == a.end(), y == b.end()) << downRef << attribute;
      if (x == a.end()) continue;
      EXPECT_EQ(x->second, y->second) << "cell " << i << " " << attribute;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
