// Windows metafiles played onto a DC, and read into enhanced metafiles by
// playing them onto a recording DC. Every record's length is checked
// against the bytes before its parameters are read.
#include <QRegion>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/graphics/BmpCodec.h"
#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/WmfRecords.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::wmf {

namespace {

using emf::I16At;
using emf::U16At;
using emf::U32At;

// In bytes. Sound accepts only a header of 9 words, so 9 * 2 = 18 is where it and Window find the
// first record; Run works out the same place from the header itself.
constexpr size_t kHeader = 18;

// Picks the code page that a font's face name and its text bytes are decoded with. A charset not
// listed falls to 936, as does text drawn with a font this player did not make.
int CodePageOf(uint8_t charset) {
  switch (charset) {
    case SHIFTJIS_CHARSET: return 932;
    case HANGEUL_CHARSET: return 949;
    case CHINESEBIG5_CHARSET: return 950;
    case ANSI_CHARSET: return 1252;
    default: return 936;  // GB2312 and the process's own code page
  }
}

// Plays the records of one metafile onto a DC it borrows. Objects the file creates are numbered by
// slot, and later records name them by that number, so every creating record must fill a slot even
// when it fails. All objects made live until the player goes.
class Player {
 public:
  Player(HDC hdc) : FHdc(hdc) {}
  // A live slot may be null after a delete record and is tested; FRetired only ever receives
  // objects that were not null.
  ~Player() {
    for (HGDIOBJ o : FObjects)
      if (o) DeleteObject(o);
    for (HGDIOBJ o : FRetired) DeleteObject(o);
  }

  // Expects at least a whole header, as it reads the header's length without testing size. Records
  // before a bad length have been played by the time it stops. A record of 5 words at byte 18 is
  // followed by the next at byte 28.
  void Run(const uint8_t* d, size_t size) {
    const size_t headerWords = U16At(d, 2);
    for (size_t at = headerWords * 2; at + 6 <= size;) {
      const uint32_t words = U32At(d, at);
      const uint16_t fn = U16At(d, at + 4);
      // Three words are the length and function fields alone, so a smaller count is malformed, and
      // a count of 0 would loop here for ever. The remaining bytes are halved instead of doubling
      // words, which could overflow 32 bits.
      if (words < 3 || words > (size - at) / 2) return;
      if (fn == 0) return;  // META_EOF
      Record(d + at, size_t(words) * 2, fn);
      at += size_t(words) * 2;
    }
  }

 private:
  // The lowest free slot takes a new object, as the format defines.
  void Add(HGDIOBJ obj) {
    // With slots 0, 1 and 2 taken and 1 deleted, the next object goes into 1, not 3. Any other
    // choice would shift the numbers the later records use.
    auto it = std::find(FObjects.begin(), FObjects.end(), nullptr);
    if (it == FObjects.end()) {
      // Records name a slot with 16 bits. An object past the limit gets no slot, so nothing would
      // own it and it is deleted at once.
      if (FObjects.size() >= 0xFFFF) {
        if (obj) DeleteObject(obj);
        return;
      }
      FObjects.push_back(obj);
      it = FObjects.end() - 1;
    } else {
      *it = obj;
    }
    // A slot is taken even by an object this layer cannot make (a stock
    // stand-in, which deleting leaves alone).
    if (!obj) *it = GetStockObject(NULL_BRUSH);
  }
  // Null for a number past the table or a slot already emptied; callers test for it, since the
  // number comes straight from the file.
  HGDIOBJ Object(size_t i) { return i < FObjects.size() ? FObjects[i] : nullptr; }

