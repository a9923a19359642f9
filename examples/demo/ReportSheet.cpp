/*
 * Fills a grid with a made-up sales report whose figures are the same on each run. BuildReport
 * sets up columns, title and captions, then writes each region as a band, its lines and a
 * subtotal, gathering the subtotal cells into the grand total's formulas as it goes. Rows come
 * from the layout constants, so cell writes, merges and formulas must all follow the same
 * arithmetic. The chart comes last, because it reads the subtotals' computed values and a cell's
 * place on the grid.
 */
#include "ReportSheet.h"

#include "DemoSheet.h"
#include "content/chart/KelChart.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

namespace {

const char16_t* const kRegions[ReportRegions] = {u"North", u"South", u"East", u"West"};
// kPrices runs parallel to this list: one index picks both. The index is drawn with next(8), and
// the sales rep with next(5), so a change in length needs a change there.
const char16_t* const kProducts[] = {u"Desk lamp",  u"Office chair", u"Filing cabinet", u"Monitor arm",
                                     u"Whiteboard", u"Paper (box)",  u"Stapler",        u"Bookcase"};
const char* const kPrices[] = {"24.90", "189.00", "145.50", "59.95", "79.00", "31.20", "8.75", "112.40"};
const char16_t* const kReps[] = {u"A. Moreau", u"B. Lindqvist", u"C. Okafor", u"D. Tanaka", u"E. Novak"};

// Replaces the whole font style with bold alone; a Size of 0 leaves the font size as it is.
void Bold(TCellInfo* Cell, Integer Size = 0) {
  TFont* f = Cell->GetFont();
  f->SetStyle(TFontStyles{fsBold});
  if (Size > 0) f->SetSize(Size);
}

// The bar chart of the regions' net sales, beside the first lines.
void PlaceRegionChart(TKelGrid* Grid) {
  TKelChart* chart = Grid->InsertChart(u"RegionChart", ReportHeadRow + 2, RepChart, true);
  // Without a chart the report still stands, so this is no error.
  if (!chart) return;
  chart->SetView3D(false);
  chart->SetLegendVisible(false);
  chart->GetTitle()->SetText(u"Net sales by region");
  // Sixteen less than the column, which with the left offset of 8 below leaves 8 free on each
  // side: a column of 420 gives a chart of 404.
  chart->SetWidth(Grid->GetColWidth(RepChart) - 16);
  chart->SetHeight(260);
  TKelSeries* bars = chart->AddSeries(stVertBar);
  bars->GetSeries()->SetSeriesColor(static_cast<TColor>(0xA0602A));  // a steel blue
  for (Integer r = 0; r < ReportRegions; ++r)
    bars->Add(Grid->Cells(ReportSubtotalRow(r), RepNet)->GetFormulaValue().AsDouble(), kRegions[r]);
  const TRect cell = Grid->GetCellRect(ReportHeadRow + 2, RepChart);
  Grid->SetChartPos(chart, cell.Left + 8, cell.Top + 2);
}

}  // namespace

