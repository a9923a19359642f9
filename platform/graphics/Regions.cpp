// Regions, the clip region of a DC, and paths turned into regions.
#include <algorithm>
#include <optional>

#include "platform/graphics/GdiInternal.h"

namespace kelbox::gdi {
void FillDeviceRect(DC* dc, const QRect& r, const Brush* b);
namespace {
int Kind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
HRGN AddRegion(const QRegion& r) {
  auto o = std::make_unique<Region>();
  o->type = OBJ_REGION;
  o->region = r;
  return static_cast<HRGN>(Add(std::move(o)));
}
// Region coordinates stay within the device limit, so that moving a
// region by a device origin or a frame width cannot leave int.
QRect Norm(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const int x0 = ClampDevice(l), y0 = ClampDevice(t), x1 = ClampDevice(r), y1 = ClampDevice(b);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}
// Shapes other than rectangles are scanned into one band per row; a shape
// taller than this is refused rather than made of millions of bands.
constexpr int kMaxScanRows = 1 << 20;
// The region of a polygon in device-limited coordinates, or nothing when it
// is too tall to scan. An upright rectangle needs no scan at all.
std::optional<QRegion> PolygonRegion(const QPolygon& poly, Qt::FillRule rule) {
  if (poly.size() < 3) return QRegion();
  const QRect box = poly.boundingRect();
  const bool closed = poly.size() == 5 && poly[4] == poly[0];
  if (poly.size() == 4 || closed) {
    const bool upright = (poly[0].y() == poly[1].y() && poly[1].x() == poly[2].x() && poly[2].y() == poly[3].y() &&
                          poly[3].x() == poly[0].x()) ||
                         (poly[0].x() == poly[1].x() && poly[1].y() == poly[2].y() && poly[2].x() == poly[3].x() &&
                          poly[3].y() == poly[0].y());
    if (upright) return QRegion(box.adjusted(0, 0, -1, -1));
  }
  if (box.height() > kMaxScanRows) return std::nullopt;
  return QRegion(poly, rule);
}
// Moving a region by (dx, dy) must keep it within the device limit.
bool CanOffset(const QRegion& r, int64_t dx, int64_t dy) {
  if (r.isEmpty()) return true;
  const QRect b = r.boundingRect();
  return b.left() + dx >= -kDeviceLimit && int64_t(b.left()) + b.width() + dx <= kDeviceLimit &&
         b.top() + dy >= -kDeviceLimit && int64_t(b.top()) + b.height() + dy <= kDeviceLimit;
}
// The device origin a logical region moves by. Region coordinates are
// within the device limit, so an origin further out than three times the
// limit leaves every part of the region off the device anyway.
QPoint RegionOrigin(const DC* dc) {
  const DevicePoint o = ToDevice64(dc, 0, 0);
  const int64_t far = 3 * int64_t(kDeviceLimit);
  return QPoint(int(std::clamp(o.x, -far, far)), int(std::clamp(o.y, -far, far)));
}
// The clip region of a DC without one: the whole device.
QRegion Full(const DC* dc) { return QRegion(QRect(QPoint(0, 0), dc->Extent())); }
int SetClip(DC* dc, const QRegion& r) {
  struct Recorded {  // after the new clip is in place
    DC* dc;
    ~Recorded() {
      if (Recorder* rec = Rec(dc)) rec->Clip();
    }
  } recorded{dc};
  dc->st.hasClip = true;
  dc->st.clip = r;
  dc->clipDirty = true;
  return Kind(r);
}
}  // namespace
}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) { return AddRegion(QRegion(Norm(left, top, right, bottom))); }
HRGN CreateRectRgnIndirect(const TRect* r) {
  return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr;
}
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const QRect box = Norm(left, top, right, bottom);
  if (box.height() > kMaxScanRows) return nullptr;
  return AddRegion(QRegion(box, QRegion::Ellipse));
}
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  if (!points || count < 0 || count > 1000000) return nullptr;
  std::vector<DevicePoint> pts;
  for (int i = 0; i < count; ++i) pts.push_back(DevicePoint{points[i].X, points[i].Y});
  // Cut along its edges to the device limit: the part inside keeps its shape.
  const QPolygon poly = ClipPolygon(pts).toPolygon();
  const auto region = PolygonRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return region ? AddRegion(*region) : nullptr;
}
HRGN CreateRgnFromQRegion(const QRegion& r) { return AddRegion(r); }
BOOL GetQRegion(HRGN rgn, QRegion* out) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!r || !out) return false;
  *out = r->region;
  return true;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  auto* d = Get<Region>(dest, OBJ_REGION);
  auto* a = Get<Region>(src1, OBJ_REGION);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->region = a->region;
    return Kind(d->region);
  }
  auto* b = Get<Region>(src2, OBJ_REGION);
  if (!b) return ERROR;
  switch (mode) {
    case RGN_AND: d->region = a->region & b->region; break;
    case RGN_OR: d->region = a->region | b->region; break;
    case RGN_XOR: d->region = a->region ^ b->region; break;
    case RGN_DIFF: d->region = a->region - b->region; break;
    default: return ERROR;
  }
  return Kind(d->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!r || !CanOffset(r->region, dx, dy)) return ERROR;
  r->region.translate(dx, dy);
  return Kind(r->region);
}
BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  return r && r->region.contains(QPoint(x, y));
}
BOOL RectInRegion(HRGN rgn, const TRect* rect) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  return r && rect && r->region.intersects(Norm(rect->Left, rect->Top, rect->Right, rect->Bottom));
}
BOOL EqualRgn(HRGN a, HRGN b) {
  auto* x = Get<Region>(a, OBJ_REGION);
  auto* y = Get<Region>(b, OBJ_REGION);
  return x && y && x->region == y->region;
}
int GetRgnBox(HRGN rgn, TRect* box) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!r || !box) return ERROR;
  QRect b = r->region.boundingRect();
  *box = r->region.isEmpty() ? TRect{} : TRect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return Kind(r->region);
}
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!r) return false;
  r->region = QRegion(Norm(left, top, right, bottom));
  return true;
}
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  auto* r = Get<Region>(rgn, OBJ_REGION);
  auto* b = Get<Brush>(brush, OBJ_BRUSH);
  if (!dc || !r || !b) return false;
  if (Recorder* rec = Rec(dc)) rec->Region(EMR_FILLRGN, r->region, brush);
  QRegion dev = r->region.translated(RegionOrigin(dc));
  for (const QRect& q : dev) FillDeviceRect(dc, q, b);
  return true;
}
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
  DC* dc = FindDC(hdc);
  auto* r = Get<Region>(rgn, OBJ_REGION);
  auto* b = Get<Brush>(brush, OBJ_BRUSH);
  if (!dc || !r || !b || width < 0 || height < 0) return false;
  // A frame wider than the device space is the whole region anyway.
  width = std::min(width, kDeviceLimit);
  height = std::min(height, kDeviceLimit);
  if (Recorder* rec = Rec(dc)) rec->Region(EMR_FRAMERGN, r->region, brush, width, height);
  QRegion dev = r->region.translated(RegionOrigin(dc));
  QRegion inner = dev;
  inner &= dev.translated(width, 0);
  inner &= dev.translated(-width, 0);
  inner &= dev.translated(0, height);
  inner &= dev.translated(0, -height);
  for (const QRect& q : dev - inner) FillDeviceRect(dc, q, b);
  return true;
}
BOOL InvertRgn(HDC hdc, HRGN rgn) {
  DC* dc = FindDC(hdc);
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!dc || !r) return false;
  if (Recorder* rec = Rec(dc)) rec->Region(EMR_INVERTRGN, r->region, nullptr);
  MuteRecorder whole(dc);
  for (const QRect& q : r->region)
    PatBlt(hdc, q.left(), q.top(), q.width(), q.height(), DSTINVERT);
  return true;
}

