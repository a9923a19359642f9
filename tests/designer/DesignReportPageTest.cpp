// The designer's report page: rows and band sub-rows committed in the
// inspector reach the print component, values it cannot take are refused
// at the row, the paper list follows the printer, the band fonts go through
// the font dialog, a refresh shows the component's state, and a title row
// and a footer band set on the page come out in print.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/PaperList.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Colors.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "tests/designer/DesignConfigDir.h"
#include "tests/printing/PdfPages.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer with its inspector window shown on the report page, on a
// machine without a printer.
struct ReportPageDesigner : ::testing::Test {
  // Members initialise in declaration order, so the paper source is swapped before D is built and
  // the designer is created with no printer to ask. Declared after D, the swap would come too late
  // for anything the constructor reads. The previous source is kept here for TearDown.
  TPrinterPaperSource OldSource = SetPrinterPaperSource([] { return std::optional<std::vector<TPaperEntry>>{}; });
  TfrmDesign D{nullptr};
  // Page and P are borrowed from D and read it while initialising, so both must stay declared
  // after it. They are valid only as long as D lives.
  TInspector* Page = D.GetInspForm()->GetReportInspector();
  TKelPrint* P = D.GetKelPrint();

  void SetUp() override {
    D.GetInspForm()->Show();
    D.GetInspForm()->SetActivePage(TfrmInspForm::pgReport);
    ProcessMessages();
    // The page takes its scroll range for the size it is shown at.
    Page->BeginUpdate();
    Page->EndUpdate();
    ProcessMessages();
  }
  void TearDown() override { SetPrinterPaperSource(std::move(OldSource)); }
  // Commits text the way the inspector does: the row is selected first, because SetItemValue takes
  // no row and works on the selected one. A sub-row can be found only once its group is open. The
  // assertion leaves this helper alone, so after a missing row the calling test runs on with a
  // recorded failure.
  void Commit(const String& Name, const String& Text) {
    const Integer i = Page->IndexOfName(Name);
    ASSERT_GE(i, 0) << StringToUtf8(Name);
    Page->SetItemIndex(i);
    Page->SetItemValue(Text);
  }
  String Shown(const String& Name) {
    const Integer i = Page->IndexOfName(Name);
    return i < 0 ? String(u"<none>") : Page->GetProp(i)->GetText();
  }
  // Opens a composite row with a click on its glyph, the wheel bringing
  // it into view first.
  void Open(const String& Name) {
    // The group must exist and still be closed, since a click on an open one would not test
    // opening. Calling this twice for the same group therefore fails at the state check.
    const Integer i = Page->IndexOfName(Name);
    ASSERT_GE(i, 0) << StringToUtf8(Name);
    ASSERT_EQ(Page->GetProp(i)->GetState(), ssClose);
    // A lambda, because each wheel step moves TopOff and the position has to be worked out afresh.
    // With rows of 16 pixels, index 10 and a TopOff of -40, it gives -40 + 160 + 8 = 128, a point
    // 8 pixels below the row's upper edge.
    const auto y = [&] { return Page->GetTopOff() + i * Page->GetRowHeight() + 8; };
    // Scrolls down until the row lies above the last row's height of the client area. The limit of
    // 100 steps keeps the test from hanging if the row cannot be reached; the state check at the
    // end then reports the failure.
    for (int n = 0; n < 100 && y() > Page->GetClientHeight() - Page->GetRowHeight(); ++n)
      Page->DoMouseWheelDown({}, TPoint{});
    // The whole row comes into view, so the press does not scroll it.
    for (int n = 0; n < 100 && y() < 8; ++n) Page->DoMouseWheelUp({}, TPoint{});
    ProcessMessages();
    QTest::mouseClick(GetWindowWidget(Page->GetHandle()), Qt::LeftButton, {}, QPoint(7, y()));
    ProcessMessages();
    // The row is looked up again by name and its state read back, so a click that missed the glyph
    // stops here and not in a later check of a missing sub-row.
    ASSERT_EQ(Page->GetProp(Page->IndexOfName(Name))->GetState(), ssOpen) << StringToUtf8(Name);
  }
  void OpenAll() {
    // Opening a group inserts rows and shifts those below it. That does no harm here because Open
    // finds each band by name and not by a remembered index.
    for (const char16_t* g : {u"Footer", u"PageFooter", u"PageHeader", u"PageMargins", u"ReportTitle", u"Summary"})
      Open(g);
  }
};

