// The object table and the pens, brushes, bitmaps and palettes in it.
#include <QGuiApplication>
#include <cstring>
#include <unordered_map>

#include "platform/graphics/GdiInternal.h"

namespace kelbox::gdi {

namespace {
// Handles are serial numbers that are never reused, so a deleted handle
// stays unknown instead of naming a newer object.
uintptr_t gNextId = 0x10000;
// Never destroyed: objects that statics hold (the process's printer and its
// canvas) are freed at exit, after any static made later than them, and
// must still find the table and its objects then.
std::unordered_map<uintptr_t, std::unique_ptr<Object>>& Table() {
  // Built on first use, so code that runs during static initialisation can already add objects.
  // The map owns each object through a unique_ptr, so a rehash moves only the pointers and an
  // Object* stays valid until DeleteObject erases its entry.
  static auto* table = new std::unordered_map<uintptr_t, std::unique_ptr<Object>>();
  return *table;
}
// Indexed by the stock constants, with DC_PEN the highest. An index that MakeStock does not fill
// stays nullptr, and Stock returns it as such.
HGDIOBJ gStock[DC_PEN + 1] = {};

// The stock flag makes DeleteObject refuse the handle, so shared objects outlive any caller that
// tries to free them.
HGDIOBJ AddStock(std::unique_ptr<Object> o) {
  o->stock = true;
  return Add(std::move(o));
}

std::unique_ptr<Pen> MakePen(UINT style, int width, COLORREF color) {
  auto p = std::make_unique<Pen>();
  p->type = OBJ_PEN;
  p->style = style;
  p->width = width;
  p->color = color & 0x00FFFFFF;
  return p;
}
std::unique_ptr<Brush> MakeBrush(UINT style, COLORREF color, uintptr_t hatch) {
  auto b = std::make_unique<Brush>();
  b->type = OBJ_BRUSH;
  b->lb.lbStyle = style;
  b->lb.lbColor = color & 0x00FFFFFF;
  b->lb.lbHatch = hatch;
  return b;
}

// Fills the table once, on the first Stock call. WHITE_BRUSH doubles as the "already built" mark
// and is set first, so a nested call made while the rest is being built returns at once.
void MakeStock() {
  if (gStock[WHITE_BRUSH]) return;
  gStock[WHITE_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(255, 255, 255), 0));
  gStock[LTGRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(192, 192, 192), 0));
  gStock[GRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(128, 128, 128), 0));
  gStock[DKGRAY_BRUSH] = AddStock(MakeBrush(BS_SOLID, RGB(64, 64, 64), 0));
  gStock[BLACK_BRUSH] = AddStock(MakeBrush(BS_SOLID, 0, 0));
  gStock[NULL_BRUSH] = AddStock(MakeBrush(BS_NULL, 0, 0));
  gStock[WHITE_PEN] = AddStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
  gStock[BLACK_PEN] = AddStock(MakePen(PS_SOLID, 1, 0));
  gStock[NULL_PEN] = AddStock(MakePen(PS_NULL, 1, 0));
  auto dcBrush = MakeBrush(BS_SOLID, RGB(255, 255, 255), 0);
  // The flag tells this brush from a plain white one: its colour comes from the DC's state, and
  // the white given here matches the initial State::dcBrushColor.
  dcBrush->dcBrush = true;
  gStock[DC_BRUSH] = AddStock(std::move(dcBrush));
  auto dcPen = MakePen(PS_SOLID, 1, 0);
  dcPen->dcPen = true;
  gStock[DC_PEN] = AddStock(std::move(dcPen));
  LOGFONT lf;
  lf.lfHeight = -11;
  SetLogFontFaceName(lf, u"MS Sans Serif");
  gStock[DEFAULT_GUI_FONT] = CreateFontIndirect(&lf);
  // CreateFontIndirect returns an ordinary, deletable font, so it is marked as stock afterwards.
  // ANSI_VAR_FONT then shares the same handle instead of getting an object of its own.
  Find(gStock[DEFAULT_GUI_FONT])->stock = true;
  gStock[ANSI_VAR_FONT] = gStock[DEFAULT_GUI_FONT];
  LOGFONT sys;
  sys.lfHeight = 16;
  sys.lfWeight = FW_BOLD;
  SetLogFontFaceName(sys, u"System");
  gStock[SYSTEM_FONT] = CreateFontIndirect(&sys);
  Find(gStock[SYSTEM_FONT])->stock = true;
  gStock[DEVICE_DEFAULT_FONT] = gStock[SYSTEM_FONT];
  LOGFONT fixed;
  fixed.lfHeight = -13;
  fixed.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  SetLogFontFaceName(fixed, u"Courier New");
  gStock[ANSI_FIXED_FONT] = CreateFontIndirect(&fixed);
  Find(gStock[ANSI_FIXED_FONT])->stock = true;
  gStock[OEM_FIXED_FONT] = gStock[ANSI_FIXED_FONT];
  gStock[SYSTEM_FIXED_FONT] = gStock[ANSI_FIXED_FONT];
  auto pal = std::make_unique<Palette>();
  pal->type = OBJ_PAL;
  gStock[DEFAULT_PALETTE] = AddStock(std::move(pal));
}
}  // namespace

