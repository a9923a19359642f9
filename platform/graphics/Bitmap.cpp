/*
 * Keeps a bitmap's rows (FImage) and its GDI drawing bitmap (FHandle) in step, converts between
 * pixel formats, and draws, loads, saves and copies the result. Readers of the rows go through
 * Pixels, which pulls in canvas drawing first; the canvas and blits go through HandleForCanvas,
 * which pushes row edits the other way. FImageStale and FHandleStale say which side is behind, and
 * at most one of them is set at a time. New contents arrive through ReplacePixels, which throws
 * the drawing bitmap away, so code that still needs the old pixels calls Pixels before it.
 */
#include "platform/graphics/Bitmap.h"

#include <QImage>
#include <cstring>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/GraphicImage.h"

namespace kelbox {

namespace {

QImage::Format NativeFormat(TPixelFormat f) {
  switch (f) {
    case pf1bit: return QImage::Format_Mono;
    // 4-bit pixels are held one per byte, like 8-bit ones; bmp::EncodeFile packs them into half
    // bytes and DecodeDib unpacks them.
    case pf4bit:
    case pf8bit: return QImage::Format_Indexed8;
    case pf15bit: return QImage::Format_RGB555;
    case pf16bit: return QImage::Format_RGB16;
    case pf24bit: return QImage::Format_BGR888;
    default: return QImage::Format_RGB32;
  }
}

// Indexed by the enum's order, so a new TPixelFormat value needs an entry at the same place.
// pf15bit gives 15, not 16, because EncodeFile writes the two with different compression fields.
int FileBits(TPixelFormat f) {
  static constexpr int kBits[] = {32, 1, 4, 8, 15, 16, 24, 32, 32};
  return kBits[f];
}

QList<QRgb> MonoTable() { return {qRgb(0, 0, 0), qRgb(255, 255, 255)}; }

QList<QRgb> SixteenColours() {
  static const QRgb c[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                             0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  QList<QRgb> t;
  for (QRgb v : c) t.push_back(v | 0xFF000000u);
  return t;
}

// The palette of a new 8-bit bitmap: the 16 standard colours, a 6x6x6
// colour cube and 24 greys, so drawing in common colours stays exact.
QList<QRgb> Colours256() {
  QList<QRgb> t = SixteenColours();
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back(qRgb(r * 51, g * 51, b * 51));
  for (int i = 1; i <= 24; ++i) t.push_back(qRgb(i * 10, i * 10, i * 10));
  return t;
}

// Pixels converted to the native format of f (a given table is reused).
QImage Convert(const QImage& src, TPixelFormat f, const QList<QRgb>& table) {
  const QImage::Format nf = NativeFormat(f);
  const auto flags = Qt::ThresholdDither | Qt::AvoidDither;
  if (nf == QImage::Format_Mono || nf == QImage::Format_Indexed8) {
    QList<QRgb> t = table;
    if (t.isEmpty()) t = f == pf1bit ? MonoTable() : f == pf4bit ? SixteenColours() : Colours256();
    QImage rgb = src.convertToFormat(QImage::Format_RGB32);
    // With these flags a pixel takes the closest table colour instead of spreading its error to
    // the neighbours.
    QImage out = rgb.convertToFormat(QImage::Format_Indexed8, t, flags);
    if (nf == QImage::Format_Mono) {
      QImage mono(out.size(), QImage::Format_Mono);
      mono.setColorTable(t.mid(0, 2));
      mono.fill(0);
      for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
          if (out.constScanLine(y)[x] & 1) mono.setPixel(x, y, 1);
      return mono;
    }
    return out;
  }
  return src.convertToFormat(nf);
}

}  // namespace

// ---- TBitmapCanvas ----------------------------------------------------------

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Puts the DC's first bitmap back before deleting the DC, since GDI can't delete a bitmap that is
// still selected and FreeDrawingHandle deletes FHandle right after this.
void TBitmapCanvas::FreeContext() {
  if (!FMemDC) return;
  HDC dc = FMemDC;
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(dc, FOldBitmap);
  DeleteDC(dc);
  FMemDC = nullptr;
  FOldBitmap = nullptr;
}

void TBitmapCanvas::CreateHandle() {
  HBITMAP bmp = FBitmap->HandleForCanvas(false);
  FMemDC = CreateCompatibleDC(nullptr);
  if (!FMemDC) return;
  FOldBitmap = bmp ? SelectObject(FMemDC, bmp) : nullptr;
  SetHandle(FMemDC);
}

void TBitmapCanvas::RequiredState(uint8_t State) {
  // anything beyond the bare handle means drawing: the rows are then stale
  if (HandleAllocated()) FBitmap->HandleForCanvas((State & ~csHandleValid) != 0);
  TCanvas::RequiredState(State);
  // CreateHandle passes false, so a DC made during the base call is not yet marked as drawn on;
  // this call marks it. The one before the base call brings row edits into an existing drawing
  // bitmap first.
  if ((State & ~csHandleValid) != 0) FBitmap->HandleForCanvas(true);
}

// ---- TBitmap ----------------------------------------------------------------

TBitmap::TBitmap() : FImage(std::make_unique<QImage>()) {}

TBitmap::~TBitmap() {
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

// The palette is made from the colour table, so a change drops it and GetPalette builds another on
// demand. A palette handle fetched earlier is dead after this.
void TBitmap::Changed(TObject* Sender) {
  if (FPalette) DeleteObject(FPalette);
  FPalette = nullptr;
  TGraphic::Changed(Sender);
}

// Discards drawing that has not been copied to the rows yet, as both stale flags are cleared
// without a sync. Callers that keep the old pixels run Pixels first.
void TBitmap::FreeDrawingHandle() {
  if (FCanvas) FCanvas->FreeContext();
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FImageStale = FHandleStale = false;
}

// Runs inside const readers, hence the mutable flag. Handing Convert the present colour table
// keeps an indexed bitmap's palette: what was drawn is matched to those colours, not to the
// defaults.
void TBitmap::SyncFromHandle() const {
  if (!FImageStale || !FHandle) return;
  FImageStale = false;
  const QImage* drawn = GetBitmapImage(FHandle);
  if (!drawn) return;
  *FImage = Convert(*drawn, FPixelFormat, FImage->colorTable());
}

QImage& TBitmap::Pixels() const {
  SyncFromHandle();
  return *FImage;
}

const QImage& TBitmap::GetImage() const { return Pixels(); }

HBITMAP TBitmap::HandleForCanvas(bool Drawing) {
  if (FImage->isNull() && !FImageStale) return nullptr;
  if (!FHandle) {
    const QImage& px = Pixels();
    if (FPixelFormat == pf1bit) {
      // a monochrome drawing bitmap, so blits map it as the platform does
      const int stride = ((px.width() + 15) / 16) * 2;
      // CreateBitmap wants rows padded to 16 bits: 17 pixels take (17 + 15) / 16 = 2 words, so 4
      // bytes.
      std::vector<uint8_t> bits(static_cast<size_t>(stride) * px.height(), 0);
      const QList<QRgb> t = px.colorTable();
      // A set bit is white here, so the palette entry's brightness decides the bit, not its index.
      // An index outside the table counts as dark.
      auto light = [&](int i) { return i < t.size() && qGray(t[i]) >= 128; };
      for (int y = 0; y < px.height(); ++y)
        for (int x = 0; x < px.width(); ++x)
          if (light(px.pixelIndex(x, y))) bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
      FHandle = CreateBitmap(px.width(), px.height(), 1, 1, bits.data());
    } else {
      FHandle = CreateBitmapFromImage(px);
    }
    FHandleStale = false;
  } else if (FHandleStale) {
    // The pixels are written into the existing bitmap instead of a new one, because FHandle may be
    // selected in the canvas DC and callers may hold it.
    QImage* target = GetBitmapImage(FHandle);
    if (target) {
      if (FPixelFormat == pf1bit) {
        const QImage rgb = FImage->convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
          const auto* s = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
          auto* d = reinterpret_cast<QRgb*>(target->scanLine(y));
          for (int x = 0; x < rgb.width(); ++x) d[x] = qGray(s[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
        }
      } else {
        *target = FImage->convertToFormat(QImage::Format_RGB32);
      }
    }
    FHandleStale = false;
  }
  // Set after the copy above, so row edits are in the drawing bitmap before it becomes the newer
  // side.
  if (Drawing) FImageStale = true;
  return FHandle;
}

bool TBitmap::GetEmpty() const { return FImage->isNull(); }
Integer TBitmap::GetWidth() const { return FImage->isNull() ? FBareWidth : FImage->width(); }
Integer TBitmap::GetHeight() const { return FImage->isNull() ? FBareHeight : FImage->height(); }
void TBitmap::SetWidth(Integer Value) { SetSize(Value, GetHeight()); }
void TBitmap::SetHeight(Integer Value) { SetSize(GetWidth(), Value); }

// Resets the bare size too, so SetSize and Assign set theirs after this call. Callers follow up
// with Changed, which drops the old palette.
void TBitmap::ReplacePixels(QImage Image, TPixelFormat Format) {
  FreeDrawingHandle();
  *FImage = std::move(Image);
  FPixelFormat = Format;
  FBareWidth = FBareHeight = 0;
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (AWidth == GetWidth() && AHeight == GetHeight()) return;
  // SetWidth(100) on an empty bitmap stores 100 x 0 without pixels; SetHeight(50) then reads that
  // 100 back and allocates 100 x 50.
  if (AWidth == 0 || AHeight == 0) {
    ReplacePixels(QImage(), FPixelFormat);
    FBareWidth = AWidth;
    FBareHeight = AHeight;
  } else {
    CheckGraphicSize(AWidth, AHeight, u"Bitmap");
    const QImage& old = Pixels();
    QImage img(AWidth, AHeight, NativeFormat(FPixelFormat));
    if (img.isNull()) throw EOutOfMemory(u"Out of memory for the bitmap");
    QList<QRgb> table = old.colorTable();
    if (table.isEmpty()) table = FPixelFormat == pf1bit ? MonoTable() : FPixelFormat == pf4bit ? SixteenColours() : QList<QRgb>{};
    if (FPixelFormat == pf8bit && table.isEmpty()) table = Colours256();
    if (!table.isEmpty()) img.setColorTable(table);
    // Zero bytes mean index 0 or black; RGB32 also needs its top byte at 0xFF, which the fill
    // below sets.
    std::memset(img.bits(), 0, static_cast<size_t>(img.sizeInBytes()));
    if (NativeFormat(FPixelFormat) == QImage::Format_RGB32) img.fill(0xFF000000u);
    if (!old.isNull()) {
      const int rows = std::min(old.height(), AHeight);
      const int bytes = std::min<qsizetype>(old.bytesPerLine(), img.bytesPerLine());
      if (old.format() == img.format())
        for (int y = 0; y < rows; ++y) std::memcpy(img.scanLine(y), old.constScanLine(y), static_cast<size_t>(bytes));
    }
    ReplacePixels(std::move(img), FPixelFormat);
  }
  Changed(this);
}

void TBitmap::SetImage(const QImage& Image) {
  if (Image.isNull()) {
    ReplacePixels(QImage(), FPixelFormat);
    Changed(this);
    return;
  }
  CheckGraphicSize(Image.width(), Image.height(), u"Bitmap");
  TPixelFormat f;
  switch (Image.format()) {
    case QImage::Format_Mono: f = pf1bit; break;
    case QImage::Format_Indexed8: f = pf8bit; break;
    case QImage::Format_RGB555: f = pf15bit; break;
    case QImage::Format_RGB16: f = pf16bit; break;
    case QImage::Format_BGR888: f = pf24bit; break;
    // RGB32 fits both pfDevice and pf32bit, so a device bitmap stays one. Formats outside the
    // list, such as ARGB32, become pf32bit and lose their alpha below.
    case QImage::Format_RGB32: f = FPixelFormat == pfDevice ? pfDevice : pf32bit; break;
    default: f = pf32bit; break;
  }
  ReplacePixels(f == pf32bit || f == pfDevice ? Image.convertToFormat(QImage::Format_RGB32) : Image, f);
  Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == pfCustom) Value = pf32bit;
  if (Value == FPixelFormat) return;
  if (FImage->isNull() && !FImageStale) {
    FPixelFormat = Value;
    Changed(this);
    return;
  }
  // The empty table selects the new format's default colours. The result must exist before
  // ReplacePixels frees the source.
  QImage img = Convert(Pixels(), Value, {});
  ReplacePixels(std::move(img), Value);
  Changed(this);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == GetHandleType()) return;
  SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value != GetMonochrome()) SetPixelFormat(Value ? pf1bit : pfDevice);
}

void* TBitmap::GetScanLine(Integer Row) {
  QImage& px = Pixels();
  if (Row < 0 || Row >= px.height()) throw EInvalidGraphic(u"Scan line index out of range");
  // The drawing bitmap is marked old by this call, not by the write. After the canvas or handle
  // has been used, fetch the row again: writes through an earlier pointer go unnoticed, and a sync
  // replaces the rows.
  FHandleStale = FHandle != nullptr;
  return px.scanLine(Row);
}

HBITMAP TBitmap::GetHandle() { return HandleForCanvas(false); }

void TBitmap::SetHandle(HBITMAP Value) {
  if (!Value) {
    ReplacePixels(QImage(), FPixelFormat);
    Changed(this);
    return;
  }
  const QImage* img = GetBitmapImage(Value);
  if (!img) throw EInvalidGraphic(u"Invalid bitmap handle");
  // Value may be this bitmap's own FHandle, so the converted copy is taken as an argument, before
  // ReplacePixels deletes that handle.
  ReplacePixels(img->convertToFormat(QImage::Format_RGB32), pfDevice);
  Changed(this);
}

HPALETTE TBitmap::GetPalette() const {
  const QImage& px = Pixels();
  // Null for formats without a colour table. The handle is cached and stays this object's; Changed
  // or the destructor deletes it.
  if (FPalette || px.colorCount() == 0) return FPalette;
  const QList<QRgb> t = px.colorTable();
  std::vector<uint8_t> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<size_t>(t.size()));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<uint16_t>(t.size());
  for (int i = 0; i < t.size(); ++i) {
    PALETTEENTRY& e = lp->palPalEntry[i];
    e.peRed = static_cast<BYTE>(qRed(t[i]));
    e.peGreen = static_cast<BYTE>(qGreen(t[i]));
    e.peBlue = static_cast<BYTE>(qBlue(t[i]));
  }
  FPalette = CreatePalette(lp);
  return FPalette;
}

