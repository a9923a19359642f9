// Dataset binding: the links, the data source properties, activation of
// the detail dataset and the data events (rows are rebuilt in
// BindingRows.cpp, the binding queries live in BindingQueries.cpp).
#include <algorithm>

#include "grid/cellmodel/CellBinding.h"
#include "grid/data/BindingBlob.h"
#include "grid/data/BindingLink.h"
#include "platform/data/FieldKinds.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

// The grid's AfterRefresh handler, a named type so that a dataset's
// current handler can be recognised as a grid's.
struct TRefreshHook {
  TKelGridBinding* Binding;
  void operator()(TDataSet* DataSet) const { Binding->FGrid->DBAfterRefresh(DataSet); }
};

// ---------------------------------------------------------------- the link

TKelGridDataLink::TKelGridDataLink(TCustomKelGrid* Grid) : FGrid(Grid) { SetVisualControl(true); }

Boolean TKelGridDataLink::GridGoing() const { return FGrid->HasState(csDestroying); }

void TKelGridDataLink::ActiveChanged() {
  if (GridGoing()) return;
  if (GetActive() && GetDataSet() && GetDataSet()->GetIsUnidirectional()) DatabaseError(SDataSetUnidirectional);
  FGrid->LinkActive(this, GetActive());
}

void TKelGridDataLink::DataSetChanged() {
  if (!GridGoing()) FGrid->DataChanged(this);
}

void TKelGridDataLink::DataSetScrolled(Integer) {
  if (!GridGoing()) FGrid->DataScroll(this);
}

void TKelGridDataLink::EditingChanged() {
  // Only a change of state that comes from the user's hand on the grid
  // (a press held on it) opens or closes its editor; a state change from
  // code or another control leaves the editor alone.
  if (GridGoing() || FGrid->FPhase.EditChanging() || !FGrid->HandleAllocated() || GetCapture() != FGrid->GetHandle())
    return;
  const auto changing = FGrid->FPhase.Enter(TLifePhase::psEditChanging);
  TCustomKelGrid& g = *FGrid;
  const Boolean master = this != g.FDataLink;
  const Boolean body = !master && g.IsBodyDBCell(g.FView.Row(), g.FView.Col());
  if (!(g.IsMasterDBCell(g.FView.Row(), g.FView.Col()) || body) || !GetDataSet()) return;
  if (GetDataSet()->GetState() == dsEdit) {
    // Someone else put the record into edit state: the editor opens on it.
    if (body) g.SetRow(g.GetRowByActiveRecord(GetActiveRecord()));
    g.ShowCell(g.FView.Row(), g.FView.Col());
    g.Edit();
  } else {
    g.HideEditor();
  }
}

void TKelGridDataLink::FocusControl(TField*& Field) {
  if (GridGoing() || this != FGrid->FDataLink || !Field) return;
  FGrid->SetSelectedField(Field);
  if (FGrid->AcquireFocus()) {
    Field = nullptr;
    FGrid->ShowEditor();
  }
}

