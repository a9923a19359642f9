// The recording device context: every drawing and state call on a metafile
// DC becomes an enhanced-metafile record. The DC answers measuring and clip
// queries as a bitmap of the picture's size would, but makes that bitmap's
// pixels only when something reads them (GetPixel, a blit from the DC,
// GetDCImage): then the records so far are played onto a white image of
// the picture's size, and drawing goes on there. Until then it draws on a
// one-pixel placeholder, so a picture whose header claims a huge frame
// costs what its records cost.
#include <uemf.h>

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/Graphic.h"

namespace kelbox::gdi {

// The hooks name records by the format's numbers.
static_assert(EMR_POLYGON == U_EMR_POLYGON && EMR_POLYLINE == U_EMR_POLYLINE && EMR_SAVEDC == U_EMR_SAVEDC);
static_assert(EMR_SETBRUSHORGEX == U_EMR_SETBRUSHORGEX && EMR_SETMAPMODE == U_EMR_SETMAPMODE);
static_assert(EMR_SETBKMODE == U_EMR_SETBKMODE && EMR_SETPOLYFILLMODE == U_EMR_SETPOLYFILLMODE);
static_assert(EMR_SETROP2 == U_EMR_SETROP2 && EMR_SETSTRETCHBLTMODE == U_EMR_SETSTRETCHBLTMODE);
static_assert(EMR_SETTEXTALIGN == U_EMR_SETTEXTALIGN && EMR_SETTEXTCOLOR == U_EMR_SETTEXTCOLOR);
static_assert(EMR_SETBKCOLOR == U_EMR_SETBKCOLOR && EMR_MOVETOEX == U_EMR_MOVETOEX && EMR_LINETO == U_EMR_LINETO);
static_assert(EMR_ELLIPSE == U_EMR_ELLIPSE && EMR_RECTANGLE == U_EMR_RECTANGLE && EMR_ROUNDRECT == U_EMR_ROUNDRECT);
static_assert(EMR_BEGINPATH == U_EMR_BEGINPATH && EMR_ENDPATH == U_EMR_ENDPATH && EMR_ABORTPATH == U_EMR_ABORTPATH);
static_assert(EMR_FILLPATH == U_EMR_FILLPATH && EMR_STROKEPATH == U_EMR_STROKEPATH &&
              EMR_STROKEANDFILLPATH == U_EMR_STROKEANDFILLPATH);
static_assert(EMR_FILLRGN == U_EMR_FILLRGN && EMR_FRAMERGN == U_EMR_FRAMERGN && EMR_INVERTRGN == U_EMR_INVERTRGN);
static_assert(sizeof(U_EMRHEADER) == sizeof(ENHMETAHEADER));
static_assert(sizeof(U_LOGFONT_PANOSE) == 320);

namespace {

using emf::Writer;

uint64_t gRecordingPixels = 0;

TRect Bounds(const TPoint* pts, int count) {
  TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (int i = 1; i < count; ++i) {
    r.Left = std::min(r.Left, pts[i].X);
    r.Top = std::min(r.Top, pts[i].Y);
    r.Right = std::max(r.Right, pts[i].X);
    r.Bottom = std::max(r.Bottom, pts[i].Y);
  }
  return r;
}

class EmfRecorder final : public Recorder {
 public:
  EmfRecorder(DC* dc, int width, int height, const TRect& frame, const String& description)
      : FDC(dc),
        FWidth(std::max(width, 1)),
        FHeight(std::max(height, 1)),
        FImage(1, 1, QImage::Format_ARGB32_Premultiplied),
        FFrame(frame),
        FDescription(description) {
    FImage.fill(Qt::white);
    FMapping = dc->st;
  }
  QImage* Image() { return &FImage; }

