// Text output and measuring on a DC: ExtTextOut, TextOut, the extent and
// metrics queries, and DrawText's layout (alignment, line and word breaks,
// prefixes, tabs, ellipsis, measuring).
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>
#include <QThread>
#include <QPolygonF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphics/GdiInternal.h"
#include "platform/graphics/TextStamps.h"
#include "platform/graphics/TextTable.h"

namespace kelbox::gdi {
namespace {

// No device shows a glyph taller than this; a larger scaled size only
// strains the font engine.
constexpr int kMaxPixelSize = 1 << 15;

// The font last made for a DC's selected font and its metrics on a device:
// a printed page measures and draws a thousand lines in a few fonts, and a
// font made anew, or measured on a device of its own resolution, is looked
// up in the font database again on every use. Kept on the application's
// thread only, and emptied before the application goes (its fonts with it).
struct TDeviceFontMemo {
  QFont Selected;
  double Scale = 0;
  bool Mono = false;
  QFont Font;
  int Dpi = 0;  // of the device Metrics are for; 0: none yet
  QFontMetricsF Metrics{QFont()};
};
TDeviceFontMemo* gDeviceFontMemo = nullptr;

TDeviceFontMemo* DeviceFontMemo() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
  if (gDeviceFontMemo == nullptr) {
    gDeviceFontMemo = new TDeviceFontMemo();
    qAddPostRoutine([] {
      delete gDeviceFontMemo;
      gDeviceFontMemo = nullptr;
    });
  }
  return gDeviceFontMemo;
}

QFont DeviceFont(DC* dc) {
  const QFont& selected = CurrentFont(dc)->qfont;
  const double sy = std::abs(ScaleY(dc));
  const bool mono = dc->Mono();
  // On the screen at its own scale the selected font is the device's.
  if (sy == 1.0 && !mono && !dc->device) return selected;
  TDeviceFontMemo* memo = DeviceFontMemo();
  // A font made anew with the same attributes (a printed cell makes its
  // font each time) is the same font.
  if (memo && memo->Scale == sy && memo->Mono == mono &&
      (memo->Selected.isCopyOf(selected) || memo->Selected == selected))
    return memo->Font;
  QFont f = selected;
  if (sy != 1.0)
    f.setPixelSize(static_cast<int>(std::clamp<int64_t>(RoundSaturated(f.pixelSize() * sy), 1, kMaxPixelSize)));
  if (mono) f.setStyleStrategy(QFont::NoAntialias);
  if (memo) *memo = TDeviceFontMemo{selected, sy, mono, f};
  return f;
}

QFontMetricsF Metrics(DC* dc, const QFont& f) {
  if (!dc->device) return QFontMetricsF(f);
  TDeviceFontMemo* memo = DeviceFontMemo();
  const bool memoFont = memo && f.isCopyOf(memo->Font);
  const int dpi = dc->device->logicalDpiY();
  if (memoFont && memo->Dpi == dpi) return memo->Metrics;
  const QFontMetricsF m(f, dc->device);
  if (memoFont) {
    memo->Metrics = m;
    memo->Dpi = dpi;
  }
  return m;
}

QString Q(const Char* text, int count) { return QString::fromUtf16(text, count); }

// Widths and positions of text are 64-bit: character extras and advances
// given by the caller may add up past the int range.
int64_t Advance(const QFontMetricsF& m, const QString& s, int extra) {
  return RoundSaturated(m.horizontalAdvance(s)) + int64_t(extra) * s.size();
}

// The advance of a whole line on dc: from the font's table where it holds
// every character and the device (a printer's, when dc has one) lays them
// out as the table has them, else from laying the line out.
int64_t LineAdvance(DC* dc, const QFont& f, const QFontMetricsF& m, const QString& s) {
  double width = 0;
  if (TableAdvance(f, s, width, dc->device)) return RoundSaturated(width) + int64_t(dc->st.charExtra) * s.size();
  return Advance(m, s, dc->st.charExtra);
}

// How many UTF-16 units the character at i of s takes: two for a
// surrogate pair, which is drawn and measured whole (either half alone is
// no character, and a page's text layer would hold a stand-in for it).
int CharUnits(const QString& s, int i) {
  return i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// The advance of the n units at i of s drawn apart: the caller's spacing
// for each of them when given, else the character's own width.
int64_t UnitsAdvance(const QFontMetricsF& m, const QString& s, const int* dx, int i, int n, int extra) {
  if (!dx) return Advance(m, s.mid(i, n), extra);
  int64_t w = 0;
  for (int k = i; k < i + n; ++k) w += dx[k];
  return w;
}

int64_t Sum(const int* dx, int count) {
  int64_t width = 0;
  for (int i = 0; i < count; ++i) width += dx[i];
  return width;
}

// A device rectangle from 64-bit edges, cut to the device limit.
QRect DeviceBox(int64_t l, int64_t t, int64_t r, int64_t b) {
  const int x0 = ClampDevice(l), y0 = ClampDevice(t);
  return QRect(x0, y0, ClampDevice(r) - x0, ClampDevice(b) - y0);
}

int Escapement(DC* dc) { return CurrentFont(dc)->lf.lfEscapement; }

// What of a page of vectors shows: the page, cut by the DC's clip region
// and by Clip when given; empty for any other DC. Such a page keeps every
// character written in its text layer, clipped away or not, so only what
// shows is written there.
std::optional<QRegion> VectorShows(const DC* dc, const QRect* Clip) {
  if (dc->Raster() || dc->recorder || !dc->device) return std::nullopt;
  QRegion shows(QRect(0, 0, dc->Width(), dc->Height()));
  if (Clip) shows &= QRegion(*Clip);
  if (dc->st.hasClip) shows &= dc->st.clip;
  return shows;
}

// How a run of a line's characters goes on a page of vectors: as text,
// which the page's text layer keeps, or as the outlines of its glyphs,
// which it does not.
struct TShownRun {
  int First = 0, Last = 0;  // [First, Last) of the line
  bool Outline = false;
};

// The characters of a line that show on p's device, in runs: a character
// whose box (its advance, the line's height) has its middle inside Shows,
// by more than Margin, is written as text; one that shows only in part is
// drawn as outlines, so that the page looks the same and its text holds
// each character once. Margin is a screen pixel: the edges of a printed
// page's region reach that far past the page's part of the grid (so that
// frame lines on them print), and a cell printed on two pages side by side
// then still gives each of its characters to one of them. xs[i] is where
// character i starts from the line's left, xs[size] its end. Graphemes
// stay whole.
std::vector<TShownRun> ShownRuns(const QPainter* p, const QRegion& Shows, const QSize& Margin, int64_t x, int64_t y,
                                 int height, const QString& s, const std::vector<double>& xs) {
  std::vector<TShownRun> runs;
  const QTransform toDevice = p->deviceTransform();
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, s);
  int from = 0;
  for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
    const int end = static_cast<int>(to);
    const double left = std::min(xs[static_cast<size_t>(from)], xs[static_cast<size_t>(end)]);
    const double right = std::max(xs[static_cast<size_t>(from)], xs[static_cast<size_t>(end)]);
    // A pixel to spare on each side for glyphs reaching past their advance.
    const QRectF box(double(x) + left - 1, double(y) - 1, right - left + 2, double(height) + 2);
    if (Shows.intersects(toDevice.mapRect(box).toAlignedRect())) {
      const QPointF middle = toDevice.map(QPointF(double(x) + (left + right) / 2, double(y) + height / 2.0));
      const QRect around(int(std::floor(middle.x())) - Margin.width(), int(std::floor(middle.y())) - Margin.height(),
                         2 * Margin.width() + 1, 2 * Margin.height() + 1);
      const bool outline = !(QRegion(around) - Shows).isEmpty();
      if (!runs.empty() && runs.back().Last == from && runs.back().Outline == outline) runs.back().Last = end;
      else runs.push_back(TShownRun{from, end, outline});
    }
    from = end;
  }
  return runs;
}

