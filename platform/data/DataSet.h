// TDataSet: a set of records with a current record, states, navigation,
// bookmarks, editing and the notifications its data sources pass on to the
// data links. The records are held in memory once opened; a subclass only
// loads them and writes edits back (InternalOpen, InternalPost,
// InternalDelete).
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/Component.h"
#include "platform/data/DBTypes.h"
#include "platform/data/Field.h"
#include "platform/rtl/Variant.h"

// Qt stays out of the headers the grid includes (its keyword macros
// would reach every grid file); the values are QVariant in the sources.
class QVariant;

namespace kelbox {

// One column of the stored records, as a subclass describes it on opening.
struct TFieldDef {
  String Name;
  TFieldType DataType = ftUnknown;
  Integer Size = 0;
  Boolean Required = false;
  Boolean ReadOnly = false;
  Boolean IsKey = false;
};

class KELBOX_API TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  // Closes and detaches its data sources and persistent fields.
  ~TDataSet() override;
  String ClassName() const override { return u"TDataSet"; }

  // ---- state ----
  virtual TDataSetState GetState() const { return FState; }
  Boolean GetActive() const { return FState != dsInactive; }
  void SetActive(Boolean Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  // Forward-only: the grid refuses such datasets.
  Boolean GetIsUnidirectional() const { return FUnidirectional; }
  void SetUnidirectional(Boolean Value) { FUnidirectional = Value; }
  // Records can be written at all.
  virtual Boolean GetCanModify() const { return !FReadOnly; }
  void SetReadOnly(Boolean Value) { FReadOnly = Value; }
  // A field of the record in edit or insert state was written.
  Boolean GetModified() const { return FModified; }

  // ---- records and navigation ----
  Integer GetRecordCount() const { return static_cast<Integer>(FRecords.size()); }
  // 1-based number of the current record; 0 when there is none.
  Integer GetRecNo() const;
  void SetRecNo(Integer Value);
  Boolean GetBof() const { return FBof; }
  Boolean GetEof() const { return FEof; }
  Boolean IsEmpty() const { return FRecords.empty() && FState != dsInsert; }
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Every move of the cursor (First, Last, MoveBy, SetRecNo, GotoBookmark,
  // Locate) posts a pending edit or insert first (CheckBrowseMode), then
  // fires BeforeScroll, then moves.
  // Moves up to Distance records from the record the cursor stands on;
  // answers how far it moved. Stopping at an end sets Bof or Eof.
  Integer MoveBy(Integer Distance);
  TBookmark GetBookmark() const;
  Boolean BookmarkValid(TBookmark Bookmark) const;
  // EDatabaseError "Record not found" for a bookmark of a deleted record.
  void GotoBookmark(TBookmark Bookmark);
  void FreeBookmark(TBookmark) {}
  // Moves to the first record whose KeyFields (';'-separated) equal
  // KeyValues (one value per field); answers whether one was found.
  Boolean Locate(const String& KeyFields, const std::vector<Variant>& KeyValues);
  // The ResultField of the first record matching like Locate, Null when
  // none; the current record does not move.
  Variant Lookup(const String& KeyFields, const std::vector<Variant>& KeyValues, const String& ResultField);

  // ---- editing ----
  // Each raises EDatabaseError when the dataset is closed or read-only.
  // Edit on another record than the one being edited or inserted (a link
  // moved its active record there) posts the pending one first, as a move
  // to that record would, then edits it; a field written there does the
  // same.
  virtual void Edit();
  // A new record before the current one / after the last one.
  void Insert();
  void Append();
  // Deletes the current record from the store, then from the set.
  void Delete();
  // Writes the record being edited or inserted; on an error the record
  // stays in its state with the values the user gave.
  virtual void Post();
  // Drops the edit or the new record.
  void Cancel();
  // In edit or insert state: posts a modified record, cancels an
  // unmodified one.
  void CheckBrowseMode();
  // Asks the links to hand over what their controls hold (deUpdateRecord).
  void UpdateRecord();
  // Reloads the records, keeping the current record where it can.
  void Refresh();

  // The steps of Post, for callers that post without moving the links'
  // buffers: the before-post event, the write with the post-error event
  // deciding on a failure (retry, abort, fail), and the return to browse
  // state with the after-post event.
  void DoBeforePost();
  void PostRecordData();
  void FinishPost();

  // ---- fields ----
  Integer GetFieldCount() const { return static_cast<Integer>(FFields.size()); }
  TField* GetFields(Integer Index) const;
  TField* FindField(const String& FieldName) const;
  // EDatabaseError "Field 'X' not found" when there is none.
  TField* FieldByName(const String& FieldName) const;
  const std::vector<TFieldDef>& GetFieldDefs() const { return FFieldDefs; }

  // ---- controls ----
  void DisableControls();
  void EnableControls();
  Boolean ControlsDisabled() const { return FDisableCount > 0; }
  // Sends an event to every data source and link (while controls are
  // disabled only state changes get through; EnableControls sends one
  // deDataSetChange).
  void DataEvent(TDataEvent Event, intptr_t Info);
  // Fits the record window to the largest buffer count of the links.
  void UpdateBufferCount();

  // The value Field has in stored record Index (0-based), read without
  // moving the current record; Null outside the records.
  Variant StoredValue(Integer Index, TField* Field) const;

  // ---- the record the fields read ----
  // 0-based position of the active record in the set; during insert the
  // new record takes its place and the records after it move down one.
  Integer GetActivePosition() const { return FCurrent; }
  // Number of positions: the records plus one while inserting.
  Integer GetPositionCount() const;
  // Makes another position the active one without scrolling (the way a
  // link reads the records of its buffer window); no notifications.
  void SetActivePosition(Integer Position);

  // ---- events ----
  void SetBeforePost(TDataSetNotifyEvent E) { FBeforePost = std::move(E); }
  void SetAfterPost(TDataSetNotifyEvent E) { FAfterPost = std::move(E); }
  void SetBeforeEdit(TDataSetNotifyEvent E) { FBeforeEdit = std::move(E); }
  void SetBeforeInsert(TDataSetNotifyEvent E) { FBeforeInsert = std::move(E); }
  void SetAfterInsert(TDataSetNotifyEvent E) { FAfterInsert = std::move(E); }
  void SetBeforeDelete(TDataSetNotifyEvent E) { FBeforeDelete = std::move(E); }
  void SetAfterDelete(TDataSetNotifyEvent E) { FAfterDelete = std::move(E); }
  void SetAfterCancel(TDataSetNotifyEvent E) { FAfterCancel = std::move(E); }
  void SetAfterOpen(TDataSetNotifyEvent E) { FAfterOpen = std::move(E); }
  void SetBeforeScroll(TDataSetNotifyEvent E) { FBeforeScroll = std::move(E); }
  void SetAfterScroll(TDataSetNotifyEvent E) { FAfterScroll = std::move(E); }
  void SetOnNewRecord(TDataSetNotifyEvent E) { FOnNewRecord = std::move(E); }
  const TDataSetNotifyEvent& GetAfterRefresh() const { return FAfterRefresh; }
  void SetAfterRefresh(TDataSetNotifyEvent E) { FAfterRefresh = std::move(E); }
  void SetOnPostError(TDataSetErrorEvent E) { FOnPostError = std::move(E); }
  void SetOnDeleteError(TDataSetErrorEvent E) { FOnDeleteError = std::move(E); }

 protected:
  // One stored record: a serial that bookmarks name, and one value per
  // stored column in the normal form of its field type.
  struct TRecordData {
    int64_t Id = 0;
    std::vector<QVariant> Values;
  };

  // Loads the records: call SetFieldDefs once, then AddLoadedRecord for
  // each record. The base class holds no store: it opens empty and keeps
  // what is posted in memory only.
  virtual void InternalOpen() {}
  virtual void InternalClose() {}
  // Writes a record to the store. Old is the stored record for an edit and
  // nullptr for an insert; the implementation may fill in values the store
  // made (an automatic key). Raises EDatabaseError on failure with nothing
  // written.
  virtual void InternalPost(TRecordData& Record, const TRecordData* Old) {
    (void)Record;
    (void)Old;
  }
  virtual void InternalDelete(const TRecordData& Record) { (void)Record; }

  void SetFieldDefs(std::vector<TFieldDef> Defs) { FFieldDefs = std::move(Defs); }
  // Values in any form NormalizeFieldData accepts for the column types.
  void AddLoadedRecord(std::vector<QVariant> Values);

 private:
  friend class TField;
  friend class TDataSource;
  friend class TDataLink;

  void CheckActive() const;
  void CheckBrowse(const char* Operation);
  void CheckCanModify() const;
  void SetState(TDataSetState Value);
  void CreateFields();
  void DestroyDefaultFields();
  // Frees the automatic fields the dataset made.
  void FreeDefaultFields();
  void AttachField(TField* Field);
  void DetachField(TField* Field);
  Integer RecordIndexOfPosition(Integer Position) const;  // -1: the new record
  const TRecordData* RecordAtPosition(Integer Position) const;
  QVariant ReadField(const TField* Field) const;
  void WriteField(TField* Field, const QVariant& Value);
  Boolean MatchRecord(const TRecordData& Record, const std::vector<TField*>& Keys,
                      const std::vector<Variant>& Values) const;
  // The fields named in a ';'-separated list; EDatabaseError for a
  // missing name.
  std::vector<TField*> FieldList(const String& Names) const;
  // Index of the first stored record whose Keys hold Values, -1 if none.
  Integer FindRecord(const std::vector<TField*>& Keys, const std::vector<Variant>& Values) const;

  // The first steps of every cursor move: the pending record posted, the
  // cursor kept on the record it stood on, BeforeScroll.
  void BeginScroll();
  // The cursor back on the record being edited or inserted, where a link
  // reading its window may have left another.
  void ReturnToEdited();
  // Position of the stored record with serial Id; -1 when gone.
  Integer PositionOfId(int64_t Id) const;
  // Finishes the pending record (posted when modified, else dropped) and
  // puts the cursor on the stored record with serial Id before the links
  // hear of the change.
  void FinishPendingFor(int64_t Id);
  // The cursor's position once a post or cancel is done: the pending
  // record's, or that of the record FLandOn names.
  Integer LandingPosition(Integer Pending) const;
  void ScrollTo(Integer Position);
  void StartNewRecord(Integer Position);
  void LinksFollowCurrent();
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);

  // State, the records and the cursor. FCurrent is a position (see
  // GetActivePosition) inside 0..GetPositionCount()-1, or 0 when empty;
  // FEditBuffer holds the edited or new record while the state is dsEdit or
  // dsInsert, and FEditPosition its position.
  TDataSetState FState = dsInactive;
  std::vector<TRecordData> FRecords;
  int64_t FNextId = 1;
  Integer FCurrent = 0;
  Boolean FBof = true;
  Boolean FEof = true;
  TRecordData FEditBuffer;
  Integer FEditPosition = 0;
  Boolean FModified = false;
  Boolean FUnidirectional = false;
  Boolean FReadOnly = false;
  // Fields: the defs of the stored columns; the field list in order (the
  // stored columns, then persistent lookup and calculated fields); the
  // default fields made on opening, owned here; the persistent fields that
  // joined through TField::SetDataSet.
  std::vector<TFieldDef> FFieldDefs;
  std::vector<TField*> FFields;
  std::vector<std::unique_ptr<TField>> FDefaultFields;
  std::vector<TField*> FPersistentFields;
  // Data sources showing this dataset; controls-disabled nesting.
  std::vector<TDataSource*> FDataSources;
  Integer FDisableCount = 0;
  // While set, fields read this stored record instead of the active one
  // (searches and lookups that must not move the cursor).
  mutable const TRecordData* FReadOverride = nullptr;
  TDataSetState FDisableState = dsInactive;
  Integer FBufferCount = 1;
  // While a write or move to another record finishes the pending one: the
  // serial of the record the cursor goes to; 0 otherwise.
  int64_t FLandOn = 0;
  // Events.
  TDataSetNotifyEvent FBeforePost, FAfterPost, FBeforeEdit, FBeforeInsert, FAfterInsert, FBeforeDelete, FAfterDelete,
      FAfterCancel, FAfterOpen, FBeforeScroll, FAfterScroll, FOnNewRecord, FAfterRefresh;
  TDataSetErrorEvent FOnPostError, FOnDeleteError;
};

// Creates the field class that fits a type (TStringField, TIntegerField,
// TBlobField, ...); the caller owns it.
KELBOX_API std::unique_ptr<TField> CreateFieldOfType(TFieldType Type, TComponent* AOwner = nullptr);

}  // namespace kelbox