  // r starts at the record's length field and n is its size in bytes, so parameters begin at byte
  // 6: n = 14 gives 4 of them. p, u and color do not check their index, so need must come first. A
  // record too short for its parameters is skipped, except that creating ones still take a slot.
  void Record(const uint8_t* r, size_t n, uint16_t fn) {
    const size_t params = (n - 6) / 2;
    auto p = [&](size_t i) { return I16At(r, 6 + 2 * i); };
    auto u = [&](size_t i) { return U16At(r, 6 + 2 * i); };
    // Two words, the low one first: 0x3412 then 0x0056 gives 0x00563412. Colours are masked to 24
    // bits where used, while raster operations keep all 32.
    auto color = [&](size_t i) { return COLORREF(u(i)) | (COLORREF(u(i + 1)) << 16); };
    auto need = [&](size_t k) { return params >= k; };
    switch (fn) {
      case 0x0201:
        if (need(2)) SetBkColor(FHdc, color(0) & 0xFFFFFF);
        break;
      case 0x0102:
        if (need(1)) SetBkMode(FHdc, p(0));
        break;
      case 0x0103:
        if (need(1)) SetMapMode(FHdc, p(0));
        break;
      case 0x0104:
        if (need(1)) SetROP2(FHdc, p(0));
        break;
      case 0x0106:
        if (need(1)) SetPolyFillMode(FHdc, p(0));
        break;
      case 0x0107:
        if (need(1)) SetStretchBltMode(FHdc, p(0));
        break;
      case 0x0108:
        if (need(1)) SetTextCharacterExtra(FHdc, p(0));
        break;
      case 0x0209:
        if (need(2)) SetTextColor(FHdc, color(0) & 0xFFFFFF);
        break;
      case 0x012E:
        if (need(1)) SetTextAlign(FHdc, u(0));
        break;
      // Parameters are stored in reverse of the call's order, y before x, hence p(1) before p(0)
      // here and in the records below.
      case 0x020B:
        if (need(2)) SetWindowOrgEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x020C:
        if (need(2)) SetWindowExtEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x020D:
        if (need(2)) SetViewportOrgEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x020E:
        if (need(2)) SetViewportExtEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x020F:
        if (need(2)) OffsetWindowOrgEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x0211:
        if (need(2)) OffsetViewportOrgEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x0213:
        if (need(2)) LineTo(FHdc, p(1), p(0));
        break;
      case 0x0214:
        if (need(2)) MoveToEx(FHdc, p(1), p(0), nullptr);
        break;
      case 0x0220:
        if (need(2)) OffsetClipRgn(FHdc, p(1), p(0));
        break;
      case 0x0415:
        if (need(4)) ExcludeClipRect(FHdc, p(3), p(2), p(1), p(0));
        break;
      case 0x0416:
        if (need(4)) IntersectClipRect(FHdc, p(3), p(2), p(1), p(0));
        break;
      case 0x0418:
        if (need(4)) Ellipse(FHdc, p(3), p(2), p(1), p(0));
        break;
      case 0x041B:
        if (need(4)) Rectangle(FHdc, p(3), p(2), p(1), p(0));
        break;
      case 0x061C:
        if (need(6)) RoundRect(FHdc, p(5), p(4), p(3), p(2), p(1), p(0));
        break;
      // The colour takes words 0 and 1, leaving y in p(2) and x in p(3).
      case 0x041F:
        if (need(4)) SetPixel(FHdc, p(3), p(2), color(0) & 0xFFFFFF);
        break;
      case 0x001E:
        SaveDC(FHdc);
        ++FSaved;
        break;
      // Only relative restores are followed. With FSaved at 3, -2 restores two levels and leaves
      // 1; -4 would reach past the saves made here and is ignored, as are zero and positive
      // levels.
      case 0x0127:
        // Never below the caller's own state.
        if (need(1) && p(0) < 0 && -p(0) <= FSaved) {
          RestoreDC(FHdc, p(0));
          FSaved += p(0);
        }
        break;
      case 0x0324:
      case 0x0325: {
        if (!need(1)) break;
        const int count = p(0);
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Three points need 1 + 6 = 7 words.
        if (count < 0 || !need(1 + 2 * size_t(count))) break;
        std::vector<TPoint> pts(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) pts[size_t(i)] = TPoint{p(1 + 2 * size_t(i)), p(2 + 2 * size_t(i))};
        if (fn == 0x0324) Polygon(FHdc, pts.data(), count);
        else Polyline(FHdc, pts.data(), count);
        break;
      }
      case 0x0538: {  // META_POLYPOLYGON
        if (!need(1)) break;
        const size_t polys = u(0);
        if (!need(1 + polys)) break;
        size_t total = 0;
        for (size_t i = 0; i < polys; ++i) total += u(1 + i);
        // All counts come first, then all points, so the whole record is checked once before
        // anything is drawn. Polygons of 3 and 4 points need 1 + 2 + 14 = 17 words, with the first
        // point at word 3.
        if (!need(1 + polys + 2 * total)) break;
        size_t at = 1 + polys;
        for (size_t i = 0; i < polys; ++i) {
          std::vector<TPoint> pts(u(1 + i));
          for (TPoint& q : pts) {
            q = TPoint{p(at), p(at + 1)};
            at += 2;
          }
          Polygon(FHdc, pts.data(), static_cast<int>(pts.size()));
        }
        break;
      }
      case 0x0521: {  // META_TEXTOUT: count, string, y, x
        if (!need(1)) break;
        // The string is padded to a whole word: 5 bytes take 3 words, which puts y at p(4) and x
        // at p(5).
        const size_t count = u(0), words = (count + 1) / 2;
        if (!need(1 + words + 2)) break;
        Text(p(2 + words), p(1 + words), 0, nullptr, r + 8, count, nullptr);
        break;
      }
      case 0x0A32: {  // META_EXTTEXTOUT: y, x, count, options, [rect], string, [dx]
        if (!need(4)) break;
        const size_t count = u(2);
        const UINT options = u(3);
        // The four rectangle words are there only when one of these flags is set; without them the
        // string starts at word 4 instead of 8.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        size_t at = 4;
        TRect rect;
        if (hasRect) {
          if (!need(8)) break;
          rect = TRect{p(4), p(5), p(6), p(7)};
          at = 8;
        }
        const size_t words = (count + 1) / 2;
        if (!need(at + words)) break;
        const uint8_t* text = r + 6 + 2 * at;
        std::vector<int> dx;
        // Advances are optional and known only by the room left for them. Three bytes of text
        // without a rectangle fill words 4 and 5, so advances would be words 6 to 8 and the record
        // needs 9. A shorter one is drawn with the font's own spacing.
        if (need(at + words + count)) {
          dx.resize(count);
          for (size_t i = 0; i < count; ++i) dx[i] = p(at + words + i);
        }
        Text(p(1), p(0), options, hasRect ? &rect : nullptr, text, count, dx.empty() ? nullptr : dx.data());
        break;
      }
      case 0x02FA: {  // META_CREATEPENINDIRECT: style, width (x, y), colour
        if (!need(5)) {
          Add(nullptr);
          break;
        }
        // p(2), the y part of the width, is not used; the colour starts at word 3, which is why 5
        // words are needed.
        Add(CreatePen(u(0), p(1), color(3) & 0xFFFFFF));
        break;
      }
      case 0x02FC: {  // META_CREATEBRUSHINDIRECT: style, colour, hatch
        if (!need(4)) {
          Add(nullptr);
          break;
        }
        LOGBRUSH lb;
        lb.lbStyle = u(0);
        lb.lbColor = color(1) & 0xFFFFFF;
        lb.lbHatch = u(3);
        // Any style but these three is drawn as a solid brush of the record's colour, since a
        // pattern would need a bitmap that this record does not carry.
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
        Add(CreateBrushIndirect(&lb));
        break;
      }
      case 0x02FB: {  // META_CREATEFONTINDIRECT
        // Nine words end at byte 24, exactly where the face name starts, so a font without a name
        // still passes. The name runs to a zero byte, 32 bytes or the record's end, whichever is
        // first.
        if (!need(9)) {
          Add(nullptr);
          break;
        }
        LOGFONT lf;
        lf.lfHeight = p(0);
        lf.lfWidth = p(1);
        lf.lfEscapement = p(2);
        lf.lfOrientation = p(3);
        lf.lfWeight = p(4);
        const uint8_t* b = r + 16;
        lf.lfItalic = b[0];
        lf.lfUnderline = b[1];
        lf.lfStrikeOut = b[2];
        lf.lfCharSet = b[3];
        lf.lfOutPrecision = b[4];
        lf.lfClipPrecision = b[5];
        lf.lfQuality = b[6];
        lf.lfPitchAndFamily = b[7];
        AnsiString face;
        for (size_t i = 24; i < n && i < 24 + 32 && r[i]; ++i) face += static_cast<char>(r[i]);
        SetLogFontFaceName(lf, AnsiToString(face, CodePageOf(lf.lfCharSet)));
        HFONT f = CreateFontIndirect(&lf);
        // Remembered by handle, so that Text can find the code page from whichever font is
        // selected when a string is drawn.
        if (f) FCharsets[f] = lf.lfCharSet;
        Add(f);
        break;
      }
      case 0x0142: {  // META_DIBCREATEPATTERNBRUSH: style, usage, DIB
        HGDIOBJ brush = nullptr;
        if (need(2)) {
          // The DIB follows two words, at byte 10; need(2) keeps n - 10 from wrapping below zero.
          // As in GDI, the brush does not need the bitmap once it is made.
          if (HBITMAP b = Dib(r + 10, n - 10)) {
            brush = CreatePatternBrush(b);
            DeleteObject(b);
          }
        }
        Add(brush);
        break;
      }
      case 0x01F9:  // META_CREATEPATTERNBRUSH (device-dependent bitmap): a slot only
      case 0x00F7:  // META_CREATEPALETTE: colours are true colour here
        Add(nullptr);
        break;
      case 0x06FF: Add(Region(r, n)); break;
      case 0x012D:
        if (need(1)) {
          HGDIOBJ o = Object(u(0));
          // A region is made the clip region; pens, brushes and fonts are selected in the usual
          // way.
          if (o && GetObjectType(o) == OBJ_REGION) SelectClipRgn(FHdc, static_cast<HRGN>(o));
          else if (o) SelectObject(FHdc, o);
        }
        break;
      case 0x012C:
        if (need(1)) {
          HGDIOBJ o = Object(u(0));
          // An empty slot or an object of another kind gives a null region, which removes the
          // clipping.
          SelectClipRgn(FHdc, o && GetObjectType(o) == OBJ_REGION ? static_cast<HRGN>(o) : nullptr);
        }
        break;
      // The slot is freed at once, but the object is kept until the player goes: it may still be
      // selected into the DC, and a handle still in use cannot be given to a new object and
      // confused with its entry in FCharsets.
      case 0x01F0:
        if (need(1) && u(0) < FObjects.size() && FObjects[u(0)]) {
          FRetired.push_back(FObjects[u(0)]);
          FObjects[u(0)] = nullptr;
        }
        break;
      case 0x0228:  // META_FILLREGION: region, brush
        if (need(2)) {
          HGDIOBJ rg = Object(u(0)), br = Object(u(1));
          if (rg && br) FillRgn(FHdc, static_cast<HRGN>(rg), static_cast<HBRUSH>(br));
        }
        break;
      case 0x0429:  // META_FRAMEREGION: region, brush, height, width
        if (need(4)) {
          HGDIOBJ rg = Object(u(0)), br = Object(u(1));
          if (rg && br) FrameRgn(FHdc, static_cast<HRGN>(rg), static_cast<HBRUSH>(br), p(3), p(2));
        }
        break;
      case 0x012A:
        if (need(1))
          if (HGDIOBJ rg = Object(u(0))) InvertRgn(FHdc, static_cast<HRGN>(rg));
        break;
      case 0x061D:  // META_PATBLT: rop, height, width, y, x
        if (need(6)) PatBlt(FHdc, p(5), p(4), p(3), p(2), color(0));
        break;
      case 0x0F43:  // META_STRETCHDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
        // The usage word after the raster operation moves every later parameter one place on from
        // those of 0x0B41. The 11 words end at byte 28, where the DIB starts.
        if (need(11)) Blit(p(10), p(9), p(8), p(7), p(5), p(4), p(3), p(2), color(0), r + 28, n - 28);
        break;
      case 0x0B41:  // META_DIBSTRETCHBLT: rop, srcH, srcW, ySrc, xSrc, destH, destW, yDst, xDst, DIB
        if (need(10)) Blit(p(9), p(8), p(7), p(6), p(4), p(3), p(2), p(1), color(0), r + 26, n - 26);
        break;
      case 0x0940:  // META_DIBBITBLT: rop, ySrc, xSrc, height, width, yDst, xDst, DIB
        // This record has no source size, so the width p(5) and height p(4) serve for both
        // rectangles and nothing is stretched.
        if (need(8)) Blit(p(7), p(6), p(5), p(4), p(3), p(2), p(5), p(4), color(0), r + 22, n - 22);
        break;
      default: break;
    }
  }

