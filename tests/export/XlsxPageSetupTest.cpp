// The page set-up of an exported workbook: the print settings of the grid's
// print component as openpyxl reads them back, and the header and footer
// codes and paper codes they become.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "grid/data/GridExportXlsxPage.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

String PageSetupPath(const QTemporaryDir& Dir, const char* Name) { return Dir.filePath(Name).toStdU16String(); }

void PageSetupExpect(const std::map<std::string, std::string>& Got,
                     const std::vector<std::pair<std::string, std::string>>& Expected) {
  for (const auto& [key, value] : Expected) {
    const auto it = Got.find(key);
    if (it == Got.end()) {
      ADD_FAILURE() << key << " missing";
      continue;
    }
    EXPECT_EQ(it->second, value) << key;
  }
}

class PageSetupExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";
    delete SetPrinter(new TPrinter(tpkNone));
    Grid.SetGridType(gtExcel);
    Grid.SetRows(6);
    Grid.SetCols(4);
    for (Integer r = 0; r < 6; ++r)
      for (Integer c = 0; c < 4; ++c) Grid.Cells(r, c)->SetText(IntToStr(r * 10 + c));
  }
  void TearDown() override {
    Print.SetKelGrid(nullptr);
    delete SetPrinter(nullptr);
  }
  TKelGrid Grid;
  TKelPrint Print{nullptr};
};

TEST_F(PageSetupExport, TheLinkedPrintSettingsBecomeTheSheetsPageSetup) {
  Print.SetKelGrid(&Grid);
  Print.SetPageSize(8);  // A3
  Print.SetOrientation(poLandscape);
  TPageMargins margins;
  margins.SetLeft(10);
  margins.SetTop(20);
  margins.SetRight(5);
  margins.SetBottom(254);
  Print.SetPageMargins(&margins);
  Print.GetPageHeader()->SetText(u"Sales & costs");
  Print.GetPageHeader()->SetAlign(taCenter);
  Print.GetPageHeader()->SetLeftText(u"R&G");
  Print.GetPageFooter()->SetRightText(u"Page [PAGE#] of [TOTALPAGES]");
  Print.SetTitleRows(3);
  Print.SetTitleColumns(2);
  Print.SetPrintZoom(80);
  Print.SetHorzAutoCenter(true);
  Print.SetVertAutoCenter(true);
  Print.SetPrintGridLine(true);
  // A hidden title row is left out of the sheet and so of the titles: grid
  // rows 0 and 2 land on sheet rows 1 and 2.
  Grid.SetRowVisible(1, false);
  Grid.SetExportHiddenRow(false);
  QTemporaryDir dir;
  ASSERT_TRUE(Grid.ExportToExcel(PageSetupPath(dir, "page.xlsx"))) << StringToUtf8(Grid.GetExportError());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"page.paper", "8"},          {"page.orientation", "landscape"}, {"page.scale", "80"},
      {"page.hcenter", "True"},     {"page.vcenter", "True"},          {"page.gridlines", "True"},
      {"margin.left", "0.3937"},    {"margin.top", "0.7874"},          {"margin.right", "0.1969"},
      {"margin.bottom", "10.0000"}, {"header.left", "R&&\u200cG"},     {"header.center", "Sales && costs"},
      {"header.right", ""},         {"footer.right", "Page &P of &N"}, {"titles.rows", "$1:$2"},
      {"titles.cols", "$A:$B"},
  };
  PageSetupExpect(Probe(dir.filePath("page.xlsx")), expected);
}

