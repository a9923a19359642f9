// A cell's own picture: created on first access as a copy of the column's
// picture, owned by the cell, and repainted whenever it changes.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

TPicture* TCellInfo::GetGraphic() {
  TCellSide& side = EnsureSide();
  if (side.Graphic == nullptr) {
    // Copied before the handler is installed, so the copy repaints nothing.
    side.Graphic = new TPicture;
    if (TKelColumn* c = FOwner->Columns(FCol)) side.Graphic->Assign(c->GetGraphic());
    side.Graphic->SetOnChange([this](TObject* Sender) { bmpChange(Sender); });
  }
  return side.Graphic;
}

void TCellInfo::SetGraphic(TPicture* Value) {
  GetGraphic()->Assign(Value);
  DrawSelf();
}

void TCellInfo::bmpChange(TObject*) {
  if (FOwner->FPhase.Assigning()) return;
  DrawSelf();
}

}  // namespace kelbox
