// Plays an enhanced metafile's records onto a device context. The picture's
// own mapping (map mode, window, viewport) is composed with the placement of
// its frame in the destination rectangle and with the DC's mapping, so a
// picture played at its own size on an unmapped DC draws exactly what its
// recording drew. A world transform that only scales and moves joins that
// mapping, so pens, fonts and clip rectangles follow it; one that rotates
// or shears moves the points of each record instead. Curves (Beziers,
// arcs, chords, pies) are built as Bezier paths: inside a path they join
// it as curves, elsewhere they are drawn as the polylines and polygons
// they flatten to. Records are checked (emf::Readable) before they are
// read; records this layer does not draw, and unsafe ones, are skipped.
#include <uemf.h>

#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/MapModes.h"
#include "platform/graphics/MetafileCurves.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox::gdi {
namespace {

// ModifyWorldTransform's mode that replaces the transform (libUEMF stops
// at right-multiply).
constexpr uint32_t kMwtSet = 4;

using emf::I16At;
using emf::I32At;
using emf::U32At;

// What the DC cannot hold for the picture. FMap is kept up to date by the records and goes onto
// the FSaved stack whole. FTarget uses just the mode, origins and extents, as the DC had them
// before the playing began.
struct Mapping {
  int mode = MM_TEXT;
  // wo and vo are the window and viewport origins, we and ve the extents: device = (logical - wo)
  // * ve / we + vo, with the extents left out of account under MM_TEXT.
  TPoint wo, vo;
  TSize we{1, 1}, ve{1, 1};
  QTransform world;        // the record's coordinates to the page's
  HGDIOBJ pen = nullptr;   // the pen the records selected (none: the player's own)
  bool clockwise = false;  // the direction of arcs
};

// The fraction num / den nearest to k with both within 2^30 (k is finite).
void Fraction(double k, int& num, int& den) {
  // Starts over 2^30 and halves both until n fits. For k = 3, n is 3 * 2^30, halved twice to 3 *
  // 2^28 over 2^28, and the common divisor leaves 3 / 1.
  int64_t d = int64_t(1) << 30, n = RoundSaturated(k * double(d));
  while (n > (int64_t(1) << 30) || n < -(int64_t(1) << 30)) {
    n /= 2;
    d /= 2;
  }
  // A very large k halves d down to 0, and a very small one rounds n to 0. Neither may become an
  // extent, so the smallest step with the sign of k stands in.
  if (d == 0) d = 1;
  if (n == 0) n = k < 0 ? -1 : 1;
  // std::gcd gives a positive divisor for a negative n too, so the sign stays in num and den stays
  // positive.
  const int64_t g = std::gcd(n, d);
  num = static_cast<int>(n / g);
  den = static_cast<int>(d / g);
}

// How a figure joins the drawing: a closed shape filled and outlined, an
// open line, or a line from the current position, which moves to its end.
enum class Figure { Closed, Open, Continued };

// One playing of one metafile: construct it, then call Play once. The constructor works out where
// the picture goes, Record turns records into calls on the DC, and FMap follows the picture's
// mapping in between. The DC must exist, as its lookup is used unchecked here.
class Player {
 public:
  // Must run before the DC's mapping is changed, because it takes that mapping as the target every
  // later Apply composes with. The bits need at least the 108 header bytes.
  Player(HDC hdc, const uint8_t* bits, size_t size, const TRect& dest) : FHdc(hdc), FBits(bits) {
    (void)size;
    // The header is copied out rather than read in place, since file bytes need not be aligned for
    // the struct.
    const ENHMETAHEADER* h = reinterpret_cast<const ENHMETAHEADER*>(bits);
    ENHMETAHEADER head;
    std::memcpy(static_cast<void*>(&head), h, sizeof(head));
    // The frame in the reference device's pixels.
    // The reference device's size in 0.01 mm: in micrometres when the header
    // has them and they agree with the whole millimetres (which writers
    // round or cut, a few per cent off on a small device), else from those.
    const int64_t dw = std::max(1, head.szlDevice.cx), dh = std::max(1, head.szlDevice.cy);
    // Gives 0.01 mm. The micrometres count when they lie less than 1 mm from the whole
    // millimetres: 320 mm with 320123 um gives 32012.3, while 320 mm with 0 um gives 32000.
    auto reach = [](int32_t mm, int32_t um) {
      const int64_t whole = std::max(1, mm) * int64_t(100000);
      return um > 0 && std::abs(int64_t(um) * 100 - whole) < 100000 ? double(um) / 10 : double(whole) / 1000;
    };
    const double mw = reach(head.szlMillimeters.cx, head.szlMicrometers.cx),
                 mh = reach(head.szlMillimeters.cy, head.szlMicrometers.cy);
    // Converts 0.01 mm to pixels. With 1920 pixels across 508 mm (den 50800), a frame edge at 2540
    // falls on pixel 96.
    auto px = [](int64_t v, int64_t num, double den) { return std::llround(double(v) * double(num) / den); };
    FFrameX = px(head.rclFrame.Left, dw, mw);
    FFrameY = px(head.rclFrame.Top, dh, mh);
    // Both edges are rounded and then subtracted, so the size agrees with the rounded edges. At
    // least 1, because Apply and ToTarget divide by it.
    FFrameW = std::max<int64_t>(1, px(head.rclFrame.Right, dw, mw) - FFrameX);
    FFrameH = std::max<int64_t>(1, px(head.rclFrame.Bottom, dh, mh) - FFrameY);
    FDest = dest;
    // The caller's mapping is kept as plain numbers, since Play overwrites the one in the DC.
    DC* dc = FindDC(hdc);
    FTarget.mode = dc->st.mapMode;
    FTarget.wo = dc->st.winOrg;
    FTarget.vo = dc->st.vpOrg;
    FTarget.we = dc->st.winExt;
    FTarget.ve = dc->st.vpExt;
    // The picture's fixed map modes are reckoned at the reference resolution, not at that of the
    // DC played onto. The placement of the frame makes up the difference.
    FDpi = emf::kRefDpi;
    // The header's handle count is just a starting size. Store lengthens the table when a record
    // names a higher index.
    FObjects.resize(std::min<size_t>(head.nHandles, 0x10000), nullptr);
  }

  // Saves the DC, gives it the defaults of a fresh one, runs the records in file order, restores
  // the DC and then deletes what the records created.
  void Play() {
    DC* dc = FindDC(FHdc);
    // The clip is noted before the first record, because a record that resets or replaces the clip
    // must come back to this one and not to an unclipped DC.
    FHadClip = dc->st.hasClip;
    FInitialClip = dc->st.clip;
    // The level is kept so that the restore at the end reaches this state even when the picture
    // saved more often than it restored.
    FBase = SaveDC(FHdc);
    // A recording takes a new DC's state for granted and has no records for it. Without these
    // calls the caller's pen, colours and modes would leak into the picture.
    SelectObject(FHdc, GetStockObject(BLACK_PEN));
    SelectObject(FHdc, GetStockObject(WHITE_BRUSH));
    SelectObject(FHdc, GetStockObject(SYSTEM_FONT));
    SetTextColor(FHdc, 0);
    SetBkColor(FHdc, RGB(255, 255, 255));
    SetBkMode(FHdc, OPAQUE);
    SetROP2(FHdc, R2_COPYPEN);
    SetTextAlign(FHdc, 0);
    SetPolyFillMode(FHdc, ALTERNATE);
    SetStretchBltMode(FHdc, BLACKONWHITE);
    SetBrushOrgEx(FHdc, 0, 0, nullptr);
    // Needed even before the first record, since a picture without mapping records must still land
    // in the destination rectangle.
    Apply();
    MoveToEx(FHdc, 0, 0, nullptr);
    // Offset 48 holds the file size and offset 4 the header's own size, which is also where the
    // first record after the header starts.
    const uint32_t total = U32At(FBits, 48);
    for (size_t at = U32At(FBits, 4); at < total;) {
      const uint8_t* r = FBits + at;
      const uint32_t n = U32At(r, 4);
      // Moves on before the record is looked at, so that skipping one cannot stall the loop.
      // Record sizes are at least 8, as checked when the metafile was made.
      at += n;
      if (U32At(r, 0) == U_EMR_EOF) break;
      if (!emf::Readable(r)) continue;
      Record(r, n);
    }
    // Must come before the deletions: it puts the caller's objects back, so those made by the
    // records are no longer selected when they are deleted.
    RestoreDC(FHdc, FBase);
    for (HGDIOBJ o : FObjects)
      if (o) DeleteObject(o);
    for (HGDIOBJ o : FRetired) DeleteObject(o);
    for (const auto& [key, pen] : FTurnedPens) DeleteObject(pen);
  }

