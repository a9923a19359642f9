// Cell and column access, attribute queries with override and the
// appearance properties of the grid.
#include "grid/core/KelGrid.h"

#include <cmath>

namespace kelbox {

Boolean TCustomKelGrid::ErrorRowCol(Integer ARow, Integer ACol) const {
  return GetRows() <= 0 || GetCols() <= 0 || ARow < 0 || ARow >= GetRows() || ACol < 0 || ACol >= GetCols();
}

Integer TCustomKelGrid::GetRowByIndex(Integer Index) const {
  return GetCols() > 0 && Index >= 0 ? Index / GetCols() : -1;
}
Integer TCustomKelGrid::GetColByIndex(Integer Index) const {
  return GetCols() > 0 && Index >= 0 ? Index % GetCols() : -1;
}

TAlignment TCustomKelGrid::GetDefaultAlignment(Integer, Integer Col) const {
  const TKelColumn* c = Columns(Col);
  return c ? c->GetHorAlignment() : taLeftJustify;
}

TCellType TCustomKelGrid::GetDefaultCellType(Integer Row, Integer Col) const {
  const TKelColumn* c = Columns(Col);
  if (c == nullptr) return ctEdit;
  TField* field = MasterDBField(Row, Col);
  if (field == nullptr && IsBodyDBCell(Row, Col)) field = c->FField;
  if (field != nullptr) {
    // Differing checked and unchecked texts make any bound field a check box.
    if (c->GetValueChecked() != c->GetValueUnChecked()) return ctCheckBox;
    switch (field->GetDataType()) {
      case ftBoolean: return ctCheckBox;
      case ftDate:
      case ftTime:
      case ftDateTime: return ctDate;
      default: break;
    }
  }
  return c->GetCellType();
}

TCellData* TCustomKelGrid::CellDataOverride(Integer Row, Integer Col, TCellData* CellData) {
  if (CellData != nullptr) return CellData;
  if (!FOnGetCellData) return nullptr;
  FRenderCaches.CellDataGet()->Init();
  FOnGetCellData(this, Row, Col, FRenderCaches.CellDataGet());
  return FRenderCaches.CellDataGet();
}

// The side queries (CellTopLine ...) live with the shared borders.

Integer TCustomKelGrid::GetShadowWidth() const {
  return FGridType == gtInvoice && FOptions.Contains(kgoShadow) ? 3 : 0;
}

// A quiet end: nothing repaints, but the formulas of the cells changed in
// the batch, and those that read them, are due once the last batch ends.
// A ResetUpdate inside the batch may have taken the count to 0 already.
void TCustomKelGrid::DecUpdateCount() {
  if (FCounters.UpdateCount() > 0 && FCounters.LeaveUpdate()) FFormulas.BatchEnded(true);
}

void TCustomKelGrid::SetBackColor(TColor Value) {
  if (FColours.Back == Value) return;
  FColours.Back = Value;
  Invalidate();
}

void TCustomKelGrid::SetLineColor(TColor Value) {
  if (FColours.Line == Value) return;
  FColours.Line = Value;
  Invalidate();
}

void TCustomKelGrid::SetTitleLineColor(TColor Value) {
  if (FColours.TitleLine == Value) return;
  FColours.TitleLine = Value;
  if (FCounters.UpdateCount() == 0) {
    UpdatePanel(1);
    UpdatePanel(2);
  }
}

}  // namespace kelbox
