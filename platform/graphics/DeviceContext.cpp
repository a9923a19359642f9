// Device contexts: creation on images and paint devices, object selection,
// saved states, coordinates and device capabilities.
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/graphics/EnlargedStrokes.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/MapModes.h"

namespace kelbox::gdi {

namespace {
// Handles are numbers counted up from here, not addresses, so the handle of a deleted DC is simply
// not found.
uintptr_t gNextDC = 0x40000000;
// Never destroyed, like the object table: a static's canvas releases its
// DC at exit, whichever statics were destroyed before it.
std::unordered_map<uintptr_t, std::unique_ptr<DC>>& DCs() {
  static auto* table = new std::unordered_map<uintptr_t, std::unique_ptr<DC>>();
  return *table;
}
// Which DC currently has a painter open on which image: Qt allows only one.
std::unordered_map<QImage*, DC*>& Active() {
  // Not destroyed either, since a DC released at exit may still have to take its entry out.
  static auto* active = new std::unordered_map<QImage*, DC*>();
  return *active;
}

}  // namespace

// Takes ownership and gives the DC its starting pen, brush and font. The table holds pointers, so
// a DC keeps its address while the table grows.
HDC AddDC(std::unique_ptr<DC> dc) {
  uintptr_t id = gNextDC++;
  dc->st.pen = static_cast<HPEN>(Stock(BLACK_PEN));
  dc->st.brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
  dc->st.font = static_cast<HFONT>(Stock(SYSTEM_FONT));
  DCs().emplace(id, std::move(dc));
  return reinterpret_cast<HDC>(id);
}

namespace {

// Counts how often an object is in use by DCs and their saved states; a handle that Find doesn't
// know is skipped.
void Hold(HGDIOBJ h, int delta) {
  if (Object* o = Find(h)) o->selected += delta;
}
// The bitmap belongs to the DC and not to its State, so callers count it separately.
void HoldState(const State& s, int delta) {
  Hold(s.pen, delta);
  Hold(s.brush, delta);
  Hold(s.font, delta);
}
}  // namespace

namespace {
// The DC found last: a painter calls on one DC many times in a row. Handles
// are never reused, and DeleteDC forgets it.
uintptr_t gLastDCId = 0;
DC* gLastDC = nullptr;
}  // namespace

DC* FindDC(HDC h) {
  if (!h) return nullptr;
  const uintptr_t id = reinterpret_cast<uintptr_t>(h);
  // Id 0 means nothing is remembered; a null handle has already returned above, so it can't match
  // it.
  if (id == gLastDCId) return gLastDC;
  auto it = DCs().find(id);
  if (it == DCs().end()) return nullptr;
  gLastDCId = id;
  gLastDC = it->second.get();
  return gLastDC;
}

// Only a memory DC with a monochrome bitmap counts; DCs on images and printers are colour.
bool DC::Mono() const {
  if (!memory) return false;
  auto* b = Get<Bitmap>(bitmap, OBJ_BITMAP);
  return b && b->mono;
}
int DC::Width() const { return image ? image->width() : (device ? device->width() : 0); }
int DC::Height() const { return image ? image->height() : (device ? device->height() : 0); }

void EndPainter(DC* dc) {
  // A printer DC has no image, so it returns here and its painter stays open.
  if (!dc->image || !dc->painter) return;
  dc->painter->end();
  dc->painter.reset();
  auto& a = Active();
  auto it = a.find(dc->image);
  // Erased only when the entry is this DC's own, so another DC's painter on the image stays
  // registered.
  if (it != a.end() && it->second == dc) a.erase(it);
}

// Ends the painter of whichever DC has one open on the image. Needed before another painter begins
// on it or its pixels are replaced.
void ReleaseImage(QImage* image) {
  auto& a = Active();
  auto it = a.find(image);
  if (it != a.end()) EndPainter(it->second);
}

// Adds to the area drawn so far; box is in device pixels, and null stands for the whole image.
void Touch(DC* dc, const QRect* box) {
  if (!dc->trackDrawn || !dc->image) return;
  QRect area = dc->image->rect();
  if (box) area &= *box;
  // The bounding box of the clip may be larger than the clip, so drawn can cover more than was
  // painted.
  if (dc->st.hasClip) area &= dc->st.clip.boundingRect();
  dc->drawn |= area;
}

// Opens the painter on first use and keeps it for the calls that follow. Callers must expect
// nullptr: for no DC, for one without a usable image or when Qt can't begin.
QPainter* Painter(DC* dc, const QRect* box) {
  if (!dc) return nullptr;
  Touch(dc, box);
  if (!dc->painter) {
    if (!dc->image || dc->image->isNull()) return nullptr;
    ReleaseImage(dc->image);
    dc->painter = std::make_unique<QPainter>();
    if (!dc->painter->begin(dc->image)) {
      dc->painter.reset();
      return nullptr;
    }
    Active()[dc->image] = dc;
    // A new painter has no clip, so the DC's clip has to be set again even if it didn't change.
    dc->clipDirty = true;
  }
  // Changes to the clip only set the flag; the region reaches the painter here, at the next
  // drawing call.
  if (dc->clipDirty) {
    if (dc->st.hasClip)
      dc->painter->setClipRegion(dc->st.clip);
    else
      dc->painter->setClipping(false);
    dc->clipDirty = false;
  }
  return dc->painter.get();
}

// Device units for one logical unit: a window extent of 1000 and a viewport extent of 250 give
// 0.25. A zero window extent counts as scale 1 instead of dividing by it.
double ScaleX(const DC* dc) {
  const State& s = dc->st;
  return s.mapMode == MM_TEXT || s.winExt.cx == 0 ? 1.0 : double(s.vpExt.cx) / s.winExt.cx;
}
double ScaleY(const DC* dc) {
  const State& s = dc->st;
  return s.mapMode == MM_TEXT || s.winExt.cy == 0 ? 1.0 : double(s.vpExt.cy) / s.winExt.cy;
}

// At a scale of exactly 1 on both axes there is nothing to enlarge, whatever the flag says.
bool EnlargesStrokes(const DC* dc) {
  return dc->st.enlarged && dc->st.mapMode != MM_TEXT && (ScaleX(dc) != 1.0 || ScaleY(dc) != 1.0);
}

int64_t RoundSaturated(double v) {
  // Within this range llround fits its result, and a 32-bit origin can be added afterwards without
  // overflow. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  constexpr double kMax = 4503599627370496.0;  // 2^52
  if (std::isnan(v)) return 0;
  return std::llround(std::clamp(v, -kMax, kMax));
}

int ClampDevice(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -kDeviceLimit, kDeviceLimit)); }