TEST_F(ReportPageDesigner, ThePageHoldsItsRowsInOrderAndTheBandsOpenIntoTheirMembers) {
  ASSERT_EQ(Page->GetCount(), 27);
  EXPECT_EQ(Page->GetItems()->GetStrings(0), u"ColorPrinter");
  EXPECT_EQ(Page->GetItems()->GetStrings(26), u"VertSpaceToBreak");
  OpenAll();
  // The added terms are the sub-rows of the six groups in the order OpenAll opens them, 31 in all,
  // so the page grows from 27 to 58 rows. A member added to a band changes its term here.
  EXPECT_EQ(Page->GetCount(), 27 + 5 + 5 + 8 + 4 + 4 + 5);
  // A sub-row is keyed by band and member and shown by its member alone.
  const Integer i = Page->IndexOfName(u"Footer_LeftText");
  ASSERT_GE(i, 0);
  EXPECT_EQ(Page->GetDisplayItems()->GetStrings(i), u"    LeftText");
}

TEST_F(ReportPageDesigner, CommittedRowsReachThePrintComponentAndItsBands) {
  // The cases below include band sub-rows such as Footer_LeftText, which have no row to commit to
  // until their groups are open.
  OpenAll();
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
    // Run both before and after the commit: false first, then true.
    std::function<bool(TKelPrint*)> Holds;
  };
  // The cases share one print component and nothing is reset between them, so every setting stays
  // in force for the cases after it. A new case must still start from a value that differs from
  // the one it types.
  const Case cases[] = {
      {u"ColorPrinter", u"False", [](TKelPrint* p) { return !p->GetColorPrinter(); }},
      {u"DirectToPrinter", u"True", [](TKelPrint* p) { return p->GetDirectToPrinter(); }},
      {u"DisablePrint", u"True", [](TKelPrint* p) { return p->GetDisablePrint(); }},
      {u"DocumentName", u"Sales", [](TKelPrint* p) { return p->GetDocumentName() == u"Sales"; }},
      {u"FooterColumns", u"1", [](TKelPrint* p) { return p->GetFooterColumns() == 1; }},
      {u"FooterRows", u"2", [](TKelPrint* p) { return p->GetFooterRows() == 2; }},
      {u"HorzAutoCenter", u"False", [](TKelPrint* p) { return !p->GetHorzAutoCenter(); }},
      {u"HorzSpaceToBreak", u"150", [](TKelPrint* p) { return p->GetHorzSpaceToBreak() == 150; }},
      {u"ModalPreview", u"False", [](TKelPrint* p) { return !p->GetModalPreview(); }},
      {u"Orientation", u"poLandscape", [](TKelPrint* p) { return p->GetOrientation() == poLandscape; }},
      {u"PageColumns", u"2", [](TKelPrint* p) { return p->GetPageColumns() == 2; }},
      {u"PageHeight", u"200", [](TKelPrint* p) { return p->GetPageHeight() == 200; }},
      {u"PageSize", u"[Custom]", [](TKelPrint* p) { return p->GetPageSize() == 256; }},
      {u"PageWidth", u"150", [](TKelPrint* p) { return p->GetPageWidth() == 150; }},
      {u"PrintGridLine", u"False", [](TKelPrint* p) { return !p->GetPrintGridLine(); }},
      // The zoom reaches the grid as well.
      {u"PrintZoom", u"150",
       [](TKelPrint* p) { return p->GetPrintZoom() == 150 && p->GetKelGrid()->GetPrintZoom() == 150; }},
      {u"ShowProgress", u"False", [](TKelPrint* p) { return !p->GetShowProgress(); }},
      {u"TitleColumns", u"1", [](TKelPrint* p) { return p->GetTitleColumns() == 1; }},
      {u"TitleRows", u"1", [](TKelPrint* p) { return p->GetTitleRows() == 1; }},
      {u"VertAutoCenter", u"True", [](TKelPrint* p) { return p->GetVertAutoCenter(); }},
      {u"VertSpaceToBreak", u"120", [](TKelPrint* p) { return p->GetVertSpaceToBreak() == 120; }},
      {u"Footer_LeftText", u"fl", [](TKelPrint* p) { return p->GetFooter()->GetLeftText() == u"fl"; }},
      {u"Footer_MiddleText", u"fm", [](TKelPrint* p) { return p->GetFooter()->GetMiddleText() == u"fm"; }},
      {u"Footer_RightText", u"fr", [](TKelPrint* p) { return p->GetFooter()->GetRightText() == u"fr"; }},
      {u"Footer_Color", u"clYellow", [](TKelPrint* p) { return p->GetFooter()->GetColor() == clYellow; }},
      {u"PageFooter_LeftText", u"pl", [](TKelPrint* p) { return p->GetPageFooter()->GetLeftText() == u"pl"; }},
      {u"PageFooter_MiddleText", u"pm", [](TKelPrint* p) { return p->GetPageFooter()->GetMiddleText() == u"pm"; }},
      {u"PageFooter_RightText", u"pr", [](TKelPrint* p) { return p->GetPageFooter()->GetRightText() == u"pr"; }},
      {u"PageFooter_Color", u"clAqua", [](TKelPrint* p) { return p->GetPageFooter()->GetColor() == clAqua; }},
      {u"PageHeader_Align", u"taLeftJustify",
       [](TKelPrint* p) { return p->GetPageHeader()->GetAlign() == taLeftJustify; }},
      {u"PageHeader_Color", u"clSilver", [](TKelPrint* p) { return p->GetPageHeader()->GetColor() == clSilver; }},
      {u"PageHeader_LeftText", u"hl", [](TKelPrint* p) { return p->GetPageHeader()->GetLeftText() == u"hl"; }},
      {u"PageHeader_MiddleText", u"hm", [](TKelPrint* p) { return p->GetPageHeader()->GetMiddleText() == u"hm"; }},
      {u"PageHeader_RightText", u"hr", [](TKelPrint* p) { return p->GetPageHeader()->GetRightText() == u"hr"; }},
      {u"PageHeader_Text", u"Head", [](TKelPrint* p) { return p->GetPageHeader()->GetText() == u"Head"; }},
      {u"PageMargins_Bottom", u"11", [](TKelPrint* p) { return p->GetPageMargins()->GetBottom() == 11; }},
      {u"PageMargins_Left", u"12", [](TKelPrint* p) { return p->GetPageMargins()->GetLeft() == 12; }},
      {u"PageMargins_Right", u"13", [](TKelPrint* p) { return p->GetPageMargins()->GetRight() == 13; }},
      {u"PageMargins_Top", u"14", [](TKelPrint* p) { return p->GetPageMargins()->GetTop() == 14; }},
      {u"ReportTitle_Align", u"taRightJustify",
       [](TKelPrint* p) { return p->GetReportTitle()->GetAlign() == taRightJustify; }},
      {u"ReportTitle_Color", u"clLime", [](TKelPrint* p) { return p->GetReportTitle()->GetColor() == clLime; }},
      {u"ReportTitle_Text", u"Title", [](TKelPrint* p) { return p->GetReportTitle()->GetText() == u"Title"; }},
      {u"Summary_LeftText", u"sl", [](TKelPrint* p) { return p->GetSummary()->GetLeftText() == u"sl"; }},
      {u"Summary_MiddleText", u"sm", [](TKelPrint* p) { return p->GetSummary()->GetMiddleText() == u"sm"; }},
      {u"Summary_RightText", u"sr", [](TKelPrint* p) { return p->GetSummary()->GetRightText() == u"sr"; }},
      {u"Summary_Color", u"clRed", [](TKelPrint* p) { return p->GetSummary()->GetColor() == clRed; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Row));
    // If the component already had the value, the check after the commit would pass even when the
    // row did nothing.
    ASSERT_FALSE(c.Holds(P)) << "the case must change something";
    // Done before each commit and not once for the test, so that the need for pagination checked
    // below comes from this row and not from an earlier one.
    P->Init();
    Commit(c.Row, c.Typed);
    EXPECT_TRUE(c.Holds(P));
    // The pagination is made again with the new setting.
    EXPECT_TRUE(P->NeedsPagination());
  }
  EXPECT_TRUE(D.GetModified());
}

