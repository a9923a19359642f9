// Private to the drawing layer: the object tables and the device-context
// record behind the handles.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/graphics/GDI.h"

namespace kelbox::gdi {

struct Object {
  uint32_t type = 0;
  bool stock = false;
  int selected = 0;  // how many DCs hold it selected
  virtual ~Object() = default;
};
struct Pen : Object {
  UINT style = PS_SOLID;  // full style word (type, caps, joins, dash style)
  int width = 1;
  COLORREF color = 0;
  bool ext = false;
  LOGBRUSH brush;
  std::vector<DWORD> user;
  bool dcPen = false;  // the DC pen: its colour is the DC's pen colour
  int Dash() const { return static_cast<int>(style & PS_STYLE_MASK); }
  bool Geometric() const { return (style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};
struct Brush : Object {
  LOGBRUSH lb;
  QImage pattern;  // pattern brushes: a copy of the bitmap at creation
  bool dcBrush = false;
};
struct Font : Object {
  LOGFONT lf;
  QFont qfont;
};
struct Bitmap : Object {
  QImage image;  // always 32-bit RGB; a monochrome bitmap holds black and white only
  bool mono = false;
};
struct Region : Object {
  QRegion region;
};
struct Palette : Object {
  std::vector<PALETTEENTRY> entries;
};

Object* Find(HGDIOBJ h, uint32_t type = 0);
template <class T>
T* Get(HGDIOBJ h, uint32_t type) { return static_cast<T*>(Find(h, type)); }
HGDIOBJ Add(std::unique_ptr<Object> obj);
HGDIOBJ Stock(int index);
// Pixel size, metrics and QFont of a logical font.
QFont MakeQFont(const LOGFONT& lf);

struct State {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
  COLORREF dcBrushColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  UINT textAlign = 0;
  int charExtra = 0;
  TPoint cur;
  TPoint brushOrg;
  bool hasClip = false;
  QRegion clip;  // device coordinates
  int mapMode = MM_TEXT;
  TPoint winOrg, vpOrg;
  TSize winExt{1, 1}, vpExt{1, 1};
};

struct DC {
  QImage* image = nullptr;            // raster target (caller's image or the selected bitmap)
  QPaintDevice* device = nullptr;     // non-raster target (printer, PDF)
  bool memory = false;
  bool printer = false;
  HBITMAP bitmap = nullptr;           // memory DCs: the selected bitmap
  HBITMAP ownBitmap = nullptr;        // memory DCs: the initial 1x1 monochrome bitmap
  int dpiX = 96, dpiY = 96;
  std::unique_ptr<QPainter> painter;
  bool clipDirty = true;
  State st;
  std::vector<State> saved;
  bool inPath = false;
  bool pathDone = false;
  QPainterPath path;
  // What drawing may have changed, in device pixels, kept only while
  // trackDrawn is set: a window DC taken outside painting shows no more of
  // the window than this. Each drawing call adds its clip's bounds.
  bool trackDrawn = false;
  QRect drawn;

  bool Raster() const { return image != nullptr; }
  bool Mono() const;
  int Width() const;
  int Height() const;
};

DC* FindDC(HDC h);
// The painter, begun on the target and clipped to the clip region;
// nullptr when nothing can be drawn. box: the device pixels the drawing
// stays within when the caller knows them (see Touch).
QPainter* Painter(DC* dc, const QRect* box = nullptr);
// Ends the painter of any DC drawing on image (before direct pixel access
// from outside the layer, or before another painter begins on it).
void ReleaseImage(QImage* image);
// Ends the DC's own painter on a raster target.
void EndPainter(DC* dc);
// Adds what a drawing call may change (box, or the whole image when
// nullptr, within the clip's bounds) to the DC's drawn area when it keeps
// one. Painter() does this; drawing that writes pixels without the painter
// calls it itself.
void Touch(DC* dc, const QRect* box = nullptr);

// Device space. Logical coordinates map to device coordinates in 64-bit
// arithmetic, so no origin or extent can make them wrap. What drawing hands
// to Qt is then kept within ±kDeviceLimit (27 bits, far beyond any device):
// sizes, pen widths and adjustments computed from such coordinates stay
// inside int, and since everything past the limit is off every device,
// cutting it there changes no pixel. Lines and polygons are cut along their
// own direction; rectangles are clamped, which for them is the same thing.
constexpr int kDeviceLimit = (1 << 27) - 1;
struct DevicePoint {
  int64_t x = 0, y = 0;
};
// Exact in MM_TEXT, rounded in the scaled modes; saturates at ±2^52.
DevicePoint ToDevice64(const DC* dc, int64_t x, int64_t y);
int ClampDevice(int64_t v);
// Rounds to the nearest integer, saturating at ±2^52 (0 for NaN).
int64_t RoundSaturated(double v);
// Logical to device coordinates within the device limit.
QPoint ToDevice(const DC* dc, int64_t x, int64_t y);
QRect ToDeviceRect(const DC* dc, int64_t l, int64_t t, int64_t r, int64_t b);  // normalised [l,r) x [t,b)
// The part of segment a-b within the device limit; false when none is.
bool ClipSegment(DevicePoint a, DevicePoint b, QPointF& ca, QPointF& cb);
// The part of a polygon within the device limit (its fill is unchanged there).
QPolygonF ClipPolygon(const std::vector<DevicePoint>& pts);
double ScaleX(const DC* dc);
double ScaleY(const DC* dc);

QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);
// The colour as it lands on the DC (black or white on a monochrome target).
COLORREF DeviceColor(const DC* dc, COLORREF c);

Pen* CurrentPen(DC* dc);
Brush* CurrentBrush(DC* dc);
Font* CurrentFont(DC* dc);
// A QBrush for a brush object on this DC (hatches in the brush colour on
// the background colour when the mode is OPAQUE, else transparent gaps).
QBrush MakeQBrush(DC* dc, const Brush* b);
// True when the brush draws nothing.
bool NullBrush(const Brush* b);

// Draws with the DC's ROP2 mode: when it is R2_COPYPEN draw() paints
// straight on the target; otherwise draw() paints into a transparent
// scratch image covering box, and its pixels are combined with the target
// by the mode. box is in device coordinates.
void DrawWithRop2(DC* dc, const QRect& box, const std::function<void(QPainter&)>& draw);
uint32_t Rop2(int mode, uint32_t pen, uint32_t dst);

// The clip test for direct pixel writes.
bool Visible(const DC* dc, int x, int y);

}  // namespace kelbox::gdi
