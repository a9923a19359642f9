// TGraphic: the base of every picture kind (bitmap, icon, JPEG image,
// metafile). A graphic knows its size, draws itself through a canvas and
// reads and writes its own file format; errors in stored bytes raise
// EInvalidGraphic with a message that names what was wrong.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>
#include <typeinfo>

#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox {

class TCanvas;
class TStream;

KELBOX_EXCEPTION(EInvalidGraphic, Exception);
KELBOX_EXCEPTION(EInvalidGraphicOperation, Exception);

// The ceiling of every image made while reading a picture (bitmap, icon,
// JPEG and GIF pixels, a metafile's recording image, pictures in cells, rich
// text and BLOB fields): a header of a few bytes may claim any size, and
// nothing larger than this is allocated for it. A side of 32,767 pixels is
// the largest that the 16-bit sizes of the older formats can state, so no
// sound file of them is refused for its side; 64 Mi pixels (256 MiB at 32
// bits) hold an A4 page at 600 dpi (about 35 M pixels) with room to spare,
// yet stay an allocation that any machine running a desktop can make.
// Raster pictures beyond it are refused; vector ones (metafiles) are drawn
// scaled down to fit (FitGraphicSize).
constexpr int32_t MaxGraphicSide = 32767;
constexpr int64_t MaxGraphicPixels = int64_t(1) << 26;
// Raises EInvalidGraphic unless 0 < Width, Height and the pixel count are
// within the limits above (What names the kind in the message).
KELBOX_API void CheckGraphicSize(int64_t Width, int64_t Height, const String& What);
// Width x Height (each at least 1) scaled down, its aspect kept, until it
// lies within the limits above; unchanged when it already does.
KELBOX_API TSize FitGraphicSize(int64_t Width, int64_t Height);
// The size of a window (a chart, an object, a control) as stored bytes give
// it: a negative side is 0, and a size beyond the limits above is fitted
// into them, its aspect kept, so that no file makes a window whose image
// is larger than a picture may be.
KELBOX_API TSize FitStoredSize(int64_t Width, int64_t Height);

enum TProgressStage : uint8_t { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                          const TRect& R, const String& Msg)>;

class KELBOX_API TGraphic : public TPersistent {
 public:
  virtual bool GetEmpty() const = 0;
  virtual Integer GetWidth() const = 0;
  virtual Integer GetHeight() const = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual void SetSize(Integer AWidth, Integer AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
  }
  virtual bool GetTransparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  virtual HPALETTE GetPalette() const { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  bool GetModified() const { return FModified; }
  void SetModified(bool Value);
  bool GetPaletteModified() const { return FPaletteModified; }
  void SetPaletteModified(bool Value) { FPaletteModified = Value; }

  // Draws the graphic stretched to Rect on the canvas's DC.
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromFile(const String& FileName);
  virtual void SaveToFile(const String& FileName);
  // The form used when a graphic is streamed as part of another object; the
  // base reads and writes the file format.
  virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
  virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }
  // Clipboard transfer; graphics without a clipboard form refuse.
  virtual void LoadFromClipboardFormat(Word AFormat, uintptr_t AData, HPALETTE APalette);
  virtual void SaveToClipboardFormat(Word& AFormat, uintptr_t& AData, HPALETTE& APalette);

  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TProgressEvent& GetOnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }

 protected:
  virtual void Changed(TObject* Sender);
  virtual void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const String& Msg);

 private:
  bool FTransparent = false;
  bool FModified = false;
  bool FPaletteModified = false;
  TNotifyEvent FOnChange;
  TProgressEvent FOnProgress;
};

// A graphic kind as the picture registry and TPicture know it: how to make
// an empty one and how to recognise one.
struct KELBOX_API TGraphicClassRec {
  std::function<std::unique_ptr<TGraphic>()> Create;
  const std::type_info* Type;
  bool IsInstance(const TGraphic* G) const { return G && typeid(*G) == *Type; }
};
using TGraphicClass = const TGraphicClassRec*;
template <class T>
TGraphicClass GraphicClassOf() {
  static const TGraphicClassRec rec{[] { return std::unique_ptr<TGraphic>(std::make_unique<T>()); }, &typeid(T)};
  return &rec;
}

// A reference-counted image record that several graphics of one kind share
// until one of them changes it.
class KELBOX_API TSharedImage : public TObject {
 public:
  void Reference() { ++FRefCount; }
  // Drops one reference; the image frees itself at 0.
  void Release();
  Integer GetRefCount() const { return FRefCount; }

 protected:
  virtual void FreeHandle() = 0;

 private:
  Integer FRefCount = 0;
};

}  // namespace kelbox
