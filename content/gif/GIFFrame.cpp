/*
 * Keeps one GIF frame as a buffer of palette indexes with its descriptor, local colour map and
 * extensions, and moves it between stream, bitmap and canvas. Loading takes the extensions first,
 * then descriptor, colour map and codes. Importing reduces a picture to palette indexes and turns
 * its mask into a transparent index. The rendered bitmap and the mask are caches made on demand
 * from the indexes; Crop, Merge and ApplyMask drop them after changing pixels. Colours are
 * resolved through the active map, which is the image's when the frame has none of its own.
 */
#include "content/gif/GIFFrame.h"

#include <algorithm>
#include <cstring>

#include "content/gif/GIFCoder.h"
#include "content/gif/GIFDIB.h"
#include "content/gif/GIFImage.h"
#include "content/gif/GIFReduce.h"
#include "content/metafile/MetafileEn.h"
#include "platform/graphics/GraphicImage.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

// ---- local colour map -----------------------------------------------------------

TGIFLocalColorMap::~TGIFLocalColorMap() = default;

void TGIFLocalColorMap::Warning(TGIFSeverity Severity, const String& Message) { FSubImage->Warning(Severity, Message); }

// Adds to the counts already in Histogram, so the caller must start from zeros to count this frame
// alone. A frame without data adds nothing.
void TGIFLocalColorMap::BuildHistogram(std::array<TUsageCount, 256>& Histogram) {
  const Byte* p = FSubImage->GetData();
  for (int64_t i = 0; p && i < FSubImage->GetDataSize(); ++i) ++Histogram[p[i]].Count;
}

// Map[old] is the new index of an entry that moved. The transparent index goes through the same
// table as the pixels, or the mask would pick out another colour.
void TGIFLocalColorMap::MapImages(const std::array<Byte, 256>& Map) {
  Byte* p = FSubImage->GetData();
  for (int64_t i = 0; p && i < FSubImage->GetDataSize(); ++i) p[i] = Map[p[i]];
  if (FSubImage->GetTransparent() && FSubImage->GetGraphicControlExtension()) {
    auto* gce = FSubImage->GetGraphicControlExtension();
    gce->SetTransparentColorIndex(Map[gce->GetTransparentColorIndex()]);
  }
}

bool TGIFLocalColorMap::Optimize() { return DoOptimize(); }

// The exported palette no longer matches the colours; GetPalette makes a new one when asked.
void TGIFLocalColorMap::Changed() { FSubImage->SetPalette(nullptr); }

// ---- life -----------------------------------------------------------------------

TGIFSubImage::TGIFSubImage(TGIFImage* GIFImage)
    : TGIFItem(GIFImage),
      FColorMap(std::make_unique<TGIFLocalColorMap>(this)),
      FExtensions(std::make_unique<TGIFExtensionList>(GIFImage)) {}

// The order matters: the frame leaves the image's list first, and the extensions are cleared while
// the frame and its list are still whole, since an extension's destructor may reach back into
// both.
TGIFSubImage::~TGIFSubImage() {
  if (GetImage()) GetImage()->GetImages()->Remove(this);
  Clear();
  FExtensions.reset();
  FColorMap->Clear();
  if (FLocalPalette) DeleteObject(FLocalPalette);
}

// Left, Top and the packed flags stay; the zero size is what makes the frame empty. Loading and
// importing call this first, so a failure midway leaves no old pixels behind.
void TGIFSubImage::Clear() {
  FExtensions->Clear();
  FColorMap->Clear();
  FreeImage();
  FImageDescriptor.Height = 0;
  FImageDescriptor.Width = 0;
  FTransparent = false;
  FGCE = nullptr;
  FreeBitmap();
  FreeMask();
}

bool TGIFSubImage::GetEmpty() const { return !FData || FDataSize == 0 || GetWidth() == 0 || GetHeight() == 0; }

// The buffer starts zeroed, so each pixel names entry 0. A zero area leaves FData null without an
// error. The product is formed in 64 bits because 65535 x 65535 does not fit in int32_t.
void TGIFSubImage::NewImage() {
  FData.reset();
  FDataSize = 0;
  const int64_t size = int64_t(GetWidth()) * GetHeight();
  if (size > GIFMaxFramePixels) GIFError("Image is too large");
  if (size > 0) {
    FData.reset(static_cast<Byte*>(std::calloc(static_cast<size_t>(size), 1)));
    if (!FData) throw EOutOfMemory("Out of memory for GIF frame");
  }
  FDataSize = size;
}

void TGIFSubImage::FreeImage() {
  FData.reset();
  FDataSize = 0;
}

// Allocates on first use. A frame of zero area still has no buffer after that, and is refused.
void TGIFSubImage::NeedImage() {
  if (!FData) NewImage();
  if (FDataSize == 0) GIFError("Image is empty");
}

Byte* TGIFSubImage::GetScanline(int32_t Y) {
  if (Y < 0 || Y >= GetHeight()) GIFError("Invalid pixel coordinates");
  NeedImage();
  // Rows lie top down without padding, so row Y starts Y * Width bytes in.
  return FData.get() + int64_t(Y) * GetWidth();
}

Byte TGIFSubImage::GetPixel(int32_t X, int32_t Y) {
  if (X < 0 || X >= GetWidth()) GIFError("Invalid pixel coordinates");
  return GetScanline(Y)[X];
}