TEST_F(PageSetupExport, DefaultsOfAPrintComponentAndAGridWithoutOne) {
  QTemporaryDir dir;
  // Without a print component the workbook keeps its own defaults.
  ASSERT_TRUE(Grid.ExportToExcel(PageSetupPath(dir, "plain.xlsx")));
  const std::vector<std::pair<std::string, std::string>> plain = {
      {"page.paper", ""},          {"page.orientation", ""}, {"page.scale", ""},
      {"page.gridlines", "False"}, {"header.center", ""},    {"footer.center", ""},
      {"titles.rows", ""},         {"titles.cols", ""},      {"B2.value", "11"},
  };
  PageSetupExpect(Probe(dir.filePath("plain.xlsx")), plain);
  // A print component left as made: A4 portrait, 15 mm margins, centred
  // across, no titles; a scale above what a workbook takes is capped.
  Print.SetKelGrid(&Grid);
  Print.SetPrintZoom(1000);
  ASSERT_TRUE(Grid.ExportToExcel(PageSetupPath(dir, "default.xlsx")));
  const std::vector<std::pair<std::string, std::string>> defaults = {
      {"page.paper", "9"},         {"page.orientation", "portrait"},
      {"page.scale", "400"},       {"margin.left", "0.5906"},
      {"margin.bottom", "0.5906"}, {"page.hcenter", "True"},
      {"page.vcenter", "False"},   {"titles.rows", ""},
      {"B2.value", "11"},
  };
  PageSetupExpect(Probe(dir.filePath("default.xlsx")), defaults);
}

TEST(XlsxPageSetup, HeaderFooterCodes) {
  using xlsxexport::HeaderFooterCode;
  struct Case {
    String Left, Center, Right;
    std::string Code;
  };
  const std::vector<Case> cases = {
      {u"", u"", u"", ""},
      {u"a", u"", u"c", "&La&Rc"},
      {u"", u"Q&A", u"", "&CQ&&A"},
      // The workbook library takes "&G" and "&[" anywhere for a picture
      // field: an invisible joiner keeps an "&" before them text.
      {u"R&G", u"&[x]", u"", "&LR&&\xe2\x80\x8cG&C&&\xe2\x80\x8c[x]"},
      {u"[PAGE#]/[TOTALPAGES]", u"[OWNERPAGE#]-[OWNERTOTALPAGES]", u"[PAGE]", "&L&P/&N&C&P-&N&R[PAGE]"},
      {u"one\r\ntwo\rthree\nfour", u"", u"", "&Lone\ntwo\nthree\nfour"},
      {u"tab\there", u"", u"", "&Ltabhere"},
      {u"\u00e9\u6f22", u"", u"", "&L\xc3\xa9\xe6\xbc\xa2"},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderFooterCode(c.Left, c.Center, c.Right), c.Code);

  // Too long: the longest text loses its end first, and never half of a
  // field code, an escaped "&" or a character.
  const String ampersands(200, u'&');
  const std::string code = HeaderFooterCode(ampersands, String(40, u'\u00e9'), u"[PAGE#]");
  EXPECT_LE(code.size(), xlsxexport::MaxHeaderFooterBytes);
  EXPECT_EQ(code.substr(code.size() - 4), "&R&P");
  const size_t center = code.find("&C");
  ASSERT_NE(center, std::string::npos);
  // 2 + 2n (left) + 2 + 80 (centre) + 4 (right) <= 255.
  EXPECT_EQ(center, 2u + 2 * 83);
  EXPECT_EQ(code.substr(center + 2, code.size() - 4 - center - 2).size(), 80u);
}

TEST(XlsxPageSetup, PaperCodes) {
  struct Case {
    Integer Code, Width, Height;
    uint8_t Paper;
  };
  const std::vector<Case> cases = {
      {9, 0, 0, 9},       {1, 0, 0, 1},       {118, 0, 0, 118},   {0, 0, 0, 0},       {119, 0, 0, 0}, {-3, 0, 0, 0},
      {256, 210, 297, 9}, {256, 297, 210, 9}, {256, 216, 280, 1}, {256, 200, 300, 0}, {256, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TGridPageSetup setup;
    setup.PaperCode = c.Code;
    setup.PaperWidthMm = c.Width;
    setup.PaperHeightMm = c.Height;
    EXPECT_EQ(xlsxexport::WorkbookPaper(setup), c.Paper) << c.Code << " " << c.Width << "x" << c.Height;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
