// The lookup list: a cell bound to a lookup field picks one of the lookup
// dataset's result texts, and the lookup field turns the pick into its
// key; through the drop-down editor's list, or through the grid's own
// pop-up list while no editor is open.
#include "grid/interaction/LookupList.h"

#include "grid/core/KelGridCells.h"
#include "grid/data/BindingLink.h"
#include "grid/interaction/InplaceEdit.h"
#include "grid/interaction/PopupList.h"

namespace kelbox {

void LoadLookupNames(TField* Field, TCustomListBox* List) {
  List->SetOnDrawItem(nullptr);
  List->SetOnMeasureItem(nullptr);
  List->SetStyle(lbStandard);
  TStrings* Items = List->GetItems();
  Items->BeginUpdate();
  Items->Clear();
  TDataSet* lookup = Field ? Field->GetLookupDataSet() : nullptr;
  TField* result = lookup ? lookup->FindField(Field->GetLookupResultField()) : nullptr;
  if (!result) {
    Items->EndUpdate();
    return;
  }
  const TBookmark at = lookup->GetBookmark();
  lookup->DisableControls();
  try {
    for (lookup->First(); !lookup->GetEof(); lookup->Next()) Items->Add(result->GetDisplayText());
  } catch (...) {
    if (lookup->BookmarkValid(at)) lookup->GotoBookmark(at);
    lookup->EnableControls();
    Items->EndUpdate();
    throw;
  }
  if (lookup->BookmarkValid(at)) lookup->GotoBookmark(at);
  lookup->EnableControls();
  Items->EndUpdate();
}

void WriteLookupName(TField* Field, const String& Value) {
  TDataSet* own = Field ? Field->GetDataSet() : nullptr;
  if (!own) return;
  try {
    if (own->GetState() != dsEdit && own->GetState() != dsInsert) own->Edit();
    Field->SetText(Value);
  } catch (const EDatabaseError&) {
    // A key that cannot be stored is shown as text only.
  }
}

TField* TCustomKelGrid::LookupListField(Integer Row, Integer Col) const {
  if (ErrorRowCol(Row, Col)) return nullptr;
  const Boolean master = MasterDBField(Row, Col) != nullptr;
  TField* field = BoundField(Row, Col);
  if (!field || !field->GetLookup() || field->GetReadOnly()) return nullptr;
  TDataSet* lookup = field->GetLookupDataSet();
  TDataSet* own = field->GetDataSet();
  if (!lookup || !own || !lookup->GetActive() || !lookup->FindField(field->GetLookupResultField())) return nullptr;
  TField* key = own->FindField(field->GetKeyFields());
  if (!key || !key->GetCanModify()) return nullptr;
  const TDataLink* link = master ? (FBinding ? FBinding->MasterIfAny() : nullptr) : FDataLink;
  if (!link || !link->GetActive() || link->GetReadOnly()) return nullptr;
  return field;
}

TEditStyle TCustomKelGrid::GetEditStyle(Integer Col, Integer Row) {
  TInplaceEditorList* editor = FEditors.Edit();
  // Through the grid's own rule, whose record of the lookup decision then
  // moves to the editor.
  const Boolean own = FEditors.UseDataList();
  const TEditStyle style = GetSelfEditStyle(Col, Row);
  if (editor) editor->FUseDataList = FEditors.UseDataList();
  FEditors.PickFromLookup(own);
  return style;
}

void TCustomKelGrid::UpdateDataList(const WideString& Value) {
  TPopupEditListbox* list = FEditors.PickList();
  if (!list || ErrorRowCol(list->GetRow(), list->GetCol())) return;
  const Integer row = list->GetRow(), col = list->GetCol();
  WriteLookupName(BoundField(row, col), Value);
  RefreshCell(row, col);
}

Boolean TInplaceEditorList::LoadLookupList() {
  TField* field = FGrid && FUseDataList ? FGrid->LookupListField(FRow, FCol) : nullptr;
  if (!field) return false;
  LoadLookupNames(field, GetPickList());
  return true;
}

void TInplaceEditorList::UpdateDataList(const String& Value) {
  WriteLookupName(FGrid ? FGrid->BoundField(FRow, FCol) : nullptr, Value);
  CommitValue(Value);
}

}  // namespace kelbox
