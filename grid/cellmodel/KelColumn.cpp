// Column lifetime, defaults, copying, name and bound field.
#include "grid/cellmodel/KelColumn.h"

#include <algorithm>

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellAttributes.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordRewrite.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

TKelColumn::TKelColumn(TCustomKelGrid* Grid) : FGrid(Grid) {
  CustomFilterTextList = std::make_unique<TStringList>();
  FItems = std::make_unique<TKelStrings>();
  FItems->SetOnChange([this](TObject* Sender) { ItemsChange(Sender); });
  FGraphic = std::make_unique<TPicture>();
  FGraphic->SetOnChange([this](TObject* Sender) { PictureChange(Sender); });
  FTitle = std::make_unique<TKelColumnTitle>(this);
  SetDefault();
}

// The name list may already be gone, hence the test. The change handlers hold this column's
// pointer and are removed before its members are destroyed; the releases give back the holds taken
// on the kept records.
TKelColumn::~TKelColumn() {
  if (!FName.empty() && FGrid->FSheet.ColumnNameList()) FGrid->FSheet.ColumnNameList()->Delete(AnsiUpperCase(FName));
  FItems->SetOnChange(nullptr);
  FGraphic->SetOnChange(nullptr);
  for (TSharedCellRec* r : FSharedRecords) r->Release();
}

// Finds or makes a shared record equal to Rec, keeping the latest used in front: with A, B, C, D
// kept, a match on C reorders them to C, A, B, D. The column has one hold on each kept record, and
// none is taken here for the caller.
TSharedCellRec* TKelColumn::SharedRecordLike(const TCellRec& Rec) {
  // A column's cells mostly start from one or two records.
  constexpr size_t Kept = 4;
  for (size_t i = 0; i < FSharedRecords.size(); ++i) {
    TSharedCellRec* r = FSharedRecords[i];
    if (!SameCellRec(r->Rec, Rec)) continue;
    std::rotate(FSharedRecords.begin(), FSharedRecords.begin() + static_cast<std::ptrdiff_t>(i),
                FSharedRecords.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    return r;
  }
  TSharedCellRec* made = TSharedCellRec::Make(Rec);
  made->Hold();
  // When the list is full the least recently used record loses the column's hold: adding E to A,
  // B, C, D leaves E, A, B, C.
  if (FSharedRecords.size() == Kept) {
    FSharedRecords.back()->Release();
    FSharedRecords.pop_back();
  }
  FSharedRecords.insert(FSharedRecords.begin(), made);
  return made;
}

// Swaps kept records for their replacements after a rewrite. The new one is held before the old is
// released, and the break stops a replacement from being matched again by a later pair.
void TKelColumn::FollowSharedRecords(const std::vector<std::pair<TSharedCellRec*, TSharedCellRec*>>& Map) {
  for (TSharedCellRec*& kept : FSharedRecords)
    for (const auto& [from, to] : Map)
      if (kept == from) {
        to->Hold();
        kept->Release();
        kept = to;
        break;
      }
}

void TKelColumn::SetDefault() { TCellAttributes::ColumnDefaults(*this); }

// The old adapter is detached before the new one is attached, and a null Adapter just removes it.
void TKelColumn::SetColumnAdapter(std::shared_ptr<IColumnAdapter> Adapter) {
  if (FColumnAdapter) FColumnAdapter->Detach();
  FColumnAdapter = std::move(Adapter);
  if (FColumnAdapter) FColumnAdapter->Attach(this);
}

void TKelColumn::HideGridEditor() {
  if (FGrid->GetRealCol() == FIndex && FGrid->FEditors.EditorMode()) FGrid->HideEditor();
}

void TKelColumn::SetItems(const TKelStrings& Value) { FItems->Assign(const_cast<TKelStrings*>(&Value)); }

// Passes the new list to the cells of this column that have items of their own. Cells are stored
// row by row, so with 5 columns the cell at row 2, column 3 is number 13.
void TKelColumn::ItemsChange(TObject*) {
  if (FAssigning || FGrid->FPhase.Assigning()) return;
  TUpdateBatch batch(*FGrid);
  for (Integer r = 0; r < FGrid->GetRows(); ++r) {
    TCellInfo* cell = FGrid->FSheet.CellList()->Get(r * FGrid->GetCols() + FIndex);
    if (cell != nullptr && cell->PeekItems()) cell->SetItems(*FItems);
  }
}

void TKelColumn::SetGraphic(TPicture* Value) { FGraphic->Assign(Value); }

// The same for pictures. Cells without one of their own are passed over.
void TKelColumn::PictureChange(TObject*) {
  if (FAssigning || FGrid->FPhase.Assigning()) return;
  TUpdateBatch batch(*FGrid);
  for (Integer r = 0; r < FGrid->GetRows(); ++r) {
    TCellInfo* cell = FGrid->FSheet.CellList()->Get(r * FGrid->GetCols() + FIndex);
    if (cell != nullptr && cell->PeekGraphic()) cell->SetGraphic(FGraphic.get());
  }
}

// Names are unique without regard to case, since the list is keyed by the upper-case form. While
// the grid is assigning, the newcomer wins: the former holder is renamed to empty, which also
// frees the key.
void TKelColumn::SetName(const WideString& Value) {
  if (Value == FName) return;
  TNameList* names = FGrid->FSheet.ColumnNameList();
  if (!Value.empty()) {
    void* data = nullptr;
    if (names->Find(AnsiUpperCase(Value), data)) {
      // The key is taken whoever holds it: a change of this column's own
      // name in letter case only is refused like any other duplicate.
      if (!FGrid->FPhase.Assigning()) {
        FGrid->MessageBox(Format(SDuplicateColumnName, {Value}), SErrorCaption, MB_ICONINFORMATION);
        return;
      }
      auto* holder = static_cast<TKelColumn*>(NameDataObject(data));
      if (holder != this) holder->SetName(WideString());
    }
  }
  // The old key goes before the new one is added. While assigning, "qty" may become "Qty" with the
  // same key, and the reverse order would delete the entry just made.
  if (!FName.empty()) names->Delete(AnsiUpperCase(FName));
  if (!Value.empty()) names->Insert(AnsiUpperCase(Value), NewNameData(this));
  FName = Value;
}

// The name is kept even when the dataset has no such field, with FField then set to whatever the
// lookup gave.
void TKelColumn::SetFieldName(const WideString& Value) {
  FFieldName = Value;
  // The field of the bound dataset with that name; none without one.
  BindField(FGrid->FindDataSetField(Value));
  if (FGrid->FCounters.UpdateCount() == 0) FGrid->Invalidate();
  FGrid->FColumnUserDefined = true;
}

void TKelColumn::BindField(TField* Field) {
  FField = Field;
  // The dataset may close or go after the grid has let go of its source,
  // when nothing else tells the grid its fields are freed.
  if (Field) Field->FreeNotification(FGrid);
}

void TKelColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean And2,
                                 TFilterCondition Condition2, const WideString& Value2, Boolean IsNumber) {
  CustomFilter.Condition1 = Condition1;
  CustomFilter.Value1 = Value1;
  CustomFilter.And2 = And2;
  CustomFilter.Condition2 = Condition2;
  CustomFilter.Value2 = Value2;
  CustomFilter.IsNumber = IsNumber;
}

void TKelColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean IsNumber) {
  // And2 and Value2 are passed back unchanged, so the short form resets just the second condition.
  SetCustomFilter(Condition1, Value1, CustomFilter.And2, fcNone, CustomFilter.Value2, IsNumber);
}

void TKelColumn::SetTop10Filter(Boolean MaxTop, Integer Value, Boolean Item) {
  Top10Filter.MaxTop = MaxTop;
  Top10Filter.Value = Value;
  Top10Filter.Item = Item;
}

// Copies the column's defaults first and then carries them into its existing cells. A null source
// or the column itself changes nothing.
void TKelColumn::Assign(const TKelColumn* Source) {
  if (Source == nullptr || Source == this) return;
  const TKelColumn& s = *Source;
  FilterType = s.FilterType;
  FTitle->Assign(*s.FTitle);
  TCellAttributes::CopyColumnDefaults(*this, s);
  // Keeps both change handlers from updating the cells now; the loop below does that.
  FAssigning = true;
  FItems->Assign(s.FItems.get());
  FGraphic->Assign(s.FGraphic.get());
  FAssigning = false;
  SetWidth(s.FWidth);
  SetVisible(s.FVisible);
  SetFieldName(s.FFieldName);

  TUpdateBatch batch(*FGrid, TBatchEnd::Quiet);
  TRecordRewrite rewrite;
  for (Integer row = 0; row < FGrid->GetRows(); ++row) {
    TCellInfo* cell = FGrid->FSheet.CellList()->Get(row * FGrid->GetCols() + FIndex);
    if (cell == nullptr) continue;
    if (cell->PeekItems()) cell->GetItems()->Assign(FItems.get());
    if (cell->PeekGraphic()) cell->SetGraphic(FGraphic.get());
    // A cell without a record has nothing to rewrite and is done once its items and picture are
    // set.
    if (cell->Rec() == nullptr) continue;
    rewrite.Apply(*cell, [&](TCellRec& r) {
      TCellAttributes::PushColumnDefaults(r, s);
      r.SetFlag(cfCtl3D, false);
    });
    cell->SetItems(*s.FItems);
  }
  // The rewrite may have replaced records the column keeps for new cells, so its list follows the
  // same map.
  FollowSharedRecords(rewrite.Map());
  batch.Close();
  // Repaints from this column's left edge to the grid's right end, as a new width also moves the
  // columns after it.
  FGrid->InvalidateRect(Rect(ClientEdge(FGrid->GetMinColsW(FIndex - 1), FGrid->FMargins.Left(), FGrid->FView.LeftOff()),
                             0, ClientEdge(FGrid->FGridWidth, 0, FGrid->FView.LeftOff()), FGrid->GetHeight()),
                        false);
}

}  // namespace kelbox
