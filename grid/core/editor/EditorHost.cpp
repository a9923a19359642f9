// The invariant of the grid's in-place editing state.
#include "grid/core/editor/EditorHost.h"

#include "platform/controls/Control.h"

namespace kelbox {

namespace {

bool Shown(const TObject* Editor) {
  const auto* control = dynamic_cast<const TControl*>(Editor);
  return control && control->GetVisible();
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