TColor TBitmap::GetTransparentColor() const {
  if (FTransparentMode == tmFixed) return FTransparentColor;
  const QImage& px = Pixels();
  if (px.isNull()) return clDefault;
  const QRgb c = px.pixel(0, px.height() - 1);
  return static_cast<TColor>(RGB(static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)),
                                 static_cast<uint8_t>(qBlue(c))));
}

void TBitmap::SetTransparentColor(TColor Value) {
  if (Value == FTransparentColor && FTransparentMode == (Value == clDefault ? tmAuto : tmFixed)) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Choosing tmFixed freezes the colour that tmAuto finds now. With no pixels that is clDefault,
  // so the mode stays tmAuto.
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(GetTransparentColor());
}

TCanvas* TBitmap::GetCanvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    FCanvas->SetOnChange([this](TObject*) { Changed(this); });
  }
  return FCanvas.get();
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || GetEmpty()) return;
  HDC dc = ACanvas->GetHandle();
  if (GetTransparent()) {
    const QImage& px = Pixels();
    gfx::BlitImageMasked(dc, Rect, px, gfx::MaskOfColor(px, ColorToRGB(GetTransparentColor())));
    return;
  }
  GetCanvas();
  HDC mem = FCanvas->SourceDC();
  // COLORONCOLOR drops rows and columns when shrinking instead of combining their bits. A mode of
  // 0 means nothing to restore: pf1bit leaves the target's mode alone.
  const int mode = FPixelFormat == pf1bit ? 0 : SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), mem, 0, 0, GetWidth(), GetHeight(),
             static_cast<DWORD>(ACanvas->GetCopyMode()));
  if (mode) SetStretchBltMode(dc, mode);
}

