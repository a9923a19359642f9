// TGIFSubImage: one frame of a GIF image: its descriptor (place and size on
// the logical screen), local colour map, pixels (one colour index per pixel,
// rows top to bottom) and the extensions that precede it, with a rendered
// bitmap and a transparency mask kept as caches.
#pragma once

#include "platform/rtl/Export.h"

#include <QImage>
#include <cstdlib>
#include <memory>

#include "content/gif/GIFExtensions.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

#pragma pack(push, 1)
struct TImageDescriptor {
  Byte Separator = ',';
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0;
  Byte PackedFields = 0;  // 7: local table, 6: interlaced, 5: sorted, 2-0: size exponent - 1
};
#pragma pack(pop)
static_assert(sizeof(TImageDescriptor) == 10);

class KELBOX_API TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFImage* GIFImage);
  ~TGIFSubImage() override;
  void Assign(TPersistent* Source) override;
  TGIFVersion GetVersion() const override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromStream(TStream* Stream) override;

  void Clear();
  bool GetEmpty() const;
  void NewImage();
  void FreeImage();
  void NeedImage();
  Byte* GetScanline(int32_t Y);
  Byte GetPixel(int32_t X, int32_t Y);
  Byte* GetData() const { return FData.get(); }
  int64_t GetDataSize() const { return FDataSize; }
  // One more than the highest colour index a pixel names; 0 without pixels.
  // A file may name indexes beyond its colour table: they show black.
  int32_t GetIndexesUsed() const;

  TGIFColorMap* GetColorMap() const { return FColorMap.get(); }
  TGIFColorMap* GetActiveColorMap() const;
  int32_t GetColorResolution() const { return FColorMap->GetBitsPerPixel() - 1; }
  int32_t GetBitsPerPixel() const { return FColorMap->GetBitsPerPixel(); }
  bool GetInterlaced() const { return FImageDescriptor.PackedFields & 0x40; }
  void SetInterlaced(bool Value);
  const TImageDescriptor& GetImageDescriptor() const { return FImageDescriptor; }

  uint16_t GetLeft() const { return FImageDescriptor.Left; }
  uint16_t GetTop() const { return FImageDescriptor.Top; }
  uint16_t GetWidth() const { return FImageDescriptor.Width; }
  uint16_t GetHeight() const { return FImageDescriptor.Height; }
  void SetLeft(uint16_t V) { DoSetBounds(V, GetTop(), GetWidth(), GetHeight()); }
  void SetTop(uint16_t V) { DoSetBounds(GetLeft(), V, GetWidth(), GetHeight()); }
  void SetWidth(uint16_t V) { DoSetBounds(GetLeft(), GetTop(), V, GetHeight()); }
  void SetHeight(uint16_t V) { DoSetBounds(GetLeft(), GetTop(), GetWidth(), V); }
  void DoSetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight);
  TRect GetBoundsRect() const;
  void SetBoundsRect(const TRect& Rect);
  TRect GetClientRect() const { return TRect{0, 0, GetWidth(), GetHeight()}; }
  // The frame's place when the whole logical screen is stretched onto Rect.
  TRect ScaleRect(const TRect& Rect) const;

  TGIFExtensionList* GetExtensions() const { return FExtensions.get(); }
  TGIFGraphicControlExtension* GetGraphicControlExtension() const { return FGCE; }
  bool GetTransparent() const { return FTransparent; }

  // Rendered on demand (plainly, or dithered to the web palette when the
  // image dithers); nullptr for an empty frame.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* Value);
  bool GetHasBitmap() const { return FBitmap != nullptr; }
  // True renders the bitmap now, false frees it.
  void SetHasBitmap(bool Value) {
    if (Value == GetHasBitmap()) return;
    if (Value) GetBitmap();
    else FreeBitmap();
  }
  void FreeBitmap();
  void FreeMask();
  bool HasMask();
  const QImage& GetMask() const { return FMask; }
  HPALETTE GetPalette();
  void SetPalette(HPALETTE Value);

  // The packed fields as the next save writes them.
  void Prepare();
  void Draw(TCanvas* ACanvas, const TRect& Rect, bool DoTransparent, bool DoTile);
  void StretchDraw(TCanvas* ACanvas, const TRect& Rect, bool DoTransparent, bool DoTile);
  // Cuts away the transparent border of a transparent frame.
  void Crop();
  // Makes transparent the pixels that would show what Previous shows.
  void Merge(TGIFSubImage* Previous);
  // Pixels whose mask value is not zero become a new transparent entry.
  void ApplyMask(TBitmap* Mask);

  // Writes the pixels as LZW or run-length code (the image's Compression).
  void Compress(TStream* Stream);
  void Decompress(TStream* Stream);

 protected:
  void AssignTo(TPersistent* Dest) override;

 private:
  friend class TGIFGraphicControlExtension;
  friend class TGIFImageList;
  friend class TGIFLocalColorMap;
  friend class TColorMapOptimizer;
  // ImageBits: the image's bits per pixel, which the codes of a frame
  // without a table of its own are as wide as; finding them looks at every
  // frame, so the frame list finds them once for a whole save.
  void SaveToStream(TStream* Stream, int32_t ImageBits);
  void Compress(TStream* Stream, int32_t ImageBits);
  int32_t ImageBits() const;
  void ImportBitmap(TBitmap* Source);
  // Any other graphic, through a bitmap of it; an icon's mask and a
  // metafile's background become the frame's transparency.
  void ImportGraphic(TGraphic* Graphic);
  std::unique_ptr<TBitmap> DoGetBitmap();
  std::unique_ptr<TBitmap> DoGetDitherBitmap();
  void SetTransparentFlag(bool Value) { FTransparent = Value; }

  std::unique_ptr<TBitmap> FBitmap;  // rendered pixels, or nullptr
  QImage FMask;                      // white where transparent; null when none
  bool FNeedMask = true;             // the next rendering decides about the mask
  HPALETTE FLocalPalette = nullptr;  // owned cache
  struct TFreeData {
    void operator()(Byte* p) const { std::free(p); }
  };
  // Width x Height indexes, top row first. Zeroed by calloc, so a large
  // frame that a file declares costs memory only where pixels are written.
  std::unique_ptr<Byte[], TFreeData> FData;
  int64_t FDataSize = 0;
  std::unique_ptr<TGIFLocalColorMap> FColorMap;
  TImageDescriptor FImageDescriptor;
  std::unique_ptr<TGIFExtensionList> FExtensions;
  bool FTransparent = false;                    // the control block says transparent
  TGIFGraphicControlExtension* FGCE = nullptr;  // lives in FExtensions
};

}  // namespace kelbox
