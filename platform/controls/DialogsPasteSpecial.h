// The paste-special dialog: the forms of what the clipboard holds that the
// caller can paste, one chosen by the user. Forms the caller lists but
// cannot paste here are shown greyed with the reason, and are never the
// answer.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/controls/Dialogs.h"

namespace kelbox {

struct KELBOX_API TPasteSpecialEntry {
  String Name;        // the form, as the list shows it
  String ResultText;  // what pasting it gives, shown under the list
  bool Available = true;
  String Why;  // why it cannot be chosen, when it is not available
};

class KELBOX_API TPasteSpecialDialog : public TCustomDialog {
 public:
  explicit TPasteSpecialDialog(TComponent* AOwner) : TCustomDialog(AOwner) {}
  void AddEntry(TPasteSpecialEntry Entry) { FEntries.push_back(std::move(Entry)); }
  const std::vector<TPasteSpecialEntry>& GetEntries() const { return FEntries; }
  // The chosen entry, -1 for none; Execute starts from the first available.
  Integer GetSelected() const { return FSelected; }
  void SetSelected(Integer Value) { FSelected = Value; }
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // True when the user confirmed an available entry.
  bool Execute() override;
  String ClassName() const override { return u"TPasteSpecialDialog"; }

 private:
  bool Chosen() const;
  bool ShowQtDialog();
  std::vector<TPasteSpecialEntry> FEntries;
  Integer FSelected = -1;
  String FTitle = u"选择性粘贴";
};

}  // namespace kelbox
