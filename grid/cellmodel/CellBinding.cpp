/*
 * Finds the field behind a cell and moves BLOB content between that field and a stream.
 * CellBinding yields a field and a record number, which the read and write functions hand to
 * TRecordMove so that the access happens in that record. A master field carries DBNo -1, for which
 * no move is made.
 */
#include "grid/cellmodel/CellBinding.h"

#include "grid/cellmodel/KelColumn.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridCells.h"
#include "platform/data/FieldKinds.h"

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

// Not the reverse of CellBinding: a record's cell whose column has no field gets no binding there,
// yet is not unbound here.
bool CellUnbound(const TCustomKelGrid* Grid, Integer Row, Integer Col) {
  return Grid->MasterDBField(Row, Col) == nullptr && !Grid->IsBodyDBCell(Row, Col) && Grid->GetDBNo(Row, Col) == -1;
}

void EnsureEditState(TField* Field) {
  TDataSet* ds = Field->GetDataSet();
  if (ds == nullptr) return;
  const TDataSetState state = ds->GetState();
  if (state != dsEdit && state != dsInsert) ds->Edit();
}

TCellBinding RichBlobBinding(TCustomKelGrid* Grid, Integer Row, Integer Col) {
  const TCellBinding b = CellBinding(Grid, Row, Col);
  if (b.Field == nullptr || dynamic_cast<TBlobField*>(b.Field) == nullptr) return {};
  const TCellInfo* cell = PeekCellAt(*Grid, Row, Col);
  // A position without a cell of its own takes its type from the grid's default.
  const TCellType type = cell != nullptr ? cell->GetCellType() : Grid->GetDefaultCellType(Row, Col);
  return CellKind(type).RichText ? b : TCellBinding{};
}

void ReadBoundBlob(TCustomKelGrid* Grid, const TCellBinding& Binding, TStream* To) {
  auto* blob = dynamic_cast<TBlobField*>(Binding.Field);
  if (blob == nullptr || To == nullptr) return;
  TRecordMove move(Grid, Binding.DBNo);
  blob->SaveToStream(To);
}

void WriteBoundBlob(TCustomKelGrid* Grid, const TCellBinding& Binding, TStream* From) {
  auto* blob = dynamic_cast<TBlobField*>(Binding.Field);
  if (blob == nullptr || From == nullptr) return;
  if (Binding.DBNo != -1 && !blob->GetCanModify()) return;
  // The move comes before the edit state, since editing applies to the active record.
  TRecordMove move(Grid, Binding.DBNo);
  // On an exception only the record is put back (by the destructor): a
  // half-written record is not posted.
  EnsureEditState(blob);
  // Rewinds so that the whole stream is loaded, wherever the caller left its position.
  From->SetPosition(0);
  blob->LoadFromStream(From);
  // Posting must precede Restore, which clears Moved and leaves the written record. Restoring
  // explicitly also lets a failure reach the caller, where the destructor would swallow it.
  if (move.Moved()) Grid->PostOtherRecord(blob->GetDataSet());
  move.Restore();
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
  // Cleared before the move, so that if it throws the destructor does not try again.
  FMoved = false;
  FLink->SetActiveRecord(FSaved);
}

}  // namespace kelbox
