// Whether the grid holds the keyboard focus, and whether the focus may be
// handed back to it.
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Window.h"

namespace kelbox {

TCustomForm* TCustomKelGrid::FindParentForm(TControl* Control) {
  return Control != nullptr ? Control->GetParentForm() : nullptr;
}

Boolean TCustomKelGrid::IsActiveControl() {
  if (TCustomForm* form = FindParentForm(this)) return form->GetActiveControl() == this;
  if (!HandleAllocated()) return false;
  for (HWND h = GetFocus(); h != nullptr; h = ::kelbox::GetParent(h))
    if (h == GetHandle()) return true;
  return false;
}

Boolean TCustomKelGrid::CanFocusGrid(TControl* Control) {
  auto* windowed = dynamic_cast<TWinControl*>(Control);
  if (windowed == nullptr) return false;
  // Without a form above it (a grid hosted in a plain Qt window) nothing
  // hands the focus to it: the application's window decides where it goes.
  TCustomForm* form = FindParentForm(Control);
  if (form == nullptr || static_cast<TControl*>(form) == Control) return false;
  if (!form->HasState(csLoading) && !windowed->CanFocus()) return false;
  return form->GetVisible() && form->GetEnabled() && windowed->GetVisible() && windowed->GetEnabled();
}

}  // namespace kelbox
