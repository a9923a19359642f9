// The grid's in-place editing state: its verbs and its invariant.
#include "grid/core/editor/EditorHost.h"

#include "grid/core/KelGridRich.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/MemoEditor.h"
#include "grid/interaction/PopupList.h"
#include "platform/controls/WinControl.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// The window itself, not the control's flag: the line editor is hidden
// through its window and keeps the flag.
bool Shown(TWinControl* Control) {
  // GetHandle makes a missing window; one that exists it only reads.
  return Control && Control->HandleAllocated() && IsWindowVisible(Control->GetHandle());
}

}  // namespace

// Any kind but rich text and memo gets the line editor, which may be the spin editor, as AdoptEdit
// puts that in FEdit too.
TWinControl* TEditorHost::KindEditor() const {
  if (FEditType == ectRichEdit) return FRichEdit;
  if (FEditType == ectMemo) return FMemoEdit;
  return FEdit;
}

void TEditorHost::AdoptEdit(TInplaceEditorList* Editor) {
  FEdit = Editor;
  // Drops a spin editor kept earlier, so SpinEdit answers null while a list editor is in use.
  FSpinEdit = nullptr;
}

void TEditorHost::AdoptEdit(TInplaceSpinEditor* Editor) {
  // Both pointers name one object, so DiscardEdit deletes it through FEdit alone.
  FEdit = Editor;
  FSpinEdit = Editor;
}

void TEditorHost::DiscardEdit() {
  TInplaceEditorList* editor = FEdit;
  // Cleared before the delete, so anything the destructor calls back finds no editor instead of
  // one half destroyed.
  FEdit = nullptr;
  FSpinEdit = nullptr;
  delete editor;
}

void TEditorHost::AdoptMemo(TInplaceMemo* Editor) { FMemoEdit = Editor; }
void TEditorHost::AdoptRich(TInplaceRichEdit* Editor) { FRichEdit = Editor; }

Boolean TEditorHost::TakeInCombo() {
  const Boolean was = FInCombo;
  FInCombo = false;
  return was;
}

void TEditorHost::RememberRichBefore(const std::function<void(TMemoryStream*)>& Write) {
  if (!FBeforeStream) return;
  FBeforeStream->Clear();
  Write(FBeforeStream.get());
}

void TEditorHost::ForgetTexts() {
  FBeforeText.clear();
  FEditText.clear();
}

// Copies the pointer as it is now: a list adopted later needs another call, and without a list
// none is active.
void TEditorHost::ActivateList() { FActiveList = FPickList; }

std::string TEditorHost::CheckInvariants() const {
  const bool line = Shown(FEdit), memo = Shown(FMemoEdit), rich = Shown(FRichEdit);
  // Each bool adds 0 or 1, so a memo and a rich editor shown together give 2.
  if (line + memo + rich > 1) return "more than one in-place editor shown";
  if ((line || memo || rich) && !FEditorMode) return "an in-place editor shown with the editor mode off";
  if ((line && FEditType != ectEdit) || (memo && FEditType != ectMemo) || (rich && FEditType != ectRichEdit))
    return "the in-place editor shown is not the kind the edit uses";
  if (FListVisible && !FPickList) return "the pick list shown without a list";
  if (FPopupCalendarVisible && !FPopupCalendar) return "the calendar shown without a calendar";
  // A check made while a Showing or Hiding guard still lives ends here, so call it only between
  // operations.
  if (FShowingEdit || FEditHiding) return "the editor left opening or hiding";
  return {};
}

}  // namespace kelbox
