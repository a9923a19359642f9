// Remembered glyph runs of text lines (see TextRuns.h).
#include "platform/graphics/TextRuns.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <unordered_map>

#include "platform/graphics/SeenOnce.h"

namespace kelbox::gdi {

namespace {

struct TRunKey {
  TRunKey(const QString& AText, const QFont& AFont)
      : Text(AText), Font(AFont), Hash(qHash(AText) ^ (qHash(AFont) * 31)) {}
  QString Text;
  QFont Font;
  // Worked out once: a key is hashed for the lookup and for noting it.
  size_t Hash;
  bool operator==(const TRunKey& O) const { return Hash == O.Hash && Text == O.Text && Font == O.Font; }
};

struct TRunHash {
  size_t operator()(const TRunKey& K) const { return K.Hash; }
};

// One shaped line: its runs with glyph positions relative to the baseline
// at x = 0.
struct TRunLine {
  QList<QGlyphRun> Runs;
  size_t Glyphs = 0;
  // Shaped only when the line is drawn a second time: a text drawn once (a
  // cell whose value keeps changing) costs what plain drawing costs.
  bool Shaped = false;
};

// Enough for several full windows of distinct texts; when it is full it is
// emptied and fills again with what is drawn next.
constexpr size_t kMaxLines = 8192;

// Lives on the application's thread only; emptied before the application
// goes (its fonts go with it).
std::unordered_map<TRunKey, TRunLine, TRunHash>* gLines = nullptr;
// The lines drawn once, not kept yet.
TSeenOnce* gSeen = nullptr;

void DropLines() {
  delete gLines;
  gLines = nullptr;
  delete gSeen;
  gSeen = nullptr;
}

std::unordered_map<TRunKey, TRunLine, TRunHash>* Lines() {
  if (gLines == nullptr) {
    gLines = new std::unordered_map<TRunKey, TRunLine, TRunHash>();
    gSeen = new TSeenOnce();
    qAddPostRoutine(DropLines);
  }
  return gLines;
}

TRunLine Shape(const QFont& Font, const QString& Text) {
  TRunLine line;
  QTextLayout layout(Text, Font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  layout.beginLayout();
  QTextLine l = layout.createLine();
  if (!l.isValid()) {
    layout.endLayout();
    return line;
  }
  l.setNumColumns(static_cast<int>(Text.size()));
  l.setPosition(QPointF(0, 0));
  layout.endLayout();
  if (layout.lineCount() != 1) return line;
  const qreal ascent = l.ascent();
  line.Runs = l.glyphRuns();
  for (QGlyphRun& run : line.Runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions) p.ry() -= ascent;
    run.setPositions(positions);
    line.Glyphs += static_cast<size_t>(positions.size());
  }
  return line;
}

}  // namespace

bool DrawRememberedLine(QPainter& Painter, const QFont& Font, const QPointF& Baseline, const QString& Text) {
  if (Text.isEmpty() || Font.underline() || Font.strikeOut() || Font.overline()) return false;
  if (Painter.transform().type() != QTransform::TxNone) return false;
  // Only pixels: a PDF or printer keeps the characters with the glyphs it
  // is given as text, which glyph runs would lose.
  if (Painter.paintEngine() == nullptr || Painter.paintEngine()->type() != QPaintEngine::Raster) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return false;
  auto& lines = *Lines();
  TRunKey key{Text, Font};
  auto it = lines.find(key);
  if (it == lines.end()) {
    if (!gSeen->SeenBefore(key.Hash)) return false;
    if (lines.size() >= kMaxLines) lines.clear();
    it = lines.emplace(std::move(key), TRunLine{}).first;
  }
  if (!it->second.Shaped) {
    it->second = Shape(Font, Text);
    it->second.Shaped = true;
  }
  if (it->second.Runs.isEmpty()) return false;
  for (const QGlyphRun& run : it->second.Runs) Painter.drawGlyphRun(Baseline, run);
  return true;
}

}  // namespace kelbox::gdi

namespace kelbox {

void ForgetTextRuns() {
  if (gdi::gLines) gdi::gLines->clear();
  if (gdi::gSeen) gdi::gSeen->Clear();
}

size_t TextRunCount() { return gdi::gLines ? gdi::gLines->size() : 0; }

size_t TextRunBytes() {
  if (gdi::gLines == nullptr) return 0;
  size_t bytes = gdi::gLines->bucket_count() * sizeof(void*) + gdi::TSeenOnce::Bytes();
  for (const auto& [key, line] : *gdi::gLines) {
    // A node (key, runs, link, hash), the text's characters, and per glyph
    // its index and position; each run's own record.
    bytes += sizeof(key) + sizeof(line) + 2 * sizeof(void*);
    bytes += static_cast<size_t>(key.Text.capacity()) * sizeof(char16_t);
    bytes += line.Glyphs * (sizeof(quint32) + sizeof(QPointF));
    bytes += static_cast<size_t>(line.Runs.size()) * 64;
  }
  return bytes;
}

}  // namespace kelbox
