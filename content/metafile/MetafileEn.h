// The metafile picture: one enhanced metafile, read and written either as an
// enhanced metafile or as a placeable Windows metafile (22-byte header, then
// the 16-bit records), shared between copies until one of them changes it,
// and the canvas that records into it. Sizes are kept in 0.01 mm.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"

namespace kelbox {

KELBOX_EXCEPTION(EOutOfResources, Exception);

// The screen's vertical resolution: every pixel size of a placeable
// metafile is computed with it.
KELBOX_API int ScreenLogPixels();

// The content several TMetafileEn share.
class KELBOX_API TMetafileImage : public TSharedImage {
 public:
  ~TMetafileImage() override;

 protected:
  void FreeHandle() override {}

 private:
  friend class TMetafileEn;
  HENHMETAFILE FHandle = nullptr;
  Integer FWidth = 0;           // 0.01 mm
  Integer FHeight = 0;          // 0.01 mm
  HPALETTE FPalette = nullptr;  // made from the metafile's palette on first request
  Word FInch = 0;               // units per inch of a placeable metafile as read; 0 for an enhanced one
  Integer FTempWidth = 0;       // pixels, while there is no metafile
  Integer FTempHeight = 0;
};

class KELBOX_API TMetafileEn : public TGraphic {
 public:
  TMetafileEn();
  ~TMetafileEn() override;
  TMetafileEn(const TMetafileEn&) = delete;
  TMetafileEn& operator=(const TMetafileEn&) = delete;

  // nil or another TMetafileEn: share its image (nil: a new empty one).
  void Assign(TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // Only a graphic without an image object is empty: one whose image holds
  // no metafile yet (a new one, say) is not.
  bool GetEmpty() const override { return !FImage; }
  Integer GetWidth() const override;
  Integer GetHeight() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  HPALETTE GetPalette() const override;
  void SetTransparent(bool) override {}  // a metafile always draws transparently

  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void SaveToFile(const String& FileName) override;
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;
  void LoadFromClipboardFormat(Word AFormat, uintptr_t AData, HPALETTE APalette) override;
  void SaveToClipboardFormat(Word& AFormat, uintptr_t& AData, HPALETTE& APalette) override;

  // A new empty image of its own (the one shared before stays with the
  // others).
  void Clear() { NewImage(); }
  HENHMETAFILE GetHandle() const { return FImage ? FImage->FHandle : nullptr; }
  bool HandleAllocated() const { return GetHandle() != nullptr; }
  // Takes ownership of Value; raises EInvalidGraphic for a handle whose
  // header cannot be read.
  void SetHandle(HENHMETAFILE Value);
  // Hands the metafile to the caller (who deletes it).
  HENHMETAFILE ReleaseHandle();
  String GetAuthor() const;
  String GetDesc() const;
  Word GetInch() const { return FImage ? FImage->FInch : 0; }
  void SetInch(Word Value);
  Integer GetMMWidth();
  Integer GetMMHeight();
  void SetMMWidth(Integer Value);
  void SetMMHeight(Integer Value);
  bool GetEnhanced() const { return FEnhanced; }
  void SetEnhanced(bool Value) { FEnhanced = Value; }

  // More than 108 bytes remain and the header at the position (which is
  // kept) is an enhanced-metafile header.
  static bool TestEMF(TStream* Stream);

 private:
  void NewImage();
  void UniqueImage();
  void ReadEMFStream(TStream* Stream);
  void ReadWMFStream(TStream* Stream, int64_t Length);
  void WriteEMFStream(TStream* Stream);
  void WriteWMFStream(TStream* Stream);
  void Loaded();  // palette-modified flag and Changed after a read

  TMetafileImage* FImage = nullptr;  // referenced
  bool FEnhanced = true;
};

// A canvas that records into Metafile until it is destroyed; then the
// recording becomes the metafile's content.
class KELBOX_API TMetafileCanvasEn : public TCanvas {
 public:
  TMetafileCanvasEn(TMetafileEn* Metafile, HDC ReferenceDevice);
  TMetafileCanvasEn(TMetafileEn* Metafile, HDC ReferenceDevice, const String& CreatedBy, const String& Description);
  ~TMetafileCanvasEn() override;
  TMetafileCanvasEn(const TMetafileCanvasEn&) = delete;
  TMetafileCanvasEn& operator=(const TMetafileCanvasEn&) = delete;

 private:
  TMetafileEn* FMetafile;
  HDC FRecording = nullptr;
};

// Registers TMetafileEn for ".emf" and ".wmf" pictures (called by the
// engines' start-up; calling it again does nothing).
KELBOX_API void RegisterMetafileFormats();

}  // namespace kelbox
