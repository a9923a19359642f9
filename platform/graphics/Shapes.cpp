// Lines, shapes, rectangle fills and raster operation mode (ROP2) drawing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/LinesWithPen.h"
#include "platform/graphics/PenDashes.h"

namespace kelbox::gdi {

namespace {
inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF PenColor(DC* dc, const Pen* p) { return DeviceColor(dc, p->dcPen ? dc->st.dcPenColor : p->color); }

bool CosmeticOnRaster(DC* dc, const Pen* p) {
  return dc->Raster() && (!p->Geometric() || p->width <= 1) && p->Dash() != PS_USERSTYLE && !EnlargesStrokes(dc);
}

// One-pixel line from a to b without its end point, styled, by ROP2.
void RasterLine(DC* dc, const Pen* pen, DevicePoint a, DevicePoint b, int& dashPos) {
  const auto& styleDashes = PenStyleDashes(pen->Dash());
  int64_t stylePeriod = 0;
  for (int d : styleDashes) stylePeriod += d;
  auto advance = [&](int64_t steps) {
    if (stylePeriod) dashPos = static_cast<int>((dashPos + steps % stylePeriod) % stylePeriod);
  };
  // A line much longer than the image (a huge cell, a stray coordinate) is
  // cut to the image first, so the time spent follows what can be seen.
  const int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const int64_t steps = std::max(std::llabs(bx - ax), std::llabs(by - ay));
  const int64_t w = dc->image->width(), h = dc->image->height();
  if (steps > 2 * (w + h) + 4) {
    const double ddx = double(bx - ax), ddy = double(by - ay);
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
      } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
      }
      return true;
    };
    // against [-1, w] x [-1, h]: the cut ends lie outside the image
    if (!(clip(-ddx, double(ax + 1)) && clip(ddx, double(w - ax)) && clip(-ddy, double(ay + 1)) &&
          clip(ddy, double(h - ay)))) {
      advance(steps);
      return;
    }
    const DevicePoint s{std::llround(double(ax) + t0 * ddx), std::llround(double(ay) + t0 * ddy)};
    const DevicePoint e =
        t1 < 1 ? DevicePoint{std::llround(double(ax) + t1 * ddx), std::llround(double(ay) + t1 * ddy)} : b;
    advance(std::max(std::llabs(s.x - ax), std::llabs(s.y - ay)));
    a = s;
    b = e;
  }
  {
    // The pixels written lie in the box the ends span.
    auto cut = [](int64_t v, int64_t limit) { return static_cast<int>(std::clamp<int64_t>(v, -1, limit)); };
    const QRect box(QPoint(cut(std::min(a.x, b.x), w), cut(std::min(a.y, b.y), h)),
                    QPoint(cut(std::max(a.x, b.x), w), cut(std::max(a.y, b.y), h)));
    Touch(dc, &box);
  }
  QImage* img = dc->image;
  const uint32_t pc = ToPixel(PenColor(dc, pen)) & 0xFFFFFF;
  const uint32_t bc = ToPixel(DeviceColor(dc, dc->st.bkColor)) & 0xFFFFFF;
  const auto& dashes = styleDashes;
  const int period = static_cast<int>(stylePeriod);
  const bool opaque = dc->st.bkMode == OPAQUE;
  const int rop = dc->st.rop2;
  // The pixels are reached through one pointer (scanLine would check the
  // image's sharing at every pixel), and the clip test is a rectangle test
  // while the clip region is one rectangle.
  uchar* const bits = img->bits();
  const qsizetype bpl = img->bytesPerLine();
  auto put = [&](int64_t x, int64_t y, uint32_t colour) {
    auto* px = reinterpret_cast<uint32_t*>(bits + y * bpl) + x;
    *px = 0xFF000000u | (Rop2(rop, colour, *px & 0xFFFFFF) & 0xFFFFFF);
  };
  const bool clipped = dc->st.hasClip;
  const bool oneRect = clipped && dc->st.clip.rectCount() == 1;
  const QRect clipRect = oneRect ? dc->st.clip.boundingRect() : QRect();
  // A solid axis-parallel line: its run is cut by each rectangle of the clip
  // region (they do not overlap) and written at once.
  if (period == 0 && (a.x == b.x || a.y == b.y) && (a.x != b.x || a.y != b.y)) {
    const bool horizontal = a.y == b.y;
    const int64_t from = horizontal ? a.x : a.y, to = horizontal ? b.x : b.y;
    const int64_t lo = from < to ? from : to + 1, hi = from < to ? to - 1 : from;  // the end point is left out
    const int64_t at = horizontal ? a.y : a.x;
    // A copying pen (the grid lines of every cell) writes its colour as it is.
    const bool copy = rop == R2_COPYPEN;
    const uint32_t pixel = 0xFF000000u | pc;
    auto run = [&](const QRect& r) {
      const int64_t rlo = horizontal ? r.left() : r.top(), rhi = horizontal ? r.right() : r.bottom();
      const int64_t alo = horizontal ? r.top() : r.left(), ahi = horizontal ? r.bottom() : r.right();
      if (at < alo || at > ahi) return;
      const int64_t s0 = std::max(lo, rlo), s1 = std::min(hi, rhi);
      if (s0 > s1) return;
      if (copy && horizontal) {
        auto* px = reinterpret_cast<uint32_t*>(bits + at * bpl) + s0;
        std::fill(px, px + (s1 - s0 + 1), pixel);
      } else if (copy) {
        uchar* line = bits + s0 * bpl + at * int64_t{sizeof(uint32_t)};
        for (int64_t i = s0; i <= s1; ++i, line += bpl) *reinterpret_cast<uint32_t*>(line) = pixel;
      } else {
        for (int64_t i = s0; i <= s1; ++i) horizontal ? put(i, at, pc) : put(at, i, pc);
      }
    };
    const QRect image(0, 0, static_cast<int>(w), static_cast<int>(h));
    if (!clipped) {
      run(image);
    } else {
      for (const QRect& r : dc->st.clip) run(r.intersected(image));
    }
    return;
  }
  auto visible = [&](int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    if (!clipped) return true;
    if (oneRect) return x >= clipRect.left() && x <= clipRect.right() && y >= clipRect.top() && y <= clipRect.bottom();
    return dc->st.clip.contains(QPoint(int(x), int(y)));
  };
  int64_t x = a.x, y = a.y;
  const int64_t dx = std::llabs(b.x - x), dy = -std::llabs(b.y - y);
  const int sx = x < b.x ? 1 : -1, sy = y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  while (x != b.x || y != b.y) {
    bool on = true;
    if (period) {
      int p = dashPos % period, i = 0;
      while (p >= dashes[static_cast<size_t>(i)]) p -= dashes[static_cast<size_t>(i++)];
      on = (i % 2) == 0;
      ++dashPos;
    }
    if ((on || opaque) && visible(x, y)) put(x, y, on ? pc : bc);
    const int64_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

int PenWidth(DC* dc, const Pen* p);

QPen MakeQPen(DC* dc, const Pen* p) {
  if (p->Dash() == PS_NULL) return QPen(Qt::NoPen);
  QColor c = ToQColor(PenColor(dc, p));
  const bool enlarged = EnlargesStrokes(dc);
  if ((!p->Geometric() || p->width <= 1) && !enlarged) {
    QPen q(c, 0);
    q.setCosmetic(true);
    switch (p->Dash()) {
      case PS_DASH: q.setStyle(Qt::DashLine); break;
      case PS_DOT: q.setStyle(Qt::DotLine); break;
      case PS_DASHDOT: q.setStyle(Qt::DashDotLine); break;
      case PS_DASHDOTDOT: q.setStyle(Qt::DashDotDotLine); break;
      default: break;
    }
    return q;
  }
  // An enlarged pen of no width is one logical pixel wide, rounded as the
  // pixel's scaled size is.
  const double w = enlarged ? double(PenWidth(dc, p))
                            : std::min(p->width * std::max(std::abs(ScaleX(dc)), 1e-9), double(kDeviceLimit));
  QPen q(c, w);
  // An enlarged one-pixel line covers its end pixels whole, as the pixel
  // steps of the unscaled line do.
  const int cap =
      enlarged && (!p->Geometric() || p->width <= 1) ? int(PS_ENDCAP_SQUARE) : int(p->style & PS_ENDCAP_MASK);
  switch (cap) {
    case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
    default: q.setCapStyle(Qt::RoundCap); break;
  }
  switch (p->style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); break;
    default: q.setJoinStyle(Qt::RoundJoin); break;
  }
  const bool steps = !p->Geometric() || p->width <= 1;
  if (enlarged && steps && !PenStyleDashes(p->Dash()).empty()) {
    // The one-pixel styles keep their pixel steps, now scaled pixels.
    QList<qreal> pattern;
    for (int d : PenStyleDashes(p->Dash())) pattern << d;
    q.setCapStyle(Qt::FlatCap);  // a square cap would lengthen every dash
    q.setDashPattern(pattern);
    return q;
  }
  switch (p->Dash()) {
    case PS_DASH: q.setDashPattern({3, 1}); break;
    case PS_DOT: q.setDashPattern({1, 1}); break;
    case PS_DASHDOT: q.setDashPattern({3, 1, 1, 1}); break;
    case PS_DASHDOTDOT: q.setDashPattern({3, 1, 1, 1, 1, 1}); break;
    case PS_USERSTYLE: {
      QList<qreal> pattern;
      for (DWORD d : p->user) pattern << std::max(double(d) / p->width, 0.01);
      if (pattern.size() % 2) pattern << pattern.back();
      q.setDashPattern(pattern);
      break;
    }
    default: break;
  }
  return q;
}

