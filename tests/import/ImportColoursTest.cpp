// Colours a workbook names by its theme, by the indexed palette or as
// automatic: how each resolves to an RGB value, and the look of a workbook
// styled that way after import and export.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "grid/data/XlsxColours.h"
#include "platform/rtl/SysUtils.h"
#include "tests/import/ImportFiles.h"

using namespace kelbox;
using namespace kelbox::gridimport;
using namespace kelbox::test;

namespace {
namespace KELBOX_UNITY_ID {

// The colour the first element of Xml names.
class TFirstColour final : public TXmlWalker {
 public:
  std::optional<TXlsxColour> Colour;
  void Start(std::string_view, std::string_view, const std::vector<TXmlAttr>& A) override {
    if (!Colour) Colour = ReadXlsxColour(A);
  }
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
};

// A theme as workbook writers store it: the slots out of their numbered
// order, system colours with the value they had, and a second scheme that
// is not the theme's.
constexpr std::string_view Theme =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements>)"
    R"(<a:clrScheme name="Office">)"
    R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)"
    R"(<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>)"
    R"(<a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2>)"
    R"(<a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="12345"/></a:accent4>)"
    R"(<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6>)"
    R"(<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>)"
    R"(</a:clrScheme></a:themeElements><a:extraClrSchemeLst><a:extraClrScheme><a:clrScheme name="x">)"
    R"(<a:dk1><a:srgbClr val="FF0000"/></a:dk1></a:clrScheme></a:extraClrScheme></a:extraClrSchemeLst></a:theme>)";