int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR;
    dc->st.hasClip = false;
    dc->st.clip = QRegion();
    dc->clipDirty = true;
    if (Recorder* r = Rec(dc)) r->Clip();
    return SIMPLEREGION;
  }
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!r) return ERROR;
  const QRegion cur = dc->st.hasClip ? dc->st.clip : Full(dc);
  switch (mode) {
    case RGN_COPY: return SetClip(dc, r->region);
    case RGN_AND: return SetClip(dc, cur & r->region);
    case RGN_OR: return SetClip(dc, cur | r->region);
    case RGN_XOR: return SetClip(dc, cur ^ r->region);
    case RGN_DIFF: return SetClip(dc, cur - r->region);
    default: return ERROR;
  }
}

int GetClipRgn(HDC hdc, HRGN rgn) {
  DC* dc = FindDC(hdc);
  auto* r = Get<Region>(rgn, OBJ_REGION);
  if (!dc || !r) return -1;
  if (!dc->st.hasClip) return 0;
  r->region = dc->st.clip;
  return 1;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  const QRect r = ToDeviceRect(dc, left, top, right, bottom);
  return SetClip(dc, (dc->st.hasClip ? dc->st.clip : Full(dc)) & QRegion(r));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  const QRect r = ToDeviceRect(dc, left, top, right, bottom);
  return SetClip(dc, (dc->st.hasClip ? dc->st.clip : Full(dc)) - QRegion(r));
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DC* dc = FindDC(hdc);
  if (!dc) return ERROR;
  if (!dc->st.hasClip) return SIMPLEREGION;
  if (!CanOffset(dc->st.clip, dx, dy)) return ERROR;
  return SetClip(dc, dc->st.clip.translated(dx, dy));
}

