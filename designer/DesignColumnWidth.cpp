/*
 * Tests a column width against what a grid file stores and turns a misfit into an EConvertError,
 * with or without a message box first; both refusals rest on the same test.
 */
#include "designer/DesignColumnWidth.h"

#include "grid/cellmodel/CellStreamFormat.h"
#include "designer/DesignGrid.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

bool StorableColWidth(const TCustomKelGrid& Grid, double Value, bool Physical) {
  // A physical width is kept as it is and as the pixels it comes to.
  if (Physical) return StoredPhysicalSizeOk(Value) && StoredPixelSizeOk(Grid.PhyToPixelX(Value));
  // Both ends are allowed: 0 passes, -1 does not, and a NaN fails the comparisons.
  return Value >= 0 && Value <= MaxStoredPixelSize;
}

void CheckStorableColWidth(const TCustomKelGrid& Grid, double Value, bool Physical) {
  if (!StorableColWidth(Grid, Value, Physical))
    throw EConvertError(Format(SSizeOutOfRange, {FloatToStr(Value), MaxStoredPixelSize}));
}

void TellStorableColWidth(TfrmDesign& Design, const TCustomKelGrid& Grid, double Value, bool Physical) {
  if (StorableColWidth(Grid, Value, Physical)) return;
  // The limit quoted is the pixel one, even when Value is a physical width.
  const String why = Format(SSizeOutOfRange, {FloatToStr(Value), MaxStoredPixelSize});
  Design.MessageBox(why, SErrorCaption, MB_ICONINFORMATION);
  // OnColumnModify relies on this throw to stop before SetModifiedTrue and the setters run.
  throw EConvertError(why);
}

}  // namespace kelbox
