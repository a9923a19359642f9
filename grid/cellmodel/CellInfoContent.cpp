// A cell's own font and item list, created on first access as copies of the
// grid's font and the column's items; and the lookup of neighbour cells.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

TFont* TCellInfo::GetFont() {
  TCellSide& side = EnsureSide();
  if (side.Font == nullptr) {
    // Copied before the handler is installed, so the copy repaints nothing.
    side.Font = new TFont;
    side.Font->Assign(*FOwner->GetFont());
    side.Font->SetOnChange([this](TObject* Sender) { FontChanged(Sender); });
  }
  return side.Font;
}

TKelStrings* TCellInfo::GetItems() {
  TCellSide& side = EnsureSide();
  if (side.Items == nullptr) {
    side.Items = new TKelStrings;
    if (TKelColumn* c = FOwner->Columns(FCol)) side.Items->Assign(c->GetItems());
    side.Items->SetOnChange([this](TObject* Sender) { ItemsChange(Sender); });
  }
  return side.Items;
}

void TCellInfo::SetFont(const TFont& Value) {
  GetFont()->Assign(Value);
  FOwner->SetEditorFont(FRow, FCol, *GetFont());
  ClearRowCaled();
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetItems(const TKelStrings& Value) {
  GetItems()->Assign(const_cast<TKelStrings*>(&Value));
}

void TCellInfo::FontChanged(TObject*) {
  if (const TCellRec* r = Rec(); r != nullptr && r->GetFlag(cfParentFont)) return;
  if (FOwner->FPhase.Assigning()) return;
  ClearRowCaled();
  DrawSelf();
  // A font changed in place reaches an open editor as a new one does.
  if (FOwner->GetEditorMode()) FOwner->SetEditorFont(FRow, FCol, *GetFont());
}

void TCellInfo::ItemsChange(TObject*) {
  const TCellType type = GetCellType();
  if (CellKind(type).Choice == TCellChoice::Text) {
    if (TCellRec* r = FData()) r->FItemIndex = -1;
  }
  // An open editor's list of this cell takes the new items.
  FOwner->EditorItemsChanged(FRow, FCol);
  ClearRowCaled();
  if (CellKind(type).Choice != TCellChoice::None) DrawSelf();
}

// ---- neighbours

Integer TCellInfo::LeftCell() const {
  return FOwner->ErrorRowCol(FRow, FCol - 1) ? -1 : FRow * FOwner->GetCols() + FCol - 1;
}

Integer TCellInfo::TopCell() const {
  return FOwner->ErrorRowCol(FRow - 1, FCol) ? -1 : (FRow - 1) * FOwner->GetCols() + FCol;
}

Integer TCellInfo::RightCell() const {
  const Integer col = FCol + GetCols();
  return FOwner->ErrorRowCol(FRow, col) ? -1 : FRow * FOwner->GetCols() + col;
}

Integer TCellInfo::BottomCell() const {
  const Integer row = FRow + GetRows();
  return FOwner->ErrorRowCol(row, FCol) ? -1 : row * FOwner->GetCols() + FCol;
}

namespace {
Integer StepFrom(const TCustomKelGrid* g, Integer Index, Integer dRow, Integer dCol) {
  if (g->GetCols() <= 0 || Index < 0) return -1;
  const Integer row = g->GetRowByIndex(Index) + dRow;
  const Integer col = g->GetColByIndex(Index) + dCol;
  return g->ErrorRowCol(row, col) ? -1 : row * g->GetCols() + col;
}
}  // namespace

Integer TCellInfo::LeftCellByIndex(Integer Index) const { return StepFrom(FOwner, Index, 0, -1); }
Integer TCellInfo::TopCellByIndex(Integer Index) const { return StepFrom(FOwner, Index, -1, 0); }
Integer TCellInfo::RightCellByIndex(Integer Index) const { return StepFrom(FOwner, Index, 0, 1); }
Integer TCellInfo::BottomCellByIndex(Integer Index) const { return StepFrom(FOwner, Index, 1, 0); }

TCellInfo* TCellInfo::GetLeftCell() const { return FOwner->FSheet.CellList()->Get(LeftCell()); }
TCellInfo* TCellInfo::GetTopCell() const { return FOwner->FSheet.CellList()->Get(TopCell()); }
TCellInfo* TCellInfo::GetRightCell() const { return FOwner->FSheet.CellList()->Get(RightCell()); }
TCellInfo* TCellInfo::GetBottomCell() const { return FOwner->FSheet.CellList()->Get(BottomCell()); }

}  // namespace kelbox
