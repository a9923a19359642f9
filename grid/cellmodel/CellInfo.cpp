// Creation, destruction and the format record of a cell.
#include "grid/cellmodel/CellInfo.h"

#include "grid/cellmodel/CellAttributes.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// Manages the life of a cell and of the format record behind it. The single word FSideBits holds
// nothing, a counted shared record or a private side block, and a new cell starts with nothing.
// CheckNil and TakeDefaultRecord both start a record from FillDefaults, the first in a side block,
// the second shared through the column where it can be. EnsureSide and OwnRecord turn a shared
// record into a private copy before anything is written or attached. Whatever replaces the pointer
// carries the loading bit over, and the destructor gives back whichever form the word holds.
TCellInfo::TCellInfo(TCustomKelGrid* Grid, Integer Row, Integer Col)
    : FOwner(Grid), FRow(Row), FCol(Col) {}

// The grid's lists are cleaned first, while position, text and record can still be read; only then
// is the storage given up. The owner is used throughout, so the grid has to outlive its cells.
TCellInfo::~TCellInfo() {
  if (!FOwner->FPhase.Destroying()) {
    FOwner->DeleteMergeCell(this);
    FOwner->DeleteFormulaCell(this, false);
    // Hands over the stored text and not GetText(), which could answer an open editor's or a bound
    // field's text instead.
    FOwner->DeleteFormulaCellList(FRow, FCol, FText.Get(), false);
  }
  // Rec() reads a shared record in place; FData() would make a private copy only for it to be
  // destroyed at once.
  if (const TCellRec* r = Rec()) {
    const String& name = r->GetString(rsName);
    // The key is the upper-case form, so a cell named "Total" is removed as "TOTAL". The name is a
    // reference into the record, which is why this comes before the record is released.
    if (!name.empty() && FOwner->FSheet.NameList()) FOwner->FSheet.NameList()->Delete(AnsiUpperCase(name));
  }
  // A cell with a shared record has no side block, as both would use the same word, so dropping
  // its hold is all that is left to do.
  if (TSharedCellRec* shared = SharedRecord()) {
    shared->Release();
    return;
  }
  TCellSide* side = Side();
  if (side == nullptr) return;
  side->Data.reset();
  if (side->Font) {
    // The handler is taken off before the delete, so that a change notice sent during destruction
    // cannot call back into this half-destroyed cell. The items and the picture below are treated
    // the same way.
    side->Font->SetOnChange(nullptr);
    delete side->Font;
  }
  if (side->Items) {
    side->Items->SetOnChange(nullptr);
    delete side->Items;
  }
  if (side->Graphic) {
    side->Graphic->SetOnChange(nullptr);
    delete side->Graphic;
  }
  delete side->RichStream;
  // Frees the block and its reference to the adapter. Object is not deleted, as it belongs to the
  // application.
  delete side;
}

// Returns the cell's private side block and creates one when there is none. A new block has no
// record, so the attributes still answer from the column.
TCellSide& TCellInfo::EnsureSide() {
  // This has to come first: Side() answers nil for a shared record, so the branch below would
  // overwrite the pointer and lose both the format and the hold. After OwnRecord the block exists
  // and that branch is skipped.
  if (SharedRecord() != nullptr) OwnRecord();
  if (Side() == nullptr) {
    auto* side = new TCellSide;
    FSideBits = reinterpret_cast<uintptr_t>(side) | (FSideBits & kLoadingBit);
  }
  return *Side();
}

void TCellInfo::SetObject(TObject* Value) {
  // Clearing an object that was never set allocates nothing and leaves a shared record shared.
  if (Value == nullptr && Side() == nullptr) return;
  EnsureSide().Object = Value;
}

// The stream stays owned by the side block and is freed by the destructor, so callers must not
// delete it.
TMemoryStream* TCellInfo::EnsureRichStream() {
  TCellSide& side = EnsureSide();
  if (side.RichStream == nullptr) side.RichStream = new TMemoryStream;
  return side.RichStream;
}

void TCellInfo::CheckNil() {
  // A shared record counts as present too; a later write through FData takes the private copy.
  if (Rec() != nullptr) return;
  // The empty record must be in place before SetDefault, which returns without doing anything when
  // there is none.
  EnsureSide().Data = std::make_unique<TCellRec>();
  SetDefault();
}

void TCellInfo::TakeDefaultRecord() {
  if (Rec() != nullptr) return;
  TKelColumn* c = FOwner->Columns(FCol);
  // A side block already occupies the word a shared record would need, and without a column there
  // is nobody to share with. Both cases get a private record.
  if (Side() != nullptr || c == nullptr) return CheckNil();
  // CheckNil does this through SetDefault; the sharing path does not pass there and has to do it
  // itself.
  if (!FOwner->FCounters.CustomCopying()) FOwner->HideCustomCopyPanel();
  TCellRec fresh;
  FillDefaults(fresh);
  ShareRecord(c->SharedRecordLike(fresh));
}

