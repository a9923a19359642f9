// Remembered pixels of number glyphs (see GlyphStamps.h).
#include "platform/graphics/GlyphStamps.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/StampParts.h"
#include "platform/graphics/TextStamps.h"
#include "platform/graphics/TextTable.h"

namespace kelbox::gdi {

namespace {

// Qt keeps glyph positions in 64ths of a pixel: a glyph's pixels depend on
// the 64th its pen position falls on and move with the whole pixels.
constexpr int kFractionBits = 6, kFractions = 1 << kFractionBits;
constexpr int kSlots = kTableChars * kFractions;
// Longer lines are drawn: a cell's number is a few dozen characters.
constexpr qsizetype kMaxGlyphs = 64;
// A glyph's box, made of its font's height and advance with room round
// them, stays small; a larger font's glyphs are drawn.
constexpr int kMaxHeight = 96;
constexpr int64_t kMaxStampPixels = int64_t{1} << 16;
// A few fonts and colours in use at a time; when either bound is passed
// everything is forgotten and fills again with what is drawn next.
constexpr size_t kMaxLooks = 64;
constexpr size_t kMaxBytes = size_t{8} << 20;

// The pixels a glyph leaves on a plain back colour at one 64th.
struct TGlyphPixels {
  // The box of every pixel the glyph touches, from the pen's whole pixel
  // on the baseline.
  int Left = 0, Top = 0, Width = 0, Height = 0;
  // Per row of the box the first and last column touched, from Left (the
  // first past the last where the row is untouched), then the box's
  // Width x Height pixels; between a row's first and last column the
  // untouched ones hold the back colour. One block: a glyph put touches
  // few cache lines.
  std::vector<uint32_t> Data;
  int First(int Row) const { return static_cast<int>(Data[2 * static_cast<size_t>(Row)]); }
  int Last(int Row) const { return static_cast<int>(Data[2 * static_cast<size_t>(Row) + 1]); }
  const QRgb* Row(int Row) const {
    return Data.data() + 2 * static_cast<size_t>(Height) + static_cast<size_t>(Row) * static_cast<size_t>(Width);
  }
  bool operator==(const TGlyphPixels& O) const {
    return Left == O.Left && Top == O.Top && Width == O.Width && Height == O.Height && Data == O.Data;
  }
};

// A character at one 64th: not met yet, met once, not to be put (its line
// is drawn), a glyph that leaves nothing, or the place of its pixels among
// the look's from kFirstPixels on. Two bytes, so that a look's slots take
// few cache lines.
using TSlot = uint16_t;
constexpr TSlot kNone = 0, kSeen = 1, kUnusable = 2, kBlank = 3, kFirstPixels = 4;
static_assert(kSlots + kFirstPixels <= 0xFFFF);

// What a line looks like, apart from its text and where it stands.
struct TLookKey {
  QFont Font;
  QRgb Pen = 0, Back = 0;
  int Hints = 0;
  QImage::Format Format = QImage::Format_Invalid;
  size_t Hash = 0;
  bool operator==(const TLookKey& O) const {
    return Hash == O.Hash && Pen == O.Pen && Back == O.Back && Hints == O.Hints && Format == O.Format && Font == O.Font;
  }
};

struct TLookHash {
  size_t operator()(const TLookKey& K) const { return K.Hash; }
};

// The glyphs of one look, per table character and 64th. Qt places glyphs
// on fewer distinct positions than 64ths, so most 64ths of a character
// leave the same pixels as another: those share one copy, which keeps what
// a line touches few and warm.
struct TLook {
  std::array<TSlot, kSlots> Slots{};
  std::vector<TGlyphPixels> Pixels;
};

struct TGlyphStamps {
  std::unordered_map<TLookKey, std::unique_ptr<TLook>, TLookHash> Looks;
  // The look last asked for: the lines of a window come in runs of one
  // look, and comparing a font by its shared data costs less than hashing
  // it.
  QFont LastFont;
  const TLookKey* LastKey = nullptr;
  TLook* Last = nullptr;
  size_t Bytes = 0, Count = 0;
  // A glyph was refused for want of room.
  bool Full = false;
  void Clear() {
    Looks.clear();
    LastKey = nullptr;
    Last = nullptr;
    Bytes = 0;
    Count = 0;
    Full = false;
  }
};

// Lives on the application's thread only (the caller's check); emptied
// before the application goes (its fonts go with it).
TGlyphStamps* gGlyphs = nullptr;
uint64_t gLinesUsed = 0;

void DropGlyphs() {
  delete gGlyphs;
  gGlyphs = nullptr;
}

TGlyphStamps& Glyphs() {
  if (gGlyphs == nullptr) {
    gGlyphs = new TGlyphStamps();
    qAddPostRoutine(DropGlyphs);
  }
  return *gGlyphs;
}

TLook& LookFor(const QFont& Font, QRgb Pen, QRgb Back, int Hints, QImage::Format Format) {
  TGlyphStamps& g = Glyphs();
  if (g.Full) g.Clear();
  if (g.Last != nullptr) {
    const TLookKey& k = *g.LastKey;
    // A copy of the last font shares its data, which no change reaches.
    if (k.Pen == Pen && k.Back == Back && k.Hints == Hints && k.Format == Format && Font.isCopyOf(g.LastFont))
      return *g.Last;
  }
  TLookKey key{Font, Pen, Back, Hints, Format, 0};
  size_t h = qHash(Font);
  h = h * 31 + Pen;
  h = h * 31 + Back;
  h = h * 31 + static_cast<size_t>(Hints) * 7 + static_cast<size_t>(Format);
  key.Hash = h;
  auto it = g.Looks.find(key);
  if (it == g.Looks.end()) {
    if (g.Looks.size() >= kMaxLooks || g.Bytes >= kMaxBytes) g.Clear();
    it = g.Looks.emplace(std::move(key), std::make_unique<TLook>()).first;
    g.Bytes += sizeof(TLookKey) + sizeof(TLook);
  }
  // The font asked for, not the key's: each paint may bring a copy of its
  // own, whose next copies are what the following lines ask with.
  g.LastFont = Font;
  g.LastKey = &it->first;
  g.Last = it->second.get();
  return *g.Last;
}

// Draws the glyph at the 64th Fraction right of a whole pixel on a band of
// Back and on one of the probe colour below it, as a line's glyph run draws
// it, and keeps the box of every pixel either band shows changed. Answers
// false for a glyph reaching its band's edge (its lines are drawn); Pixels
// is left empty for one that leaves nothing (the space).
bool MakeGlyph(const QRawFont& Raw, const TTableGlyph& Glyph, int Fraction, const TStampLook& Look, QRgb Back,
               QImage::Format Format, TGlyphPixels& Pixels) {
  if (Look.Height <= 0 || Look.Height > kMaxHeight || !(Glyph.Advance >= 0 && Glyph.Advance < kMaxHeight)) return false;
  // Room round the glyph for overhangs (italics).
  const int margin = std::max(4, Look.Height);
  const int w = static_cast<int>(std::ceil(Glyph.Advance)) + 1 + 2 * margin, h = Look.Height + 2 * margin;
  if (int64_t{w} * h > kMaxStampPixels) return false;
  const QRgb probeFill = Probe(Look.Pen.rgb()) | 0xFF000000u;
  QImage image(w, 2 * h, Format);
  if (image.isNull()) return false;
  image.fill(Back);
  QImage probeBand(image.scanLine(h), w, h, image.bytesPerLine(), Format);
  probeBand.fill(probeFill);
  const QPoint origin(margin, margin + Look.Ascent);
  {
    QGlyphRun run;
    run.setRawFont(Raw);
    run.setGlyphIndexes({Glyph.Glyph});
    run.setPositions({QPointF(static_cast<double>(Fraction) / kFractions, 0)});
    QPainter p(&image);
    // Exactly the line's hints: a new painter starts with some set.
    p.setRenderHints(p.renderHints(), false);
    p.setRenderHints(Look.Hints);
    p.setPen(Look.Pen);
    p.drawGlyphRun(QPointF(origin), run);
    p.drawGlyphRun(QPointF(origin + QPoint(0, h)), run);
  }
  const uchar* const bits = image.constBits();
  const qsizetype bpl = image.bytesPerLine();
  std::vector<std::pair<int, int>> rows(static_cast<size_t>(h), {w, -1});
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(bits + y * bpl);
    const auto* b = reinterpret_cast<const QRgb*>(bits + (y + h) * bpl);
    QRgb differ = 0;
    for (int x = 0; x < w; ++x) differ |= (a[x] ^ Back) | (b[x] ^ probeFill);
    if (differ == 0) continue;
    int first = 0, last = w - 1;
    while (a[first] == Back && b[first] == probeFill) ++first;
    while (a[last] == Back && b[last] == probeFill) --last;
    rows[static_cast<size_t>(y)] = {first, last};
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return true;
  if (left == 0 || top == 0 || right == w - 1 || bottom == h - 1) return false;
  Pixels.Left = left - origin.x();
  Pixels.Top = top - origin.y();
  Pixels.Width = right - left + 1;
  Pixels.Height = bottom - top + 1;
  Pixels.Data.resize(2 * static_cast<size_t>(Pixels.Height) +
                     static_cast<size_t>(Pixels.Width) * static_cast<size_t>(Pixels.Height));
  for (int y = top; y <= bottom; ++y) {
    const auto [first, last] = rows[static_cast<size_t>(y)];
    const size_t r = static_cast<size_t>(y - top);
    // An untouched row keeps its first column past its last.
    Pixels.Data[2 * r] = static_cast<uint32_t>(first - left);
    Pixels.Data[2 * r + 1] = static_cast<uint32_t>(last - left);
    std::memcpy(Pixels.Data.data() + 2 * static_cast<size_t>(Pixels.Height) + r * static_cast<size_t>(Pixels.Width),
                bits + y * bpl + qsizetype{left} * 4, static_cast<size_t>(Pixels.Width) * sizeof(QRgb));
  }
  return true;
}

// Makes the slot's glyph, sharing the pixels of another 64th that left the
// same.
void FillSlot(TGlyphStamps& G, TLook& Look, TSlot& Slot, const QRawFont& Raw, const TTableGlyph& Glyph, int Fraction,
              const TStampLook& LineLook, QRgb Back, QImage::Format Format) {
  TGlyphPixels made;
  if (!MakeGlyph(Raw, Glyph, Fraction, LineLook, Back, Format, made)) {
    Slot = kUnusable;
    return;
  }
  if (made.Data.empty()) {
    Slot = kBlank;
    return;
  }
  const size_t first = static_cast<size_t>(Glyph.Index) * kFractions;
  for (size_t i = first; i < first + kFractions; ++i) {
    const TSlot other = Look.Slots[i];
    if (other >= kFirstPixels && Look.Pixels[other - kFirstPixels] == made) {
      Slot = other;
      return;
    }
  }
  // Past the bound the glyph is drawn, and everything is forgotten before
  // the next line.
  const size_t bytes = sizeof(TGlyphPixels) + made.Data.size() * sizeof(uint32_t);
  if (G.Bytes + bytes > kMaxBytes) {
    Slot = kUnusable;
    G.Full = true;
    return;
  }
  G.Bytes += bytes;
  ++G.Count;
  Slot = static_cast<TSlot>(Look.Pixels.size() + kFirstPixels);
  Look.Pixels.push_back(std::move(made));
}

// Copies a glyph row's few pixels (none where Count is not positive)
// without calling memcpy, whose call costs more than such a copy.
inline void CopyPixels(QRgb* To, const QRgb* From, int Count) {
  for (; Count >= 4; Count -= 4, To += 4, From += 4) {
    uint64_t a, b;
    std::memcpy(&a, From, 8);
    std::memcpy(&b, From + 2, 8);
    std::memcpy(To, &a, 8);
    std::memcpy(To + 2, &b, 8);
  }
  for (; Count > 0; --Count) *To++ = *From++;
}

// A glyph of the line: its slot and the whole pixel of its pen position.
struct TFound {
  TSlot Slot;
  int Whole;
};

// A glyph of the line: its pixels and where their box stands.
struct TPlaced {
  const TGlyphPixels* Stamp;
  int X, Y;
};

}  // namespace

bool DrawGlyphStamps(DC* dc, const TStampLook& Look, const QPoint& Baseline, const QString& Text, const QRect* Clip,
                     QRgb Back) {
  const qsizetype n = Text.size();
  if (n == 0 || n > kMaxGlyphs || Look.Font == nullptr) return false;
  QVarLengthArray<TTableGlyph, kMaxGlyphs> glyphs(n);
  const QRawFont* raw = TableGlyphs(*Look.Font, Text, glyphs.data());
  if (raw == nullptr) return false;
  QImage& image = *dc->image;
  const QImage::Format format = image.format();
  TLook& look = LookFor(*Look.Font, Look.Pen.rgba(), Back, static_cast<int>(Look.Hints.toInt()), format);
  TGlyphStamps& g = Glyphs();

  // Each glyph's stamp at its pen position. The table's advances are
  // whole 64ths, so the positions are exact; where they are not (a font
  // whose table says otherwise), the line is drawn.
  QVarLengthArray<TFound, kMaxGlyphs> found;
  bool missing = false;
  double pen = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const double x64 = (Baseline.x() + pen) * kFractions;
    pen += glyphs[i].Advance;
    if (!(std::abs(x64) < 1e12)) return false;
    const auto q = static_cast<int64_t>(x64);
    if (static_cast<double>(q) != x64) return false;
    // Whole pixels rounded down, the 64ths left over.
    const int64_t whole = q >> kFractionBits;
    const int fraction = static_cast<int>(q & (kFractions - 1));
    TSlot& slot = look.Slots[static_cast<size_t>(glyphs[i].Index) * kFractions + static_cast<size_t>(fraction)];
    if (slot == kNone) {
      slot = kSeen;
      missing = true;
      continue;
    }
    if (slot == kSeen) FillSlot(g, look, slot, *raw, glyphs[i], fraction, Look, Back, format);
    if (slot == kUnusable) missing = true;
    if (missing || slot == kBlank) continue;
    if (whole < -(int64_t{1} << 30) || whole > (int64_t{1} << 30)) return false;
    // Made into pointers below, once no glyph is added to the look.
    found.append(TFound{slot, static_cast<int>(whole)});
  }
  if (missing) return false;
  QVarLengthArray<TPlaced, kMaxGlyphs> placed;
  for (const TFound& f : found) {
    const TGlyphPixels& pixels = look.Pixels[f.Slot - kFirstPixels];
    placed.append(TPlaced{&pixels, f.Whole + pixels.Left, Baseline.y() + pixels.Top});
  }
  if (placed.isEmpty()) {
    ++gLinesUsed;
    return true;
  }