// The image's map is chosen only when it has colours. If both maps are empty the answer is the
// frame's own, so callers get a map in any case and need only check its count.
TGIFColorMap* TGIFSubImage::GetActiveColorMap() const {
  if (FColorMap->GetCount() == 0 && GetImage() && GetImage()->GetColorMap()->GetCount() > 0)
    return GetImage()->GetColorMap();
  return FColorMap.get();
}

TGIFVersion TGIFSubImage::GetVersion() const {
  // An optimised local map is enough for 89a; otherwise the first extension that asks for 89a ends
  // the loop.
  TGIFVersion v = FColorMap->GetOptimized() ? gv89a : gv87a;
  for (int32_t i = 0; i < FExtensions->Count() && v < gv89a; ++i) v = std::max(v, FExtensions->Items(i)->GetVersion());
  return v;
}

void TGIFSubImage::SetInterlaced(bool Value) {
  FImageDescriptor.PackedFields = static_cast<Byte>((FImageDescriptor.PackedFields & ~0x40) | (Value ? 0x40 : 0));
}

// ---- geometry -------------------------------------------------------------------

void TGIFSubImage::DoSetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
  // Descriptor fields are 16 bits wide: -5 becomes 0 and 70000 becomes 65535.
  auto fit = [](int32_t v) { return static_cast<uint16_t>(std::clamp(v, 0, 65535)); };
  const bool sizeChanged = fit(AWidth) != GetWidth() || fit(AHeight) != GetHeight();
  // Checked before the descriptor changes, so a refused size leaves the frame as it was.
  if (sizeChanged && int64_t(fit(AWidth)) * fit(AHeight) > GIFMaxFramePixels) GIFError("Image is too large");
  FImageDescriptor.Left = fit(ALeft);
  FImageDescriptor.Top = fit(ATop);
  FImageDescriptor.Width = fit(AWidth);
  FImageDescriptor.Height = fit(AHeight);
  // A pure move keeps pixels and caches; a new size discards them and starts from zeroed pixels.
  if (sizeChanged) {
    FreeBitmap();
    FreeMask();
    NewImage();
  }
  TGIFImage* img = GetImage();
  if (!img) return;
  bool overflow = false;
  TGIFHeader* h = img->GetHeader();
  // The logical screen grows to hold the frame: Left 10 and width 100 need 110. A screen side of 0
  // counts as not yet set and is filled in without a warning.
  const int32_t right = int32_t(GetLeft()) + GetWidth(), bottom = int32_t(GetTop()) + GetHeight();
  if (h->GetWidth() < right) {
    if (h->GetWidth() > 0) {
      Warning(gsWarning, u"Image width too small for contained frames");
      overflow = true;
    }
    h->SetWidth(fit(right));
  }
  if (h->GetHeight() < bottom) {
    if (h->GetHeight() > 0) {
      Warning(gsWarning, u"Image height too small for contained frames");
      overflow = true;
    }
    h->SetHeight(fit(bottom));
  }
  if (overflow) Warning(gsWarning, u"Image exceeds Logical Screen size");
}

TRect TGIFSubImage::GetBoundsRect() const {
  return TRect{GetLeft(), GetTop(), int32_t(GetLeft()) + GetWidth(), int32_t(GetTop()) + GetHeight()};
}

void TGIFSubImage::SetBoundsRect(const TRect& R) { DoSetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top); }

namespace {
// A * B / C rounded to nearest, halves away from zero, by moving the product half of C outwards
// before the truncating division: 5 * 3 / 2 becomes (15 + 1) / 2 = 8. A divisor of 0 gives -1.
int32_t MulDivRound(int64_t A, int64_t B, int64_t C) {
  if (C == 0) return -1;
  int64_t p = A * B;
  const int64_t half = (C < 0 ? -C : C) / 2;
  p += (p < 0) != (C < 0) ? -half : half;
  return static_cast<int32_t>(p / C);
}
}  // namespace

// R is the area for the whole image. Both edges are scaled from the image's origin, so frames that
// adjoin still meet after rounding. For an image 100 wide drawn 50 wide, a frame at 10 with width
// 21 runs from 5 to 16 (15.5 rounded up).
TRect TGIFSubImage::ScaleRect(const TRect& R) const {
  const int32_t iw = GetImage() ? GetImage()->GetWidth() : GetWidth();
  const int32_t ih = GetImage() ? GetImage()->GetHeight() : GetHeight();
  const int32_t rw = R.Right - R.Left, rh = R.Bottom - R.Top;
  return TRect{R.Left + MulDivRound(GetLeft(), rw, iw), R.Top + MulDivRound(GetTop(), rh, ih),
               R.Left + MulDivRound(int32_t(GetLeft()) + GetWidth(), rw, iw),
               R.Top + MulDivRound(int32_t(GetTop()) + GetHeight(), rh, ih)};
}

// ---- stream -----------------------------------------------------------------------

int32_t TGIFSubImage::GetIndexesUsed() const {
  const Byte* p = FData.get();
  if (!p || FDataSize == 0) return 0;
  Byte high = 0;
  for (int64_t i = 0; i < FDataSize; ++i) high = std::max(high, p[i]);
  return int32_t(high) + 1;
}

