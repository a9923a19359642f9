// The application's hint window: a small top-level window without frame
// that never takes the focus and shows a control's hint near the pointer.
// THintWindow is the plain one, a rectangle in the application's hint
// colour; a program makes another class the application's hint window with
// SetHintWindowClass (the balloon hint does).
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/controls/CustomControl.h"

namespace kelbox {

class KELBOX_API THintWindow : public TCustomControl {
 public:
  explicit THintWindow(TComponent* AOwner);

  // Shows AHint in Rect (screen coordinates) without taking the focus.
  virtual void ActivateHint(const TRect& Rect, const String& AHint);
  // The size AHint needs, at most MaxWidth wide, as (0, 0, width, height).
  virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint);
  // Hides the window.
  virtual void CancelHint();
  // Rows from the mouse cursor's hot spot down to the lowest row its image
  // uses (the system cursor height when the image cannot be read): where a
  // hint below the pointer starts.
  static Integer CursorMarginBelowHotSpot();

  String ClassName() const override { return u"THintWindow"; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
};

// Makes the application's hint window; the framework's hint window class.
using THintWindowClass = std::function<THintWindow*(TComponent* AOwner)>;
// The class the application's next hint window is made of (THintWindow
// until set). Re-create the window (Application's ShowHint off and on) for
// a new class to take effect.
KELBOX_API void SetHintWindowClass(THintWindowClass Value);
KELBOX_API const THintWindowClass& GetHintWindowClass();

}  // namespace kelbox