  // No pixel touched by two glyphs. Mostly each glyph's box starts right
  // of every earlier one's; where boxes overlap, each glyph's rows must
  // start right of where every earlier glyph's end. The rows run from the
  // highest glyph's top.
  int top = placed[0].Y, bottom = placed[0].Y, left = placed[0].X, right = placed[0].X;
  bool apart = true;
  for (const TPlaced& p : placed) {
    apart = apart && (&p == placed.data() || p.X > right);
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y + p.Stamp->Height - 1);
    left = std::min(left, p.X);
    right = std::max(right, p.X + p.Stamp->Width - 1);
  }
  if (bottom - top + 1 > 4 * kMaxHeight) return false;
  if (!apart) {
    QVarLengthArray<int, 64> reach(bottom - top + 1);
    std::fill(reach.begin(), reach.end(), std::numeric_limits<int>::min());
    for (const TPlaced& p : placed) {
      for (int r = 0; r < p.Stamp->Height; ++r) {
        const int first = p.Stamp->First(r), last = p.Stamp->Last(r);
        if (first > last) continue;
        int& end = reach[p.Y + r - top];
        if (p.X + first <= end) return false;
        end = p.X + last;
      }
    }
  }

  QVarLengthArray<QRect, 8> parts;
  if (!VisibleParts(dc, QRect(QPoint(left, top), QPoint(right, bottom)), Clip, parts)) return false;
  // Every pixel of the glyphs' box that can be seen must hold the back
  // colour; only then is the copy what drawing leaves.
  for (const QRect& part : parts)
    if (!PlainIs(image, part, Back)) return false;
  // Each seen span of each glyph row is copied. Where the glyphs' boxes
  // stand apart, a box's untouched pixels hold the back colour as the
  // image's do there, so its rows are copied whole.
  uchar* const bits = image.bits();
  const qsizetype bpl = image.bytesPerLine();
  for (const QRect& part : parts)
    for (const TPlaced& p : placed) {
      const TGlyphPixels& g = *p.Stamp;
      const int y0 = std::max(part.top(), p.Y), y1 = std::min(part.bottom(), p.Y + g.Height - 1);
      if (y0 > y1) continue;
      // Columns of the box outside the part are cut off each row.
      const int cutLeft = part.left() - p.X, cutRight = p.X + g.Width - 1 - part.right();
      const int lo = std::max(cutLeft, 0), hi = g.Width - 1 - std::max(cutRight, 0);
      if (lo > hi) continue;
      const uint32_t* rows = g.Data.data() + 2 * static_cast<size_t>(y0 - p.Y);
      const QRgb* from = g.Row(y0 - p.Y);
      auto* line = reinterpret_cast<QRgb*>(bits + y0 * bpl) + p.X;
      const qsizetype step = bpl / qsizetype{sizeof(QRgb)};
      for (int y = y0; y <= y1; ++y, rows += 2, from += g.Width, line += step) {
        const int x0 = apart ? lo : std::max(lo, static_cast<int>(rows[0]));
        const int x1 = apart ? hi : std::min(hi, static_cast<int>(rows[1]));
        CopyPixels(line + x0, from + x0, x1 - x0 + 1);
      }
    }
  ++gLinesUsed;
  return true;
}

}  // namespace kelbox::gdi

namespace kelbox {

void ForgetGlyphStamps() {
  if (gdi::gGlyphs) gdi::gGlyphs->Clear();
}

uint64_t GlyphStampLinesUsed() { return gdi::gLinesUsed; }

size_t GlyphStampBytes() {
  if (gdi::gGlyphs == nullptr) return 0;
  return gdi::gGlyphs->Bytes + gdi::gGlyphs->Looks.bucket_count() * sizeof(void*);
}

size_t GlyphStampCount() { return gdi::gGlyphs ? gdi::gGlyphs->Count : 0; }

}  // namespace kelbox