 private:
  // ---- mapping ------------------------------------------------------------

  // One axis: device = (l - wo) * k + c.
  void Apply() {
    // Sets the DC's mapping from FMap and FTarget. It has to follow each change to FMap's mode,
    // origins, extents or world, except after RestoreDC, which brings the matching DC mapping back
    // itself.
    const Mapping& m = FMap;
    const Mapping& t = FTarget;
    const bool mText = m.mode == MM_TEXT, tText = t.mode == MM_TEXT;
    const int64_t dw = FDest.Right - FDest.Left, dh = FDest.Bottom - FDest.Top;
    // True when one picture pixel is one device pixel, so that whole offsets are enough and no
    // scale has to be rounded.
    const bool unscaled = dw == FFrameW && dh == FFrameH && tText;
    if (mText && unscaled && m.world.isIdentity()) {
      SetMapMode(FHdc, MM_TEXT);
      SetWindowOrgEx(FHdc, m.wo.X, m.wo.Y, nullptr);
      // Picture pixels are shifted from the frame's corner to the destination's. With the frame at
      // 10, the destination at 100 and other origins 0 the origin is 90, and logical 10 lands on
      // 100.
      SetViewportOrgEx(FHdc, SaturateInt32(FDest.Left + m.vo.X - FFrameX - t.wo.X + t.vo.X),
                       SaturateInt32(FDest.Top + m.vo.Y - FFrameY - t.wo.Y + t.vo.Y), nullptr);
      return;
    }
    // Three steps in one: picture units to picture pixels (mve / mwe), frame to destination (dext
    // / fext), destination to device (tve / twe). The prefix m is the picture's mapping and t the
    // DC's. The extents receive the product of the scales, vpOrg the device position of the
    // picture's window origin.
    auto axis = [&](int64_t mve, int64_t mwe, int64_t mvo, int64_t d0, int64_t dext, int64_t f0, int64_t fext,
                    int64_t tve, int64_t twe, int64_t two, int64_t tvo, int& winExt, int& vpExt, int& vpOrg) {
      // MM_TEXT is one to one whatever extents are stored beside it.
      if (mText) mve = mwe = 1;
      if (tText) tve = twe = 1;
      // The scale as a fraction of extents: exact while the products fit,
      // else the nearest fraction over 2^20.
      int64_t num = 0, den = 0;
      // INT64_MIN is turned away because it could not be negated below.
      const bool exact = !__builtin_mul_overflow(mve, dext, &num) && !__builtin_mul_overflow(num, tve, &num) &&
                         !__builtin_mul_overflow(mwe, fext, &den) && !__builtin_mul_overflow(den, twe, &den) &&
                         den != 0 && num != INT64_MIN && den != INT64_MIN;
      if (exact) {
        // The sign moves to the numerator, so mirroring shows up as a negative viewport extent and
        // the window extent stays positive.
        if (den < 0) {
          num = -num;
          den = -den;
        }
        // A frame of 100 pixels in a destination of 200, both sides MM_TEXT, gives 200 / 100 and
        // reduces to 2 / 1.
        const int64_t g = std::gcd(num, den);
        if (g > 1) {
          num /= g;
          den /= g;
        }
      } else {
        const double k = double(mve) * double(dext) * double(tve) / (double(mwe) * double(fext) * double(twe));
        den = 1 << 20;
        // The clamp keeps the numerator within 2^30 over this denominator.
        num = RoundSaturated(std::clamp(k, -1024.0, 1024.0) * double(den));
      }
      // Taken before the halving, which may bring num down to 0 and lose the sign that is needed
      // afterwards.
      const double k = double(num) / double(den);
      // The extents are handed over as int. Halving both sides keeps their ratio, apart from the
      // bits dropped at the end.
      while (num > (1 << 30) || num < -(1 << 30) || den > (1 << 30)) {
        num /= 2;
        den /= 2;
      }
      // Halving can bring either side to 0, which is no usable extent. The numerator then becomes
      // the smallest step with the sign of k.
      if (den == 0) den = 1;
      if (num == 0) num = k < 0 ? -1 : 1;
      winExt = static_cast<int>(den);
      vpExt = static_cast<int>(num);
      const double a = double(dext) / double(fext), b = double(tve) / double(twe);
      // The origin is worked out in floating point and rounded once, so errors of the single steps
      // do not add up. With d0 = 50, b = 2, tvo = 10 and the rest 0 it is 50 * 2 + 10 = 110.
      vpOrg = SaturateInt32(RoundSaturated((double(d0) + (double(mvo) - double(f0)) * a - double(two)) * b + tvo));
    };
    int wx = 1, vx = 1, ox = 0, wy = 1, vy = 1, oy = 0;
    axis(m.ve.cx, m.we.cx, m.vo.X, FDest.Left, dw, FFrameX, FFrameW, t.ve.cx, t.we.cx, t.wo.X, t.vo.X, wx, vx, ox);
    axis(m.ve.cy, m.we.cy, m.vo.Y, FDest.Top, dh, FFrameY, FFrameH, t.ve.cy, t.we.cy, t.wo.Y, t.vo.Y, wy, vy, oy);
    // A warped world is left out here: the DC then maps page units, and the record points are
    // turned before they reach it.
    TPoint wo = FMap.wo;
    if (!m.world.isIdentity() && !Warped()) {
      // device = ((x * m11 + dx) - wo) * k + o: the world's scale joins the
      // page's, and its offset the viewport's origin.
      auto fold = [](double scale, double offset, int origin, int& winExt, int& vpExt, int& vpOrg) {
        // k is the page's scale before the fold, and the origin must be moved with it before
        // Fraction replaces the extents. With k = 3, scale 2, offset 10, window origin 4 and
        // viewport origin 5 the new origin is 5 + 6 * 3 = 23 and the new scale 6.
        const double k = double(vpExt) / double(winExt);
        vpOrg = SaturateInt32(RoundSaturated(double(vpOrg) + (offset - origin) * k));
        Fraction(k * scale, vpExt, winExt);
      };
      fold(m.world.m11(), m.world.dx(), wo.X, wx, vx, ox);
      fold(m.world.m22(), m.world.dy(), wo.Y, wy, vy, oy);
      // The window origin already went into the viewport origin, and leaving it set would subtract
      // it twice.
      wo = TPoint{0, 0};
    }
    // The mode comes first, because the DC takes extents just in a scalable mode.
    SetMapMode(FHdc, MM_ANISOTROPIC);
    SetWindowExtEx(FHdc, wx, wy, nullptr);
    SetViewportExtEx(FHdc, vx, vy, nullptr);
    SetWindowOrgEx(FHdc, wo.X, wo.Y, nullptr);
    SetViewportOrgEx(FHdc, ox, oy, nullptr);
  }

