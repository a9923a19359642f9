// The text of a cell: reading it (editor, bound field or stored text) and
// writing it with dataset write-back, formula and editor upkeep, the sort
// mark and the change events; the left/right text pair and the cell name.
#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

bool TCellInfo::StoredTextIfPlain(std::u16string_view& Text) const {
  const TCustomKelGrid* g = FOwner;
  if (!g->FPhase.LoadText() && g->FEditors.EditorMode()) return false;
  if (CellKind(GetCellType()).RichText) return false;
  if (CellBinding(FOwner, FRow, FCol).Field != nullptr) return false;
  Text = FText.View();
  return true;
}

String TCellInfo::GetText() const {
  TCustomKelGrid* g = FOwner;
  const TCellType type = GetCellType();
  if (!g->FPhase.LoadText() && g->FEditors.EditorMode()) {
    if (g->EditorOnCell(ectEdit, FRow, FCol, true)) return g->GetEditorText(ectEdit);
    if (g->EditorOnCell(ectMemo, FRow, FCol, true)) return g->GetEditorText(ectMemo);
    if (CellKind(type).RichText && g->EditorOnCell(ectRichEdit, FRow, FCol, true)) return g->GetEditorText(ectRichEdit);
  }
  const TCellBinding b = CellBinding(g, FRow, FCol);
  // A rich cell's bound BLOB holds rich text: its text is that content's.
  if (b.Field != nullptr && !(CellKind(type).RichText && RichBlobBinding(g, FRow, FCol).Field != nullptr)) {
    TRecordMove move(g, b.DBNo);
    return g->GetFieldText(b.Field);
  }
  if (CellKind(type).RichText) {
    if (g->EditorOnCell(ectRichEdit, FRow, FCol, true)) return g->GetEditorText(ectRichEdit);
    return g->RichPlainText(this);
  }
  return FText.Get();
}

String TCellInfo::GetDisplayText() const { return FOwner->CellDisplayText(FRow, FCol); }

void TCellInfo::SetNumber(Boolean Value) {
  // The flag as stored: a formula's own evaluation sets it, so asking the
  // formula to be brought up to date here would go round.
  const TCellRec* rec = Rec();
  if ((rec != nullptr && rec->GetPacked(pf::IsNumber) != 0) == Value) return;
  // Numbers set through the typed setters are common: such a cell keeps
  // sharing a record with the column's other numbers.
  TKelColumn* column = FOwner->Columns(FCol);
  if (TSharedCellRec* shared = SharedRecord(); shared != nullptr && column != nullptr) {
    TCellRec changed;
    changed.CopyFrom(shared->Rec);
    changed.SetPacked(pf::IsNumber, Value ? 1 : 0);
    ShareRecord(column->SharedRecordLike(changed));
    return;
  }
  CheckNil();
  FData()->SetPacked(pf::IsNumber, Value ? 1 : 0);
}

// The line editor open on the cell takes the text it now starts from.
void TCellInfo::SyncLineEditor(TCustomKelGrid* g, Integer Row, Integer Col, const String& Text) {
  if (!g->EditorOnCell(ectEdit, Row, Col, false)) return;
  g->FEditors.RememberBefore(Text);
  g->SetEditorText(ectEdit, Text);
}

