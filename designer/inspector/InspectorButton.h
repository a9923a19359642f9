// The inspector's small editor buttons (the ellipsis and the drop-down
// arrow): a raised face with a glyph from the module's bitmaps, sunken
// while pressed.
#pragma once

#include <memory>

#include "platform/controls/CustomControl.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

class TInspectorButton : public TCustomControl {
 public:
  TInspectorButton(TComponent* AOwner, const String& GlyphName);
  String ClassName() const override { return u"TInspectorButton"; }
  bool GetDown() const { return FPressed; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  std::unique_ptr<TBitmap> FGlyph;
  bool FPressed = false;
};

}  // namespace kelbox
