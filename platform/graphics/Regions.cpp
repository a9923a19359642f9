// Regions, the clip region of a DC, and paths turned into regions.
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
QRect Norm(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(l, t, r - l, b - t);
}
// The clip region of a DC without one: the whole device.
QRegion Full(const DC* dc) { return QRegion(0, 0, dc->Width(), dc->Height()); }
int SetClip(DC* dc, const QRegion& r) {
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
  return AddRegion(QRegion(Norm(left, top, right, bottom), QRegion::Ellipse));
}
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  if (!points || count < 0 || count > 1000000) return nullptr;
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].X, points[i].Y);
  return AddRegion(count < 3 ? QRegion() : QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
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
  if (!r) return ERROR;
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
  QRegion dev = r->region.translated(ToDevice(dc, 0, 0));
  for (const QRect& q : dev) FillDeviceRect(dc, q, b);
  return true;
}
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
  DC* dc = FindDC(hdc);
  auto* r = Get<Region>(rgn, OBJ_REGION);
  auto* b = Get<Brush>(brush, OBJ_BRUSH);
  if (!dc || !r || !b || width < 0 || height < 0) return false;
  QRegion dev = r->region.translated(ToDevice(dc, 0, 0));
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
  QPoint d = ToDevice(dc, x, y);
  return Visible(dc, d.x(), d.y());
}
BOOL RectVisible(HDC hdc, const TRect* rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return false;
  const QRegion vis = dc->st.hasClip ? (dc->st.clip & Full(dc)) : Full(dc);
  return vis.intersects(ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom));
}

// ---- paths -------------------------------------------------------------------

BOOL BeginPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  dc->inPath = true;
  dc->pathDone = false;
  dc->path = QPainterPath();
  dc->path.setFillRule(dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return true;
}
BOOL EndPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->inPath) return false;
  dc->inPath = false;
  dc->pathDone = true;
  return true;
}
BOOL AbortPath(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  dc->inPath = false;
  dc->pathDone = false;
  dc->path = QPainterPath();
  return true;
}
HRGN PathToRegion(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->pathDone) return nullptr;
  dc->pathDone = false;
  QRegion r(dc->path.toFillPolygon().toPolygon(), dc->path.fillRule());
  dc->path = QPainterPath();
  return AddRegion(r);
}
namespace {
BOOL PaintPath(HDC hdc, bool fill, bool stroke) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->pathDone) return false;
  dc->pathDone = false;
  QPainterPath path = dc->path;
  dc->path = QPainterPath();
  QPainter* p = Painter(dc);
  if (!p) return false;
  p->save();
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::NoBrush);
  if (fill && !NullBrush(CurrentBrush(dc))) p->fillPath(path, MakeQBrush(dc, CurrentBrush(dc)));
  if (stroke && CurrentPen(dc)->Dash() != PS_NULL) {
    QPen q(ToQColor(DeviceColor(dc, CurrentPen(dc)->color)), std::max(1, CurrentPen(dc)->width));
    p->strokePath(path, q);
  }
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