void TKelGridDataLink::UpdateData() {
  TCustomKelGrid& g = *FGrid;
  if (!GridGoing() && g.FEditors.EditorMode() && g.FEditors.EditType() == ectRichEdit &&
      g.EditorOnCell(ectRichEdit, g.FView.Row(), g.FView.Col(), false)) {
    // A rich editor on a BLOB field: the record takes the edited rich
    // content, never its plain text.
    const TCellBinding b = RichBlobBinding(&g, g.FView.Row(), g.FView.Col());
    if (auto* blob = dynamic_cast<TBlobField*>(b.Field)) {
      FModified = false;
      // Only the record being written takes it.
      if (b.DBNo != -1 && b.DBNo != GetActiveRecord()) return;
      if (g.GetEditorText(ectRichEdit) == g.FEditors.BeforeText()) return;
      TDataSet* ds = blob->GetDataSet();
      if (!ds || (ds->GetState() != dsEdit && ds->GetState() != dsInsert)) return;
      TMemoryStream bytes;
      g.SaveRichEditorLines(&bytes);
      bytes.SetPosition(0);
      blob->LoadFromStream(&bytes);
      return;
    }
  }
  if (!FModified && !GridGoing() && g.FEditors.EditorMode() &&
      g.EditorOnCell(g.FEditors.EditType(), g.FView.Row(), g.FView.Col(), false)) {
    // The dataset takes its record's values (a post or a refresh while the
    // editor is open): the text typed so far is the cell's value and must
    // not be lost with the old record buffer.
    g.FEditors.KeepEditText(g.GetEditorText(g.FEditors.EditType()));
    FModified = g.FEditors.EditText() != g.FEditors.BeforeText();
  }
  if (!FModified) return;
  FModified = false;
  if (g.ErrorRowCol(g.FView.Row(), g.FView.Col())) return;
  auto editing = [](TField* F) {
    TDataSet* ds = F ? F->GetDataSet() : nullptr;
    return ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
  };
  TField* field = g.MasterDBField(g.FView.Row(), g.FView.Col());
  if (!field && g.IsBodyDBCell(g.FView.Row(), g.FView.Col())) field = g.Columns(g.FView.Col())->GetField();
  if (editing(field)) g.SetFieldText(field, g.FEditors.EditText());
}

void TKelGridDataLink::LayoutChanged() {
  if (!GridGoing()) FGrid->LayoutChanged(this);
}

void TKelGridDataLink::RecordChanged(TField* Field) {
  if (GridGoing() || FGrid->FView.Row() < 0 || FGrid->FView.Row() >= FGrid->GetRows()) return;
  // The one cell of the current row that shows the field is repainted.
  const bool master = this != FGrid->FDataLink;
  for (Integer c = 0; c < FGrid->GetCols(); ++c) {
    TField* shown = FGrid->MasterDBField(FGrid->FView.Row(), c);
    if (!master && !shown && FGrid->IsBodyDBCell(FGrid->FView.Row(), c)) shown = FGrid->Columns(c)->GetField();
    if ((Field && shown == Field) || (!Field && !FGrid->MasterDBField(FGrid->FView.Row(), c))) {
      if (!FGrid->FPhase.EditChanging()) FGrid->RefreshCell(FGrid->FView.Row(), c);
      return;
    }
  }
}

// ---------------------------------------------------------------- the helper

TKelGridBinding::TKelGridBinding(TCustomKelGrid* Grid) : TComponent(nullptr), FGrid(Grid) {}

TKelGridBinding::~TKelGridBinding() {
  Unhook();
  // The links leave their sources without telling the grid.
  FDetail.reset();
  FMaster.reset();
}

TKelGridDataLink* TKelGridBinding::Detail() {
  if (!FDetail) FDetail = std::make_unique<TKelGridDataLink>(FGrid);
  return FDetail.get();
}

TKelGridDataLink* TKelGridBinding::Master() {
  if (!FMaster) FMaster = std::make_unique<TKelGridDataLink>(FGrid);
  return FMaster.get();
}

void TKelGridBinding::Watch(TComponent* Source, TComponent* Old) {
  if (Old && Old != Source) Old->RemoveFreeNotification(this);
  if (Source) Source->FreeNotification(this);
}

void TKelGridBinding::Hook(TDataSet* DataSet) {
  if (DataSet == FHooked) return;
  Unhook();
  if (!DataSet) return;
  const TDataSetNotifyEvent& current = DataSet->GetAfterRefresh();
  const TRefreshHook* mine = current.target<TRefreshHook>();
  FOld = mine && mine->Binding == this ? TDataSetNotifyEvent() : current;
  DataSet->SetAfterRefresh(TRefreshHook{this});
  FHooked = DataSet;
  DataSet->FreeNotification(this);
}