// Device pixels, at most the device limit: a wider pen covers every device.
int PenWidth(DC* dc, const Pen* p) {
  if (p->Dash() == PS_NULL) return 0;
  const double width = EnlargesStrokes(dc) ? std::max<double>(p->width, 1) : double(p->width);
  return static_cast<int>(std::clamp<int64_t>(RoundSaturated(width * std::abs(ScaleX(dc))), 1, kDeviceLimit));
}

std::vector<DevicePoint> DevicePoints(const std::vector<QPoint>& pts) {
  std::vector<DevicePoint> out;
  for (const QPoint& q : pts) out.push_back(DevicePoint{q.x(), q.y()});
  return out;
}

// An enlarged one-pixel polyline: each level or upright segment covers the
// scaled pixels of the pixel steps the unscaled line takes, from its start
// pixel up to its end pixel, which it leaves to the next segment; a slanted
// one runs through the middle of its scaled pixels.
void StrokeEnlargedSteps(DC* dc, Pen* pen, const std::vector<DevicePoint>& pts, bool closed) {
  const double sx = std::abs(ScaleX(dc)), sy = std::abs(ScaleY(dc));
  std::vector<std::pair<QPointF, QPointF>> segments;
  double x0 = kDeviceLimit, y0 = kDeviceLimit, x1 = -kDeviceLimit, y1 = -kDeviceLimit;
  const size_t count = closed ? pts.size() : pts.size() - 1;
  for (size_t i = 0; i < count; ++i) {
    const DevicePoint a = pts[i], b = pts[(i + 1) % pts.size()];
    QPointF ca, cb;
    if (!ClipSegment(a, b, ca, cb)) continue;
    // Qt's aliased pixels: a point nudged just inside the pixel it names.
    if (a.y == b.y) {
      const double along = a.x <= b.x ? -0.01 : sx - 0.01;
      ca += QPointF(along, sy / 2 - 0.01);
      cb += QPointF(along, sy / 2 - 0.01);
    } else if (a.x == b.x) {
      const double along = a.y <= b.y ? -0.01 : sy - 0.01;
      ca += QPointF(sx / 2 - 0.01, along);
      cb += QPointF(sx / 2 - 0.01, along);
    } else {
      ca += QPointF(sx / 2 - 0.01, sy / 2 - 0.01);
      cb += QPointF(sx / 2 - 0.01, sy / 2 - 0.01);
    }
    segments.emplace_back(ca, cb);
    x0 = std::min({x0, ca.x(), cb.x()});
    y0 = std::min({y0, ca.y(), cb.y()});
    x1 = std::max({x1, ca.x(), cb.x()});
    y1 = std::max({y1, ca.y(), cb.y()});
  }
  if (segments.empty()) return;
  const int w = PenWidth(dc, pen);
  const QRect box =
      QRect(QPoint(int(std::floor(x0)), int(std::floor(y0))), QPoint(int(std::ceil(x1)), int(std::ceil(y1))))
          .adjusted(-w, -w, w + 1, w + 1);
  DrawWithRop2(dc, box, [&](QPainter& p) {
    QPen level = MakeQPen(dc, pen);
    QPen slanted = level;
    level.setCapStyle(Qt::FlatCap);
    p.setBrush(Qt::NoBrush);
    for (const auto& [a, b] : segments) {
      p.setPen(a.x() == b.x() || a.y() == b.y() ? level : slanted);
      p.drawLine(a, b);
    }
  });
}

