// TCanvas: a drawing surface over a DC with a font, pen and brush.
//
// The handle is lazy: a canvas that has none asks CreateHandle (a bitmap's
// canvas makes a memory DC on its bitmap there) the first time something
// needs it, and a canvas that still has none refuses to draw with
// EInvalidOperation "Canvas does not allow drawing". The font, pen and
// brush are selected into the DC only when a drawing call needs them, and
// taken out again when they change, so their old handles can go. Every
// drawing call is framed by Changing and Changed, which fire OnChanging
// and OnChange.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/Brush.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

class TGraphic;
class TBitmap;

enum TCanvasOrientation : uint8_t { coLeftToRight, coRightToLeft };
enum TCanvasStates : uint8_t { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };
constexpr uint8_t csAllValid = csHandleValid | csFontValid | csPenValid | csBrushValid;

// Raster operations of CopyRect and Draw.
using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT, cmSrcAnd = SRCAND,
                    cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT,
                    cmSrcPaint = SRCPAINT, cmWhiteness = WHITENESS;

class KELBOX_API TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The DC drawn on (not owned unless a descendant says so); asking for it
  // makes it (CreateHandle) and selects the font, pen and brush.
  HDC GetHandle();
  // Setting another DC gives the old one its own objects back.
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* GetFont() { return &FFont; }
  void SetFont(const TFont& Value) { FFont.Assign(Value); }
  TPen* GetPen() { return &FPen; }
  void SetPen(const TPen& Value) { FPen.Assign(Value); }
  TBrush* GetBrush() { return &FBrush; }
  void SetBrush(const TBrush& Value) { FBrush.Assign(Value); }
  TCopyMode GetCopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  // ETO_ options added to every text output.
  Integer GetTextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }
  TPoint GetPenPos() const { return FPenPos; }
  void SetPenPos(TPoint Value);
  TCanvasOrientation GetCanvasOrientation() const { return FOrientation; }
  void SetCanvasOrientation(TCanvasOrientation Value) { FOrientation = Value; }
  // What can be drawn on, in logical coordinates (GetClipBox).
  TRect GetClipRect();
  TColor GetPixel(Integer X, Integer Y);
  void SetPixel(Integer X, Integer Y, TColor Value);

  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& Rect) { Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& Rect) { Ellipse(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
  void Polygon(const TPoint* Points, Integer Count);
  void Polyline(const TPoint* Points, Integer Count);
  // With the brush.
  void FillRect(const TRect& Rect);
  void FrameRect(const TRect& Rect);
  void DrawFocusRect(const TRect& Rect);

  // Text in the font at X, Y (the pen moves to the end of the text), and
  // clipped to Rect (on the brush colour unless the brush is clear).
  void TextOut(Integer X, Integer Y, const String& Text);
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
  TSize TextExtent(const String& Text);
  Integer TextWidth(const String& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const String& Text) { return TextExtent(Text).cy; }

  // A graphic at its own size, or stretched to Rect; nothing for nullptr or
  // an empty graphic.
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Source of Canvas stretched onto Dest with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  // Source of Bitmap onto Dest with Color replaced by the brush colour.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

  // Marks the canvas as used by a drawing thread (the layer draws on one
  // thread, so this only counts).
  void Lock() { ++FLockCount; }
  void Unlock() { if (FLockCount > 0) --FLockCount; }
  bool TryLock() { Lock(); return true; }
  Integer GetLockCount() const { return FLockCount; }
  // Takes the font, pen and brush out of the DC; the next drawing call
  // selects them again.
  void Refresh();

  // Makes the handle (csHandleValid) and selects what State names.
  virtual void RequiredState(uint8_t State);
  virtual void Changing();
  virtual void Changed();

  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

 protected:
  // Gives the canvas a DC when it has none; the base has no way to.
  virtual void CreateHandle() {}
  // The DC a blit from this canvas reads (the handle, made if needed).
  HDC SourceHandle();

 private:
  void DeselectFont();
  void DeselectPen();
  void DeselectBrush();
  HDC FHandle = nullptr;
  TFont FFont;
  TPen FPen;
  TBrush FBrush;
  TCopyMode FCopyMode = cmSrcCopy;
  Integer FTextFlags = 0;
  TPoint FPenPos;
  TCanvasOrientation FOrientation = coLeftToRight;
  uint8_t FState = 0;
  Integer FLockCount = 0;
  HGDIOBJ FOldFont = nullptr;
  HGDIOBJ FOldPen = nullptr;
  HGDIOBJ FOldBrush = nullptr;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

}  // namespace kelbox
