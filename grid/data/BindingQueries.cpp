// What the rest of the grid asks of the binding: is a cell bound, which
// record and field does it show, and the texts of bound cells.
#include "grid/cellmodel/CellBinding.h"
#include "grid/core/CellKinds.h"
#include "grid/data/BindingLink.h"

namespace kelbox {

namespace {
// Folds three cases into one nullptr: no link, no dataset, or a dataset that is not open. Callers
// then need a single test before they ask for records or fields.
TDataSet* ActiveDataSet(TDataLink* Link) {
  TDataSet* ds = Link ? Link->GetDataSet() : nullptr;
  return ds && ds->GetActive() ? ds : nullptr;
}
// The last zero-based record offset that a row may show. An insert adds one for the new record's
// row: 5 records give 4, or 5 while inserting. An empty dataset gives -1, so no row passes, or 0
// during an insert.
Integer RecordLimit(TDataSet* ds) { return ds->GetRecordCount() - 1 + (ds->GetState() == dsInsert ? 1 : 0); }
}  // namespace

Boolean TCustomKelGrid::DataLinkActive() const { return ActiveDataSet(FDataLink) != nullptr; }

// A dataset in insert state counts as having records even at a count of 0, so the row of its first
// record is already treated as bound.
Boolean TCustomKelGrid::DataSetRecordCount(TDataSet* DataSet) const {
  return DataSet && (DataSet->GetState() == dsInsert || DataSet->GetRecordCount() > 0);
}

Boolean TCustomKelGrid::DataSetRecordCount() const {
  return DataSetRecordCount(FDataLink ? FDataLink->GetDataSet() : nullptr);
}

Boolean TCustomKelGrid::MasterDataSetActive() const {
  return FMasterDataSource && FBinding && FBinding->MasterIfAny() && FMasterDataSource->GetDataSet() &&
         FMasterDataSource->GetDataSet()->GetActive();
}

TField* TCustomKelGrid::MasterDBField(Integer ARow, Integer ACol) const {
  if (!MasterDataSetActive() || ErrorRowCol(ARow, ACol)) return nullptr;
  // Cells are stored row by row: with 5 columns, row 2, column 3 is slot 13. The product is taken
  // in size_t so that a large grid does not overflow Integer.
  const size_t slot = static_cast<size_t>(ARow) * static_cast<size_t>(GetCols()) + static_cast<size_t>(ACol);
  if (slot >= static_cast<size_t>(FSheet.CellList()->GetCount())) return nullptr;
  auto* cell = static_cast<TCellInfo*>(FSheet.CellList()->Get(static_cast<Integer>(slot)));
  if (!cell || cell->GetFieldName().empty()) return nullptr;
  return FMasterDataSource->GetDataSet()->FindField(cell->GetFieldName());
}

Boolean TCustomKelGrid::IsMasterDBCell(Integer ARow, Integer ACol) const {
  return MasterDBField(ARow, ACol) != nullptr;
}

Boolean TCustomKelGrid::IsBodyDBCell(Integer ARow, Integer ACol) const {
  TDataSet* ds = ActiveDataSet(FDataLink);
  if (!ds || !DataSetRecordCount(ds) || ErrorRowCol(ARow, ACol)) return false;
  // A sorted grid trusts the record number stored with the row, where 0 or less means no record.
  // Otherwise position decides: with 10 rows, 1 title and 1 footer row, rows 1 to 8 qualify.
  if (FRanges.Sorted() ? FSheet.RowRecords()[static_cast<size_t>(ARow)].DBRecNo <= 0
                       : ARow < FTitleRows || ARow > GetRows() - FFooterRows - 1)
    return false;
  TKelColumn* c = Columns(ACol);
  if (!c || c->GetFieldName().empty() || !c->GetField()) return false;
  // Unsorted body rows may outnumber the records, so the offset is checked too. A sorted row has
  // already proved its record above.
  return FRanges.Sorted() || ARow - FTitleRows <= RecordLimit(ds);
}

Boolean TCustomKelGrid::IsDBCell(Integer ARow, Integer ACol) const {
  return IsMasterDBCell(ARow, ACol) || IsBodyDBCell(ARow, ACol);
}

// Looks at the row alone, so it also holds in a column without a field. FollowRecord relies on
// this to move the dataset whichever column has the focus.
Boolean TCustomKelGrid::InDBBody(Integer ARow, Integer) const {
  if (ARow < 0 || ARow >= GetRows()) return false;
  if (FRanges.Sorted()) return FSheet.RowRecords()[static_cast<size_t>(ARow)].DBRecNo > 0;
  TDataSet* ds = FDataSource ? ActiveDataSet(FDataLink) : nullptr;
  return ds && ARow >= FTitleRows && ARow <= GetRows() - FFooterRows - 1 && ARow - FTitleRows <= RecordLimit(ds);
}

// Zero-based, as SetActiveRecord takes it; -1 marks a cell that is not a bound body cell. With 1
// title row, row 3 gives 2, and so does a sorted row whose DBRecNo is 3.
Integer TCustomKelGrid::GetDBNo(Integer ARow, Integer ACol) const {
  if (!FDataLink || !IsBodyDBCell(ARow, ACol)) return -1;
  return FRanges.Sorted() ? FSheet.RowRecords()[static_cast<size_t>(ARow)].DBRecNo - 1 : ARow - FTitleRows;
}

// One-based, unlike GetDBNo, and compared with GetActiveRecord() + 1. It does not check that the
// row has a record: unsorted title rows give 0 or less, which SetActiveRecNo ignores.
Integer TCustomKelGrid::GetActiveRow(Integer ARow) const {
  if (FRanges.Sorted())
    return ARow >= 0 && ARow < GetRows() ? FSheet.RowRecords()[static_cast<size_t>(ARow)].DBRecNo : 0;
  return ARow - FTitleRows + 1;
}

Integer TCustomKelGrid::GetRowByActiveRecord(Integer ARecord) const {
  if (!FRanges.Sorted()) return FTitleRows + ARecord;
  // Sorted rows need not follow record order, so the body rows are searched for the record.
  for (Integer r = FTitleRows; r < GetRows() - FFooterRows; ++r)
    if (FSheet.RowRecords()[static_cast<size_t>(r)].DBRecNo - 1 == ARecord) return r;
  // No row shows the record: the current row stays.
  return FView.Row();
}

TField* TCustomKelGrid::FindField(const WideString& FieldName) const {
  // Only an open dataset's fields: a closing dataset frees the fields it
  // made, and the columns must not keep them.
  TDataSet* ds = FDataSource ? FDataSource->GetDataSet() : nullptr;
  return ds && ds->GetActive() ? ds->FindField(FieldName) : nullptr;
}

TField* TCustomKelGrid::FindDataSetField(const String& FieldName) { return FindField(FieldName); }

TField* TCustomKelGrid::GetSelectedField() const {
  if (FView.Col() < 0 || FView.Col() >= GetCols()) return nullptr;
  return FindField(Columns(FView.Col())->GetFieldName());
}

// nullptr clears the column selection. With several columns on one field the first wins, and a
// field no column shows leaves the selection as it was.
void TCustomKelGrid::SetSelectedField(TField* Field) {
  if (!Field) {
    SetCol(-1);
    return;
  }
  for (Integer c = 0; c < GetCols(); ++c)
    if (FindField(Columns(c)->GetFieldName()) == Field) {
      SetCol(c);
      return;
    }
}

Boolean TCustomKelGrid::GetCellChecked(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return false;
  // A cell object of its own takes precedence over the bound field, here as in GetCellItemIndex
  // and GetCellText.
  if (TCellInfo* c = FSheet.CellList()->Get(ARow * GetCols() + ACol)) return c->GetChecked();
  const TCellBinding b = CellBinding(this, ARow, ACol);
  if (!b.Field) return false;
  TKelColumn* column = Columns(ACol);
  TRecordMove move(this, b.DBNo);
  if (b.Field->GetDataType() == ftBoolean) return b.Field->GetAsBoolean();
  const String& on = column->GetValueChecked();
  // Equal checked and unchecked values cannot tell the two states apart, so such a column always
  // reads as unchecked.
  return on != column->GetValueUnChecked() && GetFieldText(b.Field) == on;
}

Integer TCustomKelGrid::GetCellItemIndex(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return -1;
  if (TCellInfo* c = FSheet.CellList()->Get(ARow * GetCols() + ACol)) return c->GetItemIndex();
  if (CellKind(GetDefaultCellType(ARow, ACol)).Choice != TCellChoice::Index) return -1;
  const TCellBinding b = CellBinding(this, ARow, ACol);
  if (!b.Field) return -1;
  const TFieldType t = b.Field->GetDataType();
  // Only these integer types are read as an index; other fields report -1, no item.
  if (t != ftSmallint && t != ftInteger && t != ftWord) return -1;
  TRecordMove move(this, b.DBNo);
  return b.Field->GetAsInteger();
}

// False means only that the data raises no objection; cells outside the record rows and unbound
// columns also give false.
Boolean TCustomKelGrid::DataCellReadOnly(Integer ARow, Integer ACol) const {
  if (!FDataSource || ARow < FTitleRows || ARow > GetRows() - FFooterRows - 1 || ACol < 0 || ACol >= GetCols())
    return false;
  TKelColumn* c = Columns(ACol);
  TDataSet* ds = ActiveDataSet(FDataLink);
  if (!c || c->GetFieldName().empty() || !c->GetField() || !ds || ARow - FTitleRows > RecordLimit(ds)) return false;
  TField* f = c->GetField();
  // Must come before the GetCanModify test, so that a lookup field is not reported read-only on
  // that ground.
  if (f->GetLookup()) return false;
  if (!f->GetCanModify()) return true;
  // Of the BLOB kinds, only the two memo types can be edited as cell text.
  return f->GetIsBlob() && f->GetDataType() != ftMemo && f->GetDataType() != ftFmtMemo;
}

WideString TCustomKelGrid::GetCellText(Integer ARow, Integer ACol) {
  if (ErrorRowCol(ARow, ACol)) return WideString();
  if (TCellInfo* c = FSheet.CellList()->Get(ARow * GetCols() + ACol)) return c->GetText();
  // A rich position's BLOB holds rich text: its text is that content's.
  if (RichBlobBinding(this, ARow, ACol).Field != nullptr) return BoundRichPlainText(ARow, ACol);
  if (TField* master = MasterDBField(ARow, ACol)) return GetFieldText(master);
  const Integer k = GetDBNo(ARow, ACol);
  if (k < 0) return WideString();
  // The record is read through the link's window, without scrolling.
  const Integer old = FDataLink->GetActiveRecord();
  FDataLink->SetActiveRecord(k);
  WideString text;
  try {
    text = GetFieldText(Columns(ACol)->GetField());
  } catch (...) {
    // The link must point at its former record again on failure as well, or later reads through it
    // would come from row k's record.
    FDataLink->SetActiveRecord(old);
    throw;
  }
  FDataLink->SetActiveRecord(old);
  return text;
}

}  // namespace kelbox