  void NeedPixels() override {
    if (FPixels) return;
    FPixels = true;
    QImage pixels(FWidth, FHeight, QImage::Format_ARGB32_Premultiplied);
    if (pixels.isNull()) return;  // out of memory: reads see the placeholder
    pixels.fill(Qt::white);
    // The records so far, played at the picture's own size, are what
    // drawing on these pixels would have made.
    if (HENHMETAFILE emf = emf::Add(Finish())) {
      HDC dc = CreateDCOnImage(&pixels);
      const TRect dest{0, 0, FWidth, FHeight};
      PlayEnhMetaFile(dc, emf, &dest);
      DeleteDC(dc);
      DeleteEnhMetaFile(emf);
    }
    EndPainter(FDC);
    FImage = std::move(pixels);
    FDC->clipDirty = true;
    gRecordingPixels += uint64_t(FWidth) * uint64_t(FHeight);
  }

  // The whole file: header, the records so far, the end record.
  std::vector<uint8_t> Finish() {
    Writer eof;
    size_t at = eof.Begin(U_EMR_EOF);
    eof.U32(0);   // no palette entries
    eof.U32(16);  // where they would start
    eof.U32(20);  // the record's size, repeated last
    eof.End(at);
    Writer head;
    at = head.Begin(EMR_HEADER);
    head.Rect(TRect{0, 0, FWidth - 1, FHeight - 1});
    head.Rect(FFrame);
    head.U32(ENHMETA_SIGNATURE);
    head.U32(0x10000);
    const size_t totalAt = head.Size();
    head.U32(0);  // nBytes, below
    head.U32(FOut.Records() + 2);
    head.U16(static_cast<uint16_t>(std::min<size_t>(FSlots.size() + 1, 0xFFFF)));
    head.U16(0);
    head.U32(static_cast<uint32_t>(FDescription.size()));
    head.U32(FDescription.empty() ? 0 : sizeof(ENHMETAHEADER));
    head.U32(0);  // palette entries
    // A 96-dpi reference screen of 1920 x 1440 pixels (508 x 381 mm):
    // pixel and 0.01-mm sizes convert exactly.
    head.I32(1920);
    head.I32(1440);
    head.I32(508);
    head.I32(381);
    head.U32(0);
    head.U32(0);
    head.U32(0);
    head.I32(508000);
    head.I32(381000);
    if (!FDescription.empty()) head.Raw(FDescription.data(), FDescription.size() * 2);
    head.End(at);
    std::vector<uint8_t>& bytes = head.Bytes();
    bytes.insert(bytes.end(), FOut.Bytes().begin(), FOut.Bytes().end());
    bytes.insert(bytes.end(), eof.Bytes().begin(), eof.Bytes().end());
    const uint32_t total = static_cast<uint32_t>(bytes.size());
    std::memcpy(bytes.data() + totalAt, &total, 4);
    return std::move(bytes);
  }

  void Select(HGDIOBJ obj) override {
    const uint32_t index = Index(obj);
    if (index == 0) return;
    Simple(U_EMR_SELECTOBJECT, index);
  }

  void Value(uint32_t type, uint32_t v) override {
    switch (type) {
      case EMR_SAVEDC:
      case EMR_BEGINPATH:
      case EMR_ENDPATH:
      case EMR_ABORTPATH: {
        const size_t at = FOut.Begin(type);
        FOut.End(at);
        if (type == EMR_SAVEDC) FMappings.push_back(FMapping);
        return;
      }
      case EMR_FILLPATH:
      case EMR_STROKEPATH:
      case EMR_STROKEANDFILLPATH: {
        const size_t at = FOut.Begin(type);
        FOut.Rect(TRect{0, 0, FWidth - 1, FHeight - 1});
        FOut.End(at);
        return;
      }
      default: Simple(type, v);
    }
  }

  void RestoreDC(int relative) override {
    Simple(U_EMR_RESTOREDC, static_cast<uint32_t>(relative));
    const int depth = static_cast<int>(FMappings.size()), level = depth + relative;
    if (level >= 0 && level < depth) {
      FMapping = FMappings[static_cast<size_t>(level)];
      FMappings.resize(static_cast<size_t>(level));
    }
  }