TEST_F(ReportPageDesigner, AMarginCommitMarksTheDesignModifiedAlsoWithoutACurrentCell) {
  // With no rows there is no cell to be current. The check two lines down also shows that neither
  // emptying the grid nor opening a group counts as a change, so the flag seen at the end comes
  // from the margin commit.
  D.GetKelGrid1()->SetRows(0);
  Open(u"PageMargins");
  ASSERT_FALSE(D.GetModified());
  Commit(u"PageMargins_Left", u"20");
  EXPECT_EQ(P->GetPageMargins()->GetLeft(), 20);
  EXPECT_TRUE(D.GetModified());
}

TEST_F(ReportPageDesigner, TheRowsPassValuesOnAsTypedAndOnlyThePrintComponentRefuses) {
  Open(u"PageMargins");
  // No check of the page's own: a negative space to break is stored.
  Commit(u"HorzSpaceToBreak", u"-5");
  EXPECT_EQ(P->GetHorzSpaceToBreak(), -5);
  EXPECT_EQ(Shown(u"HorzSpaceToBreak"), u"-5");
  EXPECT_TRUE(D.GetModified());
  Commit(u"VertSpaceToBreak", u"-1");
  EXPECT_EQ(P->GetVertSpaceToBreak(), -1);
  // Nor of the zoom: one of nothing or less reaches the component and its
  // grid as typed.
  for (const char16_t* zoom : {u"0", u"-20"}) {
    // Each value is checked in three places, the component, its grid and the row's text, because
    // the zoom is held by both objects and they must agree.
    Commit(u"PrintZoom", zoom);
    EXPECT_EQ(P->GetPrintZoom(), StrToInt(zoom));
    EXPECT_EQ(P->GetKelGrid()->GetPrintZoom(), StrToInt(zoom));
    EXPECT_EQ(Shown(u"PrintZoom"), zoom);
  }
  // Returns from -20 to an ordinary zoom, which gives the refused 1001 below a known value to fall
  // back to; the checks after the loop expect 100.
  Commit(u"PrintZoom", u"100");

  // What the print component itself refuses (a zoom whose page pictures
  // would take gigabytes, margins beyond its limits) and text that is no
  // number leave the row and the component as they were.
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
  };
  // Ranges are tried at both ends: PageColumns refuses 0 and 101 where 2 is taken elsewhere, and
  // the margins refuse -1 and 1001 where 20 is taken.
  for (const Case& c : {Case{u"PrintZoom", u"1001"}, Case{u"PageColumns", u"0"}, Case{u"PageColumns", u"101"},
                        Case{u"PageWidth", u"-1"}, Case{u"PageHeight", u"10001"}, Case{u"PageMargins_Top", u"-1"},
                        Case{u"PageMargins_Left", u"1001"}, Case{u"FooterRows", u"abc"}}) {
    SCOPED_TRACE(StringToUtf8(String(c.Row) + u"=" + c.Typed));
    // Text and value are recorded just before each commit, so a case compares with the state it
    // found and does not depend on defaults or on the order of the cases. ReportPageValue is
    // dereferenced unchecked, so a case may name only rows for which it has a value.
    const String before = Shown(c.Row);
    const Variant value = *D.ReportPageValue(c.Row);
    Commit(c.Row, c.Typed);
    EXPECT_EQ(Shown(c.Row), before);
    EXPECT_EQ(*D.ReportPageValue(c.Row), value);
  }
  EXPECT_EQ(P->GetPrintZoom(), 100);
  EXPECT_EQ(P->GetKelGrid()->GetPrintZoom(), 100);
}