// Whether a polyline of pen on dc is stroked step by step (see Stroke)
// rather than handed to Qt.
bool StrokedInSteps(DC* dc, Pen* pen) {
  return CosmeticOnRaster(dc, pen) ||
         (EnlargesStrokes(dc) && (!pen->Geometric() || pen->width <= 1) && pen->Dash() != PS_USERSTYLE);
}

// Adds the parts of a polyline within the device limit to Runs: a closed
// one as one polygon, an open one broken where a segment leaves the limit.
void AddRuns(const std::vector<DevicePoint>& pts, bool closed, std::vector<QPolygonF>& runs) {
  if (closed) {
    runs.push_back(ClipPolygon(pts));
    return;
  }
  bool joined = false;  // the last run ends where the next segment starts
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    QPointF a, b;
    if (!ClipSegment(pts[i], pts[i + 1], a, b)) {
      joined = false;
      continue;
    }
    if (!joined || runs.back().back() != a) runs.push_back(QPolygonF() << a);
    runs.back() << b;
    joined = b == QPointF(double(pts[i + 1].x), double(pts[i + 1].y));
  }
}

// Strokes runs (polygons when closed) with pen in one pass of the painter,
// so that a device of vectors is told the pen once for all of them.
void StrokeRuns(DC* dc, Pen* pen, const std::vector<QPolygonF>& runs, bool closed) {
  double x0 = kDeviceLimit, y0 = kDeviceLimit, x1 = -kDeviceLimit, y1 = -kDeviceLimit;
  for (const QPolygonF& run : runs)
    for (const QPointF& q : run) {
      x0 = std::min(x0, q.x());
      y0 = std::min(y0, q.y());
      x1 = std::max(x1, q.x());
      y1 = std::max(y1, q.y());
    }
  if (x0 > x1) return;  // nothing within the device limit
  const int w = PenWidth(dc, pen);
  const QRect box =
      QRect(QPoint(int(std::floor(x0)), int(std::floor(y0))), QPoint(int(std::ceil(x1)), int(std::ceil(y1))))
          .adjusted(-w, -w, w + 1, w + 1);
  DrawWithRop2(dc, box, [&](QPainter& p) {
    p.setPen(MakeQPen(dc, pen));
    p.setBrush(Qt::NoBrush);
    // Enlarged strokes cover the scaled pixels the unscaled stroke covers:
    // a pen of odd width is centred on its pixel, one of even width on the
    // pixel's left (upper) edge.
    const bool enlarged = EnlargesStrokes(dc);
    const bool odd = pen->width % 2 != 0;
    const double dx = !enlarged ? 0.0 : odd ? (std::abs(ScaleX(dc)) - 1) / 2 : -0.5;
    const double dy = !enlarged ? 0.0 : odd ? (std::abs(ScaleY(dc)) - 1) / 2 : -0.5;
    for (const QPolygonF& run : runs) {
      const QPolygonF shifted = run.translated(0.49 + dx, 0.49 + dy);
      if (closed) p.drawPolygon(shifted);
      else p.drawPolyline(shifted);
    }
  });
}