  // The picture's device pixels (clip regions) in the DC's device pixels.
  QRegion ToTarget(const QRegion& r) const {
    // The picture's map mode and world play no part here: such regions are already in its pixels,
    // so the placement of the frame and the DC's own mapping are enough.
    const Mapping& t = FTarget;
    const bool tText = t.mode == MM_TEXT;
    const double bx = tText ? 1 : double(t.ve.cx) / t.we.cx, by = tText ? 1 : double(t.ve.cy) / t.we.cy;
    const double ax = double(FDest.Right - FDest.Left) / double(FFrameW) * bx;
    const double ay = double(FDest.Bottom - FDest.Top) / double(FFrameH) * by;
    const double cx = (FDest.Left - FFrameX * double(FDest.Right - FDest.Left) / FFrameW - t.wo.X) * bx + t.vo.X;
    const double cy = (FDest.Top - FFrameY * double(FDest.Bottom - FDest.Top) / FFrameH - t.wo.Y) * by + t.vo.Y;
    // A shift by whole pixels moves the region in one piece, with nothing rounded.
    if (ax == 1 && ay == 1 && cx == std::floor(cx) && cy == std::floor(cy)) return r.translated(int(cx), int(cy));
    QRegion out;
    for (const QRect& q : r) {
      // Edges are mapped, not widths, so rectangles that touch still touch after rounding. At a
      // scale of 1.4, spans 0 to 3 and 3 to 5 become 0 to 4 and 4 to 7.
      const int64_t l = RoundSaturated(q.left() * ax + cx), tp = RoundSaturated(q.top() * ay + cy);
      const int64_t rr = RoundSaturated((q.left() + q.width()) * ax + cx);
      const int64_t bb = RoundSaturated((q.top() + q.height()) * ay + cy);
      // A negative scale swaps the edges, hence min and max. QRect takes its second corner as
      // inclusive, hence the - 1.
      out += QRect(QPoint(ClampDevice(std::min(l, rr)), ClampDevice(std::min(tp, bb))),
                   QPoint(ClampDevice(std::max(l, rr)) - 1, ClampDevice(std::max(tp, bb)) - 1));
    }
    return out;
  }

  // ---- world transform ------------------------------------------------------

  // A world transform that rotates or shears: the DC's mapping cannot take
  // it, so the player maps each record's points.
  bool Warped() const { return FMap.world.m12() != 0 || FMap.world.m21() != 0; }