void TGIFSubImage::Prepare() {
  Byte& pack = FImageDescriptor.PackedFields;
  if (FColorMap->GetCount() > 0) {
    pack = 0x80;
    if (FColorMap->GetOptimized()) pack |= 0x20;
    // The table size is stored as bits minus one: 16 colours need 4 bits and store 3, which
    // LoadFromStream turns back into 2 << 3 = 16.
    pack |= static_cast<Byte>((FColorMap->GetBitsPerPixel() - 1) & 7);
  } else {
    // Without a local map the table, sort and size bits must be off, or a reader would expect
    // colours after the descriptor.
    pack &= 0x58;
  }
}

void TGIFSubImage::SaveToStream(TStream* Stream) { SaveToStream(Stream, ImageBits()); }

void TGIFSubImage::SaveToStream(TStream* Stream, int32_t ImageBits) {
  // Written even when the frame has no pixels, so an empty frame can still carry a comment or a
  // loop block.
  FExtensions->SaveToStream(Stream);
  if (GetEmpty()) return;
  // Must come before the descriptor is written, since it sets the bits that tell a reader how many
  // colours follow.
  Prepare();
  Stream->WriteBuffer(&FImageDescriptor, 10);
  FColorMap->SaveToStream(Stream);
  Compress(Stream, ImageBits);
}

void TGIFSubImage::LoadFromStream(TStream* Stream) {
  Clear();
  // Extensions come first in the stream, and the graphic control among them sets FTransparent and
  // FGCE, which Decompress needs.
  FExtensions->LoadFromStream(Stream, this);
  const int peek = ReadByteOrEnd(Stream);
  if (peek < 0) return;
  Stream->Seek(-1, soCurrent);
  // Extensions without a picture: the byte has been put back for the caller and the frame stays
  // empty.
  if (peek == ';' || peek == 0) return;
  TImageDescriptor d;
  ReadCheck(Stream, &d, 10);
  // If either side is zero, both are taken from the image. Without an image the zero stays, and
  // Decompress then only consumes the codes.
  if (d.Width == 0 || d.Height == 0) {
    if (GetImage()) {
      d.Width = static_cast<uint16_t>(GetImage()->GetWidth());
      d.Height = static_cast<uint16_t>(GetImage()->GetHeight());
    }
    Warning(gsWarning, u"Image exceeds Logical Screen size");
  }
  if (d.Width > MaxGraphicSide || d.Height > MaxGraphicSide || int64_t(d.Width) * d.Height > GIFMaxFramePixels)
    GIFError("Image is too large");
  // Ties the buffer to the data at hand: a short stream that announces a huge frame is refused
  // before memory is taken for it.
  if (int64_t(d.Width) * d.Height > Stream->Remaining() * GIFMaxPixelsPerCodeByte)
    GIFError("Image is larger than its data can hold");
  // Stored only after the size checks, so a refused descriptor leaves the frame at zero size.
  FImageDescriptor = d;
  if (d.PackedFields & 0x80) {
    // The low three bits give 2 to 256 entries: 0 means 2, 7 means 256.
    const int32_t n = 2 << (d.PackedFields & 7);
    if (n < 2 || n > 256) GIFError("Invalid number of colors specified in Image Descriptor");
    FColorMap->LoadFromStream(Stream, n);
  }
  Decompress(Stream);
  if (GIFImageRenderOnLoad) GetBitmap();
}

void TGIFSubImage::Decompress(TStream* Stream) {
  NewImage();
  if (!FData) {
    // A frame without pixels still consumes its code stream.
    Byte dummy = 0;
    GIFDecompress(Stream, &dummy, 0, 0, false, [this](TGIFSeverity S, const String& M) { Warning(S, M); });
    return;
  }
  // Pixels that the codes never reach keep this index, so in a transparent frame they stay
  // see-through. Index 0 needs no fill because the buffer is already zeroed.
  const Byte fill = FTransparent && FGCE ? FGCE->GetTransparentColorIndex() : 0;
  if (fill) std::memset(FData.get(), fill, static_cast<size_t>(FDataSize));
  GIFDecompress(Stream, FData.get(), GetWidth(), GetHeight(), GetInterlaced(),
                [this](TGIFSeverity S, const String& M) { Warning(S, M); });
}

void TGIFSubImage::Compress(TStream* Stream) { Compress(Stream, ImageBits()); }

int32_t TGIFSubImage::ImageBits() const { return GetImage() ? GetImage()->GetBitsPerPixel() : 8; }

void TGIFSubImage::Compress(TStream* Stream, int32_t ImageBits) {
  // A pixel must name an entry of the table it is drawn with: one beyond it
  // fails with "Color not in color table" rather than being saved as a
  // colour the picture never held.
  int32_t bpp, maxColor;
  // With no local map the limit comes from the bit depth passed in: 4 bits give a maxColor of 16.
  if (FColorMap->GetCount() == 0) {
    bpp = ImageBits;
    maxColor = int32_t(1) << bpp;
  } else {
    maxColor = FColorMap->GetCount();
    bpp = FColorMap->GetBitsPerPixel();
  }
  std::unique_ptr<TGIFEncoder> enc;
  if (GetImage() && GetImage()->GetCompression() == gcRLE) enc = std::make_unique<TRLEEncoder>();
  else enc = std::make_unique<TLZWEncoder>();
  enc->SetOnWarning([this](TGIFSeverity S, const String& M) { Warning(S, M); });
  enc->Compress(Stream, bpp, GetWidth(), GetHeight(), GetInterlaced(), FData.get(), maxColor);
}