void TCellInfo::SetText(const String& Value) {
  TCustomKelGrid* g = FOwner;
  const Integer row = FRow;
  const Integer col = FCol;
  // The text before the write: for a bound cell the field answers the new
  // value once it is written back, so the old formula is taken now.
  const String oldText = GetText();
  if (oldText == Value) return;
  HideFillOptions();
  // A text alone is no reason for a record of the cell's own.
  TakeDefaultRecord();
  SetNumber(false);

  // Write-back to a bound field; a failure here leaves the stored text as
  // it was. A rich cell's BLOB takes the rich content made below instead.
  const TCellBinding richBlob = RichBlobBinding(g, row, col);
  if ((!g->FPhase.Assigning() || g->FPhase.StreamLoading()) && !(richBlob.Field != nullptr && !g->FPhase.Assigning())) {
    const TCellBinding b = CellBinding(g, row, col);
    if (b.Field != nullptr && b.DBNo == -1) {
      EnsureEditState(b.Field);
      g->SetFieldText(b.Field, Value);
      SyncLineEditor(g, row, col, Value);
    } else if (b.Field != nullptr && b.Field->GetCanModify()) {
      TRecordMove move(g, b.DBNo);
      // On an exception only the record is put back (by the destructor):
      // a half-written record is not posted.
      EnsureEditState(b.Field);
      g->SetFieldText(b.Field, Value);
      SyncLineEditor(g, row, col, Value);
      if (move.Moved() || g->FPhase.StreamLoading()) {
        if (TDataSet* ds = b.Field->GetDataSet()) ds->Post();
      }
      move.Restore();
    }
  }

  if (IsFormulaText(oldText)) {
    if (!IsFormulaText(Value)) g->DeleteFormulaCell(this);
    g->DeleteFormulaCellList(row, col, oldText, false);
  }

  FText = Value;
  // A cell shows either its text or a left/right text pair.
  if (!Value.empty() && (!GetLeftText().empty() || !GetRightText().empty())) {
    FData()->SetString(rsLeftText, String());
    FData()->SetString(rsRightText, String());
  }

  const TCellType type = GetCellType();
  if (!g->FPhase.Assigning()) {
    if (CellKind(type).Choice == TCellChoice::Text && PeekItems()) {
      FData()->FItemIndex = Side()->Items->IndexOf(GetText());
    } else if (CellKind(type).RichText) {
      if (g->EditorOnCell(ectRichEdit, row, col, false)) {
        g->SetEditorText(ectRichEdit, FText.Get());
        g->FEditors.RememberRichBefore([&](TMemoryStream* before) {
          g->SaveRichEditorLines(before);
          if (richBlob.Field != nullptr) WriteBoundBlob(g, richBlob, before);
        });
      } else {
        SetRichText(FText.Get());
      }
    }
  }

  DrawSelf();

  if (g->EditorOnCell(ectEdit, row, col, false)) {
    g->FEditors.RememberBefore(FText.Get());
    g->SetEditorText(ectEdit, FText.Get());
  } else if (g->EditorOnCell(ectMemo, row, col, false)) {
    g->FEditors.RememberBefore(FText.Get());
    g->SetEditorText(ectMemo, FText.Get());
  }

  if (!g->FPhase.Assigning() && col == g->FRanges.SortCol()) {
    g->FRanges.SortCol() = -1;
    if (g->FTopPanel != nullptr) g->InvalidateTopPanel();
  }

  SetNumber(false);

  if (IsFormulaText(Value)) {
    g->AddFormulaCell(this);
    g->AddFormulaCellList(row, col, Value);
    if (g->FCounters.UpdateCount() == 0) EvaluateFormula();
  }
  g->UpdateFormulaFromCell(row, col);

  // Nothing of the cell is used from here on: a handler may free it.
  if (!g->FPhase.Assigning()) g->FireCellEvents(row, col);
}

void TCellInfo::HideEditor() {
  if (FOwner->FEditors.EditorMode() && FOwner->FView.Row() == FRow && FOwner->FView.Col() == FCol) FOwner->HideEditor();
}

const std::shared_ptr<ICellAdapter>& TCellInfo::GetCellAdapter() const {
  static const std::shared_ptr<ICellAdapter> none;
  return Side() ? Side()->CellAdapter : none;
}

void TCellInfo::SetCellAdapter(std::shared_ptr<ICellAdapter> Value) {
  if (Value == nullptr && Side() == nullptr) return;
  TCellSide& side = EnsureSide();
  if (side.CellAdapter) side.CellAdapter->Detach();
  side.CellAdapter = std::move(Value);
  if (side.CellAdapter) side.CellAdapter->Attach(this);
}

void TCellInfo::SetLeftText(const String& Value) {
  if (GetLeftText() == Value) return;
  HideEditor();
  CheckNil();
  FData()->SetString(rsLeftText, Value);
  if (!Value.empty()) SetText(String());
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetRightText(const String& Value) {
  if (GetRightText() == Value) return;
  HideEditor();
  CheckNil();
  FData()->SetString(rsRightText, Value);
  if (!Value.empty()) SetText(String());
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetName(const String& Value) {
  const String current = GetName();
  if (Value == current) return;
  TNameList* names = FOwner->FSheet.NameList();
  if (Value.empty()) {
    names->Delete(AnsiUpperCase(current));
    CheckNil();
    FData()->SetString(rsName, String());
    return;
  }
  void* data = nullptr;
  if (names->Find(AnsiUpperCase(Value), data)) {
    auto* holder = static_cast<TCellInfo*>(NameDataObject(data));
    // The entry found may be this cell's own (a change of letter case only):
    // then renaming goes on.
    if (holder != this) {
      if (!GetLoading()) {
        FOwner->MessageBox(Format(SDuplicateCellName, {Value}), SErrorCaption, MB_ICONINFORMATION);
        return;
      }
      holder->SetName(String());
    }
  }
  if (!current.empty()) names->Delete(AnsiUpperCase(current));
  names->Insert(AnsiUpperCase(Value), NewNameData(this));
  CheckNil();
  FData()->SetString(rsName, Value);
}

}  // namespace kelbox
