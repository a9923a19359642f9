#include "grid/cellmodel/CellBinding.h"

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

TCellBinding CellBinding(TCustomKelGrid* Grid, Integer Row, Integer Col) {
  TCellBinding b;
  b.Field = Grid->MasterDBField(Row, Col);
  if (b.Field != nullptr) return b;
  const Integer dbNo = Grid->GetDBNo(Row, Col);
  if (dbNo == -1) return b;
  if (TKelColumn* c = Grid->Columns(Col); c != nullptr && c->GetField() != nullptr) {
    b.Field = c->GetField();
    b.DBNo = dbNo;
  }
  return b;
}

bool CellUnbound(const TCustomKelGrid* Grid, Integer Row, Integer Col) {
  return Grid->MasterDBField(Row, Col) == nullptr && !Grid->IsBodyDBCell(Row, Col) && Grid->GetDBNo(Row, Col) == -1;
}

void EnsureEditState(TField* Field) {
  TDataSet* ds = Field->GetDataSet();
  if (ds == nullptr) return;
  const TDataSetState state = ds->GetState();
  if (state != dsEdit && state != dsInsert) ds->Edit();
}

TRecordMove::TRecordMove(TCustomKelGrid* Grid, Integer DBNo) {
  if (DBNo == -1 || Grid->GetDataLink() == nullptr) return;
  FLink = Grid->GetDataLink();
  FSaved = FLink->GetActiveRecord();
  if (FSaved != DBNo) {
    FLink->SetActiveRecord(DBNo);
    FMoved = true;
  }
}

TRecordMove::~TRecordMove() {
  // A destructor must not throw; a failing move-back during unwinding is
  // swallowed, the exception that is passing is the one reported.
  try {
    Restore();
  } catch (...) {
  }
}

void TRecordMove::Restore() {
  if (!FMoved) return;
  FMoved = false;
  FLink->SetActiveRecord(FSaved);
}

}  // namespace kelbox