// ---- bitmap, mask, palette ----------------------------------------------------------

void TGIFSubImage::FreeBitmap() { FBitmap.reset(); }

// FNeedMask means the mask has not been worked out yet. A null FMask with FNeedMask false means it
// has, and no pixel was transparent.
void TGIFSubImage::FreeMask() {
  FMask = QImage();
  FNeedMask = true;
}

// The mask is a by-product of rendering, so a missing one is made by dropping the bitmap and
// rendering again.
bool TGIFSubImage::HasMask() {
  if (FNeedMask && FTransparent) {
    FreeBitmap();
    GetBitmap();
  }
  return !FMask.isNull();
}

// The rendered bitmap's palette comes first, then the cached one. The image's palette is returned
// without being stored in FLocalPalette, because the frame deletes the handle it holds there.
HPALETTE TGIFSubImage::GetPalette() {
  if (FBitmap && FBitmap->GetPalette()) return FBitmap->GetPalette();
  if (FLocalPalette) return FLocalPalette;
  if (GetImage() && GetImage()->GetDoDither()) {
    FLocalPalette = WebPalette();
    return FLocalPalette;
  }
  if (FColorMap->GetCount() == 0) return GetImage() ? GetImage()->GetPalette() : nullptr;
  FLocalPalette = FColorMap->ExportPalette();
  return FLocalPalette;
}

// The frame takes over Value and deletes the handle it held. The early return for an equal handle
// keeps it from deleting the one it is about to store.
void TGIFSubImage::SetPalette(HPALETTE Value) {
  if (Value == FLocalPalette) return;
  if (FLocalPalette) DeleteObject(FLocalPalette);
  FLocalPalette = Value;
  if (FBitmap && FBitmap->GetPalette() != Value) {
    FreeBitmap();
    if (GetImage()) {
      GetImage()->SetPaletteModified(true);
      GetImage()->DoChanged(this);
    }
  }
}

// Returns the cached rendering or makes it. The result is null for an empty frame and after an
// EAbort, which is taken as a cancelled rendering and not passed on; callers must check. The frame
// keeps ownership of the bitmap.
TBitmap* TGIFSubImage::GetBitmap() {
  if (FBitmap) return FBitmap.get();
  if (GetEmpty()) return nullptr;
  TGIFImage* img = GetImage();
  if (img) img->DoProgress(this, psStarting, 0, false, u"Rendering...");
  bool ok = false;
  try {
    FBitmap = img && img->GetDoDither() ? DoGetDitherBitmap() : DoGetBitmap();
    ok = true;
  } catch (const EAbort&) {
    FBitmap.reset();
  } catch (...) {
    // Each psStarting is matched by a psEnding, on the failing path too.
    if (img) img->DoProgress(this, psEnding, 0, false, u"Rendering...");
    throw;
  }
  if (img) {
    img->DoProgress(this, psEnding, ok ? 100 : 0, img->GetPaletteModified(), u"Rendering...");
    if (img->GetPaletteModified()) img->DoChanged(this);
  }
  return FBitmap.get();
}

namespace {
// A mask of the frame's size, black (opaque) everywhere.
QImage NewMask(int32_t W, int32_t H) {
  QImage m(W, H, QImage::Format_RGB32);
  m.fill(0xFF000000u);
  return m;
}
}  // namespace

std::unique_ptr<TBitmap> TGIFSubImage::DoGetBitmap() {
  auto bmp = std::make_unique<TBitmap>();
  const int32_t w = GetWidth(), h = GetHeight();
  HPALETTE pal = GetPalette();
  const bool wantMask = FNeedMask && FTransparent && FMask.isNull();
  // Cleared before the pixels are scanned: from here on a null FMask stands for "nothing
  // transparent".
  FNeedMask = false;
  const int32_t t = FGCE ? FGCE->GetTransparentColorIndex() : 0;
  QImage mask;
  bool any = false;
  if (wantMask) mask = NewMask(w, h);
  {
    TDIBWriter writer(bmp.get(), pf8bit, w, h, pal);
    for (int32_t y = 0; y < h; ++y) {
      if (y % 32 == 0 && GetImage()) GetImage()->DoProgress(this, psRunning, GIFPercent(y, h), false, u"Rendering...");
      const Byte* src = FData.get() + int64_t(y) * w;
      // The bitmap holds the frame's own indexes; only the palette gives them colour, so rows are
      // copied unchanged.
      std::memcpy(writer.GetScanline(y), src, static_cast<size_t>(w));
      if (wantMask) {
        auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int32_t x = 0; x < w; ++x)
          if (src[x] == t) {
            m[x] = 0xFFFFFFFFu;
            any = true;
          }
      }
    }
  }
  // A mask without a white pixel is thrown away, so that drawing takes the plain, unmasked path.
  if (wantMask && any) FMask = mask;
  return bmp;
}