// Strokes the device-space points as one polyline (closed when asked). A
// cosmetic pen on a raster target steps the exact line; Qt gets the parts
// within the device limit, a polyline broken where a segment leaves it.
void Stroke(DC* dc, const std::vector<DevicePoint>& pts, bool closed) {
  Pen* pen = CurrentPen(dc);
  if (pen->Dash() == PS_NULL || pts.size() < 2) return;
  if (CosmeticOnRaster(dc, pen)) {
    int dash = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) RasterLine(dc, pen, pts[i], pts[i + 1], dash);
    if (closed) RasterLine(dc, pen, pts.back(), pts.front(), dash);
    return;
  }
  // What steps pixel by pixel unscaled steps scaled pixels enlarged.
  if (StrokedInSteps(dc, pen)) {
    StrokeEnlargedSteps(dc, pen, pts, closed);
    return;
  }
  std::vector<QPolygonF> runs;
  AddRuns(pts, closed, runs);
  StrokeRuns(dc, pen, runs, closed);
}
}  // namespace

uint32_t Rop2(int mode, uint32_t P, uint32_t D) {
  switch (mode) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(D | P);
    case R2_MASKNOTPEN: return D & ~P;
    case R2_NOTCOPYPEN: return ~P;
    case R2_MASKPENNOT: return P & ~D;
    case R2_NOT: return ~D;
    case R2_XORPEN: return D ^ P;
    case R2_NOTMASKPEN: return ~(D & P);
    case R2_MASKPEN: return D & P;
    case R2_NOTXORPEN: return ~(D ^ P);
    case R2_NOP: return D;
    case R2_MERGENOTPEN: return D | ~P;
    case R2_MERGEPEN: return D | P;
    case R2_MERGEPENNOT: return P | ~D;
    case R2_WHITE: return 0xFFFFFF;
    default: return P;
  }
}

bool NullBrush(const Brush* b) { return b->lb.lbStyle == BS_NULL; }

QBrush MakeQBrush(DC* dc, const Brush* b) {
  const COLORREF c = DeviceColor(dc, b->dcBrush ? dc->st.dcBrushColor : b->lb.lbColor);
  switch (b->lb.lbStyle) {
    case BS_NULL: return QBrush(Qt::NoBrush);
    case BS_HATCHED: {
      static const Qt::BrushStyle hatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
      return QBrush(ToQColor(c), hatch[b->lb.lbHatch % 6]);
    }
    case BS_PATTERN: {
      if (b->lb.lbColor == 0xFFFFFFFF) {
        // Two-colour pattern: black pixels take the text colour, white ones the background.
        QImage img = b->pattern.copy();
        const uint32_t fg = ToPixel(DeviceColor(dc, dc->st.textColor)), bg = ToPixel(DeviceColor(dc, dc->st.bkColor));
        for (int y = 0; y < img.height(); ++y) {
          auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
          for (int x = 0; x < img.width(); ++x) line[x] = (line[x] & 0xFFFFFF) ? bg : fg;
        }
        return QBrush(img);
      }
      return QBrush(b->pattern);
    }
    default: return QBrush(ToQColor(c));
  }
}

