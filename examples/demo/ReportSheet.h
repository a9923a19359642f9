// The demo's sales report, the sheet the designer shows on the README: a
// formatted report of a few hundred rows, shared by the program and its
// checks.
#pragma once

#include "grid/core/KelGrid.h"

namespace demo {

// Where things are on the report.
inline constexpr kelbox::Integer ReportTitleRow = 0;  // merged across, frozen
inline constexpr kelbox::Integer ReportHeadRow = 1;   // column captions, frozen
inline constexpr kelbox::Integer ReportRegions = 4;
inline constexpr kelbox::Integer ReportLinesPerRegion = 70;
// Each region: a merged band row, its lines, a subtotal row; then the
// grand total.
inline constexpr kelbox::Integer ReportRegionRows = ReportLinesPerRegion + 2;
inline constexpr kelbox::Integer ReportTotalRow = ReportHeadRow + 1 + ReportRegions * ReportRegionRows;
enum ReportColumn : kelbox::Integer {
  RepDate,
  RepProduct,
  RepRep,
  RepQty,
  RepPrice,
  RepAmount,    // = quantity × price
  RepDiscount,  // per cent
  RepNet,       // = amount less the discount
  RepChart,     // a wide column the chart of the regions stands in
  ReportColCount
};

// The row of region Region's subtotal.
constexpr kelbox::Integer ReportSubtotalRow(kelbox::Integer Region) {
  return ReportHeadRow + 1 + Region * ReportRegionRows + ReportRegionRows - 1;
}

// Makes Grid the sales report: a bold merged title and a caption row, both
// frozen; per region a merged band, lines whose amount and net are
// formulas, and a subtotal row of sums; a grand total summing the
// subtotals; number columns right-aligned, banded fills, and a bar chart of
// the regions' net sales beside the lines.
void BuildReport(kelbox::TKelGrid* Grid);

}  // namespace demo
