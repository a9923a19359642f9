/*
 * Keeps the records of an open dataset in memory and moves one cursor over them, while
 * InternalOpen, InternalPost, InternalDelete and InternalClose do the work on the store behind it.
 * FCurrent and FEditPosition are positions, not indexes into FRecords: a pending insert takes a
 * position of its own but has no stored record yet. Edits go into FEditBuffer through WriteField
 * and reach FRecords in Post, once the store has taken them. A move first settles the pending
 * record in BeginScroll, which posts or cancels it, and then sets the cursor in ScrollTo. Data
 * sources and their links hear of changes through DataEvent, which says nothing while controls are
 * disabled.
 */
#include "platform/data/DataSet.h"

#include <QVariant>
#include <algorithm>
#include <unordered_map>

#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void DatabaseError(const String& Message) { throw EDatabaseError(Message); }

namespace {

// Gives a variable another value for the life of the scope (fields read
// one stored record while a search runs).
template <typename T>
class TSwapScope {
 public:
  // FOld is copied before the body overwrites Slot. Scopes on one variable may nest, since each
  // puts back what it found, also when an exception leaves the scope.
  TSwapScope(T& Slot, T Value) : FSlot(Slot), FOld(Slot) { Slot = Value; }
  ~TSwapScope() { FSlot = FOld; }
  TSwapScope(const TSwapScope&) = delete;
  TSwapScope& operator=(const TSwapScope&) = delete;

 private:
  T& FSlot;
  T FOld;
};

// Joins the key columns into one text that Refresh uses as a map key. The 'v' and 'n' marks keep a
// null apart from an empty text, and the separator keeps neighbouring columns apart: the values 12
// and null give v12, separator, n, separator.
String KeyText(const std::vector<QVariant>& Values, const std::vector<Integer>& Columns) {
  QString s;
  for (Integer c : Columns) {
    const QVariant& v = Values[static_cast<size_t>(c)];
    s += v.isValid() ? u'v' + v.toString() : QStringLiteral("n");
    s += QChar(0x1F);
  }
  return s.toStdU16String();
}

}  // namespace

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // A subclass closes in its own destructor, where InternalClose still
  // reaches it; here only the links hear that the data is gone.
  if (FState != dsInactive) {
    // DataEvent drops everything while this count is above zero, so it is cleared first; otherwise
    // the links would miss the state change.
    FDisableCount = 0;
    SetState(dsInactive);
  }
  while (!FDataSources.empty()) FDataSources.back()->DataSetGone();
  // Persistent fields are not deleted here, only unhooked, so that none keeps a pointer to the
  // dead dataset.
  for (TField* f : FPersistentFields) f->FDataSet = nullptr;
  FPersistentFields.clear();
  FFields.clear();
  FreeDefaultFields();
}

// ---------------------------------------------------------------- state

