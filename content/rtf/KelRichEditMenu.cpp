/*
 * Builds an editing menu from a fixed table and runs its commands on the rich-edit control it has
 * been given. The tag of an item ties the parts together: the constructor copies it from the
 * table, Init chooses the enabled state by it and MenuClick the command. Init takes a snapshot, so
 * it has to run again after the control's state changes. Without a control, both do nothing.
 */
#include "content/rtf/KelRichEditMenu.h"

#include "content/rtf/KelRichEdit.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/Exceptions.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

struct TItem {
  int Tag;  // -1: a separator
  const char16_t* Caption;
};

// The order here is the order on screen. A new or changed tag needs its case in both Init and
// MenuClick.
const TItem kItems[] = {
    {0, SUndoMenuCaption},
    {-1, u"-"},
    {1, SCutMenuCaption},
    {2, SCopyMenuCaption},
    {3, SPasteMenuCaption},
    {4, SDeleteMenuCaption},
    {-1, u"-"},
    {5, SSelAllMenuCaption},
    {-1, u"-"},
    {6, SSuperscriptMenuCaption},
    {7, SSubscriptMenuCaption},
    {-1, u"-"},
    {8, SLoadFromFileMenuCaption},
    {9, SSaveToFileMenuCaption},
    {10, SInsertObjectMenuCaption},
};

}  // namespace

TPopupRichMenu::TPopupRichMenu(TComponent* AOwner)
    : TPopupMenu(AOwner), FOpenDialog(new TKelOpenDialog(this)), FSaveDialog(new TKelSaveDialog(this)) {
  for (const TItem& it : kItems) {
    auto* item = new TMenuItem(this);
    item->SetCaption(it.Caption);
    if (it.Tag >= 0) {
      item->SetTag(it.Tag);
      item->SetOnClick([this](TObject* Sender) { MenuClick(Sender); });
    } else {
      // Separators get no click handler, and -1 falls to the default case in Init, which leaves
      // their state alone.
      item->SetTag(-1);
    }
    GetItems()->Add(item);
  }
}

void TPopupRichMenu::Init() {
  if (FRichEdit == nullptr) return;
  const bool selected = FRichEdit->GetSelLength() > 0;
  const bool text = FRichEdit->GetTextLength() > 0;
  for (Integer i = 0; i < GetItems()->GetCount(); ++i) {
    TMenuItem* item = GetItems()->GetItems(i);
    switch (item->GetTag()) {
      case 0: item->SetEnabled(FRichEdit->GetCanUndo()); break;
      case 1:
      case 2:
      case 4:
      case 6:
      // Cut, copy, delete and the two script styles act on selected text, so an empty selection
      // disables them.
      case 7: item->SetEnabled(selected); break;
      case 3: item->SetEnabled(FRichEdit->GetCanPaste()); break;
      case 5:
      case 9: item->SetEnabled(text); break;
      case 8:
      case 10: item->SetEnabled(true); break;
      default: break;
    }
  }
}

void TPopupRichMenu::MenuClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (item == nullptr || FRichEdit == nullptr) return;
  switch (item->GetTag()) {
    case 0: FRichEdit->Undo(); break;
    case 1: FRichEdit->CutToClipboard(); break;
    case 2: FRichEdit->CopyToClipboard(); break;
    case 3: FRichEdit->PasteFromClipboard(); break;
    // Replacing the selection with an empty string deletes it without going through the clipboard.
    case 4: FRichEdit->ReplaceSel(String()); break;
    case 5: FRichEdit->SelectAll(); break;
    // no item leads back to normal text: the framework's menu has none
    case 6: FRichEdit->GetSelAttributes()->SetSubscriptStyle(ssSuperscript); break;
    case 7: FRichEdit->GetSelAttributes()->SetSubscriptStyle(ssSubscript); break;
    case 8:
      // A cancelled dialog leaves the content as it is. LoadFromFile picks rich or plain text by
      // the file's extension when a format is registered for it.
      if (FOpenDialog->Execute()) FRichEdit->GetLines()->LoadFromFile(FOpenDialog->GetFileName());
      break;
    case 9:
      if (FSaveDialog->Execute()) FRichEdit->GetLines()->SaveToFile(FSaveDialog->GetFileName());
      break;
    case 10: FRichEdit->InsertObjectDialog(); break;
    default: break;
  }
}

}  // namespace kelbox
