// The demo's sheet, shared by the program and its tests: an order list
// that uses what the grid does well.
#pragma once

#include "grid/core/KelGrid.h"

namespace demo {

// Where things are on the sheet.
inline constexpr kelbox::Integer TitleRow = 0;  // the merged title, frozen
inline constexpr kelbox::Integer FirstItemRow = 1;
inline constexpr kelbox::Integer ItemCount = 6;
inline constexpr kelbox::Integer TotalRow = FirstItemRow + ItemCount;  // the footer
enum Column : kelbox::Integer {
  ColItem,
  ColCategory,
  ColOrdered,
  ColPaid,
  ColQty,
  ColPrice,
  ColTotal,
  ColChart,  // where the chart of the totals stands beside the items
  ColCount
};

// Makes Grid the order sheet titled Title: column titles in the top header
// strip with a filter button each, a frozen title row merged across the
// columns, a drop-down (category, its list drawn with a colour swatch per
// category), date and check-box (paid) column, and
// totals that are formulas (quantity times price on each row, sums in the
// footer), so editing a quantity or a price updates them; beside the items
// a bar chart of their totals, anchored to the first item's chart cell.
void BuildSheet(kelbox::TKelGrid* Grid, const char16_t* Title);

// Raises each row that is too low for the font of a cell in it to the
// font's full height (accents above, descenders and a comma's tail below)
// within the cell's text margins, so that no glyph is cut.
void FitRowsToFonts(kelbox::TKelGrid* Grid);

// The reference of (Row, Col) as a formula writes it, "A1" for (0, 0).
kelbox::String CellRef(kelbox::Integer Row, kelbox::Integer Col);

}  // namespace demo
