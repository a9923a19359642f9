// TDropDownButton: a button split into a main part with a centred glyph and
// a 10-pixel arrow part on its right, each pressed on its own. TColorButton
// is a colour picker built on it: the main part shows a brush over a bar in
// the selected colour and applies that colour again when clicked; the arrow
// part drops down the palette (ColorPalette.h) of 40 swatches and a swatch
// for the default colour.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/CustomControl.h"

namespace kelbox {

class TBitmap;
class TfrmColor;

enum TBtnState : uint8_t { bsNormal, bsFocus, bsDown, bsDropDown };

class KELBOX_API TDropDownButton : public TCustomControl {
 public:
  explicit TDropDownButton(TComponent* AOwner);
  ~TDropDownButton() override;

  TBtnState GetState() const { return FState; }
  void SetState(TBtnState Value);
  // The glyph of the main part (a copy of what is given); its pixel (0, 0)
  // is its transparent colour.
  TBitmap* GetGraphic() const { return FGraphic.get(); }
  void SetGraphic(TBitmap* Value);
  // While idle (bsNormal) the parent shows through the control.
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // X at or beyond Width - 9 is on the arrow part.
  bool OnArrowPart(Integer X) { return X >= GetWidth() - 9; }

  void SetOnDropMouseDown(TMouseEvent E) { FOnDropMouseDown = std::move(E); }
  void SetOnDropMouseUp(TMouseEvent E) { FOnDropMouseUp = std::move(E); }
  // Fired before the arrow part acts (and after a colour button's click).
  void SetOnInitData(TNotifyEvent E) { FOnInitData = std::move(E); }

  String ClassName() const override { return u"TDropDownButton"; }

 protected:
  void Paint() override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  // The background, the glyph at GlyphTop (-1: centred in the main part) and
  // the frames; a subclass draws between background and arrow in PaintFace.
  void PaintButton();
  virtual void PaintFace(const TRect& Main) { (void)Main; }
  virtual Integer GlyphTop(const TRect& Main);
  void InitData();

  std::unique_ptr<TBitmap> FGraphic;
  std::unique_ptr<TBitmap> FDownBmp;
  TBtnState FState = bsNormal;
  bool FDowned = false;  // a mouse button is held down on the control
  TPoint FDownPoint;     // where it was pressed
  bool FTransparent = false;
  TMouseEvent FOnDropMouseUp, FOnDropMouseDown;
  TNotifyEvent FOnInitData;

 private:
  void CopyParentImage();
  void Frame(const TRect& R, bool Raised, bool Arrow);
};

class KELBOX_API TColorButton : public TDropDownButton {
 public:
  explicit TColorButton(TComponent* AOwner);
  ~TColorButton() override;

  TColor GetSelected() const { return FSelected; }
  // A change repaints and fires OnSetColor.
  void SetSelected(TColor Value);
  TColor GetDefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor Value);
  // Whether the palette is shown.
  bool GetListVisible() const { return FListVisible; }
  TfrmColor* GetColorForm() const { return FColorForm; }
  void SetOnSetColor(TNotifyEvent E) { FOnSetColor = std::move(E); }

  String ClassName() const override { return u"TColorButton"; }

 protected:
  void PaintFace(const TRect& Main) override;
  Integer GlyphTop(const TRect& Main) override;
  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Dispatch(TMessage& Message) override;

 private:
  void ClosePalette();
  void DoSetColor();
  TColor FSelected = clBlack;
  TfrmColor* FColorForm = nullptr;  // owned through the component chain
  bool FListVisible = false;
  TNotifyEvent FOnSetColor;
  TColor FDefaultColor = clBlack;
};

}  // namespace kelbox