  // Decodes the bytes by the charset of the selected font, then draws them. count and dx are in
  // bytes, while ExtTextOut wants characters, so the advances are regrouped.
  void Text(int x, int y, UINT options, const TRect* rect, const uint8_t* bytes, size_t count, const int* dx) {
    int cp = 936;
    if (HGDIOBJ f = GetCurrentObject(FHdc, OBJ_FONT)) {
      auto it = FCharsets.find(f);
      if (it != FCharsets.end()) cp = CodePageOf(it->second);
    }
    const String s = AnsiToString(AnsiString(reinterpret_cast<const char*>(bytes), count), cp);
    // Advances are given per byte (a double-byte character takes the sum of
    // its two) in logical units, and the DC places characters in device
    // pixels.
    std::vector<int> adv;
    if (dx) {
      size_t b = 0;
      for (Char c : s) {
        // Encoding a character again tells how many bytes it came from. Under 936, a one-byte
        // character followed by a two-byte one with dx 8, 9, 9 gives 8 and 18. The test of b keeps
        // the sum inside dx if the lengths do not match.
        const size_t len = StringToAnsi(String(1, c), cp).size();
        int sum = 0;
        for (size_t k = 0; k < len && b < count; ++k) sum += dx[b++];
        adv.push_back(sum);
      }
      emf::ScaleAdvances(adv, std::abs(gdi::ScaleX(gdi::FindDC(FHdc))), 1);
    }
    // Other option bits from the file are dropped. Advances are passed only when there is exactly
    // one for each character.
    ExtTextOut(FHdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, s.data(), static_cast<int>(s.size()),
               adv.size() == s.size() && !adv.empty() ? adv.data() : nullptr);
  }

