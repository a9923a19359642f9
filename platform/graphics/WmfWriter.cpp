// Enhanced metafiles written as Windows metafiles. The 16-bit format has one
// window and viewport for the whole picture, so every coordinate is taken
// to the picture's reference pixels (through the records' own mapping) and
// the result sets an anisotropic window of the frame's size. Calls the
// format cannot hold (paths, frame controls) are left out.
#include <uemf.h>

#include <QRegion>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/graphics/EmfRecords.h"
#include "platform/graphics/MapModes.h"
#include "platform/graphics/WmfRecords.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::wmf {

namespace {

using emf::I16At;
using emf::I32At;
using emf::U32At;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// throw the point to the other side of the picture.
int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
// Rounds a coordinate computed in floating point; far-off values are cut
// (they are cut to 16 bits anyway).
int64_t Round(double v) { return std::isnan(v) ? 0 : std::llround(std::clamp(v, -1e15, 1e15)); }

// Collects the output records as little-endian bytes. The header needs the total size, the largest
// record and the object count, so Finish builds it last and puts it in front.
class Out {
 public:
  // A record of function fn with 16-bit parameters.
  void Rec(uint16_t fn, std::initializer_list<int> params, const std::vector<uint8_t>& tail = {}) {
    // A record is a 4-byte size, a 2-byte function number, the parameters and the tail, padded to
    // an even length because sizes are counted in 16-bit words. One parameter and a 3-byte tail
    // give 6 + 2 + 3 + 1 = 12 bytes, so 6 words.
    const size_t bytes = 6 + params.size() * 2 + tail.size() + (tail.size() % 2);
    const uint32_t words = static_cast<uint32_t>(bytes / 2);
    Put32(words);
    Put16(fn);
    // Parameters are written in the order given, and the format wants them in reverse of the GDI
    // call. That is why callers pass y before x and bottom before top.
    for (int p : params) Put16(static_cast<uint16_t>(p));
    FBytes.insert(FBytes.end(), tail.begin(), tail.end());
    if (tail.size() % 2) FBytes.push_back(0);
    FMax = std::max(FMax, words);
  }
  void Put16(uint16_t v) {
    FBytes.push_back(static_cast<uint8_t>(v));
    FBytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(uint32_t v) {
    Put16(static_cast<uint16_t>(v));
    Put16(static_cast<uint16_t>(v >> 16));
  }
  // Adds the closing record and returns header plus records. Call it once, after the last record.
  // The argument is the size of the object table a player must provide.
  std::vector<uint8_t> Finish(uint16_t objects) {
    Rec(0, {});  // META_EOF
    std::vector<uint8_t> head;
    auto p16 = [&](uint16_t v) {
      head.push_back(static_cast<uint8_t>(v));
      head.push_back(static_cast<uint8_t>(v >> 8));
    };
    // The 18 added bytes are the header itself, 9 words. The division is exact because Rec pads
    // each record to an even length.
    const uint32_t words = static_cast<uint32_t>((FBytes.size() + 18) / 2);
    p16(1);
    p16(9);
    p16(0x0300);
    p16(static_cast<uint16_t>(words));
    p16(static_cast<uint16_t>(words >> 16));
    p16(objects);
    p16(static_cast<uint16_t>(FMax));
    p16(static_cast<uint16_t>(FMax >> 16));
    p16(0);
    head.insert(head.end(), FBytes.begin(), FBytes.end());
    return head;
  }

 private:
  std::vector<uint8_t> FBytes;
  // Starts at 3 words, the size of a record without parameters, which is the smallest there can
  // be.
  uint32_t FMax = 3;
};

// The mapping in force at the current point of the enhanced metafile. The defaults map one unit to
// one pixel, and the extents start at 1 so that the scale can be divided out before any record
// sets them.
struct Mapping {
  int mode = MM_TEXT;
  TPoint wo, vo;
  TSize we{1, 1}, ve{1, 1};
};

// Walks the enhanced records once, keeping the state a player would hold (mapping, object slots,
// selected brush and font) and writing translated records to FOut. Coordinates are resolved here
// through FMap, so the mapping records themselves are never copied to the output.
class Converter {
 public:
  explicit Converter(const std::vector<uint8_t>& emf) : FEmf(emf) {
    ENHMETAHEADER h;
    std::memcpy(static_cast<void*>(&h), emf.data(), sizeof(h));
    const double dw = std::max(1, h.szlDevice.cx), dh = std::max(1, h.szlDevice.cy);
    const double mw = std::max(1, h.szlMillimeters.cx) * 100.0, mh = std::max(1, h.szlMillimeters.cy) * 100.0;
    // The frame is in hundredths of a millimetre, hence the factor 100 on the device size in
    // millimetres. With 1920 pixels over 508 mm, an edge at 2540 lies at 2540 * 1920 / 50800 = 96
    // pixels. Width and height are differences of rounded edges and at least 1, so the output
    // window is never empty.
    FFrameX = std::llround(h.rclFrame.Left * dw / mw);
    FFrameY = std::llround(h.rclFrame.Top * dh / mh);
    FFrameW = std::max<int64_t>(1, std::llround(h.rclFrame.Right * dw / mw) - FFrameX);
    FFrameH = std::max<int64_t>(1, std::llround(h.rclFrame.Bottom * dh / mh) - FFrameY);
  }