namespace {
// The objects found last, by the low bits of their handles: one call
// (selecting, filling) looks its objects up several times, and a painted
// cell goes back and forth between a few pens, brushes and fonts. Handles
// are never reused, and DeleteObject forgets its own.
struct TFound {
  // 0 means an empty slot. It can never match a lookup, because Find turns away a null handle
  // first and serial numbers start at 0x10000.
  uintptr_t Id = 0;
  Object* Obj = nullptr;
};
constexpr uintptr_t kFoundSlots = 16;
TFound gFound[kFoundSlots];
}  // namespace

// Looks in the handle's cache slot first and in the table only on a miss. Handles 0x10000 and
// 0x10010 share slot 0, so each evicts the other, which costs a table lookup but never gives a
// wrong object. The result is borrowed: the table keeps ownership.
Object* Find(HGDIOBJ h, uint32_t type) {
  if (!h) return nullptr;
  const uintptr_t id = reinterpret_cast<uintptr_t>(h);
  TFound& found = gFound[id % kFoundSlots];
  Object* o = found.Obj;
  if (id != found.Id) {
    auto& t = Table();
    auto it = t.find(id);
    if (it == t.end()) return nullptr;
    o = it->second.get();
    // The slot is filled before the type test, so a lookup with the wrong type still caches the
    // object. This is sound because the type is tested on hits as well.
    found = TFound{id, o};
  }
  // Type 0 accepts any object. Asking for OBJ_PEN also accepts an extended pen, since both are Pen
  // structs, but asking for OBJ_EXTPEN does not accept a plain one.
  if (type != 0 && o->type != type && !(type == OBJ_PEN && o->type == OBJ_EXTPEN)) return nullptr;
  return o;
}

HGDIOBJ Add(std::unique_ptr<Object> obj) {
  uintptr_t id = gNextId++;
  Table().emplace(id, std::move(obj));
  return reinterpret_cast<HGDIOBJ>(id);
}

// Does not check index, which must lie within 0 to DC_PEN; GetStockObject tests the range before
// it calls here.
HGDIOBJ Stock(int index) {
  MakeStock();
  return gStock[index];
}

}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index > DC_PEN) return nullptr;
  return Stock(index);
}

// Refuses unknown handles, stock objects and anything a DC still holds selected, so a DC's current
// pen or brush cannot vanish under it.
BOOL DeleteObject(HGDIOBJ obj) {
  Object* o = Find(obj);
  if (!o || o->stock || o->selected > 0) return false;
  const uintptr_t id = reinterpret_cast<uintptr_t>(obj);
  // The cache slot must be cleared along with the table entry, or the next Find would return a
  // dangling pointer. A slot that now holds another handle is left alone.
  if (TFound& found = gFound[id % kFoundSlots]; found.Id == id) found = TFound{};
  Table().erase(id);
  return true;
}

uint32_t GetObjectType(HGDIOBJ obj) {
  Object* o = Find(obj);
  return o ? o->type : 0;
}

int GetObject(HGDIOBJ obj, int size, void* buffer) {
  Object* o = Find(obj);
  if (!o || size < 0) return 0;
  // With no buffer it returns the size needed; otherwise it copies at most size bytes and returns
  // how many, so a short buffer receives a truncated structure.
  auto copy = [&](const auto& value) -> int {
    int need = static_cast<int>(sizeof(value));
    if (!buffer) return need;
    int n = size < need ? size : need;
    std::memcpy(buffer, &value, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN: {
      auto* p = static_cast<Pen*>(o);
      LOGPEN lp;
      lp.lopnStyle = p->style;
      lp.lopnWidth.X = p->width;
      lp.lopnColor = p->color;
      return copy(lp);
    }
    case OBJ_EXTPEN: {
      auto* p = static_cast<Pen*>(o);
      EXTLOGPEN ep;
      ep.elpPenStyle = p->style;
      ep.elpWidth = static_cast<DWORD>(p->width);
      ep.elpBrushStyle = p->brush.lbStyle;
      ep.elpColor = p->color;
      ep.elpHatch = p->brush.lbHatch;
      ep.elpNumEntries = static_cast<DWORD>(p->user.size());
      return copy(ep);
    }
    case OBJ_BRUSH: return copy(static_cast<Brush*>(o)->lb);
    case OBJ_FONT: return copy(static_cast<Font*>(o)->lf);
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      BITMAP bm;
      bm.bmWidth = b->image.width();
      bm.bmHeight = b->image.height();
      bm.bmBitsPixel = b->mono ? 1 : 32;
      // Monochrome rows are padded to 16-bit words: a width of 17 gives (32 / 16) * 2 = 4 bytes. A
      // 32-bit row of that width takes 68.
      bm.bmWidthBytes = b->mono ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      return copy(bm);
    }
    case OBJ_PAL: {
      uint16_t n = static_cast<uint16_t>(static_cast<Palette*>(o)->entries.size());
      return copy(n);
    }
    default: return 0;
  }
}