TEST_F(ReportPageDesigner, ARefreshShowsThePrintComponentAndSkipsClosedGroups) {
  // These values go straight to the component and not through the rows, which gives the refresh
  // below something to carry over.
  P->SetDocumentName(u"Quarter");
  P->SetOrientation(poLandscape);
  P->SetPrintZoom(120);
  P->SetTitleRows(2);
  P->GetFooter()->SetMiddleText(u"mid");
  P->GetPageHeader()->SetAlign(taRightJustify);
  P->GetPageMargins()->SetTop(25);
  P->GetReportTitle()->SetColor(clNavy);
  // Closed groups: only the top-level rows change, no row is added.
  D.UpdateReportProperty();
  EXPECT_EQ(Page->GetCount(), 27);
  EXPECT_EQ(Shown(u"DocumentName"), u"Quarter");
  EXPECT_EQ(Shown(u"Orientation"), u"poLandscape");
  EXPECT_EQ(Shown(u"PrintZoom"), u"120");
  EXPECT_EQ(Shown(u"TitleRows"), u"2");
  // The footer's middle text has changed, yet its closed row still shows the fixed group caption.
  EXPECT_EQ(Shown(u"Footer"), u"(Footer)");

  // The groups open only after the first refresh. The header alignment and title colour were set
  // while closed and are not touched again, whereas the footer text and top margin change while
  // open, so the cases below cover both ways a sub-row gets its value.
  OpenAll();
  P->GetFooter()->SetMiddleText(u"changed");
  P->GetPageMargins()->SetTop(26);
  D.UpdateReportProperty();
  struct Case {
    const char16_t* Row;
    const char16_t* Shows;
  };
  for (const Case& c : {Case{u"Footer_MiddleText", u"changed"}, Case{u"PageHeader_Align", u"taRightJustify"},
                        Case{u"PageMargins_Top", u"26"}, Case{u"ReportTitle_Color", u"clNavy"}}) {
    EXPECT_EQ(Shown(c.Row), c.Shows) << StringToUtf8(c.Row);
  }
  // Every row the page has shows the component's value.
  for (Integer i = 0; i < Page->GetCount(); ++i) {
    const String key = Trim(Page->GetItems()->GetStrings(i));
    // Rows for which the designer reports no value are passed over; the others must hold an equal
    // value.
    if (const std::optional<Variant> v = D.ReportPageValue(key)) {
      EXPECT_EQ(Page->GetPropValue(i), *v) << StringToUtf8(key);
    }
  }
  // Neither setting the component directly, nor opening groups, nor refreshing counts as an edit
  // by the user.
  EXPECT_FALSE(D.GetModified());
}

