// The grid's size hint panel.
#include "grid/core/HintPanel.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"

namespace kelbox {

void TCustomKelGrid::CheckHintPanel() {
  if (FHintPanel) return;
  // The panel belongs to the window that holds the grid, so that it can
  // show beyond the grid's own edges. The grid frees it either way.
  auto panel = std::make_unique<THintPanel>(nullptr);
  if (GetParent() == nullptr && GetParentWindow() != nullptr) {
    panel->SetParentWindow(GetParentWindow());
    FOwnerHintPanel = false;
  } else {
    TWinControl* parent = GetParentForm();
    if (parent == nullptr) parent = GetParent() != nullptr ? GetParent() : this;
    if (parent == this) InsertOwnControl(panel.get());
    else panel->SetParent(parent);
    FOwnerHintPanel = true;
  }
  panel->FreeNotification(this);
  FHintPanel = panel.release();
}

void TCustomKelGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FHintPanel) FHintPanel = nullptr;
  // A bound field that goes leaves its columns without a field.
  if (const TObjList* columns = FSheet.ColumnList())
    for (Integer i = 0; i < columns->GetCount(); ++i)
      if (auto* c = static_cast<TKelColumn*>(columns->Get(i)); c != nullptr && c->FField == AComponent)
        c->FField = nullptr;
}

}  // namespace kelbox