  // Writes the window set-up first, since all later coordinates are relative to the frame's
  // corner, then translates the records up to the end record or the byte count in the header.
  std::vector<uint8_t> Run() {
    FOut.Rec(0x0103, {MM_ANISOTROPIC});
    FOut.Rec(0x020B, {0, 0});
    FOut.Rec(0x020C, {Clamp16(FFrameH), Clamp16(FFrameW)});
    const uint32_t total = U32At(FEmf.data(), 48);
    for (size_t at = U32At(FEmf.data(), 4); at < total;) {
      const uint8_t* r = FEmf.data() + at;
      const uint32_t n = U32At(r, 4);
      // Moved on before the record is examined, so that the continue below goes to the next
      // record.
      at += n;
      if (U32At(r, 0) == U_EMR_EOF) break;
      if (!emf::Readable(r)) continue;
      Record(r, n);
    }
    // FUsed never shrinks, so its size is the largest number of slots held at one time, which is
    // what the header has to state.
    return FOut.Finish(static_cast<uint16_t>(std::min<size_t>(FUsed.size(), 0xFFFF)));
  }

 private:
  // ---- coordinates ------------------------------------------------------------
  double Sx() const { return FMap.mode == MM_TEXT ? 1.0 : double(FMap.ve.cx) / FMap.we.cx; }
  double Sy() const { return FMap.mode == MM_TEXT ? 1.0 : double(FMap.ve.cy) / FMap.we.cy; }
  // Window origin off, scale, viewport origin on, then the frame's left edge off. With window
  // origin 100, scale 0.5, viewport origin 10 and frame edge 20, the value 300 gives 200 * 0.5 +
  // 10 - 20 = 90. The sum is 64-bit and is cut to 16 bits only at the end.
  int X(int64_t l) const { return Clamp16(Round((double(l) - FMap.wo.X) * Sx()) + FMap.vo.X - FFrameX); }
  int Y(int64_t l) const { return Clamp16(Round((double(l) - FMap.wo.Y) * Sy()) + FMap.vo.Y - FFrameY); }
  // For sizes, not positions: no origin is applied, and the sign is dropped so that a mirrored
  // axis does not give negative pen widths or character spacings.
  int W(int64_t v) const { return Clamp16(Round(std::abs(double(v) * Sx()))); }
  int H(int64_t v) const { return Clamp16(Round(std::abs(double(v) * Sy()))); }

  void SetMode(int mode) {
    if (!IsMapMode(mode)) return;
    FMap.mode = mode;
    // A mode without extents of its own leaves the earlier ones in place.
    if (const auto e = MapModeExtents(mode, emf::kRefDpi, emf::kRefDpi)) FMap.we = e->Window, FMap.ve = e->Viewport;
  }
  // Extent records count only in the modes that let a program choose its extents. In the fixed
  // modes they are ignored, as GDI does.
  bool Scalable() const { return IsScalableMapMode(FMap.mode); }

