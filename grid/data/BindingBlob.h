// The grid's end of the BLOB viewer: the viewer window lives in a higher
// layer, which hands the grid a provider of the one viewer of the process.
// The grid decides what to show; the viewer only shows it.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/rtl/Types.h"

namespace kelbox {

class TDataSource;
class TField;
class TGraphic;
class TWinControl;

// How the viewer shows a field: bound to a data-aware image or memo, as a
// picture made from the bytes, or as a text ("( Empty )", "( Unknow )").
enum class TBlobView : uint8_t { Image, Memo, Picture, Text };

class KELBOX_API TBlobViewerIntf {
 public:
  virtual ~TBlobViewerIntf() = default;
  // No field, nothing shown, no caption; the data-aware controls unbound.
  virtual void Empty() = 0;
  // Only the data-aware controls let go of their source.
  virtual void Unbind() = 0;
  virtual void HideViewer() = 0;
  // Shows Field (captioned with its display label) the way Kind says; the
  // viewer copies Picture. Source is the one the field was reached through.
  virtual void ShowField(TBlobView Kind, TDataSource* Source, TField* Field, TGraphic* Picture, const String& Text) = 0;
};

// The process's viewer; with Create it is made when missing (Owner is the
// grid asking). nullptr when there is none, or no provider was installed.
using TBlobViewerProvider = TBlobViewerIntf* (*)(TWinControl* Owner, Boolean Create);
KELBOX_API void SetBlobViewerProvider(TBlobViewerProvider Provider);
KELBOX_API TBlobViewerProvider GetBlobViewerProvider();

}  // namespace kelbox