bool RunsRightToLeft(const QString& s) {
  for (const QChar c : s) {
    const QChar::Direction d = c.direction();
    if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI)
      return true;
  }
  return false;
}

// Where each character of s starts as the painter lays the line out.
std::vector<double> LaidOutStarts(const QPainter* p, const QFont& f, const QString& s) {
  QTextLayout layout(s, f, p->device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  std::vector<double> xs(static_cast<size_t>(s.size()) + 1, 0.0);
  if (!line.isValid()) return xs;
  for (qsizetype i = 0; i <= s.size(); ++i) xs[static_cast<size_t>(i)] = line.cursorToX(static_cast<int>(i));
  return xs;
}

// Two lines under a text of width w whose baseline is at device row
// baseline: each as thick as the font's underline, one such thickness
// apart, the first where the font puts its one line, both moved up
// within the descent when they would reach below it.
void DrawTwoUnderlines(QPainter* p, const QFontMetricsF& m, int64_t x, int64_t baseline, int64_t w, const QColor& pen) {
  const int64_t t = std::max<int64_t>(1, std::lround(m.lineWidth()));
  const int64_t descent = std::lround(m.descent());
  int64_t first = baseline + std::max<int64_t>(1, std::lround(m.underlinePos()));
  if (first + 3 * t > baseline + descent) first = std::max(baseline + 1, baseline + descent - 3 * t);
  p->fillRect(DeviceBox(x, first, x + w, first + t), pen);
  p->fillRect(DeviceBox(x, first + 2 * t, x + w, first + 3 * t), pen);
}

// Draws s with its cell's top-left at device point (x, y): the background
// box first when opaque, then the glyphs; dx gives per-character advances.
// width is the line's width when the caller has it already (laying the text
// out is the dear part of drawing it), nullptr when not; it is needed only
// for the background box. With Shows, only the characters whose boxes reach
// it are written.
void PaintLine(DC* dc, QPainter* p, const QFont& f, const QFontMetricsF& m, int64_t x, int64_t y, const QString& s,
               bool opaque, const int* dx, int underlineAt, const int64_t* width,
               const std::optional<QRegion>& Shows = std::nullopt) {
  const int asc = static_cast<int>(std::lround(m.ascent()));
  const int height = asc + static_cast<int>(std::lround(m.descent()));
  // A font can draw one line under its text; two are drawn here, after the
  // glyphs written without any.
  const bool twoLines = CurrentFont(dc)->lf.lfUnderline == 2;
  QFont glyphFont = f;
  if (twoLines) glyphFont.setUnderline(false);
  if (opaque) {
    const int64_t w = width ? *width : dx ? Sum(dx, static_cast<int>(s.size())) : LineAdvance(dc, f, m, s);
    p->fillRect(DeviceBox(x, y, x + w, y + height), ToQColor(DeviceColor(dc, dc->st.bkColor)));
  }
  const QColor pen = ToQColor(DeviceColor(dc, dc->st.textColor));
  const bool apart = dx || dc->st.charExtra;
  // The characters written: all as text, or the runs that show.
  std::vector<double> xs;
  std::vector<TShownRun> runs{{0, static_cast<int>(s.size()), false}};
  // A line whose whole box shows is written whole, as most are.
  const auto wholeShows = [&] {
    const int64_t w = width ? *width : dx ? Sum(dx, static_cast<int>(s.size())) : LineAdvance(dc, f, m, s);
    const QRectF box(double(x) - 1, double(y) - 1, double(w) + 2, double(height) + 2);
    return (QRegion(p->deviceTransform().mapRect(box).toAlignedRect()) - *Shows).isEmpty();
  };
  if (Shows && !s.isEmpty() && !RunsRightToLeft(s) && !wholeShows()) {
    if (apart) {
      // The second half of a pair starts where its first does; no run
      // begins or ends there, graphemes staying whole.
      xs.assign(static_cast<size_t>(s.size()) + 1, 0.0);
      for (int i = 0, n = 0; i < s.size(); i += n) {
        n = CharUnits(s, i);
        const double start = xs[static_cast<size_t>(i)];
        if (n == 2) xs[static_cast<size_t>(i) + 1] = start;
        xs[static_cast<size_t>(i + n)] = start + double(UnitsAdvance(m, s, dx, i, n, dc->st.charExtra));
      }
    } else {
      xs = LaidOutStarts(p, f, s);
    }
    // A screen pixel (96 per inch) on the device, at least one of its own.
    const QSize margin(std::max(1, static_cast<int>(std::lround(dc->dpiX / 96.0))),
                       std::max(1, static_cast<int>(std::lround(dc->dpiY / 96.0))));
    runs = ShownRuns(p, *Shows, margin, x, y, height, s, xs);
  }
  const auto start = [&](int i) {
    return QPointF(double(ClampDevice(x)) + (xs.empty() ? 0.0 : xs[static_cast<size_t>(i)]), ClampDevice(y + asc));
  };
  const auto outline = [&](const QPointF& at, const QString& text) {
    QPainterPath path;
    path.addText(at, glyphFont, text);
    p->fillPath(path, pen);
  };
  if (apart) {
    p->setFont(glyphFont);
    p->setPen(pen);
    for (const TShownRun& run : runs) {
      int64_t cx = x;
      for (int i = 0, n = 0; i < run.First; i += n) {
        n = CharUnits(s, i);
        cx += UnitsAdvance(m, s, dx, i, n, dc->st.charExtra);
      }
      for (int i = run.First, n = 0; i < run.Last; i += n) {
        n = CharUnits(s, i);
        const QString c = s.mid(i, n);
        const QPointF at(ClampDevice(cx), ClampDevice(y + asc));
        if (run.Outline) outline(at, c);
        else if (!DrawPosterGlyphs(*p, glyphFont, pen, at, c)) p->drawText(at, c);
        cx += UnitsAdvance(m, s, dx, i, n, dc->st.charExtra);
      }
    }
  } else if (xs.empty()) {
    DrawLineGlyphs(*p, glyphFont, pen, start(0), s);
  } else {
    for (const TShownRun& run : runs) {
      const QString text = s.mid(run.First, run.Last - run.First);
      if (run.Outline) outline(start(run.First), text);
      else DrawLineGlyphs(*p, glyphFont, pen, start(run.First), text);
    }
  }
  if (twoLines) {
    const int64_t w = width ? *width : dx ? Sum(dx, static_cast<int>(s.size())) : LineAdvance(dc, f, m, s);
    DrawTwoUnderlines(p, m, x, y + asc, w, pen);
  }
  if (underlineAt >= 0 && underlineAt < s.size()) {
    const int64_t x0 = x + Advance(m, s.left(underlineAt), dc->st.charExtra);
    const int64_t w = Advance(m, s.mid(underlineAt, CharUnits(s, underlineAt)), dc->st.charExtra);
    p->fillRect(DeviceBox(x0, y + asc + 1, x0 + w, y + asc + 2), ToQColor(DeviceColor(dc, dc->st.textColor)));
  }
}

// Whether any of a line's box (width x height, its top-left at ref + (ox,
// oy), turned by esc tenths of a degree about ref) lies inside Shows.
bool LineShows(const QRegion& Shows, DevicePoint ref, int64_t ox, int64_t oy, int64_t width, int height, int esc) {
  const QPolygonF box{QRectF(double(ox), double(oy), double(width), double(height))};
  QTransform turn;
  turn.translate(double(ref.x), double(ref.y));
  if (esc % 3600 != 0) turn.rotate(-(esc % 3600) / 10.0);
  // A pixel to spare on each side for glyphs reaching past their advance.
  const QRectF bounds = turn.map(box).boundingRect().adjusted(-1, -1, 1, 1);
  const QRect r(
      QPoint(ClampDevice(int64_t(std::floor(bounds.left()))), ClampDevice(int64_t(std::floor(bounds.top())))),
      QPoint(ClampDevice(int64_t(std::ceil(bounds.right()))), ClampDevice(int64_t(std::ceil(bounds.bottom())))));
  return Shows.intersects(r);
}

// A line drawn at the current position moves it by its width, unless it
// is centred on it.
void MoveCurrentPosition(DC* dc, UINT align, int64_t width) {
  if (!(align & TA_UPDATECP) || (align & TA_CENTER) == TA_CENTER) return;
  if (align & TA_RIGHT) dc->st.cur.X = SaturateInt32(dc->st.cur.X - width);
  else dc->st.cur.X = SaturateInt32(dc->st.cur.X + width);
}

bool IsCJK(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}
// Characters that must not begin a line.
bool NoLineStart(char16_t c) {
  static const std::u16string set = u"，。、；：？！）」』】〉》”’．,.;:?!)]}%";
  return set.find(c) != std::u16string::npos;
}
// Characters that must not end a line.
bool NoLineEnd(char16_t c) {
  static const std::u16string set = u"（「『【〈《“‘([{";
  return set.find(c) != std::u16string::npos;
}

struct Line {
  QString text;
  int underline = -1;  // index of the prefixed character in text
};

// Splits one paragraph into lines no wider than width.
void BreakParagraph(const QString& para, int prefixAt, int64_t width, bool charBreak, const QFontMetricsF& m, int extra,
                    std::vector<Line>& out) {
  int start = 0;
  const int n = static_cast<int>(para.size());
  if (n == 0) {
    out.push_back(Line{});
    return;
  }
  while (start < n) {
    // Longest run from start that fits, ending at a break opportunity.
    int lastBreak = -1;   // end index (exclusive) of the line at the last break opportunity
    int nextStart = -1;   // where the following line would begin
    int i = start;
    int fitEnd = start;
    // A step is a character: a line never ends between the halves of a pair.
    for (int units = 1; i < n; i += units) {
      units = CharUnits(para, i);
      const int after = i + units;
      const QString piece = para.mid(start, after - start);
      // trailing spaces never count against the width
      int trimmed = static_cast<int>(piece.size());
      while (trimmed > 0 && piece[trimmed - 1] == u' ') --trimmed;
      if (Advance(m, piece.left(trimmed), extra) > width && i > start) break;
      fitEnd = after;
      const char16_t c = para[i].unicode();
      const char16_t next = after < n ? para[after].unicode() : 0;
      if (after == n) {
        lastBreak = n;
        nextStart = n;
      } else if (c == u' ' && next != u' ') {
        lastBreak = after;
        nextStart = after;
      } else if ((IsCJK(c) || IsCJK(next)) && next != u' ' && c != u' ' && !NoLineStart(next) && !NoLineEnd(c)) {
        lastBreak = after;
        nextStart = after;
      }
    }
    int end, resume;
    if (fitEnd == n) {
      end = n;
      resume = n;
    } else if (lastBreak > start) {
      end = lastBreak;
      resume = nextStart;
    } else if (charBreak) {
      end = std::max(fitEnd, start + CharUnits(para, start));
      resume = end;
    } else {
      // A word longer than the line stays whole, up to its end.
      end = fitEnd;
      while (end < n && para[end] != u' ') ++end;
      resume = end;
    }
    while (resume < n && para[resume] == u' ') ++resume;
    Line line;
    line.text = para.mid(start, end - start);
    while (!line.text.isEmpty() && line.text.back() == u' ') line.text.chop(1);
    if (prefixAt >= start && prefixAt < end) line.underline = prefixAt - start;
    out.push_back(line);
    start = resume;
  }
}

}  // namespace
}  // namespace kelbox::gdi