// The rows work out as 0 title, 1 captions, 2 to 289 the four regions of 72 rows each, and 290 the
// grand total, hence 291 rows in all.
void BuildReport(TKelGrid* Grid) {
  Grid->BeginUpdate();
  Grid->SetGridType(gtGrid);
  Grid->SetRows(ReportTotalRow + 1);
  Grid->SetCols(ReportColCount);
  TKelGridOptions options = Grid->GetOptions();
  options.Include(kgoEditing);
  options.Include(kgoAutoCalFormula);
  Grid->SetOptions(options);

  const char16_t* heads[ReportColCount] = {u"Date",   u"Product",    u"Sales rep", u"Qty", u"Unit price",
                                           u"Amount", u"Discount %", u"Net",       u""};
  const Integer widths[ReportColCount] = {86, 120, 100, 46, 76, 110, 76, 110, 420};
  for (Integer c = 0; c < ReportColCount; ++c) {
    Grid->SetColWidth(c, widths[c]);
    // The header strip names the columns as a sheet does; the report's own
    // captions are its second row.
    TKelColumnTitle* strip = Grid->Columns(c)->GetTitle();
    strip->SetCaption(String(1, static_cast<char16_t>(u'A' + c)));
    strip->SetAlignment(taCenter);
  }
  // Money shows two decimals, the larger sums with thousands separators.
  for (Integer c : {RepPrice, RepAmount, RepNet}) {
    TKelColumn* column = Grid->Columns(c);
    column->SetValueType(vtFloat);
    column->SetDigits(2);
    column->SetThousandSeparators(c != RepPrice);
  }

  TCellInfo* title = Grid->Cells(ReportTitleRow, 0);
  title->SetText(u"Kelbox Trading: sales report 2026");
  Bold(title, 14);
  title->SetAlignment(taCenter);
  title->SetBackColor(0x7A4A1F);  // a dark blue band
  title->GetFont()->SetColor(0xFFFFFF);
  Grid->SetRowHeight(ReportTitleRow, 34);
  // The merge ends at RepNet, so the chart's column stays outside the title band.
  Grid->MergeCells(ReportTitleRow, 0, ReportTitleRow, RepNet);
  for (Integer c = 0; c < RepChart; ++c) {
    TCellInfo* h = Grid->Cells(ReportHeadRow, c);
    h->SetValueType(vtString);  // a caption over a money column is text
    h->SetText(heads[c]);
    Bold(h);
    h->SetAlignment(c >= RepQty ? taRightJustify : taLeftJustify);
    h->SetBackColor(0xE6D3BF);
  }
  // Two rows, the title and the captions; this has to agree with ReportTitleRow and ReportHeadRow.
  Grid->SetTitleRows(2);
  Grid->SetFixRowCount(2);

  // Lines are made up but always the same: a small generator of our own.
  uint32_t seed = 20260311;
  // The state wraps at 32 bits and the draw uses its upper half, giving 0 to Range - 1. Each call
  // moves the state on, so adding, dropping or reordering calls changes all the figures after it.
  const auto next = [&seed](uint32_t Range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % Range;
  };
  String grandQty = u"=", grandAmount = u"=", grandNet = u"=";
  for (Integer region = 0; region < ReportRegions; ++region) {
    // Region 0 has its band in row 2, lines in 3 to 72 and subtotal in 73; region 1 starts at row
    // 74.
    const Integer band = ReportHeadRow + 1 + region * ReportRegionRows;
    TCellInfo* b = Grid->Cells(band, 0);
    b->SetText(String(kRegions[region]) + u" region");
    Bold(b);
    b->SetBackColor(0xF3E7DA);
    Grid->MergeCells(band, 0, band, RepNet);
    const Integer first = band + 1, last = band + ReportLinesPerRegion;
    for (Integer row = first; row <= last; ++row) {
      const Integer line = row - first;
      const uint32_t product = next(8);
      const Integer day = 1 + line * 365 / ReportLinesPerRegion;
      const Integer month = 1 + std::min<Integer>(11, (day - 1) / 31);
      const Integer dom = 1 + (day - 1) % 28;
      Grid->Cells(row, RepDate)
          ->SetText(u"2026-" + String(month < 10 ? u"0" : u"") + IntToStr(month) + u"-" +
                    String(dom < 10 ? u"0" : u"") + IntToStr(dom));
      Grid->Cells(row, RepProduct)->SetText(kProducts[product]);
      Grid->Cells(row, RepRep)->SetText(kReps[next(5)]);
      Grid->Cells(row, RepQty)->SetText(IntToStr(static_cast<Integer>(1 + next(40))));
      Grid->Cells(row, RepPrice)->SetText(Utf8ToString(kPrices[product]));
      Grid->Cells(row, RepAmount)->SetText(u"=" + CellRef(row, RepQty) + u"*" + CellRef(row, RepPrice));
      // Gives 0, 5, 10 or 15 per cent. With an amount of 200 and a discount of 15 the net formula
      // yields 200 * 85 / 100 = 170.
      Grid->Cells(row, RepDiscount)->SetText(IntToStr(static_cast<Integer>(next(4) * 5)));
      Grid->Cells(row, RepNet)
          ->SetText(u"=" + CellRef(row, RepAmount) + u"*(100-" + CellRef(row, RepDiscount) + u")/100");
      for (Integer c = RepQty; c <= RepNet; ++c) Grid->Cells(row, c)->SetAlignment(taRightJustify);
      // Lines are counted from the region's start, so each region begins with an unshaded row.
      if (line % 2 == 1)
        for (Integer c = 0; c < RepChart; ++c) Grid->Cells(row, c)->SetBackColor(0xFAF5EF);
    }
    const Integer sub = ReportSubtotalRow(region);
    TCellInfo* label = Grid->Cells(sub, 0);
    label->SetText(String(kRegions[region]) + u" subtotal");
    Bold(label);
    Grid->MergeCells(sub, 0, sub, RepRep);
    for (Integer c : {RepQty, RepAmount, RepNet}) {
      TCellInfo* s = Grid->Cells(sub, c);
      // The range covers the region's lines only, without the band row or the subtotal itself.
      s->SetText(u"=SUM(" + CellRef(first, c) + u":" + CellRef(last, c) + u")");
      s->SetAlignment(taRightJustify);
      Bold(s);
    }
    for (Integer c = 0; c < RepChart; ++c) Grid->Cells(sub, c)->SetBackColor(0xDDEBF7);
    // The first region adds no plus sign, so the formula reads as an equals sign and four cells
    // joined by three plus signs. Adding up the subtotals counts each line once.
    const String sep = region == 0 ? u"" : u"+";
    grandQty += sep + CellRef(sub, RepQty);
    grandAmount += sep + CellRef(sub, RepAmount);
    grandNet += sep + CellRef(sub, RepNet);
  }
  TCellInfo* total = Grid->Cells(ReportTotalRow, 0);
  total->SetText(u"Grand total");
  Bold(total, 11);
  Grid->MergeCells(ReportTotalRow, 0, ReportTotalRow, RepRep);
  const std::pair<Integer, const String*> sums[] = {
      {RepQty, &grandQty}, {RepAmount, &grandAmount}, {RepNet, &grandNet}};
  for (const auto& [c, formula] : sums) {
    TCellInfo* s = Grid->Cells(ReportTotalRow, c);
    s->SetText(*formula);
    s->SetAlignment(taRightJustify);
    Bold(s, 11);
    s->GetFont()->SetColor(0x0000B0);
  }
  for (Integer c = 0; c < RepChart; ++c) Grid->Cells(ReportTotalRow, c)->SetBackColor(0xC8F0FF);
  // Comes after the cells' fonts have been set, since row heights are fitted to them.
  FitRowsToFonts(Grid);
  Grid->EndUpdate();
  Grid->CalViewRegion();
  // Must follow EndUpdate and CalViewRegion: the chart takes the subtotals' values as they are
  // now, and its position from the cell's rectangle.
  PlaceRegionChart(Grid);
}

}  // namespace demo