TEST(ReportPagePapers, ThePaperChoicesFollowThePrinter) {
  struct Case {
    const char* What;
    // An empty optional means no printer, while an empty vector means a printer that lists no
    // papers. The two give different choices, so they must not be merged.
    std::optional<std::vector<TPaperEntry>> Papers;
    std::vector<String> Names;
    std::vector<Integer> Values;
  };
  std::vector<TPaperEntry> twelve;
  std::vector<String> twelveNames;
  std::vector<Integer> twelveValues;
  for (uint16_t i = 1; i <= 12; ++i) {
    twelve.push_back({i, u"Paper " + IntToStr(i)});
    twelveNames.push_back(u"Paper " + IntToStr(i));
    twelveValues.push_back(i);
  }
  twelveNames.push_back(u"[Custom]");
  twelveValues.push_back(256);
  const Case cases[] = {
      {"no printer", std::nullopt, {u"A4", u"[Custom]"}, {9, 256}},
      {"no papers", std::vector<TPaperEntry>{}, {u"[Custom]"}, {256}},
      {"twelve papers", twelve, twelveNames, twelveValues},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The source must be in place before the designer is built in the block below. It holds a
    // reference to the loop's case, so the old source is put back before the iteration ends, after
    // the designer is gone.
    TPrinterPaperSource old = SetPrinterPaperSource([&] { return c.Papers; });
    {
      TfrmDesign d(nullptr);
      TStringList* list = d.FindChoiceList(u"PageSizeList");
      std::vector<String> names;
      for (Integer i = 0; i < list->GetCount(); ++i) names.push_back(list->Get(i));
      EXPECT_EQ(names, c.Names);
      std::vector<Integer> values;
      for (const Variant& v : d.GetPageSizeValues()) values.push_back(v.AsInteger());
      // A printer's numbers fill a table of 256, zeros after "[Custom]".
      std::vector<Integer> want = c.Values;
      // For twelve papers the 13 values, 1 to 12 and 256, are followed by 243 zeros. Without a
      // printer the list stays at exactly 9 and 256.
      if (c.Papers) want.resize(256, 0);
      EXPECT_EQ(values, want);
      // The row offers them, with their paper numbers.
      TInspector* page = d.GetInspForm()->GetReportInspector();
      const Integer row = page->IndexOfName(u"PageSize");
      // Compares pointers: the row uses the designer's own list and not a copy of it.
      EXPECT_EQ(page->GetProp(row)->GetEnum(), list);
      page->SetItemIndex(row);
      // Picks the first name and expects the first number, for example "A4" gives 9 and "Paper 1"
      // gives 1. With no papers the first choice is already "[Custom]", which gives 256.
      page->SetItemValue(c.Names.front());
      EXPECT_EQ(d.GetKelPrint()->GetPageSize(), c.Values.front());
    }
    SetPrinterPaperSource(std::move(old));
  }
}

