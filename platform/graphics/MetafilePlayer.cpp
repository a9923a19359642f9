// Plays an enhanced metafile's records onto a device context. The picture's
// own mapping (map mode, window, viewport) is composed with the placement of
// its frame in the destination rectangle and with the DC's mapping, so a
// picture played at its own size on an unmapped DC draws exactly what its
// recording drew. Records are checked by libUEMF before they are read;
// records this layer does not draw, and unsafe ones, are skipped.
#include <uemf.h>
#include <uemf_safe.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/MapModes.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox::gdi {
namespace {

using emf::I16At;
using emf::I32At;
using emf::U32At;

struct Mapping {
  int mode = MM_TEXT;
  TPoint wo, vo;
  TSize we{1, 1}, ve{1, 1};
};

class Player {
 public:
  Player(HDC hdc, const uint8_t* bits, size_t size, const TRect& dest) : FHdc(hdc), FBits(bits) {
    (void)size;
    const ENHMETAHEADER* h = reinterpret_cast<const ENHMETAHEADER*>(bits);
    ENHMETAHEADER head;
    std::memcpy(static_cast<void*>(&head), h, sizeof(head));
    // The frame in the reference device's pixels.
    const int64_t dw = std::max(1, head.szlDevice.cx), dh = std::max(1, head.szlDevice.cy);
    const int64_t mw = std::max(1, head.szlMillimeters.cx) * int64_t(100),
                  mh = std::max(1, head.szlMillimeters.cy) * int64_t(100);
    auto px = [](int64_t v, int64_t num, int64_t den) { return std::llround(double(v) * double(num) / double(den)); };
    FFrameX = px(head.rclFrame.Left, dw, mw);
    FFrameY = px(head.rclFrame.Top, dh, mh);
    FFrameW = std::max<int64_t>(1, px(head.rclFrame.Right, dw, mw) - FFrameX);
    FFrameH = std::max<int64_t>(1, px(head.rclFrame.Bottom, dh, mh) - FFrameY);
    FDest = dest;
    DC* dc = FindDC(hdc);
    FTarget.mode = dc->st.mapMode;
    FTarget.wo = dc->st.winOrg;
    FTarget.vo = dc->st.vpOrg;
    FTarget.we = dc->st.winExt;
    FTarget.ve = dc->st.vpExt;
    FDpi = emf::kRefDpi;
    FObjects.resize(std::min<size_t>(head.nHandles, 0x10000), nullptr);
  }

  void Play() {
    DC* dc = FindDC(FHdc);
    FHadClip = dc->st.hasClip;
    FInitialClip = dc->st.clip;
    FBase = SaveDC(FHdc);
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
    Apply();
    MoveToEx(FHdc, 0, 0, nullptr);
    const uint32_t total = U32At(FBits, 48);
    for (size_t at = U32At(FBits, 4); at < total;) {
      const uint8_t* r = FBits + at;
      const uint32_t n = U32At(r, 4);
      at += n;
      if (U32At(r, 0) == U_EMR_EOF) break;
      if (!emf::Playable(U32At(r, 0))) continue;
      if (!U_emf_record_safe(reinterpret_cast<const char*>(r))) continue;
      Record(r, n);
    }
    RestoreDC(FHdc, FBase);
    for (HGDIOBJ o : FObjects)
      if (o) DeleteObject(o);
    for (HGDIOBJ o : FRetired) DeleteObject(o);
  }

 private:
  // ---- mapping ------------------------------------------------------------

