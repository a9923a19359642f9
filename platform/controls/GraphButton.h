// TGraphButton: a button without a window of its own that shows one of four
// bitmaps by its state (up, pressed, hovered, disabled), stretched or not,
// with one colour optionally transparent, a centred caption and an optional
// drop-down menu shown on release. Its mouse and enabling changes are
// broadcast to the parent's controls (messages 1135 to 1139), so that a
// group of such buttons can follow each other.
//
// Beside it, the drawing routines it is built on: a bitmap (or a part of
// it) drawn with one colour transparent, a greyed copy of a bitmap and a
// button face.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/CustomControl.h"

namespace kelbox {

class TBitmap;
class TPopupMenu;

enum TVelmorButtonState : uint8_t { vmUp, vmDown, vmMouseOver };

// Text looks a caption may be drawn in; the button itself draws plain text.
// Scoped, since the rich-edit control's paragraph table styles name their
// first value tsNone too.
enum class TTextStyle : uint8_t { tsNone, tsRaised1, tsRaised2, tsRecessed1, tsRecessed2, taShadow };

// One colour as its three parts.
struct myrgb {
  Byte r = 0, g = 0, b = 0;
};

// What the button broadcasts to its parent's controls (WParam: the button).
enum : UINT {
  GBM_ENABLEDCHANGED = 1135,  // LParam: the new Enabled, 0 or 1
  GBM_MOUSEENTER = 1136,
  GBM_MOUSELEAVE = 1137,
  GBM_LBUTTONDOWN = 1138,
  GBM_LBUTTONUP = 1139
};

// The button's drawing routines, in a namespace of their own beside the
// grid's cell-drawing routine of the same name.
namespace graphbtn {

// The whole bitmap at (X, Y), pixels of TransColor left out. clNone draws
// every pixel; clDefault takes the colour of the bottom-left pixel (white
// for a monochrome bitmap).
KELBOX_API void DrawBitmapTransparent(TCanvas* Canvas, Integer X, Integer Y, TBitmap* Bitmap, TColor TransColor);
// The part Rect of the bitmap at (X, Y), unscaled.
KELBOX_API void DrawBitmapRectTransparent(TCanvas* Canvas, Integer X, Integer Y, const TRect& Rect, TBitmap* Bitmap,
                                          TColor TransColor);
// The part Rect of the bitmap stretched into W x H at (X, Y). An empty
// destination takes the bitmap's size, an empty Rect the whole bitmap.
KELBOX_API void StretchBitmapRectTransparent(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H,
                                             const TRect& Rect, TBitmap* Bitmap, TColor TransColor);
// Recolours the bitmap in place in four tones: every pixel not of the
// colour of pixel (0, 0) becomes white, LightColor, DarkColor or black by
// its brightness (the sum of its red, green and blue). Bitmaps of more than
// 10000 pixels are left as they are.
KELBOX_API void mygrayedbmp(TBitmap* Bitmap, TColor LightColor, TColor DarkColor);
// A raised (or, Down, sunken) button edge around Rect. BevelWidth and the
// colours are accepted for callers' sake and take no part.
KELBOX_API void myDrawButtonFace(TCanvas* Canvas, const TRect& Rect, Integer BevelWidth, bool Down, TColor Color1,
                                 TColor Color2);

}  // namespace graphbtn

class KELBOX_API TGraphButton : public TGraphicControl {
 public:
  explicit TGraphButton(TComponent* AOwner);
  ~TGraphButton() override;

  TVelmorButtonState GetState() const { return FState; }
  // Sets the look from outside; going back to vmUp forgets a press.
  void SetState(TVelmorButtonState Value);
  bool GetStretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool GetTransparent() const { return FTransparent; }
  // A transparent button lets its parent show where the picture has the
  // transparent colour; it is no longer opaque.
  void SetTransparent(bool Value);
  TColor GetTransparentColor() const { return FTransColor; }
  void SetTransparentColor(TColor Value);
  // The four pictures; each is a copy of what is given. An empty down,
  // hovered or disabled picture shows the up picture.
  TBitmap* GetUpImage() const { return FUpImage.get(); }
  void SetUpImage(TBitmap* Value);
  TBitmap* GetDownImage() const { return FDownImage.get(); }
  void SetDownImage(TBitmap* Value);
  TBitmap* GetMouseOverImage() const { return FMouseOverImage.get(); }
  void SetMouseOverImage(TBitmap* Value);
  TBitmap* GetDisabledImage() const { return FDisabledImage.get(); }
  void SetDisabledImage(TBitmap* Value);
  // The caption (the control's text) is drawn in the middle.
  // Not owned; forgotten when the menu goes.
  TPopupMenu* GetDropDownMenu() const { return FPopupmenu; }
  void SetDropDownMenu(TPopupMenu* Value);

  String ClassName() const override { return u"TGraphButton"; }

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void WMLButtonDown(TWMMouse& Message) override;
  void WMLButtonUp(TWMMouse& Message) override;

 private:
  // Empty down, hovered and disabled pictures become copies of the up one.
  void Check();
  void Broadcast(UINT Msg, LPARAM LParam);
  void PaintNow();
  TBitmap* SourceImage() const;

  bool FClick = false;  // the left button is held down on the control
  bool FMouse = false;  // the pointer is over the control
  std::unique_ptr<TBitmap> FUpImage, FDownImage, FMouseOverImage, FDisabledImage;
  bool FStretch = false;
  bool FTransparent = false;
  TColor FTransColor = static_cast<TColor>(0xFFFFFF);
  TVelmorButtonState FState = vmUp;
  TPopupMenu* FPopupmenu = nullptr;
};

}  // namespace kelbox