void TKelGridBinding::Unhook() {
  TDataSet* ds = FHooked;
  if (!ds) return;
  FHooked = nullptr;
  ds->RemoveFreeNotification(this);
  const TRefreshHook* top = ds->GetAfterRefresh().target<TRefreshHook>();
  if (top && top->Binding == this) {
    ds->SetAfterRefresh(FOld);
  } else {
    // Another grid hooked the dataset after this one: this grid's handler
    // sits in that grid's kept handler (or further down); take it out.
    for (const TRefreshHook* h = top; h;) {
      TKelGridBinding* other = h->Binding;
      const TRefreshHook* next = other->FOld.target<TRefreshHook>();
      if (next && next->Binding == this) {
        other->FOld = FOld;
        break;
      }
      h = next;
    }
  }
  FOld = TDataSetNotifyEvent();
}

void TKelGridBinding::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FHooked) {
    FHooked = nullptr;
    FOld = TDataSetNotifyEvent();
  }
  if (AComponent == FGrid->FDataSource) FGrid->FDataSource = nullptr;
  if (AComponent == FGrid->FMasterDataSource) FGrid->FMasterDataSource = nullptr;
}

void TCustomKelGrid::TBindingDeleter::operator()(TKelGridBinding* Binding) const { delete Binding; }

TKelGridBinding* TCustomKelGrid::Binding() {
  if (!FBinding) FBinding.reset(new TKelGridBinding(this));
  return FBinding.get();
}

// ---------------------------------------------------------------- sources

void TCustomKelGrid::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (Value && Value->GetDataSet() && Value->GetDataSet()->GetIsUnidirectional()) DatabaseError(SDataSetUnidirectional);
  TKelGridBinding* b = Binding();
  b->Watch(Value, FDataSource);
  TKelGridDataLink* link = b->Detail();
  FDataLink = link;
  {
    const auto hold = FCounters.Hold();
    if (TDataSet* old = link->GetDataSet()) {
      const auto buffer = FCounters.Guard(TUpdateCounters::gkUpdateBuffer);
      old->DisableControls();
      link->SetBufferCount(1);
      old->EnableControls();
    }
    // The old dataset gets its AfterRefresh handler back before the new one
    // is hooked.
    b->Unhook();
    FDataSource = Value;
    link->SetDataSource(Value);
    if (Value && Value->GetDataSet()) b->Hook(Value->GetDataSet());
    UpdateFields();
  }
  if (FCounters.UpdateCount() == 0 && GetVisible()) Invalidate();
}

void TCustomKelGrid::SetMasterDataSource(TDataSource* Value) {
  if (Value == FMasterDataSource) return;
  if (Value && Value->GetDataSet() && Value->GetDataSet()->GetIsUnidirectional()) DatabaseError(SDataSetUnidirectional);
  TKelGridBinding* b = Binding();
  b->Watch(Value, FMasterDataSource);
  {
    const auto hold = FCounters.Hold();
    FMasterDataSource = Value;
    b->Master()->SetDataSource(Value);
  }
  if (FCounters.UpdateCount() == 0 && GetVisible()) Invalidate();
}

// ---------------------------------------------------------------- activation

void TCustomKelGrid::SetLinkBufferCount(Integer Count) {
  TDataSet* ds = FDataLink ? FDataLink->GetDataSet() : nullptr;
  const auto buffer = FCounters.Guard(TUpdateCounters::gkUpdateBuffer);
  if (ds) ds->DisableControls();
  try {
    FDataLink->SetBufferCount(Count);
  } catch (...) {
    if (ds) ds->EnableControls();
    throw;
  }
  if (ds) ds->EnableControls();
}