  // One axis: device = (l - wo) * k + c.
  void Apply() {
    const Mapping& m = FMap;
    const Mapping& t = FTarget;
    const bool mText = m.mode == MM_TEXT, tText = t.mode == MM_TEXT;
    const int64_t dw = FDest.Right - FDest.Left, dh = FDest.Bottom - FDest.Top;
    const bool unscaled = dw == FFrameW && dh == FFrameH && tText;
    if (mText && unscaled) {
      SetMapMode(FHdc, MM_TEXT);
      SetWindowOrgEx(FHdc, m.wo.X, m.wo.Y, nullptr);
      SetViewportOrgEx(FHdc, SaturateInt32(FDest.Left + m.vo.X - FFrameX - t.wo.X + t.vo.X),
                       SaturateInt32(FDest.Top + m.vo.Y - FFrameY - t.wo.Y + t.vo.Y), nullptr);
      return;
    }
    auto axis = [&](int64_t mve, int64_t mwe, int64_t mvo, int64_t d0, int64_t dext, int64_t f0, int64_t fext,
                    int64_t tve, int64_t twe, int64_t two, int64_t tvo, int& winExt, int& vpExt, int& vpOrg) {
      if (mText) mve = mwe = 1;
      if (tText) tve = twe = 1;
      // The scale as a fraction of extents: exact while the products fit,
      // else the nearest fraction over 2^20.
      int64_t num = 0, den = 0;
      const bool exact = !__builtin_mul_overflow(mve, dext, &num) && !__builtin_mul_overflow(num, tve, &num) &&
                         !__builtin_mul_overflow(mwe, fext, &den) && !__builtin_mul_overflow(den, twe, &den) &&
                         den != 0 && num != INT64_MIN && den != INT64_MIN;
      if (exact) {
        if (den < 0) {
          num = -num;
          den = -den;
        }
        const int64_t g = std::gcd(num, den);
        if (g > 1) {
          num /= g;
          den /= g;
        }
      } else {
        const double k = double(mve) * double(dext) * double(tve) / (double(mwe) * double(fext) * double(twe));
        den = 1 << 20;
        num = RoundSaturated(std::clamp(k, -1024.0, 1024.0) * double(den));
      }
      const double k = double(num) / double(den);
      while (num > (1 << 30) || num < -(1 << 30) || den > (1 << 30)) {
        num /= 2;
        den /= 2;
      }
      if (den == 0) den = 1;
      if (num == 0) num = k < 0 ? -1 : 1;
      winExt = static_cast<int>(den);
      vpExt = static_cast<int>(num);
      const double a = double(dext) / double(fext), b = double(tve) / double(twe);
      vpOrg = SaturateInt32(RoundSaturated((double(d0) + (double(mvo) - double(f0)) * a - double(two)) * b + tvo));
    };
    int wx = 1, vx = 1, ox = 0, wy = 1, vy = 1, oy = 0;
    axis(m.ve.cx, m.we.cx, m.vo.X, FDest.Left, dw, FFrameX, FFrameW, t.ve.cx, t.we.cx, t.wo.X, t.vo.X, wx, vx, ox);
    axis(m.ve.cy, m.we.cy, m.vo.Y, FDest.Top, dh, FFrameY, FFrameH, t.ve.cy, t.we.cy, t.wo.Y, t.vo.Y, wy, vy, oy);
    SetMapMode(FHdc, MM_ANISOTROPIC);
    SetWindowExtEx(FHdc, wx, wy, nullptr);
    SetViewportExtEx(FHdc, vx, vy, nullptr);
    SetWindowOrgEx(FHdc, FMap.wo.X, FMap.wo.Y, nullptr);
    SetViewportOrgEx(FHdc, ox, oy, nullptr);
  }

  // The picture's device pixels (clip regions) in the DC's device pixels.
  QRegion ToTarget(const QRegion& r) const {
    const Mapping& t = FTarget;
    const bool tText = t.mode == MM_TEXT;
    const double bx = tText ? 1 : double(t.ve.cx) / t.we.cx, by = tText ? 1 : double(t.ve.cy) / t.we.cy;
    const double ax = double(FDest.Right - FDest.Left) / double(FFrameW) * bx;
    const double ay = double(FDest.Bottom - FDest.Top) / double(FFrameH) * by;
    const double cx = (FDest.Left - FFrameX * double(FDest.Right - FDest.Left) / FFrameW - t.wo.X) * bx + t.vo.X;
    const double cy = (FDest.Top - FFrameY * double(FDest.Bottom - FDest.Top) / FFrameH - t.wo.Y) * by + t.vo.Y;
    if (ax == 1 && ay == 1 && cx == std::floor(cx) && cy == std::floor(cy)) return r.translated(int(cx), int(cy));
    QRegion out;
    for (const QRect& q : r) {
      const int64_t l = RoundSaturated(q.left() * ax + cx), tp = RoundSaturated(q.top() * ay + cy);
      const int64_t rr = RoundSaturated((q.left() + q.width()) * ax + cx);
      const int64_t bb = RoundSaturated((q.top() + q.height()) * ay + cy);
      out += QRect(QPoint(ClampDevice(std::min(l, rr)), ClampDevice(std::min(tp, bb))),
                   QPoint(ClampDevice(std::max(l, rr)) - 1, ClampDevice(std::max(tp, bb)) - 1));
    }
    return out;
  }

