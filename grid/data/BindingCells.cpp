// Writing the texts of bound cells, and moving the dataset to a row's
// record.
#include "grid/data/BindingLink.h"

namespace kelbox {

namespace {
// Puts a field's dataset into edit state with the grid's editing-state
// reactions held off.
void EnsureEditing(TField* Field, TLifePhase& Phase) {
  TDataSet* ds = Field->GetDataSet();
  if (!ds || ds->GetState() == dsEdit || ds->GetState() == dsInsert) return;
  const auto changing = Phase.Enter(TLifePhase::psEditChanging);
  ds->Edit();
}
}  // namespace

void TCustomKelGrid::SetCellText(Integer ARow, Integer ACol, const WideString& Text) {
  if (ErrorRowCol(ARow, ACol)) return;
  if (TCellInfo* c = FSheet.CellList()->Get(ARow * GetCols() + ACol)) {
    c->SetText(Text);
    return;
  }
  if (TField* master = MasterDBField(ARow, ACol)) {
    EnsureEditing(master, FPhase);
    SetFieldText(master, Text);
    return;
  }
  const Integer k = GetDBNo(ARow, ACol);
  if (k < 0) {
    Cells(ARow, ACol)->SetText(Text);
    return;
  }
  TField* field = Columns(ACol)->GetField();
  if (!field || !field->GetCanModify()) return;
  const Integer old = FDataLink->GetActiveRecord();
  const Boolean moved = old != k;
  if (moved) FDataLink->SetActiveRecord(k);
  try {
    EnsureEditing(field, FPhase);
    SetFieldText(field, Text);
    if (EditorOnCell(FEditors.EditType(), ARow, ACol, false)) SetEditorText(FEditors.EditType(), Text);
    // Another record than the active one is written through at once.
    if (moved) PostOtherRecord(field->GetDataSet());
  } catch (...) {
    if (moved) FDataLink->SetActiveRecord(old);
    throw;
  }
  if (moved) FDataLink->SetActiveRecord(old);
}

void TCustomKelGrid::PostOtherRecord(TDataSet* DataSet) {
  if (DataSet == nullptr) return;
  // The post's data change would take the focus to the record written;
  // the grid's own move is marked so that it only repaints.
  struct TClear {
    Boolean& F;
    ~TClear() { F = false; }
  } clear{FInSetRow};
  FInSetRow = true;
  DataSet->Post();
}

void TCustomKelGrid::SetActiveRecNo(Integer RecNo) {
  if (FEditors.EditorMode()) HideEditor();
  TDataSet* ds = FDataLink ? FDataLink->GetDataSet() : nullptr;
  if (!ds || !ds->GetActive() || RecNo < 1) return;
  if (ds->GetState() == dsInsert) {
    if (ds->GetModified()) ds->Post();
    else ds->Cancel();
  }
  FInSetRow = true;
  const Integer cur = FDataLink->GetActiveRecord() + 1;
  {
    const auto buffer = FCounters.Guard(TUpdateCounters::gkUpdateBuffer);
    ds->DisableControls();
    try {
      PostDataSet();
      ds->MoveBy(RecNo - cur);
      const Integer now = FDataLink->GetActiveRecord() + 1;
      if (now != RecNo) ds->MoveBy(RecNo - now);
    } catch (const Exception& e) {
      ds->EnableControls();
      FInSetRow = false;
      // Raised again as a plain error with the same message.
      throw Exception(e.Message());
    }
    ds->EnableControls();
  }
  FInSetRow = false;
}

}  // namespace kelbox
