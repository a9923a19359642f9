// TDataSource connects a dataset to data-aware controls; TDataLink is a
// control's end of that connection: it sees a window of BufferCount records
// around the current one, can make any of them the active record, and
// hears the dataset's events through its virtual notifications.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/controls/Component.h"
#include "platform/data/DBTypes.h"

namespace kelbox {

class KELBOX_API TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  // Detaches its links and leaves its dataset.
  ~TDataSource() override;
  String ClassName() const override { return u"TDataSource"; }

  TDataSet* GetDataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  Boolean GetEnabled() const { return FEnabled; }
  void SetEnabled(Boolean Value);
  // Controls may put the dataset into edit state by themselves.
  Boolean GetAutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(Boolean Value) { FAutoEdit = Value; }
  // The dataset's state; dsInactive without one or when disabled.
  TDataSetState GetState() const;
  // Puts a browsing dataset into edit state when AutoEdit is set.
  void Edit();

  void SetOnDataChange(std::function<void(TObject*, TField*)> E) { FOnDataChange = std::move(E); }
  void SetOnStateChange(TNotifyEvent E) { FOnStateChange = std::move(E); }
  void SetOnUpdateData(TNotifyEvent E) { FOnUpdateData = std::move(E); }

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, intptr_t Info);
  void NotifyLinks(TDataEvent Event, intptr_t Info);
  void AddLink(TDataLink* Link);
  void RemoveLink(TDataLink* Link);
  void DataSetGone();

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FLinks;
  Boolean FEnabled = true;
  Boolean FAutoEdit = true;
  TDataSetState FState = dsInactive;  // last state told to the links
  std::function<void(TObject*, TField*)> FOnDataChange;
  TNotifyEvent FOnStateChange;
  TNotifyEvent FOnUpdateData;
};

class KELBOX_API TDataLink : public TObject {
 public:
  TDataLink();
  // Leaves its data source.
  ~TDataLink() override;

  TDataSource* GetDataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  virtual TDataSet* GetDataSet() const;
  // A source with an active dataset is attached and enabled.
  Boolean GetActive() const { return FActive; }
  Boolean GetEditing() const { return FEditing; }
  Boolean GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(Boolean Value);
  // Marks the link of a visual control (as opposed to a master-detail link).
  Boolean GetVisualControl() const { return FVisualControl; }
  void SetVisualControl(Boolean Value) { FVisualControl = Value; }

  // The window: BufferCount records starting at the first buffered one;
  // the current record is always inside it.
  Integer GetBufferCount() const { return FBufferCount; }
  void SetBufferCount(Integer Value);
  // Records in the window (fewer than BufferCount near the end).
  Integer GetRecordCount() const;
  // 0-based index of the active record inside the window. Setting it makes
  // that record the one the fields read, without scrolling or
  // notifications; a value outside the window is ignored.
  virtual Integer GetActiveRecord() const;
  virtual void SetActiveRecord(Integer Value);

  // Puts the dataset into edit state through the source (AutoEdit);
  // answers whether the link is now editing.
  Boolean Edit();
  // Hands the control's value to its field (calls UpdateData).
  void UpdateRecord();

 protected:
  // The notifications, in the order the framework declares them.
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(Integer Distance) {
    (void)Distance;
    DataSetChanged();
  }
  virtual void EditingChanged() {}
  // A field asks for the input focus; a control that takes it sets Field
  // to nullptr.
  virtual void FocusControl(TField*& Field) { (void)Field; }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) { (void)Field; }
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void DataEvent(TDataEvent Event, intptr_t Info);
  void UpdateState();
  // Moves the window so that the current record is inside it; answers
  // how far the window moved.
  Integer FollowCurrent();
  void ClampWindow();

  TDataSource* FDataSource = nullptr;
  // FFirstRecord: position (TDataSet::GetActivePosition) of the window's
  // first record.
  Integer FFirstRecord = 0;
  Integer FBufferCount = 1;
  Boolean FActive = false;
  Boolean FEditing = false;
  Boolean FReadOnly = false;
  Boolean FVisualControl = false;
  Boolean FUpdating = false;
};

}  // namespace kelbox