std::unique_ptr<TBitmap> TGIFSubImage::DoGetDitherBitmap() {
  auto bmp = std::make_unique<TBitmap>();
  const int32_t w = GetWidth(), h = GetHeight();
  HPALETTE pal = GetPalette();
  TNetscapeColorLookup lookup(pal);
  TFloydSteinbergDitherer engine(w, &lookup);
  const bool wantMask = FNeedMask && FTransparent && FMask.isNull();
  FNeedMask = false;
  const int32_t t = FGCE ? FGCE->GetTransparentColorIndex() : -1;
  TGIFColorMap* map = GetActiveColorMap();
  Byte fill = 0;
  int32_t r, g, b;
  if (wantMask && map->GetCount() > 0) {
    const TGIFColor& c = map->Entry(std::min<int32_t>(t, map->GetCount() - 1));
    // Transparent pixels still need some index in the 8-bit bitmap. Rows are first filled with the
    // web colour nearest to the transparent entry, and the loop below skips those pixels.
    fill = lookup.Lookup(c.Red, c.Green, c.Blue, r, g, b);
  }
  QImage mask;
  bool any = false;
  if (wantMask) mask = NewMask(w, h);
  {
    TDIBWriter writer(bmp.get(), pf8bit, w, h, pal);
    for (int32_t y = 0; y < h; ++y) {
      if (y % 32 == 0 && GetImage()) GetImage()->DoProgress(this, psRunning, GIFPercent(y, h), false, u"Rendering...");
      const Byte* src = FData.get() + int64_t(y) * w;
      Byte* dst = writer.GetScanline(y);
      if (wantMask) std::memset(dst, fill, static_cast<size_t>(w));
      auto* m = wantMask ? reinterpret_cast<QRgb*>(mask.scanLine(y)) : nullptr;
      // The engine owns the column, because it walks one row rightwards and the next leftwards. x
      // is asked for again after each step, and the row ends when it leaves 0 to w - 1. Each turn
      // must move the engine on once, through Dither or NextColumn, or the loop would not end.
      for (int32_t x = engine.GetColumn(); x >= 0 && x < w; x = engine.GetColumn()) {
        const Byte px = src[x];
        if (wantMask && px == t) {
          m[x] = 0xFFFFFFFFu;
          any = true;
          engine.NextColumn();
          continue;
        }
        TGIFColor c{};
        // An index beyond the map is dithered as black.
        if (px < map->GetCount()) c = map->Entry(px);
        dst[x] = engine.Dither(c.Red, c.Green, c.Blue, r, g, b);
      }
      engine.NextLine();
    }
  }
  if (wantMask && any) FMask = mask;
  return bmp;
}

void TGIFSubImage::SetBitmap(TBitmap* Value) {
  // Null only drops the rendering; the indexes stay and can be rendered again.
  FreeBitmap();
  if (Value) Assign(Value);
}

// ---- drawing --------------------------------------------------------------------

void TGIFSubImage::Draw(TCanvas* ACanvas, const TRect& Rect, bool DoTransparent, bool DoTile) {
  // Tiles are drawn at their natural size, so a tiled Rect goes on unscaled.
  StretchDraw(ACanvas, DoTile ? Rect : ScaleRect(Rect), DoTransparent, DoTile);
}

void TGIFSubImage::StretchDraw(TCanvas* ACanvas, const TRect& Rect, bool DoTransparent, bool DoTile) {
  TBitmap* bmp = GetBitmap();
  if (!bmp || !ACanvas) return;
  HDC dc = ACanvas->GetHandle();
  const bool transparent = DoTransparent && FTransparent && HasMask();
  bmp = GetBitmap();  // HasMask may have rendered it again
  if (!bmp) return;
  auto one = [&](const TRect& R) {
    if (transparent) gfx::BlitImageMasked(dc, R, bmp->GetImage(), FMask);
    else gfx::BlitImage(dc, R, bmp->GetImage(), SRCCOPY);
  };
  if (!DoTile) {
    one(Rect);
  } else {
    // Tiles step by the image's size, not the frame's, and each starts at the frame's own offset,
    // so the frames of one image stay aligned when tiled. The minimum of 1 keeps both loops moving
    // when the image has no size.
    const int32_t iw = GetImage() ? std::max(1, GetImage()->GetWidth()) : std::max<int32_t>(1, GetWidth());
    const int32_t ih = GetImage() ? std::max(1, GetImage()->GetHeight()) : std::max<int32_t>(1, GetHeight());
    for (int32_t x = Rect.Left + GetLeft(); x < Rect.Right; x += iw)
      for (int32_t y = Rect.Top + GetTop(); y < Rect.Bottom; y += ih) one(TRect{x, y, x + GetWidth(), y + GetHeight()});
  }
}

// ---- copies and imports -------------------------------------------------------------

void TGIFSubImage::AssignTo(TPersistent* Dest) {
  if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
    b->Assign(GetBitmap());
    return;
  }
  TGIFItem::AssignTo(Dest);
}

void TGIFSubImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    Clear();
    return;
  }
  if (auto* s = dynamic_cast<TGIFSubImage*>(Source)) {
    Clear();
    if (s->GetEmpty()) return;
    FImageDescriptor = s->FImageDescriptor;
    FTransparent = s->FTransparent;
    NewImage();
    std::memcpy(FData.get(), s->FData.get(), static_cast<size_t>(FDataSize));
    FColorMap->Assign(s->FColorMap.get());
    // Extensions are copied by a round trip through memory, which builds new objects that belong
    // to this frame. The added "," is the byte at which the list loader stops.
    if (s->FExtensions->Count() > 0) {
      TMemoryStream ms;
      s->FExtensions->SaveToStream(&ms);
      WriteByte(&ms, ',');
      ms.SetPosition(0);
      FExtensions->LoadFromStream(&ms, this);
    }
    // Only the bitmap is copied, not the mask. FNeedMask is still set from Clear, so HasMask
    // renders again when the frame is transparent.
    if (s->FBitmap) {
      FBitmap = std::make_unique<TBitmap>();
      FBitmap->Assign(s->FBitmap.get());
    }
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    ImportBitmap(b);
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(Source)) {
    Assign(p->GetGraphic());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    ImportGraphic(g);
    return;
  }
  TGIFItem::Assign(Source);
}