TEST_F(ReportPageDesigner, TheBandFontButtonsChangeTheirBandsFontOnlyWhenConfirmed) {
  OpenAll();
  bool confirm = false;
  int asked = 0;
  // Stands in for the font dialog and leaves other requests unanswered with 0. It changes the
  // request's font even when it then cancels, so the cancelled round shows that the designer drops
  // the edited font. The answer is captured by reference and can be switched between rounds.
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkFontDialog) return 0;
    ++asked;
    R.Font->SetName(u"Courier New");
    R.Font->SetSize(19);
    return confirm ? IDOK : IDCANCEL;
  });
  struct Case {
    const char16_t* Band;
    Integer Offset;  // of the font row beneath the band's row
    std::function<TFont*(TKelPrint*)> Font;
  };
  const Case cases[] = {
      {u"Footer", 2, [](TKelPrint* p) { return p->GetFooter()->GetFont(); }},
      {u"PageFooter", 2, [](TKelPrint* p) { return p->GetPageFooter()->GetFont(); }},
      {u"PageHeader", 3, [](TKelPrint* p) { return p->GetPageHeader()->GetDetailFont(); }},
      {u"PageHeader", 4, [](TKelPrint* p) { return p->GetPageHeader()->GetFont(); }},
      {u"ReportTitle", 3, [](TKelPrint* p) { return p->GetReportTitle()->GetFont(); }},
      {u"Summary", 2, [](TKelPrint* p) { return p->GetSummary()->GetFont(); }},
  };
  // The cancelled round has to come first. Once a font is confirmed the design stays modified and
  // the fonts are already Courier New at 19, so a later cancelled round could not pass its checks.
  for (bool ok : {false, true}) {
    confirm = ok;
    for (const Case& c : cases) {
      SCOPED_TRACE(StringToUtf8(String(c.Band) + u" " + IntToStr(c.Offset)));
      // Counted from the band's own row, which is why the groups must be open; the text check that
      // follows confirms that the offset lands on a font row. PageHeader has two of them, the
      // detail font at 3 and its main font at 4.
      const Integer row = Page->IndexOfName(c.Band) + c.Offset;
      ASSERT_EQ(Page->GetProp(row)->GetText(), u"(TFont)");
      const Integer before = c.Font(P)->GetSize();
      Page->SetItemIndex(row);
      Page->EditBtnClick();
      EXPECT_EQ(c.Font(P)->GetSize(), ok ? 19 : before);
      EXPECT_EQ(c.Font(P)->GetName() == u"Courier New", ok);
      EXPECT_EQ(D.GetModified(), ok);
    }
  }
  // Six font rows in two rounds make twelve dialogs. Without this count the cancelled round would
  // also pass if the buttons did nothing.
  EXPECT_EQ(asked, 12);
}