void DrawWithRop2(DC* dc, const QRect& box, const std::function<void(QPainter&)>& draw) {
  if (dc->inPath) return;
  if (dc->st.rop2 == R2_COPYPEN || !dc->Raster()) {
    if (QPainter* p = Painter(dc, &box)) {
      p->save();
      p->setBrushOrigin(dc->st.brushOrg.X, dc->st.brushOrg.Y);
      draw(*p);
      p->restore();
    }
    return;
  }
  Touch(dc, &box);
  QRect area = box.intersected(dc->image->rect());
  if (dc->st.hasClip) area = area.intersected(dc->st.clip.boundingRect());
  if (area.isEmpty()) return;
  QImage tmp(area.size(), QImage::Format_ARGB32_Premultiplied);
  tmp.fill(0);
  {
    QPainter p(&tmp);
    p.translate(-area.topLeft());
    if (dc->st.hasClip) p.setClipRegion(dc->st.clip);
    p.setBrushOrigin(dc->st.brushOrg.X, dc->st.brushOrg.Y);
    draw(p);
  }
  for (int y = 0; y < area.height(); ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(tmp.constScanLine(y));
    auto* d = reinterpret_cast<uint32_t*>(dc->image->scanLine(y + area.top())) + area.left();
    for (int x = 0; x < area.width(); ++x)
      if ((s[x] >> 24) >= 0x80) d[x] = 0xFF000000u | (Rop2(dc->st.rop2, s[x] & 0xFFFFFF, d[x] & 0xFFFFFF) & 0xFFFFFF);
  }
}

// Fills a device rectangle with a brush (background first for opaque hatches).
void FillDeviceRect(DC* dc, const QRect& r, const Brush* b) {
  if (r.isEmpty() || NullBrush(b)) return;
  // A solid fill that copies its colour is the common case (every cell's
  // background): it needs neither a brush object nor a saved painter state.
  if (b->lb.lbStyle == BS_SOLID && !dc->inPath && (dc->st.rop2 == R2_COPYPEN || !dc->Raster())) {
    if (QPainter* p = Painter(dc, &r))
      p->fillRect(r, ToQColor(DeviceColor(dc, b->dcBrush ? dc->st.dcBrushColor : b->lb.lbColor)));
    return;
  }
  DrawWithRop2(dc, r, [&](QPainter& p) {
    if (b->lb.lbStyle == BS_HATCHED && dc->st.bkMode == OPAQUE)
      p.fillRect(r, ToQColor(DeviceColor(dc, dc->st.bkColor)));
    p.fillRect(r, MakeQBrush(dc, b));
  });
}

namespace {
// One line as LineTo strokes it: a cosmetic pen on a raster target steps it
// at once, without the point list of a polyline.
void StrokeSegment(DC* dc, DevicePoint a, DevicePoint b) {
  Pen* pen = CurrentPen(dc);
  if (pen->Dash() == PS_NULL) return;
  if (CosmeticOnRaster(dc, pen)) {
    int dash = 0;
    RasterLine(dc, pen, a, b, dash);
    return;
  }
  Stroke(dc, {a, b}, false);
}
}  // namespace

QPen StrokePen(DC* dc, const Pen* p) { return MakeQPen(dc, p); }

}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

namespace {
bool PathAdd(DC* dc, const std::function<void(QPainterPath&)>& add) {
  if (!dc->inPath) return false;
  add(dc->path);
  return true;
}
}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, TPoint* previous) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (previous) *previous = dc->st.cur;
  dc->st.cur = TPoint{x, y};
  if (Recorder* r = Rec(dc)) r->Point(EMR_MOVETOEX, x, y);
  // A path keeps device points within the device limit.
  if (dc->inPath) dc->path.moveTo(ToDevice(dc, x, y));
  return true;
}

BOOL GetCurrentPositionEx(HDC hdc, TPoint* pos) {
  DC* dc = FindDC(hdc);
  if (!dc || !pos) return false;
  *pos = dc->st.cur;
  return true;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  const DevicePoint a = ToDevice64(dc, dc->st.cur.X, dc->st.cur.Y), b = ToDevice64(dc, x, y);
  const TPoint from = dc->st.cur;
  dc->st.cur = TPoint{x, y};
  if (Recorder* r = Rec(dc)) r->Point(EMR_LINETO, x, y);
  if (PathAdd(dc, [&](QPainterPath& p) {
        if (p.elementCount() == 0) p.moveTo(ToDevice(dc, from.X, from.Y));
        p.lineTo(ToDevice(dc, x, y));
      }))
    return true;
  StrokeSegment(dc, a, b);
  return true;
}