// Shared must not be nil. The cell takes a hold of its own here and gives it back in the
// destructor, in OwnRecord or when another record replaces this one.
void TCellInfo::ShareRecord(TSharedCellRec* Shared) {
  TSharedCellRec* old = SharedRecord();
  // A side block keeps an own record; nothing replaces it here.
  if (old == nullptr && (FSideBits & ~kLoadingBit) != 0) return;
  if (old == Shared) return;
  // The new record is held and stored before the old one is released, so the word never points to
  // a record that may already be gone.
  Shared->Hold();
  // The two lowest pointer bits are free for flags: a loading cell ends with 3 there (1 for
  // loading, 2 for shared), any other cell with 2.
  FSideBits = reinterpret_cast<uintptr_t>(Shared) | kSharedBit | (FSideBits & kLoadingBit);
  if (old) old->Release();
}

// May be called only while kSharedBit is set, as the shared pointer is used unchecked. It is const
// because readers reach it through FData, and the values stay the same.
TCellRec* TCellInfo::OwnRecord() const {
  TSharedCellRec* shared = SharedRecord();
  auto side = std::make_unique<TCellSide>();
  side->Data = std::make_unique<TCellRec>();
  // The copy is made before the hold is dropped, since Release may free the source. Until the word
  // is changed below, a failed allocation leaves the cell with its shared record intact.
  side->Data->CopyFrom(shared->Rec);
  TCellRec* own = side->Data.get();
  FSideBits = reinterpret_cast<uintptr_t>(side.release()) | (FSideBits & kLoadingBit);
  shared->Release();
  return own;
}

void TCellInfo::SetDefault() {
  // FData gives a sharing cell its own copy first, so resetting this cell does not change the
  // others that share the record.
  TCellRec* r = FData();
  if (r == nullptr) return;
  if (!FOwner->FCounters.CustomCopying()) FOwner->HideCustomCopyPanel();
  FillDefaults(*r);
  // The defaults hold no formula value, wherever the cell keeps it.
  SetFormulaValue(Variant(0));
}

// Fills the caller's record and not the cell's, so TakeDefaultRecord can build one on the stack.
// The order matters: zero, then the start values, then the alignment and type that override them.
void TCellInfo::FillDefaults(TCellRec& Record) const {
  TCellRec* r = &Record;
  TKelColumn* c = FOwner->Columns(FCol);
  r->Zero();
  // Without a column to copy from only the record's own start values are
  // set; the column's defaults stay zero.
  TCellAttributes::RecordDefaults(*r, c);
  // Alignment and type keep their start values in this case, and the column is read unchecked from
  // here on.
  if (c == nullptr) return;
  // The grid decides the alignment and the type: a bound cell's type
  // follows its field.
  r->SetPacked(pf::Alignment, FOwner->GetDefaultAlignment(FRow, FCol));
  // A master field wins; the column's field is asked for only when the cell is a bound body cell.
  TField* field = FOwner->MasterDBField(FRow, FCol);
  if (field == nullptr && FOwner->IsBodyDBCell(FRow, FCol)) field = c->FField;
  // The column's type is the fallback. An ftBoolean field turns it into ctCheckBox and an ftTime
  // field into ctDate, while a field of a type not listed below leaves it as it is.
  TCellType type = c->FCellType;
  if (field != nullptr) {
    switch (field->GetDataType()) {
      case ftBoolean: type = ctCheckBox; break;
      case ftDate:
      case ftTime:
      case ftDateTime: type = ctDate; break;
      default: break;
    }
  }
  r->SetPacked(pf::CellType, type);
  // The same integer 0 that GetFormulaValue answers without a record, so creating the record does
  // not change that answer.
  r->SetFormulaValue(Variant(0));
}

// A begin row of -1 means that nothing is selected. Both corners are included: from (2,1) to
// (4,3), cell (4,3) is selected and (5,3) is not. The test expects begin to be the top left
// corner.
Boolean TCellInfo::GetSelected() const {
  const TRowCol& b = FOwner->FView.MultiSelBegin();
  const TRowCol& e = FOwner->FView.MultiSelEnd();
  return b.Row != -1 && FRow >= b.Row && FRow <= e.Row && FCol >= b.Col && FCol <= e.Col;
}

// Marks the row's record as not calculated; a row outside the list of row records is ignored.
void TCellInfo::ClearRowCaled() const {
  if (FRow >= 0 && FRow < static_cast<Integer>(FOwner->FSheet.RowRecords().size()))
    FOwner->FSheet.RowRecords()[FRow].Caled = false;
}

// Leaves the panel alone while the grid's CustomCopying() holds, the same condition SetDefault and
// TakeDefaultRecord use.
void TCellInfo::HideFillOptions() const {
  if (!FOwner->FCounters.CustomCopying()) FOwner->HideCustomCopyPanel();
}

}  // namespace kelbox