int GetClipBox(HDC hdc, TRect* rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return ERROR;
  const QRegion vis = dc->st.hasClip ? (dc->st.clip & Full(dc)) : Full(dc);
  if (vis.isEmpty()) {
    *rect = TRect{};
    return NULLREGION;
  }
  const QRect b = vis.boundingRect();
  TPoint pts[2] = {{b.left(), b.top()}, {b.left() + b.width(), b.top() + b.height()}};
  DPtoLP(hdc, pts, 2);
  *rect = TRect{std::min(pts[0].X, pts[1].X), std::min(pts[0].Y, pts[1].Y), std::max(pts[0].X, pts[1].X),
                std::max(pts[0].Y, pts[1].Y)};
  return Kind(vis);
}

BOOL PtVisible(HDC hdc, int x, int y) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  // The DC's extent, not its image: a recording DC's image may be a placeholder.
  const QPoint d = ToDevice(dc, x, y);
  return Full(dc).contains(d) && (!dc->st.hasClip || dc->st.clip.contains(d));
}
BOOL RectVisible(HDC hdc, const TRect* rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return false;
  // The rectangle is cut to the device first: no region is built for a
  // question the paint loop asks of every cell.
  const QRect r =
      ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom) & QRect(QPoint(0, 0), dc->Extent());
  if (r.isEmpty()) return false;
  return !dc->st.hasClip || dc->st.clip.intersects(r);
}

// ---- paths -------------------------------------------------------------------

BOOL BeginPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (Recorder* r = Rec(dc)) r->Value(EMR_BEGINPATH, 0);
  dc->inPath = true;
  dc->pathDone = false;
  dc->path = QPainterPath();
  dc->path.setFillRule(dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return true;
}
BOOL EndPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->inPath) return false;
  if (Recorder* r = Rec(dc)) r->Value(EMR_ENDPATH, 0);
  dc->inPath = false;
  dc->pathDone = true;
  return true;
}
BOOL AbortPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (Recorder* r = Rec(dc)) r->Value(EMR_ABORTPATH, 0);
  dc->inPath = false;
  dc->pathDone = false;
  dc->path = QPainterPath();
  return true;
}
HRGN PathToRegion(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->pathDone) return nullptr;
  dc->pathDone = false;
  const auto r = PolygonRegion(dc->path.toFillPolygon().toPolygon(), dc->path.fillRule());
  dc->path = QPainterPath();
  return r ? AddRegion(*r) : nullptr;
}
namespace {
BOOL PaintPath(HDC hdc, bool fill, bool stroke) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->pathDone) return false;
  if (Recorder* r = Rec(dc)) r->Value(fill ? (stroke ? EMR_STROKEANDFILLPATH : EMR_FILLPATH) : EMR_STROKEPATH, 0);
  dc->pathDone = false;
  QPainterPath path = dc->path;
  dc->path = QPainterPath();
  QPainter* p = Painter(dc);
  if (!p) return false;
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::NoBrush);
  if (fill && !NullBrush(CurrentBrush(dc))) p->fillPath(path, MakeQBrush(dc, CurrentBrush(dc)));
  // The path is in device points: its pen is the one a line of the same
  // pen draws there.
  if (stroke && CurrentPen(dc)->Dash() != PS_NULL) p->strokePath(path, StrokePen(dc, CurrentPen(dc)));
  p->restore();
  return true;
}
}  // namespace
BOOL StrokePath(HDC hdc) { return PaintPath(hdc, false, true); }
BOOL FillPath(HDC hdc) { return PaintPath(hdc, true, false); }
BOOL StrokeAndFillPath(HDC hdc) { return PaintPath(hdc, true, true); }
BOOL SelectClipPath(HDC hdc, int mode) {
  HRGN r = PathToRegion(hdc);
  if (!r) return false;
  int k = ExtSelectClipRgn(hdc, r, mode);
  DeleteObject(r);
  return k != ERROR;
}

}  // namespace kelbox
