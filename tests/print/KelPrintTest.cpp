// The print component's defaults, its grid link both ways, its bands and
// its small arithmetic.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// Checks a print component on its own, with no report being printed: its starting values, its link
// to a grid, the ranges its setters take, loading a stored record, and its rounding. Each test
// builds its own components and grids, so the only state shared between tests is global: the
// current printer and the screen resolution. SetUp must fix both before a component is created,
// because the constructor takes its paper from the printer.
class KelPrintTest : public ::testing::Test {
 protected:
  // No printer: the defaults do not depend on the machine's printers.
  void SetUp() override {
    // SetPrinter hands back the printer it replaces, and the caller owns that one, hence the
    // delete around the call.
    delete SetPrinter(new TPrinter(tpkNone));
    // The page sizes in pixels expected by the last test hold only at 96 pixels per inch.
    SetScreenPixelsPerInch(96, 96);
  }
  void TearDown() override {
    delete SetPrinter(nullptr);
    SetScreenPixelsPerInch(0, 0);
  }
};

TEST_F(KelPrintTest, DefaultsWithoutAPrinter) {
  TKelPrint p(nullptr);
  // Without a printer the paper is known by its number alone: 9 stands for A4, while width and
  // height stay 0.
  EXPECT_EQ(p.GetPageSize(), 9);
  EXPECT_EQ(p.GetPageWidth(), 0);
  EXPECT_EQ(p.GetPageHeight(), 0);
  EXPECT_TRUE(p.GetDevice().empty());
  EXPECT_EQ(p.GetPageMargins()->GetLeft(), 15);
  EXPECT_EQ(p.GetPageMargins()->GetBottom(), 15);
  EXPECT_EQ(p.GetOrientation(), poPortrait);
  EXPECT_TRUE(p.GetReportTitle()->GetFont()->GetStyle().Contains(fsBold));
  EXPECT_EQ(p.GetReportTitle()->GetAlign(), taCenter);
  EXPECT_EQ(p.GetPageHeader()->GetFont()->GetName(), u"Arial");
  EXPECT_EQ(p.GetPageHeader()->GetDetailFont()->GetSize(), 8);
  EXPECT_EQ(p.GetFooter()->GetColor(), 0xFFFFFF);
  EXPECT_TRUE(p.GetHorzAutoCenter());
  EXPECT_FALSE(p.GetVertAutoCenter());
  EXPECT_TRUE(p.GetColorPrinter());
  EXPECT_TRUE(p.GetShowProgress());
  EXPECT_TRUE(p.GetModalPreview());
  EXPECT_EQ(p.GetHorzSpaceToBreak(), 200);
  EXPECT_EQ(p.GetVertSpaceToBreak(), 200);
  EXPECT_EQ(p.GetPageColumns(), 1);
  EXPECT_EQ(p.GetPrintZoom(), 100);
  EXPECT_TRUE(p.GetPrintGridLine());
  EXPECT_FALSE(p.GetAutoFillPageFooter());
  EXPECT_EQ(p.GetCopies(), 1);
  EXPECT_TRUE(p.GetCollate());
  EXPECT_EQ(p.GetPrintPages(), pgAll);
  EXPECT_TRUE(p.NeedsPagination());
  // The settings come from a printer, so asking for them without one throws instead of returning
  // defaults.
  EXPECT_THROW(p.GetSettings(), EPrinter);
}

TEST_F(KelPrintTest, APdfFileToPrintToGivesItsPaperAtCreation) {
  // The file name has to be set before the component is constructed, since the paper is read at
  // that moment. Width and height then come out as 210 and 297 instead of 0.
  Printer()->SetOutputFileName(u"unused.pdf");
  TKelPrint p(nullptr);
  EXPECT_EQ(p.GetPageSize(), 9);
  EXPECT_EQ(p.GetPageWidth(), 210);
  EXPECT_EQ(p.GetPageHeight(), 297);
  EXPECT_EQ(p.GetOrientation(), poPortrait);
}