  // Takes a world transform that maps a picture somewhere: finite, within a
  // sane scale, not collapsing the plane.
  void SetWorld(const QTransform& t) {
    // A transform that is refused leaves the former one in force, and the mapping and pen as they
    // were.
    const double v[] = {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
    for (double d : v)
      if (!std::isfinite(d) || std::abs(d) > 1e9) return;
    // The determinant test is written negated so that a result that is not a number is refused as
    // well.
    if (t.m13() != 0 || t.m23() != 0 || t.m33() != 1 || !(std::abs(t.determinant()) > 1e-12)) return;
    FMap.world = t;
    // A world that scales and moves changes the DC's mapping, and one that turns changes the width
    // the pen needs. Both have to be brought up to date.
    Apply();
    HoldPen();
  }

  // How many page units a record unit is along the world's x axis.
  double WorldScale() const { return std::hypot(FMap.world.m11(), FMap.world.m12()); }

  // Selects the records' pen. A wide pen is in record units, and a world
  // that turns maps the points but not the DC: the DC holds a copy of the
  // pen as wide in page units (one and zero-width pens stay one pixel).
  void HoldPen() {
    // Until the records select a pen, the black one chosen in Play stays in the DC.
    HGDIOBJ pen = FMap.pen;
    if (!pen) return;
    const auto* p = static_cast<const Pen*>(Find(pen));
    // Without a turn the DC's mapping already holds the world's scale and widens the pen itself,
    // so scaling it here as well would count the scale twice.
    if (p && Warped() && p->Geometric() && p->width > 1) {
      const double k = WorldScale();
      // With m11 = 0 and m12 = 2, a quarter turn at double size, a pen 10 wide becomes 20 wide.
      const int width = static_cast<int>(std::clamp<int64_t>(RoundSaturated(p->width * k), 1, 10000));
      // A copy is made once for a pen and width and kept until the end of Play. The handle is a
      // sound key because pens the records delete are kept alive until then, so its value cannot
      // pass to another pen meanwhile.
      HGDIOBJ& turned = FTurnedPens[{pen, width}];
      if (!turned) {
        // The lengths of a user-defined dash pattern grow with the width, and stay at least 1 so
        // that no dash or gap vanishes.
        std::vector<DWORD> user;
        for (DWORD d : p->user)
          user.push_back(static_cast<DWORD>(std::clamp<int64_t>(RoundSaturated(d * k), 1, 1 << 30)));
        LOGBRUSH lb = p->brush;
        lb.lbColor = p->color;
        turned = ExtCreatePen(p->style, static_cast<DWORD>(width), &lb, static_cast<DWORD>(user.size()),
                              user.empty() ? nullptr : user.data());
      }
      // If the copy could not be made, the pen is used at its recorded width.
      if (turned) pen = turned;
    }
    SelectObject(FHdc, pen);
  }
  static QTransform Xform(const uint8_t* r, size_t off) {
    // Six floats in the order m11, m12, m21, m22, dx, dy, copied out because record data need not
    // be aligned for them. The all-zero matrix has determinant 0, which is what makes SetWorld
    // refuse it.
    float v[6];
    std::memcpy(v, r + off, sizeof(v));
    for (float f : v)
      if (!std::isfinite(f)) return QTransform(0, 0, 0, 0, 0, 0);  // refused by SetWorld
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
  }

  // A record's point on the page the DC maps (see Warped).
  QPointF Page(QPointF p) const { return Warped() ? FMap.world.map(p) : p; }
  // Rounds to whole page units, as the drawing calls take integers. Without a turn the point
  // passes unchanged and the DC's mapping does the rest.
  TPoint Pt(int x, int y) const {
    if (!Warped()) return TPoint{x, y};
    const QPointF q = FMap.world.map(QPointF(x, y));
    return TPoint{SaturateInt32(RoundSaturated(q.x())), SaturateInt32(RoundSaturated(q.y()))};
  }
  // A record's rectangle as the page rectangle around it.
  TRect Box(const TRect& r) const {
    // Unturned rectangles keep the order of their edges. Turned ones come out with left <= right
    // and top <= bottom.
    if (!Warped()) return r;
    // Under a quarter turn with x' = -y and y' = x, the rectangle 0, 0, 10, 20 becomes -20, 0, 0,
    // 10. At other angles the box is larger than the turned shape.
    const QRectF b = FMap.world.mapRect(QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized());
    return TRect{SaturateInt32(RoundSaturated(b.left())), SaturateInt32(RoundSaturated(b.top())),
                 SaturateInt32(RoundSaturated(b.right())), SaturateInt32(RoundSaturated(b.bottom()))};
  }

  // ---- figures ----------------------------------------------------------------

  // Draws a figure given on the page. Inside a path it joins the path as
  // curves; elsewhere, and on a recording DC (whose recorder takes
  // polylines), it is flattened in device pixels and drawn through
  // Polygon, Polyline or PolylineTo in the page's own units.
  void Draw(const QPainterPath& page, Figure how) {
    DC* dc = FindDC(FHdc);
    if (!dc || page.elementCount() == 0) return;
    const State& st = dc->st;
    const double sx = ScaleX(dc), sy = ScaleY(dc);
    // The DC's mapping as a matrix. With window origin 10, scale 2 and viewport origin 5 the
    // offset is 5 - 20 = -15, so logical 10 lands on 5.
    const QTransform toDevice(sx, 0, 0, sy, st.vpOrg.X - st.winOrg.X * sx, st.vpOrg.Y - st.winOrg.Y * sy);
    if (dc->inPath && !Rec(dc)) {
      // The DC's path is in device pixels and is added to directly here, so the coordinates are
      // kept within the device range by hand.
      auto cut = [](double v) { return std::clamp(v, double(-kDeviceLimit), double(kDeviceLimit)); };
      auto at = [&](const QPainterPath& d, int i) { return QPointF(cut(d.elementAt(i).x), cut(d.elementAt(i).y)); };
      const QPainterPath d = toDevice.map(page);
      QPainterPath& path = dc->path;
      for (int i = 0; i < d.elementCount(); ++i) {
        const QPointF q = at(d, i);
        switch (d.elementAt(i).type) {
          case QPainterPath::MoveToElement:
            // A continued figure must not begin a subpath of its own, or closing and filling would
            // treat it as a separate shape. Its opening move is dropped, or becomes a line when
            // the path stands elsewhere.
            if (i == 0 && how == Figure::Continued && path.elementCount() > 0) {
              if (path.currentPosition() != q) path.lineTo(q);
            } else {
              path.moveTo(q);
            }
            break;
          case QPainterPath::LineToElement: path.lineTo(q); break;
          case QPainterPath::CurveToElement:
            // Qt stores a cubic as three elements, the first control point and two data elements
            // after it. They are taken together and the index skips the other two.
            if (i + 2 < d.elementCount()) path.cubicTo(q, at(d, i + 1), at(d, i + 2));
            i += 2;
            break;
          default: break;
        }
      }
      if (how == Figure::Closed) path.closeSubpath();
      if (how == Figure::Continued) {
        // The current position is kept in page units, and as no drawing call is made on this
        // branch it has to be moved by hand.
        const QPointF end = page.currentPosition();
        dc->st.cur = TPoint{SaturateInt32(RoundSaturated(end.x())), SaturateInt32(RoundSaturated(end.y()))};
      }
      return;
    }
    // Flattening in device pixels fits the pieces to what is visible. The points then go back to
    // page units because the calls below map them again.
    const QTransform back = toDevice.inverted();
    for (const QPolygonF& poly : page.toSubpathPolygons(toDevice)) {
      std::vector<TPoint> pts;
      pts.reserve(static_cast<size_t>(poly.size()));
      for (const QPointF& q : poly) {
        const QPointF l = back.map(q);
        const TPoint t{SaturateInt32(RoundSaturated(l.x())), SaturateInt32(RoundSaturated(l.y()))};
        // Where a page unit spans several pixels, many flattened points round to the same unit,
        // and the repeats are dropped.
        if (pts.empty() || pts.back().X != t.X || pts.back().Y != t.Y) pts.push_back(t);
      }
      const int n = static_cast<int>(pts.size());
      if (how == Figure::Continued) {
        // The first point is the current position, from which PolylineTo draws anyway.
        if (n > 1) PolylineTo(FHdc, pts.data() + 1, n - 1);
      } else if (n == 1) {
        // A figure smaller than a page unit shrinks to one point. It is doubled so that the call
        // still gets a line to draw.
        pts.push_back(pts[0]);
        (how == Figure::Closed ? Polygon : Polyline)(FHdc, pts.data(), 2);
      } else {
        (how == Figure::Closed ? Polygon : Polyline)(FHdc, pts.data(), n);
      }
    }
  }

  // The current position on the page, where "to" figures start.
  QPointF Current() const {
    const TPoint c = FindDC(FHdc)->st.cur;
    return QPointF(c.X, c.Y);
  }

  // Continues path with a line to the start of more, then more itself.
  static void Continue(QPainterPath& path, const QPainterPath& more) {
    // The opening move of more becomes a line, and its curves are carried over as curves, not
    // flattened.
    for (int i = 0; i < more.elementCount(); ++i) {
      const QPainterPath::Element e = more.elementAt(i);
      if (e.type == QPainterPath::CurveToElement && i + 2 < more.elementCount()) {
        path.cubicTo(e, more.elementAt(i + 1), more.elementAt(i + 2));
        i += 2;
      } else {
        path.lineTo(e);
      }
    }
  }

  // PolyBezier (1 + 3n points) and PolyBezierTo (3n points).
  void Beziers(const std::vector<TPoint>& pts, bool to) {
    // The "to" form has no start point of its own, so its first control point is at index 0
    // instead of 1.
    const size_t first = to ? 0 : 1;
    // Too few points for one curve draw nothing and leave the current position alone.
    if (pts.size() < first + 3) return;
    auto page = [&](size_t i) { return Page(QPointF(pts[i].X, pts[i].Y)); };
    QPainterPath path(to ? Current() : page(0));
    // Points left over after the last full group of three are ignored: with 6 points and a start
    // point, one curve is drawn and the last two are unused. The points arrive unmapped, so the
    // world is applied without rounding.
    for (size_t i = first; i + 3 <= pts.size(); i += 3) path.cubicTo(page(i), page(i + 1), page(i + 2));
    Draw(path, to ? Figure::Continued : Figure::Open);
  }

  // Arc, ArcTo, Chord and Pie: the box, then the start and end rays' points.
  void BoxArc(const uint8_t* r, uint32_t type) {
    const QRectF box(QPointF(I32At(r, 8), I32At(r, 12)), QPointF(I32At(r, 16), I32At(r, 20)));
    const QPointF start(I32At(r, 24), I32At(r, 28)), end(I32At(r, 32), I32At(r, 36));
    const emf::ArcShape shape = type == U_EMR_CHORD ? emf::ArcShape::Chord
                                : type == U_EMR_PIE ? emf::ArcShape::Pie
                                                    : emf::ArcShape::Open;
    // The arc is built in record units and turned afterwards. Turning the box first would give
    // another ellipse, because a box can only hold one that lies along the axes.
    QPainterPath arc;
    emf::AddBoxArc(arc, box, start, end, FMap.clockwise, shape, false);
    if (Warped()) arc = FMap.world.map(arc);
    if (type != U_EMR_ARCTO) {
      Draw(arc, shape == emf::ArcShape::Open ? Figure::Open : Figure::Closed);
      return;
    }
    // The joining line is added here, not by AddBoxArc, because the current position is in page
    // units while the arc was built in record units.
    QPainterPath path(Current());
    Continue(path, arc);
    Draw(path, Figure::Continued);
  }

  // The sign of the sweep gives the direction here, so the arc direction set by the records has no
  // effect.
  void AngleArc(const uint8_t* r) {
    float start, sweep;
    std::memcpy(&start, r + 20, 4);
    std::memcpy(&sweep, r + 24, 4);
    const uint32_t radius = U32At(r, 16);
    // Angles that are not finite and a radius beyond the int range drop the record before any
    // geometry is made.
    if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 0x7FFFFFFFu) return;
    QPainterPath arc;
    // Whole turns are taken off the start angle, so 725 degrees becomes 5. The sweep is limited to
    // one turn by AddAngleArc.
    emf::AddAngleArc(arc, QPointF(I32At(r, 8), I32At(r, 12)), radius, std::fmod(start, 360.0f), sweep);
    if (Warped()) arc = FMap.world.map(arc);
    QPainterPath path(Current());
    Continue(path, arc);
    Draw(path, Figure::Continued);
  }