  void Mapping() override {
    const State& s = FDC->st;
    if (s.mapMode != FMapping.mapMode) Simple(U_EMR_SETMAPMODE, static_cast<uint32_t>(s.mapMode));
    auto pair = [&](uint32_t type, int x, int y) {
      const size_t at = FOut.Begin(type);
      FOut.I32(x);
      FOut.I32(y);
      FOut.End(at);
    };
    if (s.winExt.cx != FMapping.winExt.cx || s.winExt.cy != FMapping.winExt.cy)
      pair(U_EMR_SETWINDOWEXTEX, s.winExt.cx, s.winExt.cy);
    if (s.vpExt.cx != FMapping.vpExt.cx || s.vpExt.cy != FMapping.vpExt.cy)
      pair(U_EMR_SETVIEWPORTEXTEX, s.vpExt.cx, s.vpExt.cy);
    if (s.winOrg.X != FMapping.winOrg.X || s.winOrg.Y != FMapping.winOrg.Y)
      pair(U_EMR_SETWINDOWORGEX, s.winOrg.X, s.winOrg.Y);
    if (s.vpOrg.X != FMapping.vpOrg.X || s.vpOrg.Y != FMapping.vpOrg.Y)
      pair(U_EMR_SETVIEWPORTORGEX, s.vpOrg.X, s.vpOrg.Y);
    FMapping = s;
  }

  void Clip() override {
    const State& s = FDC->st;
    const size_t at = FOut.Begin(U_EMR_EXTSELECTCLIPRGN);
    if (!s.hasClip) {
      FOut.U32(0);
      FOut.U32(RGN_COPY);
    } else {
      FOut.U32(static_cast<uint32_t>(emf::RegionSize(s.clip)));
      FOut.U32(RGN_COPY);
      emf::WriteRegion(FOut, s.clip);
    }
    FOut.End(at);
  }

  void Point(uint32_t type, int x, int y) override {
    const size_t at = FOut.Begin(type);
    FOut.I32(x);
    FOut.I32(y);
    FOut.End(at);
  }

  void Poly(uint32_t type, const TPoint* pts, int count) override {
    const size_t at = FOut.Begin(type);
    FOut.Rect(Bounds(pts, count));
    FOut.U32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      FOut.I32(pts[i].X);
      FOut.I32(pts[i].Y);
    }
    FOut.End(at);
  }

  void Box(uint32_t type, const TRect& r, int w, int h) override {
    const size_t at = FOut.Begin(type);
    FOut.Rect(r);
    if (type == EMR_ROUNDRECT) {
      FOut.I32(w);
      FOut.I32(h);
    }
    FOut.End(at);
  }

  void Region(uint32_t type, const QRegion& r, HBRUSH brush, int w, int h) override {
    const uint32_t brushIndex = type == EMR_INVERTRGN ? 0 : Index(brush);
    if (type != EMR_INVERTRGN && brushIndex == 0) return;
    if (AsRectangles(type, r, brushIndex, w, h)) return;
    const QRect b = r.boundingRect();
    const size_t at = FOut.Begin(type);
    FOut.Rect(TRect{b.left(), b.top(), b.left() + b.width() - 1, b.top() + b.height() - 1});
    FOut.U32(static_cast<uint32_t>(emf::RegionSize(r)));
    if (type != EMR_INVERTRGN) FOut.U32(brushIndex);
    if (type == EMR_FRAMERGN) {
      FOut.I32(w);
      FOut.I32(h);
    }
    emf::WriteRegion(FOut, r);
    FOut.End(at);
  }

