// The print settings of a grid as its exported worksheet's page set-up:
// paper, orientation, margins, header and footer, print titles, scale,
// centring and grid lines.
#pragma once

#include <cstdint>
#include <string>

#include "grid/data/GridPageSetup.h"
#include "platform/rtl/Types.h"

struct lxw_worksheet;

namespace kelbox::xlsxexport {

// A worksheet's header or footer code for the three texts: "&" kept as
// text, the page number and count as the workbook's own fields, at most
// MaxHeaderFooterBytes long (the longest text loses its end first, so a
// long text never makes the export fail).
constexpr size_t MaxHeaderFooterBytes = 255;
std::string HeaderFooterCode(const String& Left, const String& Center, const String& Right);

// The paper code a workbook takes for Setup's paper: the printer's code
// itself, a paper of its own size as the standard paper of that size, and
// 0 (the printer's default) where no code fits.
uint8_t WorkbookPaper(const TGridPageSetup& Setup);

// The sheet rows and columns every page repeats; -1 for none.
struct TPrintTitles {
  int64_t FirstRow = -1, LastRow = -1;
  int64_t FirstCol = -1, LastCol = -1;
};

// Gives Sheet the page set-up; raises EWriteError when the workbook
// library refuses a part of it.
void WritePageSetup(lxw_worksheet* Sheet, const TGridPageSetup& Setup, const TPrintTitles& Titles);

}  // namespace kelbox::xlsxexport
