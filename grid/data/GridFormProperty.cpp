// The form property "GridCells": the grid stream stored with the form. It
// is read while the form's properties are still coming in and applied only
// in Loaded, once the rest of the grid's properties are set.
#include <memory>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Filer.h"
#include "platform/data/DB.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

void TCustomKelGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // Always stored, so every form carries the grid's content.
  Filer->DefineBinaryProperty(
      u"GridCells", [this](TStream* s) { ReadBinaryData(s); }, [this](TStream* s) { WriteBinaryData(s); }, true);
}

void TCustomKelGrid::WriteBinaryData(TStream* Stream) {
  // A bound body comes from its dataset again; only titles and footers stay.
  SaveToStream(Stream, true, !(DataLinkActive() && DataSetRecordCount()));
}

void TCustomKelGrid::ReadBinaryData(TStream* Stream) {
  if (!FDFMStream) FDFMStream = std::make_unique<TMemoryStream>();
  FDFMStream->SetSize(0);
  FDFMStream->CopyFrom(Stream, 0);
  FDFMStream->SetPosition(0);
}

void TCustomKelGrid::UpdateFieldsInBatch() {
  TUpdateBatch batch(*this);
  {
    TUpdateBatch quiet(*this, TBatchEnd::Quiet);
    UpdateFields();
  }
  batch.Close();
}

Boolean TCustomKelGrid::LoadFromStreamUnbound(TStream* Stream, String* Reason) {
  TDataSource* const source = FDataSource;
  SetDataSource(nullptr);
  Boolean loaded = true;
  try {
    LoadFromStream(Stream);
  } catch (const Exception& e) {
    loaded = false;
    if (Reason) *Reason = e.Message();
  }
  SetDataSource(source);
  UpdateFieldsInBatch();
  return loaded;
}

void TCustomKelGrid::Loaded() {
  TCustomControl::Loaded();
  FPhase.MarkLoaded();
  // The grid has its window from here on, with the title strips over the
  // sheet.
  HandleNeeded();
  for (TInnerPanel* strip : {FTopPanel.get(), FLeftPanel.get()})
    if (strip) strip->BringToFront();
  if (FDFMStream) {
    const std::unique_ptr<TMemoryStream> data = std::move(FDFMStream);
    // A form whose grid data cannot be read still opens, with the grid as
    // it was (a failed load changes nothing).
    try {
      LoadFromStreamUnbound(data.get());
      CalViewRegion();
    } catch (const Exception&) {}
  }
  // The controls placed over cells find their cells, now that the form's
  // load has ended.
  UpdateControlPos();
}

}  // namespace kelbox
