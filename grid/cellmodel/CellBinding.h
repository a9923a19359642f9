// How a cell reaches the dataset field it is bound to: a field of the master
// dataset found by the cell's field name, or the bound field of its column
// read in the record shown in its row. For the latter the grid's data link
// is moved to that record for the access and moved back afterwards, also
// when an exception passes.
#pragma once

#include "grid/cellmodel/FieldStandIn.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TCustomKelGrid;

struct TCellBinding {
  TField* Field = nullptr;  // nil: the cell is not bound
  Integer DBNo = -1;        // the record of a record-bound cell; -1 otherwise
};

TCellBinding CellBinding(TCustomKelGrid* Grid, Integer Row, Integer Col);

// True when nothing binds the cell: the grid finds it no master field, and
// it is no body cell of the data link (what the cell's type, mask, check
// state and item ask of the grid before they answer from the cell alone).
bool CellUnbound(const TCustomKelGrid* Grid, Integer Row, Integer Col);

// Puts the field's dataset into edit state unless it is editing or inserting.
void EnsureEditState(TField* Field);

// The BLOB field (a memo is one) that holds the content of a rich-text
// position: its binding when the position shows rich text and its field
// is a BLOB field; no field otherwise. Such a field, not the cell's own
// stream, is what the cell shows, edits and prints.
TCellBinding RichBlobBinding(TCustomKelGrid* Grid, Integer Row, Integer Col);
// Appends the bound BLOB's bytes, read in the binding's record, to To.
void ReadBoundBlob(TCustomKelGrid* Grid, const TCellBinding& Binding, TStream* To);
// Replaces the bound BLOB's bytes by the whole of From, the dataset put
// into edit state. A record other than the active one is written through
// at once (posted) and the active record put back, also on an exception;
// a record-bound field that cannot be modified is left alone.
void WriteBoundBlob(TCustomKelGrid* Grid, const TCellBinding& Binding, TStream* From);

// Makes record DBNo the data link's active one for its lifetime (nothing for
// DBNo -1 or a grid without a data link).
class TRecordMove {
 public:
  TRecordMove(TCustomKelGrid* Grid, Integer DBNo);
  ~TRecordMove();
  TRecordMove(const TRecordMove&) = delete;
  TRecordMove& operator=(const TRecordMove&) = delete;
  Boolean Moved() const { return FMoved; }
  // Puts the remembered record back now (the destructor then does nothing).
  void Restore();

 private:
  TDataLink* FLink = nullptr;
  Integer FSaved = 0;
  Boolean FMoved = false;
};

}  // namespace kelbox