  // ---- objects ---------------------------------------------------------------
  int NewSlot() {
    auto it = std::find(FUsed.begin(), FUsed.end(), false);
    if (it == FUsed.end()) {
      FUsed.push_back(true);
      return static_cast<int>(FUsed.size() - 1);
    }
    *it = true;
    return static_cast<int>(it - FUsed.begin());
  }
  // Writes the delete record and releases the slot together, which keeps FUsed in step with the
  // player's table.
  void Free(int slot) {
    FOut.Rec(0x01F0, {slot});
    FUsed[static_cast<size_t>(slot)] = false;
  }
  // An index without a slot is ignored, so deleting a stock object or deleting twice writes
  // nothing.
  void Drop(uint32_t index) {
    auto it = FSlots.find(index);
    if (it == FSlots.end()) return;
    Free(it->second);
    FSlots.erase(it);
  }
  // The stock objects have no records here: each is made once when used.
  int Stock(uint32_t i) {
    auto it = FStock.find(i);
    if (it != FStock.end()) return it->second;
    switch (i) {
      case WHITE_BRUSH:
      case LTGRAY_BRUSH:
      case GRAY_BRUSH:
      case DKGRAY_BRUSH:
      case BLACK_BRUSH:
      case NULL_BRUSH: {
        // Indexed directly by the stock number, which works because the brushes from WHITE_BRUSH
        // to NULL_BRUSH are numbered 0 to 5. The last entry only fills the place of the null
        // brush.
        static const COLORREF c[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0, 0};
        FOut.Rec(0x02FC, {i == NULL_BRUSH ? int(BS_NULL) : int(BS_SOLID), int(c[i] & 0xFFFF), int(c[i] >> 16), 0});
        break;
      }
      case WHITE_PEN: FOut.Rec(0x02FA, {PS_SOLID, 0, 0, 0xFFFF, 0xFF}); break;
      case BLACK_PEN: FOut.Rec(0x02FA, {PS_SOLID, 0, 0, 0, 0}); break;
      case NULL_PEN: FOut.Rec(0x02FA, {PS_NULL, 0, 0, 0, 0}); break;
      default: return -1;  // stock fonts and palettes: the reader's default serves
    }
    const int slot = NewSlot();
    FStock[i] = slot;
    return slot;
  }
  // The high bit of an index marks a stock object. The lookup may write a create record for it, so
  // call this before writing the record that uses the slot. An unknown index gives -1.
  int Slot(uint32_t index) {
    if (index & 0x80000000u) return Stock(index & 0x7FFFFFFFu);
    auto it = FSlots.find(index);
    return it == FSlots.end() ? -1 : it->second;
  }
  // Call this before writing the create record: if the index is still in use, the delete record
  // for the old object has to come first. The freed slot can then be taken again at once.
  void Made(uint32_t index) {
    Drop(index);
    FSlots[index] = NewSlot();
  }

  static std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

  // Turns the wide font description, 92 bytes from offset 12, into the 16-bit one: five numbers,
  // eight single bytes and a 32-byte face name.
  void Font(const uint8_t* r, size_t n) {
    if (n < 12 + 92) return;
    std::vector<uint8_t> tail;
    auto p16 = [&](int v) {
      tail.push_back(static_cast<uint8_t>(v));
      tail.push_back(static_cast<uint8_t>(v >> 8));
    };
    const int64_t height = I32At(r, 12);
    // The sign of the height is kept, because a negative height means character height and a
    // positive one cell height. Only the size of the scale is applied: -12 at a scale of -1.5
    // gives -18.
    p16(Clamp16(Round(double(height) * std::abs(Sy()))));
    p16(W(I32At(r, 16)));
    p16(I32At(r, 20));
    p16(I32At(r, 24));
    p16(I32At(r, 28));
    uint8_t bytes[8];
    std::memcpy(bytes, r + 32, 8);
    // Text goes out in the process's code page: a font that names no
    // character set names that one.
    if (bytes[3] == DEFAULT_CHARSET) bytes[3] = GB2312_CHARSET;
    tail.insert(tail.end(), bytes, bytes + 8);
    String face;
    for (size_t i = 0; i < 32; ++i) {
      const Char c = static_cast<Char>(emf::U16At(r, 40 + 2 * i));
      if (!c) break;
      face += c;
    }
    // Cut to 31 bytes and then filled to 32, so at least one zero byte always ends the name.
    AnsiString a = StringToAnsi(face).substr(0, 31);
    a.resize(32, '\0');
    tail.insert(tail.end(), a.begin(), a.end());
    FOut.Rec(0x02FB, {}, tail);
    // Remembered for two uses: Text picks its code page from it, and selecting an object
    // recognises a font by its entry here.
    FCharset[U32At(r, 8)] = bytes[3];
  }

  // A rectangle filled with the brush at index, the selected brush restored.
  void Fill(uint32_t brush, int x, int y, int w, int h, DWORD rop) {
    const int slot = rop == PATCOPY ? Slot(brush) : -1;
    if (rop == PATCOPY && slot < 0) return;
    if (slot >= 0) FOut.Rec(0x012D, {slot});
    FOut.Rec(0x061D, {int(rop & 0xFFFF), int(rop >> 16), h, w, y, x});
    if (slot >= 0 && FBrush >= 0) FOut.Rec(0x012D, {FBrush});
  }

