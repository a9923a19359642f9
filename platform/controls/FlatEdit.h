// TKelFlatEdit: a one-line edit with a flat look. Instead of the desktop's
// sunken frame it paints a three-pixel border of its own round the text:
// thin and flat while idle, sunken while the mouse is over it or it has
// the focus (always sunken when Flat is off). The toolbars of the print
// preview and of the designer use it.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/StdEdits.h"

namespace kelbox {

// What WM_PRINT is asked to draw (LParam).
enum : LPARAM {
  PRF_CHECKVISIBLE = 0x01,
  PRF_NONCLIENT = 0x02,
  PRF_CLIENT = 0x04,
  PRF_ERASEBKGND = 0x08,
  PRF_CHILDREN = 0x10,
  PRF_OWNED = 0x20,
};

class KELBOX_API TKelFlatEdit : public TCustomEdit {
 public:
  // The width of the border painted round the text.
  static constexpr Integer BorderWidth = 3;

  explicit TKelFlatEdit(TComponent* AOwner);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  // The mouse is over the control now.
  bool GetMouseInControl() const { return FMouseInControl; }
  // Whether the border shows sunken now.
  bool IsActiveLook();
  // Height := the font's text height + 6 (room for the border).
  void NewAdjustHeight();
  void Loaded() override;
  String ClassName() const override { return u"TKelFlatEdit"; }

 protected:
  void Dispatch(TMessage& Message) override;
  void WMPaint(TWMPaint& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  // Paints the border on DC, or on a DC of the window when DC is nullptr.
  void DrawBorder(HDC DC);

 private:
  // WM_PRINT: the border and the client into the DC in WParam.
  void WMPrint(TMessage& Message);
  bool FFlat = true;
  bool FMouseInControl = false;
  // Between WM_SETFOCUS and WM_KILLFOCUS (the focus window is not yet
  // the next one while the loss is announced).
  bool FHasFocus = false;
};

}  // namespace kelbox