  // Fills and one-pixel frames of an unmapped DC go out as rectangles
  // without a pen (their interior stops one pixel short, so each is one
  // pixel larger): every reader draws those, where region records are
  // often left out.
  bool AsRectangles(uint32_t type, const QRegion& r, uint32_t brushIndex, int w, int h) {
    const bool frame = type == EMR_FRAMERGN && w == 1 && h == 1;
    if ((type != EMR_FILLRGN && !frame) || FDC->st.mapMode != MM_TEXT || FDC->inPath || r.rectCount() > 64)
      return false;
    std::vector<QRect> parts;
    for (const QRect& q : r) {
      if (!frame) {
        parts.push_back(q);
        continue;
      }
      parts.push_back(QRect(q.left(), q.top(), q.width(), 1));
      parts.push_back(QRect(q.left(), q.bottom(), q.width(), 1));
      parts.push_back(QRect(q.left(), q.top() + 1, 1, q.height() - 2));
      parts.push_back(QRect(q.right(), q.top() + 1, 1, q.height() - 2));
    }
    const uint32_t pen = Index(FDC->st.pen), brush = Index(FDC->st.brush);
    const uint32_t nullPen = 0x80000000u | NULL_PEN;
    if (brush != brushIndex) Simple(U_EMR_SELECTOBJECT, brushIndex);
    if (pen != nullPen) Simple(U_EMR_SELECTOBJECT, nullPen);
    for (const QRect& q : parts)
      if (!q.isEmpty())
        Box(EMR_RECTANGLE, TRect{q.left(), q.top(), q.left() + q.width() + 1, q.top() + q.height() + 1}, 0, 0);
    if (pen != nullPen && pen != 0) Simple(U_EMR_SELECTOBJECT, pen);
    if (brush != brushIndex && brush != 0) Simple(U_EMR_SELECTOBJECT, brush);
    return true;
  }

  void PatBlt(int x, int y, int w, int h, DWORD rop) override { Blt(x, y, w, h, rop, nullptr, 0, 0, 0, 0); }

  void StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) override {
    DC* s = FindDC(src);
    if (!s || !s->Raster()) return;
    Blt(x, y, w, h, rop, s, sx, sy, sw, sh);
  }

  void Pixel(int x, int y, COLORREF c) override {
    const size_t at = FOut.Begin(U_EMR_SETPIXELV);
    FOut.I32(x);
    FOut.I32(y);
    FOut.U32(c & 0x00FFFFFF);
    FOut.End(at);
  }