TEST(ImportColours, EachFormOfColourResolvesToItsRgbValue) {
  TXlsxPalette themed;
  ReadThemeColours(Theme, "theme1.xml", themed);
  TXlsxPalette replaced;
  replaced.SetIndexed(10, 0x123456);
  replaced.SetIndexed(64, 0x654321);  // past the palette: left out
  const TXlsxPalette bare;
  struct TCase {
    const char* Element;
    const TXlsxPalette* Palette;
    int64_t Rgb;  // -1: no colour
  };
  const TCase cases[] = {
      // RGB values, with and without alpha.
      {R"(<color rgb="FF4F81BD"/>)", &bare, 0x4F81BD},
      {R"(<color rgb="00ff8000"/>)", &bare, 0xFF8000},
      {R"(<color rgb="4F81BD"/>)", &bare, 0x4F81BD},
      // The legacy palette, its system entries, and one the styles replace.
      {R"(<color indexed="10"/>)", &bare, 0xFF0000},
      {R"(<color indexed="13"/>)", &bare, 0xFFFF00},
      {R"(<color indexed="22"/>)", &bare, 0xC0C0C0},
      {R"(<color indexed="63"/>)", &bare, 0x333333},
      {R"(<color indexed="64"/>)", &bare, 0x000000},
      {R"(<color indexed="65"/>)", &bare, 0xFFFFFF},
      {R"(<color indexed="66"/>)", &bare, -1},
      {R"(<color indexed="10"/>)", &replaced, 0x123456},
      {R"(<color indexed="64"/>)", &replaced, 0x000000},
      // Theme slots: light 1 and dark 1 first, then light 2 and dark 2.
      {R"(<color theme="0"/>)", &themed, 0xFFFFFF},
      {R"(<color theme="1"/>)", &themed, 0x000000},
      {R"(<color theme="2"/>)", &themed, 0xEEECE1},
      {R"(<color theme="3"/>)", &themed, 0x1F497D},
      {R"(<color theme="4"/>)", &themed, 0x4F81BD},
      {R"(<color theme="11"/>)", &themed, 0x800080},
      {R"(<color theme="12"/>)", &themed, -1},
      {R"(<color theme="7"/>)", &themed, -1},  // the theme's value is no colour
      {R"(<color theme="4"/>)", &bare, -1},    // a workbook without a theme
      // Tints, darker and lighter, on every kind of colour.
      {R"(<color theme="4" tint="-0.25"/>)", &themed, 0x376092},
      {R"(<color theme="4" tint="-0.5"/>)", &themed, 0x254061},
      {R"(<color theme="4" tint="0.8"/>)", &themed, 0xDCE6F2},
      {R"(<color theme="5" tint="0.59999389629810485"/>)", &themed, 0xE6B9B8},
      {R"(<color theme="5" tint="-0.249977111117893"/>)", &themed, 0x953735},
      {R"(<color theme="2" tint="-9.9978637043366805E-2"/>)", &themed, 0xDDD9C3},
      {R"(<color theme="3" tint="0.4"/>)", &themed, 0x558ED5},
      {R"(<color theme="1" tint="0.5"/>)", &themed, 0x808080},
      {R"(<color indexed="12" tint="0.5"/>)", &bare, 0x8080FF},
      {R"(<color rgb="FF0000FF" tint="-1"/>)", &bare, 0x000000},
      {R"(<color rgb="FF0000FF" tint="1"/>)", &bare, 0xFFFFFF},
      {R"(<color rgb="FF0000FF" tint="7"/>)", &bare, 0xFFFFFF},
      // Automatic is the default colour, whatever else the element says.
      {R"(<color auto="1" rgb="FFFF0000"/>)", &bare, -1},
      {R"(<color auto="true" theme="4"/>)", &themed, -1},
      {R"(<color auto="0" indexed="10"/>)", &bare, 0xFF0000},
      // Malformed values are left out.
      {R"(<color/>)", &themed, -1},
      {R"(<color rgb="FF00"/>)", &bare, -1},
      {R"(<color rgb="GG000000"/>)", &bare, -1},
      {R"(<color rgb="FF0000000"/>)", &bare, -1},
      {R"(<color rgb="xyz" theme="4"/>)", &themed, 0x4F81BD},
      {R"(<color theme="-1"/>)", &themed, -1},
      {R"(<color theme="4x"/>)", &themed, -1},
      {R"(<color theme="99999999999999999999"/>)", &themed, -1},
      {R"(<color indexed=""/>)", &bare, -1},
      {R"(<color indexed="1e3"/>)", &bare, -1},
      {R"(<color theme="4" tint="dark"/>)", &themed, 0x4F81BD},
      {R"(<color theme="4" tint="nan"/>)", &themed, 0x4F81BD},
      {R"(<color theme="4" tint="inf"/>)", &themed, 0x4F81BD},
  };
  for (const TCase& c : cases) {
    TFirstColour first;
    first.Walk(c.Element, "styles.xml");
    ASSERT_TRUE(first.Colour) << c.Element;
    const std::optional<TColor> got = c.Palette->Resolve(*first.Colour);
    if (c.Rgb < 0) {
      EXPECT_FALSE(got) << c.Element;
    } else {
      ASSERT_TRUE(got) << c.Element;
      EXPECT_EQ(*got, XlsxRgbColor(static_cast<uint32_t>(c.Rgb)))
          << c.Element << " gave " << std::hex << *got << " for " << c.Rgb;
    }
  }
}