// Never fails on odd input: an unknown style becomes solid and a negative width becomes 0. PS_DASH
// at width 3 is stored as solid and geometric, while at width 1 it stays dashed and cosmetic.
// PS_NULL and PS_INSIDEFRAME keep their style at every width.
HPEN CreatePen(int style, int width, COLORREF color) {
  if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME)) style = PS_SOLID;
  if (width < 0) width = 0;
  // Styled cosmetic pens only exist at width 1; wider ones draw solid.
  if (width > 1 && style >= static_cast<int>(PS_DASH) && style <= static_cast<int>(PS_DASHDOTDOT))
    style = PS_SOLID;
  auto p = std::make_unique<Pen>();
  p->type = OBJ_PEN;
  p->style = static_cast<UINT>(style) | (width > 1 ? PS_GEOMETRIC : PS_COSMETIC);
  p->width = width;
  p->color = color & 0x00FFFFFF;
  p->brush.lbColor = p->color;
  return static_cast<HPEN>(Add(std::move(p)));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return nullptr;
  return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.X, lp->lopnColor);
}

// Unlike CreatePen, it rejects bad arguments instead of adjusting them. Dash lengths are required
// for PS_USERSTYLE, 1 to 16 of them, and refused for every other style. They are copied, so the
// caller's array need not outlive the call.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styleArray) {
  if (!brush) return nullptr;
  const DWORD dash = style & PS_STYLE_MASK;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (dash > PS_ALTERNATE || (style & PS_TYPE_MASK) > PS_GEOMETRIC) return nullptr;
  if (!geometric && width != 1) return nullptr;  // cosmetic pens are one pixel
  if (width > 10000) return nullptr;
  if (dash == PS_USERSTYLE) {
    if (styleCount == 0 || styleCount > 16 || !styleArray) return nullptr;
  } else if (styleCount != 0 || styleArray) {
    return nullptr;
  }
  auto p = std::make_unique<Pen>();
  p->type = OBJ_EXTPEN;
  p->ext = true;
  p->style = style;
  p->width = static_cast<int>(width);
  p->brush = *brush;
  p->color = brush->lbColor & 0x00FFFFFF;
  if (dash == PS_USERSTYLE) p->user.assign(styleArray, styleArray + styleCount);
  return static_cast<HPEN>(Add(std::move(p)));
}

HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(Add(MakeBrush(BS_SOLID, color, 0))); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return static_cast<HBRUSH>(Add(MakeBrush(BS_HATCHED, color, static_cast<uintptr_t>(hatch))));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto* bm = Get<Bitmap>(bitmap, OBJ_BITMAP);
  if (!bm || bm->image.isNull()) return nullptr;
  auto b = MakeBrush(BS_PATTERN, 0, reinterpret_cast<uintptr_t>(bitmap));
  // A deep copy, so drawing on the bitmap or deleting it later leaves the brush unchanged. lbHatch
  // keeps the bitmap's handle only as a value for GetObject to report.
  b->pattern = bm->image.copy();
  // Set after MakeBrush, which masks colours to 24 bits; no colour that passes through it can
  // therefore equal this marker.
  if (bm->mono) b->lb.lbColor = 0xFFFFFFFF;  // marks a two-colour pattern (text/background colours)
  return static_cast<HBRUSH>(Add(std::move(b)));
}

// Hands each style to its own creation function, so the same checks apply: a bad hatch index or an
// unknown bitmap handle gives nullptr here too.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(Add(MakeBrush(BS_NULL, 0, 0)));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

// Makes one brush per index on first request and returns the same handle afterwards. The stock
// flag keeps a caller's DeleteObject from destroying the shared brush.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= SysColorCount) return nullptr;
  static HBRUSH brushes[SysColorCount] = {};
  if (!brushes[index] || !Find(brushes[index], OBJ_BRUSH)) {
    auto b = MakeBrush(BS_SOLID, GetSysColor(index), 0);
    b->stock = true;
    brushes[index] = static_cast<HBRUSH>(Add(std::move(b)));
  }
  return brushes[index];
}

