// The page set-up a spreadsheet export gives its worksheet. Printing lives
// in a layer above the grid, so the export asks the grid's print component
// for it through IGridPageSetupSource, which that component implements
// beside IGridPrintControl; a grid without one exports no page set-up.
#pragma once

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

struct TGridPageSetup {
  // The printer's paper code (1 Letter, 9 A4, ...: the codes workbooks use
  // too); 256 is a paper of its own size, given in millimetres.
  Integer PaperCode = 9;
  Integer PaperWidthMm = 0, PaperHeightMm = 0;
  Boolean Landscape = false;
  // Page margins in millimetres.
  Integer LeftMm = 15, TopMm = 15, RightMm = 15, BottomMm = 15;
  // The texts at the left, centre and right of every page's head and foot.
  // "[PAGE#]" and "[TOTALPAGES]" stand for the page number and count, as
  // they do when the grid prints; a line break starts a new line.
  String HeaderLeft, HeaderCenter, HeaderRight;
  String FooterLeft, FooterCenter, FooterRight;
  // The leading grid rows (columns) that every page repeats.
  Integer TitleRows = 0, TitleColumns = 0;
  // The print scale in percent.
  Integer Scale = 100;
  Boolean CenterHorizontally = false, CenterVertically = false;
  Boolean PrintGridLines = false;
};

class KELBOX_API IGridPageSetupSource {
 public:
  virtual void GetPageSetup(TGridPageSetup& Setup) const = 0;

 protected:
  ~IGridPageSetupSource() = default;
};

}  // namespace kelbox