  // Gives a new bitmap the caller must delete, or null when the bytes are too few or do not
  // decode. Catching the exception here lets a bad picture cost its own record and not the rest of
  // the metafile.
  HBITMAP Dib(const uint8_t* d, size_t n) {
    if (n < 40) return nullptr;
    try {
      const bmp::Dib dib = bmp::DecodeDib(d, n, -1, false, false);
      return CreateBitmapFromImage(dib.Image.convertToFormat(QImage::Format_RGB32));
    } catch (const Exception&) {
      return nullptr;
    }
  }

  void Blit(int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop, const uint8_t* d, size_t n) {
    HBITMAP b = Dib(d, n);
    if (!b) return;
    HDC mem = CreateCompatibleDC(FHdc);
    HGDIOBJ old = SelectObject(mem, b);
    // Rows of a bottom-up DIB count from the bottom in the source rectangle.
    const int rows = GetBitmapImage(b)->height();
    // For a DIB of 100 rows, a source of 20 rows from sy = 10 starts at row 100 - 10 - 20 = 70
    // from the top.
    StretchBlt(FHdc, x, y, w, h, mem, sx, rows - sy - sh, sw, sh, rop);
    // The bitmap is taken out of the DC before either is deleted, as GDI does not delete a bitmap
    // that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
  }