DevicePoint ToDevice64(const DC* dc, int64_t x, int64_t y) {
  const State& s = dc->st;
  // MM_TEXT has scale 1, so whole numbers are enough and nothing is rounded.
  if (s.mapMode == MM_TEXT) return DevicePoint{x - s.winOrg.X + s.vpOrg.X, y - s.winOrg.Y + s.vpOrg.Y};
  // Takes off the window origin, scales, then adds the viewport origin. With origins 100 and 10
  // and scale 0.25, x 500 becomes 400 * 0.25 + 10 = 110.
  return DevicePoint{RoundSaturated((double(x) - s.winOrg.X) * ScaleX(dc)) + s.vpOrg.X,
                     RoundSaturated((double(y) - s.winOrg.Y) * ScaleY(dc)) + s.vpOrg.Y};
}

// Each axis is clamped on its own, which can change the slope of a line to a far point;
// ClipSegment and ClipPolygon take the unclamped points and cut at the limit instead.
QPoint ToDevice(const DC* dc, int64_t x, int64_t y) {
  const DevicePoint d = ToDevice64(dc, x, y);
  return QPoint(ClampDevice(d.x), ClampDevice(d.y));
}

QRect ToDeviceRect(const DC* dc, int64_t l, int64_t t, int64_t r, int64_t b) {
  // A negative extent mirrors an axis, so the corners are sorted after mapping. The width is the
  // plain difference: edges at 10 and 20 give 10.
  QPoint a = ToDevice(dc, l, t), c = ToDevice(dc, r, b);
  int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
  int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

namespace {
bool Inside(const DevicePoint& p) {
  return p.x >= -kDeviceLimit && p.x <= kDeviceLimit && p.y >= -kDeviceLimit && p.y <= kDeviceLimit;
}
}  // namespace

// Cuts the line from a to b to the limit box. Returns false when none of it is inside, and then
// leaves ca and cb unset.
bool ClipSegment(DevicePoint a, DevicePoint b, QPointF& ca, QPointF& cb) {
  if (Inside(a) && Inside(b)) {
    ca = QPointF(double(a.x), double(a.y));
    cb = QPointF(double(b.x), double(b.y));
    return true;
  }
  // Liang-Barsky against the limit box.
  const double ax = double(a.x), ay = double(a.y), dx = double(b.x) - ax, dy = double(b.y) - ay;
  const double lim = kDeviceLimit;
  double t0 = 0, t1 = 1;
  // Narrows the part t0 to t1 of the line against one side: p is the movement towards that side
  // and q the distance to it. A negative p enters and raises t0, a positive one leaves and lowers
  // t1. With a limit of 100, a line from (0, 0) to (400, 0) gets t1 = 100 / 400 = 0.25 and ends at
  // (100, 0).
  auto edge = [&](double p, double q) {
    // Parallel to this side: either the whole line is within it or none is.
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!(edge(-dx, ax + lim) && edge(dx, lim - ax) && edge(-dy, ay + lim) && edge(dy, lim - ay))) return false;
  // Clamped once more, as rounding in t * dx could land just outside the limit.
  auto at = [&](double t) { return QPointF(std::clamp(ax + t * dx, -lim, lim), std::clamp(ay + t * dy, -lim, lim)); };
  ca = at(t0);
  cb = at(t1);
  return true;
}

QPolygonF ClipPolygon(const std::vector<DevicePoint>& pts) {
  QPolygonF poly;
  for (const DevicePoint& p : pts) poly << QPointF(double(p.x), double(p.y));
  // The usual case, and also that of an empty list, which comes back as an empty polygon.
  if (std::all_of(pts.begin(), pts.end(), Inside)) return poly;
  // Sutherland-Hodgman, one side of the limit box at a time.
  const double lim = kDeviceLimit;
  // Each side works on the result of the one before; once no points are left the rest is skipped.
  for (int side = 0; side < 4 && !poly.isEmpty(); ++side) {
    auto value = [&](const QPointF& p) {  // >= 0 inside this side
      switch (side) {
        case 0: return p.x() + lim;
        case 1: return lim - p.x();
        case 2: return p.y() + lim;
        default: return lim - p.y();
      }
    };
    QPolygonF out;
    for (qsizetype i = 0; i < poly.size(); ++i) {
      const QPointF& cur = poly[i];
      // The point before the first is the last one, so the closing edge is cut as well.
      const QPointF& prev = poly[(i + poly.size() - 1) % poly.size()];
      const double vc = value(cur), vp = value(prev);
      // The edge crosses this side where the value is 0: from vp -10 to vc 30 that is -10 / -40 =
      // 0.25 of the way. The signs differ here, so the divisor can't be 0. The crossing goes in
      // before cur to keep the order of the outline.
      if ((vc >= 0) != (vp >= 0)) out << prev + (cur - prev) * (vp / (vp - vc));
      if (vc >= 0) out << cur;
    }
    poly = out;
  }
  return poly;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue()));
}

