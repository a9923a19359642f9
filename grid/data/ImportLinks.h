// The links of an imported sheet put on the grid's cells: a cell with a
// link to an address becomes a hyperlink cell, which shows and opens its
// text, so its text becomes the address. What such a cell cannot hold is
// told in the import's note.
#pragma once

#include <vector>

#include "grid/data/GridImportBook.h"
#include "grid/data/ImportLookLosses.h"

namespace kelbox {
class TCustomKelGrid;
}

namespace kelbox::gridimport {

// Puts Links on the grid's cells: the sheet's cell (Row, Col) is the grid's
// (Row - FirstRow, Col - FirstCol) inside Rows x Cols; Covered tells the
// cells a merged area covers (by row times Cols plus column). A cell whose
// text differs from its address, a link on a number or a formula, a link
// to a place in the workbook, and one to a file or an address other than a
// web page or a mail address go to Losses.
void ApplyLinks(TCustomKelGrid& Grid, const std::vector<TImportLink>& Links, int32_t FirstRow, int32_t FirstCol,
                int32_t Rows, int32_t Cols, const std::vector<bool>& Covered, TLookLosses& Losses);

}  // namespace kelbox::gridimport
