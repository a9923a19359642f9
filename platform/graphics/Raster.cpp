// Block transfers with ternary raster operations.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/graphics/GdiInternal.h"

namespace kelbox::gdi {
void FillDeviceRect(DC* dc, const QRect& r, const Brush* b);

namespace {
inline uint32_t ToPixel(COLORREF c) {
  return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// A ternary operation: bit i of code is the result for pattern, source and
// destination bits (P << 2 | S << 1 | D), evaluated on all 24 bits at once.
inline uint32_t Rop3(uint8_t code, uint32_t P, uint32_t S, uint32_t D) {
  switch (code) {
    case 0xCC: return S;
    case 0x88: return S & D;
    case 0xEE: return S | D;
    case 0x66: return S ^ D;
    case 0x33: return ~S;
    case 0xF0: return P;
    case 0x55: return ~D;
    case 0x5A: return P ^ D;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (code & (1 << i)) r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  return r;
}
inline bool UsesSource(uint8_t c) { return ((c >> 2) & 0x33) != (c & 0x33); }
inline bool UsesPattern(uint8_t c) { return ((c >> 4) & 0x0F) != (c & 0x0F); }

// Combines src (already in the destination's size, 24-bit values) into the
// destination box, honouring the destination's clip region.
BOOL Combine(DC* dst, const QRect& box, const QImage* src, QPoint srcOrigin, uint8_t code) {
  if (dst->inPath) return false;
  QRect area = box.intersected(QRect(0, 0, dst->Width(), dst->Height()));
  if (area.isEmpty()) return true;
  QImage pattern;
  if (UsesPattern(code)) {
    pattern = QImage(dst->Width() > 0 ? area.size() : QSize(1, 1), QImage::Format_RGB32);
    QPainter p(&pattern);
    p.translate(-area.topLeft());
    p.setBrushOrigin(dst->st.brushOrg.X, dst->st.brushOrg.Y);
    Brush* b = CurrentBrush(dst);
    if (b->lb.lbStyle == BS_HATCHED) p.fillRect(area, ToQColor(DeviceColor(dst, dst->st.bkColor)));
    p.fillRect(area, NullBrush(b) ? QBrush(Qt::black) : MakeQBrush(dst, b));
  }
  if (!dst->Raster()) {
    // Printer and PDF devices take the source (or pattern) as it is.
    QPainter* p = Painter(dst);
    if (!p) return false;
    if (UsesSource(code) && src) {
      QImage part = src->copy(QRect(srcOrigin + (area.topLeft() - box.topLeft()), area.size()));
      if (code == 0x33) part.invertPixels();
      p->drawImage(area.topLeft(), part);
    } else if (UsesPattern(code)) {
      p->drawImage(area.topLeft(), pattern);
    } else {
      p->fillRect(area, code == 0x00 ? Qt::black : Qt::white);
    }
    return true;
  }
  QRegion region(area);
  if (dst->st.hasClip) region &= dst->st.clip;
  Touch(dst);
  QImage* img = dst->image;
  // A plain copy of opaque pixels is a row copy: a page picture put on the
  // screen is a million of them.
  if (code == 0xCC && src && src->format() == QImage::Format_RGB32 && img->format() == QImage::Format_RGB32) {
    for (const QRect& r : region) {
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* d = reinterpret_cast<uint32_t*>(img->scanLine(y)) + r.left();
        const auto* s = reinterpret_cast<const uint32_t*>(src->constScanLine(srcOrigin.y() + y - box.top())) +
                        (srcOrigin.x() + r.left() - box.left());
        std::memmove(d, s, static_cast<size_t>(r.width()) * sizeof(uint32_t));
      }
    }
    return true;
  }
  for (const QRect& r : region) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      auto* d = reinterpret_cast<uint32_t*>(img->scanLine(y));
      const uint32_t* s = nullptr;
      if (src) s = reinterpret_cast<const uint32_t*>(src->constScanLine(srcOrigin.y() + y - box.top()));
      const uint32_t* pt = pattern.isNull() ? nullptr
                                            : reinterpret_cast<const uint32_t*>(pattern.constScanLine(y - area.top()));
      for (int x = r.left(); x <= r.right(); ++x) {
        const uint32_t S = s ? s[srcOrigin.x() + x - box.left()] & 0xFFFFFF : 0;
        const uint32_t P = pt ? pt[x - area.left()] & 0xFFFFFF : 0;
        d[x] = 0xFF000000u | (Rop3(code, P, S, d[x] & 0xFFFFFF) & 0xFFFFFF);
      }
    }
  }
  return true;
}

// The source pixels in the destination's terms: a monochrome source gives
// the destination's text colour for 0 and background colour for 1; a colour
// source on a monochrome destination gives 1 where it has the source DC's
// background colour.
QImage ConvertSource(QImage part, DC* src, DC* dst) {
  part = part.convertToFormat(QImage::Format_RGB32);
  if (src->Mono() && !dst->Mono()) {
    const uint32_t fg = ToPixel(DeviceColor(dst, dst->st.textColor)), bg = ToPixel(DeviceColor(dst, dst->st.bkColor));
    for (int y = 0; y < part.height(); ++y) {
      auto* l = reinterpret_cast<uint32_t*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) l[x] = 0xFF000000u | ((l[x] & 0xFFFFFF) ? bg : fg);
    }
  } else if (!src->Mono() && dst->Mono()) {
    const uint32_t key = ToPixel(ColorToRGB(static_cast<TColor>(src->st.bkColor)));
    for (int y = 0; y < part.height(); ++y) {
      auto* l = reinterpret_cast<uint32_t*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x) l[x] = (l[x] & 0xFFFFFF) == key ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
  return part;
}

QImage SourcePixels(DC* src, DC* dst, const QRect& srcRect) {
  return ConvertSource(src->image->copy(srcRect), src, dst);
}

// What a pixel outside the source gives: black, converted as the source's
// own pixels are.
uint32_t OutsidePixel(DC* src, DC* dst) {
  QImage black(1, 1, QImage::Format_RGB32);
  black.fill(Qt::black);
  return reinterpret_cast<const uint32_t*>(ConvertSource(black, src, dst).constScanLine(0))[0];
}

// The visible part (Area) of Source stretched onto Box, nearest neighbour in
// exact integers. Part holds the source pixels that exist (converted), its
// top-left corner at At within Source; every other source pixel is Outside.
QImage SampleStretch(const QImage& Part, QPoint At, QSize Source, bool MirrorX, bool MirrorY, uint32_t Outside,
                     const QRect& Box, const QRect& Area) {
  QImage visible(Area.size(), QImage::Format_RGB32);
  std::vector<int> column(static_cast<size_t>(Area.width()));
  for (int x = 0; x < Area.width(); ++x) {
    int c =
        static_cast<int>((2 * int64_t(Area.left() + x - Box.left()) + 1) * Source.width() / (2 * int64_t(Box.width())));
    if (MirrorX) c = Source.width() - 1 - c;
    c -= At.x();
    column[x] = c >= 0 && c < Part.width() ? c : -1;
  }
  for (int y = 0; y < Area.height(); ++y) {
    int row =
        static_cast<int>((2 * int64_t(Area.top() + y - Box.top()) + 1) * Source.height() / (2 * int64_t(Box.height())));
    if (MirrorY) row = Source.height() - 1 - row;
    row -= At.y();
    auto* out = reinterpret_cast<uint32_t*>(visible.scanLine(y));
    if (row < 0 || row >= Part.height()) {
      std::fill(out, out + Area.width(), Outside);
      continue;
    }
    const auto* in = reinterpret_cast<const uint32_t*>(Part.constScanLine(row));
    for (int x = 0; x < Area.width(); ++x) out[x] = column[x] >= 0 ? in[column[x]] : Outside;
  }
  return visible;
}
}  // namespace
}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  DC* dc = FindDC(hdc);
  if (!dc) return false;
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  if (UsesSource(code)) return false;
  if (Recorder* r = Rec(dc)) r->PatBlt(x, y, width, height, rop);
  QRect box = ToDeviceRect(dc, x, y, int64_t(x) + width, int64_t(y) + height);
  if (box.isEmpty()) return true;
  if (code == 0xF0 && dc->Raster() == false) {
    FillDeviceRect(dc, box, CurrentBrush(dc));
    return true;
  }
  return Combine(dc, box, nullptr, QPoint(), code);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  DC* d = FindDC(dest);
  if (!d) return false;
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  DC* s = FindDC(src);
  if (!s || !s->Raster() || width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return false;
  // A recording source makes its pixels from the records before this one.
  NeedPixels(s);
  if (Recorder* r = Rec(d)) r->StretchBlt(x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
  // Negative extents mirror the picture.
  const bool mirrorX = (width < 0) != (srcWidth < 0), mirrorY = (height < 0) != (srcHeight < 0);
  QRect box = ToDeviceRect(d, x, y, int64_t(x) + width, int64_t(y) + height);
  QRect sr = ToDeviceRect(s, srcX, srcY, int64_t(srcX) + srcWidth, int64_t(srcY) + srcHeight);
  if (box.isEmpty() || sr.isEmpty()) return true;
  // Only the part of the destination on the device is ever made: a picture
  // stretched to a few billion pixels costs what its visible piece costs.
  const QRect area = box.intersected(QRect(0, 0, d->Width(), d->Height()));
  if (area.isEmpty()) return Combine(d, box, nullptr, QPoint(), code);
  // The visible part is made in memory: refuse sizes no image can hold.
  if (static_cast<int64_t>(area.width()) * area.height() > (int64_t(1) << 28)) return false;
  const bool smooth = s->st.stretchMode == HALFTONE || d->st.stretchMode == HALFTONE;
  const bool bigBox = static_cast<int64_t>(box.width()) * box.height() > (int64_t(1) << 22);
  // The same size from inside a colour source onto another colour device
  // reads the source where it is, without a copy of it first.
  if (sr.size() == box.size() && !mirrorX && !mirrorY && s->image != d->image && !s->Mono() && !d->Mono() &&
      s->image->format() == QImage::Format_RGB32 && QRect(QPoint(0, 0), s->image->size()).contains(sr))
    return Combine(d, box, s->image, sr.topLeft(), code);
  if (static_cast<int64_t>(sr.width()) * sr.height() <= (int64_t(1) << 22)) {
    QImage part = SourcePixels(s, d, sr);  // outside the source reads as black
    if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
    if (part.size() == box.size()) return Combine(d, box, &part, QPoint(0, 0), code);
    // Ordinary sizes scale the whole picture; a box far larger than the
    // device samples only the visible pixels (smoothing cannot show at such
    // magnifications, and the painter's fixed-point stepping loses the
    // position there).
    if (!bigBox) {
      part = part.scaled(box.size(), Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
      return Combine(d, box, &part, QPoint(0, 0), code);
    }
    QImage visible = SampleStretch(part, QPoint(0, 0), part.size(), false, false, 0, box, area);
    return Combine(d, box, &visible, box.topLeft() - area.topLeft(), code);
  }
  // A larger source rectangle is sampled as well, and only the pixels the
  // source has are converted: a few pixels named as a rectangle of millions
  // cost what they are, not what the rectangle claims.
  const QRect have = sr.intersected(QRect(QPoint(0, 0), s->image->size()));
  const QImage part = have.isEmpty() ? QImage() : SourcePixels(s, d, have);
  QImage visible =
      SampleStretch(part, have.topLeft() - sr.topLeft(), sr.size(), mirrorX, mirrorY, OutsidePixel(s, d), box, area);
  return Combine(d, box, &visible, box.topLeft() - area.topLeft(), code);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  DC* s = FindDC(src);
  const uint8_t code = static_cast<uint8_t>(rop >> 16);
  if (!UsesSource(code)) return PatBlt(dest, x, y, width, height, rop);
  if (!s || width < 0 || height < 0) return false;
  return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

}  // namespace kelbox