namespace {

// The graphic drawn over Background on a 24-bit bitmap of its size.
std::unique_ptr<TBitmap> RenderGraphic(TGraphic* Graphic, TColor Background) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(Graphic->GetWidth(), Graphic->GetHeight());
  const TRect r{0, 0, Graphic->GetWidth(), Graphic->GetHeight()};
  TCanvas* c = b->GetCanvas();
  c->GetBrush()->SetColor(Background);
  c->FillRect(r);
  c->StretchDraw(r, Graphic);
  return b;
}

// White where the two pictures differ: what a picture drawn on white and
// on black leaves to its background.
QImage DifferenceMask(const QImage& A, const QImage& B) {
  const QImage a = A.convertToFormat(QImage::Format_RGB32), b = B.convertToFormat(QImage::Format_RGB32);
  QImage mask(a.size(), QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    auto* m = reinterpret_cast<QRgb*>(mask.scanLine(y));
    // The unused top byte is left out of the comparison, so only red, green and blue count.
    for (int x = 0; x < a.width(); ++x) m[x] = ((pa[x] ^ pb[x]) & 0x00FFFFFFu) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  return mask;
}

}  // namespace

void TGIFSubImage::ImportGraphic(TGraphic* Graphic) {
  Clear();
  if (Graphic->GetEmpty()) return;
  CheckGraphicSize(Graphic->GetWidth(), Graphic->GetHeight(), u"GIF frame");
  auto* icon = dynamic_cast<TIcon*>(Graphic);
  auto* metafile = dynamic_cast<TMetafileEn*>(Graphic);
  std::unique_ptr<TBitmap> picture;
  const auto assigned = [&] {
    auto b = std::make_unique<TBitmap>();
    b->Assign(Graphic);
    return b;
  };
  // Icons and metafiles are drawn (with a copy as the fallback); other
  // graphics are copied (with a drawing as the fallback).
  if (icon || metafile) {
    try {
      picture = RenderGraphic(Graphic, clWhite);
    } catch (const Exception&) {
      picture = assigned();
    }
  } else {
    try {
      picture = assigned();
    } catch (const Exception&) {
      picture = RenderGraphic(Graphic, clWhite);
    }
  }
  ImportBitmap(picture.get());
  if (GetEmpty()) return;
  // The drawing lost the graphic's transparency: put it back as a mask.
  QImage mask;
  // An icon carries its own alpha. A metafile has to be drawn twice, on white and on black, and
  // compared.
  if (icon) mask = gfx::MaskOfAlpha(icon->GetImage());
  else if (metafile)
    mask = DifferenceMask(RenderGraphic(Graphic, clWhite)->GetImage(), RenderGraphic(Graphic, clBlack)->GetImage());
  // Other graphics arrive here without a mask; the transparent colour of a bitmap has been handled
  // in ImportBitmap.
  if (mask.isNull()) return;
  TBitmap m;
  m.SetImage(mask);
  ApplyMask(&m);
}