namespace kelbox {
using namespace gdi;

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const TRect* rect, const Char* text, int count,
                const int* dx) {
  DC* dc = FindDC(hdc);
  if (!dc || count < 0 || (count > 0 && !text)) return false;
  if (dc->inPath) return true;
  if (Recorder* r = Rec(dc)) r->Text(x, y, options, rect, text, count, dx);
  QRect clipRect;
  if (rect) clipRect = ToDeviceRect(dc, rect->Left, rect->Top, rect->Right, rect->Bottom);
  // Clipped to its rectangle, the text changes nothing outside it.
  const bool clipped = (options & ETO_CLIPPED) && rect;
  // Text clipped to a rectangle that no pixel of the clip region reaches
  // draws nothing (a cell repainted for the sliver of its edge line).
  if (clipped && dc->Raster() && !dc->recorder && !(dc->st.textAlign & TA_UPDATECP) &&
      (clipRect.isEmpty() || (dc->st.hasClip && !dc->st.clip.intersects(clipRect))))
    return true;
  QPainter* p = Painter(dc, clipped ? &clipRect : nullptr);
  if (!p) return false;
  const QFont f = DeviceFont(dc);
  const QFontMetricsF m = Metrics(dc, f);
  const QString s = Q(text, count);
  const UINT align = dc->st.textAlign;
  if (align & TA_UPDATECP) {
    x = dc->st.cur.X;
    y = dc->st.cur.Y;
  }
  // The width places right-aligned and centred text, moves the current
  // position, sizes the background box and the lines of a double
  // underline; plain left-aligned transparent text does without it.
  const bool opaqueLine = dc->st.bkMode == OPAQUE;
  // A page of vectors keeps every character written in its text layer,
  // clipped away or off the page or not: the line's box decides whether it
  // is written, and the boxes of its characters which of them.
  const bool vector = !dc->Raster() && !dc->recorder && dc->device;
  const bool needWidth =
      (align & (TA_RIGHT | TA_UPDATECP)) != 0 || opaqueLine || vector || CurrentFont(dc)->lf.lfUnderline == 2;
  const int64_t width = !needWidth ? 0 : dx ? Sum(dx, count) : LineAdvance(dc, f, m, s);
  const int asc = static_cast<int>(std::lround(m.ascent()));
  const int height = asc + static_cast<int>(std::lround(m.descent()));
  int64_t ox = 0, oy = 0;  // offset of the text cell's top-left from the reference point
  if ((align & TA_CENTER) == TA_CENTER) ox = -width / 2;
  else if (align & TA_RIGHT) ox = -width;
  if ((align & TA_BASELINE) == TA_BASELINE) oy = -asc;
  else if (align & TA_BOTTOM) oy = -height;
  const DevicePoint ref = ToDevice64(dc, x, y);
  const int esc = Escapement(dc);
  const std::optional<QRegion> shows = vector ? VectorShows(dc, clipped ? &clipRect : nullptr) : std::nullopt;
  if (shows && !LineShows(*shows, ref, ox, oy, width, height, esc)) {
    // Nothing of it shows, so search and copy do not find it either.
    MoveCurrentPosition(dc, align, width);
    return true;
  }
  // A plain line on a plain colour is put from its remembered pixels; the
  // painter's state is left alone then.
  const bool plainLine = esc % 3600 == 0 && !dx && dc->st.charExtra == 0 && !opaqueLine && !(options & ETO_OPAQUE) &&
                         p->transform().type() == QTransform::TxNone &&
                         p->compositionMode() == QPainter::CompositionMode_SourceOver && p->opacity() == 1.0;
  if (plainLine) {
    const TStampLook look{&f, ToQColor(DeviceColor(dc, dc->st.textColor)), p->renderHints(), asc, height};
    const QPoint baseline(ClampDevice(ref.x + ox), ClampDevice(ref.y + oy + asc));
    if (DrawTextStamp(dc, look, baseline, s, clipped ? &clipRect : nullptr)) {
      MoveCurrentPosition(dc, align, width);
      return true;
    }
  }
  p->save();
  if ((options & ETO_OPAQUE) && rect && !clipRect.isEmpty())
    p->fillRect(clipRect, ToQColor(DeviceColor(dc, dc->st.bkColor)));
  if (clipped) p->setClipRect(clipRect, Qt::IntersectClip);
  if (esc % 3600 != 0) {
    p->translate(ClampDevice(ref.x), ClampDevice(ref.y));
    p->rotate(-(esc % 3600) / 10.0);  // a whole turn less: INT_MIN cannot be negated
    PaintLine(dc, p, f, m, ox, oy, s, opaqueLine, dx, -1, &width, shows);
  } else {
    PaintLine(dc, p, f, m, ref.x + ox, ref.y + oy, s, opaqueLine && !(options & ETO_OPAQUE), dx, -1, &width, shows);
  }
  p->restore();
  MoveCurrentPosition(dc, align, width);
  return true;
}