  void Text(int x, int y, UINT options, const TRect* rect, const Char* text, int count, const int* dx) override {
    // Other readers place each character by its advance, so one is always
    // written: the caller's, or the font's own (rounded at each character's
    // end so that they add up to the line's width).
    std::vector<int32_t> adv = dx ? LogicalAdvances(dx, count) : emf::TextAdvances(FDC, text, count);
    // Our reader leaves the font's own advances to the font (which places
    // glyphs between pixels); a comment says these are the font's own. With
    // extra character spacing the advances carry it, so they are used.
    if (!dx && FDC->st.charExtra == 0) {
      const size_t mark = FOut.Begin(U_EMR_COMMENT);
      FOut.U32(8);
      FOut.U32(emf::kPrivateTag);
      FOut.U32(emf::kPrivateOwnAdvances);
      FOut.End(mark);
    }
    const size_t at = FOut.Begin(U_EMR_EXTTEXTOUTW);
    int64_t width = 0;
    for (int32_t a : adv) width += a;
    const TRect bounds =
        rect ? *rect : TRect{x, y, static_cast<int>(std::clamp<int64_t>(x + width, INT32_MIN, INT32_MAX)), y};
    FOut.Rect(bounds);
    FOut.U32(1);  // GM_COMPATIBLE
    FOut.F32(0);
    FOut.F32(0);
    // The text record: reference, count, string offset, options, rectangle, advances offset.
    const uint32_t fixed = 8 + 16 + 12 + 8 + 4 + 4 + 4 + 16 + 4;  // 76
    const uint32_t textBytes = static_cast<uint32_t>((count * 2 + 3) & ~3);
    FOut.I32(x);
    FOut.I32(y);
    FOut.U32(static_cast<uint32_t>(count));
    FOut.U32(fixed);
    FOut.U32(options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING));
    FOut.Rect(rect ? *rect : TRect{});
    FOut.U32(fixed + textBytes);
    FOut.Raw(text, static_cast<size_t>(count) * 2);
    FOut.Zeros(textBytes - static_cast<uint32_t>(count) * 2);
    for (int32_t a : adv) FOut.I32(a);
    FOut.End(at);
  }

  void TextLine(int64_t devX, int64_t devY, const QString& text, const QRect* clip) override {
    // A line of DrawText is text at its top-left corner, clipped to the
    // box, whatever the DC's text alignment.
    const State& s = FDC->st;
    const double sx = ScaleX(FDC), sy = ScaleY(FDC);
    auto lx = [&](int64_t d) { return SaturateInt32(RoundSaturated((double(d) - s.vpOrg.X) / sx) + s.winOrg.X); };
    auto ly = [&](int64_t d) { return SaturateInt32(RoundSaturated((double(d) - s.vpOrg.Y) / sy) + s.winOrg.Y); };
    const UINT align = s.textAlign;
    if (align != 0) Simple(U_EMR_SETTEXTALIGN, 0);
    TRect box;
    if (clip)
      box =
          TRect{lx(clip->left()), ly(clip->top()), lx(clip->left() + clip->width()), ly(clip->top() + clip->height())};
    Text(lx(devX), ly(devY), clip ? UINT(ETO_CLIPPED) : 0u, clip ? &box : nullptr,
         reinterpret_cast<const Char*>(text.utf16()), static_cast<int>(text.size()), nullptr);
    if (align != 0) Simple(U_EMR_SETTEXTALIGN, align);
  }

  void Private(uint32_t kind, const TRect& r, UINT a, UINT b) override {
    const size_t at = FOut.Begin(U_EMR_COMMENT);
    FOut.U32(32);  // data bytes
    FOut.U32(emf::kPrivateTag);
    FOut.U32(kind);
    FOut.Rect(r);
    FOut.U32(a);
    FOut.U32(b);
    FOut.End(at);
  }

 private:
  // A slot of the object table: the description it was made from (record
  // type and body after the index), bumped generation when it is reused.
  struct Slot {
    std::string key;
    uint64_t lastUse = 0;
    uint32_t generation = 0;
  };
  static constexpr size_t kMaxSlots = 4096;

  // The caller's advances place characters in device pixels; a text
  // record's are in logical units, each character's end scaled from the
  // line's start so that rounding does not add up.
  std::vector<int32_t> LogicalAdvances(const int* dx, int count) const {
    std::vector<int32_t> adv(dx, dx + count);
    const double scale = std::abs(ScaleX(FDC));
    if (scale != 1 && scale != 0) emf::ScaleAdvances(adv, 1, scale);
    return adv;
  }

  void Simple(uint32_t type, uint32_t v) {
    const size_t at = FOut.Begin(type);
    FOut.U32(v);
    FOut.End(at);
  }

  // The create record (type and body after the index) that makes obj.
  bool Describe(HGDIOBJ obj, uint32_t& type, Writer& body, Writer& tail) {
    Object* o = Find(obj);
    if (!o) return false;
    switch (o->type) {
      case OBJ_PEN:
      case OBJ_EXTPEN: {
        auto* p = static_cast<Pen*>(o);
        const COLORREF color = p->dcPen ? FDC->st.dcPenColor : p->color;
        if (!p->ext && p->user.empty()) {
          type = U_EMR_CREATEPEN;
          body.U32(p->style);
          body.I32(p->width);
          body.I32(0);
          body.U32(color);
          return true;
        }
        type = U_EMR_EXTCREATEPEN;
        body.U32(0);  // no brush bitmap
        body.U32(0);
        body.U32(0);
        body.U32(0);
        body.U32(p->style);
        body.U32(static_cast<uint32_t>(p->width));
        body.U32(p->brush.lbStyle);
        body.U32(color);
        body.U32(static_cast<uint32_t>(p->brush.lbHatch));
        body.U32(static_cast<uint32_t>(p->user.size()));
        for (DWORD d : p->user) body.U32(d);
        return true;
      }
      case OBJ_BRUSH: {
        auto* b = static_cast<Brush*>(o);
        if (b->lb.lbStyle == BS_PATTERN && !b->pattern.isNull()) {
          type = U_EMR_CREATEDIBPATTERNBRUSHPT;
          uint32_t bitsOffset = 0;
          std::vector<uint8_t> dib = emf::Dib(b->pattern, false, bitsOffset);
          const uint32_t head = 8 + 4 + 4 * 5;  // record start to the bitmap
          body.U32(0);                          // DIB_RGB_COLORS
          body.U32(head);
          body.U32(bitsOffset);
          body.U32(head + bitsOffset);
          body.U32(static_cast<uint32_t>(dib.size() - bitsOffset));
          tail.Raw(dib.data(), dib.size());
          return true;
        }
        type = U_EMR_CREATEBRUSHINDIRECT;
        body.U32(b->lb.lbStyle == BS_PATTERN ? BS_SOLID : b->lb.lbStyle);
        body.U32(b->dcBrush ? FDC->st.dcBrushColor : b->lb.lbColor);
        body.U32(static_cast<uint32_t>(b->lb.lbHatch));
        return true;
      }
      case OBJ_FONT: {
        const LOGFONT& lf = static_cast<Font*>(o)->lf;
        type = U_EMR_EXTCREATEFONTINDIRECTW;
        body.I32(lf.lfHeight);
        body.I32(lf.lfWidth);
        body.I32(lf.lfEscapement);
        body.I32(lf.lfOrientation);
        body.I32(lf.lfWeight);
        const uint8_t bytes[8] = {lf.lfItalic,       lf.lfUnderline,     lf.lfStrikeOut, lf.lfCharSet,
                                  lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality,   lf.lfPitchAndFamily};
        body.Raw(bytes, 8);
        body.Raw(lf.lfFaceName, sizeof(lf.lfFaceName));
        body.Zeros(320 - 92);  // full name, style, script and panose: unknown
        return true;
      }
      default: return false;
    }
  }

  // The table index of obj (stock objects by their stock number), writing
  // its create record first when the table does not hold it as it is now.
  uint32_t Index(HGDIOBJ obj) {
    Object* o = Find(obj);
    if (!o) return 0;
    if (o->stock) {
      for (int i = 0; i <= DC_PEN; ++i) {
        if (i == DC_BRUSH || i == DC_PEN) continue;  // their colour is the DC's: recorded as made
        if (Stock(i) == obj) return 0x80000000u | static_cast<uint32_t>(i);
      }
    }
    // Objects do not change and handles are never reused, so a handle once
    // described keeps its slot while the slot holds that description.
    const bool dcColour = (o->type == OBJ_BRUSH && static_cast<Brush*>(o)->dcBrush) ||
                          ((o->type == OBJ_PEN || o->type == OBJ_EXTPEN) && static_cast<Pen*>(o)->dcPen);
    if (!dcColour) {
      auto hit = FByHandle.find(obj);
      if (hit != FByHandle.end() && FSlots[hit->second.first].generation == hit->second.second) {
        FSlots[hit->second.first].lastUse = ++FClock;
        return hit->second.first + 1;
      }
    }
    uint32_t type = 0;
    Writer body, tail;
    if (!Describe(obj, type, body, tail)) return 0;
    body.Raw(tail.Bytes().data(), tail.Size());
    std::string key(reinterpret_cast<const char*>(&type), 4);
    key.append(reinterpret_cast<const char*>(body.Bytes().data()), body.Size());
    // Objects that look alike share one slot: the reader makes each once.
    uint32_t slot;
    auto same = FByDescription.find(key);
    if (same != FByDescription.end()) {
      slot = same->second;
    } else {
      if (FSlots.size() < kMaxSlots) {
        slot = static_cast<uint32_t>(FSlots.size());
        FSlots.emplace_back();
      } else {
        // The slot used longest ago makes room; the reader keeps an object
        // it deletes alive while a DC still holds it.
        slot = 0;
        for (uint32_t i = 1; i < FSlots.size(); ++i)
          if (FSlots[i].lastUse < FSlots[slot].lastUse) slot = i;
        FByDescription.erase(FSlots[slot].key);
        ++FSlots[slot].generation;
        Simple(U_EMR_DELETEOBJECT, slot + 1);
      }
      const size_t at = FOut.Begin(type);
      FOut.U32(slot + 1);
      FOut.Raw(body.Bytes().data(), body.Size());
      FOut.End(at);
      FSlots[slot].key = key;
      FByDescription.emplace(std::move(key), slot);
    }
    FSlots[slot].lastUse = ++FClock;
    if (!dcColour) FByHandle[obj] = {slot, FSlots[slot].generation};
    return slot + 1;
  }

  void Blt(int x, int y, int w, int h, DWORD rop, DC* s, int sx, int sy, int sw, int sh) {
    std::vector<uint8_t> dib;
    uint32_t bitsOffset = 0;
    int srcW = 0, srcH = 0, srcX = 0, srcY = 0;
    if (s) {
      QRect sr = ToDeviceRect(s, sx, sy, int64_t(sx) + sw, int64_t(sy) + sh);
      if (sr.isEmpty() || int64_t(sr.width()) * sr.height() > (int64_t(1) << 26)) return;
      gdi::NeedPixels(s);
      EndPainter(s);
      // Only the source's own pixels are copied: a source area reaching past
      // them (a few bytes of a record can name millions of pixels) gives its
      // part of the destination, which keeps what it had outside it.
      const QRect cut = s->image ? sr.intersected(s->image->rect()) : QRect();
      if (cut.isEmpty()) return;
      if (cut != sr) {
        const auto part = [](int& At, int& Size, int From, int To, int Whole, bool Mirrored) {
          const double a = double(Mirrored ? Whole - To : From) / Whole,
                       b = double(Mirrored ? Whole - From : To) / Whole;
          const int start = static_cast<int>(std::lround(Size * a)), end = static_cast<int>(std::lround(Size * b));
          At += start;
          Size = end - start;
        };
        part(x, w, cut.left() - sr.left(), cut.right() + 1 - sr.left(), sr.width(), sw < 0);
        part(y, h, cut.top() - sr.top(), cut.bottom() + 1 - sr.top(), sr.height(), sh < 0);
        sr = cut;
      }
      dib = emf::Dib(s->image->copy(sr), s->Mono(), bitsOffset);
      if (dib.empty()) return;
      // The copied pixels are the source now; the signs keep a mirroring.
      srcW = sw < 0 ? -sr.width() : sr.width();
      srcH = sh < 0 ? -sr.height() : sr.height();
      srcX = sw < 0 ? sr.width() : 0;
      srcY = sh < 0 ? sr.height() : 0;
    }
    const uint32_t fixed = 8 + 16 + 8 + 8 + 4 + 8 + 24 + 4 + 4 + 4 * 4 + 8;  // 108
    const size_t at = FOut.Begin(U_EMR_STRETCHBLT);
    FOut.Rect(TRect{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w) - 1, std::max(y, y + h) - 1});
    FOut.I32(x);
    FOut.I32(y);
    FOut.I32(w);
    FOut.I32(h);
    FOut.U32(rop);
    FOut.I32(srcX);
    FOut.I32(srcY);
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    FOut.Raw(identity, sizeof(identity));
    FOut.U32(s ? s->st.bkColor & 0x00FFFFFF : 0);
    FOut.U32(0);  // DIB_RGB_COLORS
    FOut.U32(s ? fixed : 0);
    FOut.U32(s ? bitsOffset : 0);
    FOut.U32(s ? fixed + bitsOffset : 0);
    FOut.U32(s ? static_cast<uint32_t>(dib.size() - bitsOffset) : 0);
    FOut.I32(srcW);
    FOut.I32(srcH);
    if (s) FOut.Raw(dib.data(), dib.size());
    FOut.End(at);
  }

  DC* FDC;
  int FWidth, FHeight;   // the picture in reference pixels
  bool FPixels = false;  // FImage holds them (else it is the placeholder)
  QImage FImage;
  TRect FFrame;
  String FDescription;
  Writer FOut;
  std::vector<Slot> FSlots;
  std::unordered_map<std::string, uint32_t> FByDescription;
  std::unordered_map<HGDIOBJ, std::pair<uint32_t, uint32_t>> FByHandle;  // slot and its generation
  uint64_t FClock = 0;
  State FMapping;                // the mapping as recorded so far
  std::vector<State> FMappings;  // ... at each SaveDC
};

}  // namespace
}  // namespace kelbox::gdi