// The text of each page of a PDF, when poppler's pdftotext is there.
std::vector<std::string> ReportPageTexts(const std::string& Path, int Pages) {
  std::vector<std::string> out;
  for (int p = 1; p <= Pages; ++p) {
    QProcess run;
    // Equal first and last page numbers limit a run to one page, and the final "-" sends the text
    // to standard output. Page p lands at index p - 1.
    run.start("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), QString::fromStdString(Path), "-"});
    run.waitForFinished(60000);
    // A run that fails or yields nothing still adds an entry, so the result has one string per
    // page and the caller can index it by page.
    out.push_back(run.readAllStandardOutput().toStdString());
  }
  return out;
}

TEST_F(ReportPageDesigner, ATitleRowAndAFooterBandSetOnThePageArePrintedOnEverySheet) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.path() + "/report.pdf";
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  // SetPrinter hands back the printer it replaces and the caller deletes it. The new one belongs
  // to the global slot until the matching call after printing takes it out and deletes it, so the
  // local pointer must not be used after that.
  delete SetPrinter(printer);
  TKelGrid* g = D.GetKelGrid1();
  // Enough rows to run past one sheet, which the page count below insists on. Row 0 holds the
  // heading, so the numbered lines run from 1 to 119.
  g->SetRows(120);
  g->SetCols(3);
  g->Cells(0, 0)->SetText(u"Heading");
  for (Integer r = 1; r < 120; ++r) g->Cells(r, 0)->SetText(u"Line " + IntToStr(r));

  Open(u"Footer");
  Commit(u"TitleRows", u"1");
  Commit(u"ShowProgress", u"False");
  // The page number replaces [PAGE#] in print, so the second sheet reads "Footer of sheet 2".
  Commit(u"Footer_LeftText", u"Footer of sheet [PAGE#]");
  P->PrintReport();
  delete SetPrinter(nullptr);

  const std::string bytes = kelbox::testing::ReadFileBytes(pdf.toStdString());
  const int pages = kelbox::testing::CountPdfPages(bytes);
  // On a single sheet a title row that repeats would look the same as one printed once. This check
  // comes before the skip, so it also runs where pdftotext is missing.
  ASSERT_GE(pages, 2);
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  const std::vector<std::string> texts = ReportPageTexts(pdf.toStdString(), pages);
  for (int p = 0; p < pages; ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_NE(texts[p].find("Heading"), std::string::npos);
    EXPECT_NE(texts[p].find("Footer of sheet " + std::to_string(p + 1)), std::string::npos);
  }
  // The last grid row has to be on the last sheet, which shows that the report ran to its end.
  EXPECT_NE(texts.back().find("Line 119"), std::string::npos);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