BOOL TextOut(HDC hdc, int x, int y, const Char* text, int count) {
  return ExtTextOut(hdc, x, y, 0, nullptr, text, count, nullptr);
}
BOOL TextOut(HDC hdc, int x, int y, const String& text) {
  return TextOut(hdc, x, y, text.data(), static_cast<int>(text.size()));
}

namespace {
// A line's extent in logical units from its device width.
void LogicalExtent(DC* dc, const QFontMetricsF& m, int64_t w, TSize* size) {
  const double sx = std::abs(ScaleX(dc)), sy = std::abs(ScaleY(dc));
  const int h = static_cast<int>(std::lround(m.ascent())) + static_cast<int>(std::lround(m.descent()));
  size->cx = SaturateInt32(RoundSaturated(w / sx));
  size->cy = SaturateInt32(RoundSaturated(h / sy));
}
}  // namespace

BOOL GetTextExtentPoint32(HDC hdc, const Char* text, int count, TSize* size) {
  DC* dc = FindDC(hdc);
  if (!dc || !size || count < 0 || (count > 0 && !text)) return false;
  const QFont f = DeviceFont(dc);
  const QFontMetricsF m = Metrics(dc, f);
  LogicalExtent(dc, m, LineAdvance(dc, f, m, Q(text, count)), size);
  return true;
}

