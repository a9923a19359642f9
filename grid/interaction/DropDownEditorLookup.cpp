// The lookup list of the drop-down editor: a cell bound to a lookup field
// picks one of the lookup dataset's result texts, and the lookup field
// turns the pick into its key.
#include "grid/core/KelGridCells.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"
#include "platform/data/DB.h"

namespace kelbox {

Boolean TInplaceEditorList::LoadLookupList() {
  TField* field = FGrid ? FGrid->BoundField(FRow, FCol) : nullptr;
  if (!field || !field->GetLookup()) return false;
  TDataSet* lookup = field->GetLookupDataSet();
  TDataSet* own = field->GetDataSet();
  if (!lookup || !own || !lookup->GetActive()) return false;
  TField* key = own->FindField(field->GetKeyFields());
  if (!key || !key->GetCanModify()) return false;
  TField* result = lookup->FindField(field->GetLookupResultField());
  if (!result) return false;
  FUseDataList = true;
  TStrings* items = GetPickList()->GetItems();
  items->BeginUpdate();
  items->Clear();
  // The lookup dataset is walked without its controls seeing it move and
  // is put back on the record it was on.
  const TBookmark at = lookup->GetBookmark();
  lookup->DisableControls();
  try {
    for (lookup->First(); !lookup->GetEof(); lookup->Next()) items->Add(result->GetDisplayText());
  } catch (...) {
    if (lookup->BookmarkValid(at)) lookup->GotoBookmark(at);
    lookup->EnableControls();
    items->EndUpdate();
    throw;
  }
  if (lookup->BookmarkValid(at)) lookup->GotoBookmark(at);
  lookup->EnableControls();
  items->EndUpdate();
  return true;
}

void TInplaceEditorList::UpdateDataList(const String& Value) {
  TField* field = FGrid ? FGrid->BoundField(FRow, FCol) : nullptr;
  if (field && field->GetDataSet()) {
    TDataSet* own = field->GetDataSet();
    try {
      if (own->GetState() != dsEdit && own->GetState() != dsInsert) own->Edit();
      field->SetText(Value);
    } catch (const EDatabaseError&) {
      // A key that cannot be stored is shown and committed as text only.
    }
  }
  CommitValue(Value);
}

}  // namespace kelbox