  // Reads region data at off: a 32-byte header with the rectangle count at byte 8, then 16 bytes
  // for each rectangle. With cb = 64 at most 2 rectangles fit. Sizes that do not fit the record
  // give an empty region, and empty rectangles are skipped.
  QRegion RegionAt(const uint8_t* r, size_t n, size_t off, uint32_t cb) {
    QRegion out;
    if (off + 32 > n || cb < 32 || cb > n - off) return out;
    const uint32_t count = U32At(r, off + 8);
    if (count > (cb - 32) / 16) return out;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t q = off + 32 + 16 * size_t(i);
      // Far-off rectangles are cut to what 16-bit coordinates could reach anyway.
      auto cut = [&](size_t at) { return std::clamp(I32At(r, at), -(1 << 27), 1 << 27); };
      const int l = cut(q), t = cut(q + 4), rr = cut(q + 8), b = cut(q + 12);
      if (rr > l && b > t) out += QRect(l, t, rr - l, b - t);
    }
    return out;
  }

  // META_CREATEREGION of a region in the output's pixels.
  int MakeRegion(const QRegion& rg) {
    std::vector<uint8_t> tail;
    auto p16 = [&](int v) {
      tail.push_back(static_cast<uint8_t>(v));
      tail.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Scans: the rectangles of one band share their top and bottom.
    std::vector<std::vector<QRect>> bands;
    // Relies on QRegion giving its rectangles band by band, from top to bottom, so comparing with
    // the last band is enough.
    for (const QRect& q : rg) {
      if (bands.empty() || bands.back().front().top() != q.top() || bands.back().front().bottom() != q.bottom())
        bands.emplace_back();
      bands.back().push_back(q);
    }
    size_t maxScan = 0, bytes = 22;
    for (const auto& b : bands) {
      // Scans count x values, two for each rectangle, not rectangles.
      maxScan = std::max(maxScan, b.size() * 2);
      // Each band takes four 16-bit values (count, top, bottom, count again) and two more for each
      // rectangle, so a band of 2 rectangles takes 16 bytes.
      bytes += 8 + b.size() * 4;
    }
    const QRect box = rg.boundingRect();
    p16(0);
    p16(6);
    p16(0);
    p16(static_cast<int>(bytes));
    p16(static_cast<int>(bands.size()));
    p16(static_cast<int>(maxScan));
    p16(box.left());
    p16(box.top());
    // left + width, not right(): QRect's right edge is the last pixel inside, while the format
    // wants the one after it. For left 10 and width 5 that is 15, not 14.
    p16(box.left() + box.width());
    p16(box.top() + box.height());
    for (const auto& b : bands) {
      p16(static_cast<int>(b.size() * 2));
      p16(b.front().top());
      p16(b.front().top() + b.front().height());
      for (const QRect& q : b) {
        p16(q.left());
        p16(q.left() + q.width());
      }
      p16(static_cast<int>(b.size() * 2));
    }
    FOut.Rec(0x06FF, {}, tail);
    return NewSlot();
  }

  // Clip regions are recorded in device pixels, so they are only moved by the frame's corner and
  // do not go through the mapping.
  QRegion ToOutput(const QRegion& device) const {
    return device.translated(static_cast<int>(-FFrameX), static_cast<int>(-FFrameY));
  }

  // Writes one picture as a stretch record holding a packed bitmap, the header and colours
  // directly followed by the bits. The three picture records share this, each passing the offsets
  // from its own layout. A record without a bitmap becomes a plain fill.
  void Dib(int x, int y, int w, int h, DWORD rop, int sx, int sy, int sw, int sh, const uint8_t* r, size_t n,
           uint32_t offBmi, uint32_t cbBmi, uint32_t offBits, uint32_t cbBits) {
    if (cbBmi == 0) {
      Fill(0, X(x), Y(y), W(w), H(h), rop);
      return;
    }
    // Written as subtractions so that a huge offset plus size cannot wrap around and pass.
    if (offBmi > n || cbBmi > n - offBmi || offBits > n || cbBits > n - offBits) return;
    std::vector<uint8_t> dib = Bytes(r + offBmi, cbBmi);
    dib.insert(dib.end(), r + offBits, r + offBits + cbBits);
    // Both corners are mapped and then subtracted, so neighbouring pictures meet without a gap and
    // mirrored ones keep their negative size. At scale 0.5, x = 1 and w = 3 run from 1 to 2, and a
    // picture starting at 4 begins at 2. The 64-bit sum cannot overflow.
    const int x0 = X(x), y0 = Y(y), x1 = X(int64_t(x) + w), y1 = Y(int64_t(y) + h);
    FOut.Rec(0x0F43, {int(rop & 0xFFFF), int(rop >> 16), 0, sh, sw, sy, sx, y1 - y0, x1 - x0, y0, x0}, dib);
  }

  // Converts wide text to bytes in the font's code page, and its spacings with it. The record
  // needs one spacing for each byte, while the enhanced record has one for each character.
  void Text(const uint8_t* r, size_t n) {
    if (n < 76) return;
    const uint32_t count = U32At(r, 44), offString = U32At(r, 48), options = U32At(r, 52);
    if (offString > n || count > (n - offString) / 2) return;
    // Option bit 0x100 says that no rectangle is stored, in which case the spacing offset stands
    // at 56, where the rectangle would begin.
    const bool hasRect = !(options & 0x100);
    const uint32_t offDx = hasRect ? U32At(r, 72) : U32At(r, 56);
    String text(count, u'\0');
    if (count) std::memcpy(text.data(), r + offString, count * 2);
    const auto cs = FCharset.find(FFont);
    const int cp = cs == FCharset.end() || cs->second == GB2312_CHARSET ? 936 : cs->second == ANSI_CHARSET ? 1252 : 936;
    std::vector<uint8_t> tail;
    AnsiString bytes;
    std::vector<int> dx;
    // Spacings that are missing or do not fit the record are left out, and the text is still
    // written.
    const bool hasDx = offDx && offDx <= n && count <= (n - offDx) / 4;
    for (uint32_t i = 0; i < count; ++i) {
      // Converted one character at a time to learn how many bytes each takes. A character of two
      // bytes with spacing 20 gives the spacings 20 and 0, so the total advance stays the same.
      const AnsiString c = StringToAnsi(String(1, text[i]), cp);
      bytes += c;
      if (hasDx) {
        dx.push_back(W(I32At(r, offDx + 4 * size_t(i))));
        for (size_t k = 1; k < c.size(); ++k) dx.push_back(0);
      }
    }
    if (bytes.size() > 0x7FFF) return;
    tail.insert(tail.end(), bytes.begin(), bytes.end());
    // The spacings must start on a word boundary. The count in the record remains that of the text
    // without this byte.
    if (tail.size() % 2) tail.push_back(0);
    for (int d : dx) {
      tail.push_back(static_cast<uint8_t>(d));
      tail.push_back(static_cast<uint8_t>(d >> 8));
    }
    // The format stores a rectangle only when one of these two options is set, so a rectangle
    // without them is dropped.
    const UINT opts = options & (ETO_OPAQUE | ETO_CLIPPED);
    const int x = X(I32At(r, 36)), y = Y(I32At(r, 40));
    if (opts && hasRect)
      FOut.Rec(0x0A32,
               {y, x, int(bytes.size()), int(opts), X(I32At(r, 56)), Y(I32At(r, 60)), X(I32At(r, 64)), Y(I32At(r, 68))},
               tail);
    else FOut.Rec(0x0A32, {y, x, int(bytes.size()), 0}, tail);
  }

  // Translates one record, reading fields at fixed offsets from its start: type at 0, size at 4,
  // parameters from 8. Types without a case write nothing.
  void Record(const uint8_t* r, size_t n) {
    const uint32_t type = U32At(r, 0);
    switch (type) {
      case U_EMR_SETMAPMODE: SetMode(I32At(r, 8)); break;
      case U_EMR_SETWINDOWEXTEX:
        // Zero extents are refused because Sx and Sy divide by the window extent.
        if (Scalable() && I32At(r, 8) && I32At(r, 12)) FMap.we = TSize{I32At(r, 8), I32At(r, 12)};
        break;
      case U_EMR_SETVIEWPORTEXTEX:
        if (Scalable() && I32At(r, 8) && I32At(r, 12)) FMap.ve = TSize{I32At(r, 8), I32At(r, 12)};
        break;
      case U_EMR_SETWINDOWORGEX: FMap.wo = TPoint{I32At(r, 8), I32At(r, 12)}; break;
      case U_EMR_SETVIEWPORTORGEX: FMap.vo = TPoint{I32At(r, 8), I32At(r, 12)}; break;
      case U_EMR_SETBKCOLOR: FOut.Rec(0x0201, {int(U32At(r, 8) & 0xFFFF), int((U32At(r, 8) >> 16) & 0xFF)}); break;
      case U_EMR_SETTEXTCOLOR: FOut.Rec(0x0209, {int(U32At(r, 8) & 0xFFFF), int((U32At(r, 8) >> 16) & 0xFF)}); break;
      case U_EMR_SETBKMODE: FOut.Rec(0x0102, {I32At(r, 8)}); break;
      case U_EMR_SETROP2: FOut.Rec(0x0104, {I32At(r, 8)}); break;
      case U_EMR_SETPOLYFILLMODE: FOut.Rec(0x0106, {I32At(r, 8)}); break;
      case U_EMR_SETSTRETCHBLTMODE: FOut.Rec(0x0107, {I32At(r, 8)}); break;
      case U_EMR_SETTEXTALIGN: FOut.Rec(0x012E, {int(U32At(r, 8) & 0xFFFF)}); break;
      case U_EMR_SAVEDC:
        FOut.Rec(0x001E, {});
        // Saved beside the record itself, because a player's restore also brings back the selected
        // brush and font, and Fill and Text depend on knowing them.
        FSaved.push_back({FMap, FBrush, FFont});
        break;
      case U_EMR_RESTOREDC: {
        const int rel = I32At(r, 8), depth = static_cast<int>(FSaved.size());
        // Only relative depths are followed. With 3 states saved, -1 restores entry 2 and leaves 2
        // saved, and -3 restores entry 0 and leaves none. Anything outside -3 to -1 is skipped, so
        // the output never restores more than it saved.
        if (rel >= 0 || rel < -depth) break;
        FOut.Rec(0x0127, {rel});
        const Saved& s = FSaved[static_cast<size_t>(depth + rel)];
        FMap = s.map;
        FBrush = s.brush;
        FFont = s.font;
        FSaved.resize(static_cast<size_t>(depth + rel));
        break;
      }
      case U_EMR_MOVETOEX: FOut.Rec(0x0214, {Y(I32At(r, 12)), X(I32At(r, 8))}); break;
      case U_EMR_LINETO: FOut.Rec(0x0213, {Y(I32At(r, 12)), X(I32At(r, 8))}); break;
      case U_EMR_SETPIXELV:
        FOut.Rec(0x041F,
                 {int(U32At(r, 16) & 0xFFFF), int((U32At(r, 16) >> 16) & 0xFF), Y(I32At(r, 12)), X(I32At(r, 8))});
        break;
      case U_EMR_RECTANGLE:
      case U_EMR_ELLIPSE:
        FOut.Rec(type == U_EMR_RECTANGLE ? 0x041B : 0x0418,
                 {Y(I32At(r, 20)), X(I32At(r, 16)), Y(I32At(r, 12)), X(I32At(r, 8))});
        break;
      case U_EMR_ROUNDRECT:
        FOut.Rec(0x061C,
                 {H(I32At(r, 28)), W(I32At(r, 24)), Y(I32At(r, 20)), X(I32At(r, 16)), Y(I32At(r, 12)), X(I32At(r, 8))});
        break;
      case U_EMR_INTERSECTCLIPRECT:
      case U_EMR_EXCLUDECLIPRECT:
        FOut.Rec(type == U_EMR_INTERSECTCLIPRECT ? 0x0416 : 0x0415,
                 {Y(I32At(r, 20)), X(I32At(r, 16)), Y(I32At(r, 12)), X(I32At(r, 8))});
        break;
      case U_EMR_POLYGON:
      case U_EMR_POLYLINE:
      case U_EMR_POLYLINETO:
      case U_EMR_POLYGON16:
      case U_EMR_POLYLINE16:
      case U_EMR_POLYLINETO16: {
        const bool small = type == U_EMR_POLYGON16 || type == U_EMR_POLYLINE16 || type == U_EMR_POLYLINETO16;
        const uint32_t count = U32At(r, 24);
        // Divides what the record can hold instead of multiplying the count, which could overflow.
        // A 40-byte record with 16-bit points has room for (40 - 28) / 4 = 3.
        if (count > (n - 28) / (small ? 4 : 8) || count > 0x7FFF) break;
        std::vector<uint8_t> pts;
        for (uint32_t i = 0; i < count; ++i) {
          const int64_t x = small ? I16At(r, 28 + 4 * size_t(i)) : I32At(r, 28 + 8 * size_t(i));
          const int64_t y = small ? I16At(r, 30 + 4 * size_t(i)) : I32At(r, 32 + 8 * size_t(i));
          if (type == U_EMR_POLYLINETO || type == U_EMR_POLYLINETO16) {
            // This form starts at the current position and moves it, so it becomes a line-to
            // record for each point, and no polyline record is written.
            FOut.Rec(0x0213, {Y(y), X(x)});
            continue;
          }
          for (int v : {X(x), Y(y)}) {
            pts.push_back(static_cast<uint8_t>(v));
            pts.push_back(static_cast<uint8_t>(v >> 8));
          }
        }
        if (type == U_EMR_POLYLINETO || type == U_EMR_POLYLINETO16) break;
        FOut.Rec(type == U_EMR_POLYGON || type == U_EMR_POLYGON16 ? 0x0324 : 0x0325, {int(count)}, pts);
        break;
      }
      case U_EMR_POLYPOLYGON16:
      case U_EMR_POLYPOLYGON: {
        const bool small = type == U_EMR_POLYPOLYGON16;
        const uint32_t polys = U32At(r, 24), total = U32At(r, 28);
        if (polys > 0x7FFF || total > 0x7FFF) break;
        std::vector<uint8_t> tail;
        auto p16 = [&](int v) {
          tail.push_back(static_cast<uint8_t>(v));
          tail.push_back(static_cast<uint8_t>(v >> 8));
        };
        for (uint32_t i = 0; i < polys; ++i) p16(static_cast<int>(U32At(r, 32 + 4 * size_t(i))));
        // The points of all polygons follow the list of counts in one run: with 2 polygons they
        // start at 32 + 8 = 40.
        const size_t base = 32 + 4 * size_t(polys);
        for (uint32_t i = 0; i < total; ++i) {
          p16(X(small ? I16At(r, base + 4 * size_t(i)) : I32At(r, base + 8 * size_t(i))));
          p16(Y(small ? I16At(r, base + 4 * size_t(i) + 2) : I32At(r, base + 8 * size_t(i) + 4)));
        }
        FOut.Rec(0x0538, {int(polys)}, tail);
        break;
      }
      case U_EMR_CREATEPEN: {
        const uint32_t style = U32At(r, 12);
        Made(U32At(r, 8));
        const COLORREF c = U32At(r, 24) & 0xFFFFFF;
        FOut.Rec(0x02FA, {int(style & 0xFFFF), W(I32At(r, 16)), 0, int(c & 0xFFFF), int(c >> 16)});
        break;
      }
      case U_EMR_EXTCREATEPEN: {
        const uint32_t style = U32At(r, 28);
        Made(U32At(r, 8));
        const COLORREF c = U32At(r, 40) & 0xFFFFFF;
        const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
        int dash = static_cast<int>(style & PS_STYLE_MASK);
        // A 16-bit pen has no room for a custom dash list, so both of these styles become dotted.
        if (dash == PS_USERSTYLE || dash == PS_ALTERNATE) dash = PS_DOT;
        FOut.Rec(0x02FA,
                 {dash | int(style & 0xFF00), geometric ? W(I32At(r, 32)) : 0, 0, int(c & 0xFFFF), int(c >> 16)});
        break;
      }
      case U_EMR_CREATEBRUSHINDIRECT: {
        Made(U32At(r, 8));
        const COLORREF c = U32At(r, 16) & 0xFFFFFF;
        FOut.Rec(0x02FC, {int(U32At(r, 12)), int(c & 0xFFFF), int(c >> 16), int(U32At(r, 20))});
        break;
      }
      case U_EMR_CREATEDIBPATTERNBRUSHPT: {
        const uint32_t offBmi = U32At(r, 16), cbBmi = U32At(r, 20), offBits = U32At(r, 24), cbBits = U32At(r, 28);
        // Checked before Made: a slot taken without a create record would shift the numbers of all
        // later objects.
        if (offBmi > n || cbBmi > n - offBmi || offBits > n || cbBits > n - offBits) break;
        Made(U32At(r, 8));
        std::vector<uint8_t> dib = Bytes(r + offBmi, cbBmi);
        dib.insert(dib.end(), r + offBits, r + offBits + cbBits);
        FOut.Rec(0x0142, {5, 0}, dib);
        break;
      }
      case U_EMR_EXTCREATEFONTINDIRECTW:
        Made(U32At(r, 8));
        Font(r, n);
        break;
      case U_EMR_SELECTOBJECT: {
        const uint32_t index = U32At(r, 8);
        const int slot = Slot(index);
        if (slot < 0) break;
        FOut.Rec(0x012D, {slot});
        const uint32_t stock = index & 0x7FFFFFFFu;
        // Pens, brushes and fonts share one range of indexes, so FBrushes and FCharset tell which
        // kind was selected. Stock numbers up to NULL_BRUSH are brushes.
        if ((index & 0x80000000u) ? stock <= NULL_BRUSH : FBrushes.count(index)) FBrush = slot;
        if (!(index & 0x80000000u) && FCharset.count(index)) FFont = index;
        break;
      }
      case U_EMR_DELETEOBJECT: Drop(U32At(r, 8)); break;
      case U_EMR_FILLRGN: {
        const QRegion rg = RegionAt(r, n, 32, U32At(r, 24));
        for (const QRect& q : rg) {
          // Region rectangles are in logical units here, unlike the clip region, so their corners
          // go through the mapping.
          const int x0 = X(q.left()), y0 = Y(q.top()), x1 = X(q.left() + q.width()), y1 = Y(q.top() + q.height());
          Fill(U32At(r, 28), x0, y0, x1 - x0, y1 - y0, PATCOPY);
        }
        break;
      }
      case U_EMR_FRAMERGN: {
        const QRegion rg = RegionAt(r, n, 40, U32At(r, 24));
        const uint32_t brush = U32At(r, 28);
        for (const QRect& q : rg) {
          const int x0 = X(q.left()), y0 = Y(q.top()), x1 = X(q.left() + q.width()), y1 = Y(q.top() + q.height());
          // The border is at least one pixel wide, so scaling down cannot make it vanish.
          const int fw = std::max(1, W(I32At(r, 32))), fh = std::max(1, H(I32At(r, 36)));
          Fill(brush, x0, y0, x1 - x0, fh, PATCOPY);
          Fill(brush, x0, y1 - fh, x1 - x0, fh, PATCOPY);
          // The side strips leave out the rows already painted above and below: with a height of
          // 20 and a border of 2 they start 2 down and are 16 high.
          Fill(brush, x0, y0 + fh, fw, y1 - y0 - 2 * fh, PATCOPY);
          Fill(brush, x1 - fw, y0 + fh, fw, y1 - y0 - 2 * fh, PATCOPY);
        }
        break;
      }
      case U_EMR_INVERTRGN:
        for (const QRect& q : RegionAt(r, n, 28, U32At(r, 24))) {
          const int x0 = X(q.left()), y0 = Y(q.top()), x1 = X(q.left() + q.width()), y1 = Y(q.top() + q.height());
          Fill(0, x0, y0, x1 - x0, y1 - y0, DSTINVERT);
        }
        break;
      case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t cb = U32At(r, 8);
        // Only a region that replaces the clip is written. Combining it with the current one would
        // need the clip to be tracked here.
        if (I32At(r, 12) != RGN_COPY) break;
        const QRegion rg =
            cb == 0 ? QRegion(0, 0, Clamp16(FFrameW), Clamp16(FFrameH)) : ToOutput(RegionAt(r, n, 16, cb));
        const int slot = MakeRegion(rg);
        FOut.Rec(0x012C, {slot});
        // Can be deleted straight away, since a DC keeps its own copy of a clip region. The slot
        // is free again for the next object.
        Free(slot);
        break;
      }
      case U_EMR_BITBLT:
        Dib(I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
            I32At(r, 32), I32At(r, 36), r, n, U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96));
        break;
      case U_EMR_STRETCHBLT:
        Dib(I32At(r, 24), I32At(r, 28), I32At(r, 32), I32At(r, 36), U32At(r, 40), I32At(r, 44), I32At(r, 48),
            I32At(r, 100), I32At(r, 104), r, n, U32At(r, 84), U32At(r, 88), U32At(r, 92), U32At(r, 96));
        break;
      case U_EMR_STRETCHDIBITS:
        Dib(I32At(r, 24), I32At(r, 28), I32At(r, 72), I32At(r, 76), U32At(r, 68), I32At(r, 32), I32At(r, 36),
            I32At(r, 40), I32At(r, 44), r, n, U32At(r, 48), U32At(r, 52), U32At(r, 56), U32At(r, 60));
        break;
      case U_EMR_EXTTEXTOUTW: Text(r, n); break;
      default: break;
    }
    // Kept up to date after the switch, because an index can be reused for another kind of object:
    // a pen or font made at a former brush's index must not be taken for a brush.
    if (type == U_EMR_CREATEBRUSHINDIRECT || type == U_EMR_CREATEDIBPATTERNBRUSHPT) FBrushes.insert(U32At(r, 8));
    if (type == U_EMR_CREATEPEN || type == U_EMR_EXTCREATEPEN || type == U_EMR_EXTCREATEFONTINDIRECTW)
      FBrushes.erase(U32At(r, 8));
  }

  // What a restore must bring back on this side. It grows and shrinks in step with the save and
  // restore records written.
  struct Saved {
    Mapping map;
    int brush;
    uint32_t font;
  };

  // A reference, not a copy: the bytes must outlive the converter.
  const std::vector<uint8_t>& FEmf;
  Out FOut;
  int64_t FFrameX = 0, FFrameY = 0, FFrameW = 1, FFrameH = 1;
  Mapping FMap;
  std::vector<Saved> FSaved;
  // One entry for each slot ever handed out, true while it is occupied.
  std::vector<bool> FUsed;
  std::map<uint32_t, int> FSlots;  // metafile index to slot
  std::map<uint32_t, int> FStock;
  std::map<uint32_t, uint8_t> FCharset;  // fonts by metafile index
  std::set<uint32_t> FBrushes;
  int FBrush = -1;     // slot of the selected brush
  uint32_t FFont = 0;  // metafile index of the selected font
};

}  // namespace

// The bytes must begin with a complete enhanced metafile header, which the constructor copies out
// before anything else is read.
std::vector<uint8_t> FromEnhanced(const std::vector<uint8_t>& emf) {
  Converter c(emf);
  return c.Run();
}

}  // namespace kelbox::wmf
