// TPopupRichMenu: the rich-edit control's own editing menu (undo, cut,
// copy, paste, delete, select all, superscript, subscript, load, save,
// insert object), each item enabled by what the control can do now.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Menus.h"

namespace kelbox {

class TKelCustomRichEdit;
class TKelOpenDialog;
class TKelSaveDialog;

class KELBOX_API TPopupRichMenu : public TPopupMenu {
 public:
  // Makes the open and save dialogs of the file items, then the items.
  explicit TPopupRichMenu(TComponent* AOwner);
  void SetRichEdit(TKelCustomRichEdit* Value) { FRichEdit = Value; }
  TKelCustomRichEdit* GetRichEdit() const { return FRichEdit; }
  // Sets each item's enabled state from the control's state.
  void Init();
  // Runs the command of the item's Tag; load and save ask for the file
  // with the open and save dialogs.
  void MenuClick(TObject* Sender);
  String ClassName() const override { return u"TPopupRichMenu"; }

 private:
  TKelCustomRichEdit* FRichEdit = nullptr;  // not owned
  TKelOpenDialog* FOpenDialog = nullptr;    // owned by the menu as a component
  TKelSaveDialog* FSaveDialog = nullptr;    // likewise
};

}  // namespace kelbox