BOOL GetTableTextExtent(HDC hdc, const Char* text, int count, TSize* size) {
  DC* dc = FindDC(hdc);
  if (!dc || !size || count <= 0 || !text || dc->device) return false;
  const QFont f = DeviceFont(dc);
  double width = 0;
  // As LineAdvance measures a line the table holds.
  if (!TableAdvance(f, text, count, width)) return false;
  LogicalExtent(dc, Metrics(dc, f), RoundSaturated(width) + int64_t(dc->st.charExtra) * count, size);
  return true;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
  DC* dc = FindDC(hdc);
  if (!dc || !tm) return false;
  const QFont f = DeviceFont(dc);
  const QFontMetricsF m = Metrics(dc, f);
  const LOGFONT& lf = CurrentFont(dc)->lf;
  *tm = TEXTMETRIC{};
  tm->tmAscent = static_cast<LONG>(std::lround(m.ascent()));
  tm->tmDescent = static_cast<LONG>(std::lround(m.descent()));
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - f.pixelSize());
  tm->tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(m.leading())));
  tm->tmAveCharWidth = static_cast<LONG>(std::lround(m.averageCharWidth()));
  tm->tmMaxCharWidth = static_cast<LONG>(std::lround(m.maxWidth()));
  tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  tm->tmCharSet = lf.lfCharSet;
  tm->tmDigitizedAspectX = dc->dpiX;
  tm->tmDigitizedAspectY = dc->dpiY;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  // the bit is set for variable pitch fonts
  tm->tmPitchAndFamily = static_cast<BYTE>((QFontInfo(f).fixedPitch() ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE |
                                           (lf.lfPitchAndFamily & 0xF0));
  return true;
}