void TCustomKelGrid::WalkToLastRecord(TDataSet* DataSet) {
  // A dataset that fetches on demand knows its full record count only
  // once it has been to its end.
  if (DataSet->GetState() != dsBrowse) return;
  FGettingCount = true;
  DataSet->DisableControls();
  try {
    const TBookmark bm = DataSet->GetBookmark();
    DataSet->Last();
    if (DataSet->BookmarkValid(bm)) DataSet->GotoBookmark(bm);
  } catch (...) {
    DataSet->EnableControls();
    FGettingCount = false;
    throw;
  }
  DataSet->EnableControls();
  FGettingCount = false;
}

void TCustomKelGrid::LinkActive(TDataLink* Link, Boolean Value) {
  if (FBinding && Link == FBinding->MasterIfAny()) {
    Invalidate();
    return;
  }
  TDataSet* ds = Link->GetDataSet();
  if (Value) {
    const auto hold = FCounters.Hold();
    const Boolean userDefined = FColumnUserDefined;
    if (userDefined || FTitleRows >= 1 || FFooterRows >= 1) {
      for (Integer c = 0; c < GetCols(); ++c) Columns(c)->SetFieldName(Columns(c)->GetFieldName());
    } else if (ds) {
      // The automatic layout: one column per visible field, in field order.
      std::vector<TField*> shown;
      for (Integer i = 0; i < ds->GetFieldCount(); ++i)
        if (ds->GetFields(i)->GetVisible()) shown.push_back(ds->GetFields(i));
      if (static_cast<Integer>(shown.size()) != GetCols()) SetCols(static_cast<Integer>(shown.size()));
      for (Integer c = 0; c < GetCols() && c < static_cast<Integer>(shown.size()); ++c) {
        Columns(c)->SetFieldName(shown[static_cast<size_t>(c)]->GetFieldName());
        Columns(c)->GetTitle()->SetCaption(shown[static_cast<size_t>(c)]->GetDisplayLabel());
      }
    }
    FColumnUserDefined = userDefined;
  }
  // The viewer's data-aware controls let go of the source whose dataset
  // opened or closed.
  if (const TBlobViewerProvider provider = GetBlobViewerProvider())
    if (TBlobViewerIntf* v = provider(this, false)) v->Unbind();
  if (Value && ds) WalkToLastRecord(ds);
  UpdateRows(GetRows(), FTitleRows, FFooterRows);
  if (Value) {
    const Integer records = GetRows() - FTitleRows - FFooterRows;
    if (records != Link->GetBufferCount()) SetLinkBufferCount(records);
    if (ds && ds->GetActive() && ds->GetState() != dsEdit && ds->GetState() != dsInsert &&
        (FView.Col() == -1 || FView.Row() == -1) && GetCols() > 0) {
      // The focus comes to the dataset's record as a move by the user
      // would bring it, with its events and the BLOB viewer following.
      SetCol(0);
      SetRow(std::clamp(ds->GetRecNo() + FTitleRows - 1, 0, GetRows() - 1));
      FInSetRow = false;
    }
    UpdateFormula(false);
  } else {
    if (Link == FDataLink && Link->GetBufferCount() != 1) {
      const auto buffer = FCounters.Guard(TUpdateCounters::gkUpdateBuffer);
      Link->SetBufferCount(1);
      if (ds) ds->UpdateBufferCount();
    }
    UpdateFields();
    UpdateFormula(false);
  }
}

void TCustomKelGrid::DBAfterRefresh(TDataSet* DataSet) {
  if (DataSet->GetActive()) WalkToLastRecord(DataSet);
  if (FBinding && FBinding->GetHooked() == DataSet) {
    // The handler found when hooking runs after the grid's own work.
    const TDataSetNotifyEvent old = FBinding->FOld;
    if (old) old(DataSet);
  }
}

// ---------------------------------------------------------------- data events

void TCustomKelGrid::DataChanged(TDataLink* Link) { InternalDataChanged(Link, FTitleRows, FFooterRows); }

void TCustomKelGrid::InternalDataChanged(Integer OldTitleRows, Integer OldFooterRows) {
  if (FDataLink) InternalDataChanged(FDataLink, OldTitleRows, OldFooterRows);
}