  void SetMode(int mode) {
    if (!IsMapMode(mode)) return;
    FMap.mode = mode;
    if (const auto e = MapModeExtents(mode, FDpi, FDpi)) {
      FMap.we = e->Window;
      FMap.ve = e->Viewport;
    }
  }
  bool Scalable() const { return IsScalableMapMode(FMap.mode); }

  // ---- objects -------------------------------------------------------------

  HGDIOBJ Object(uint32_t index) const {
    if (index & 0x80000000u) return GetStockObject(static_cast<int>(index & 0x7FFFFFFFu));
    return index < FObjects.size() ? FObjects[index] : nullptr;
  }
  void Store(uint32_t index, HGDIOBJ obj) {
    if (!obj) return;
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
    if (cbBmi == 0 || offBmi >= n || offBits > n || cbBits > n - offBits || offBits < offBmi) return nullptr;
    try {
      const bmp::Dib d = bmp::DecodeDib(r + offBmi, n - offBmi, int64_t(offBits - offBmi), false, false);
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

  void Blit(const uint8_t* r, size_t n, int x, int y, int w, int h, DWORD rop, int sx, int sy, int sw, int sh,
            uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits, COLORREF srcBk) {
    if (cbBmi == 0) {
      PatBlt(FHdc, x, y, w, h, rop);
      return;
    }
    HBITMAP b = Bitmap(r, n, offBmi, cbBmi, offBits, cbBits);
    if (!b) return;
    HDC mem = CreateCompatibleDC(FHdc);
    HGDIOBJ old = SelectObject(mem, b);
    SetBkColor(mem, srcBk);
    StretchBlt(FHdc, x, y, w, h, mem, sx, sy, sw, sh, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
  }

  std::vector<TPoint> Points(const uint8_t* r, size_t off, uint32_t count, bool small) {
    std::vector<TPoint> pts(count);
    for (uint32_t i = 0; i < count; ++i)
      pts[i] = small ? TPoint{I16At(r, off + 4 * i), I16At(r, off + 4 * i + 2)}
                     : TPoint{I32At(r, off + 8 * i), I32At(r, off + 8 * i + 4)};
    return pts;
  }

  // libUEMF has checked the point counts against the record's size.
  void Polys(const uint8_t* r, uint32_t type) {
    const bool small = type == U_EMR_POLYPOLYLINE16 || type == U_EMR_POLYPOLYGON16;
    const uint32_t polys = U32At(r, 24), total = U32At(r, 28);
    std::vector<TPoint> pts = Points(r, 32 + 4 * size_t(polys), total, small);
    size_t at = 0;
    for (uint32_t i = 0; i < polys; ++i) {
      const uint32_t c = U32At(r, 32 + 4 * size_t(i));
      if (c > total - at) return;
      if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16) Polygon(FHdc, pts.data() + at, static_cast<int>(c));
      else Polyline(FHdc, pts.data() + at, static_cast<int>(c));
      at += c;
    }
  }

  QRegion RegionAt(const uint8_t* r, size_t n, size_t off, uint32_t cb) {
    QRegion out;
    if (off + 32 > n || cb < 32 || cb > n - off) return out;
    const uint32_t count = U32At(r, off + 8);
    if (count > (cb - 32) / 16) return out;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t q = off + 32 + 16 * size_t(i);
      const int64_t l = I32At(r, q), t = I32At(r, q + 4), rr = I32At(r, q + 8), b = I32At(r, q + 12);
      if (rr > l && b > t)
        out += QRect(QPoint(ClampDevice(l), ClampDevice(t)), QPoint(ClampDevice(rr) - 1, ClampDevice(b) - 1));
    }
    return out;
  }

  void Record(const uint8_t* r, size_t n) {
    const uint32_t type = U32At(r, 0);
    switch (type) {
      case U_EMR_SETMAPMODE:
        SetMode(I32At(r, 8));
        Apply();
        break;
      case U_EMR_SETWINDOWEXTEX:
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
        const int64_t cx = int64_t(e.cx) * I32At(r, 8) / I32At(r, 12), cy = int64_t(e.cy) * I32At(r, 16) / I32At(r, 20);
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
      case U_EMR_SETPIXELV: SetPixel(FHdc, I32At(r, 8), I32At(r, 12), U32At(r, 16) & 0xFFFFFF); break;
      case U_EMR_SETBKMODE: SetBkMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETPOLYFILLMODE: SetPolyFillMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETROP2: SetROP2(FHdc, I32At(r, 8)); break;
      case U_EMR_SETSTRETCHBLTMODE: SetStretchBltMode(FHdc, I32At(r, 8)); break;
      case U_EMR_SETTEXTALIGN: SetTextAlign(FHdc, U32At(r, 8)); break;
      case U_EMR_SETTEXTCOLOR: SetTextColor(FHdc, U32At(r, 8) & 0xFFFFFF); break;
      case U_EMR_SETBKCOLOR: SetBkColor(FHdc, U32At(r, 8) & 0xFFFFFF); break;
      case U_EMR_OFFSETCLIPRGN: {
        const QRegion shifted = ToTarget(QRegion(0, 0, 1, 1).translated(I32At(r, 8), I32At(r, 12)));
        const QRegion origin = ToTarget(QRegion(0, 0, 1, 1));
        const QPoint d = shifted.boundingRect().topLeft() - origin.boundingRect().topLeft();
        OffsetClipRgn(FHdc, d.x(), d.y());
        break;
      }
      case U_EMR_MOVETOEX: MoveToEx(FHdc, I32At(r, 8), I32At(r, 12), nullptr); break;
      case U_EMR_LINETO: LineTo(FHdc, I32At(r, 8), I32At(r, 12)); break;
      case U_EMR_EXCLUDECLIPRECT: ExcludeClipRect(FHdc, I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20)); break;
      case U_EMR_INTERSECTCLIPRECT:
        IntersectClipRect(FHdc, I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20));
        break;
      case U_EMR_SAVEDC:
        SaveDC(FHdc);
        FSaved.push_back(FMap);
        break;
      case U_EMR_RESTOREDC: {
        // Never past the state the player itself saved.
        const int rel = I32At(r, 8), depth = static_cast<int>(FSaved.size());
        if (rel >= 0 || rel < -depth) break;
        RestoreDC(FHdc, rel);
        FMap = FSaved[static_cast<size_t>(depth + rel)];
        FSaved.resize(static_cast<size_t>(depth + rel));
        break;
      }
      case U_EMR_SELECTOBJECT:
        if (HGDIOBJ o = Object(U32At(r, 8))) SelectObject(FHdc, o);
        break;
      case U_EMR_DELETEOBJECT: {
        const uint32_t i = U32At(r, 8);
        if (i < FObjects.size() && FObjects[i]) {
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
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
        Store(U32At(r, 8), CreateFontIndirect(&lf));
        break;
      }
      case U_EMR_ELLIPSE: Ellipse(FHdc, I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20)); break;
      case U_EMR_RECTANGLE: Rectangle(FHdc, I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20)); break;
      case U_EMR_ROUNDRECT:
        RoundRect(FHdc, I32At(r, 8), I32At(r, 12), I32At(r, 16), I32At(r, 20), I32At(r, 24), I32At(r, 28));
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
      case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = U32At(r, 8);
        const int mode = I32At(r, 12);
        DC* dc = FindDC(FHdc);
        QRegion next;
        bool clip = true;
        if (cb == 0) {
          if (mode != RGN_COPY) break;
          next = FInitialClip;
          clip = FHadClip;
        } else {
          const QRegion rg = ToTarget(RegionAt(r, n, 16, cb));
          const QRegion cur = dc->st.hasClip ? dc->st.clip : QRegion(0, 0, dc->Width(), dc->Height());
          switch (mode) {
            case RGN_COPY: next = FHadClip ? rg & FInitialClip : rg; break;
            case RGN_AND: next = cur & rg; break;
            case RGN_OR: next = cur | rg; break;
            case RGN_XOR: next = cur ^ rg; break;
            case RGN_DIFF: next = cur - rg; break;
            default: return;
          }
        }
        if (!clip) {
          SelectClipRgn(FHdc, nullptr);
        } else if (HRGN h = CreateRgnFromQRegion(next)) {
          SelectClipRgn(FHdc, h);
          DeleteObject(h);
        }
        break;
      }
      case U_EMR_BITBLT:
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
             I32At(r, 32), I32At(r, 36), U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96), U32At(r, 76));
        break;
      case U_EMR_STRETCHBLT:
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
             I32At(r, 100), I32At(r, 104), U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96), U32At(r, 76));
        break;
      case U_EMR_STRETCHDIBITS:
        Blit(r, n, I32At(r, 24), I32At(r, 28), I32At(r, 72), I32At(r, 76), U32At(r, 68), I32At(r, 32), I32At(r, 36),
             I32At(r, 40), I32At(r, 44), U32At(r, 48), U32At(r, 52), U32At(r, 56), U32At(r, 60), RGB(255, 255, 255));
        break;
      case U_EMR_EXTTEXTOUTW: Text(r, n); break;
      case U_EMR_COMMENT: {
        if (n >= 20 && U32At(r, 8) >= 8 && U32At(r, 12) == emf::kPrivateTag &&
            U32At(r, 16) == emf::kPrivateOwnAdvances) {
          FOwnAdvances = true;
          break;
        }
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
    const int x = I32At(r, 36), y = I32At(r, 40);
    const uint32_t count = U32At(r, 44), offString = U32At(r, 48), options = U32At(r, 52);
    if (offString > n || count > (n - offString) / 2) return;
    constexpr uint32_t kNoRect = 0x100;
    const bool hasRect = !(options & kNoRect);
    const TRect rect{I32At(r, 56), I32At(r, 60), I32At(r, 64), I32At(r, 68)};
    const uint32_t offDx = hasRect ? U32At(r, 72) : U32At(r, 56);
    std::vector<int> dx;
    if (offDx && offDx <= n && count <= (n - offDx) / 4) {
      dx.resize(count);
      for (uint32_t i = 0; i < count; ++i) dx[i] = I32At(r, offDx + 4 * size_t(i));
    }
    std::u16string text(count, u'\0');
    if (count) std::memcpy(text.data(), r + offString, count * 2);
    // Advances marked as the font's own are left to the font, which places
    // glyphs between pixels.
    if (FOwnAdvances) dx.clear();
    FOwnAdvances = false;
    // The advances are in the record's units and the DC places characters
    // in device pixels: each character's end is scaled from the line's
    // start, so rounding does not add up along the line.
    if (!dx.empty()) {
      const double scale = std::abs(ScaleX(FindDC(FHdc)));
      int64_t sum = 0, prev = 0;
      for (int& d : dx) {
        sum += d;
        const int64_t end = RoundSaturated(double(sum) * scale);
        d = SaturateInt32(end - prev);
        prev = end;
      }
    }
    ExtTextOut(FHdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), hasRect ? &rect : nullptr,
               text.data(), static_cast<int>(count), dx.empty() ? nullptr : dx.data());
  }

  HDC FHdc;
  const uint8_t* FBits;
  int64_t FFrameX = 0, FFrameY = 0, FFrameW = 1, FFrameH = 1;
  TRect FDest;
  Mapping FMap, FTarget;
  std::vector<Mapping> FSaved;
  int FDpi = 96;
  int FBase = 0;
  bool FOwnAdvances = false;  // the next text record's advances are its font's own
  bool FHadClip = false;
  QRegion FInitialClip;
  std::vector<HGDIOBJ> FObjects;
  std::vector<HGDIOBJ> FRetired;
};

}  // namespace
}  // namespace kelbox::gdi

namespace kelbox {

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const TRect* rect) {
  emf::Metafile* m = emf::Find(emf);
  if (!gdi::FindDC(hdc) || !m || !rect) return false;
  gdi::Player p(hdc, m->bits.data(), m->bits.size(), *rect);
  p.Play();
  return true;
}

}  // namespace kelbox
