// The check state of check-box cells, the selected item of combo and
// radio-button cells and the step of spin-edit cells; the first two are read
// from and written to a bound field like the text.
#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {
bool IsIntegerField(const TField* F) {
  const TFieldType t = F->GetDataType();
  return t == ftSmallint || t == ftInteger || t == ftWord;
}
}  // namespace

Boolean TCellInfo::GetChecked() const {
  const TCellBinding b = CellBinding(FOwner, FRow, FCol);
  if (b.Field != nullptr) {
    TRecordMove move(FOwner, b.DBNo);
    if (b.Field->GetDataType() == ftBoolean) return b.Field->GetAsBoolean();
    const String on = GetValueChecked();
    if (on != GetValueUnChecked()) return FOwner->GetFieldText(b.Field) == on;
  }
  const TCellRec* r = Rec();
  return r != nullptr && r->GetFlag(cfChecked);
}

void TCellInfo::SetChecked(Boolean Value) {
  if (GetChecked() == Value) return;
  CheckNil();
  FData()->SetFlag(cfChecked, Value);
  const TCellBinding b = CellBinding(FOwner, FRow, FCol);
  if (b.Field != nullptr && b.Field->GetCanModify()) {
    TRecordMove move(FOwner, b.DBNo);
    EnsureEditState(b.Field);
    const String on = GetValueChecked();
    const String off = GetValueUnChecked();
    if (b.Field->GetDataType() != ftBoolean && on != off) {
      FOwner->SetFieldText(b.Field, Value ? on : off);
    } else {
      b.Field->SetAsBoolean(Value);
    }
  }
  if (CellKind(GetCellType()).Mark != TCellMark::CheckBox) return;
  DrawSelf();
  if (!FOwner->FPhase.Assigning()) FOwner->FireCellEvents(FRow, FCol);
}

void TCellInfo::SetValueChecked(const String& Value) {
  if (GetValueChecked() == Value) return;
  CheckNil();
  FData()->SetString(rsValueChecked, Value);
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetValueUnChecked(const String& Value) {
  if (GetValueUnChecked() == Value) return;
  CheckNil();
  FData()->SetString(rsValueUnChecked, Value);
  DrawSelf();
  HideFillOptions();
}

Integer TCellInfo::GetItemIndex() const {
  const TCellType type = GetCellType();
  if (CellKind(type).Choice != TCellChoice::None && PeekItems()) {
    if (CellKind(type).Choice == TCellChoice::Index) {
      const TCellBinding b = CellBinding(FOwner, FRow, FCol);
      if (b.Field != nullptr && IsIntegerField(b.Field)) {
        TRecordMove move(FOwner, b.DBNo);
        return b.Field->GetAsInteger();
      }
    } else {
      return Side()->Items->IndexOf(GetText());
    }
  }
  const TCellRec* r = Rec();
  return r != nullptr ? r->FItemIndex : -1;
}

void TCellInfo::SetItemIndex(Integer Value) {
  // An empty list (the cell's own or, before it has one, its column's)
  // leaves everything as it is; the cell's list is only made when there is
  // something to select from.
  const TKelColumn* column = FOwner->Columns(FCol);
  const TKelStrings* have = PeekItems() ? Side()->Items : column ? column->GetItems() : nullptr;
  if (have == nullptr || have->GetCount() == 0) return;
  // The cell's own list is made first (a copy of its column's): a combo
  // cell's index is then where its text stands in it, and that is what the
  // new index is compared with.
  TKelStrings* items = GetItems();
  if (GetItemIndex() == Value) return;
  HideFillOptions();
  CheckNil();
  const Integer count = items->GetCount();
  Integer index = Value;
  if (index <= -1) index = -1;
  if (index > count - 1) index = count - 1;
  FData()->FItemIndex = index;

  TCustomKelGrid* g = FOwner;
  const TCellType type = GetCellType();
  if (CellKind(type).Choice == TCellChoice::Text && !g->FPhase.Assigning()) {
    WideString text = index == -1 ? String() : items->Get(index);
    if (g->OnSetText) {
      TTextEvent handler = g->OnSetText;
      handler(g, FRow, FCol, text);
    }
    FText = text;
    const TCellBinding b = CellBinding(g, FRow, FCol);
    if (b.Field != nullptr && b.Field->GetCanModify()) {
      TRecordMove move(g, b.DBNo);
      EnsureEditState(b.Field);
      g->SetFieldText(b.Field, text);
    }
  } else if (CellKind(type).Choice == TCellChoice::Index && !g->FPhase.Assigning()) {
    const TCellBinding b = CellBinding(g, FRow, FCol);
    if (b.Field != nullptr && b.Field->GetCanModify() && IsIntegerField(b.Field)) {
      TRecordMove move(g, b.DBNo);
      EnsureEditState(b.Field);
      b.Field->SetAsInteger(index);
    }
  }
  if (CellKind(type).Choice == TCellChoice::None) return;
  DrawSelf();
  if (CellKind(type).Choice == TCellChoice::Text && g->EditorOnCell(ectEdit, FRow, FCol, false)) {
    g->FEditors.RememberBefore(FText.Get());
    g->SetEditorText(ectEdit, FText.Get());
  }
  if (CellKind(type).Choice == TCellChoice::Index && !g->FPhase.Assigning()) g->FireCellEvents(FRow, FCol);
}

double TCellInfo::GetIncrement() const {
  if (const TCellRec* r = Rec()) return r->FIncrement;
  return Column()->FIncrement;
}

void TCellInfo::SetIncrement(double Value) {
  if (GetIncrement() == Value) return;
  CheckNil();
  FData()->FIncrement = Value;
}

}  // namespace kelbox
