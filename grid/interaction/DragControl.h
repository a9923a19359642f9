// The marker that floats over a header strip while a column (row) title is
// dragged: a small arrow window shaped from its bitmap, so that only the
// arrow shows. Where the windowing system shapes top-level windows (X11)
// it is a popup window placed in screen coordinates; elsewhere it is a
// shaped child of the grid, placed in the grid's coordinates. It never
// takes the focus, and a release over it is the strip's release.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/CustomControl.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

class TInnerPanel;

class KELBOX_API TDragControl : public TCustomControl {
 public:
  // ResName: the arrow's bitmap resource ("ArrowDown", "ArrowRight").
  TDragControl(TInnerPanel* Owner, const String& ResName);
  ~TDragControl() override;
  String ClassName() const override { return u"TDragControl"; }

  TBitmap* GetBackBmp() const { return FBackBmp.get(); }
  // Whether the marker is a popup window of its own (else a child of the
  // grid).
  Boolean GetPopup() const { return FPopup; }
  // Shows (when hidden) and moves the marker so that its top-left corner
  // lies at P, a point of the owner strip.
  void ShowAt(const TPoint& P);
  void HideMarker();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  TInnerPanel* FOwnerPanel;
  std::unique_ptr<TBitmap> FBackBmp;
  Boolean FPopup = false;
};

}  // namespace kelbox
