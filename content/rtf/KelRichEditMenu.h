// TPopupRichMenu: the rich-edit control's own editing menu (undo, cut,
// copy, paste, delete, select all, superscript, subscript, load, save,
// insert object), each item enabled by what the control can do now.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/controls/Menus.h"

namespace kelbox {

class TKelCustomRichEdit;

class KELBOX_API TPopupRichMenu : public TPopupMenu {
 public:
  explicit TPopupRichMenu(TComponent* AOwner);
  void SetRichEdit(TKelCustomRichEdit* Value) { FRichEdit = Value; }
  TKelCustomRichEdit* GetRichEdit() const { return FRichEdit; }
  // Sets each item's enabled state from the control's state.
  void Init();
  // Runs the command of the item's Tag.
  void MenuClick(TObject* Sender);
  // The file the load and save items use. The platform's open and save
  // dialogs are not here yet: until they are, this hook names the file
  // (Save tells which); without it those items do nothing.
  using TSelectFileEvent = std::function<bool(bool Save, String& FileName)>;
  void SetOnSelectFile(TSelectFileEvent E) { FOnSelectFile = std::move(E); }
  String ClassName() const override { return u"TPopupRichMenu"; }

 private:
  TKelCustomRichEdit* FRichEdit = nullptr;  // not owned
  TSelectFileEvent FOnSelectFile;
};

}  // namespace kelbox
