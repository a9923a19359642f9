// The print settings as the page set-up of an exported workbook.
#include "grid/data/GridPageSetup.h"
#include "print/KelPrint.h"

namespace kelbox {

namespace {

// The page header's title line joins the detail text on its side, above it.
String Joined(const String& Title, const String& Detail) {
  // With either part empty the other is returned alone, so no stray line break is left in the
  // header; with both empty the result is empty.
  if (Title.empty()) return Detail;
  if (Detail.empty()) return Title;
  return Title + u"\n" + Detail;
}

}  // namespace

void TKelPrint::GetPageSetup(TGridPageSetup& Setup) const {
  // Clears whatever the caller's Setup held, so a field not assigned below ends at its default
  // rather than a stale value.
  Setup = TGridPageSetup{};
  Setup.PaperCode = FpgSize;
  Setup.PaperWidthMm = FpgWidth;
  Setup.PaperHeightMm = FpgHeight;
  Setup.Landscape = FOrientation == poLandscape;
  Setup.LeftMm = FPageMargins->GetLeft();
  Setup.TopMm = FPageMargins->GetTop();
  Setup.RightMm = FPageMargins->GetRight();
  Setup.BottomMm = FPageMargins->GetBottom();
  const TPageHeaderParams& header = *FPageHeader;
  const String& title = header.GetText();
  const TAlignment align = header.GetAlign();
  // The alignment sends the title to one side only: a centred "Sales" over the middle text "North"
  // gives "Sales", a line break, "North", while left and right keep just their own text.
  Setup.HeaderLeft = Joined(align == taLeftJustify ? title : String(), header.GetLeftText());
  Setup.HeaderCenter = Joined(align == taCenter ? title : String(), header.GetMiddleText());
  Setup.HeaderRight = Joined(align == taRightJustify ? title : String(), header.GetRightText());
  Setup.FooterLeft = FPageFooter->GetLeftText();
  Setup.FooterCenter = FPageFooter->GetMiddleText();
  Setup.FooterRight = FPageFooter->GetRightText();
  Setup.TitleRows = FTitleRows;
  Setup.TitleColumns = FTitleColumns;
  // A percentage, not a factor: PrintRichText takes 100 as unzoomed.
  Setup.Scale = FPrintZoom;
  Setup.CenterHorizontally = FHorzAutoCenter;
  Setup.CenterVertically = FVertAutoCenter;
  Setup.PrintGridLines = FDrawGridLine;
}

}  // namespace kelbox
