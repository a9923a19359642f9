// TBitmap: a picture of pixels in one of the pixel formats, with a canvas to
// draw on it, .bmp files read and written in the Windows BMP layout, direct
// row access (ScanLine) and a transparent colour for drawing.
//
// The pixels live in two places that are kept in step lazily: rows in the
// pixel format (what ScanLine and the file see) and a drawing bitmap (what
// the canvas and blits use). Whichever was written last is copied into the
// other when that one is next needed.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

class QImage;

namespace kelbox {

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TBitmapHandleType : uint8_t { bmDIB, bmDDB };
enum TTransparentMode : uint8_t { tmAuto, tmFixed };

class TBitmap;

// The canvas of a bitmap: its DC is a memory DC holding the bitmap's
// drawing bitmap, made when first drawn on.
class KELBOX_API TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override;
  void RequiredState(uint8_t State) override;
  // Drops the DC (the bitmap's drawing bitmap is about to be replaced).
  void FreeContext();
  // The DC for reading the pixels (blits from the bitmap), made if needed.
  HDC SourceDC() { return SourceHandle(); }

 protected:
  void CreateHandle() override;

 private:
  TBitmap* FBitmap;
  HDC FMemDC = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

class KELBOX_API TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override;
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  // Keeps the pixels that stay inside; new pixels are black. Raises
  // EInvalidGraphic for a size beyond the picture limits.
  void SetSize(Integer AWidth, Integer AHeight) override;
  HPALETTE GetPalette() const override;

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // A .bmp file: file header, info header, colour table, rows. On damaged
  // data EInvalidGraphic is raised and the bitmap keeps what it had.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Takes the pixels of the module's bitmap resource Name; EResNotFound
  // when there is none.
  void LoadFromResourceName(const String& Name);

  TCanvas* GetCanvas();
  // The drawing bitmap (made on demand; owned by this object).
  HBITMAP GetHandle();
  // Takes the pixels of a drawing bitmap (a copy; Value stays the caller's).
  void SetHandle(HBITMAP Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TBitmapHandleType GetHandleType() const { return FPixelFormat == pfDevice ? bmDDB : bmDIB; }
  void SetHandleType(TBitmapHandleType Value);
  TPixelFormat GetPixelFormat() const { return FPixelFormat; }
  // Converts the pixels (to fewer colours by nearest match, no dithering).
  void SetPixelFormat(TPixelFormat Value);
  bool GetMonochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value);
  // Row Row of the pixels in the pixel format (rows top to bottom; pf4bit
  // rows hold one byte per pixel). Raises EInvalidGraphic for a row outside.
  void* GetScanLine(Integer Row);

  // tmAuto: the colour of the bottom-left pixel; tmFixed: the set colour.
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode GetTransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  // The pixels in the pixel format, up to date (for drawing code of the layer).
  const QImage& GetImage() const;
  // Replaces the pixels by a copy of Image; the pixel format follows it
  // (Mono, Indexed8, RGB555, RGB16, BGR888, RGB32 or a 32-bit colour image).
  void SetImage(const QImage& Image);

  // Used by the canvas: the drawing bitmap, up to date, and marked as
  // written when Drawing.
  HBITMAP HandleForCanvas(bool Drawing);

 protected:
  void Changed(TObject* Sender) override;

 private:
  QImage& Pixels() const;
  void SyncFromHandle() const;
  void ReplacePixels(QImage Image, TPixelFormat Format);
  void FreeDrawingHandle();

  std::unique_ptr<QImage> FImage;
  // The size last set while one side was 0: there are no pixels then, but
  // the other side is kept so that setting the width and the height one
  // after the other gives the asked size in either order.
  Integer FBareWidth = 0;
  Integer FBareHeight = 0;
  mutable bool FImageStale = false;  // the drawing bitmap has newer pixels
  bool FHandleStale = false;         // the rows have newer pixels
  HBITMAP FHandle = nullptr;
  mutable HPALETTE FPalette = nullptr;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TBitmapCanvas> FCanvas;
};

}  // namespace kelbox