COLORREF DeviceColor(const DC* dc, COLORREF c) {
  // Resolves system colours first, so callers may pass a TColor as it was stored.
  c = ColorToRGB(static_cast<TColor>(c));
  if (!dc->Mono()) return c;
  // A monochrome target keeps white only for the background colour's match
  // or a light colour; everything else is black.
  const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  // Pure red has a brightness of 76 and becomes black; pure green has 150 and becomes white.
  return lum >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

// Falls back to a stock pen when the handle no longer names one, so callers use the result without
// a null check. The brush and font below do the same.
Pen* CurrentPen(DC* dc) {
  if (auto* p = Get<Pen>(dc->st.pen, OBJ_PEN)) return p;
  return Get<Pen>(Stock(BLACK_PEN), OBJ_PEN);
}
Brush* CurrentBrush(DC* dc) {
  if (auto* b = Get<Brush>(dc->st.brush, OBJ_BRUSH)) return b;
  return Get<Brush>(Stock(WHITE_BRUSH), OBJ_BRUSH);
}
Font* CurrentFont(DC* dc) {
  if (auto* f = Get<Font>(dc->st.font, OBJ_FONT)) return f;
  return Get<Font>(Stock(SYSTEM_FONT), OBJ_FONT);
}

// x and y are device pixels, already mapped.
bool Visible(const DC* dc, int x, int y) {
  if (x < 0 || y < 0 || x >= dc->Width() || y >= dc->Height()) return false;
  return !dc->st.hasClip || dc->st.clip.contains(QPoint(x, y));
}

}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

