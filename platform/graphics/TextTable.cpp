// Per-font tables of glyphs and advances (see TextTable.h).
#include "platform/graphics/TextTable.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <QPaintDevice>
#include <array>
#include <unordered_map>
#include <vector>

namespace kelbox::gdi {

namespace {

// Digits, the signs, separators and brackets of formatted numbers, money
// and dates, and the space.
constexpr char16_t kChars[] = u"0123456789 .,-+%()/:$";
constexpr int kCount = static_cast<int>(sizeof kChars / sizeof kChars[0]) - 1;
static_assert(kCount == kTableChars);
constexpr int kNone = -1;

// Index of C in kChars, or kNone; the characters are all below 0x80.
constexpr std::array<signed char, 128> MakeIndex() {
  std::array<signed char, 128> index{};
  for (auto& i : index) i = kNone;
  for (int i = 0; i < kCount; ++i) index[kChars[i]] = static_cast<signed char>(i);
  return index;
}
constexpr std::array<signed char, 128> kIndex = MakeIndex();

int IndexOf(QChar C) { return C.unicode() < 128 ? kIndex[C.unicode()] : kNone; }

struct TTable {
  // False when the font's line of pairs showed any pair interacting, or
  // the characters did not come from one font: nothing is then answered.
  bool Usable = false;
  QRawFont Raw;
  std::array<quint32, kCount> Glyph{};
  std::array<double, kCount> Advance{};
  // Resolutions of devices (a printer's, a PDF's) found to lay the line of
  // pairs out exactly as the table has it, and found not to.
  std::vector<int> SameOn, OtherOn;
};

// Every ordered pair of the characters, each character standing both
// before and after every other.
QString PairLine() {
  QString s;
  s.reserve(2 * kCount * kCount);
  for (int a = 0; a < kCount; ++a)
    for (int b = 0; b < kCount; ++b) {
      s += QChar(kChars[a]);
      s += QChar(kChars[b]);
    }
  return s;
}

// The table of Font laid out for Device (nullptr: no device of its own).
TTable MakeTable(const QFont& Font, const QPaintDevice* Device = nullptr) {
  TTable t;
  const QString text = PairLine();
  QTextLayout layout(text, Font, Device);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (!line.isValid()) {
    layout.endLayout();
    return t;
  }
  line.setNumColumns(static_cast<int>(text.size()));
  line.setPosition(QPointF(0, 0));
  layout.endLayout();
  const QList<QGlyphRun> runs = line.glyphRuns();
  // One font for all (no fallback font for some character), one glyph for
  // each character.
  if (runs.size() != 1 || runs[0].glyphIndexes().size() != text.size()) return t;
  const QGlyphRun& run = runs[0];
  if (run.flags() != QGlyphRun::GlyphRunFlags()) return t;
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  std::array<bool, kCount> seen{};
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int c = IndexOf(text[i]);
    const double next = i + 1 < text.size() ? positions[i + 1].x() : line.naturalTextWidth();
    const double advance = next - positions[i].x();
    if (positions[i].y() != positions[0].y()) return t;
    if (!seen[c]) {
      seen[c] = true;
      t.Glyph[c] = glyphs[i];
      t.Advance[c] = advance;
    } else if (t.Glyph[c] != glyphs[i] || t.Advance[c] != advance) {
      return t;
    }
  }
  // The line's glyphs start at the pen position: no character is moved
  // left of its cell.
  if (positions[0].x() != 0) return t;
  t.Raw = run.rawFont();
  t.Usable = t.Raw.isValid();
  return t;
}

struct TFontHash {
  size_t operator()(const QFont& F) const { return qHash(F); }
};

// A handful of fonts in use at a time; the tables are emptied, should many
// more come, and fill again. Lives on the application's thread only,
// emptied before the application goes (its fonts go with it).
constexpr size_t kMaxFonts = 64;
std::unordered_map<QFont, TTable, TFontHash>* gTables = nullptr;

// The font last asked for and its table: a window's cells ask for a few
// fonts over and over, each a copy of the font its device context holds,
// and comparing a copy by its shared data costs less than hashing the font
// (its family name and every attribute) on each line.
struct TLastFont {
  QFont Font;
  TTable* Table = nullptr;
};
TLastFont* gLast = nullptr;

// What a line's glyph run is built in, reused: a line is drawn without
// allocating for its glyphs and positions.
struct TLineBuffers {
  QList<quint32> Glyphs;
  QList<QPointF> Positions;
  QGlyphRun Run;
};
TLineBuffers* gBuffers = nullptr;

void DropTables() {
  delete gTables;
  gTables = nullptr;
  delete gLast;
  gLast = nullptr;
  delete gBuffers;
  gBuffers = nullptr;
}

TTable* TableFor(const QFont& Font) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  if (gTables == nullptr) {
    gTables = new std::unordered_map<QFont, TTable, TFontHash>();
    gLast = new TLastFont();
    gBuffers = new TLineBuffers();
    qAddPostRoutine(DropTables);
  }
  // A copy of the last font shares its data, which no change reaches (a
  // changed font detaches first), so it has the same table.
  if (gLast->Table != nullptr && Font.isCopyOf(gLast->Font)) return gLast->Table->Usable ? gLast->Table : nullptr;
  auto it = gTables->find(Font);
  if (it == gTables->end()) {
    if (gTables->size() >= kMaxFonts) gTables->clear();
    it = gTables->emplace(Font, MakeTable(Font)).first;
  }
  // Tables live in their nodes until the map is emptied above, which
  // replaces the last font's table here before it could be used again.
  gLast->Font = Font;
  gLast->Table = &it->second;
  return it->second.Usable ? &it->second : nullptr;
}