void TGIFSubImage::ImportBitmap(TBitmap* Source) {
  Clear();
  if (!Source || Source->GetEmpty()) return;
  CheckGraphicSize(Source->GetWidth(), Source->GetHeight(), u"GIF frame");
  SetWidth(static_cast<uint16_t>(Source->GetWidth()));
  SetHeight(static_cast<uint16_t>(Source->GetHeight()));
  TGIFImage* img = GetImage();
  TPixelFormat pf = Source->GetPixelFormat();
  auto work = std::make_unique<TBitmap>();
  // These formats already have a colour table that a frame can hold, so they skip the reduction
  // and keep their colours.
  if (pf == pf1bit || pf == pf4bit || pf == pf8bit) {
    work->Assign(Source);
  } else {
    // The reduction converts its source; work on a copy so the caller's
    // bitmap keeps its pixels.
    TBitmap src;
    src.Assign(Source);
    work = ReduceColors(&src, img ? img->GetColorReduction() : rmNetscape, img ? img->GetDitherMode() : dmNearest,
                        img ? img->GetReductionBits() : 8, nullptr);
    // Read again, because the branch below must follow what the reduction delivered, not the
    // source's format.
    pf = work->GetPixelFormat();
  }
  NewImage();
  if (img) img->DoProgress(this, psStarting, 0, false, u"Converting...");
  const int32_t w = GetWidth(), h = GetHeight();
  try {
    if (pf == pf1bit || pf == pf4bit || pf == pf8bit) {
      TDIBReader reader(work.get(), pf8bit);
      const QList<QRgb> colors = work->GetImage().colorTable();
      std::vector<TGIFColor> map;
      for (QRgb c : colors) map.push_back({Byte(qRed(c)), Byte(qGreen(c)), Byte(qBlue(c))});
      FColorMap->ImportColorMap(map.data(), static_cast<int32_t>(std::min<size_t>(map.size(), 256)));
      for (int32_t y = 0; y < h; ++y) {
        if (y % 32 == 0 && img) img->DoProgress(this, psRunning, GIFPercent(y, h), false, u"Converting...");
        std::memcpy(FData.get() + int64_t(y) * w, reader.GetScanline(y), static_cast<size_t>(w));
      }
    } else {
      TDIBReader reader(work.get(), pf24bit);
      struct CacheEntry {
        uint32_t Color;
        Byte Index;
      };
      CacheEntry cache[8];
      // The cache holds the last eight new colours to spare AddUnique a call for each pixel. The
      // starting value cannot match, since a key uses only the low 24 bits.
      for (auto& c : cache) c = {0xFFFFFFFFu, 0};
      int32_t hit = 0, next = 0;
      for (int32_t y = 0; y < h; ++y) {
        if (y % 32 == 0 && img) img->DoProgress(this, psRunning, GIFPercent(y, h), false, u"Converting...");
        const Byte* p = reader.GetScanline(y);
        Byte* dst = FData.get() + int64_t(y) * w;
        for (int32_t x = 0; x < w; ++x, p += 3) {
          // Rows store blue, green, red. The key puts red in the low byte, as TColor does, so it
          // can be cast below: pure red is 0x0000FF.
          const uint32_t key = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
          int32_t found = -1;
          // Starts at the last hit, as neighbouring pixels are often equal, and goes backwards: (i
          // + 7) % 8 is i - 1, with 0 wrapping to 7.
          for (int k = 0, i = hit; k < 8; ++k, i = (i + 7) % 8)
            if (cache[i].Color == key) {
              found = i;
              break;
            }
          if (found < 0) {
            // Slots are replaced in turn, so the oldest entry goes first, however often it was
            // hit.
            cache[next] = {key, static_cast<Byte>(FColorMap->AddUnique(static_cast<TColor>(key)))};
            found = next;
            next = (next + 1) % 8;
          }
          hit = found;
          dst[x] = cache[found].Index;
        }
      }
    }
  } catch (...) {
    if (img) img->DoProgress(this, psEnding, 0, false, u"Converting...");
    throw;
  }
  // The transparent colour is looked for in Source, not in the reduced copy, where it may have
  // been changed to a neighbour.
  if (Source->GetTransparent()) {
    TBitmap mask;
    mask.SetSize(w, h);
    const QImage m = gfx::MaskOfColor(Source->GetImage(), ColorToRGB(Source->GetTransparentColor()));
    mask.SetImage(m);
    ApplyMask(&mask);
  }
  if (img) img->DoProgress(this, psEnding, 100, img->GetPaletteModified(), u"Converting...");
}

void TGIFSubImage::ApplyMask(TBitmap* Mask) {
  // Done before counting, because the mask needs a free entry. If the map still has 256 colours,
  // or none, the frame is left without the mask.
  FColorMap->Optimize();
  const int32_t n = FColorMap->GetCount();
  if (n == 0 || n == 256 || !Mask || GetEmpty()) return;
  // Transparent pixels get an entry of their own, so that opaque black pixels elsewhere in the
  // frame are not made see-through with them.
  const Byte index = static_cast<Byte>(FColorMap->Add(clBlack));
  TBitmap copy;
  copy.Assign(Mask);
  const QImage m = copy.GetImage().convertToFormat(QImage::Format_RGB32);
  bool changed = false;
  // A mask smaller than the frame leaves the pixels outside it as they are.
  for (int32_t y = 0; y < GetHeight() && y < m.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(m.constScanLine(y));
    Byte* dst = FData.get() + int64_t(y) * GetWidth();
    for (int32_t x = 0; x < GetWidth() && x < m.width(); ++x)
      if (row[x] & 0x00FFFFFFu) {
        dst[x] = index;
        changed = true;
      }
  }
  if (changed) {
    // The constructor puts the object in the FGCE slot if that is free. The colour must already be
    // in the map at this point: with 16 colours the new index is 16, which
    // SetTransparentColorIndex would turn into 0 if the map still ended at 15.
    auto* gce = new TGIFGraphicControlExtension(this);
    FExtensions->Add(gce);
    gce->SetTransparent(true);
    gce->SetTransparentColorIndex(index);
  } else {
    // No pixel uses the new entry, so the map is put back to its former size.
    FColorMap->Delete(index);
  }
  FreeBitmap();
  FreeMask();
}

// ---- crop and merge -------------------------------------------------------------