  // META_CREATEREGION: a region object of scans (top, bottom, left/right pairs).
  HGDIOBJ Region(const uint8_t* r, size_t n) {
    if (n < 6 + 22) return nullptr;
    const size_t scans = U16At(r, 6 + 10);
    QRegion out;
    size_t at = 6 + 22;
    for (size_t i = 0; i < scans; ++i) {
      if (at + 6 > n) break;
      const size_t count = U16At(r, at);
      const int top = I16At(r, at + 2), bottom = I16At(r, at + 4);
      // A scan is its count, top and bottom, then count x values and the count once more: two
      // values make 6 + 4 + 2 = 12 bytes. A scan cut short ends the loop, and the region keeps
      // those read before it.
      if (at + 6 + count * 2 + 2 > n) break;
      for (size_t k = 0; k + 1 < count; k += 2) {
        const int l = I16At(r, at + 6 + 2 * k), rr = I16At(r, at + 8 + 2 * k);
        // Empty or reversed spans add nothing.
        if (rr > l && bottom > top) out += QRect(l, top, rr - l, bottom - top);
      }
      at += 6 + count * 2 + 2;
    }
    return CreateRgnFromQRegion(out);
  }

  HDC FHdc;
  // Indexed by the file's object numbers; null marks a slot free for reuse.
  std::vector<HGDIOBJ> FObjects;
  std::vector<HGDIOBJ> FRetired;
  std::map<HGDIOBJ, uint8_t> FCharsets;
  // Saves made by the file and not yet restored, never below zero.
  int FSaved = 0;
};

}  // namespace