bool AllInTable(const QString& Text) {
  for (QChar c : Text)
    if (IndexOf(c) == kNone) return false;
  return true;
}

// Whether Device lays Font's characters out as the table has them. A
// device sizes a font by its resolution, which a font sized in pixels
// does not depend on; each resolution is still tried once, laying the
// line of pairs out for the device, before the table answers for it.
bool SameOnDevice(TTable& Table, const QFont& Font, const QPaintDevice* Device) {
  if (Device == nullptr) return true;
  const int dpi = Device->logicalDpiY();
  for (int known : Table.SameOn)
    if (known == dpi) return true;
  for (int known : Table.OtherOn)
    if (known == dpi) return false;
  const TTable there = MakeTable(Font, Device);
  const bool same = there.Usable && there.Glyph == Table.Glyph && there.Advance == Table.Advance;
  (same ? Table.SameOn : Table.OtherOn).push_back(dpi);
  return same;
}

}  // namespace

bool TableAdvance(const QFont& Font, const QString& Text, double& Width, const QPaintDevice* Device) {
  return TableAdvance(Font, reinterpret_cast<const char16_t*>(Text.constData()), Text.size(), Width, Device);
}

bool TableAdvance(const QFont& Font, const char16_t* Text, qsizetype Count, double& Width, const QPaintDevice* Device) {
  if (Text == nullptr || Count <= 0) return false;
  for (qsizetype i = 0; i < Count; ++i)
    if (IndexOf(QChar(Text[i])) == kNone) return false;
  TTable* t = TableFor(Font);
  if (t == nullptr || !SameOnDevice(*t, Font, Device)) return false;
  double w = 0;
  for (qsizetype i = 0; i < Count; ++i) w += t->Advance[IndexOf(QChar(Text[i]))];
  Width = w;
  return true;
}

const QRawFont* TableGlyphs(const QFont& Font, const QString& Text, TTableGlyph* Out) {
  if (Text.isEmpty() || !AllInTable(Text)) return nullptr;
  const TTable* t = TableFor(Font);
  if (t == nullptr) return nullptr;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const int c = IndexOf(Text[i]);
    Out[i] = TTableGlyph{c, t->Glyph[c], t->Advance[c]};
  }
  return &t->Raw;
}

bool DrawTableLine(QPainter& Painter, const QFont& Font, const QPointF& Baseline, const QString& Text) {
  if (Text.isEmpty() || Font.underline() || Font.strikeOut() || Font.overline()) return false;
  if (!AllInTable(Text)) return false;
  if (Painter.transform().type() != QTransform::TxNone) return false;
  // Pixels, or a PDF (a printer's too): a PDF writes each glyph with the
  // character its font maps to it, and every character of the table has a
  // glyph of its own. A recording keeps characters, which glyph runs would
  // lose.
  const QPaintEngine* engine = Painter.paintEngine();
  if (engine == nullptr || (engine->type() != QPaintEngine::Raster && engine->type() != QPaintEngine::Pdf))
    return false;
  TTable* t = TableFor(Font);
  if (t == nullptr || (engine->type() == QPaintEngine::Pdf && !SameOnDevice(*t, Font, Painter.device()))) return false;
  const qsizetype n = Text.size();
  // TableFor made the buffers. The run shares the lists while it draws and
  // lets go of them after, so the next line fills them in place.
  TLineBuffers& b = *gBuffers;
  b.Glyphs.resize(n);
  b.Positions.resize(n);
  quint32* glyphs = b.Glyphs.data();
  QPointF* positions = b.Positions.data();
  double x = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const int c = IndexOf(Text[i]);
    glyphs[i] = t->Glyph[c];
    positions[i] = QPointF(x, 0);
    x += t->Advance[c];
  }
  b.Run.setRawFont(t->Raw);
  b.Run.setGlyphIndexes(b.Glyphs);
  b.Run.setPositions(b.Positions);
  Painter.drawGlyphRun(Baseline, b.Run);
  b.Run.setGlyphIndexes({});
  b.Run.setPositions({});
  return true;
}

}  // namespace kelbox::gdi