  // Ellipse, Rectangle and RoundRect under a rotating world transform.
  void WarpedBox(uint32_t type, const TRect& r, int w, int h) {
    const QRectF box = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
    QPainterPath path;
    // w and h are the full width and height of the corner ellipse, whereas Qt takes radii, so both
    // are halved.
    if (type == U_EMR_ELLIPSE) path.addEllipse(box);
    else if (type == U_EMR_RECTANGLE) path.addRect(box);
    else path.addRoundedRect(box, std::abs(w) / 2.0, std::abs(h) / 2.0);
    Draw(FMap.world.map(path), Figure::Closed);
  }

  void SetMode(int mode) {
    // An unknown mode leaves the mapping untouched.
    if (!IsMapMode(mode)) return;
    FMap.mode = mode;
    // MM_LOMETRIC at 96 dots per inch sets 254 against 96 and -96, so 254 units are 96 pixels
    // upwards. The scalable modes give no value and keep the extents.
    if (const auto e = MapModeExtents(mode, FDpi, FDpi)) {
      FMap.we = e->Window;
      FMap.ve = e->Viewport;
    }
  }
  bool Scalable() const { return IsScalableMapMode(FMap.mode); }

  // ---- objects -------------------------------------------------------------

  HGDIOBJ Object(uint32_t index) const {
    // The top bit marks a stock object: 0x80000007 is stock object 7. These do not enter the
    // table, so the clean-up in Play does not touch them.
    if (index & 0x80000000u) return GetStockObject(static_cast<int>(index & 0x7FFFFFFFu));
    return index < FObjects.size() ? FObjects[index] : nullptr;
  }
  // Takes over obj in any case: it ends up in the table or is deleted at once, so callers pass a
  // new object straight in and need not look at it again.
  void Store(uint32_t index, HGDIOBJ obj) {
    if (!obj) return;
    // Index 0 is no slot for the records' own objects, and the upper limit keeps a bad index from
    // growing the table without bound.
    if (index == 0 || index >= 0x10000) {
      DeleteObject(obj);
      return;
    }
    if (index >= FObjects.size()) FObjects.resize(index + 1, nullptr);
    // An object may still be selected: it is deleted at the end.
    if (FObjects[index]) FRetired.push_back(FObjects[index]);
    FObjects[index] = obj;
  }

  HBITMAP Bitmap(const uint8_t* r, size_t n, uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
    // The offsets are compared with n before anything is subtracted, so the unsigned difference
    // cannot wrap. The bits must lie behind the header, as their distance from it goes to the
    // decoder.
    if (cbBmi == 0 || offBmi >= n || offBits > n || cbBits > n - offBits || offBits < offBmi) return nullptr;
    try {
      const bmp::Dib d = bmp::DecodeDib(r + offBmi, n - offBmi, int64_t(offBits - offBmi), false, false);
      // One-bit pictures stay one-bit bitmaps instead of becoming 32-bit ones, so the blit still
      // sees a monochrome source. A grey of 127 turns black and 128 white.
      if (d.BitsPerPixel == 1) {
        HBITMAP b = CreateBitmap(d.Image.width(), d.Image.height(), 1, 1, nullptr);
        if (QImage* img = GetBitmapImage(b)) {
          const QImage rgb = d.Image.convertToFormat(QImage::Format_RGB32);
          for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x)
              img->setPixel(x, y, qGray(rgb.pixel(x, y)) >= 128 ? 0xFFFFFFFFu : 0xFF000000u);
        }
        return b;
      }
      return CreateBitmapFromImage(d.Image.convertToFormat(QImage::Format_RGB32));
    } catch (const Exception&) {
      return nullptr;
    }
  }

  // Shared by the three blit records: x, y, w, h is the destination in record units and sx, sy,
  // sw, sh the source in bitmap pixels.
  void Blit(const uint8_t* r, size_t n, int x, int y, int w, int h, DWORD rop, int sx, int sy, int sw, int sh,
            uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, COLORREF srcBk) {
    if (Warped()) {
      // Under a turn the bitmap is stretched upright into the box around the turned rectangle. The
      // far edges are summed in 64 bits, as x + w can leave the int range.
      const TRect b = Box(TRect{x, y, SaturateInt32(int64_t(x) + w), SaturateInt32(int64_t(y) + h)});
      x = b.Left;
      y = b.Top;
      w = SaturateInt32(int64_t(b.Right) - b.Left);
      h = SaturateInt32(int64_t(b.Bottom) - b.Top);
    }
    // A record without a bitmap is a fill with the selected brush, such as the one PatBlt leaves
    // when recorded.
    if (cbBmi == 0) {
      PatBlt(FHdc, x, y, w, h, rop);
      return;
    }
    HBITMAP b = Bitmap(r, n, offBmi, cbBmi, offBits, cbBits);
    // A bitmap that cannot be decoded drops the record and leaves the destination as it is.
    if (!b) return;
    HDC mem = CreateCompatibleDC(FHdc);
    HGDIOBJ old = SelectObject(mem, b);
    // The source DC's background colour decides how colours become black and white when the
    // destination is monochrome.
    SetBkColor(mem, srcBk);
    StretchBlt(FHdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    // The order matters: the bitmap has to leave the DC before it can be deleted, and the DC goes
    // first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
  }

  // The points of a record; on the page unless raw (curves map their
  // points themselves).
  std::vector<TPoint> Points(const uint8_t* r, size_t off, uint32_t count, bool small, bool raw = false) {
    // The caller must have checked count against the record, since this both allocates and reads
    // by it. Small points take 4 bytes, the others 8.
    std::vector<TPoint> pts(count);
    for (uint32_t i = 0; i < count; ++i)
      pts[i] = small ? TPoint{I16At(r, off + 4 * i), I16At(r, off + 4 * i + 2)}
                     : TPoint{I32At(r, off + 8 * i), I32At(r, off + 8 * i + 4)};
    if (!raw && Warped())
      for (TPoint& p : pts) p = Pt(p.X, p.Y);
    return pts;
  }

  // libUEMF has checked the point counts against the record's size.
  void Polys(const uint8_t* r, uint32_t type) {
    const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
    const uint32_t polys = U32At(r, 24), total = U32At(r, 28);
    // The points follow the list of counts, so with 2 polygons they begin at 32 + 8 = 40.
    std::vector<TPoint> pts = Points(r, 32 + 4 * size_t(polys), total, small);
    size_t at = 0;
    for (uint32_t i = 0; i < polys; ++i) {
      const uint32_t c = U32At(r, 32 + 4 * size_t(i));
      // Counts adding up to more than the total would read past pts. Here at is at most total, so
      // the subtraction cannot wrap. Polygons drawn before a bad count stay.
      if (c > total - at) return;
      if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16) Polygon(FHdc, pts.data() + at, static_cast<int>(c));
      else Polyline(FHdc, pts.data() + at, static_cast<int>(c));
      at += c;
    }
  }