HDC CreateDCOnImage(QImage* target) {
  if (!target || target->isNull()) return nullptr;
  const auto f = target->format();
  // Other formats are converted in the caller's own image, whose format therefore changes. An open
  // painter refers to the old pixels and is ended first.
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) {
    ReleaseImage(target);
    *target = target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (target->isNull()) return nullptr;
  }
  auto dc = std::make_unique<DC>();
  // The image is not owned: it has to outlive the DC and stay at the same address.
  dc->image = target;
  return AddDC(std::move(dc));
}

HDC CreateDCOnPaintDevice(QPaintDevice* device, int dpiX, int dpiY) {
  // GetDeviceCaps later divides by the resolution, so zero or less is refused.
  if (!device || dpiX <= 0 || dpiY <= 0) return nullptr;
  auto dc = std::make_unique<DC>();
  dc->device = device;
  dc->printer = true;
  dc->dpiX = dpiX;
  dc->dpiY = dpiY;
  // Ending a painter on a printer or PDF device finishes the document, so
  // the painter lives as long as the DC.
  dc->painter = std::make_unique<QPainter>();
  if (!dc->painter->begin(device)) return nullptr;
  return AddDC(std::move(dc));
}

// hdc may be null; otherwise it only has to be a live DC, and nothing is taken over from it. The
// new DC starts with a 1 by 1 monochrome bitmap of its own.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !FindDC(hdc)) return nullptr;
  HBITMAP own = CreateBitmap(1, 1, 1, 1, nullptr);
  auto* b = Get<Bitmap>(own, OBJ_BITMAP);
  if (!b) return nullptr;
  // Counted as selected, so SelectObject refuses to put it into another DC as well.
  b->selected = 1;
  auto dc = std::make_unique<DC>();
  dc->memory = true;
  dc->bitmap = own;
  dc->ownBitmap = own;
  dc->image = &b->image;
  return AddDC(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  // The painter ends first, while the image it draws on is still there.
  if (dc->image) EndPainter(dc);
  // EndPainter leaves a printer's painter open; it ends here, which finishes the document.
  if (dc->painter) dc->painter->end();
  HoldState(dc->st, -1);
  Hold(dc->bitmap, -1);
  if (Object* own = Find(dc->ownBitmap)) {
    // The count is cleared so that the bitmap no longer appears to be in use when it is deleted.
    own->selected = 0;
    DeleteObject(dc->ownBitmap);
  }
  // Without this FindDC would go on returning the freed DC for this handle.
  if (gLastDCId == reinterpret_cast<uintptr_t>(hdc)) {
    gLastDCId = 0;
    gLastDC = nullptr;
  }
  DCs().erase(reinterpret_cast<uintptr_t>(hdc));
  return true;
}

QImage* GetDCImage(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->image) return nullptr;
  NeedPixels(dc);
  // The caller gets at the pixels directly, so no painter may stay open on them; the next drawing
  // call opens a new one.
  EndPainter(dc);
  return dc->image;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  DC* dc = FindDC(hdc);
  Object* o = Find(obj);
  if (!dc || !o) return nullptr;
  // Puts obj in the slot, moves the use count from the old object to the new one and returns the
  // old handle for the caller to restore.
  auto swap = [&](auto& slot) -> HGDIOBJ {
    using H = std::remove_reference_t<decltype(slot)>;
    HGDIOBJ old = slot;
    Hold(old, -1);
    slot = static_cast<H>(obj);
    Hold(obj, +1);
    return old;
  };
  // Its argument is worked out first, so the object is already in the state when the recorder is
  // told.
  auto recorded = [&](HGDIOBJ old) {
    if (Recorder* r = Rec(dc)) r->Select(obj);
    return old;
  };
  switch (o->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return recorded(swap(dc->st.pen));
    case OBJ_BRUSH: return recorded(swap(dc->st.brush));
    case OBJ_FONT: return recorded(swap(dc->st.font));
    case OBJ_REGION: {
      // A region becomes the clip. What comes back is the kind of region as a number, not an
      // earlier object to select again.
      int r = SelectClipRgn(hdc, static_cast<HRGN>(obj));
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(r));
    }
    case OBJ_BITMAP: {
      auto* b = static_cast<Bitmap*>(o);
      if (!dc->memory) return nullptr;
      // Must come before the next test, which would refuse the DC's current bitmap as being in
      // use.
      if (obj == dc->bitmap) return obj;
      if (b->selected > 0) return nullptr;  // a bitmap lives in one DC at a time
      // EndPainter finds its entry through dc->image, so it has to run before the image changes.
      EndPainter(dc);
      HGDIOBJ old = dc->bitmap;
      Hold(old, -1);
      dc->bitmap = static_cast<HBITMAP>(obj);
      b->selected = 1;
      dc->image = &b->image;
      return old;
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type) {
  DC* dc = FindDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->bitmap;
    case OBJ_PAL: return Stock(DEFAULT_PALETTE);
    default: return nullptr;
  }
}