void TCustomKelGrid::InternalDataChanged(TDataLink* Link, Integer OldTitleRows, Integer OldFooterRows) {
  if (!HandleAllocated() || FCounters.UpdateBufferCount()) return;
  if (Link != FDataLink) {
    Invalidate();
    return;
  }
  if (FGettingCount) return;
  if (FInSetRow) {
    FInSetRow = false;
    Invalidate();
    return;
  }
  const Integer n = RealRows();
  const Boolean changed = UpdateRows(n, OldTitleRows, OldFooterRows);
  const Integer records = (changed ? GetRows() : n) - FTitleRows - FFooterRows;
  if (records >= 1 && records != Link->GetBufferCount()) SetLinkBufferCount(records);
  DataScroll(Link);
  if (FCounters.UpdateCount() == 0) {
    UpdateFormula(false);
    if (GetVisible()) Invalidate();
  }
}

void TCustomKelGrid::DataScroll(TDataLink* Link) {
  if (Link != FDataLink) {
    Invalidate();
    return;
  }
  if (FInSetRow) {
    FInSetRow = false;
    return;
  }
  TDataSet* ds = Link->GetDataSet();
  if (!ds || !ds->GetActive() || GetCols() <= 0) return;
  const Integer row = GetRowByActiveRecord(Link->GetActiveRecord());
  if (row < 0 || row >= GetRows()) return;
  if (FView.Col() < 0) FView.SetCol(0);
  if (ds->GetState() == dsInsert) {
    // The new record is not left through the focus machinery, which would
    // drop it again.
    FView.MoveTo(row, FView.Col());
  } else if (row != FView.Row()) {
    SetRow(row);
  }
  FInSetRow = false;
  ShowCell(FView.Row(), FView.Col());
  Invalidate();
  if (ds->GetState() == dsEdit || ds->GetState() == dsInsert) {
    if (ds->GetState() == dsInsert && FOptions.Contains(kgoRowSelect)) SelectRow();
    // The editor opens only where the user is: a record another control
    // put into edit does not take the focus from that control. It behaves
    // as one opened by typing, so the arrows still leave the record.
    const HWND focus = GetFocus();
    if (HandleAllocated() && focus && (focus == GetHandle() || IsChild(GetHandle(), focus)) && !FEditors.EditorMode()) {
      if (FKeyFired) {
        PostMessage(GetHandle(), WM_SHOWEDITOR, 1, 0);
      } else {
        Edit();
        if (FEditors.EditorMode()) FEditors.MarkDirectInput();
      }
    }
  }
}

void TCustomKelGrid::LayoutChanged(TDataLink* Link) {
  if (FColumnUserDefined || !Link) return;
  TDataSet* ds = Link->GetDataSet();
  if (!ds) return;
  const Boolean userDefined = FColumnUserDefined;
  for (Integer c = 0; c < GetCols(); ++c) {
    TKelColumn* col = Columns(c);
    if (col->GetFieldName().empty()) continue;
    if (TField* f = ds->FindField(col->GetFieldName())) col->GetTitle()->SetCaption(f->GetDisplayLabel());
  }
  FColumnUserDefined = userDefined;
}

void TCustomKelGrid::PostDataSet() {
  TDataSet* ds = FDataLink ? FDataLink->GetDataSet() : nullptr;
  if (!ds || (ds->GetState() != dsEdit && ds->GetState() != dsInsert)) return;
  ds->UpdateRecord();
  if (ds->GetState() != dsEdit && ds->GetState() != dsInsert) return;
  // The post without the final resynchronisation keeps the record
  // buffers, and with them the rows, where they are.
  ds->DataEvent(deCheckBrowseMode, 0);
  ds->DoBeforePost();
  ds->PostRecordData();
  ds->FinishPost();
}

}  // namespace kelbox