TEST_F(KelPrintTest, TheGridLinkNeverDangles) {
  // A grid freed first: the component forgets it.
  auto p = std::make_unique<TKelPrint>(nullptr);
  auto g = std::make_unique<TKelGrid>();
  p->SetKelGrid(g.get());
  EXPECT_EQ(g->GetPrintControl(), p.get());
  // The component outlives its grid here, so the grid's destructor has to clear the component's
  // pointer.
  g.reset();
  EXPECT_EQ(p->GetKelGrid(), nullptr);

  // A component freed first: the grid's link is cleared.
  g = std::make_unique<TKelGrid>();
  p->SetKelGrid(g.get());
  p.reset();
  EXPECT_EQ(g->GetPrintControl(), nullptr);

  // A second component linked to the grid unlinks the first.
  TKelPrint first(nullptr), second(nullptr);
  first.SetKelGrid(g.get());
  // A grid holds one print control at a time, so taking it over must also clear the first
  // component's pointer to it.
  second.SetKelGrid(g.get());
  EXPECT_EQ(first.GetKelGrid(), nullptr);
  EXPECT_EQ(second.GetKelGrid(), g.get());
  EXPECT_EQ(g->GetPrintControl(), &second);
  // ... and linking the first to another grid leaves the second's alone.
  TKelGrid other;
  // The first component lost its link to g above. Moving on to another grid may therefore clear a
  // grid's link only where it still points to this component.
  first.SetKelGrid(&other);
  EXPECT_EQ(g->GetPrintControl(), &second);
  first.SetKelGrid(nullptr);
  EXPECT_EQ(other.GetPrintControl(), nullptr);
}

TEST_F(KelPrintTest, LinkingGivesTheGridThePrintZoom) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  g.SetRowHeight(1, 30);
  g.SetColWidth(0, 61);
  TKelPrint p(nullptr);
  // The zoom is set before the link is made, so the grid can only learn of it from SetKelGrid.
  p.SetPrintZoom(150);
  p.SetKelGrid(&g);
  EXPECT_EQ(g.GetPrintZoom(), 150);
  const TRect cell = g.GetCellPrintRect(1, 0);
  EXPECT_EQ(cell.Top, g.GetRowHeight(0) * 3 / 2);
  EXPECT_EQ(cell.Bottom - cell.Top, 45);
  EXPECT_EQ(cell.Right - cell.Left, 92);  // 91.5 to even
  // Two roundings are in play: 37 * 1.5 = 55.5 gives 55 here, while the cell width 61 * 1.5 = 91.5
  // above gives 92. One cannot stand in for the other.
  EXPECT_EQ(p.ZoomValue(37), 55);         // truncated
  p.SetPrintZoom(100);
  EXPECT_EQ(p.ZoomValue(37), 37);
  EXPECT_EQ(g.GetCellPrintRect(1, 0), (TRect{0, g.GetRowHeight(0), 61, g.GetRowHeight(0) + 30}));
  TKelPrint unlinked(nullptr);
  // ZoomValue needs a linked grid and throws without one, even at the default zoom of 100.
  EXPECT_THROW(unlinked.ZoomValue(1), EInvalidOperation);
  // A zoom of nothing or less is taken as given: the cells have no print
  // size and the report no page.
  for (const Integer zoom : {0, -50}) {
    p.SetPrintZoom(zoom);
    EXPECT_EQ(p.GetPrintZoom(), zoom);
    EXPECT_EQ(g.GetPrintZoom(), zoom);
    const TRect r = g.GetCellPrintRect(1, 0);
    EXPECT_LE(r.Right - r.Left, 0);
    EXPECT_LE(r.Bottom - r.Top, 0);
    EXPECT_EQ(p.GetPageCount(), 0);
  }
}

