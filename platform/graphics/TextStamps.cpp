// Remembered pixels of text lines (see TextStamps.h).
#include "platform/graphics/TextStamps.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPaintEngine>
#include <QThread>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/GlyphStamps.h"
#include "platform/graphics/SeenOnce.h"
#include "platform/graphics/StampParts.h"
#include "platform/graphics/TextRuns.h"
#include "platform/graphics/TextTable.h"

namespace kelbox::gdi {

namespace {

struct TStampKey {
  QString Text;
  QFont Font;
  QRgb Pen = 0, Back = 0;
  int Hints = 0;
  QImage::Format Format = QImage::Format_Invalid;
  // Set by Rehash once the fields are: a key is hashed for the lookup and
  // for noting it.
  size_t Hash = 0;
  void Rehash() {
    size_t h = qHash(Text);
    h = h * 31 + qHash(Font);
    h = h * 31 + Pen;
    h = h * 31 + Back;
    h = h * 31 + static_cast<size_t>(Hints) * 7 + static_cast<size_t>(Format);
    Hash = h;
  }
  bool operator==(const TStampKey& O) const {
    return Hash == O.Hash && Pen == O.Pen && Back == O.Back && Hints == O.Hints && Format == O.Format &&
           Text == O.Text && Font == O.Font;
  }
};

struct TStampHash {
  size_t operator()(const TStampKey& K) const { return K.Hash; }
};

// The box a line may touch, as pixels, and where its top-left stands from
// the baseline's left end.
struct TStamp {
  bool Made = false;
  bool Usable = false;
  QImage Pixels;
  QPoint Offset;
};

// Enough for several full windows of distinct texts; when it is full it is
// emptied and fills again with what is drawn next.
constexpr size_t kMaxBytes = size_t{24} << 20, kMaxStamps = 32768;
constexpr int64_t kMaxStampPixels = int64_t{1} << 18;
// Lines of glyphs taller than this (a metafile may ask for any size) are
// never kept as pixels, by us or by Qt.
constexpr int kPosterPixels = 1024;

struct TStamps {
  std::unordered_map<TStampKey, TStamp, TStampHash> Map;
  size_t Bytes = 0;
  // The lines drawn once, not kept yet.
  TSeenOnce Seen;
};

// Lives on the application's thread only; emptied before the application
// goes (its fonts go with it).
TStamps* gStamps = nullptr;
bool gEnabled = true;
uint64_t gUsed = 0;

void DropStamps() {
  delete gStamps;
  gStamps = nullptr;
}

TStamps& Stamps() {
  if (gStamps == nullptr) {
    gStamps = new TStamps();
    qAddPostRoutine(DropStamps);
  }
  return *gStamps;
}

// Draws the line on a plain band of Back and on one of the probe colour
// below it, and keeps the box of every pixel either changed, grown by a
// pixel of margin each way. A line whose glyphs reach its band's edge, or
// that changes no pixel, is not kept.
TStamp Make(const TStampKey& Key, const TStampLook& Look) {
  TStamp stamp;
  stamp.Made = true;
  // Room round the line for overhanging glyphs (italics, accents).
  const int margin = std::max(4, Look.Height);
  double advance = 0;
  if (!TableAdvance(*Look.Font, Key.Text, advance)) advance = QFontMetricsF(*Look.Font).horizontalAdvance(Key.Text);
  if (!(advance >= 0 && advance < 4096) || Look.Height > kPosterPixels) return stamp;
  const int w = static_cast<int>(std::ceil(advance)) + 2 * margin, h = Look.Height + 2 * margin;
  // A cell's line needs a few thousand pixels; a poster-sized one (a
  // metafile may ask for any size) would cost more to make and scan than
  // drawing it ever does.
  if (int64_t{w} * h > kMaxStampPixels) return stamp;
  const QRgb probeFill = Probe(Look.Pen.rgb()) | 0xFF000000u;
  QImage image(w, 2 * h, Key.Format);
  if (image.isNull()) return stamp;
  image.fill(Key.Back);
  QImage probeBand(image.scanLine(h), w, h, image.bytesPerLine(), Key.Format);
  probeBand.fill(probeFill);
  const QPoint baseline(margin, margin + Look.Ascent);
  {
    QPainter p(&image);
    p.setRenderHints(QPainter::RenderHints::fromInt(Key.Hints));
    DrawLineGlyphs(p, *Look.Font, Look.Pen, QPointF(baseline), Key.Text);
    DrawLineGlyphs(p, *Look.Font, Look.Pen, QPointF(baseline + QPoint(0, h)), Key.Text);
  }
  int left = w, top = h, right = -1, bottom = -1;
  const uchar* const bits = image.constBits();
  const qsizetype bpl = image.bytesPerLine();
  for (int y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const QRgb*>(bits + y * bpl);
    const auto* b = reinterpret_cast<const QRgb*>(bits + (y + h) * bpl);
    // Most rows of the margin hold nothing: they are passed over whole.
    QRgb differ = 0;
    for (int x = 0; x < w; ++x) differ |= (a[x] ^ Key.Back) | (b[x] ^ probeFill);
    if (differ == 0) continue;
    int first = 0, last = w - 1;
    while (a[first] == Key.Back && b[first] == probeFill) ++first;
    while (a[last] == Key.Back && b[last] == probeFill) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return stamp;
  const QRect box = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-1, -1, 1, 1);
  if (!QRect(0, 0, w, h).adjusted(1, 1, -1, -1).contains(box)) return stamp;
  stamp.Pixels = image.copy(box);
  stamp.Offset = box.topLeft() - baseline;
  stamp.Usable = true;
  return stamp;
}

}  // namespace

bool DrawPosterGlyphs(QPainter& Painter, const QFont& Font, const QColor& Pen, const QPointF& Baseline,
                      const QString& Text) {
  // Only pixels: a PDF or printer keeps the characters of text it is given,
  // which outlines would lose.
  const QPaintEngine* engine = Painter.paintEngine();
  if (Text.isEmpty() || engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
  double px = Font.pixelSize();
  if (px <= 0) px = Font.pointSizeF() * (Painter.device() ? Painter.device()->logicalDpiY() : 96) / 72.0;
  px *= std::sqrt(std::abs(Painter.deviceTransform().determinant()));
  if (!(px > kPosterPixels)) return false;
  QPainterPath path;
  path.addText(Baseline, Font, Text);
  const QPainter::RenderHints was = Painter.renderHints();
  Painter.setRenderHint(QPainter::Antialiasing,
                        was.testFlag(QPainter::TextAntialiasing) && !(Font.styleStrategy() & QFont::NoAntialias));
  Painter.fillPath(path, Pen);
  Painter.setRenderHint(QPainter::Antialiasing, was.testFlag(QPainter::Antialiasing));
  return true;
}

void DrawLineGlyphs(QPainter& Painter, const QFont& Font, const QColor& Pen, const QPointF& Baseline,
                    const QString& Text) {
  Painter.setFont(Font);
  Painter.setPen(Pen);
  if (DrawPosterGlyphs(Painter, Font, Pen, Baseline, Text)) return;
  if (!DrawRememberedLine(Painter, Font, Baseline, Text) && !DrawTableLine(Painter, Font, Baseline, Text))
    Painter.drawText(Baseline, Text);
}

bool DrawTextStamp(DC* dc, const TStampLook& Look, const QPoint& Baseline, const QString& Text, const QRect* Clip) {
  if (!gEnabled || Text.isEmpty() || dc == nullptr || dc->image == nullptr || dc->device != nullptr ||
      dc->recorder != nullptr || Look.Font == nullptr)
    return false;
  QImage& image = *dc->image;
  const QImage::Format format = image.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  if (image.devicePixelRatio() != 1.0 || image.colorSpace().isValid()) return false;
  const QFont& font = *Look.Font;
  if (font.underline() || font.strikeOut() || font.overline()) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return false;

  TStamps& stamps = Stamps();
  TStampKey key{Text, font, Look.Pen.rgba(), 0, static_cast<int>(Look.Hints.toInt()), format};
  // The box stands where the remembered one of this text would; without
  // one yet, a box of the line's own size tells whether it stands clear.
  auto it = stamps.Map.end();
  QRect box;
  // The colour under the line decides the key: look it up from the pixel
  // at the box's corner first, then check the box. A line that stands
  // partly or wholly off the image (the last row of a window, cut by its
  // edge) is looked up by the image's pixel nearest to that corner: the
  // check of its seen parts decides as for any other line, and where none
  // of it can be seen nothing is drawn.
  {
    if (image.width() <= 0 || image.height() <= 0) return false;
    const int x = std::clamp(Baseline.x(), 0, image.width() - 1);
    const int y = std::clamp(Baseline.y() - Look.Ascent, 0, image.height() - 1);
    key.Back = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
  }
  // A line of number characters is put together from its glyphs' pixels
  // wherever they serve: that costs little more than copying a remembered
  // box, and keeping boxes of numbers would cost a box for each value shown
  // and the making of one for each value shown twice (a row scrolled into
  // view in two steps), most never shown again.
  if (DrawGlyphStamps(dc, Look, Baseline, Text, Clip, key.Back)) return true;
  key.Rehash();
  it = stamps.Map.find(key);
  if (it == stamps.Map.end()) {
    if (!stamps.Seen.SeenBefore(key.Hash)) return false;
    if (stamps.Bytes >= kMaxBytes || stamps.Map.size() >= kMaxStamps) {
      stamps.Map.clear();
      stamps.Bytes = 0;
    }
    it = stamps.Map.emplace(std::move(key), TStamp{}).first;
  }
  TStamp& stamp = it->second;
  if (!stamp.Made) {
    stamp = Make(it->first, Look);
    stamps.Bytes += sizeof(TStamp) + sizeof(TStampKey) + static_cast<size_t>(stamp.Pixels.sizeInBytes()) +
                    static_cast<size_t>(Text.size()) * sizeof(char16_t);
  }
  if (!stamp.Usable) return false;
  box = QRect(Baseline + stamp.Offset, stamp.Pixels.size());
  // The box holds every pixel the line may change, and drawing changes each
  // pixel apart from the others: the parts of the box that can be seen are
  // copied where each holds only the colour the box was made on. Where none
  // can be seen (a cell repainted for a sliver along its edge), drawing
  // would change nothing.
  QVarLengthArray<QRect, 8> parts;
  if (!VisibleParts(dc, box, Clip, parts)) return false;
  for (const QRect& part : parts)
    if (!PlainIs(image, part, it->first.Back)) return false;
  uchar* const bits = image.bits();
  const qsizetype bpl = image.bytesPerLine();
  for (const QRect& part : parts) {
    const size_t rowBytes = static_cast<size_t>(part.width()) * sizeof(QRgb);
    const QPoint from = part.topLeft() - box.topLeft();
    for (int y = 0; y < part.height(); ++y)
      std::memcpy(bits + (part.top() + y) * bpl + part.left() * qsizetype{sizeof(QRgb)},
                  stamp.Pixels.constScanLine(from.y() + y) + from.x() * qsizetype{sizeof(QRgb)}, rowBytes);
  }
  ++gUsed;
  return true;
}

}  // namespace kelbox::gdi

namespace kelbox {

void ForgetTextStamps() {
  ForgetGlyphStamps();
  if (gdi::gStamps == nullptr) return;
  gdi::gStamps->Map.clear();
  gdi::gStamps->Bytes = 0;
  gdi::gStamps->Seen.Clear();
}

void SetTextStampsEnabled(bool Enabled) { gdi::gEnabled = Enabled; }

uint64_t TextStampsUsed() { return gdi::gUsed; }

size_t TextStampBytes() {
  if (gdi::gStamps == nullptr) return GlyphStampBytes();
  return GlyphStampBytes() + gdi::gStamps->Bytes + gdi::gStamps->Map.bucket_count() * sizeof(void*) +
         gdi::TSeenOnce::Bytes();
}

size_t TextStampCount() { return gdi::gStamps ? gdi::gStamps->Map.size() : 0; }

}  // namespace kelbox
