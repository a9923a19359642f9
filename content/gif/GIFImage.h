// TGIFImage: a GIF picture as a graphic of the picture model: the header
// (logical screen and global colour map), the frames in file order, a
// rendered bitmap and palette kept as caches, and the animation painters
// it starts on the canvases it is drawn on. Loading the library registers
// it for ".gif" files and for the "GIF Image" clipboard format.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <mutex>
#include <vector>

#include "content/gif/GIFDither.h"
#include "content/gif/GIFFrame.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/ThreadPriority.h"

namespace kelbox {

class TGIFPainter;

enum TGIFDrawOption : uint8_t {
  goAsync,
  goTransparent,
  goAnimate,
  goLoop,
  goLoopContinously,
  goValidateCanvas,
  goDirectDraw,
  goClearOnLoop,
  goTile,
  goDither,
  goAutoDither
};
using TGIFDrawOptions = uint16_t;  // bit n = option n
constexpr TGIFDrawOptions GIFOption(TGIFDrawOption O) { return static_cast<TGIFDrawOptions>(1u << O); }

enum TGIFCompression : uint8_t { gcLZW, gcRLE };
enum TGIFOptimizeOption : uint8_t { ooCrop, ooMerge, ooCleanup, ooColorMap, ooReduceColors };
using TGIFOptimizeOptions = uint8_t;  // bit n = option n

using TGIFWarning = std::function<void(TObject* Sender, TGIFSeverity Severity, const String& Message)>;

class KELBOX_API TGIFImageList : public TGIFList<TGIFSubImage> {
 public:
  using TGIFList<TGIFSubImage>::TGIFList;
  TGIFSubImage* Images(int32_t Index) const { return Items(Index); }
  void LoadFromStream(TStream* Stream, TGIFImage* Parent);
  void SaveToStream(TStream* Stream) override;
};

// Settings a new image copies when it is created.
KELBOX_API extern TGIFDrawOptions GIFImageDefaultDrawOptions;
KELBOX_API extern TColorReduction GIFImageDefaultColorReduction;
KELBOX_API extern int32_t GIFImageDefaultColorReductionBits;
KELBOX_API extern TDitherMode GIFImageDefaultDitherMode;
KELBOX_API extern TGIFCompression GIFImageDefaultCompression;
KELBOX_API extern int32_t GIFImageDefaultAnimationSpeed;
KELBOX_API extern TThreadPriority GIFImageDefaultThreadPriority;
// The screen shows at most 8 bits a pixel (found when the first image is
// made in a running application); goAutoDither dithers only then.
KELBOX_API extern bool PaletteDevice;
KELBOX_API extern bool DoAutoDither;
KELBOX_API extern bool GIFImageRenderOnLoad;
KELBOX_API extern bool GIFImageOptimizeOnStream;
// The registered clipboard format of GIF data ("GIF Image").
KELBOX_API UINT CF_GIF();
// Registers TGIFImage for ".gif" with the picture registry (done once at
// load; calling again does nothing).
KELBOX_API void RegisterGIFImage();

class KELBOX_API TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;

  void Assign(TPersistent* Source) override;
  bool GetEmpty() const override { return FImages->Count() == 0; }
  Integer GetWidth() const override { return FHeader->GetWidth(); }
  Integer GetHeight() const override { return FHeader->GetHeight(); }
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  HPALETTE GetPalette() const override;
  void SetPalette(HPALETTE Value) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Loads the program's raw resource of that name (a file compiled into it
  // with Qt's resource system, ":/" Name); EResNotFound when it has none.
  void LoadFromResourceName(const String& ResName);
  void WriteData(TStream* Stream) override;
  void LoadFromClipboardFormat(Word AFormat, uintptr_t AData, HPALETTE APalette) override;
  void SaveToClipboardFormat(Word& AFormat, uintptr_t& AData, HPALETTE& APalette) override;
  // True only for the very same object.
  bool Equals(const TGraphic* Graphic) const { return Graphic == this; }

  void Clear();
  void NewImage() { Clear(); }
  // A graphic becomes a new frame; a TGIFSubImage is taken over as it is.
  int32_t Add(TPersistent* Source);
  virtual void Warning(TObject* Sender, TGIFSeverity Severity, const String& Message);