void TGIFSubImage::Crop() {
  if (!FTransparent || GetEmpty() || !FGCE) return;
  const Byte t = FGCE->GetTransparentColorIndex();
  const int32_t w = GetWidth(), h = GetHeight();
  auto opaqueCol = [&](int32_t x) {
    for (int32_t y = 0; y < h; ++y)
      if (FData[int64_t(y) * w + x] != t) return true;
    return false;
  };
  int32_t left = 0;
  while (left < w && !opaqueCol(left)) ++left;
  // No opaque pixel at all: the frame is emptied, extensions included.
  if (left == w) {
    Clear();
    return;
  }
  int32_t right = w - 1;
  while (right > left && !opaqueCol(right)) --right;
  // Only the columns from left to right are tested; those outside are already known to be
  // transparent.
  auto opaqueRow = [&](int32_t y) {
    for (int32_t x = left; x <= right; ++x)
      if (FData[int64_t(y) * w + x] != t) return true;
    return false;
  };
  int32_t top = 0;
  while (top < h && !opaqueRow(top)) ++top;
  int32_t bottom = h - 1;
  while (bottom > top && !opaqueRow(bottom)) --bottom;
  // Opaque pixels in columns 3 to 6 and rows 2 to 8 give a frame of 4 x 7, moved by 3 and 2.
  const int32_t nw = right - left + 1, nh = bottom - top + 1;
  std::unique_ptr<Byte[], TFreeData> data(static_cast<Byte*>(std::malloc(size_t(nw) * nh)));
  if (!data) throw EOutOfMemory("Out of memory for GIF frame");
  for (int32_t y = 0; y < nh; ++y)
    std::memcpy(data.get() + int64_t(y) * nw, FData.get() + int64_t(top + y) * w + left, size_t(nw));
  // The old buffer had to live until here, since the rows were copied out of it.
  FData = std::move(data);
  FDataSize = int64_t(nw) * nh;
  // The offsets shift the frame so that the kept pixels stay where they were on the screen. The
  // fields are set directly because DoSetBounds would replace the new pixels with zeroed ones.
  FImageDescriptor.Left = static_cast<uint16_t>(GetLeft() + left);
  FImageDescriptor.Top = static_cast<uint16_t>(GetTop() + top);
  FImageDescriptor.Width = static_cast<uint16_t>(nw);
  FImageDescriptor.Height = static_cast<uint16_t>(nh);
  FreeBitmap();
  FreeMask();
}

// Makes pixels transparent where they repeat what Previous left on the screen, which gives longer
// runs to compress. Previous itself is not changed.
void TGIFSubImage::Merge(TGIFSubImage* Previous) {
  if (!Previous || GetEmpty() || Previous->GetEmpty()) return;
  // After these disposals the pixels of Previous are no longer on the screen, so nothing of it
  // could show through.
  if (Previous->FGCE && (Previous->FGCE->GetDisposal() == dmBackground || Previous->FGCE->GetDisposal() == dmPrevious))
    return;
  // Both rectangles are in screen coordinates; only their overlap can hold repeated pixels.
  const TRect a = GetBoundsRect(), b = Previous->GetBoundsRect();
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return;
  TGIFColorMap* map = GetActiveColorMap();
  TGIFColorMap* prevMap = Previous->GetActiveColorMap();
  const bool wasTransparent = FTransparent && FGCE;
  int32_t t = wasTransparent ? FGCE->GetTransparentColorIndex() : -1;
  // An opaque frame needs one spare entry for its transparent index, which a map of 256 colours
  // cannot give.
  if (!wasTransparent && (map->GetCount() == 0 || map->GetCount() >= 256)) return;
  // Picks the transparent index when the first repeated pixel turns up and remembers it in t, so a
  // frame without repeats adds no colour. A frame on the image's map first borrows the index of
  // another transparent frame on that map, so the shared map does not grow once per frame.
  auto needIndex = [&]() -> int32_t {
    if (t >= 0) return t;
    if (FColorMap->GetCount() > 0) {
      t = FColorMap->Add(clBlack);
      return t;
    }
    TGIFImage* img = GetImage();
    for (int32_t i = 0; img && i < img->GetImages()->Count(); ++i) {
      TGIFSubImage* o = img->GetImages()->Images(i);
      if (o != this && o->FTransparent && o->FGCE && o->FColorMap->GetCount() == 0) {
        t = o->FGCE->GetTransparentColorIndex();
        return t;
      }
    }
    t = img ? img->GetColorMap()->Add(clBlack) : 0;
    return t;
  };
  const int32_t pt = Previous->FTransparent && Previous->FGCE ? Previous->FGCE->GetTransparentColorIndex() : -1;
  for (int32_t y = r.Top; y < r.Bottom; ++y)
    for (int32_t x = r.Left; x < r.Right; ++x) {
      Byte& px = FData[int64_t(y - a.Top) * GetWidth() + (x - a.Left)];
      const Byte pp = Previous->FData[int64_t(y - b.Top) * Previous->GetWidth() + (x - b.Left)];
      if (wasTransparent && px == t) continue;
      // Previous is see-through here, so what shows comes from an earlier frame and cannot be
      // compared; the pixel must stay.
      if (pp == pt) continue;
      bool same;
      // Within one map equal indexes are enough. Across two maps the colours are compared, and an
      // index beyond its map counts as different.
      if (map == prevMap) same = px == pp;
      else same = px < map->GetCount() && pp < prevMap->GetCount() && map->Entry(px) == prevMap->Entry(pp);
      if (same) px = static_cast<Byte>(needIndex());
    }
  if (!wasTransparent && t >= 0) {
    // The constructor fills FGCE, which the next two lines rely on. A graphic control already
    // there is reused and keeps its delay and disposal.
    if (!FGCE) FExtensions->Add(new TGIFGraphicControlExtension(this));
    FGCE->SetTransparent(true);
    FGCE->SetTransparentColorIndex(static_cast<Byte>(t));
  }
  FreeBitmap();
  FreeMask();
}

}  // namespace kelbox