// Runs a python3 script with Args: its output, or a failure.
::testing::AssertionResult Python(const char* Script, const QStringList& Args, std::string& Out) {
  QProcess p;
  p.start("/usr/bin/python3", QStringList{"-c", Script} + Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return ::testing::AssertionFailure() << p.readAllStandardError().toStdString();
  Out = p.readAllStandardOutput().trimmed().toStdString();
  return ::testing::AssertionSuccess();
}

TEST(ImportColours, ThemeAndIndexedColoursComeInAndGoOutAsTheirRgbValues) {
  if (!HaveOpenpyxlForImport()) GTEST_SKIP() << "python3-openpyxl is missing";
  QTemporaryDir dir;
  const QString made = dir.filePath("made.xlsx"), out = dir.filePath("out.xlsx");
  std::string said;
  const std::string err = HandMade("colours", made);
  ASSERT_TRUE(err.empty()) << err;

  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ASSERT_GE(g.GetCols(), 6);
  const auto fontColour = [&](Integer Col) {
    const TFont* f = g.Cells(0, Col)->FontIfAny();
    return f ? f->GetColor() : clNone;
  };
  EXPECT_EQ(fontColour(0), XlsxRgbColor(0x4F81BD));
  EXPECT_EQ(g.Cells(0, 1)->GetBackColor(), XlsxRgbColor(0xE6B9B8));
  EXPECT_EQ(fontColour(2), XlsxRgbColor(0xFF0000));
  EXPECT_EQ(g.Cells(0, 3)->GetBackColor(), XlsxRgbColor(0xFFFF00));
  EXPECT_EQ(g.Cells(0, 4)->GetBackColor(), XlsxRgbColor(0x000000));
  EXPECT_EQ(fontColour(4), XlsxRgbColor(0xFFFFFF));
  TCellInfo* boxed = g.Cells(0, 5);
  EXPECT_TRUE(boxed->GetLeftFrame() && boxed->GetTopFrame() && boxed->GetRightFrame() && boxed->GetBottomFrame());
  for (const TColor c : {boxed->GetLeftFrameColor(), boxed->GetTopFrameColor(), boxed->GetRightFrameColor(),
                         boxed->GetBottomFrameColor()})
    EXPECT_EQ(c, XlsxRgbColor(0xC0504D));
  EXPECT_EQ(boxed->GetLeftFrameWidth(), 3);

  // The export writes the same colours as RGB values.
  ASSERT_TRUE(g.ExportToExcel(out.toStdU16String())) << StringToUtf8(g.GetExportError());
  ASSERT_TRUE(
      Python("import sys, openpyxl\n"
             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
             "rgb = lambda c: str(c.rgb)[-6:] if c is not None and c.type == 'rgb' else repr(c)\n"
             "b = ws['F1'].border\n"
             "print(' '.join([rgb(ws['A1'].font.color), rgb(ws['B1'].fill.fgColor), rgb(ws['C1'].font.color),\n"
             "  rgb(ws['D1'].fill.fgColor), rgb(ws['E1'].fill.fgColor), rgb(ws['E1'].font.color),\n"
             "  rgb(b.left.color), rgb(b.top.color), rgb(b.right.color), rgb(b.bottom.color), b.left.style]))",
             {out}, said));
  EXPECT_EQ(said, "4F81BD E6B9B8 FF0000 FFFF00 000000 FFFFFF C0504D C0504D C0504D C0504D thick");
}

TEST(ImportColours, StylesReplaceIndexedColoursAndAutomaticOnesAreTheDefault) {
  QTemporaryDir dir;
  const QString made = dir.filePath("palette.xlsx");
  const std::string err = HandMade("palette", made);
  if (!err.empty()) GTEST_SKIP() << err;
  TKelGrid g;
  ImportWorkbook(g, made.toStdU16String());
  ASSERT_GE(g.GetCols(), 6);
  const TFont* replaced = g.Cells(0, 0)->FontIfAny();
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->GetColor(), XlsxRgbColor(0x123456));
  const TFont* automatic = g.Cells(0, 1)->FontIfAny();
  EXPECT_TRUE(!automatic || automatic->GetColor() == clBlack);
  // A solid fill in the automatic colour is black; one given only a
  // background colour shows that; one whose colour the workbook cannot
  // show (a theme colour without a theme) stays unfilled, whatever its
  // background colour.
  EXPECT_EQ(g.Cells(0, 2)->GetBackColor(), clBlack);
  EXPECT_EQ(g.Cells(0, 3)->GetBackColor(), XlsxRgbColor(0xFFCC00));
  EXPECT_EQ(g.Cells(0, 4)->GetBackColor(), g.Cells(0, 0)->GetBackColor());
  TCellInfo* edged = g.Cells(0, 5);
  EXPECT_TRUE(edged->GetLeftFrame());
  EXPECT_EQ(edged->GetLeftFrameColor(), XlsxRgbColor(0x123456));
  EXPECT_TRUE(!edged->GetRightFrame() || edged->GetRightFrameColor() == clBlack);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
