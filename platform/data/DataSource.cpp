/*
 * Carries a dataset's state changes and data events to the links of its controls, and carries edit
 * requests back the other way. A source remembers the last state it announced and passes on data
 * events only while that state is not dsInactive; its links hear each event before its own
 * handlers do. Each link derives its active and editing flags from the source's state and keeps a
 * window of positions around the dataset's active one. Pointers between source and link are
 * cleared on both sides when either goes.
 */
#include <QVariant>

#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/data/DataSet.h"

namespace kelbox {

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Each link is popped before it is told, so the loop still ends if a notification makes other
// links leave. With its source pointer null, UpdateState turns the link inactive.
TDataSource::~TDataSource() {
  if (FDataSet) FDataSet->RemoveDataSource(this);
  FDataSet = nullptr;
  while (!FLinks.empty()) {
    TDataLink* l = FLinks.back();
    FLinks.pop_back();
    l->FDataSource = nullptr;
    l->UpdateState();
  }
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // Leaving the old dataset first lets the links see the binding drop and
  // come back, so that they rebuild for the new data.
  if (FDataSet) {
    FDataSet->RemoveDataSource(this);
    FDataSet = nullptr;
    DataEvent(deUpdateState, 0);
  }
  FDataSet = Value;
  if (Value) {
    Value->AddDataSource(this);
    DataEvent(deUpdateState, 0);
  }
}

void TDataSource::DataSetGone() {
  if (FDataSet) FDataSet->RemoveDataSource(this);
  FDataSet = nullptr;
  DataEvent(deUpdateState, 0);
}

// Links see a disabled source as dsInactive, so this closes or reopens them without touching the
// dataset. Over a closed dataset the state stays the same and nothing is sent.
void TDataSource::SetEnabled(Boolean Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  DataEvent(deUpdateState, 0);
}

TDataSetState TDataSource::GetState() const { return FDataSet && FEnabled ? FDataSet->GetState() : dsInactive; }

void TDataSource::Edit() {
  if (FAutoEdit && FDataSet && FDataSet->GetState() == dsBrowse) FDataSet->Edit();
}

void TDataSource::NotifyLinks(TDataEvent Event, intptr_t Info) {
  // A link may leave (or be freed) while it is told; walk a copy and skip
  // those that left.
  const std::vector<TDataLink*> links = FLinks;
  // A link that joins during the round is not in the copy; SetDataSource has already brought its
  // state up to date.
  for (TDataLink* l : links)
    if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end()) l->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deUpdateState) {
    const TDataSetState state = GetState();
    if (state == FState) return;
    // Stored before the links are told, so a nested deUpdateState with the same state stops at the
    // check above.
    FState = state;
    NotifyLinks(deUpdateState, 0);
    if (FOnStateChange) FOnStateChange(this);
    return;
  }
  if (FState == dsInactive) return;
  NotifyLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      // Info is a field pointer only for deFieldChange; the other events pass nullptr, meaning no
      // single field.
      if (FOnDataChange) FOnDataChange(this, Event == deFieldChange ? reinterpret_cast<TField*>(Info) : nullptr);
      break;
    case deUpdateRecord:
      if (FOnUpdateData) FOnUpdateData(this);
      break;
    default: break;
  }
}

void TDataSource::AddLink(TDataLink* Link) { FLinks.push_back(Link); }

void TDataSource::RemoveLink(TDataLink* Link) { std::erase(FLinks, Link); }

// ---------------------------------------------------------------- TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // No notification from here: the subclass part is already gone.
  if (FDataSource) FDataSource->RemoveLink(this);
  FDataSource = nullptr;
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) {
    FDataSource->RemoveLink(this);
    FDataSource = nullptr;
    // Without this step a move between two active sources would leave FActive true throughout: no
    // ActiveChanged, and a window start left over from the old dataset.
    UpdateState();
  }
  FDataSource = Value;
  if (Value) {
    Value->AddLink(this);
    UpdateState();
  }
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

void TDataLink::SetReadOnly(Boolean Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::UpdateState() {
  const Boolean active = FDataSource && FDataSource->GetState() != dsInactive;
  if (active != FActive) {
    // Set before FollowCurrent, which does nothing on an inactive link.
    FActive = active;
    FFirstRecord = 0;
    if (active) FollowCurrent();
    ActiveChanged();
  }
  const TDataSetState st = FDataSource ? FDataSource->GetState() : dsInactive;
  const Boolean editing = FActive && !FReadOnly && (st == dsEdit || st == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::ClampWindow() {
  TDataSet* ds = GetDataSet();
  const Integer count = ds ? ds->GetPositionCount() : 0;
  // With 12 positions and a buffer of 5 the start is at most 7; with 3 positions it is 0.
  FFirstRecord = std::clamp(FFirstRecord, 0, std::max(0, count - FBufferCount));
}

Integer TDataLink::FollowCurrent() {
  TDataSet* ds = GetDataSet();
  if (!FActive || !ds) return 0;
  const Integer old = FFirstRecord;
  const Integer cur = ds->GetActivePosition();
  if (cur < FFirstRecord) FFirstRecord = cur;
  // Buffer 5, start 0, current 7: the start becomes 3, the window covers 3 to 7 and the answer is
  // 3.
  if (cur >= FFirstRecord + FBufferCount) FFirstRecord = cur - FBufferCount + 1;
  ClampWindow();
  return FFirstRecord - old;
}

void TDataLink::SetBufferCount(Integer Value) {
  Value = std::max(1, Value);
  if (Value == FBufferCount) return;
  FBufferCount = Value;
  if (TDataSet* ds = GetDataSet()) {
    FollowCurrent();
    ds->UpdateBufferCount();
  }
}

Integer TDataLink::GetRecordCount() const {
  TDataSet* ds = GetDataSet();
  if (!FActive || !ds) return 0;
  return std::clamp(ds->GetPositionCount() - FFirstRecord, 0, FBufferCount);
}

Integer TDataLink::GetActiveRecord() const {
  TDataSet* ds = GetDataSet();
  if (!FActive || !ds) return 0;
  return ds->GetActivePosition() - FFirstRecord;
}

void TDataLink::SetActiveRecord(Integer Value) {
  TDataSet* ds = GetDataSet();
  if (!FActive || !ds || Value < 0 || Value >= FBufferCount) return;
  // The active position belongs to the dataset and is shared by its links, so a caller that only
  // reads other records must set the old index back.
  ds->SetActivePosition(FFirstRecord + Value);
}

Boolean TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  // FEditing changes during the call above, when the dataset's new state comes back through
  // UpdateState.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    // Left set, the flag would make DataEvent ignore every later deUpdateRecord.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  switch (Event) {
    case deUpdateState: UpdateState(); break;
    case deFieldChange: RecordChanged(reinterpret_cast<TField*>(Info)); break;
    case deRecordChange: RecordChanged(nullptr); break;
    case deDataSetChange:
      FollowCurrent();
      DataSetChanged();
      break;
    // The window moves first; the distance is 0 when the current record was already inside it.
    case deDataSetScroll: DataSetScrolled(FollowCurrent()); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord:
      if (!FUpdating) UpdateRecord();
      break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    // Info is the address of the caller's field pointer, so a control that takes the focus can
    // clear it for the links after it.
    case deFocusControl: FocusControl(*reinterpret_cast<TField**>(Info)); break;
    default: break;
  }
}

}  // namespace kelbox
