// TEditorHost: the grid's in-place editing state in one place: the three
// editors (the line editor, the memo and the rich-text editor), which of
// them the open edit uses, the grid's own pick list and calendar shown
// over a cell without an editor, and the texts kept while an edit runs.
// The state changes only through the verbs below; the editors are held as
// their own types, so nobody has to guess what an editor is.
//
// Invariant (CheckInvariants), between two operations of the grid:
// - At most one editor window is visible, and only while the editor mode
//   is on and it is the kind the edit uses (EditType).
// - The grid's pick list is shown only when it exists; likewise the
//   calendar.
// - The opening and hiding guards (ShowingEdit, EditHiding) are down: they
//   are raised only by a TGuard, which lowers them again when it goes.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <string>

#include "grid/core/KelGridTypes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TWinControl;
class TInplaceEditorList;
class TInplaceSpinEditor;
class TInplaceMemo;
class TInplaceRichEdit;
class TPopupEditListbox;
class TPopupMonthCalendar;

class KELBOX_API TEditorHost {
 public:
  // Raises one of the host's guards for as long as it lives and then puts
  // back what was there, so a guard cannot be left raised.
  class TGuard {
   public:
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;
    ~TGuard() { FFlag = FOld; }

   private:
    friend class TEditorHost;
    explicit TGuard(Boolean& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    Boolean& FFlag;
    Boolean FOld;
  };

  TEditorHost() = default;
  TEditorHost(const TEditorHost&) = delete;
  TEditorHost& operator=(const TEditorHost&) = delete;

  // --- the editors, made on first use by their own classes and owned by
  // the grid as components; the host only keeps them
  // The line editor: a list editor, or a spin editor for spin cells
  // (SpinEdit answers it only then).
  TInplaceEditorList* Edit() const { return FEdit; }
  TInplaceSpinEditor* SpinEdit() const { return FSpinEdit; }
  TInplaceMemo* MemoEdit() const { return FMemoEdit; }
  TInplaceRichEdit* RichEdit() const { return FRichEdit; }
  // The editor of the kind the edit uses (EditType), or null while it is
  // not made.
  TWinControl* KindEditor() const;
  void AdoptEdit(TInplaceEditorList* Editor);
  void AdoptEdit(TInplaceSpinEditor* Editor);
  // Frees the line editor, for one of the other kind to be made.
  void DiscardEdit();
  void AdoptMemo(TInplaceMemo* Editor);
  void AdoptRich(TInplaceRichEdit* Editor);

  // --- whether an edit is open, and the kind of editor it uses
  Boolean EditorMode() const { return FEditorMode; }
  TEditControlType EditType() const { return FEditType; }
  void EnterEditorMode() { FEditorMode = true; }
  void LeaveEditorMode() { FEditorMode = false; }
  void UseEditor(TEditControlType Kind) { FEditType = Kind; }
  // Guards: the editor is being opened, or hidden.
  Boolean ShowingEdit() const { return FShowingEdit; }
  Boolean EditHiding() const { return FEditHiding; }
  [[nodiscard]] TGuard Showing() { return TGuard(FShowingEdit); }
  [[nodiscard]] TGuard Hiding() { return TGuard(FEditHiding); }
  // A typed character opened the editor: arrows then leave the cell. The
  // caret moved inside the editor, or it opened otherwise: they stay.
  Boolean DirectInputEdit() const { return FDirectInputEdit; }
  void MarkDirectInput() { FDirectInputEdit = true; }
  void ClearDirectInput() { FDirectInputEdit = false; }
  // A drop-down editor's arrow moved through its list: the grid's next up
  // or down key is the list's. TakeInCombo answers it once.
  Boolean InCombo() const { return FInCombo; }
  void MarkInCombo() { FInCombo = true; }
  Boolean TakeInCombo();

  // --- the texts of an edit: the display text of a bound field (taken
  // when the editor opens and again when the dataset wants it), and the
  // cell's text and rich content before the edit
  const WideString& EditText() const { return FEditText; }
  const String& BeforeText() const { return FBeforeText; }
  void KeepEditText(const WideString& Text) { FEditText = Text; }
  void RememberBefore(const String& Text) { FBeforeText = Text; }
  // Empties the rich content kept from before the edit and lets Write put
  // the new one in; nothing happens once the grid has let the store go.
  void RememberRichBefore(const std::function<void(TMemoryStream*)>& Write);
  // The edit is over: both texts go.
  void ForgetTexts();
  // The grid is going: the rich content store goes before the cells.
  void FreeRichBefore() { FBeforeStream.reset(); }
  TMemoryStream* RichBefore() const { return FBeforeStream.get(); }

  // --- the grid's own pick list and calendar over a cell without an
  // editor, made on first use and owned by the grid as components
  TPopupEditListbox* PickList() const { return FPickList; }
  TPopupMonthCalendar* PopupCalendar() const { return FPopupCalendar; }
  void AdoptPickList(TPopupEditListbox* List) { FPickList = List; }
  void AdoptCalendar(TPopupMonthCalendar* Calendar) { FPopupCalendar = Calendar; }
  // The list the drop-down keys go to: the pick list once it is filled
  // with something to pick, else none.
  TWinControl* ActiveList() const { return FActiveList; }
  void ActivateList();
  void DeactivateList() { FActiveList = nullptr; }
  Boolean ListVisible() const { return FListVisible; }
  Boolean PopupCalendarVisible() const { return FPopupCalendarVisible; }
  void ListShown() { FListVisible = true; }
  void ListHidden() { FListVisible = false; }
  void CalendarShown() { FPopupCalendarVisible = true; }
  void CalendarHidden() { FPopupCalendarVisible = false; }
  // SelMonth: the calendar is picking a month, so a cancel of the mouse
  // leaves it open.
  Boolean SelMonth() const { return FSelMonth; }
  void StartMonthPick() { FSelMonth = true; }
  void EndMonthPick() { FSelMonth = false; }
  // UseDataList: the cell edits a lookup field, so its list comes from the
  // lookup dataset instead of the cell's items.
  Boolean UseDataList() const { return FUseDataList; }
  void PickFromLookup(Boolean Lookup) { FUseDataList = Lookup; }

  // Empty when the invariant holds, else what is broken.
  std::string CheckInvariants() const;

 private:
  TInplaceEditorList* FEdit = nullptr;
  TInplaceSpinEditor* FSpinEdit = nullptr;
  TInplaceRichEdit* FRichEdit = nullptr;
  TInplaceMemo* FMemoEdit = nullptr;
  TEditControlType FEditType = ectEdit;
  Boolean FEditorMode = false, FShowingEdit = false, FEditHiding = false;
  Boolean FDirectInputEdit = false, FInCombo = false;
  WideString FEditText;
  String FBeforeText;
  std::unique_ptr<TMemoryStream> FBeforeStream = std::make_unique<TMemoryStream>();
  TPopupEditListbox* FPickList = nullptr;
  TPopupMonthCalendar* FPopupCalendar = nullptr;
  TWinControl* FActiveList = nullptr;
  Boolean FListVisible = false, FPopupCalendarVisible = false;
  Boolean FSelMonth = false, FUseDataList = false;
};

}  // namespace kelbox