BOOL LinesWithPen(HDC hdc, HPEN pen, const TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 1 || !Get<Pen>(pen, OBJ_PEN)) return false;
  if (Rec(dc) || dc->inPath) {
    // A recording or a path takes the calls themselves, each with its record.
    HGDIOBJ old = SelectObject(hdc, pen);
    const int mode = SetBkMode(hdc, TRANSPARENT);
    MoveToEx(hdc, points[0].X, points[0].Y, nullptr);
    for (int i = 1; i < count; ++i) LineTo(hdc, points[i].X, points[i].Y);
    if (mode != 0) SetBkMode(hdc, mode);
    SelectObject(hdc, old);
    return true;
  }
  // The pen and the mode are the DC's for the strokes alone: nothing else
  // sees the DC meanwhile, so neither the selection counts nor the object
  // table are touched.
  struct TKeep {
    State& St;
    HPEN Pen;
    int Mode;
    ~TKeep() {
      St.pen = Pen;
      St.bkMode = Mode;
    }
  } keep{dc->st, dc->st.pen, dc->st.bkMode};
  dc->st.pen = pen;
  dc->st.bkMode = TRANSPARENT;
  dc->st.cur = points[0];
  for (int i = 1; i < count; ++i) {
    const DevicePoint a = ToDevice64(dc, dc->st.cur.X, dc->st.cur.Y), b = ToDevice64(dc, points[i].X, points[i].Y);
    dc->st.cur = points[i];
    StrokeSegment(dc, a, b);
  }
  return true;
}

BOOL Polyline(HDC hdc, const TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  constexpr uint32_t kind = EMR_POLYLINE;
  if (!dc || !points || count < 2) return false;
  if (Recorder* r = Rec(dc)) r->Poly(kind, points, count);
  std::vector<DevicePoint> pts;
  pts.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts.push_back(ToDevice64(dc, points[i].X, points[i].Y));
  if (PathAdd(dc, [&](QPainterPath& p) {
        p.moveTo(ToDevice(dc, points[0].X, points[0].Y));
        for (int i = 1; i < count; ++i) p.lineTo(ToDevice(dc, points[i].X, points[i].Y));
      }))
    return true;
  Stroke(dc, pts, false);
  return true;
}

BOOL PolyPolyline(HDC hdc, const TPoint* points, const DWORD* counts, DWORD lines) {
  DC* dc = FindDC(hdc);
  if (!dc || !points || !counts) return false;
  for (DWORD i = 0; i < lines; ++i)
    if (counts[i] < 2 || counts[i] > static_cast<DWORD>(std::numeric_limits<int>::max())) return false;
  const TPoint* at = points;
  if (Rec(dc) || dc->inPath || StrokedInSteps(dc, CurrentPen(dc))) {
    // A recording and a path take each line with its record; lines stroked
    // step by step gain nothing from sharing a pass.
    for (DWORD i = 0; i < lines; at += counts[i], ++i) Polyline(hdc, at, static_cast<int>(counts[i]));
    return true;
  }
  Pen* pen = CurrentPen(dc);
  if (pen->Dash() == PS_NULL) return true;
  std::vector<QPolygonF> runs;
  std::vector<DevicePoint> pts;
  for (DWORD i = 0; i < lines; at += counts[i], ++i) {
    pts.clear();
    for (DWORD k = 0; k < counts[i]; ++k) pts.push_back(ToDevice64(dc, at[k].X, at[k].Y));
    AddRuns(pts, false, runs);
  }
  StrokeRuns(dc, pen, runs, false);
  return true;
}

BOOL PolylineTo(HDC hdc, const TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 1) return false;
  for (int i = 0; i < count; ++i) LineTo(hdc, points[i].X, points[i].Y);
  return true;
}