// ---- bitmaps ---------------------------------------------------------------

namespace {
constexpr int kMaxBitmapSide = 32767;
// 16384 x 16384 is exactly the limit and passes; 20000 x 20000 does not, although each side is
// allowed. At 4 bytes a pixel the limit is 2^30 bytes, which keeps the int offsets y * stride in
// CreateBitmap from overflowing.
constexpr int64_t kMaxBitmapPixels = int64_t(1) << 28;

bool SizeOk(int w, int h) {
  return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide &&
         static_cast<int64_t>(w) * h <= kMaxBitmapPixels;
}
// Takes over the image. The null test also catches a conversion that failed in
// CreateBitmapFromImage, so no bitmap enters the table without pixels.
HBITMAP AddBitmap(QImage image, bool mono) {
  if (image.isNull()) return nullptr;
  auto b = std::make_unique<Bitmap>();
  b->type = OBJ_BITMAP;
  b->image = std::move(image);
  b->mono = mono;
  return static_cast<HBITMAP>(Add(std::move(b)));
}
}  // namespace

// Whatever the source depth, pixels are stored as opaque 32-bit RGB. Without bits the bitmap
// starts black.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!SizeOk(width, height) || planes != 1) return nullptr;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  QImage img(width, height, QImage::Format_RGB32);
  if (img.isNull()) return nullptr;
  img.fill(0xFF000000u);
  if (bits) {
    const auto* src = static_cast<const uint8_t*>(bits);
    if (bitsPerPixel == 1) {
      // Rows are word-aligned and the leftmost pixel is the highest bit: x = 10 reads byte 1 with
      // mask 0x80 >> 2 = 0x20. Set bits become white, and clear ones keep the black fill.
      const int stride = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < width; ++x)
          if (src[y * stride + x / 8] & (0x80 >> (x % 8))) line[x] = 0xFFFFFFFFu;
      }
    } else {
      const int bpp = static_cast<int>(bitsPerPixel) / 8;
      // Rows are padded to an even byte count: 5 pixels at 24 bits take 15 bytes, stored as 16.
      // Source bytes run blue, green, red; a fourth byte is ignored and alpha is forced to 0xFF.
      const int stride = ((width * bpp + 1) / 2) * 2;
      for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = src + y * stride + x * bpp;
          line[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        }
      }
    }
  }
  return AddBitmap(std::move(img), bitsPerPixel == 1);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DC* dc = FindDC(hdc);
  if (!dc || !SizeOk(width, height)) return nullptr;
  QImage img(width, height, QImage::Format_RGB32);
  if (img.isNull()) return nullptr;
  img.fill(0xFF000000u);
  // The DC decides only whether the bitmap counts as monochrome; its storage is 32-bit either way.
  return AddBitmap(std::move(img), dc->Mono());
}

HBITMAP CreateBitmapFromImage(const QImage& image) {
  if (image.isNull() || !SizeOk(image.width(), image.height())) return nullptr;
  return AddBitmap(image.convertToFormat(QImage::Format_RGB32), false);
}

// Returns a pointer into the table's object, valid until the bitmap is deleted and not to be freed
// by the caller.
QImage* GetBitmapImage(HBITMAP bitmap) {
  auto* b = Get<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b) return nullptr;
  // Ends any painter still active on the image, so the caller can access the pixels or begin a
  // painter of its own.
  ReleaseImage(&b->image);
  return &b->image;
}

// ---- palettes: a true-colour layer keeps them only as records ---------------

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0) return nullptr;
  auto p = std::make_unique<Palette>();
  p->type = OBJ_PAL;
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(Add(std::move(p)));
}

// Without a buffer it returns the total number of entries, whatever start and count say.
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
  auto* p = Get<Palette>(pal, OBJ_PAL);
  if (!p) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (!entries) return size;
  if (start >= size) return 0;
  // Compares with size - start, which cannot wrap after the test above, whereas start + count
  // could. With 20 entries, start 16 and count 10, it copies 4.
  UINT n = count < size - start ? count : size - start;
  for (UINT i = 0; i < n; ++i) entries[i] = p->entries[start + i];
  return n;
}

// Checks both handles but stores nothing in the DC. The default palette is returned as the
// previous one, so callers that select it back later pass a valid handle.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL) {
  if (!FindDC(hdc) || !Get<Palette>(pal, OBJ_PAL)) return nullptr;
  return static_cast<HPALETTE>(Stock(DEFAULT_PALETTE));
}

// 0 means that no entries were remapped; only an unknown DC gives GDI_ERROR.
UINT RealizePalette(HDC hdc) { return FindDC(hdc) ? 0 : GDI_ERROR; }

BOOL GdiFlush() { return true; }

}  // namespace kelbox
