// The cell-format command, grid side: the dialog sits in a higher layer and
// is reached through the routine it registers.
#include <utility>

#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

TCustomKelGrid::TCellFormatDialog& FormatDialog() {
  static TCustomKelGrid::TCellFormatDialog dialog;
  return dialog;
}

}  // namespace

void TCustomKelGrid::SetCellFormatDialog(TCellFormatDialog Dialog) { FormatDialog() = std::move(Dialog); }

Boolean TCustomKelGrid::HasCellFormatDialog() { return static_cast<bool>(FormatDialog()); }

void TCustomKelGrid::ShowCellFormatDialog(Integer Row, Integer Col, TKelColumn* Column) {
  // A copy: the dialog may register another while it is open.
  const TCellFormatDialog dialog = FormatDialog();
  if (dialog) dialog(*this, Row, Col, Column);
}

}  // namespace kelbox