  QRegion RegionAt(const uint8_t* r, size_t n, size_t off, uint32_t cb) {
    QRegion out;
    // A region is a 32-byte header and 16 bytes per rectangle. The first test makes sure that n -
    // off cannot wrap in the last one. Bad lengths give an empty region.
    if (off + 32 > n || cb < 32 || cb > n - off) return out;
    const uint32_t count = U32At(r, off + 8);
    // With cb = 64 there is room for (64 - 32) / 16 = 2 rectangles.
    if (count > (cb - 32) / 16) return out;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t q = off + 32 + 16 * size_t(i);
      const int64_t l = I32At(r, q), t = I32At(r, q + 4), rr = I32At(r, q + 8), b = I32At(r, q + 12);
      // The stored right and bottom are exclusive and QRect's corner is inclusive. Empty or
      // reversed rectangles add nothing.
      if (rr > l && b > t)
        out += QRect(QPoint(ClampDevice(l), ClampDevice(t)), QPoint(ClampDevice(rr) - 1, ClampDevice(b) - 1));
    }
    return out;
  }

  // Runs one record. The caller must have passed it through emf::Readable, since most cases read
  // their fixed fields without a further check. The lengths inside a record are tested where they
  // are used.
  void Record(const uint8_t* r, size_t n) {
    const uint32_t type = U32At(r, 0);
    switch (type) {
      case U_EMR_SETMAPMODE:
        SetMode(I32At(r, 8));
        Apply();
        break;
      case U_EMR_SETWINDOWEXTEX:
        // Outside the scalable modes the extents belong to the mode. An extent of 0 is ignored
        // because the mapping divides by it.
        if (Scalable() && I32At(r, 8) && I32At(r, 12)) FMap.we = TSize{I32At(r, 8), I32At(r, 12)};
        Apply();
        break;
      case U_EMR_SETVIEWPORTEXTEX:
        if (Scalable() && I32At(r, 8) && I32At(r, 12)) FMap.ve = TSize{I32At(r, 8), I32At(r, 12)};
        Apply();
        break;
      case U_EMR_SCALEVIEWPORTEXTEX:
      case U_EMR_SCALEWINDOWEXTEX: {
        if (!Scalable() || !I32At(r, 12) || !I32At(r, 20)) break;
        TSize& e = type == U_EMR_SCALEVIEWPORTEXTEX ? FMap.ve : FMap.we;
        // Multiplied in 64 bits before dividing, so 300 * 2 / 3 is exactly 200.
        const int64_t cx = int64_t(e.cx) * I32At(r, 8) / I32At(r, 12), cy = int64_t(e.cy) * I32At(r, 16) / I32At(r, 20);
        // A result cut down to 0 on either axis leaves both extents as they were.
        if (cx && cy) e = TSize{SaturateInt32(cx), SaturateInt32(cy)};
        Apply();
        break;
      }
      case U_EMR_SETWINDOWORGEX:
        FMap.wo = TPoint{I32At(r, 8), I32At(r, 12)};
        Apply();
        break;
      case U_EMR_SETVIEWPORTORGEX:
        FMap.vo = TPoint{I32At(r, 8), I32At(r, 12)};
        Apply();
        break;
      case U_EMR_SETBRUSHORGEX: SetBrushOrgEx(FHdc, I32At(r, 8), I32At(r, 12), nullptr); break;
      case U_EMR_SETPIXELV: {
        const TPoint p = Pt(I32At(r, 8), I32At(r, 12));
        // The mask keeps the three colour bytes and drops the flag byte above them.
        SetPixel(FHdc, p.X, p.Y, U32At(r, 16) & 0xFFFFFF);
        break;
      }
      case U_EMR_SETBKMODE: SetBkMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETPOLYFILLMODE: SetPolyFillMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETROP2: SetROP2(FHdc, I32At(r, 8)); break;
      case U_EMR_SETSTRETCHBLTMODE: SetStretchBltMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETTEXTALIGN: SetTextAlign(FHdc, U32At(r, 8)); break;
      case U_EMR_SETTEXTCOLOR: SetTextColor(FHdc, U32At(r, 8) & 0xFFFFFF); break;
      case U_EMR_SETBKCOLOR: SetBkColor(FHdc, U32At(r, 8) & 0xFFFFFF); break;
      case U_EMR_OFFSETCLIPRGN: {
        // One pixel is mapped with and without the offset, so the placement cancels out and the
        // scale remains. At scale 2 and placement 100, an offset of 5 gives 110 - 100 = 10.
        const QRegion shifted = ToTarget(QRegion(0, 0, 1, 1).translated(I32At(r, 8), I32At(r, 12)));
        const QRegion origin = ToTarget(QRegion(0, 0, 1, 1));
        const QPoint d = shifted.boundingRect().topLeft() - origin.boundingRect().topLeft();
        OffsetClipRgn(FHdc, d.x(), d.y());
        break;
      }
      case U_EMR_MOVETOEX: {
        const TPoint p = Pt(I32At(r, 8), I32At(r, 12));
        MoveToEx(FHdc, p.X, p.Y, nullptr);
        break;
      }
      case U_EMR_LINETO: {
        const TPoint p = Pt(I32At(r, 8), I32At(r, 12));
        LineTo(FHdc, p.X, p.Y);
        break;
      }
      case U_EMR_EXCLUDECLIPRECT:
      case U_EMR_INTERSECTCLIPRECT: {
        const TRect b = Box(TRect{I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20)});
        (type == U_EMR_EXCLUDECLIPRECT ? ExcludeClipRect : IntersectClipRect)(FHdc, b.Left, b.Top, b.Right, b.Bottom);
        break;
      }
      case U_EMR_SETWORLDTRANSFORM: SetWorld(Xform(r, 8)); break;
      case U_EMR_MODIFYWORLDTRANSFORM: {
        const uint32_t mode = U32At(r, 32);
        // The side of the product matters. With a world that moves by 10 and t doubling, the left
        // product maps x to 2x + 10 and the right one to 2x + 20.
        const QTransform t = Xform(r, 8);
        if (mode == U_MWT_IDENTITY) SetWorld(QTransform());
        else if (mode == U_MWT_LEFTMULTIPLY) SetWorld(t * FMap.world);  // t acts first
        else if (mode == U_MWT_RIGHTMULTIPLY) SetWorld(FMap.world * t);
        else if (mode == kMwtSet) SetWorld(t);
        break;
      }
      case U_EMR_SETARCDIRECTION: FMap.clockwise = U32At(r, 8) == U_AD_CLOCKWISE; break;
      case U_EMR_SAVEDC:
        // The DC's stack and FSaved grow together, which lets one relative number address both at
        // a restore.
        SaveDC(FHdc);
        FSaved.push_back(FMap);
        break;
      case U_EMR_RESTOREDC: {
        // Never past the state the player itself saved.
        const int rel = I32At(r, 8), depth = static_cast<int>(FSaved.size());
        // Counts back from the newest state. With 3 saved, -2 returns to index 1 and leaves 1 on
        // the stack. Absolute levels, 0 and anything deeper are ignored.
        if (rel >= 0 || rel < -depth) break;
        RestoreDC(FHdc, rel);
        // RestoreDC has brought back the mapping that belongs to this entry, so no Apply is
        // needed. The entry must be copied before the resize drops it.
        FMap = FSaved[static_cast<size_t>(depth + rel)];
        HoldPen();
        FSaved.resize(static_cast<size_t>(depth + rel));
        break;
      }
      case U_EMR_SELECTOBJECT:
        if (HGDIOBJ o = Object(U32At(r, 8))) {
          const uint32_t kind = GetObjectType(o);
          // Pens go through HoldPen, which may have to select a widened copy. The wanted pen is
          // remembered so that a later change of the world can choose again.
          if (kind == OBJ_PEN || kind == OBJ_EXTPEN) {
            FMap.pen = o;
            HoldPen();
          } else {
            SelectObject(FHdc, o);
          }
        }
        break;
      case U_EMR_DELETEOBJECT: {
        const uint32_t i = U32At(r, 8);
        if (i < FObjects.size() && FObjects[i]) {
          // The DC, a saved state or the table of widened pens may still refer to the object. It
          // is put aside until the end, while its index is free for reuse at once.
          FRetired.push_back(FObjects[i]);
          FObjects[i] = nullptr;
        }
        break;
      }
      case U_EMR_CREATEPEN: Store(U32At(r, 8), CreatePen(I32At(r, 12), I32At(r, 16), U32At(r, 24) & 0xFFFFFF)); break;
      case U_EMR_EXTCREATEPEN: {
        LOGBRUSH lb;
        lb.lbStyle = U32At(r, 36);
        lb.lbColor = U32At(r, 40) & 0xFFFFFF;
        lb.lbHatch = U32At(r, 44);
        // At most 16 dash entries are used, and those that would lie past the end of the record
        // stay 0.
        const uint32_t entries = std::min<uint32_t>(U32At(r, 48), 16);
        std::vector<DWORD> style(entries);
        for (uint32_t i = 0; i < entries && 52 + 4 * size_t(i) + 4 <= n; ++i) style[i] = U32At(r, 52 + 4 * size_t(i));
        Store(U32At(r, 8), ExtCreatePen(U32At(r, 28), U32At(r, 32), &lb, entries, entries ? style.data() : nullptr));
        break;
      }
      case U_EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb;
        lb.lbStyle = U32At(r, 12);
        lb.lbColor = U32At(r, 16) & 0xFFFFFF;
        lb.lbHatch = U32At(r, 20);
        // Patterns that need more data than this record carries fall back to a solid brush of the
        // given colour.
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
        Store(U32At(r, 8), CreateBrushIndirect(&lb));
        break;
      }
      case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        HBITMAP b = Bitmap(r, n, U32At(r, 16), U32At(r, 20), U32At(r, 24), U32At(r, 28));
        if (b) {
          Store(U32At(r, 8), CreatePatternBrush(b));
          DeleteObject(b);
        }
        break;
      }
      case U_EMR_EXTCREATEFONTINDIRECTW: {
        // The font description takes 92 bytes from offset 12. Its face name starts at 40 and fills
        // 64 bytes, which ends exactly at 104.
        if (n < 12 + 92) break;
        LOGFONT lf;
        lf.lfHeight = I32At(r, 12);
        lf.lfWidth = I32At(r, 16);
        lf.lfEscapement = I32At(r, 20);
        lf.lfOrientation = I32At(r, 24);
        lf.lfWeight = I32At(r, 28);
        lf.lfItalic = r[32];
        lf.lfUnderline = r[33];
        lf.lfStrikeOut = r[34];
        lf.lfCharSet = r[35];
        lf.lfOutPrecision = r[36];
        lf.lfClipPrecision = r[37];
        lf.lfQuality = r[38];
        lf.lfPitchAndFamily = r[39];
        std::memcpy(lf.lfFaceName, r + 40, sizeof(lf.lfFaceName));
        // A name may fill all the characters without a terminator, so one is forced.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        Store(U32At(r, 8), CreateFontIndirect(&lf));
        break;
      }
      case U_EMR_ELLIPSE:
      case U_EMR_RECTANGLE:
      case U_EMR_ROUNDRECT: {
        const TRect b{I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20)};
        const int w = type == U_EMR_ROUNDRECT ? I32At(r, 24) : 0, h = type == U_EMR_ROUNDRECT ? I32At(r, 28) : 0;
        // The DC's own shape calls take upright boxes, so a turned shape goes through a path.
        // Without a turn the same calls as in the recording are used.
        if (Warped()) WarpedBox(type, b, w, h);
        else if (type == U_EMR_ELLIPSE) Ellipse(FHdc, b.Left, b.Top, b.Right, b.Bottom);
        else if (type == U_EMR_RECTANGLE) Rectangle(FHdc, b.Left, b.Top, b.Right, b.Bottom);
        else RoundRect(FHdc, b.Left, b.Top, b.Right, b.Bottom, w, h);
        break;
      }
      case U_EMR_POLYBEZIER:
      case U_EMR_POLYBEZIERTO:
      case U_EMR_POLYBEZIER16:
      case U_EMR_POLYBEZIERTO16: {
        const bool small = type == U_EMR_POLYBEZIER16 || type == U_EMR_POLYBEZIERTO16;
        const uint32_t count = U32At(r, 24);
        // The points begin at 28 and the count is tested before anything is allocated. A record of
        // 60 bytes has room for 32 / 4 = 8 small points.
        if (count > (n - 28) / (small ? 4 : 8)) break;
        Beziers(Points(r, 28, count, small, true), type == U_EMR_POLYBEZIERTO || type == U_EMR_POLYBEZIERTO16);
        break;
      }
      case U_EMR_ARC:
      case U_EMR_ARCTO:
      case U_EMR_CHORD:
      case U_EMR_PIE: BoxArc(r, type); break;
      case U_EMR_ANGLEARC: AngleArc(r); break;
      case U_EMR_CLOSEFIGURE:
        // Closes the figure in the DC's path directly. Outside a path the record does nothing.
        if (DC* dc = FindDC(FHdc); dc && dc->inPath) dc->path.closeSubpath();
        break;
      case U_EMR_POLYGON:
      case U_EMR_POLYLINE:
      case U_EMR_POLYLINETO:
      case U_EMR_POLYGON16:
      case U_EMR_POLYLINE16:
      case U_EMR_POLYLINETO16: {
        const bool small = type == U_EMR_POLYGON16 || type == U_EMR_POLYLINE16 || type == U_EMR_POLYLINETO16;
        const uint32_t count = U32At(r, 24);
        if (count > (n - 28) / (small ? 4 : 8)) break;
        const std::vector<TPoint> pts = Points(r, 28, count, small);
        const int c = static_cast<int>(count);
        if (type == U_EMR_POLYGON || type == U_EMR_POLYGON16) Polygon(FHdc, pts.data(), c);
        else if (type == U_EMR_POLYLINE || type == U_EMR_POLYLINE16) Polyline(FHdc, pts.data(), c);
        else PolylineTo(FHdc, pts.data(), c);
        break;
      }
      case U_EMR_POLYPOLYLINE:
      case U_EMR_POLYPOLYGON:
      case U_EMR_POLYPOLYLINE16:
      case U_EMR_POLYPOLYGON16: Polys(r, type); break;
      case U_EMR_BEGINPATH: BeginPath(FHdc); break;
      case U_EMR_ENDPATH: EndPath(FHdc); break;
      case U_EMR_ABORTPATH: AbortPath(FHdc); break;
      case U_EMR_FILLPATH: FillPath(FHdc); break;
      case U_EMR_STROKEPATH: StrokePath(FHdc); break;
      case U_EMR_STROKEANDFILLPATH: StrokeAndFillPath(FHdc); break;
      case U_EMR_SELECTCLIPPATH: SelectClipPath(FHdc, I32At(r, 8)); break;
      case U_EMR_FILLRGN: {
        // These rectangles are in logical units and go through the DC's mapping in FillRect,
        // unlike clip regions, which are pixels and go through ToTarget.
        HBRUSH b = static_cast<HBRUSH>(Object(U32At(r, 28)));
        for (const QRect& q : RegionAt(r, n, 32, U32At(r, 24))) {
          const TRect t{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
          FillRect(FHdc, &t, b);
        }
        break;
      }
      case U_EMR_FRAMERGN: {
        HBRUSH b = static_cast<HBRUSH>(Object(U32At(r, 28)));
        const QRegion rg = RegionAt(r, n, 40, U32At(r, 24));
        const int w = I32At(r, 32), h = I32At(r, 36);
        // A single rectangle with a frame one unit wide is drawn by FrameRect, and other shapes
        // need a region object for FrameRgn.
        if (rg.rectCount() == 1 && w == 1 && h == 1) {
          const QRect q = rg.boundingRect();
          const TRect t{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
          FrameRect(FHdc, &t, b);
        } else if (HRGN h2 = CreateRgnFromQRegion(rg)) {
          FrameRgn(FHdc, h2, b, w, h);
          DeleteObject(h2);
        }
        break;
      }
      case U_EMR_INVERTRGN:
        for (const QRect& q : RegionAt(r, n, 28, U32At(r, 24))) {
          const TRect t{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
          InvertRect(FHdc, &t);
        }
        break;
      // Works out the new clip as a region in device pixels and selects it at the end, so that the
      // modes share one way out.
      case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = U32At(r, 8);
        const int mode = I32At(r, 12);
        DC* dc = FindDC(FHdc);
        QRegion next;
        bool clip = true;
        if (cb == 0) {
          // A record without a region means "no clip" for RGN_COPY, which here is the clip the DC
          // had before playing. With other modes it is ignored.
          if (mode != RGN_COPY) break;
          next = FInitialClip;
          clip = FHadClip;
        } else {
          const QRegion rg = ToTarget(RegionAt(r, n, 16, cb));
          // An unclipped DC counts as clipped to its whole surface, so that combining has
          // something to start from.
          const QRegion cur = dc->st.hasClip ? dc->st.clip : QRegion(QRect(QPoint(0, 0), dc->Extent()));
          switch (mode) {
            // Replacing the clip still stays within the one the caller had set.
            case RGN_COPY: next = FHadClip ? rg & FInitialClip : rg; break;
            case RGN_AND: next = cur & rg; break;
            case RGN_OR: next = cur | rg; break;
            case RGN_XOR: next = cur ^ rg; break;
            case RGN_DIFF: next = cur - rg; break;
            default: return;
          }
        }
        if (!clip) {
          // No region at all, rather than an empty one, which would hide everything.
          SelectClipRgn(FHdc, nullptr);
        } else if (HRGN h = CreateRgnFromQRegion(next)) {
          SelectClipRgn(FHdc, h);
          DeleteObject(h);
        }
        break;
      }
      case U_EMR_BITBLT:
        // This record has no source size, so the destination's width and height serve for both.
        // The stretching record below has its own at 100 and 104.
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
             I32At(r, 32), I32At(r, 36), U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96), U32At(r, 76));
        break;
      case U_EMR_STRETCHBLT:
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
             I32At(r, 100), I32At(r, 104), U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96), U32At(r, 76));
        break;
      case U_EMR_STRETCHDIBITS:
        // The fields lie elsewhere in this record and it has no background colour, so white is
        // passed.
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 72), I32At(r, 76), U32At(r, 68), I32At(r, 32), I32At(r, 36),
             I32At(r, 40), I32At(r, 44), U32At(r, 48), U32At(r, 52), U32At(r, 56), U32At(r, 60), RGB(255, 255, 255));
        break;
      case U_EMR_EXTTEXTOUTW: Text(r, n); break;
      case U_EMR_COMMENT: {
        // This mark draws nothing itself; it tells the next text record to leave its stored
        // advances aside.
        if (n >= 20 && U32At(r, 8) >= 8 && U32At(r, 12) == emf::kPrivateTag &&
            U32At(r, 16) == emf::kPrivateOwnAdvances) {
          FOwnAdvances = true;
          break;
        }
        // The other private comments hold a rectangle from 20 and two numbers at 36 and 40, so 44
        // bytes are needed.
        if (n < 44 || U32At(r, 8) < 32 || U32At(r, 12) != emf::kPrivateTag) break;
        TRect t{I32At(r, 20), I32At(r, 24), I32At(r, 28), I32At(r, 32)};
        if (U32At(r, 16) == emf::kPrivateFocusRect) DrawFocusRect(FHdc, &t);
        else if (U32At(r, 16) == emf::kPrivateFrameControl) DrawFrameControl(FHdc, &t, U32At(r, 36), U32At(r, 40));
        break;
      }
      default: break;
    }
  }

  void Text(const uint8_t* r, size_t n) {
    if (n < 76) return;
    const TPoint at = Pt(I32At(r, 36), I32At(r, 40));
    const int x = at.X, y = at.Y;
    const uint32_t count = U32At(r, 44), offString = U32At(r, 48), options = U32At(r, 52);
    // Characters take two bytes. Comparing with the room left, instead of adding count * 2, avoids
    // an overflow.
    if (offString > n || count > (n - offString) / 2) return;
    constexpr uint32_t kNoRect = 0x100;
    const bool hasRect = !(options & kNoRect);
    const TRect rect = Box(TRect{I32At(r, 56), I32At(r, 60), I32At(r, 64), I32At(r, 68)});
    // Without a rectangle its four fields are missing and the offset of the advances moves up from
    // 72 to 56.
    const uint32_t offDx = hasRect ? U32At(r, 72) : U32At(r, 56);
    std::vector<int> dx;
    // Advances that do not fit the record are left out, and the text is then spaced by its font.
    if (offDx && offDx <= n && count <= (n - offDx) / 4) {
      dx.resize(count);
      for (uint32_t i = 0; i < count; ++i) dx[i] = I32At(r, offDx + 4 * size_t(i));
    }
    std::u16string text(count, u'\0');
    if (count) std::memcpy(text.data(), r + offString, count * 2);
    // Advances marked as the font's own are left to the font, which places
    // glyphs between pixels.
    if (FOwnAdvances) dx.clear();
    // The mark holds for one text record; left set, it would also discard advances that a later
    // string needs.
    FOwnAdvances = false;
    // The advances are in the record's units and the DC places characters
    // in device pixels.
    if (!dx.empty()) emf::ScaleAdvances(dx, std::abs(ScaleX(FindDC(FHdc))) * (Warped() ? WorldScale() : 1.0), 1);
    // Just the options the DC understands are passed on. The rest describe how the record is
    // stored.
    ExtTextOut(FHdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), hasRect ? &rect : nullptr,
               text.data(), static_cast<int>(count), dx.empty() ? nullptr : dx.data());
  }

  HDC FHdc;
  // Borrowed, not owned: the metafile's bytes have to outlive the player.
  const uint8_t* FBits;
  // The frame in reference pixels, from the header. The size is at least 1 so that it can be a
  // divisor.
  int64_t FFrameX = 0, FFrameY = 0, FFrameW = 1, FFrameH = 1;
  // In the logical units of the caller's mapping, with right and bottom exclusive.
  TRect FDest;
  // FMap changes with the records, while FTarget stays as the constructor read it.
  Mapping FMap, FTarget;
  std::vector<Mapping> FSaved;
  int FDpi = 96;
  int FBase = 0;
  bool FOwnAdvances = false;  // the next text record's advances are its font's own
  bool FHadClip = false;
  QRegion FInitialClip;
  // Indexed by the number the records use. Slot 0 stays empty, as do those of deleted objects.
  std::vector<HGDIOBJ> FObjects;
  // Objects replaced or deleted by the records, kept until the DC has been restored.
  std::vector<HGDIOBJ> FRetired;
  std::map<std::pair<HGDIOBJ, int>, HGDIOBJ> FTurnedPens;  // see HoldPen: by pen and width
};

}  // namespace
}  // namespace kelbox::gdi

namespace kelbox {

// Returns false before anything is drawn when the DC, metafile or rectangle is absent. Skipped
// records do not change the true result. The player reads the metafile's own bytes, so the
// metafile must not be deleted during the call.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const TRect* rect) {
  emf::Metafile* m = emf::Find(emf);
  if (!gdi::FindDC(hdc) || !m || !rect) return false;
  gdi::Player p(hdc, m->bits.data(), m->bits.size(), *rect);
  p.Play();
  return true;
}

}  // namespace kelbox
