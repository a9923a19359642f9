// The grid's size hint panel.
#include "grid/core/HintPanel.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"

namespace kelbox {

void TCustomKelGrid::CheckHintPanel() {
  if (FHints.Panel()) return;
  // The panel belongs to the window that holds the grid, so that it can
  // show beyond the grid's own edges. The grid frees it either way.
  auto panel = std::make_unique<THintPanel>(nullptr);
  Boolean onOwnForm = false;
  if (GetParent() == nullptr && GetParentWindow() != nullptr) {
    panel->SetParentWindow(GetParentWindow());
  } else {
    TWinControl* parent = GetParentForm();
    if (parent == nullptr) parent = GetParent() != nullptr ? GetParent() : this;
    if (parent == this) InsertOwnControl(panel.get());
    else panel->SetParent(parent);
    onOwnForm = true;
  }
  panel->FreeNotification(this);
  FHints.AdoptPanel(panel.release(), onOwnForm);
}

void TCustomKelGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  FHints.Freed(AComponent);
  // A bound field that goes leaves its columns without a field.
  if (const TObjList* columns = FSheet.ColumnList())
    for (Integer i = 0; i < columns->GetCount(); ++i)
      if (auto* c = static_cast<TKelColumn*>(columns->Get(i)); c != nullptr && c->FField == AComponent)
        c->FField = nullptr;
}

}  // namespace kelbox