int SaveDC(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  // The saved copy counts as a user of its objects too, until RestoreDC or DeleteDC deals with it.
  HoldState(dc->st, +1);
  if (Recorder* r = Rec(dc)) r->Value(EMR_SAVEDC, 0);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  DC* dc = FindDC(hdc);
  if (!dc || savedDC == 0) return false;
  const int depth = static_cast<int>(dc->saved.size());
  // A positive number is a level counted from 1, a negative one counts back from the newest: with
  // three saved states, -1 is level 3 and -3 is level 1.
  const int level = savedDC > 0 ? savedDC : depth + 1 + savedDC;
  if (level < 1 || level > depth) return false;
  // The current state gives up its objects and the chosen one brings its own counts along. The
  // levels above it are released, and it leaves the list with them: going to level 2 of 3 keeps
  // only level 1.
  HoldState(dc->st, -1);
  dc->st = dc->saved[static_cast<size_t>(level - 1)];
  for (int i = level; i < depth; ++i) HoldState(dc->saved[static_cast<size_t>(i)], -1);
  dc->saved.resize(static_cast<size_t>(level - 1));
  // The restored state may have another clip, which the painter doesn't know yet.
  dc->clipDirty = true;
  // Recorded relative to the newest state: level 2 of 3 becomes -2.
  if (Recorder* r = Rec(dc)) r->RestoreDC(level - 1 - depth);
  return true;
}

// ---- simple state ------------------------------------------------------------

enum : uint32_t {
  // The macro below builds the record name from the function's name, so these spell the constants
  // the way it does.
  EMR_SETTextColor = EMR_SETTEXTCOLOR,
  EMR_SETBkColor = EMR_SETBKCOLOR,
  EMR_SETTextAlign = EMR_SETTEXTALIGN
};
// Makes a setter that returns the old value and tells the recorder, and a matching getter; both
// return bad for an unknown DC. The value itself is not checked.
#define KELBOX_DC_SETTER(Name, field, Type, bad)                         \
  Type Set##Name(HDC hdc, Type value) {                                  \
    DC* dc = FindDC(hdc);                                                \
    if (!dc) return bad;                                                 \
    Type old = dc->st.field;                                             \
    dc->st.field = value;                                                \
    if (Recorder* r = Rec(dc)) r->Value(EMR_SET##Name, uint32_t(value)); \
    return old;                                                          \
  }                                                                      \
  Type Get##Name(HDC hdc) {                                              \
    DC* dc = FindDC(hdc);                                                \
    return dc ? dc->st.field : bad;                                      \
  }

KELBOX_DC_SETTER(TextColor, textColor, COLORREF, CLR_INVALID)
KELBOX_DC_SETTER(BkColor, bkColor, COLORREF, CLR_INVALID)
KELBOX_DC_SETTER(TextAlign, textAlign, UINT, GDI_ERROR)
#undef KELBOX_DC_SETTER

namespace {

// A mode of the DC's state: the old value, or 0 when the DC or the new value
// is refused.
int ExchangeMode(HDC hdc, int State::*field, int value, bool valid, uint32_t emrType) {
  DC* dc = FindDC(hdc);
  if (!dc || !valid) return 0;
  const int old = dc->st.*field;
  dc->st.*field = value;
  if (Recorder* r = Rec(dc)) r->Value(emrType, uint32_t(value));
  return old;
}

int ReadMode(HDC hdc, int State::*field) {
  DC* dc = FindDC(hdc);
  return dc ? dc->st.*field : 0;
}

}  // namespace