namespace kelbox::emf {

uint64_t RecordingPixelsMade() { return gdi::gRecordingPixels; }

std::vector<int32_t> TextAdvances(gdi::DC* dc, const Char* text, int count) {
  std::vector<int32_t> adv(static_cast<size_t>(std::max(count, 0)));
  if (count <= 0) return adv;
  // Measured in the font as the DC draws it: scaled with the mapping.
  QFont f = gdi::CurrentFont(dc)->qfont;
  const double sy = std::abs(gdi::ScaleY(dc));
  if (sy != 1.0)
    f.setPixelSize(static_cast<int>(std::clamp<int64_t>(gdi::RoundSaturated(f.pixelSize() * sy), 1, 1 << 15)));
  const QFontMetricsF m(f);
  const QString s = QString::fromUtf16(text, count);
  const double scale = std::max(std::abs(gdi::ScaleX(dc)), 1e-9);
  int64_t prev = 0;
  for (int i = 0; i < count; ++i) {
    const double end = m.horizontalAdvance(s, i + 1) + double(dc->st.charExtra) * (i + 1);
    const int64_t at = std::llround(end / scale);
    adv[static_cast<size_t>(i)] = static_cast<int32_t>(at - prev);
    prev = at;
  }
  return adv;
}

void ScaleAdvances(std::vector<int32_t>& adv, double num, double den) {
  int64_t sum = 0, prev = 0;
  for (int32_t& a : adv) {
    sum += a;
    const int64_t end = gdi::RoundSaturated(double(sum) * num / den);
    a = SaturateInt32(end - prev);
    prev = end;
  }
}

}  // namespace kelbox::emf