  TGIFImageList* GetImages() const { return FImages.get(); }
  TGIFHeader* GetHeader() const { return FHeader.get(); }
  TGIFColorMap* GetColorMap() const { return FHeader->GetColorMap(); }
  TGIFVersion GetVersion() const;
  int32_t GetColorResolution() const;
  int32_t GetBitsPerPixel() const;
  Byte GetBackgroundColorIndex() const { return FHeader->GetBackgroundColorIndex(); }
  void SetBackgroundColorIndex(Byte Value) { FHeader->SetBackgroundColorIndex(Value); }
  TColor GetBackgroundColor() { return FHeader->GetBackgroundColor(); }
  void SetBackgroundColor(TColor Value) { FHeader->SetBackgroundColor(Value); }
  Byte GetAspectRatio() const { return FHeader->GetAspectRatio(); }
  void SetAspectRatio(Byte Value) { FHeader->SetAspectRatio(Value); }
  TGIFDrawOptions GetDrawOptions() const { return FDrawOptions; }
  void SetDrawOptions(TGIFDrawOptions Value);
  bool GetAnimate() const { return FDrawOptions & GIFOption(goAnimate); }
  void SetAnimate(bool Value);
  int32_t GetAnimationSpeed() const { return FAnimationSpeed; }
  void SetAnimationSpeed(int32_t Value);
  int32_t GetReductionBits() const { return FReductionBits; }
  void SetReductionBits(int32_t Value);
  TColorReduction GetColorReduction() const { return FColorReduction; }
  void SetColorReduction(TColorReduction Value) { FColorReduction = Value; }
  TDitherMode GetDitherMode() const { return FDitherMode; }
  void SetDitherMode(TDitherMode Value) { FDitherMode = Value; }
  TGIFCompression GetCompression() const { return FCompression; }
  void SetCompression(TGIFCompression Value) { FCompression = Value; }
  // The priority of the threads that play the image from then on.
  TThreadPriority GetThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value) { FThreadPriority = Value; }
  TColor GetDrawBackgroundColor() const { return FDrawBackgroundColor; }
  void SetDrawBackgroundColor(TColor Value) { FDrawBackgroundColor = Value; }
  bool GetDoDither() const;
  bool GetIsTransparent() const;
  void SetOnWarning(TGIFWarning Value) { FOnWarning = std::move(Value); }
  const TGIFWarning& GetOnWarning() const { return FOnWarning; }
  void SetOnStartPaint(TNotifyEvent V) { FOnStartPaint = std::move(V); }
  void SetOnPaint(TNotifyEvent V) { FOnPaint = std::move(V); }
  void SetOnAfterPaint(TNotifyEvent V) { FOnAfterPaint = std::move(V); }
  void SetOnLoop(TNotifyEvent V) { FOnLoop = std::move(V); }
  void SetOnEndPaint(TNotifyEvent V) { FOnEndPaint = std::move(V); }

  // The image as a bitmap (cached); nullptr for an empty image.
  TBitmap* GetBitmap();
  void NewBitmap();
  void FreeBitmap();

  // Sorts and merges the colour maps into one global map by use.
  void OptimizeColorMap();
  void Optimize(TGIFOptimizeOptions Options, TColorReduction ColorReduction, TDitherMode DitherMode,
                int32_t ReductionBits);
  // Drops the caches; a single frame's local map becomes the global one.
  void Pack();

  // Plays the image on the canvas: synchronously (answers nullptr after the
  // playback) or, with goAsync, as a painter thread that the caller starts.
  // The image owns that painter: it is joined and freed by PaintStop (and
  // all that calls it: Clear, the destructor) or once it has ended.
  TGIFPainter* Paint(TCanvas* ACanvas, const TRect& Rect, TGIFDrawOptions Options);
  void PaintStart();
  void PaintPause();
  void PaintResume();
  void PaintRestart();
  void PaintStop();
  void StopDraw();
  // The painter of Draw while it plays; nullptr once it has ended.
  TGIFPainter* GetDrawPainter() const;
  // The painters playing now (their threads that have ended are joined).
  int32_t PainterCount();

  // The progress report of the image (frames report through it too).
  void DoProgress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const String& Msg);
  void DoChanged(TObject* Sender) { Changed(Sender); }

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  friend class TGIFPainter;
  friend class TColorMapOptimizer;
  // An empty bitmap whose changes are changes of the image.
  std::unique_ptr<TBitmap> MadeBitmap();
  TGIFPainter* InternalPaint(TGIFPainter** PainterRef, TCanvas* ACanvas, const TRect& Rect, TGIFDrawOptions Options);
  void DrawTiled(TCanvas* ACanvas, const TRect& Rect);
  void DrawAnimated(TCanvas* ACanvas, const TRect& Rect);
  void RemovePainter(TGIFPainter* Painter);
  // Joins and frees the painter threads that have ended, with All after
  // stopping every one. A painter whose event this thread is inside cannot
  // be waited for here: it is detached from the image (it draws no more)
  // and joined later, at the latest by the destructor, which therefore must
  // not run inside one of the image's own painter events.
  void EndPainters(bool All);

  bool IsDrawing = false;
  mutable bool IsInsideGetPalette = false;
  std::unique_ptr<TGIFImageList> FImages;
  std::unique_ptr<TGIFHeader> FHeader;
  mutable HPALETTE FGlobalPalette = nullptr;  // owned cache
  std::recursive_mutex FPaintersLock;
  // Painters playing this image, on threads or further down the stack of a
  // synchronous Paint; the threads are owned by FThreads. Both are changed
  // on the owner's thread only (a painter's thread never touches them).
  std::vector<TGIFPainter*> FPainters;
  std::vector<std::unique_ptr<TGIFPainter>> FThreads;
  TGIFDrawOptions FDrawOptions;
  TColorReduction FColorReduction;
  int32_t FReductionBits;
  TDitherMode FDitherMode;
  TGIFCompression FCompression;
  TGIFWarning FOnWarning;
  std::unique_ptr<TBitmap> FBitmap;
  TGIFPainter* FDrawPainter = nullptr;
  int32_t FAnimationSpeed;
  TColor FDrawBackgroundColor = clNone;
  TThreadPriority FThreadPriority;
  TNotifyEvent FOnStartPaint, FOnPaint, FOnAfterPaint, FOnLoop, FOnEndPaint;
};

}  // namespace kelbox