TEST_F(KelPrintTest, PageSettingsOutsideTheirRangeAreRefusedAndTheOldValueStays) {
  TKelPrint p(nullptr);
  p.SetPageSize(9);
  p.SetPageWidth(210);
  p.SetPageHeight(297);
  p.SetPageColumns(2);
  p.SetPrintZoom(80);
  struct Case {
    const char* What;
    std::function<void(Integer)> Set;
    std::function<Integer()> Get;
    // Both bounds are themselves accepted. PrintZoom has no lower limit, hence INT32_MIN.
    Integer Low, High;  // the smallest and largest values taken
  };
  // The margins are changed in place through the component's own object, so their setters have to
  // check the range themselves.
  TPageMargins* m = p.GetPageMargins();
  const Case cases[] = {
      {"PageSize", [&](Integer v) { p.SetPageSize(v); }, [&] { return p.GetPageSize(); }, 0, 256},
      {"PageWidth", [&](Integer v) { p.SetPageWidth(v); }, [&] { return p.GetPageWidth(); }, 0, 10000},
      {"PageHeight", [&](Integer v) { p.SetPageHeight(v); }, [&] { return p.GetPageHeight(); }, 0, 10000},
      {"PageColumns", [&](Integer v) { p.SetPageColumns(v); }, [&] { return p.GetPageColumns(); }, 1, 100},
      {"PrintZoom", [&](Integer v) { p.SetPrintZoom(v); }, [&] { return p.GetPrintZoom(); }, INT32_MIN, 1000},
      {"Left", [&](Integer v) { m->SetLeft(v); }, [&] { return m->GetLeft(); }, 0, 1000},
      {"Top", [&](Integer v) { m->SetTop(v); }, [&] { return m->GetTop(); }, 0, 1000},
      {"Right", [&](Integer v) { m->SetRight(v); }, [&] { return m->GetRight(); }, 0, 1000},
      {"Bottom", [&](Integer v) { m->SetBottom(v); }, [&] { return m->GetBottom(); }, 0, 1000},
      {"TitleRows", [&](Integer v) { p.SetTitleRows(v); }, [&] { return p.GetTitleRows(); }, 0, INT32_MAX},
      {"FooterRows", [&](Integer v) { p.SetFooterRows(v); }, [&] { return p.GetFooterRows(); }, 0, INT32_MAX},
      {"TitleColumns", [&](Integer v) { p.SetTitleColumns(v); }, [&] { return p.GetTitleColumns(); }, 0, INT32_MAX},
      {"FooterColumns", [&](Integer v) { p.SetFooterColumns(v); }, [&] { return p.GetFooterColumns(); }, 0, INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const Integer before = c.Get();
    // The values are 64 bits wide so that one below INT32_MIN or one above INT32_MAX does not
    // overflow.
    for (int64_t bad : {int64_t{c.Low} - 1, int64_t{c.High} + 1, int64_t{INT32_MIN}}) {
      // Skips what an Integer cannot hold and what is in range after all. For PrintZoom only 1001
      // is left to try; for TitleRows, -1 and INT32_MIN.
      if (bad > INT32_MAX || bad < INT32_MIN || (bad >= c.Low && bad <= c.High)) continue;
      EXPECT_THROW(c.Set(static_cast<Integer>(bad)), EInvalidOperation) << bad;
      EXPECT_EQ(c.Get(), before);
    }
    // The old value comes last, which puts the property back before the next case runs.
    for (Integer good : {c.Low, c.High, before}) {
      c.Set(good);
      EXPECT_EQ(c.Get(), good);
    }
  }
}

// A stored record with margins or a zoom from before the range check
// still loads.
TEST_F(KelPrintTest, StoredMarginsAndZoomOutsideTheRangeLoadBroughtIntoIt) {
  TKelPrint p(nullptr);
  TMemoryStream s;
  p.SaveToStream(&s);
  // The record: magic, paper number, width, height, then the margins.
  const int32_t wild[4] = {-5, 20, 5000, 1000};
  // Four fields of 4 bytes each come before the margins, so these start at byte 16, in the order
  // left, top, right, bottom.
  s.SetPosition(16);
  s.WriteBuffer(wild, sizeof wild);
  s.SetPosition(0);
  TKelPrint q(nullptr);
  q.LoadFromStream(&s);
  // Each margin is brought to the nearest bound by itself: -5 becomes 0, 5000 becomes 1000, and 20
  // and 1000 stay.
  EXPECT_EQ(q.GetPageMargins()->GetLeft(), 0);
  EXPECT_EQ(q.GetPageMargins()->GetTop(), 20);
  EXPECT_EQ(q.GetPageMargins()->GetRight(), 1000);
  EXPECT_EQ(q.GetPageMargins()->GetBottom(), 1000);

  // The zoom stands before the record's last two flags.
  const int32_t zoom = 5000;
  // The zoom's 4 bytes and two flags of one byte each make 6 bytes from the end. A field added at
  // the end of the record would shift this position.
  s.SetPosition(s.GetSize() - 6);
  s.WriteBuffer(&zoom, sizeof zoom);
  s.SetPosition(0);
  TKelPrint r(nullptr);
  // A value unlike the stored one, so the last check shows that loading read the record and
  // replaced it.
  r.SetPageColumns(3);
  r.LoadFromStream(&s);
  EXPECT_EQ(r.GetPrintZoom(), TKelPrint::kMaxPrintZoom);
  EXPECT_EQ(r.GetPageColumns(), p.GetPageColumns());
}

TEST_F(KelPrintTest, BandsAreCopiedAndMarkThePaginationOutOfDate) {
  TKelPrint p(nullptr);
  TPageHeaderParams mine;
  mine.SetText(u"Title");
  mine.SetLeftText(u"&P");
  mine.GetDetailFont()->SetSize(11);
  p.SetPageHeader(&mine);
  // Changing the source after the assignment shows that the component kept a copy and not the
  // pointer.
  mine.SetText(u"changed later");
  EXPECT_EQ(p.GetPageHeader()->GetText(), u"Title");
  EXPECT_EQ(p.GetPageHeader()->GetLeftText(), u"&P");
  EXPECT_EQ(p.GetPageHeader()->GetDetailFont()->GetSize(), 11);
  TPageMargins margins;
  margins.SetTop(30);
  p.SetPageMargins(&margins);
  EXPECT_EQ(p.GetPageMargins()->GetTop(), 30);
  EXPECT_TRUE(p.NeedsPagination());
}

TEST_F(KelPrintTest, StepsAndLineWidths) {
  // A step is never below 1: 0.4 and -3 both give 1, while 2.5 goes up to 3.
  EXPECT_EQ(TKelPrint::Delta(0.4), 1);
  EXPECT_EQ(TKelPrint::Delta(1.0), 1);
  EXPECT_EQ(TKelPrint::Delta(2.5), 3);
  EXPECT_EQ(TKelPrint::Delta(-3), 1);
  TKelPrint p(nullptr);
  p.SetDirectToPrinter(true);
  // Only a running job prints directly.
  EXPECT_DOUBLE_EQ(p.Line_Scale(6), 6);
  const String name = TKelPrint::NewDocumentName();
  // A GUID in braces: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  ASSERT_EQ(name.size(), 38u);
  EXPECT_EQ(name.front(), u'{');
  EXPECT_NE(name, TKelPrint::NewDocumentName());
  // A4 at 96 pixels per inch with the fraction dropped: 297 / 25.4 * 96 = 1122.5 gives 1122, and
  // 210 / 25.4 * 96 = 793.7 gives 793, not 794.
  EXPECT_EQ(p.GetPageScreenHeight(), 1122);
  EXPECT_EQ(p.GetPageScreenWidth(), 793);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