int SetBkMode(HDC hdc, int mode) {
  return ExchangeMode(hdc, &State::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, EMR_SETBKMODE);
}
int GetBkMode(HDC hdc) { return ReadMode(hdc, &State::bkMode); }
// Values outside the range return 0 and leave the mode as it was; the other mode setters do
// likewise.
int SetROP2(HDC hdc, int rop2) {
  return ExchangeMode(hdc, &State::rop2, rop2, rop2 >= R2_BLACK && rop2 <= R2_WHITE, EMR_SETROP2);
}
int GetROP2(HDC hdc) { return ReadMode(hdc, &State::rop2); }
int SetStretchBltMode(HDC hdc, int mode) {
  return ExchangeMode(hdc, &State::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, EMR_SETSTRETCHBLTMODE);
}
int GetStretchBltMode(HDC hdc) { return ReadMode(hdc, &State::stretchMode); }
int SetPolyFillMode(HDC hdc, int mode) {
  return ExchangeMode(hdc, &State::polyFill, mode, mode == ALTERNATE || mode == WINDING, EMR_SETPOLYFILLMODE);
}
int SetTextCharacterExtra(HDC hdc, int extra) {
  DC* dc = FindDC(hdc);
  // 0 is an ordinary earlier spacing, so failure needs a value of its own.
  if (!dc) return static_cast<int>(0x80000000u);
  int old = dc->st.charExtra;
  dc->st.charExtra = extra;
  return old;
}
BOOL SetBrushOrgEx(HDC hdc, int x, int y, TPoint* previous) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (previous) *previous = dc->st.brushOrg;
  dc->st.brushOrg = TPoint{x, y};
  if (Recorder* r = Rec(dc)) r->Point(EMR_SETBRUSHORGEX, x, y);
  return true;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcPenColor;
  dc->st.dcPenColor = color & 0x00FFFFFF;
  // If the current pen takes its colour from the DC, it is selected again in the record, where the
  // new colour would otherwise not show. The brush below works the same way.
  if (Recorder* r = Rec(dc); r && CurrentPen(dc)->dcPen) r->Select(dc->st.pen);
  return old;
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->st.dcBrushColor;
  dc->st.dcBrushColor = color & 0x00FFFFFF;
  if (Recorder* r = Rec(dc); r && CurrentBrush(dc)->dcBrush) r->Select(dc->st.brush);
  return old;
}

// ---- device capabilities -------------------------------------------------------

BOOL IsPrinterDC(HDC hdc) {
  DC* dc = FindDC(hdc);
  return dc && dc->printer;
}

int GetDeviceCaps(HDC hdc, int index) {
  DC* dc = FindDC(hdc);
  if (!dc) return 0;
  const int w = dc->Extent().width(), h = dc->Extent().height();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return dc->printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return w;
    case VERTRES: return h;
    // Pixels to millimetres, at 25.4 to the inch and scaled by ten to stay in whole numbers: 960
    // pixels at 96 dpi give 254.
    case HORZSIZE: return MulDiv(w, 254, dc->dpiX * 10);
    case VERTSIZE: return MulDiv(h, 254, dc->dpiY * 10);
    case LOGPIXELSX: return dc->dpiX;
    case LOGPIXELSY: return dc->dpiY;
    case BITSPIXEL: return dc->Mono() ? 1 : (dc->printer ? 24 : 32);
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return dc->printer ? RC_BITBLT | RC_STRETCHBLT : RC_BITBLT | RC_STRETCHBLT;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return dc->printer ? w : 0;
    case PHYSICALHEIGHT: return dc->printer ? h : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;  // the paint device's page already starts at the printable area
    default: return 0;
  }
}

// ---- mapping -------------------------------------------------------------------

int SetMapMode(HDC hdc, int mode) {
  DC* dc = FindDC(hdc);
  if (!dc || !IsMapMode(mode)) return 0;
  State& s = dc->st;
  int old = s.mapMode;
  s.mapMode = mode;
  // A mode without extents of its own keeps the ones in force.
  if (const auto e = MapModeExtents(mode, dc->dpiX, dc->dpiY)) {
    s.winExt = e->Window;
    s.vpExt = e->Viewport;
  }
  if (Recorder* r = Rec(dc)) r->Mapping();
  return old;
}
int GetMapMode(HDC hdc) {
  DC* dc = FindDC(hdc);
  return dc ? dc->st.mapMode : 0;
}