// Tells whether the header is of a known kind and each record up to the end fits in the data,
// without looking at parameters. An end record is not required, but without one the records must
// fill size exactly.
bool Sound(const uint8_t* d, size_t size) {
  if (!d || size < kHeader) return false;
  const uint16_t type = U16At(d, 0), headerWords = U16At(d, 2), version = U16At(d, 4);
  if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0300 && version != 0x0100)) return false;
  for (size_t at = kHeader; at < size;) {
    if (size - at < 6) return false;
    const uint32_t words = U32At(d, at);
    if (words < 3 || words > (size - at) / 2) return false;
    if (U16At(d, at + 4) == 0) return true;  // META_EOF ends the records
    at += size_t(words) * 2;
  }
  return true;
}

// Finds the first window origin and first window extents in the file, each stored y before x. Only
// the extents are required; without them it answers false and leaves window alone. Extents may be
// negative, so the rectangle's right or bottom can lie before its left or top.
bool Window(const uint8_t* d, size_t size, TRect& window) {
  bool org = false, ext = false;
  TPoint o;
  TSize e;
  for (size_t at = kHeader; at + 6 <= size;) {
    const uint32_t words = U32At(d, at);
    const uint16_t fn = U16At(d, at + 4);
    if (words < 3 || words > (size - at) / 2 || fn == 0) break;
    if (words >= 5 && fn == 0x020B && !org) {
      o = TPoint{I16At(d, at + 8), I16At(d, at + 6)};
      org = true;
    } else if (words >= 5 && fn == 0x020C && !ext) {
      e = TSize{I16At(d, at + 8), I16At(d, at + 6)};
      ext = true;
    }
    at += size_t(words) * 2;
  }
  if (!ext) return false;
  window = TRect{o.X, o.Y, o.X + e.cx, o.Y + e.cy};
  return true;
}

// The data should have passed Sound first, as Run trusts the header. Objects the file made are
// deleted on return, but mapping, colours and unmatched saves stay on hdc.
void Play(HDC hdc, const uint8_t* data, size_t size) {
  Player p(hdc);
  p.Run(data, size);
}

}  // namespace kelbox::wmf

