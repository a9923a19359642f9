// What a workbook's formula that came without a stored result shows once
// the grid has computed it: the grid's value where the spreadsheet computes
// the same, the error value the spreadsheet surely gives, or nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/data/GridExportFormula.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TCustomKelGrid;

namespace gridimport {

class TUnstoredFormulas {
 public:
  explicit TUnstoredFormulas(TCustomKelGrid& Grid);

  enum TVerdict : uint8_t {
    vdKeep,   // the spreadsheet computes what the grid computed
    vdError,  // the spreadsheet gives the error value Error
    vdEmpty,  // what the spreadsheet gives is not known here
  };
  // The verdict on the formula cell at Row, Col of the grid.
  TVerdict Judge(Integer Row, Integer Col, String& Error);

 private:
  xlsxexport::TFormulaCell Cell(Integer Row, Integer Col) const;

  TCustomKelGrid& G;
  // The grid's lines are the sheet's, one for one.
  std::vector<int64_t> FRows, FCols;
  xlsxexport::TFormulaSheet FSheet;
};

}  // namespace gridimport
}  // namespace kelbox
