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
  // Strokes drawn as the unscaled picture enlarged (EnlargedStrokes.h).
  bool enlarged = false;
};

// Record types of the enhanced-metafile format that the hooks below name.
enum : uint32_t {
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_SETBRUSHORGEX = 13,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_MOVETOEX = 27,
  EMR_SAVEDC = 33,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_LINETO = 54,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_ABORTPATH = 68,
  EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
};

// A metafile DC hands each drawing and state call to its recorder after
// the call has done its own work on the DC's reference image, so the record
// sees the state the call left (MetafileRecorder.cpp implements it).
struct Recorder {
  virtual ~Recorder() = default;
  virtual void Select(HGDIOBJ obj) = 0;                  // a pen, brush or font was selected
  virtual void Value(uint32_t emrType, uint32_t v) = 0;  // a one-value state record (colours, modes, SaveDC)
  virtual void RestoreDC(int relative) = 0;
  virtual void Mapping() = 0;                              // map mode, origins or extents changed
  virtual void Clip() = 0;                                 // the clip region changed
  virtual void Point(uint32_t emrType, int x, int y) = 0;  // MoveTo, LineTo, brush origin
  virtual void Poly(uint32_t emrType, const TPoint* pts, int count) = 0;
  virtual void Box(uint32_t emrType, const TRect& r, int w = 0, int h = 0) = 0;  // Rectangle, Ellipse, RoundRect
  // FillRect (width < 0), FrameRect / FrameRgn, FillRgn, InvertRgn: regions in logical units.
  virtual void Region(uint32_t emrType, const QRegion& r, HBRUSH brush, int w = 0, int h = 0) = 0;
  virtual void PatBlt(int x, int y, int w, int h, DWORD rop) = 0;
  virtual void StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) = 0;
  virtual void Pixel(int x, int y, COLORREF c) = 0;
  virtual void Text(int x, int y, UINT options, const TRect* rect, const Char* text, int count, const int* dx) = 0;
  // One line of DrawText, placed in device pixels, clipped to clip when given.
  virtual void TextLine(int64_t devX, int64_t devY, const QString& text, const QRect* clip) = 0;
  // Calls with no record of their own (focus rectangle, frame controls):
  // kept as private comments; the drawing they do inside is not recorded.
  virtual void Private(uint32_t kind, const TRect& r, UINT a, UINT b) = 0;
  // The DC's pixels are about to be read (GetPixel, a blit from it,
  // GetDCImage): a recorder that has not made them yet makes them now.
  virtual void NeedPixels() {}
  int muted = 0;  // > 0 while a call recorded as a whole draws through others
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
  // Metafile DCs only: receives every call (see Recorder).
  std::unique_ptr<Recorder> recorder;
  // Metafile DCs only: the picture's size in reference pixels. Their image
  // stays a placeholder until something reads its pixels (NeedPixels), so
  // queries of the DC's size and clip answer from this.
  QSize extent;

  bool Raster() const { return image != nullptr; }
  bool Mono() const;
  // The image or device drawn on: what pixel access may touch.
  int Width() const;
  int Height() const;
  // The size the DC presents to its callers (device caps, clip box).
  QSize Extent() const { return extent.isEmpty() ? QSize(Width(), Height()) : extent; }
};

DC* FindDC(HDC h);
// Enters a new DC in the handle table with the default objects selected.
HDC AddDC(std::unique_ptr<DC> dc);
// Before reading a DC's pixels: a metafile DC makes them (Recorder::NeedPixels).
inline void NeedPixels(DC* dc) {
  if (dc && dc->recorder) dc->recorder->NeedPixels();
}
// Keeps a call that is recorded as a whole from also recording the calls it
// draws through.
class MuteRecorder {
 public:
  explicit MuteRecorder(DC* dc) : FRec(dc && dc->recorder ? dc->recorder.get() : nullptr) {
    if (FRec) ++FRec->muted;
  }
  ~MuteRecorder() {
    if (FRec) --FRec->muted;
  }
  MuteRecorder(const MuteRecorder&) = delete;
  MuteRecorder& operator=(const MuteRecorder&) = delete;

 private:
  Recorder* FRec;
};
// The recorder of a metafile DC that is not muted, else nullptr.
inline Recorder* Rec(DC* dc) { return dc && dc->recorder && dc->recorder->muted == 0 ? dc->recorder.get() : nullptr; }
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
// Enlarged strokes are on and the mapping scales: strokes take the scaled
// pixel's width and move to its middle.
bool EnlargesStrokes(const DC* dc);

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
// The QPen that draws with a pen object on this DC in device space: its
// width scaled by the mapping as a line's is.
QPen StrokePen(DC* dc, const Pen* p);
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