void TBitmap::LoadFromStream(TStream* Stream) {
  const int64_t start = Stream->GetPosition();
  uint8_t head[14] = {};
  const int32_t got = Stream->Read(head, 14);
  if (got < 14) throw EInvalidGraphic(u"Bitmap image is not valid: file is too short");
  if (head[0] != 'B' || head[1] != 'M') throw EInvalidGraphic(u"Bitmap image is not valid: no BM signature");
  // the stated file size bounds what is read, so a bitmap inside a longer
  // stream leaves the rest alone; a size beyond the stream is not trusted
  const uint32_t stated = gfx::U32(head + 2);
  const int64_t rest = Stream->GetSize() - Stream->GetPosition();
  int64_t len = rest;
  // A stated size of 100 with 500 bytes left reads 86 more; a size of 0 takes the whole rest.
  if (stated > 14 && static_cast<int64_t>(stated) - 14 <= rest) len = static_cast<int64_t>(stated) - 14;
  std::vector<uint8_t> data(head, head + 14);
  const std::vector<uint8_t> body = gfx::ReadRest(Stream, len);
  data.insert(data.end(), body.begin(), body.end());
  bmp::Dib dib;
  try {
    dib = bmp::DecodeFile(data.data(), data.size());
  } catch (...) {
    // A failed decode puts the stream back to the bitmap's start and, as ReplacePixels has not run
    // yet, leaves the present pixels in place.
    Stream->SetPosition(start);
    throw;
  }
  TPixelFormat f;
  // The depth decides, not the image format, because 4-bit and 8-bit files both arrive as
  // Indexed8.
  switch (dib.BitsPerPixel) {
    case 1: f = pf1bit; break;
    case 4: f = pf4bit; break;
    case 8: f = pf8bit; break;
    case 16: f = dib.Image.format() == QImage::Format_RGB16 ? pf16bit : pf15bit; break;
    case 24: f = pf24bit; break;
    default: f = pf32bit; break;
  }
  if (dib.Image.format() == QImage::Format_RGB32 && dib.BitsPerPixel == 16) f = pf32bit;
  ReplacePixels(std::move(dib.Image), f);
  Changed(this);
}

void TBitmap::SaveToStream(TStream* Stream) {
  const QImage& px = Pixels();
  if (px.isNull()) return;
  const std::vector<uint8_t> file = bmp::EncodeFile(px, FileBits(FPixelFormat));
  Stream->WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
}

void TBitmap::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    ReplacePixels(QImage(), pfDevice);
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    QImage copy = b->Pixels().copy();
    ReplacePixels(std::move(copy), b->FPixelFormat);
    // These come after ReplacePixels, which clears the bare size.
    FBareWidth = b->FBareWidth;
    FBareHeight = b->FBareHeight;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    TGraphic::SetTransparent(b->GetTransparent());
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

}  // namespace kelbox
