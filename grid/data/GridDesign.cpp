// The designer hand-over, grid side: the designer edits a copy of the grid
// in its own working grid; the live grid is replaced only when an internal
// design is confirmed. The designer form sits in a higher layer and is
// reached through the factory it registers.
#include <memory>
#include <utility>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/ControlTypes.h"
#include "platform/data/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

TCustomKelGrid::TDesignerFactory& DesignerFactory() {
  static TCustomKelGrid::TDesignerFactory factory;
  return factory;
}

Boolean HasDataSet(TDataSource* Source) { return Source && Source->GetDataSet(); }

}  // namespace

void TCustomKelGrid::SetDesignerFactory(TDesignerFactory Factory) { DesignerFactory() = std::move(Factory); }

Boolean TCustomKelGrid::HasDesigner() { return static_cast<bool>(DesignerFactory()); }

Boolean TCustomKelGrid::DesignCells(Boolean Internal, const WideString& FileName) {
  HideCustomCopyPanel();
  HideEditor();
  if (!HasDesigner()) return false;
  const std::unique_ptr<TDesignerForm> form = DesignerFactory()();
  if (!form || !form->GetWorkingGrid()) return false;
  form->SetInternalDesign(Internal);
  form->SetFileName(FileName);
  TCustomKelGrid& work = *form->GetWorkingGrid();
  work.FPhase.SetDesigning(true);
  work.SetImages(FImages);

  if (!Internal && FileExists(FileName)) {
    work.LoadFromFile(FileName);
  } else {
    // Designer copies stay uncompressed: they never leave the process. A
    // bound body is left out; the working grid reads it from the dataset.
    TMemoryStream copy;
    SaveToStream(&copy, false, !(DataLinkActive() && DataSetRecordCount()));
    work.Clear();
    copy.SetPosition(0);
    work.LoadFromStream(&copy);
    if (HasDataSet(FDataSource)) work.SetDataSource(FDataSource);
    if (HasDataSet(FMasterDataSource)) work.SetMasterDataSource(FMasterDataSource);
    work.UpdateFormula(false);
  }

  // The work comes back whether or not this grid has a window yet: a grid
  // designed before it is shown keeps what the user confirmed.
  bool back = false;
  const auto takeBack = [&](String& Reason) -> Boolean {
    TDataSource* const source = work.GetDataSource();
    TDataSource* const master = work.GetMasterDataSource();
    try {
      TMemoryStream copy;
      work.SaveToStream(&copy, false, !(work.DataLinkActive() && work.DataSetRecordCount()));
      copy.SetPosition(0);
      // The working grid lets go of the sources first, so that the datasets'
      // handlers unwind in the order they were put on.
      work.SetMasterDataSource(nullptr);
      work.SetDataSource(nullptr);
      back = LoadFromStreamUnbound(&copy, &Reason);
    } catch (const Exception& e) {
      Reason = e.Message();
    }
    if (!back) {
      // The work stays with the designer, bound as it was.
      if (work.GetDataSource() != source) work.SetDataSource(source);
      if (work.GetMasterDataSource() != master) work.SetMasterDataSource(master);
    }
    return back;
  };
  if (Internal) form->SetOnApply(takeBack);

  if (form->ShowModal() != mrOk) return false;
  if (!Internal) return true;
  String reason;
  return back || takeBack(reason);
}

}  // namespace kelbox
