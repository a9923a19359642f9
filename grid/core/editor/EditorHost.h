// TEditorHost: the grid's in-place editing state in one place: the three
// editors (the line editor, the memo and the rich-text editor, held by
// their base type because they belong to the interaction layer), which of
// them the open edit uses, the grid's own pick list and calendar shown
// over a cell without an editor, and the texts kept while an edit runs.
//
// Invariant (CheckInvariants), between two operations of the grid:
// - At most one editor window is visible, and only while the editor mode
//   is on and it is the kind the edit uses (EditType).
// - The grid's pick list is shown only when it exists; likewise the
//   calendar.
// - The opening and hiding guards (ShowingEdit, EditHiding) are down.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <string>

#include "grid/core/KelGridTypes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TObject;
class TWinControl;
class TPopupEditListbox;
class TPopupMonthCalendar;

class KELBOX_API TEditorHost {
 public:
  // --- the editors, made on first use and owned by the grid as components
  TObject*& Edit() { return FEdit; }
  TObject* Edit() const { return FEdit; }
  TObject*& RichEdit() { return FRichEdit; }
  TObject* RichEdit() const { return FRichEdit; }
  TObject*& MemoEdit() { return FMemoEdit; }
  TObject* MemoEdit() const { return FMemoEdit; }
  // The kind of editor the open edit uses, and whether an edit is open.
  TEditControlType& EditType() { return FEditType; }
  TEditControlType EditType() const { return FEditType; }
  Boolean& EditorMode() { return FEditorMode; }
  Boolean EditorMode() const { return FEditorMode; }
  // Guards: the editor is being opened, or hidden.
  Boolean& ShowingEdit() { return FShowingEdit; }
  Boolean ShowingEdit() const { return FShowingEdit; }
  Boolean& EditHiding() { return FEditHiding; }
  Boolean EditHiding() const { return FEditHiding; }
  // A typed character opened the editor: arrows then leave the cell.
  Boolean& DirectInputEdit() { return FDirectInputEdit; }
  Boolean DirectInputEdit() const { return FDirectInputEdit; }
  // A drop-down editor's arrow moved through its list: the grid's next
  // up or down key is the list's.
  Boolean& InCombo() { return FInCombo; }
  Boolean InCombo() const { return FInCombo; }

  // --- the texts of an edit: the display text of a bound field when the
  // editor opened, and the cell's text and rich stream before the edit
  WideString& EditText() { return FEditText; }
  const WideString& EditText() const { return FEditText; }
  String& BeforeText() { return FBeforeText; }
  const String& BeforeText() const { return FBeforeText; }
  std::unique_ptr<TMemoryStream>& BeforeStream() { return FBeforeStream; }

  // --- the grid's own pick list and calendar over a cell without an
  // editor, made on first use and owned by the grid as components
  TPopupEditListbox*& PickList() { return FPickList; }
  TPopupEditListbox* PickList() const { return FPickList; }
  TPopupMonthCalendar*& PopupCalendar() { return FPopupCalendar; }
  TPopupMonthCalendar* PopupCalendar() const { return FPopupCalendar; }
  TWinControl*& ActiveList() { return FActiveList; }
  TWinControl* ActiveList() const { return FActiveList; }
  Boolean& ListVisible() { return FListVisible; }
  Boolean ListVisible() const { return FListVisible; }
  Boolean& PopupCalendarVisible() { return FPopupCalendarVisible; }
  Boolean PopupCalendarVisible() const { return FPopupCalendarVisible; }
  // SelMonth: the calendar is picking a month, so a cancel of the mouse
  // leaves it open. UseDataList: the cell edits a lookup field, so its
  // list comes from the lookup dataset instead of the cell's items.
  Boolean& SelMonth() { return FSelMonth; }
  Boolean SelMonth() const { return FSelMonth; }
  Boolean& UseDataList() { return FUseDataList; }
  Boolean UseDataList() const { return FUseDataList; }

  // Empty when the invariant holds, else what is broken.
  std::string CheckInvariants() const;

 private:
  TObject* FEdit = nullptr;
  TObject* FRichEdit = nullptr;
  TObject* FMemoEdit = nullptr;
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