namespace kelbox {
using namespace gdi;

HDC CreateEnhMetaFile(HDC ref, const TRect* frame, const String& description) {
  if (ref && !FindDC(ref)) return nullptr;
  const int dpiX = ref ? GetDeviceCaps(ref, LOGPIXELSX) : emf::kRefDpi;
  const int dpiY = ref ? GetDeviceCaps(ref, LOGPIXELSY) : emf::kRefDpi;
  TRect f = frame ? *frame : TRect{0, 0, MulDiv(1920, 2540, emf::kRefDpi), MulDiv(1440, 2540, emf::kRefDpi)};
  // The reference image covers the frame in pixels of the reference device.
  const int64_t w = std::max<int64_t>(1, MulDiv(f.Right - f.Left, dpiX, 2540));
  const int64_t h = std::max<int64_t>(1, MulDiv(f.Bottom - f.Top, dpiY, 2540));
  // A caller that needs any frame of stored bytes fits it first (FitGraphicSize).
  if (w > MaxGraphicSide || h > MaxGraphicSide || w * h > MaxGraphicPixels) return nullptr;
  auto dc = std::make_unique<DC>();
  auto rec = std::make_unique<EmfRecorder>(dc.get(), static_cast<int>(w), static_cast<int>(h), f, description);
  dc->image = rec->Image();
  dc->extent = QSize(static_cast<int>(w), static_cast<int>(h));
  dc->dpiX = dpiX;
  dc->dpiY = dpiY;
  dc->recorder = std::move(rec);
  return AddDC(std::move(dc));
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  DC* dc = FindDC(hdc);
  if (!dc || !dc->recorder) return nullptr;
  std::vector<uint8_t> bits = static_cast<EmfRecorder*>(dc->recorder.get())->Finish();
  DeleteDC(hdc);
  return emf::Add(std::move(bits));
}

}  // namespace kelbox
