// The containers of the cell-format dialog: the tab strip, the pages it
// switches between, and the two border pictures that hold the preview
// lines and take clicks beside them.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/controls/CustomControl.h"
#include "platform/controls/TabControl.h"

namespace kelbox {

class KELBOX_API TFormatTabs : public TTabControl {
 public:
  explicit TFormatTabs(TComponent* AOwner) : TTabControl(AOwner) {}
  String ClassName() const override { return u"TFormatTabs"; }
};

// A page (or an options panel): a plain face the page's controls sit on.
class KELBOX_API TFormatPage : public TCustomControl {
 public:
  explicit TFormatPage(TComponent* AOwner) : TCustomControl(AOwner) {}
  String ClassName() const override { return u"TFormatPage"; }

 protected:
  void Paint() override;
};

// A white picture with corner marks in which the border lines sit; a click
// beside a line reaches OnPick with the picture's coordinates.
class KELBOX_API TBorderPicture : public TCustomControl {
 public:
  explicit TBorderPicture(TComponent* AOwner) : TCustomControl(AOwner) {}
  void SetOnPick(std::function<void(Integer X, Integer Y)> E) { FOnPick = std::move(E); }
  String ClassName() const override { return u"TBorderPicture"; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  std::function<void(Integer, Integer)> FOnPick;
};

}  // namespace kelbox
