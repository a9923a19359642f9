// A borderless one-line message panel the grid shows at a point, such as
// the size of a row or column while it is dragged.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/CustomControl.h"

namespace kelbox {

class KELBOX_API THintPanel : public TCustomControl {
 public:
  explicit THintPanel(TComponent* AOwner);
  String ClassName() const override { return u"THintPanel"; }

  const WideString& GetHint() const { return FHint; }
  // Takes Text and sizes the panel to it (text width + 20, height + 4).
  void SetMsgHint(const WideString& Text);
  // Shows the panel at Point (parent coordinates), on top and without
  // taking the focus. An empty Text keeps the last message; a panel that
  // already shows stays where it is.
  void ShowMsgHint(const WideString& Text, const TPoint& Point);

 protected:
  void Paint() override;

 private:
  WideString FHint;
};

}  // namespace kelbox