BOOL Polygon(HDC hdc, const TPoint* points, int count) {
  DC* dc = FindDC(hdc);
  constexpr uint32_t kind = EMR_POLYGON;
  if (!dc || !points || count < 2) return false;
  if (Recorder* r = Rec(dc)) r->Poly(kind, points, count);
  std::vector<DevicePoint> pts;
  pts.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts.push_back(ToDevice64(dc, points[i].X, points[i].Y));
  // The fill of the part within the device limit is the fill of the whole there.
  const QPolygon poly = ClipPolygon(pts).toPolygon();
  if (PathAdd(dc, [&](QPainterPath& p) {
        p.addPolygon(QPolygonF(poly));
        p.closeSubpath();
      }))
    return true;
  Brush* b = CurrentBrush(dc);
  if (!NullBrush(b) && !poly.isEmpty()) {
    DrawWithRop2(dc, poly.boundingRect().adjusted(0, 0, 1, 1), [&](QPainter& p) {
      p.setPen(Qt::NoPen);
      if (b->lb.lbStyle == BS_HATCHED && dc->st.bkMode == OPAQUE) {
        p.setBrush(ToQColor(DeviceColor(dc, dc->st.bkColor)));
        p.drawPolygon(poly, dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
      }
      p.setBrush(MakeQBrush(dc, b));
      p.drawPolygon(poly, dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    });
  }
  Stroke(dc, pts, true);
  return true;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (Recorder* rec = Rec(dc)) rec->Box(EMR_RECTANGLE, TRect{left, top, right, bottom});
  QRect r = ToDeviceRect(dc, left, top, right, bottom);
  if (PathAdd(dc, [&](QPainterPath& p) { p.addRect(r); })) return true;
  if (r.width() < 1 || r.height() < 1) return true;  // an empty rectangle draws nothing
  Pen* pen = CurrentPen(dc);
  const int w = PenWidth(dc, pen);
  int inset = 0;
  if (pen->Dash() == PS_INSIDEFRAME && w > 1) inset = w / 2;
  const QRect frame = r.adjusted(inset, inset, -inset, -inset);
  if (EnlargesStrokes(dc)) {
    // The unscaled rectangle enlarged: the outline covers the scaled pixels
    // of its one-pixel (or pen-wide) edges, and without a pen the interior
    // stops one scaled pixel short of right and bottom.
    const int sx = static_cast<int>(std::max<int64_t>(RoundSaturated(std::abs(ScaleX(dc))), 1));
    const int sy = static_cast<int>(std::max<int64_t>(RoundSaturated(std::abs(ScaleY(dc))), 1));
    FillDeviceRect(dc,
                   w == 0 ? QRect(r.left(), r.top(), r.width() - sx, r.height() - sy) : frame.adjusted(w, w, -w, -w),
                   CurrentBrush(dc));
    if (w > 0)
      DrawWithRop2(dc, r.adjusted(-w, -w, w, w), [&](QPainter& p) {
        QPen q = MakeQPen(dc, pen);
        q.setJoinStyle(Qt::MiterJoin);
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(frame.left() + w / 2.0, frame.top() + w / 2.0, frame.width() - w, frame.height() - w));
      });
    return true;
  }
  // The interior stops one pixel short of right and bottom: the outline
  // (or, without a pen, nothing) covers the rest of [left,right) x [top,bottom).
  FillDeviceRect(dc, w == 0 ? QRect(r.left(), r.top(), r.width() - 1, r.height() - 1)
                            : frame.adjusted(1, 1, -1, -1),
                 CurrentBrush(dc));
  if (w > 0) {
    const int x0 = frame.left(), y0 = frame.top(), x1 = frame.left() + frame.width() - 1,
              y1 = frame.top() + frame.height() - 1;
    if (CosmeticOnRaster(dc, pen)) {
      // Clockwise from the top-left, each side leaving its end to the next.
      Stroke(dc, DevicePoints({QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)}), true);
      if (x0 == x1 || y0 == y1) Stroke(dc, DevicePoints({QPoint(x1, y1), QPoint(x1 + 1, y1)}), false);
    } else {
      DrawWithRop2(dc, r.adjusted(-w, -w, w, w), [&](QPainter& p) {
        QPen q = MakeQPen(dc, pen);
        q.setJoinStyle(Qt::MiterJoin);
        p.setPen(q);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0));
      });
    }
  }
  return true;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (Recorder* rec = Rec(dc)) rec->Box(EMR_ELLIPSE, TRect{left, top, right, bottom});
  QRect r = ToDeviceRect(dc, left, top, right, bottom);
  if (PathAdd(dc, [&](QPainterPath& p) { p.addEllipse(QRectF(r)); })) return true;
  if (r.width() < 2 || r.height() < 2) return true;
  Pen* pen = CurrentPen(dc);
  Brush* b = CurrentBrush(dc);
  DrawWithRop2(dc, r.adjusted(-PenWidth(dc, pen), -PenWidth(dc, pen), PenWidth(dc, pen), PenWidth(dc, pen)),
               [&](QPainter& p) {
                 p.setPen(MakeQPen(dc, pen));
                 p.setBrush(MakeQBrush(dc, b));
                 p.drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
               });
  return true;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  if (Recorder* rec = Rec(dc)) rec->Box(EMR_ROUNDRECT, TRect{left, top, right, bottom}, width, height);
  QRect r = ToDeviceRect(dc, left, top, right, bottom);
  if (r.width() < 2 || r.height() < 2) return true;
  const double rx = std::abs(width * ScaleX(dc)) / 2, ry = std::abs(height * ScaleY(dc)) / 2;
  if (PathAdd(dc, [&](QPainterPath& p) { p.addRoundedRect(QRectF(r), rx, ry); })) return true;
  Pen* pen = CurrentPen(dc);
  Brush* b = CurrentBrush(dc);
  DrawWithRop2(dc, r.adjusted(-2, -2, 2, 2), [&](QPainter& p) {
    p.setPen(MakeQPen(dc, pen));
    p.setBrush(MakeQBrush(dc, b));
    p.drawRoundedRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), rx, ry);
  });
  return true;
}