namespace {
BOOL SetPoint(HDC hdc, TPoint State::*field, int x, int y, TPoint* previous, bool offset) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  TPoint& p = dc->st.*field;
  // Stored before the change, so the caller can put the old origin back.
  if (previous) *previous = p;
  // An offset is added in 64 bits and stops at the ends of the 32-bit range instead of wrapping.
  p = offset ? TPoint{SaturateInt32(int64_t(p.X) + x), SaturateInt32(int64_t(p.Y) + y)} : TPoint{x, y};
  if (Recorder* r = Rec(dc)) r->Mapping();
  return true;
}
BOOL GetPoint(HDC hdc, TPoint State::*field, TPoint* out) {
  DC* dc = FindDC(hdc);
  if (!dc || !out) return false;
  *out = dc->st.*field;
  return true;
}
BOOL SetExtent(HDC hdc, TSize State::*field, int x, int y, TSize* previous) {
  DC* dc = FindDC(hdc);
  // Extents are divided by: the window's when mapping to the device, and the scale made from both
  // when mapping back. A zero is therefore refused.
  if (!dc || x == 0 || y == 0) return false;
  TSize& e = dc->st.*field;
  if (previous) *previous = e;
  // Only the scalable modes take extents; the others keep theirs.
  if (IsScalableMapMode(dc->st.mapMode)) e = TSize{x, y};
  // A fixed mode also reports success, though its extents did not change.
  if (Recorder* r = Rec(dc)) r->Mapping();
  return true;
}
}  // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, TPoint* p) { return SetPoint(hdc, &State::winOrg, x, y, p, false); }
BOOL SetViewportOrgEx(HDC hdc, int x, int y, TPoint* p) { return SetPoint(hdc, &State::vpOrg, x, y, p, false); }
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, TPoint* p) { return SetPoint(hdc, &State::winOrg, dx, dy, p, true); }
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, TPoint* p) {
  return SetPoint(hdc, &State::vpOrg, dx, dy, p, true);
}
BOOL GetWindowOrgEx(HDC hdc, TPoint* p) { return GetPoint(hdc, &State::winOrg, p); }
BOOL GetViewportOrgEx(HDC hdc, TPoint* p) { return GetPoint(hdc, &State::vpOrg, p); }
BOOL SetWindowExtEx(HDC hdc, int x, int y, TSize* p) { return SetExtent(hdc, &State::winExt, x, y, p); }
BOOL SetViewportExtEx(HDC hdc, int x, int y, TSize* p) { return SetExtent(hdc, &State::vpExt, x, y, p); }
BOOL GetWindowExtEx(HDC hdc, TSize* e) {
  DC* dc = FindDC(hdc);
  if (!dc || !e) return false;
  *e = dc->st.winExt;
  return true;
}
BOOL GetViewportExtEx(HDC hdc, TSize* e) {
  DC* dc = FindDC(hdc);
  if (!dc || !e) return false;
  *e = dc->st.vpExt;
  return true;
}

BOOL SetEnlargedStrokes(HDC hdc, BOOL on) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  // Takes effect through EnlargesStrokes, so it changes nothing while the mode is MM_TEXT.
  dc->st.enlarged = on;
  return true;
}
BOOL GetEnlargedStrokes(HDC hdc) {
  DC* dc = FindDC(hdc);
  return dc && dc->st.enlarged;
}

BOOL LPtoDP(HDC hdc, TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || count < 0 || (count > 0 && !points)) return false;
  for (int i = 0; i < count; ++i) {
    // Uses the unclamped mapping, so the result is limited only by the 32-bit range and not by the
    // drawing limit.
    const DevicePoint d = ToDevice64(dc, points[i].X, points[i].Y);
    points[i] = TPoint{SaturateInt32(d.x), SaturateInt32(d.y)};
  }
  return true;
}

BOOL DPtoLP(HDC hdc, TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || count < 0 || (count > 0 && !points)) return false;
  const State& s = dc->st;
  const double sx = ScaleX(dc), sy = ScaleY(dc);
  for (int i = 0; i < count; ++i) {
    // The steps of ToDevice64 backwards: with origins 100 and 10 and scale 0.25, 110 gives 100 /
    // 0.25 + 100 = 500. Rounding can lose detail on the way there: 501 also maps to 110 and comes
    // back as 500.
    points[i].X = SaturateInt32(RoundSaturated((double(points[i].X) - s.vpOrg.X) / sx) + s.winOrg.X);
    points[i].Y = SaturateInt32(RoundSaturated((double(points[i].Y) - s.vpOrg.Y) / sy) + s.winOrg.Y);
  }
  return true;
}

}  // namespace kelbox
