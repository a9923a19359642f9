// What a released in-cell button does: the ellipsis button fires
// OnButtonClick, the drop-down button opens the grid's pick list or
// calendar, and the spin button steps the cell's value, once at the press
// and again on a timer while it is held. Also the rule that decides
// whether a cell may be edited at all.
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "grid/interaction/CellButtonsValue.h"
#include "platform/controls/Timer.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {
namespace {

constexpr Cardinal SpinFirstDelay = 400;
constexpr Cardinal SpinRepeat = 100;

}  // namespace

void TCustomKelGrid::CMMouseLeave(TMessage& Message) {
  TrackCellButtonHot(TPoint{-1, -1});
  TCustomControl::CMMouseLeave(Message);
  CellHintMouseLeave(Message);
}

Boolean TCustomKelGrid::CellCanEdit(Integer Row, Integer Col) {
  if (ErrorRowCol(Row, Col)) return false;
  GetRealRowCol(Row, Col);
  if (ErrorRowCol(Row, Col)) return false;
  if (PeekCellAt(*this, Row, Col) == nullptr) {
    Boolean readOnly = DataCellReadOnly(Row, Col) || CellIsReadOnly(Row, Col);
    if (FOnGetReadOnly) {
      TGetReadOnlyEvent handler = FOnGetReadOnly;
      handler(this, Row, Col, readOnly);
    }
    if (readOnly || !FOptions.Contains(kgoEditing)) return false;
    if (!CellKind(GetDefaultCellType(Row, Col)).OpensEditor) return false;
  }
  TCellInfo* cell = EnsureCellAt(*this, Row, Col);
  if (CellReadOnly(cell)) return false;
  return !CellKind(cell->GetCellType()).Toggles;
}

void TCustomKelGrid::DoCellButtonClick(Integer Row, Integer Col) {
  if (!OnButtonClick) return;
  if (FDelayFireEvent) {
    PostGridMessage(WM_GRIDBUTTONCLICK, Row, Col);
    return;
  }
  TGridEvent handler = OnButtonClick;
  handler(this, Row, Col);
}

double TCustomKelGrid::GetCellValue(TCellInfo* Cell) {
  return Cell ? SpinTextValue(Cell->GetText(), Cell->GetValueType()) : 0;
}

void TCustomKelGrid::SetCellValue(TCellInfo* Cell, double Value) {
  if (Cell) Cell->SetText(SpinValueText(Value, Cell->GetValueType()));
}

void TCustomKelGrid::IncCellText(TCellInfo* Cell) {
  if (Cell) SetCellValue(Cell, GetCellValue(Cell) + Cell->GetIncrement());
}

void TCustomKelGrid::DecCellText(TCellInfo* Cell) {
  if (Cell) SetCellValue(Cell, GetCellValue(Cell) - Cell->GetIncrement());
}

void TCustomKelGrid::OnSpinTimer(TObject* Sender) {
  // The first tick came after the long delay; the next ones repeat fast.
  if (Sender && FSpinTimer && Sender == FSpinTimer) FSpinTimer->SetInterval(SpinRepeat);
  if (!FPointer.Press().ButtonPress || ErrorRowCol(FPointer.Press().ButtonRow, FPointer.Press().ButtonCol)) {
    if (FSpinTimer) FSpinTimer->SetEnabled(false);
    return;
  }
  TCellInfo* cell = EnsureCellAt(*this, FPointer.Press().ButtonRow, FPointer.Press().ButtonCol);
  if (FPointer.Press().ButtonUp) IncCellText(cell);
  else DecCellText(cell);
}

// Called by the press once the spin button is drawn pressed.
void TCustomKelGrid::StartSpinRepeat() {
  if (!CellCanEdit(FPointer.Press().ButtonRow, FPointer.Press().ButtonCol)) return;
  OnSpinTimer(nullptr);
  if (!FSpinTimer) {
    FSpinTimer = new TTimer(this);
    FSpinTimer->SetEnabled(false);
    FSpinTimer->SetOnTimer([this](TObject* Sender) { OnSpinTimer(Sender); });
  }
  FSpinTimer->SetEnabled(false);
  FSpinTimer->SetInterval(SpinFirstDelay);
  FSpinTimer->SetEnabled(true);
}

void TCustomKelGrid::StopSpinRepeat() {
  if (FSpinTimer) FSpinTimer->SetEnabled(false);
}

void TCustomKelGrid::CellButtonReleased(TCellType Type, Integer Row, Integer Col, Boolean OverButton) {
  switch (CellKind(Type).Button) {
    case TCellButton::Ellipsis:
      if (OverButton && CellCanEdit(Row, Col)) DoCellButtonClick(Row, Col);
      break;
    case TCellButton::PickList:
      if (OverButton && CellCanEdit(Row, Col)) DropDownCellList(Type, Row, Col);
      break;
    case TCellButton::Spin: StopSpinRepeat(); break;
    case TCellButton::None: break;
  }
}

}  // namespace kelbox
