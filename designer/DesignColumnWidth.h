// The column widths a grid file keeps. Every way the designer sets a width
// (the column page, the formatting strip's width box, the grid page's
// default width) holds to it: a file saved with a wider column could not
// be opened again.
#pragma once

#include "platform/rtl/Types.h"

namespace kelbox {

class TCustomKelGrid;
class TfrmDesign;

// True when a column Value wide (pixels, or Grid's unit when Physical) can
// be saved and read back.
bool StorableColWidth(const TCustomKelGrid& Grid, double Value, bool Physical);
// The same rule as a refusal: EConvertError saying which widths a file
// keeps.
void CheckStorableColWidth(const TCustomKelGrid& Grid, double Value, bool Physical);
// The refusal as a row of the inspector makes it: the user is told in a
// box which widths a file keeps, as the strip's width box tells, before
// the EConvertError leaves the row as it was.
void TellStorableColWidth(TfrmDesign& Design, const TCustomKelGrid& Grid, double Value, bool Physical);

}  // namespace kelbox
