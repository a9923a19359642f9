// The focus and the keyboard of a bound grid: the dataset follows the
// focus from record row to record row, and Insert, Ctrl+Delete, Down past
// the last record and Esc work on the dataset's records.
#include "grid/data/BindingLink.h"

namespace kelbox {

namespace {
Boolean Editing(const TDataSet* DataSet) {
  return DataSet && (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert);
}
}  // namespace

void TCustomKelGrid::FollowRecord(Integer OldRow, Integer ARow, Integer ACol) {
  if (ARow == OldRow || IsMasterDBCell(ARow, ACol) || !InDBBody(ARow, ACol)) return;
  // The dataset's own scroll brought the focus here: it is there already.
  if (FDataLink->GetActiveRecord() + 1 == GetActiveRow(ARow)) return;
  SetActiveRecNo(GetActiveRow(ARow));
}

Boolean TCustomKelGrid::DBInsertKey() {
  if (!DataLinkActive()) return false;
  TDataSet* ds = FDataLink->GetDataSet();
  // Only from a record row: title and footer rows are the grid's own.
  if (FView.Row() < FTitleRows || FView.Row() > GetRows() - FFooterRows - 1 || !ds->GetCanModify()) return true;
  HideEditor();
  if (FOptions.Contains(kgoCanInsert)) ds->Insert();
  else ds->Append();
  return true;
}

Boolean TCustomKelGrid::DBDeleteKey() {
  if (!DataLinkActive() || !DataSetRecordCount()) return false;
  TDataSet* ds = FDataLink->GetDataSet();
  if (FView.Row() < FTitleRows || FView.Row() > GetRows() - FFooterRows - 1 || !ds->GetCanModify()) return true;
  if (!ConfirmDelete()) return true;
  // The record of the focus row goes, not whichever one was current
  // while the question was open.
  if (FEditors.EditorMode()) HideEditor();
  if (!IsMasterDBCell(FView.Row(), FView.Col()) && InDBBody(FView.Row(), FView.Col()) && ds->GetState() != dsInsert &&
      FDataLink->GetActiveRecord() + 1 != GetActiveRow(FView.Row()))
    SetActiveRecNo(GetActiveRow(FView.Row()));
  ds->Delete();
  return true;
}

Boolean TCustomKelGrid::DBDownKey(Boolean FromEnter) {
  if (FromEnter || ErrorRowCol(FView.Row(), FView.Col()) || FView.Row() != GetRows() - FFooterRows - 1) return false;
  if (IsMasterDBCell(FView.Row(), FView.Col()) || !IsBodyDBCell(FView.Row(), FView.Col())) return false;
  TDataSet* ds = FDataLink->GetDataSet();
  if (DBInsertUntouched()) {
    // An untouched new record at the end is not followed by another one.
    if (!ds->GetEof()) Cancel();
    return true;
  }
  if (!FOptions.Contains(kgoCanAppend) || !FOptions.Contains(kgoEditing) || !ds->GetCanModify()) return false;
  HideEditor();
  PostDataSet();
  ds->Append();
  return true;
}

Boolean TCustomKelGrid::DBInsertUntouched() const {
  TDataSet* ds = FDataLink ? FDataLink->GetDataSet() : nullptr;
  if (!ds || ds->GetState() != dsInsert || ds->GetModified()) return false;
  if (static_cast<TKelGridDataLink*>(FDataLink)->GetModified()) return false;
  return !(FEditors.EditorMode() && EditorOnCell(FEditors.EditType(), FView.Row(), FView.Col(), false) &&
           GetEditorText(FEditors.EditType()) != FEditors.BeforeText());
}

void TCustomKelGrid::DBEscapeKey(Boolean EditorWasOpen) {
  TField* field = MasterDBField(FView.Row(), FView.Col());
  if (!field && IsBodyDBCell(FView.Row(), FView.Col())) field = Columns(FView.Col())->GetField();
  TDataSet* ds = field ? field->GetDataSet() : nullptr;
  if (!ds && !EditorWasOpen && FDataLink) ds = FDataLink->GetDataSet();
  if (Editing(ds)) ds->Cancel();
}

}  // namespace kelbox