int FillRect(HDC hdc, const TRect* rect, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  // A system colour index + 1 stands for that colour's brush.
  const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  if (v >= 1 && v <= static_cast<uintptr_t>(SysColorCount)) brush = GetSysColorBrush(static_cast<int>(v - 1));
  Brush* b = Get<Brush>(brush, OBJ_BRUSH);
  if (!dc || !rect || !b) return 0;
  if (rect->IsEmpty()) return 1;
  if (Recorder* r = Rec(dc))
    r->Region(EMR_FILLRGN, QRegion(rect->Left, rect->Top, rect->Width(), rect->Height()), brush);
  FillDeviceRect(dc, ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom), b);
  return 1;
}

int FrameRect(HDC hdc, const TRect* rect, HBRUSH brush) {
  DC* dc = FindDC(hdc);
  Brush* b = Get<Brush>(brush, OBJ_BRUSH);
  if (!dc || !rect || !b) return 0;
  if (rect->IsEmpty()) return 1;
  if (Recorder* rec = Rec(dc))
    rec->Region(EMR_FRAMERGN, QRegion(rect->Left, rect->Top, rect->Width(), rect->Height()), brush, 1, 1);
  QRect r = ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
  // One pixel wide; enlarged, one logical pixel scaled.
  const int across = EnlargesStrokes(dc) ? std::max(1, int(RoundSaturated(std::abs(ScaleX(dc))))) : 1;
  const int down = EnlargesStrokes(dc) ? std::max(1, int(RoundSaturated(std::abs(ScaleY(dc))))) : 1;
  FillDeviceRect(dc, QRect(r.left(), r.top(), r.width(), down), b);
  FillDeviceRect(dc, QRect(r.left(), r.bottom() + 1 - down, r.width(), down), b);
  FillDeviceRect(dc, QRect(r.left(), r.top() + down, across, r.height() - 2 * down), b);
  FillDeviceRect(dc, QRect(r.right() + 1 - across, r.top() + down, across, r.height() - 2 * down), b);
  return 1;
}

BOOL InvertRect(HDC hdc, const TRect* rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return false;
  if (rect->IsEmpty()) return true;
  return PatBlt(hdc, rect->Left, rect->Top, rect->Width(), rect->Height(), DSTINVERT);
}

BOOL DrawFocusRect(HDC hdc, const TRect* rect) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect) return false;
  if (rect->IsEmpty()) return true;
  if (Recorder* rec = Rec(dc)) rec->Private(1, *rect, 0, 0);
  QRect r = ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
  if (!dc->Raster()) {
    if (QPainter* p = Painter(dc)) {
      QPen q(Qt::black, 0, Qt::DotLine);
      p->setPen(q);
      p->setBrush(Qt::NoBrush);
      p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    return true;
  }
  // Every other pixel of the frame inverted, so drawing it twice restores it.
  Touch(dc);
  QImage* img = dc->image;
  auto flip = [&](int x, int y) {
    if (!Visible(dc, x, y)) return;
    auto* px = reinterpret_cast<uint32_t*>(img->scanLine(y)) + x;
    *px ^= 0x00FFFFFF;
  };
  const int x0 = r.left(), y0 = r.top(), x1 = r.left() + r.width() - 1, y1 = r.top() + r.height() - 1;
  // Only the pixels on the image are visited, however large the frame.
  for (int x = std::max(x0, -1); x <= std::min(x1, img->width()); ++x) {
    if (((x - x0) & 1) == 0) flip(x, y0);
    if (y1 != y0 && ((x - x0 + y1 - y0) & 1) == 0) flip(x, y1);
  }
  for (int y = std::max(y0 + 1, -1); y < std::min(y1, img->height() + 1); ++y) {
    if (((y - y0) & 1) == 0) flip(x0, y);
    if (x1 != x0 && ((x1 - x0 + y - y0) & 1) == 0) flip(x1, y);
  }
  return true;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  QPoint d = ToDevice(dc, x, y);
  const COLORREF c = DeviceColor(dc, color);
  if (Recorder* r = Rec(dc)) r->Pixel(x, y, color);
  if (!dc->Raster()) {
    if (QPainter* p = Painter(dc)) p->fillRect(QRect(d, QSize(1, 1)), ToQColor(c));
    return c;
  }
  if (!Visible(dc, d.x(), d.y())) return CLR_INVALID;
  Touch(dc);
  auto* px = reinterpret_cast<uint32_t*>(dc->image->scanLine(d.y())) + d.x();
  *px = 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
  return c;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->Raster()) return CLR_INVALID;
  NeedPixels(dc);
  QPoint d = ToDevice(dc, x, y);
  if (!Visible(dc, d.x(), d.y())) return CLR_INVALID;
  const uint32_t v = reinterpret_cast<const uint32_t*>(dc->image->constScanLine(d.y()))[d.x()];
  return RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
}

// Dash patterns of styled cosmetic pens, in pixels: on, off, on, off, ...
const std::vector<int>& PenStyleDashes(int Style) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, alt{1, 1},
      none{};
  switch (Style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alt;
    default: return none;
  }
}

}  // namespace kelbox