namespace kelbox {

// Checks the data, settles a frame in hundredths of a millimetre, then plays the records onto a
// recording DC of that frame. Answers null for malformed data, an unusable reference resolution or
// a recording that cannot start.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC ref, const METAFILEPICT* pict) {
  if (!wmf::Sound(data, size)) return nullptr;
  TRect window{0, 0, 0, 0};
  const bool hasWindow = wmf::Window(data, size, window) && window.Width() != 0 && window.Height() != 0;
  // The frame: the picture's size as given, else its window as 96-dpi pixels.
  int64_t fw = pict && pict->xExt > 0 ? pict->xExt : 0, fh = pict && pict->yExt > 0 ? pict->yExt : 0;
  // If either side is missing, both are replaced, so that they come from one source. A window 960
  // wide gives 960 * 2540 / 96 = 25400; without a usable window the frame is one inch square.
  if (fw == 0 || fh == 0) {
    fw = hasWindow ? MulDiv(std::abs(window.Width()), 2540, 96) : 2540;
    fh = hasWindow ? MulDiv(std::abs(window.Height()), 2540, 96) : 2540;
  }
  // The recording image covers the frame in reference pixels. A window or
  // extents from the file may claim any size, and a frame beyond the image
  // ceiling is scaled down: the records are vectors and draw the same, only
  // smaller.
  const int dpiX = ref ? GetDeviceCaps(ref, LOGPIXELSX) : emf::kRefDpi;
  const int dpiY = ref ? GetDeviceCaps(ref, LOGPIXELSY) : emf::kRefDpi;
  if (dpiX <= 0 || dpiY <= 0) return nullptr;
  // Hundredths of a millimetre to pixels, rounded to nearest by adding half of 2540, in 64 bits
  // because the product can exceed 32. 25400 at 96 dpi gives 960.
  const int64_t pw = std::max<int64_t>(1, (fw * dpiX + 1270) / 2540);
  const int64_t ph = std::max<int64_t>(1, (fh * dpiY + 1270) / 2540);
  const TSize fit = FitGraphicSize(pw, ph);
  if (fit.cx < pw || fit.cy < ph) {
    // Both sides are worked back from the fitted pixels, rounding down: 1000 pixels at 96 dpi
    // become 26458. A frame that already fits keeps its exact size.
    fw = int64_t(fit.cx) * 2540 / dpiX;
    fh = int64_t(fit.cy) * 2540 / dpiY;
  }
  const TRect frame{0, 0, static_cast<int>(fw), static_cast<int>(fh)};
  HDC rec = CreateEnhMetaFile(ref, &frame, String());
  if (!rec) return nullptr;
  // The metafile's window fills the frame.
  const int w = GetDeviceCaps(rec, HORZRES), h = GetDeviceCaps(rec, VERTRES);
  // The mode is set first, because the fixed mapping modes ignore the extents given next.
  SetMapMode(rec, MM_ANISOTROPIC);
  // The sign of the extents is kept, so a mirrored window stays mirrored, although the frame used
  // their absolute values. The origin is left to the file's own records.
  SetWindowExtEx(rec, hasWindow ? window.Width() : w, hasWindow ? window.Height() : h, nullptr);
  SetViewportExtEx(rec, w, h, nullptr);
  wmf::Play(rec, data, size);
  return CloseEnhMetaFile(rec);
}

// With no buffer it answers the size needed; otherwise it copies as much as fits and answers that
// count, so a small buffer gets a cut-off metafile. Each call converts anew, and the last two
// parameters are ignored. An unknown handle gives 0.
UINT GetWinMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* buffer, int, HDC) {
  emf::Metafile* m = emf::Find(emf);
  if (!m) return 0;
  const std::vector<uint8_t> bits = wmf::FromEnhanced(m->bits);
  if (!buffer) return static_cast<UINT>(bits.size());
  const UINT n = std::min<UINT>(size, static_cast<UINT>(bits.size()));
  std::memcpy(buffer, bits.data(), n);
  return n;
}

}  // namespace kelbox
