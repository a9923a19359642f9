// The grid's end of its data sources: TKelGridDataLink turns the dataset's
// events into grid operations; TKelGridBinding holds the grid's two links,
// hears when a source or the hooked dataset goes, and owns the grid's
// AfterRefresh hook on the detail dataset.
#pragma once

#include "grid/core/KelGrid.h"
#include "platform/data/DB.h"

namespace kelbox {

class TKelGridDataLink : public TDataLink {
 public:
  explicit TKelGridDataLink(TCustomKelGrid* Grid);
  // Set by the memo and rich-text commit when an editor's text waits to
  // be written to the field.
  Boolean GetModified() const { return FModified; }
  void SetModified(Boolean Value) { FModified = Value; }

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(Integer Distance) override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  Boolean GridGoing() const;
  TCustomKelGrid* FGrid;
  Boolean FModified = false;
};

class TKelGridBinding : public TComponent {
 public:
  explicit TKelGridBinding(TCustomKelGrid* Grid);
  // Gives the hooked dataset its handler back.
  ~TKelGridBinding() override;

  TKelGridDataLink* Detail();
  TKelGridDataLink* Master();
  TKelGridDataLink* DetailIfAny() const { return FDetail.get(); }
  TKelGridDataLink* MasterIfAny() const { return FMaster.get(); }
  // Installs the grid's AfterRefresh handler in DataSet, keeping the one
  // found (never the grid's own); Unhook takes it out again, also from the
  // middle of a chain of grids hooked to the same dataset.
  void Hook(TDataSet* DataSet);
  void Unhook();
  TDataSet* GetHooked() const { return FHooked; }
  void Watch(TComponent* Source, TComponent* Old);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend struct TRefreshHook;
  friend class TCustomKelGrid;
  TCustomKelGrid* FGrid;
  std::unique_ptr<TKelGridDataLink> FDetail, FMaster;
  TDataSet* FHooked = nullptr;
  TDataSetNotifyEvent FOld;
};

}  // namespace kelbox
