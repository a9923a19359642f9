// The invariant of the grid's in-place editing state.
#include "grid/core/editor/EditorHost.h"

#include "platform/controls/WinControl.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// The window itself, not the control's flag: the line editor is hidden
// through its window and keeps the flag.
bool Shown(const TObject* Editor) {
  // GetHandle makes a missing window; one that exists it only reads.
  auto* control = dynamic_cast<TWinControl*>(const_cast<TObject*>(Editor));
  return control && control->HandleAllocated() && IsWindowVisible(control->GetHandle());
}

}  // namespace

std::string TEditorHost::CheckInvariants() const {
  const bool line = Shown(FEdit), memo = Shown(FMemoEdit), rich = Shown(FRichEdit);
  if (line + memo + rich > 1) return "more than one in-place editor shown";
  if ((line || memo || rich) && !FEditorMode) return "an in-place editor shown with the editor mode off";
  if ((line && FEditType != ectEdit) || (memo && FEditType != ectMemo) || (rich && FEditType != ectRichEdit))
    return "the in-place editor shown is not the kind the edit uses";
  if (FListVisible && !FPickList) return "the pick list shown without a list";
  if (FPopupCalendarVisible && !FPopupCalendar) return "the calendar shown without a calendar";
  if (FShowingEdit || FEditHiding) return "the editor left opening or hiding";
  return {};
}

}  // namespace kelbox