int GetTextFace(HDC hdc, int count, Char* name) {
  DC* dc = FindDC(hdc);
  if (!dc || count < 0) return 0;
  const String face = GetLogFontFaceName(CurrentFont(dc)->lf);
  if (!name) return static_cast<int>(face.size()) + 1;
  if (count == 0) return 0;
  const int n = std::min(count - 1, static_cast<int>(face.size()));
  std::copy(face.begin(), face.begin() + n, name);
  name[n] = 0;
  return n;
}

int DrawText(HDC hdc, const String& text, TRect* rect, UINT format) {
  return DrawText(hdc, text.data(), static_cast<int>(text.size()), rect, format);
}

int DrawText(HDC hdc, const Char* text, int count, TRect* rect, UINT format) {
  DC* dc = FindDC(hdc);
  if (!dc || !rect || count < -1 || (count != 0 && !text)) return 0;
  if (count == -1) {
    count = 0;
    while (text[count] && count < (1 << 24)) ++count;
  }
  const QFont f = DeviceFont(dc);
  const QFontMetricsF m = Metrics(dc, f);
  const int extra = dc->st.charExtra;
  QString s = Q(text, count);

  // Prefix characters: "&x" underlines x, "&&" is one "&".
  int prefixAt = -1;
  if (!(format & DT_NOPREFIX)) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
      if (s[i] == u'&' && i + 1 < s.size()) {
        ++i;
        if (s[i] != u'&') prefixAt = static_cast<int>(out.size());
      } else if (s[i] == u'&') {
        continue;
      }
      out += s[i];
    }
    s = out;
    if (format & DT_HIDEPREFIX) prefixAt = -1;
  }
  if (format & DT_EXPANDTABS) {
    const int tab = std::max(1, static_cast<int>(std::lround(m.averageCharWidth())) * 8);
    QString out;
    for (QChar c : s) {
      if (c == u'\t') {
        // pad with spaces up to the next tab stop
        const int64_t w = Advance(m, out.mid(out.lastIndexOf(u'\n') + 1), extra);
        const int64_t next = (w / tab + 1) * tab;
        const int64_t space = std::max<int64_t>(1, Advance(m, QStringLiteral(" "), extra));
        out += QString(static_cast<qsizetype>(std::clamp<int64_t>((next - w + space - 1) / space, 0, tab)), u' ');
      } else {
        out += c;
      }
    }
    s = out;
  }

  // The layout works on the exact device box; only the clip is cut to the
  // device limit, so text centred in a huge box still lands in its middle.
  const DevicePoint c0 = ToDevice64(dc, rect->Left, rect->Top), c1 = ToDevice64(dc, rect->Right, rect->Bottom);
  const int64_t boxLeft = std::min(c0.x, c1.x), boxTop = std::min(c0.y, c1.y);
  const int64_t boxWidth = std::max(c0.x, c1.x) - boxLeft, boxHeight = std::max(c0.y, c1.y) - boxTop;
  const QRect clip = DeviceBox(boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight);
  const bool single = format & DT_SINGLELINE;
  std::vector<Line> lines;
  if (single) {
    Line l;
    for (QChar c : s)
      if (c != u'\r' && c != u'\n') l.text += c;
    l.underline = prefixAt;
    lines.push_back(l);
  } else {
    int pos = 0;
    while (pos <= s.size()) {
      int end = pos;
      while (end < s.size() && s[end] != u'\r' && s[end] != u'\n') ++end;
      const QString para = s.mid(pos, end - pos);
      const int pre = prefixAt >= pos && prefixAt < end ? prefixAt : -1;
      if (format & DT_WORDBREAK) {
        BreakParagraph(para, pre >= 0 ? pre - pos : -1, boxWidth, format & DT_EDITCONTROL, m, extra, lines);
      } else {
        lines.push_back(Line{para, pre >= 0 ? pre - pos : -1});
      }
      if (end >= s.size()) break;
      if (s[end] == u'\r' && end + 1 < s.size() && s[end + 1] == u'\n') ++end;
      pos = end + 1;
    }
    if (!lines.empty() && s.isEmpty()) lines.clear();
  }
  if (count == 0) lines.clear();

  if (format & DT_END_ELLIPSIS) {
    const QString dots = QStringLiteral("...");
    for (auto& l : lines) {
      if (Advance(m, l.text, extra) <= boxWidth) continue;
      // Whole characters go: a pair is cut off as one.
      while (!l.text.isEmpty() && Advance(m, l.text + dots, extra) > boxWidth) {
        const qsizetype last = l.text.size() - 1;
        l.text.chop(last > 0 && l.text[last].isLowSurrogate() && l.text[last - 1].isHighSurrogate() ? 2 : 1);
      }
      l.text += dots;
      if (l.underline >= l.text.size() - 3) l.underline = -1;
    }
  }

  const int asc = static_cast<int>(std::lround(m.ascent()));
  int lineH = asc + static_cast<int>(std::lround(m.descent()));
  if (format & DT_EXTERNALLEADING) lineH += std::max(0, static_cast<int>(std::lround(m.leading())));
  const int64_t totalH = int64_t(lineH) * static_cast<int64_t>(lines.size());
  const double sx = std::abs(ScaleX(dc)), sy = std::abs(ScaleY(dc));

  if (format & DT_CALCRECT) {
    int64_t maxW = 0;
    for (const auto& l : lines) maxW = std::max(maxW, Advance(m, l.text, extra));
    rect->Right = SaturateInt32(rect->Left + RoundSaturated(maxW / sx));
    rect->Bottom = SaturateInt32(rect->Top + RoundSaturated(totalH / sy));
    return SaturateInt32(RoundSaturated(totalH / sy));
  }
  if (lines.empty()) return 0;

  int64_t y = boxTop;
  if (single && (format & DT_VCENTER)) y = boxTop + (boxHeight - lineH) / 2;
  else if (single && (format & DT_BOTTOM)) y = boxTop + boxHeight - lineH;

  if (!dc->inPath) {
    QPainter* p = Painter(dc, (format & DT_NOCLIP) ? nullptr : &clip);
    if (!p) return 0;
    // Plain lines on a plain colour are put from their remembered pixels,
    // as ExtTextOut puts them; the painter's state is left alone then.
    const bool plain = !dc->recorder && extra == 0 && dc->st.bkMode != OPAQUE && Escapement(dc) % 3600 == 0 &&
                       p->transform().type() == QTransform::TxNone &&
                       p->compositionMode() == QPainter::CompositionMode_SourceOver && p->opacity() == 1.0;
    const TStampLook look{&f, ToQColor(DeviceColor(dc, dc->st.textColor)), p->renderHints(), asc,
                          asc + static_cast<int>(std::lround(m.descent()))};
    // A page of vectors writes only the characters that show on it.
    const std::optional<QRegion> shows = VectorShows(dc, (format & DT_NOCLIP) ? nullptr : &clip);
    bool saved = false;
    int64_t ly = y;
    for (const auto& l : lines) {
      // Measured from the font's table where it holds the line (a row
      // number in a title strip): laying it out costs more than drawing it.
      const int64_t w = LineAdvance(dc, f, m, l.text);
      int64_t x = boxLeft;
      if (format & DT_CENTER) x = boxLeft + (boxWidth - w) / 2;
      else if (format & DT_RIGHT) x = boxLeft + boxWidth - w;
      if (Recorder* r = Rec(dc)) r->TextLine(x, ly, l.text, (format & DT_NOCLIP) ? nullptr : &clip);
      if (!(plain && l.underline < 0 && !l.text.isEmpty() &&
            DrawTextStamp(dc, look, QPoint(ClampDevice(x), ClampDevice(ly + asc)), l.text,
                          (format & DT_NOCLIP) ? nullptr : &clip))) {
        if (!saved) {
          p->save();
          if (!(format & DT_NOCLIP)) p->setClipRect(clip, Qt::IntersectClip);
          saved = true;
        }
        PaintLine(dc, p, f, m, x, ly, l.text, dc->st.bkMode == OPAQUE, nullptr, l.underline, &w, shows);
      }
      ly += lineH;
    }
    if (saved) p->restore();
  }
  return SaturateInt32(RoundSaturated((y - boxTop + totalH) / sy));
}

}  // namespace kelbox