void TDataSet::CheckActive() const {
  if (FState == dsInactive) DatabaseError(u"Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(u"Cannot modify a read-only dataset");
}

// Each change of state clears FModified, so an edit or insert starts as unmodified until
// WriteField says otherwise. Setting the present state again does nothing and sends no event.
void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::SetActive(Boolean Value) {
  if (Value == GetActive()) return;
  if (Value) {
    FRecords.clear();
    FFieldDefs.clear();
    try {
      // InternalOpen has to fill FFieldDefs before CreateFields can bind fields to columns. The
      // state changes after both, so links that react to it find records and fields complete.
      InternalOpen();
      CreateFields();
    } catch (...) {
      FRecords.clear();
      DestroyDefaultFields();
      // Runs also when InternalOpen itself failed halfway, so InternalClose must cope with a store
      // that is only partly open.
      InternalClose();
      throw;
    }
    FCurrent = 0;
    FBof = true;
    FEof = FRecords.empty();
    SetState(dsBrowse);
    if (FAfterOpen) FAfterOpen(this);
  } else {
    FDisableState = dsInactive;
    SetState(dsInactive);
    InternalClose();
    FRecords.clear();
    FEditBuffer = TRecordData();
    FCurrent = 0;
    FBof = FEof = true;
    DestroyDefaultFields();
  }
}

// ---------------------------------------------------------------- fields

void TDataSet::CreateFields() {
  // Binds one field to each column: a persistent data field of the same name, compared without
  // regard to case, or else a default field made here and owned by the dataset. Persistent fields
  // of other kinds follow after the columns.
  FFields.clear();
  FreeDefaultFields();
  std::vector<TField*> persistentData;
  for (TField* f : FPersistentFields)
    if (f->GetFieldKind() == fkData) persistentData.push_back(f);
  for (size_t i = 0; i < FFieldDefs.size(); ++i) {
    const TFieldDef& def = FFieldDefs[i];
    TField* field = nullptr;
    for (TField* p : persistentData)
      if (CompareText(p->GetFieldName(), def.Name) == 0) field = p;
    if (!field) {
      FDefaultFields.push_back(CreateFieldOfType(def.DataType));
      field = FDefaultFields.back().get();
      field->SetFieldName(def.Name);
      field->SetSize(def.Size);
      field->SetRequired(def.Required);
      field->SetReadOnly(def.ReadOnly);
      field->FDataSet = this;
    }
    field->SetIsKey(def.IsKey);
    // Field numbers start at 1, and 0 means bound to no column. The third definition (i = 2) gets
    // number 3, and ReadField turns that back into column 2.
    field->FFieldNo = static_cast<Integer>(i) + 1;
    FFields.push_back(field);
  }
  // A persistent data field still at 0 found no column. This relies on DestroyDefaultFields having
  // reset the numbers when the previous binding ended.
  for (TField* p : persistentData)
    if (p->FFieldNo == 0) DatabaseError(u"Field '" + p->GetFieldName() + u"' not found");
  for (TField* f : FPersistentFields)
    if (f->GetFieldKind() != fkData) FFields.push_back(f);
}

void TDataSet::FreeDefaultFields() {
  // The fields are freed here, not detached: none may reach back into the
  // list while it is emptied.
  std::vector<std::unique_ptr<TField>> owned;
  owned.swap(FDefaultFields);
  for (const std::unique_ptr<TField>& f : owned) f->FDataSet = nullptr;
}

// Ends the binding to columns: FFields drops its pointers before the default fields are freed, and
// persistent data fields go back to number 0, so they read as null and the next CreateFields binds
// them anew.
void TDataSet::DestroyDefaultFields() {
  FFields.clear();
  for (TField* f : FPersistentFields) {
    if (f->GetFieldKind() == fkData) f->FFieldNo = 0;
    FFields.push_back(f);
  }
  FreeDefaultFields();
}

void TDataSet::AttachField(TField* Field) {
  // A data field gets its column in CreateFields while opening, so one added later would have
  // none. Calculated and lookup fields need no column and may join at any time.
  if (GetActive() && Field->GetFieldKind() == fkData) DatabaseError(u"Cannot add a data field to an open dataset");
  Field->FDataSet = this;
  FPersistentFields.push_back(Field);
  FFields.push_back(Field);
  if (GetActive()) DataEvent(deLayoutChange, 0);
}

void TDataSet::DetachField(TField* Field) {
  Field->FDataSet = nullptr;
  Field->FFieldNo = 0;
  // An automatic field freed or moved away by hand is no longer the
  // dataset's to free: closing would free it a second time.
  std::erase_if(FDefaultFields, [Field](std::unique_ptr<TField>& Own) {
    if (Own.get() != Field) return false;
    static_cast<void>(Own.release());
    return true;
  });
  std::erase(FPersistentFields, Field);
  std::erase(FFields, Field);
  if (GetActive()) DataEvent(deLayoutChange, 0);
}

TField* TDataSet::GetFields(Integer Index) const {
  if (Index < 0 || Index >= GetFieldCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FFields[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(const String& FieldName) const {
  for (TField* f : FFields)
    if (CompareText(f->GetFieldName(), FieldName) == 0) return f;
  return nullptr;
}

TField* TDataSet::FieldByName(const String& FieldName) const {
  TField* f = FindField(FieldName);
  if (!f) DatabaseError(u"Field '" + FieldName + u"' not found");
  return f;
}

// Splits at semicolons and skips blank pieces: "Id; ;Name" gives two fields, and an empty text
// gives an empty list. An unknown name raises an error through FieldByName.
std::vector<TField*> TDataSet::FieldList(const String& Names) const {
  std::vector<TField*> out;
  size_t start = 0;
  while (start <= Names.size()) {
    size_t end = Names.find(u';', start);
    if (end == String::npos) end = Names.size();
    const String name = Trim(Names.substr(start, end - start));
    if (!name.empty()) out.push_back(FieldByName(name));
    // When no semicolon is left, end is the length of the text, so start passes it and the loop
    // ends.
    start = end + 1;
  }
  return out;
}

// ---------------------------------------------------------------- positions

Integer TDataSet::GetPositionCount() const { return GetRecordCount() + (FState == dsInsert ? 1 : 0); }

// Maps a position to an index in FRecords, -1 for the pending insert. With three records and an
// insert at position 1, positions 0, 1, 2, 3 map to 0, -1, 1, 2.
Integer TDataSet::RecordIndexOfPosition(Integer Position) const {
  if (FState == dsInsert) {
    if (Position == FEditPosition) return -1;
    if (Position > FEditPosition) return Position - 1;
  }
  return Position;
}

// The pending record is read from the edit buffer, so readers see unposted values at its position;
// a position out of range gives nullptr.
const TDataSet::TRecordData* TDataSet::RecordAtPosition(Integer Position) const {
  if (Position < 0 || Position >= GetPositionCount()) return nullptr;
  if ((FState == dsEdit || FState == dsInsert) && Position == FEditPosition) return &FEditBuffer;
  const Integer idx = RecordIndexOfPosition(Position);
  return idx >= 0 && idx < GetRecordCount() ? &FRecords[static_cast<size_t>(idx)] : nullptr;
}

// Moves the cursor without posting, scroll events or a change to Bof and Eof, and ignores a
// position out of range. FCurrent can therefore stand off FEditPosition during an edit, which
// BeginScroll, Edit and WriteField allow for.
void TDataSet::SetActivePosition(Integer Position) {
  if (Position >= 0 && Position < GetPositionCount()) FCurrent = Position;
}

QVariant TDataSet::ReadField(const TField* Field) const {
  const Integer col = Field->GetFieldNo() - 1;
  if (col < 0) return QVariant();
  // FReadOverride comes before both cursor and state, which lets a search read any stored record
  // through the ordinary field getters.
  const TRecordData* rec =
      FReadOverride ? FReadOverride : (FState == dsInactive ? nullptr : RecordAtPosition(FCurrent));
  if (!rec || col >= static_cast<Integer>(rec->Values.size())) return QVariant();
  return rec->Values[static_cast<size_t>(col)];
}

void TDataSet::WriteField(TField* Field, const QVariant& Value) {
  if (FState != dsEdit && FState != dsInsert) DatabaseError(u"Dataset not in edit or insert mode");
  // A write to another record than the pending one makes that record the
  // one edited, the pending one posted first.
  if (FCurrent != FEditPosition) Edit();
  if (FCurrent != FEditPosition) DatabaseError(u"Cannot modify a record that is not being edited");
  if (Field->GetFieldNo() <= 0 || Field->GetReadOnly())
    DatabaseError(u"Field '" + Field->GetDisplayLabel() + u"' cannot be modified");
  // Values come in their stored form from the fields' own setters; any
  // other form is converted as if the database had sent it.
  const QVariant normal = Value.isValid() && Value.metaType().id() == StoredMetaType(Field->GetDataType())
                              ? Value
                              : NormalizeFieldData(Field->GetDataType(), Value);
  QVariant& slot = FEditBuffer.Values[static_cast<size_t>(Field->GetFieldNo() - 1)];
  const QVariant old = slot;
  // The new value is in place before OnValidate runs, so the handler reads it through the field.
  // If the handler throws, the old value returns, FModified keeps its setting and no change event
  // goes out.
  slot = normal;
  if (Field->FOnValidate) {
    try {
      Field->FOnValidate(Field);
    } catch (...) {
      slot = old;
      throw;
    }
  }
  FModified = true;
  if (Field->FOnChange) Field->FOnChange(Field);
  DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

// ---------------------------------------------------------------- navigation

Integer TDataSet::GetRecNo() const {
  if (FState == dsInactive || GetPositionCount() == 0) return 0;
  return FCurrent + 1;
}

void TDataSet::LinksFollowCurrent() {
  for (TDataSource* s : FDataSources)
    for (TDataLink* l : s->FLinks) l->FollowCurrent();
}

// Brings the cursor back to the pending record, so that fields and links read and write that
// record while it is being posted or cancelled.
void TDataSet::ReturnToEdited() {
  if (FState == dsEdit || FState == dsInsert) FCurrent = FEditPosition;
}

Integer TDataSet::PositionOfId(int64_t Id) const {
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (FRecords[i].Id == Id) return static_cast<Integer>(i);
  return -1;
}

// Finds where the cursor goes after a post or cancel: on the record FLandOn names, if it exists,
// else on Pending. It searches by Id because positions shift: with records 7, 8, 9 and an insert
// pending at position 1, record 9 stands at position 3, and at 2 once the insert is cancelled.
Integer TDataSet::LandingPosition(Integer Pending) const {
  const Integer at = FLandOn != 0 ? PositionOfId(FLandOn) : -1;
  return at >= 0 ? at : Pending;
}

// Posts or cancels the pending record and leaves the cursor on record Id. An Id of 0 asks for no
// particular record, so the cursor stays where the pending one was.
void TDataSet::FinishPendingFor(int64_t Id) {
  TSwapScope<int64_t> land(FLandOn, Id);
  CheckBrowseMode();
}

// Comes before every move that may leave the record. An error while posting passes through here
// and stops the move, with the record still pending.
void TDataSet::BeginScroll() {
  CheckActive();
  // A link may have left the cursor on another record than the pending
  // one: the pending one is posted from its own place, and the move counts
  // from the record the cursor stood on.
  if ((FState == dsEdit || FState == dsInsert) && FCurrent != FEditPosition) {
    const TRecordData* on = RecordAtPosition(FCurrent);
    FinishPendingFor(on ? on->Id : 0);
  } else {
    CheckBrowseMode();
  }
  if (FBeforeScroll) FBeforeScroll(this);
}

// Takes a position already known to be valid. The event carries the signed distance, 3 for a move
// from 2 to 5, and staying in place sends nothing.
void TDataSet::ScrollTo(Integer Position) {
  const Integer old = FCurrent;
  FCurrent = Position;
  if (Position != old) {
    DataEvent(deDataSetScroll, Position - old);
    if (FAfterScroll) FAfterScroll(this);
  }
}

void TDataSet::SetRecNo(Integer Value) {
  BeginScroll();
  if (FRecords.empty()) return;
  // Value counts from 1 and is clamped: with 10 records, 99 lands on position 9 and 0 on position
  // 0. Bof and Eof are false afterwards, even on the first or last record.
  ScrollTo(std::clamp(Value - 1, 0, GetRecordCount() - 1));
  FBof = FEof = false;
}

void TDataSet::First() {
  BeginScroll();
  ScrollTo(0);
  FBof = true;
  FEof = FRecords.empty();
}

void TDataSet::Last() {
  BeginScroll();
  ScrollTo(std::max(0, GetRecordCount() - 1));
  FEof = true;
  FBof = FRecords.empty();
}

Integer TDataSet::MoveBy(Integer Distance) {
  BeginScroll();
  if (FRecords.empty()) {
    FBof = FEof = true;
    return 0;
  }
  // Added in 64 bits, since a large Distance could overflow an Integer before the clamp.
  const int64_t want = static_cast<int64_t>(FCurrent) + Distance;
  const Integer target = static_cast<Integer>(std::clamp<int64_t>(want, 0, GetRecordCount() - 1));
  const Integer moved = target - FCurrent;
  if (Distance > 0) {
    FBof = false;
    // Eof means the move was cut short, not that the last record was reached. With 5 records and
    // the cursor at 3, MoveBy(1) lands on 4 with Eof false; another MoveBy(1) moves 0 and sets it.
    // Bof mirrors this for negative distances.
    FEof = moved < Distance;
  } else if (Distance < 0) {
    FEof = false;
    FBof = moved > Distance;
  }
  ScrollTo(target);
  return moved;
}

TBookmark TDataSet::GetBookmark() const {
  // A record being inserted has no Id until it is posted, so during an insert there is no bookmark
  // to give.
  if (FState == dsInactive || FState == dsInsert) return TBookmark();
  const TRecordData* r = RecordAtPosition(FCurrent);
  return r ? TBookmark{r->Id} : TBookmark();
}

Boolean TDataSet::BookmarkValid(TBookmark Bookmark) const {
  return !Bookmark.IsEmpty() &&
         std::any_of(FRecords.begin(), FRecords.end(), [&](const TRecordData& r) { return r.Id == Bookmark.Id; });
}

void TDataSet::GotoBookmark(TBookmark Bookmark) {
  // The pending record is settled before the search, as posting or cancelling an insert shifts the
  // indexes.
  BeginScroll();
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (FRecords[i].Id == Bookmark.Id && !Bookmark.IsEmpty()) {
      ScrollTo(static_cast<Integer>(i));
      FBof = FEof = false;
      return;
    }
  DatabaseError(u"Record not found");
}

Boolean TDataSet::MatchRecord(const TRecordData& Record, const std::vector<TField*>& Keys,
                              const std::vector<Variant>& Values) const {
  // From here on the key fields read Record instead of the cursor's record, until the scope ends.
  TSwapScope<const TRecordData*> scope(FReadOverride, &Record);
  for (size_t i = 0; i < Keys.size(); ++i) {
    const Variant v = Keys[i]->GetValue();
    // A key without a value counts as null, and null matches null alone. Keys of two fields with
    // one value given thus ask for a null in the second.
    const Variant& want = i < Values.size() ? Values[i] : Variant::Null();
    if (v.IsNull() || want.IsNull() || want.IsEmpty()) {
      if (v.IsNull() != (want.IsNull() || want.IsEmpty())) return false;
      continue;
    }
    try {
      if (!(v == want)) return false;
    } catch (const EVariantError&) {
      return false;  // a text that is no number never equals a number
    }
  }
  return true;
}

Integer TDataSet::FindRecord(const std::vector<TField*>& Keys, const std::vector<Variant>& Values) const {
  for (size_t i = 0; i < FRecords.size(); ++i)
    if (MatchRecord(FRecords[i], Keys, Values)) return static_cast<Integer>(i);
  return -1;
}

Variant TDataSet::StoredValue(Integer Index, TField* Field) const {
  // FindRecord's -1 may be passed straight in and gives null, which spares Lookup a check of its
  // own.
  if (Index < 0 || Index >= GetRecordCount()) return Variant::Null();
  TSwapScope<const TRecordData*> scope(FReadOverride, &FRecords[static_cast<size_t>(Index)]);
  return Field->GetValue();
}

Boolean TDataSet::Locate(const String& KeyFields, const std::vector<Variant>& KeyValues) {
  CheckActive();
  // The pending record is posted or cancelled before the search, so its values can be found, and
  // this happens even when nothing matches. A failed search leaves the cursor alone and fires no
  // scroll event.
  CheckBrowseMode();
  const Integer idx = FindRecord(FieldList(KeyFields), KeyValues);
  if (idx < 0) return false;
  if (FBeforeScroll) FBeforeScroll(this);
  ScrollTo(idx);
  FBof = FEof = false;
  return true;
}

Variant TDataSet::Lookup(const String& KeyFields, const std::vector<Variant>& KeyValues, const String& ResultField) {
  // Unlike Locate, this neither moves the cursor nor posts: it compares and returns stored values,
  // so a pending edit is not seen.
  if (!GetActive()) return Variant::Null();
  const Integer idx = FindRecord(FieldList(KeyFields), KeyValues);
  return StoredValue(idx, FieldByName(ResultField));
}

// ---------------------------------------------------------------- editing

void TDataSet::Edit() {
  CheckActive();
  if (FState == dsEdit || FState == dsInsert) {
    if (FCurrent == FEditPosition) return;
    // A link moved its active record off the pending one to edit this
    // one: the pending one is posted first, as a move here would.
    const TRecordData* target = RecordAtPosition(FCurrent);
    const int64_t id = target ? target->Id : 0;
    FinishPendingFor(id);
    // Posting may have changed the order or number of records. The edit goes on only if the cursor
    // stands on the record that was asked for; an Id of 0 or a vanished record gives -1 and raises
    // the error.
    if (PositionOfId(id) != FCurrent) DatabaseError(u"Record not found");
  }
  // There is nothing to edit in an empty dataset, so the call starts a new record instead.
  if (FRecords.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  if (FBeforeEdit) FBeforeEdit(this);
  FEditPosition = FCurrent;
  // The buffer is a copy with the record's Id, so the stored record stays as it was until Post and
  // the bookmark stays valid during the edit.
  FEditBuffer = FRecords[static_cast<size_t>(FCurrent)];
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
}

void TDataSet::StartNewRecord(Integer Position) {
  FEditBuffer = TRecordData();
  // One null per column, so that WriteField can index the buffer by field number.
  FEditBuffer.Values.resize(FFieldDefs.size());
  FEditPosition = Position;
  FCurrent = Position;
  FBof = FEof = false;
  // The state is set before OnNewRecord because the handler fills in values through WriteField,
  // which refuses any state but edit and insert. The change event follows, so controls show those
  // values.
  SetState(dsInsert);
  if (FOnNewRecord) FOnNewRecord(this);
  DataEvent(deDataSetChange, 0);
  if (FAfterInsert) FAfterInsert(this);
}

void TDataSet::Insert() {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  if (FBeforeInsert) FBeforeInsert(this);
  // FCurrent is read after CheckBrowseMode and BeforeInsert, both of which may move the cursor.
  // The new record takes the current one's position and pushes it down by one.
  StartNewRecord(FRecords.empty() ? 0 : FCurrent);
}

void TDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  CheckCanModify();
  if (FBeforeInsert) FBeforeInsert(this);
  // One past the last stored position: with 4 records the new one stands at position 4.
  StartNewRecord(GetRecordCount());
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  const bool inserting = FState == dsInsert;
  FEditBuffer = TRecordData();
  // An appended record's position no longer exists after the cancel: with 4 records, 4 is clamped
  // to 3, and an empty dataset gives 0. A cancelled edit keeps its position.
  FCurrent = inserting ? std::clamp(FEditPosition, 0, std::max(0, GetRecordCount() - 1)) : FEditPosition;
  FCurrent = LandingPosition(FCurrent);
  SetState(dsBrowse);
  DataEvent(deDataSetChange, 0);
  if (FAfterCancel) FAfterCancel(this);
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert) DatabaseError(u"Dataset not in edit or insert mode");
  DataEvent(deUpdateRecord, 0);
}

// Leaves the dataset without a pending record or raises an error. A changed record is posted and
// an unchanged one cancelled, so moving off an untouched new row adds nothing.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  ReturnToEdited();
  DataEvent(deCheckBrowseMode, 0);
  if (FState == dsEdit || FState == dsInsert) {
    // Controls may hand over their values only now, and writing them sets FModified, so this has
    // to run before the test.
    UpdateRecord();
    if (FModified) Post();
    else Cancel();
  }
}

void TDataSet::DoBeforePost() {
  if (FBeforePost) FBeforePost(this);
}

void TDataSet::PostRecordData() {
  if (FState != dsEdit && FState != dsInsert) DatabaseError(u"Dataset not in edit or insert mode");
  // Fields without a column are passed over, and an auto-increment field may still be null here.
  // GetIsNull reads at the cursor, so the cursor must stand on the pending record, as Post
  // ensures.
  for (TField* f : FFields)
    if (f->GetRequired() && f->GetFieldNo() > 0 && f->GetIsNull() && f->GetDataType() != ftAutoInc)
      DatabaseError(u"Field '" + f->GetDisplayLabel() + u"' must have a value");
  // Each daRetry goes round with a fresh copy of the buffer. daFail passes the error on and
  // daAbort calls Abort; the dataset stays in edit or insert state with the user's values.
  for (;;) {
    try {
      // The store writes a copy: when it fails, the user's values stay in
      // the edit buffer untouched.
      TRecordData rec = FEditBuffer;
      if (FState == dsInsert) {
        InternalPost(rec, nullptr);
        // The Id is given once the store has accepted the record, so a failed try uses up none.
        rec.Id = FNextId++;
        FRecords.insert(FRecords.begin() + FEditPosition, std::move(rec));
      } else {
        const size_t idx = static_cast<size_t>(FEditPosition);
        // The store gets the new values along with the old record. The copy carries the same Id,
        // so bookmarks to the record hold after the replacement.
        InternalPost(rec, &FRecords[idx]);
        FRecords[idx] = std::move(rec);
      }
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (FOnPostError) FOnPostError(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::FinishPost() {
  FEditBuffer = TRecordData();
  FCurrent = LandingPosition(FEditPosition);
  SetState(dsBrowse);
  if (FAfterPost) FAfterPost(this);
}

void TDataSet::Post() {
  // The pending record is written from its own place: the links hand over
  // what their controls hold for it.
  ReturnToEdited();
  UpdateRecord();
  // A handler called by UpdateRecord may already have posted or cancelled the record; then nothing
  // is left to write.
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  PostRecordData();
  FinishPost();
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecords.empty()) DatabaseError(u"Cannot perform this operation on an empty dataset");
  CheckCanModify();
  if (FBeforeDelete) FBeforeDelete(this);
  // During an edit the edited record is deleted, even if a link has left the cursor on another
  // one.
  const size_t idx = static_cast<size_t>(FState == dsEdit ? FEditPosition : FCurrent);
  for (;;) {
    try {
      // The store deletes first, so when it fails for good the record is still in FRecords.
      InternalDelete(FRecords[idx]);
      break;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (FOnDeleteError) FOnDeleteError(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
  FRecords.erase(FRecords.begin() + static_cast<std::ptrdiff_t>(idx));
  FEditBuffer = TRecordData();
  // The next record moves up into the freed place. Deleting the last of 5 leaves idx 4 with 4
  // records, clamped to 3; an emptied dataset gives 0.
  FCurrent = std::clamp(static_cast<Integer>(idx), 0, std::max(0, GetRecordCount() - 1));
  FBof = FEof = FRecords.empty();
  if (FState != dsBrowse) {
    FState = dsBrowse;  // the state message follows with the change below
    FModified = false;
    DataEvent(deUpdateState, 0);
  }
  DataEvent(deDataSetChange, 0);
  if (FAfterDelete) FAfterDelete(this);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  // Records keep their bookmarks across the reload when a key tells them
  // apart; the current record stays current when it still exists.
  std::vector<Integer> keyCols;
  for (size_t i = 0; i < FFieldDefs.size(); ++i)
    if (FFieldDefs[i].IsKey) keyCols.push_back(static_cast<Integer>(i));
  std::unordered_map<String, int64_t> ids;
  if (!keyCols.empty())
    for (const TRecordData& r : FRecords) ids.emplace(KeyText(r.Values, keyCols), r.Id);
  // After CheckBrowseMode no insert is pending, so FCurrent is a plain index into FRecords.
  const int64_t currentId = FRecords.empty() ? 0 : FRecords[static_cast<size_t>(FCurrent)].Id;
  const std::vector<TFieldDef> oldDefs = FFieldDefs;
  FRecords.clear();
  FFieldDefs.clear();
  try {
    InternalOpen();
  } catch (...) {
    // The fields still carry their old column numbers, so the old definitions must come back with
    // them. The dataset stays open, without records.
    FFieldDefs = oldDefs;
    FCurrent = 0;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  bool sameLayout = oldDefs.size() == FFieldDefs.size();
  for (size_t i = 0; sameLayout && i < oldDefs.size(); ++i)
    sameLayout = oldDefs[i].Name == FFieldDefs[i].Name && oldDefs[i].DataType == FFieldDefs[i].DataType;
  if (!sameLayout) {
    // The columns changed under us: the fields must be made again.
    SetState(dsInactive);
    // The links have just heard that the dataset is inactive, before the fields they may hold are
    // freed. Resetting the field numbers must precede CreateFields, or a persistent field whose
    // column is gone would pass as bound.
    DestroyDefaultFields();
    CreateFields();
    SetState(dsBrowse);
  }
  FCurrent = 0;
  if (!keyCols.empty()) {
    for (size_t i = 0; i < FRecords.size(); ++i) {
      auto it = ids.find(KeyText(FRecords[i].Values, keyCols));
      // A reloaded record gets its former Id back: if key 12 had Id 5 and was loaded again as 40,
      // it becomes 5, and bookmarks to it hold. Without key columns the new Ids stay and the
      // cursor goes to the first record.
      if (it != ids.end()) FRecords[i].Id = it->second;
      if (FRecords[i].Id == currentId) FCurrent = static_cast<Integer>(i);
    }
  }
  FBof = FEof = FRecords.empty();
  DataEvent(deDataSetChange, 0);
  if (FAfterRefresh) FAfterRefresh(this);
}

void TDataSet::AddLoadedRecord(std::vector<QVariant> Values) {
  // FFieldDefs must be complete by now: a short row is filled up with nulls, a long one is cut,
  // and each value takes the stored form of its column's type.
  Values.resize(FFieldDefs.size());
  for (size_t i = 0; i < Values.size(); ++i) Values[i] = NormalizeFieldData(FFieldDefs[i].DataType, Values[i]);
  FRecords.push_back(TRecordData{FNextId++, std::move(Values)});
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() {
  // Calls nest, and the outermost one notes the state that EnableControls compares with later.
  if (FDisableCount++ == 0) FDisableState = FState;
}

void TDataSet::EnableControls() {
  // An extra call without a matching DisableControls is ignored, so the count cannot go negative.
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) {
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    // Events sent in the meantime were dropped, not kept, so one general change stands in for all
    // of them. A dataset opened meanwhile sends just the state change above.
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(deDataSetChange, 0);
  }
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  if (FDisableCount > 0) return;
  // A source may leave while it is told; walk a copy.
  const std::vector<TDataSource*> sources = FDataSources;
  // The copy may name a source that has since been removed, so each one is looked up in the live
  // list before it is used.
  for (TDataSource* s : sources)
    if (std::find(FDataSources.begin(), FDataSources.end(), s) != FDataSources.end()) s->DataEvent(Event, Info);
}

// The count is that of the link that wants the most records, at least 1. It must be worked out
// again when links come, go or change their count, and the links then line up with the cursor.
void TDataSet::UpdateBufferCount() {
  Integer n = 1;
  for (TDataSource* s : FDataSources)
    for (TDataLink* l : s->FLinks) n = std::max(n, l->GetBufferCount());
  FBufferCount = n;
  LinksFollowCurrent();
}

void TDataSet::AddDataSource(TDataSource* Source) { FDataSources.push_back(Source); }

void TDataSet::RemoveDataSource(TDataSource* Source) { std::erase(FDataSources, Source); }

}  // namespace kelbox
